#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "brisvel/math/Quaternion.h"
#include "brisvel/math/Sphere.h"

using namespace brisvel;
using namespace mathtest;

namespace {
const float kPi = 3.14159265358979f;
}

TEST(Quaternion, IdentityBothWays) {
    Quaternion q;
    EXPECT_EQ(q, Quaternion(0, 0, 0, 1));
    Matrix m;
    for (float& v : m.m) v = 5.0f;
    q.getMatrix(&m);
    ExpectMatrixNear(m, gIdentityMatrix, 0.0f);
    Quaternion back(1, 2, 3, 4);
    back.build(gIdentityMatrix);
    EXPECT_EQ(back, Quaternion(0, 0, 0, 1));
}

TEST(Quaternion, AxisAngleRotatesAsTheMatrixDoes) {
    Quaternion q;
    q.build(Vector3(0, 0, 1), kPi / 2);
    EXPECT_NEAR(q.z, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
    Matrix m;
    q.getMatrix(&m);
    // The same turn as RotationMatrix::buildRoll: x goes to y.
    ExpectVectorNear(PointTimes(Vector3(1, 0, 0), m), Vector3(0, 1, 0));
    RotationMatrix roll;
    roll.buildRoll(kPi / 2);
    ExpectMatrixNear(m, roll);
    // The axis is not normalised.
    q.build(Vector3(0, 0, 2), kPi);
    EXPECT_NEAR(q.z, 2.0f, 1e-6f);
}

// Quaternion -> matrix -> quaternion, through each branch of the largest-component
// choice (w; x, y and z for half turns about each axis).
TEST(Quaternion, MatrixRoundTrips) {
    const struct {
        Vector3 axis;
        float angle;
    } cases[] = {
        {{0, 0, 1}, 0.3f},   {{1, 2, 3}, 1.0f},  {{1, 0, 0}, kPi},      {{0, 1, 0}, kPi},
        {{0, 0, 1}, kPi},    {{1, 1, 0}, 3.0f},  {{-2, 1, 0.5f}, 2.9f}, {{0, 1, 1}, -2.0f},
        {{1, 0, 0}, 1e-4f},
    };
    for (const auto& c : cases) {
        Quaternion q = AxisAngle(c.axis, c.angle), back;
        RotationMatrix m, again;
        q.getMatrix(&m);
        EXPECT_TRUE(m.isOrthonormal());
        back.build(m);
        ExpectSameRotation(back, q);
        back.getMatrix(&again);
        ExpectMatrixNear(again, m);
    }
    // A matrix built by the Euler builders comes back as the same rotation.
    RotationMatrix e, viaQ;
    e.buildEulerZXY(0.7f, -1.3f, 2.2f);
    Quaternion q;
    q.build(e);
    q.getMatrix(&viaQ);
    ExpectMatrixNear(viaQ, e);
}

// Rotating by a x b rotates by b first: its matrix is Matrix_Mul3x3(a's, b's).
TEST(Quaternion, ProductMatchesTheMatrixProduct) {
    Quaternion a = AxisAngle(Vector3(1, 2, 0), 0.8f), b = AxisAngle(Vector3(0, -1, 3), 2.1f), ab;
    Quaternion_Mul(&ab, a, b);
    Matrix ma, mb, mab, expected;
    a.getMatrix(&ma);
    b.getMatrix(&mb);
    ab.getMatrix(&mab);
    Matrix_Mul3x3(&expected, ma, mb);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(mab.m[r * 4 + c], expected.m[r * 4 + c], 1e-5f);
}

TEST(Quaternion, InterpolateTakesTheShortWay) {
    Quaternion q = AxisAngle(Vector3(0, 1, 0), 1.0f);
    Quaternion minusQ(-q.x, -q.y, -q.z, -q.w), out;
    Quaternion_Interpolate(&out, q, minusQ, 0.5f);
    ExpectSameRotation(out, q);
    EXPECT_NEAR(Quaternion_Dot(out, out), 1.0f, 1e-5f);

    // Identity to a quarter turn, halfway: an eighth turn.
    Quaternion id, quarter = AxisAngle(Vector3(0, 0, 1), kPi / 2);
    Quaternion_Interpolate(&out, id, quarter, 0.5f);
    ExpectSameRotation(out, AxisAngle(Vector3(0, 0, 1), kPi / 4));
    // Against the far representation of the same quarter turn: the same result.
    Quaternion farQuarter(-quarter.x, -quarter.y, -quarter.z, -quarter.w);
    Quaternion_Interpolate(&out, id, farQuarter, 0.5f);
    ExpectSameRotation(out, AxisAngle(Vector3(0, 0, 1), kPi / 4));

    // A blend of (nearly) zero length is scaled by 10000, not divided by its length.
    Quaternion_Interpolate(&out, Quaternion(2e-5f, 0, 0, 0), Quaternion(0, 2e-5f, 0, 0), 0.5f);
    EXPECT_NEAR(out.x, 0.1f, 1e-6f);
    EXPECT_NEAR(out.y, 0.1f, 1e-6f);
    EXPECT_EQ(out.w, 0.0f);
}

TEST(Quaternion, SlerpFollowsTheArcTheShortWay) {
    Quaternion id, out;
    // Fractions of a 120 degree turn land on the arc.
    Quaternion turn = AxisAngle(Vector3(1, 1, 0), 2.0f);
    for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        Quaternion_Slerp(&out, id, turn, t);
        ExpectSameRotation(out, AxisAngle(Vector3(1, 1, 0), 2.0f * t));
    }
    // The far representation of b (negative dot product) gives the same rotations:
    // the short way, not the long way round.
    Quaternion farTurn(-turn.x, -turn.y, -turn.z, -turn.w);
    for (float t : {0.25f, 0.5f, 0.75f}) {
        Quaternion_Slerp(&out, id, farTurn, t);
        ExpectSameRotation(out, AxisAngle(Vector3(1, 1, 0), 2.0f * t));
    }
    // b nearly -a: the rotations are nearly equal, so the result stays next to a
    // (without the turn of sign this was a blend across the antipode).
    Quaternion a = AxisAngle(Vector3(0, 0, 1), 0.5f);
    Quaternion nearMinusA = AxisAngle(Vector3(0, 0, 1), 0.502f);
    nearMinusA.set(-nearMinusA.x, -nearMinusA.y, -nearMinusA.z, -nearMinusA.w);
    Quaternion_Slerp(&out, a, nearMinusA, 0.5f);
    ExpectSameRotation(out, AxisAngle(Vector3(0, 0, 1), 0.501f), 1e-4f);
    EXPECT_NEAR(Quaternion_Dot(out, out), 1.0f, 1e-5f);

    // Above 0.9995 the normalised linear blend.
    Quaternion close = AxisAngle(Vector3(0, 0, 1), 0.01f), lerp;
    Quaternion_Slerp(&out, id, close, 0.3f);
    Quaternion_Interpolate(&lerp, id, close, 0.3f);
    EXPECT_EQ(out, lerp);
}

