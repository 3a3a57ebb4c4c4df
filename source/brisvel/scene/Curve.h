// Spline curves through control points, for paths, camera moves and ribbons.
//
// A position along a curve is a mark: its whole part is the index of a
// segment's first control point and its fraction the parameter inside that
// segment. The segment's second point is the next one, or the last point for
// marks on or past it. Marks are limited to 0 ... count - 1 before use, so any
// mark reads inside the tables; an empty curve evaluates to zero.
//
// Points and tangents are stored as four floats; the fourth is 0 unless a
// subclass gives it a meaning (a timed curve keeps each point's time there).
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Vector.h"

namespace brisvel {

class Curve {
public:
    Curve() = default;
    Curve(const Curve&) = delete;
    Curve& operator=(const Curve&) = delete;
    virtual ~Curve() = default;

    int getNumControlPoints() const { return controlPoints.count; }
    Vector3 getControlPointAt(int index) const;
    Vector3 getControlTangentAt(int index) const;

    // Appends one point with its tangent.
    void addControlPoint(const Vector3& point, const Vector3& tangent);
    // Empties the curve; the storage is kept.
    virtual void clear();
    // A plain curve with copies of the points and tangents; the caller owns it.
    Curve* createDuplicate() const;

    // Overwrite one entry; false (and nothing changed) for an index outside the curve.
    bool setControlPointAt(int index, const Vector3& point);
    bool setControlTangentAt(int index, const Vector3& tangent);

    Vector3 getPositionAtMark(f32 mark) const;
    Vector3 getTangentAtMark(f32 mark) const;

    // The length walked along the curve from one mark to another (forward only).
    f32 getArcLengthBetweenMarks(f32 from, f32 to) const;
    // The mark reached by walking `length` forward (backward) from `mark`, to
    // within `tolerance`. `remaining` receives the length that the end of the
    // curve left unwalked.
    f32 getMarkAfterArcLength(f32 mark, f32 length, f32 tolerance, f32* remaining = nullptr) const;
    f32 getMarkBeforeArcLength(f32 mark, f32 length, f32 tolerance) const;

    // Tangents from the neighbouring points (curves of three points or more).
    void smoothUsingCatmullRom();

    // The sample nearest to `point`, taken every unit of arc length from the
    // start; its mark and distance go to the out values.
    Vector3 findClosestPointOnCurve(const Vector3& point, f32* mark, f32* distance) const;

protected:
    // The segment of a mark: first and second point and the fraction. False for
    // an empty curve.
    bool locate(f32 mark, int* first, int* second, f32* t) const;
    // The mark limited to 0 ... count - 1 (0 for NaN or an empty curve).
    f32 limitMark(f32 mark) const;
    // Inserts or removes one point and tangent (index already checked).
    void insertPoint(int index, const Vector4& point, const Vector4& tangent);
    void removePoint(int index);

    FlexArray<Vector4> controlPoints;
    FlexArray<Vector4> controlTangents;
};

// A curve made of Bezier spans, each given by two control points and an end.
class BezierCurve : public Curve {
public:
    BezierCurve(const Vector3& start, const Vector3& control1, const Vector3& control2, const Vector3& end);
    void addSpan(const Vector3& control1, const Vector3& control2, const Vector3& end);
};

// A curve whose points carry times: marks are found for times.
class TimedCurve : public Curve {
public:
    void addControlPoint(const Vector3& point, const Vector3& tangent, f32 time);
    void clear() override;
    f32 getDuration() const { return duration; }
    f32 getTimeAt(int index) const;

    // The mark at a time; off the curve's times it logs and gives the last point.
    f32 getMarkForTime(f32 time) const;
    // The mark `step` seconds after `mark`.
    f32 getMarkAfterTime(f32 mark, f32 step) const;

private:
    f32 findMark(int firstSegment, f32 time) const;

    f32 duration = 0.0f;
};

// A curve with a normal and a width at each point, for flat ribbons.
class RibbonCurve : public Curve {
public:
    void addControlPoint(const Vector3& point, const Vector3& tangent, const Vector3& normal, f32 width);
    // Inserts before `index` (0 ... count); false for an index outside that range.
    bool insertControlPointAt(int index, const Vector3& point, const Vector3& tangent, const Vector3& normal, f32 width);
    // False for an index outside the curve.
    bool removeControlPointAt(int index);
    bool setControlWidthAt(int index, f32 width);
    void clear() override;

    Vector3 getNormalAtMark(f32 mark) const;
    f32 getWidthAtMark(f32 mark) const;
    // The point `offset` to the side of the curve, across the tangent in the
    // horizontal plane (y unchanged).
    Vector3 getRibbonPosition(f32 mark, f32 offset) const;
    // The nearest sample (every unit of arc length) whose sideways distance to the
    // point lies within the ribbon's width plus `margin`: its mark and signed
    // sideways offset go to the out values. False when no sample qualifies.
    bool findPositionOnRibbon(const Vector3& point, f32 margin, f32* mark, f32* offset) const;

private:
    FlexArray<Vector4> controlNormals;  // normal x, y, z and the width
};

}  // namespace brisvel
