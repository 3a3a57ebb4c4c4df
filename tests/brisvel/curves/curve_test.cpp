// Spline curves: evaluation, arc-length stepping both ways, Catmull-Rom and
// Bezier tangents, timed marks and ribbons, with marks far outside the curve.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "TestSupport.h"
#include "brisvel/scene/Curve.h"

using namespace brisvel;

namespace {

// Checks each component separately, so a failure names both the label and the axis.
void ExpectNear(const Vector3& a, const Vector3& b, f32 eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

// A straight line along x from 0 to 10 through evenly spaced points whose
// tangents equal the spacing: position at mark m is (m * spacing, 0, 0).
void MakeLine(Curve* c, int points, f32 spacing) {
    // With both tangents equal to the chord, each Hermite segment is the straight chord at
    // constant speed. Arc lengths therefore equal differences in x, and mark m sits at x = m *
    // spacing.
    for (int i = 0; i < points; ++i) c->addControlPoint(Vector3(f32(i) * spacing, 0, 0), Vector3(spacing, 0, 0));
}

// Marks are limited to 0..(points - 1), so with three points anything above 2 or below 0 lands on
// an end. A NaN mark lands on the start.
TEST(Curve, EvaluatesMarksInsideTheCurveAndLimitsTheRest) {
    Curve c;
    c.addControlPoint(Vector3(0, 0, 0), Vector3(1, 0, 0));
    c.addControlPoint(Vector3(1, 2, 0), Vector3(0, 1, 0));
    c.addControlPoint(Vector3(4, 2, 1), Vector3(1, 1, 1));
    struct Case {
        f32 mark;
        Vector3 position;
        const char* what;
    } cases[] = {
        {0.0f, Vector3(0, 0, 0), "start"},
        {1.0f, Vector3(1, 2, 0), "a point"},
        {2.0f, Vector3(4, 2, 1), "last point"},
        {2.5f, Vector3(4, 2, 1), "2.5 on three points stays on the last"},
        {-3.0f, Vector3(0, 0, 0), "below zero"},
        {1e30f, Vector3(4, 2, 1), "far past the end"},
        {-1e30f, Vector3(0, 0, 0), "far below zero"},
        {NAN, Vector3(0, 0, 0), "NaN"},
    };
    for (const Case& k : cases) ExpectNear(c.getPositionAtMark(k.mark), k.position, 1e-5f, k.what);

    // Halfway through the first segment by the Hermite weights (0.5, 0.125, 0.5, -0.125).
    ExpectNear(c.getPositionAtMark(0.5f), Vector3(0.625f, 0.875f, 0.0f), 1e-5f, "half");
    // The tangent at a point is its control tangent.
    ExpectNear(c.getTangentAtMark(1.0f), Vector3(0, 1, 0), 1e-5f, "tangent at 1");
    ExpectNear(c.getTangentAtMark(0.0f), Vector3(1, 0, 0), 1e-5f, "tangent at 0");

    // An empty curve answers zero everywhere.
    Curve empty;
    ExpectNear(empty.getPositionAtMark(-1.0f), Vector3(), 0, "empty");
    ExpectNear(empty.getTangentAtMark(3.0f), Vector3(), 0, "empty tangent");
    // With no points, every query returns zero instead of indexing into an empty table.
    EXPECT_EQ(empty.getArcLengthBetweenMarks(0, 5), 0.0f);
    EXPECT_EQ(empty.getMarkAfterArcLength(0, 5, 0.1f), 0.0f);
    EXPECT_EQ(empty.getMarkBeforeArcLength(3, 5, 0.1f), 0.0f);
}

TEST(Curve, EditsStayInsideTheTablesAndDuplicatesCopy) {
    Curve c;
    MakeLine(&c, 3, 1.0f);
    EXPECT_TRUE(c.setControlPointAt(2, Vector3(2, 5, 0)));
    EXPECT_TRUE(c.setControlTangentAt(0, Vector3(0, 0, 1)));
    // Index 3 is one past the last of three points, and 1 << 30 is far beyond it. Every setter
    // must refuse these and leave the curve unchanged.
    for (int bad : {-1, 3, 1 << 30}) {
        EXPECT_FALSE(c.setControlPointAt(bad, Vector3(9, 9, 9))) << bad;
        EXPECT_FALSE(c.setControlTangentAt(bad, Vector3(9, 9, 9))) << bad;
    }
    // The duplicate is owned by the test through unique_ptr. Clearing the original below proves
    // the copy keeps its own points.
    std::unique_ptr<Curve> copy(c.createDuplicate());
    ASSERT_EQ(copy->getNumControlPoints(), 3);
    ExpectNear(copy->getControlPointAt(2), Vector3(2, 5, 0), 0, "copied point");
    ExpectNear(copy->getControlTangentAt(0), Vector3(0, 0, 1), 0, "copied tangent");
    c.clear();
    EXPECT_EQ(c.getNumControlPoints(), 0);
    EXPECT_EQ(copy->getNumControlPoints(), 3);
}

TEST(Curve, ArcLengthOfAStraightCurveIsItsChord) {
    struct Case {
        int points;
        f32 spacing, from, to, length;
    } cases[] = {
        {2, 5.0f, 0.0f, 1.0f, 5.0f},     // chord of a two-point line
        {2, 5.0f, 0.0f, 9.0f, 5.0f},     // the end is limited to the last point
        {5, 2.0f, 1.0f, 3.0f, 4.0f},     // between inner marks
        {5, 2.0f, 3.0f, 1.0f, 0.0f},     // backwards measures nothing
        {5, 2.0f, -1e30f, 1e30f, 8.0f},  // huge marks are limited first
    };
    for (const Case& k : cases) {
        Curve c;
        MakeLine(&c, k.points, k.spacing);
        EXPECT_NEAR(c.getArcLengthBetweenMarks(k.from, k.to), k.length, 1e-3f)
            << k.points << " points, " << k.from << " to " << k.to;
    }
}

TEST(Curve, StepsByArcLengthBothWays) {
    Curve c;
    MakeLine(&c, 6, 2.0f);  // length 10, mark = x / 2
    struct Case {
        f32 mark, length;
        bool forward;
        // The tolerance is 0.1 throughout. From mark 4 (x = 8) only 2 units remain, so the walk
        // ends at mark 5 with 3 of the 5 left over.
        f32 expected, remaining;
    } cases[] = {
        {0.0f, 3.0f, true, 1.5f, 0.0f},
        {1.0f, 4.0f, true, 3.0f, 0.0f},
        {4.0f, 5.0f, true, 5.0f, 3.0f},      // runs off the end with 3 left
        {2.0f, 0.05f, true, 2.0f, 0.05f},    // at or below the tolerance: nothing walked
        {-1e30f, 2.0f, true, 1.0f, 0.0f},    // limited first, then walked
        {1e30f, 2.0f, true, 5.0f, 2.0f},     // at the end already
        {3.0f, 2.0f, false, 2.0f, 0.0f},
        {1.0f, 7.0f, false, 0.0f, 0.0f},     // stops at the start
        {0.0f, 2.0f, false, 0.0f, 0.0f},
        {3.0f, 0.05f, false, 3.0f, 0.0f},
    };
    for (const Case& k : cases) {
        if (k.forward) {
            // Starts at -1 so that a remaining length which was never written would fail the
            // check.
            f32 left = -1.0f;
            EXPECT_NEAR(c.getMarkAfterArcLength(k.mark, k.length, 0.1f, &left), k.expected, 2e-3f)
                << "after " << k.mark << " by " << k.length;
            EXPECT_NEAR(left, k.remaining, 0.1f) << "left after " << k.mark << " by " << k.length;
        } else {
            // Stepping backwards from mark 1 (x = 2) by 7 stops at mark 0. This overload reports
            // no remainder.
            EXPECT_NEAR(c.getMarkBeforeArcLength(k.mark, k.length, 0.1f), k.expected, 2e-3f)
                << "before " << k.mark << " by " << k.length;
        }
    }
    // A negative tolerance with a zero length ends instead of dividing 0 by 0.
    const f32 m = c.getMarkAfterArcLength(1.0f, 0.0f, -1.0f);
    // Stepping by zero from mark 1 must return mark 1 itself, finite.
    EXPECT_TRUE(std::isfinite(m));
    EXPECT_NEAR(m, 1.0f, 1e-5f);
}

TEST(Curve, CatmullRomAndBezierTangents) {
    Curve c;
    const Vector3 p[4] = {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 4, 0), Vector3(0, 4, 6)};
    // The tangents of 7s are placeholders that smoothing must overwrite for four points.
    for (const Vector3& v : p) c.addControlPoint(v, Vector3(7, 7, 7));
    c.smoothUsingCatmullRom();
    ExpectNear(c.getControlTangentAt(0), Vector3(1, 0, 0), 1e-6f, "first");
    // Inner tangents are half the difference of their neighbours: ((2, 4, 0) - (0, 0, 0)) / 2 =
    // (1, 2, 0). The ends use their single neighbour: ((0, 4, 6) - (2, 4, 0)) / 2 = (-1, 0, 3).
    ExpectNear(c.getControlTangentAt(1), Vector3(1, 2, 0), 1e-6f, "inner 1");
    ExpectNear(c.getControlTangentAt(2), Vector3(-1, 2, 3), 1e-6f, "inner 2");
    ExpectNear(c.getControlTangentAt(3), Vector3(-1, 0, 3), 1e-6f, "last");

    // One or two points keep their tangents.
    Curve two;
    two.addControlPoint(p[0], Vector3(7, 7, 7));
    two.addControlPoint(p[1], Vector3(8, 8, 8));
    two.smoothUsingCatmullRom();
    ExpectNear(two.getControlTangentAt(0), Vector3(7, 7, 7), 0, "two points");
    ExpectNear(two.getControlTangentAt(1), Vector3(8, 8, 8), 0, "two points");

    // The Bezier span becomes two curve points. The expected tangents are unit vectors along the
    // first leg (4, 0, 0) and the last leg (0, 4, 0).
    BezierCurve b(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(8, 4, 0), Vector3(8, 8, 0));
    ASSERT_EQ(b.getNumControlPoints(), 2);
    ExpectNear(b.getControlTangentAt(0), Vector3(1, 0, 0), 1e-6f, "start tangent");
    ExpectNear(b.getControlTangentAt(1), Vector3(0, 1, 0), 1e-6f, "end tangent");
    // The new span's first leg (8, 8) to (8, 12) also points along +y, so the joint's average
    // stays (0, 1, 0). Its last leg (4, 16) to (0, 16) gives (-1, 0, 0).
    b.addSpan(Vector3(8, 12, 0), Vector3(4, 16, 0), Vector3(0, 16, 0));
    ASSERT_EQ(b.getNumControlPoints(), 3);
    // The joint's tangent averages its old one and the new span's first control.
    ExpectNear(b.getControlTangentAt(1), Vector3(0, 1, 0), 1e-6f, "joint tangent");
    ExpectNear(b.getControlTangentAt(2), Vector3(-1, 0, 0), 1e-6f, "new end tangent");
    ExpectNear(b.getPositionAtMark(2), Vector3(0, 16, 0), 1e-6f, "new end");
}

TEST(Curve, ClosestSampleOnTheCurve) {
    Curve c;
    MakeLine(&c, 6, 2.0f);
    f32 mark = -1, distance = -1;
    // The closest point, its mark and its distance all come from the same nearest sample.
    const Vector3 at = c.findClosestPointOnCurve(Vector3(6.2f, 3.0f, 0.0f), &mark, &distance);
    // Samples lie every unit of length; the nearest is x = 6 (mark 3).
    EXPECT_NEAR(mark, 3.0f, 0.06f);
    ExpectNear(at, Vector3(6, 0, 0), 0.1f, "closest");
    EXPECT_NEAR(distance, std::sqrt(0.04f + 9.0f), 0.1f);
    // Before the start the first sample counts.
    c.findClosestPointOnCurve(Vector3(-5, 0, 0), &mark, &distance);
    // A query point before the start snaps to mark 0 exactly, at distance 5 from x = 0.
    EXPECT_EQ(mark, 0.0f);
    EXPECT_NEAR(distance, 5.0f, 1e-5f);
}

TEST(TimedCurve, MarksForTimes) {
    TimedCurve c;
    c.addControlPoint(Vector3(0, 0, 0), Vector3(), 0.0f);
    c.addControlPoint(Vector3(1, 0, 0), Vector3(), 2.0f);
    // Marks map to times 0, 2, 2 and 6. Time 4 falls in the last segment at (4 - 2) / 4 = 0.5,
    // which is mark 2.5.
    c.addControlPoint(Vector3(2, 0, 0), Vector3(), 2.0f);  // zero-length segment
    c.addControlPoint(Vector3(3, 0, 0), Vector3(), 6.0f);
    EXPECT_EQ(c.getDuration(), 6.0f);
    // Captures log lines while it is in scope, so the missing-segment message can be checked.
    testsupport::LogCapture log;
    struct Case {
        f32 time, mark;
    } forTime[] = {{0.0f, 0.0f}, {1.0f, 0.5f}, {2.0f, 1.0f}, {4.0f, 2.5f}, {6.0f, 3.0f}};
    for (const Case& k : forTime) EXPECT_NEAR(c.getMarkForTime(k.time), k.mark, 1e-4f) << "time " << k.time;
    EXPECT_FALSE(testsupport::LogCapture::Contains("could not find segment"));

    // Mark 0.5 is time 1, and adding 0.5 gives time 1.5, which is mark 0.75.
    EXPECT_NEAR(c.getMarkAfterTime(0.5f, 0.5f), 0.75f, 1e-4f);
    EXPECT_NEAR(c.getMarkAfterTime(0.5f, 3.0f), 2.5f, 1e-4f);  // crosses the zero-length segment
    // Mark 1.5 counts as time 2, and time 3 in the segment 2..6 gives mark 2 + 1/4 = 2.25.
    EXPECT_NEAR(c.getMarkAfterTime(1.5f, 1.0f), 2.25f, 1e-4f);  // inside the zero-length segment: its start

    // Times past the duration give the last mark and log the missing segment.
    EXPECT_EQ(c.getMarkForTime(9.0f), 3.0f);
    EXPECT_TRUE(testsupport::LogCapture::Contains("curve: could not find segment for time 9.00 (duration 6.00)"));
    // Mark 2.5 is time 4, and 4 + 5 = 9 is past the end, so the result is mark 3.
    EXPECT_EQ(c.getMarkAfterTime(2.5f, 5.0f), 3.0f);

    TimedCurve one;
    one.addControlPoint(Vector3(1, 1, 1), Vector3(), 3.0f);
    testsupport::LogCapture::Lines().clear();
    EXPECT_EQ(one.getMarkForTime(3.0f), 0.0f);
    EXPECT_EQ(one.getMarkAfterTime(0.0f, 1.0f), 0.0f);
    // Together the two queries on a one-point curve log two lines, even though both return 0.
    EXPECT_EQ(testsupport::LogCapture::Lines().size(), 2u);
    TimedCurve none;
    EXPECT_EQ(none.getMarkForTime(1.0f), 0.0f);
}

TEST(RibbonCurve, NormalsWidthsEditsAndPositions) {
    RibbonCurve r;
    r.addControlPoint(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 1, 0), 1.0f);
    r.addControlPoint(Vector3(4, 0, 0), Vector3(4, 0, 0), Vector3(0, 0, 1), 3.0f);
    // Width and normal are blended at the mark: (1 + 3) / 2 = 2, and the normal halfway between
    // (0, 1, 0) and (0, 0, 1) is normalised.
    EXPECT_NEAR(r.getWidthAtMark(0.5f), 2.0f, 1e-6f);
    ExpectNear(r.getNormalAtMark(0.5f), Vector3(0, std::sqrt(0.5f), std::sqrt(0.5f)), 1e-5f, "normal");
    // Sideways is across the tangent in the horizontal plane.
    ExpectNear(r.getRibbonPosition(0.5f, 2.0f), Vector3(2, 0, -2), 1e-5f, "ribbon position");

