/*
 * Evaluates cubic Hermite splines over control points and walks along them by arc length. Points
 * and tangents sit in two parallel Vector4 arrays that every insert, remove and clear changes
 * together. locate turns any mark into a segment and fraction, and the position and tangent
 * formulas build on it; the arc-length walks, the searches and the subclasses build on those two.
 * TimedCurve keeps each point's time in the fourth component, and RibbonCurve keeps a third array
 * of normals and widths in step with the other two.
 */
#include "brisvel/scene/Curve.h"

#include <cmath>

#include "brisvel/kernel/Kernel.h"

namespace brisvel {

namespace {

Vector3 XYZ(const Vector4& v) { return Vector3(v.x, v.y, v.z); }
Vector4 Point4(const Vector3& v, f32 w = 0.0f) { return Vector4(v, w); }

f32 Clamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The unit vector across a tangent in the horizontal plane.
Vector3 HorizontalSide(const Vector3& tangent) {
    const Vector3 t = Vector3_Normalize(tangent);
    // Rotates the normalized tangent a quarter turn about the y axis and drops its height; a
    // tangent of (2, 0, 0) gives (0, 0, -1).
    return Vector3(t.z, 0.0f, -t.x);
}

}  // namespace

Vector3 Curve::getControlPointAt(int index) const {
    // An index outside the curve gives a zero vector rather than failing.
    return index >= 0 && index < controlPoints.count ? XYZ(controlPoints[index]) : Vector3();
}

Vector3 Curve::getControlTangentAt(int index) const {
    return index >= 0 && index < controlTangents.count ? XYZ(controlTangents[index]) : Vector3();
}

void Curve::addControlPoint(const Vector3& point, const Vector3& tangent) {
    controlPoints.append(Point4(point));
    controlTangents.append(Point4(tangent));
}

void Curve::clear() {
    controlPoints.clear();
    controlTangents.clear();
}

Curve* Curve::createDuplicate() const {
    Curve* copy = new Curve;
    // Only the base arrays are copied into a plain Curve, so times survive in the fourth
    // components but ribbon normals, widths and a timed curve's duration do not.
    for (int i = 0; i < controlPoints.count; ++i) {
        copy->controlPoints.append(controlPoints[i]);
        copy->controlTangents.append(controlTangents[i]);
    }
    return copy;
}

bool Curve::setControlPointAt(int index, const Vector3& point) {
    if (index < 0 || index >= controlPoints.count) return false;
    // The fourth component is kept so that moving a point of a timed curve does not lose its time.
    const f32 w = controlPoints[index].w;
    controlPoints[index] = Point4(point, w);
    return true;
}

bool Curve::setControlTangentAt(int index, const Vector3& tangent) {
    if (index < 0 || index >= controlTangents.count) return false;
    controlTangents[index] = Point4(tangent);
    return true;
}

void Curve::insertPoint(int index, const Vector4& point, const Vector4& tangent) {
    controlPoints.insert(index, point);
    controlTangents.insert(index, tangent);
}

void Curve::removePoint(int index) {
    controlPoints.removeAt(index);
    controlTangents.removeAt(index);
}

f32 Curve::limitMark(f32 mark) const {
    // Example: with 4 points, 5.2 becomes 3, -1 becomes 0 and 1.5 is kept.
    const f32 last = f32(controlPoints.count > 0 ? controlPoints.count - 1 : 0);
    if (!(mark > 0.0f)) return 0.0f;  // also NaN
    return mark < last ? mark : last;
}

bool Curve::locate(f32 mark, int* first, int* second, f32* t) const {
    const int n = controlPoints.count;
    if (n <= 0) return false;
    const f32 m = limitMark(mark);
    // Example: with 4 points, mark 2.25 gives segment 2 to 3 at t 0.25; mark 3 or more gives 3 to
    // 3 at t 0, which evaluates to the last point.
    int i = int(m);
    if (i > n - 1) i = n - 1;
    *first = i;
    *second = i + 1 < n ? i + 1 : n - 1;
    *t = m - f32(i);
    return true;
}

Vector3 Curve::getPositionAtMark(f32 mark) const {
    int i, j;
    f32 t;
    if (!locate(mark, &i, &j, &t)) return Vector3();
    const f32 t2 = t * t, t3 = t2 * t;
    // Hermite basis: at t 0 only the first point counts and at t 1 only the second; each segment
    // spans one unit of mark, so tangents enter unscaled.
    return XYZ(controlPoints[i]) * (2 * t3 - 3 * t2 + 1) + XYZ(controlTangents[i]) * (t3 - 2 * t2 + t) +
           XYZ(controlPoints[j]) * (-2 * t3 + 3 * t2) + XYZ(controlTangents[j]) * (t3 - t2);
}

Vector3 Curve::getTangentAtMark(f32 mark) const {
    int i, j;
    f32 t;
    if (!locate(mark, &i, &j, &t)) return Vector3();
    const f32 t2 = t * t;
    // The derivative of the position's basis with respect to the mark, term by term; the two point
    // terms share the factor 6(t² - t) with opposite signs.
    return (XYZ(controlPoints[i]) - XYZ(controlPoints[j])) * (6 * (t2 - t)) +
           XYZ(controlTangents[i]) * (3 * t2 - 4 * t + 1) + XYZ(controlTangents[j]) * (3 * t2 - 2 * t);
}

f32 Curve::getArcLengthBetweenMarks(f32 from, f32 to) const {
    const f32 last = f32(controlPoints.count > 0 ? controlPoints.count - 1 : 0);
    // A NaN end counts as 0, and an end at or before the start returns 0 because the loop never
    // runs.
    const f32 end = std::isnan(to) ? 0.0f : (to < last ? to : last);
    f32 m = limitMark(from);
    Vector3 previous = getPositionAtMark(m);
    f32 sum = 0.0f;
    while (m < end - 0.001f) {
        // The step is a thousandth of the local speed, kept between 0.01 and 0.5 of a mark; below
        // speed 10 every step is 0.01, about 100 chords per segment, and summing chords slightly
        // undercounts curved stretches.
        const f32 step = Clamp(Vector3_Length(getTangentAtMark(m)) * 0.001f, 0.01f, 0.5f);
        f32 next = m + step;
        if (next > end) next = end;
        next = Clamp(next, 0.0f, last);
        if (!(next > m)) break;  // the mark no longer moves
        const Vector3 p = getPositionAtMark(next);
        sum += Vector3_Length(p - previous);
        previous = p;
        m = next;
    }
    return sum;
}

f32 Curve::getMarkAfterArcLength(f32 mark, f32 length, f32 tolerance, f32* remaining) const {
    const f32 last = f32(controlPoints.count > 0 ? controlPoints.count - 1 : 0);
    f32 m = limitMark(mark);
    f32 left = length;
    // A length at or below the tolerance leaves the mark unchanged and reports the whole length as
    // remaining.
    if (left > tolerance) {
        Vector3 previous = getPositionAtMark(m);
        while (m < last) {
            const f32 speed = std::fmax(Vector3_Length(getTangentAtMark(m)), 0.1f);
            // left / speed estimates how far the mark must move to cover the remaining length; the
            // 0.1 floor stops a near-zero tangent from asking for a huge step, and the clamp caps
            // it at 0.5.
            const f32 step = Clamp(left / speed, 0.01f, 0.5f);
            const f32 next = m + step < last ? m + step : last;
            if (!(next > m)) break;  // the mark no longer moves
            const Vector3 p = getPositionAtMark(next);
            const f32 d = Vector3_Length(p - previous);
            if (d >= left) {
                // Ends inside this step, in proportion to the length it covers.
                if (d > 0.0f) m += (left / d) * (next - m);
                left = 0.0f;
                break;
            }
            left -= d;
            previous = p;
            m = next;
            // Stopping within tolerance can leave up to `tolerance` unwalked, which is also
            // reported through remaining.
            if (left <= tolerance) break;
        }
    }
    // A value above zero here means the end of the curve, a stalled mark or the tolerance stopped
    // the walk first.
    if (remaining) *remaining = left;
    return Clamp(m, 0.0f, last);
}

f32 Curve::getMarkBeforeArcLength(f32 mark, f32 length, f32 tolerance) const {
    const f32 last = f32(controlPoints.count > 0 ? controlPoints.count - 1 : 0);
    f32 m = limitMark(mark);
    f32 left = length;
    // Unlike the forward walk, this gives no remaining length; reaching mark 0 simply stops it.
    if (!(left > tolerance)) return m;
    Vector3 previous = getPositionAtMark(m);
    while (m > 0.0f) {
        const f32 speed = std::fmax(Vector3_Length(getTangentAtMark(m)), 0.1f);
        const f32 step = Clamp(left / speed, 0.01f, 0.5f);
        const f32 next = m - step > 0.0f ? m - step : 0.0f;
        if (!(next < m)) break;
        const Vector3 p = getPositionAtMark(next);
        const f32 d = Vector3_Length(p - previous);
        if (d >= left) {
            // Mirrors the forward case, moving back by the share of the step that the remaining
            // length covers.
            if (d > 0.0f) m -= (left / d) * (m - next);
            break;
        }
        left -= d;
        previous = p;
        m = next;
        if (left <= tolerance) break;
    }
    return Clamp(m, 0.0f, last);
}

void Curve::smoothUsingCatmullRom() {
    const int n = controlPoints.count;
    // Curves of two points or fewer keep their tangents.
    if (n <= 2) return;
    auto p = [&](int i) { return XYZ(controlPoints[i]); };
    // The ends use a one-sided difference, halved. Example: points at x 0, 2 and 6 give tangents
    // 1, 3 and 2 along x.
    controlTangents[0] = Point4((p(1) - p(0)) * 0.5f);
    for (int i = 1; i < n - 1; ++i) controlTangents[i] = Point4((p(i + 1) - p(i - 1)) * 0.5f);
    controlTangents[n - 1] = Point4((p(n - 1) - p(n - 2)) * 0.5f);
}

Vector3 Curve::findClosestPointOnCurve(const Vector3& point, f32* mark, f32* distance) const {
    const f32 last = f32(controlPoints.count > 0 ? controlPoints.count - 1 : 0);
    f32 m = 0.0f, bestMark = 0.0f;
    // On an empty curve the loop never runs, so the result is the zero vector at mark 0, with the
    // point's own length as the distance.
    Vector3 best = getPositionAtMark(0.0f);
    f32 bestDistance = Vector3_Length(best - point);
    while (m < last) {
        // Samples every unit of arc length; the last sample can be closer where the walk stops at
        // the last point. A tie keeps the earlier sample, since only a strictly smaller distance
        // replaces it.
        const f32 next = getMarkAfterArcLength(m, 1.0f, 0.1f);
        if (!(next > m)) break;
        m = next;
        const Vector3 p = getPositionAtMark(m);
        const f32 d = Vector3_Length(p - point);
        if (d < bestDistance) {
            bestDistance = d;
            bestMark = m;
            best = p;
        }
    }
    if (mark) *mark = bestMark;
    if (distance) *distance = bestDistance;
    return best;
}

BezierCurve::BezierCurve(const Vector3& start, const Vector3& control1, const Vector3& control2, const Vector3& end) {
    // Each tangent is a quarter of the vector between an end and its neighbouring control point.
    Curve::addControlPoint(start, (control1 - start) * 0.25f);
    Curve::addControlPoint(end, (end - control2) * 0.25f);
}

void BezierCurve::addSpan(const Vector3& control1, const Vector3& control2, const Vector3& end) {
    const int last = controlPoints.count - 1;
    const Vector3 lastPoint = XYZ(controlPoints[last]);
    // The shared point's tangent becomes the average of its incoming tangent and a quarter of the
    // new span's start vector. The last point is read, so the curve must not be empty.
    const Vector3 blended = (XYZ(controlTangents[last]) + (control1 - lastPoint) * 0.25f) * 0.5f;
    controlTangents[last] = Point4(blended);
    Curve::addControlPoint(end, (end - control2) * 0.25f);
}

void TimedCurve::addControlPoint(const Vector3& point, const Vector3& tangent, f32 time) {
    controlPoints.append(Point4(point, time));
    controlTangents.append(Point4(tangent));
    // duration is the time of the last appended point; findMark's search assumes times rise from
    // point to point.
    duration = time;
}

void TimedCurve::clear() {
    Curve::clear();
    duration = 0.0f;
}

f32 TimedCurve::getTimeAt(int index) const {
    return index >= 0 && index < controlPoints.count ? controlPoints[index].w : 0.0f;
}

f32 TimedCurve::findMark(int firstSegment, f32 time) const {
    const int n = controlPoints.count;
    for (int i = firstSegment < 0 ? 0 : firstSegment; i + 1 < n; ++i) {
        const f32 t0 = controlPoints[i].w, t1 = controlPoints[i + 1].w;
        // Example: with times 0, 1 and 3, time 2 skips segment 0 (1.001 is not above 2) and gives
        // 1 + (2 - 1) / 2 = 1.5. A time before the first point gives a mark below 0 from segment
        // 0.
        if (t1 + 0.001f > time) {
            // A segment of zero length in time is entered at its start.
            const f32 span = t1 - t0;
            return f32(i) + (span != 0.0f ? (time - t0) / span : 0.0f);
        }
    }
    // Reached when the time is at or past the last point's time plus 0.001, or when the curve has
    // fewer than two points.
    Kernel_Log("curve: could not find segment for time %0.2f (duration %0.2f)", double(time), double(duration));
    return f32(n > 0 ? n - 1 : 0);
}

f32 TimedCurve::getMarkForTime(f32 time) const { return findMark(0, time); }

f32 TimedCurve::getMarkAfterTime(f32 mark, f32 step) const {
    int i, j;
    f32 t;
    // On an empty curve, step is searched as an absolute time; findMark then logs and returns 0.
    if (!locate(mark, &i, &j, &t)) return findMark(0, step);
    const f32 t0 = controlPoints[i].w, t1 = controlPoints[j].w;
    // The time at the mark is interpolated linearly between its segment's point times. The search
    // starts at that segment, because with rising times a later time cannot lie in an earlier one.
    return findMark(i, t0 + (t1 - t0) * t + step);
}

void RibbonCurve::addControlPoint(const Vector3& point, const Vector3& tangent, const Vector3& normal, f32 width) {
    Curve::addControlPoint(point, tangent);
    // Appending to the normals array as well keeps index i referring to the same point in all
    // three arrays.
    controlNormals.append(Point4(normal, width));
}

bool RibbonCurve::insertControlPointAt(int index, const Vector3& point, const Vector3& tangent, const Vector3& normal,
                                       f32 width) {
    if (index < 0 || index > controlPoints.count) return false;
    // The inserted point's fourth component is 0.
    insertPoint(index, Point4(point), Point4(tangent));
    controlNormals.insert(index, Point4(normal, width));
    return true;
}

bool RibbonCurve::removeControlPointAt(int index) {
    if (index < 0 || index >= controlPoints.count) return false;
    removePoint(index);
    controlNormals.removeAt(index);
    return true;
}

bool RibbonCurve::setControlWidthAt(int index, f32 width) {
    if (index < 0 || index >= controlNormals.count) return false;
    controlNormals[index].w = width;
    return true;
}

void RibbonCurve::clear() {
    Curve::clear();
    controlNormals.clear();
}

Vector3 RibbonCurve::getNormalAtMark(f32 mark) const {
    int i, j;
    f32 t;
    if (!locate(mark, &i, &j, &t)) return Vector3();
    const Vector3 a = XYZ(controlNormals[i]), b = XYZ(controlNormals[j]);
    // The normals are blended linearly and then renormalized, so the result has unit length except
    // where the blend is zero.
    return Vector3_Normalize(a + (b - a) * t);
}

f32 RibbonCurve::getWidthAtMark(f32 mark) const {
    int i, j;
    f32 t;
    if (!locate(mark, &i, &j, &t)) return 0.0f;
    return controlNormals[i].w + (controlNormals[j].w - controlNormals[i].w) * t;
}

Vector3 RibbonCurve::getRibbonPosition(f32 mark, f32 offset) const {
    return getPositionAtMark(mark) + HorizontalSide(getTangentAtMark(mark)) * offset;
}

bool RibbonCurve::findPositionOnRibbon(const Vector3& point, f32 margin, f32* mark, f32* offset) const {
    if (controlPoints.count <= 0) return false;
    const f32 last = f32(controlPoints.count - 1);
    bool found = false;
    f32 bestDistance = 0.0f;
    f32 m = 0.0f;
    for (;;) {
        const Vector3 d = point - getPositionAtMark(m);
        // across is the point's signed offset along the side vector; positive values lie on the
        // side that HorizontalSide points to.
        const f32 across = Vector3_Dot(d, HorizontalSide(getTangentAtMark(m)));
        const f32 distance = Vector3_Length(d);
        // A sample qualifies when the point lies within the width plus margin on either side;
        // among those, the nearest by full 3D distance wins, and the out values are written only
        // for a qualifying sample.
        if (std::fabs(across) <= getWidthAtMark(m) + margin && (!found || distance < bestDistance)) {
            found = true;
            bestDistance = distance;
            if (mark) *mark = m;
            if (offset) *offset = across;
        }
        // The test above runs before this check, so the sample at the last point's mark is tested
        // too.
        if (!(m < last)) break;
        const f32 next = getMarkAfterArcLength(m, 1.0f, 0.1f);
        if (!(next > m)) break;
        m = next;
    }
    return found;
}

}  // namespace brisvel