TEST(Sphere, ExpandAndBound) {
    Sphere s(Vector3(0, 0, 0), 1.0f);
    s.expand(Vector3(3, 0, 0));
    ExpectVectorNear(s.centre, Vector3(1, 0, 0));
    EXPECT_FLOAT_EQ(s.radius, 2.0f);
    s.expand(Vector3(2, 1, 0));  // inside: nothing
    ExpectVectorNear(s.centre, Vector3(1, 0, 0));
    EXPECT_FLOAT_EQ(s.radius, 2.0f);

    Sphere parts[] = {Sphere(Vector3(-2, 0, 0), 1.0f), Sphere(Vector3(2, 0, 0), 3.0f), Sphere(Vector3(0, 3, 0), 0.5f)};
    Sphere b;
    b.buildBoundingSphere(parts, 3);
    ExpectVectorNear(b.centre, Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(b.radius, std::sqrt(5.0f) + 3.0f);
    for (const Sphere& p : parts) EXPECT_LE(Vector3_Length(p.centre - b.centre) + p.radius, b.radius + 1e-5f);
    b.buildBoundingSphere(parts, 0);  // no spheres: unchanged
    EXPECT_FLOAT_EQ(b.radius, std::sqrt(5.0f) + 3.0f);

    SphereData data;
    b.getData(&data);
    EXPECT_EQ(sizeof data, 16u);
    Sphere c;
    c.buildFromData(&data);
    EXPECT_EQ(c.centre, b.centre);
    EXPECT_EQ(c.radius, b.radius);
}