    // Inserting at index 1 gives the points x = 0, 2, 4 with widths 1, 5 and 3.
    ASSERT_TRUE(r.insertControlPointAt(1, Vector3(2, 0, 0), Vector3(4, 0, 0), Vector3(0, 1, 0), 5.0f));
    EXPECT_EQ(r.getNumControlPoints(), 3);
    EXPECT_EQ(r.getWidthAtMark(1.0f), 5.0f);
    EXPECT_EQ(r.getWidthAtMark(2.0f), 3.0f);
    ASSERT_TRUE(r.setControlWidthAt(2, 6.0f));
    // Mark 9 is limited to the last point, whose width is now 6.
    EXPECT_EQ(r.getWidthAtMark(9.0f), 6.0f);
    ASSERT_TRUE(r.removeControlPointAt(0));
    EXPECT_EQ(r.getNumControlPoints(), 2);
    // After removing point 0, the points at x = 2 and x = 4 with widths 5 and 6 remain.
    ExpectNear(r.getPositionAtMark(0.0f), Vector3(2, 0, 0), 0, "after removal");
    EXPECT_EQ(r.getWidthAtMark(0.0f), 5.0f);
    // With two points, indices -1, 2 and 100 are all out of range.
    for (int bad : {-1, 2, 100}) {
        EXPECT_FALSE(r.removeControlPointAt(bad)) << bad;
        EXPECT_FALSE(r.setControlWidthAt(bad, 1.0f)) << bad;
    }
    EXPECT_FALSE(r.insertControlPointAt(3, Vector3(), Vector3(), Vector3(), 1.0f));
    EXPECT_FALSE(r.insertControlPointAt(-1, Vector3(), Vector3(), Vector3(), 1.0f));
    EXPECT_EQ(r.getNumControlPoints(), 2);

    // Finding a point: within the width plus margin, on the correct side.
    RibbonCurve line;
    for (int i = 0; i < 5; ++i) line.addControlPoint(Vector3(f32(i) * 2, 0, 0), Vector3(2, 0, 0), Vector3(0, 1, 0), 1.0f);
    f32 mark = -1, offset = 0;
    // Each point is measured against the line's width of 1. The offset is positive toward -z,
    // matching getRibbonPosition, so z = -0.8 gives 0.8.
    ASSERT_TRUE(line.findPositionOnRibbon(Vector3(4.0f, 0.0f, -0.8f), 0.0f, &mark, &offset));
    EXPECT_NEAR(mark, 2.0f, 0.06f);
    EXPECT_NEAR(offset, 0.8f, 0.05f);
    // A side distance of 3 is refused with a margin of 0.5 and accepted with 2.5. On the +z side
    // the offset is negative.
    EXPECT_FALSE(line.findPositionOnRibbon(Vector3(4.0f, 0.0f, 3.0f), 0.5f, &mark, &offset));
    EXPECT_TRUE(line.findPositionOnRibbon(Vector3(4.0f, 0.0f, 3.0f), 2.5f, &mark, &offset));
    EXPECT_NEAR(offset, -3.0f, 0.05f);
    line.clear();
    // A cleared ribbon finds no position and reports a width of zero.
    EXPECT_FALSE(line.findPositionOnRibbon(Vector3(), 10.0f, &mark, &offset));
    EXPECT_EQ(line.getWidthAtMark(0.0f), 0.0f);
}

}  // namespace
