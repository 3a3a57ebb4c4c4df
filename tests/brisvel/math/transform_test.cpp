/*
 * Tests a Transform made of a translation, a quaternion orientation and a per-axis scale, applied
 * to points as scale, then rotate, then translate. Each test builds its cases with Make and checks
 * the transform against a second path to the same answer: its own matrices, its inverse
 * operations, a decomposed matrix, a composed product or its raw data layout. Transform_AreEqual
 * is the yardstick in most checks, so the equality test near the end fixes the tolerance the other
 * tests rely on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "MathTestUtil.h"
#include "brisvel/math/Transform.h"

using namespace brisvel;
using namespace mathtest;

namespace {

const float kPi = 3.14159265358979f;

// Builds a Transform through set() so each case can be written as one expression or array element.
Transform Make(const Vector3& t, const Quaternion& q, const Vector3& s) {
    Transform x;
    x.set(t, q, s);
    return x;
}

}  // namespace

TEST(Transform, DefaultIsTheIdentity) {
    Transform t;
    EXPECT_TRUE(t.isIdentity());
    EXPECT_TRUE(Transform_AreEqual(t, Transform::Identity()));
    ExpectMatrixNear(t.asMatrix(), gIdentityMatrix, 0.0f);
    Vector3 p;
    t.transform(&p, Vector3(1, 2, 3));
    EXPECT_EQ(p, Vector3(1, 2, 3));
}

// The cases bracket the identity tolerance: an offset of 1e-6 in translation, quaternion or scale
// still counts as identity, while 1e-5 in translation or in a quaternion component does not. A w
// of 0.9999 and a scale of 1.0001 also fail.
TEST(Transform, IdentityTolerance) {
    const struct {
        Vector3 t;
        Quaternion q;
        Vector3 s;
        bool identity;
    } cases[] = {
        {{1e-6f, 0, 0}, {}, {1, 1, 1}, true},
        {{1e-5f, 0, 0}, {}, {1, 1, 1}, false},
        {{0, 0, -1e-6f}, {0, 1e-6f, 0, 1}, {1, 1.000001f, 1}, true},
        {{0, 0, 0}, {0, 0, 1e-5f, 1}, {1, 1, 1}, false},
        {{0, 0, 0}, {0, 0, 0, 0.9999f}, {1, 1, 1}, false},
        {{0, 0, 0}, {}, {1, 1, 1.0001f}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Make(c.t, c.q, c.s).isIdentity(), c.identity);
}

// Scale, then rotate, then translate; the matrix does the same to row vectors.
TEST(Transform, AppliesScaleRotationTranslationInOrder) {
    Transform t = Make(Vector3(1, 2, 3), AxisAngle(Vector3(0, 0, 1), kPi / 2), Vector3(2, 1, 1));
    Vector3 p;
    t.transform(&p, Vector3(1, 0, 0));  // (2, 0, 0) -> (0, 2, 0) -> (1, 4, 3)
    ExpectVectorNear(p, Vector3(1, 4, 3));
    t.rotate(&p, Vector3(1, 0, 0));
    ExpectVectorNear(p, Vector3(0, 2, 0));

    // The unscaled matrix leaves out the scale, so the loop scales each point by hand before
    // applying it and expects the same point as transform().
    const Vector3 points[] = {{0, 0, 0}, {1, -2, 3}, {-0.5f, 4, 2}};
    Transform u = Make(Vector3(-3, 0.5f, 7), AxisAngle(Vector3(1, -1, 2), 1.3f), Vector3(0.5f, 2, 3));
    TransformMatrix m, unscaled;
    u.getMatrix(&m);
    u.getUnscaledMatrix(&unscaled);
    for (const Vector3& v : points) {
        u.transform(&p, v);
        ExpectVectorNear(PointTimes(v, m), p, 1e-5f);
        ExpectVectorNear(PointTimes(Vector3_Scale(v, u.scale), unscaled), p, 1e-5f);
    }
}

TEST(Transform, InverseOperationsUndoTheForwardOnes) {
    Transform t = Make(Vector3(4, -1, 2), AxisAngle(Vector3(1, 2, 3), 0.9f), Vector3(2, 2, 2));
    const Vector3 points[] = {{0, 0, 0}, {1, 2, 3}, {-7, 0.5f, 2}};
    for (const Vector3& v : points) {
        Vector3 there, back;
        t.transform(&there, v);
        t.inverseTransform(&back, there);
        ExpectVectorNear(back, v, 1e-5f);
        t.rotate(&there, v);
        t.inverseRotate(&back, there);
        ExpectVectorNear(back, v, 1e-5f);
    }
    // A zero scale axis gives 0 on that axis instead of a division by zero.
    Transform flat = Make(Vector3(), AxisAngle(Vector3(0, 0, 1), 0.4f), Vector3(1, 0, 2));
    Vector3 out;
    // The rotation is about z, so the z component only has the scale undone: 5 / 2 = 2.5. The y
    // scale is 0, and y must come back as exactly 0.
    flat.inverseRotate(&out, Vector3(3, 4, 5));
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_TRUE(std::isfinite(out.x));
    EXPECT_FLOAT_EQ(out.z, 2.5f);
}

TEST(Transform, MatrixDecompositionRoundTrips) {
    // The third case is a half turn, so the quaternion recovered from the matrix has w = 0.
    // ExpectSameRotation accepts either sign of the quaternion.
    const Transform cases[] = {
        Make(Vector3(1, 2, 3), AxisAngle(Vector3(0, 1, 0), 0.7f), Vector3(1, 1, 1)),
        Make(Vector3(-5, 0, 9), AxisAngle(Vector3(1, 1, 1), 2.5f), Vector3(2, 3, 0.5f)),
        Make(Vector3(0, 0, 0), AxisAngle(Vector3(1, 0, 0), kPi), Vector3(4, 4, 4)),
    };
    for (const Transform& t : cases) {
        TransformMatrix m;
        t.getMatrix(&m);
        Transform back(m);
        ExpectVectorNear(back.translation, t.translation);
        ExpectVectorNear(back.scale, t.scale);
        ExpectSameRotation(back.orientation, t.orientation);
        EXPECT_TRUE(Transform_AreEqual(back, t));
    }
}

TEST(Transform, ComposesChildUnderParent) {
    Transform a = Make(Vector3(1, 2, 3), AxisAngle(Vector3(0, 0, 1), 0.6f), Vector3(2, 2, 2));
    Transform b = Make(Vector3(-1, 0, 4), AxisAngle(Vector3(1, 0, 1), 1.1f), Vector3(0.5f, 0.5f, 0.5f));
    Transform ab;
    // The product applies b first and then a, so the loop compares it against b.transform followed
    // by a.transform.
    Transform_Mul(&ab, a, b);
    const Vector3 points[] = {{0, 0, 0}, {1, 2, 3}, {-4, 1, 0.5f}};
    for (const Vector3& v : points) {
        Vector3 viaB, expected, got;
        b.transform(&viaB, v);
        a.transform(&expected, viaB);
        ab.transform(&got, v);
        ExpectVectorNear(got, expected, 1e-5f);
    }
    // The matrix of the product is the affine product of the matrices.
    Matrix product;
    // The matrix order of Matrix_Mul3x4 is a then b, matching the product's order of arguments.
    Matrix_Mul3x4(&product, a.asMatrix(), b.asMatrix());
    ExpectMatrixNear(ab.asMatrix(), product, 1e-5f);

    // An identity parent returns the child's scale unchanged, even a non-uniform one.
    Transform c = Make(Vector3(1, 1, 1), AxisAngle(Vector3(0, 1, 0), 0.3f), Vector3(1, 2, 3));
    Transform_Mul(&ab, Transform::Identity(), c);
    EXPECT_EQ(ab.scale, c.scale);
    EXPECT_TRUE(Transform_AreEqual(ab, c));
    // The result may be one of the operands.
    Transform d = b;
    // The output aliases the second operand and must still match a product written into a separate
    // Transform.
    Transform_Mul(&d, a, d);
    Transform_Mul(&ab, a, b);
    EXPECT_TRUE(Transform_AreEqual(d, ab));
}

TEST(Transform, InverseComposesToTheIdentity) {
    // The uniform scale of 4 lets the inverse undo the transform from either side.
    Transform t = Make(Vector3(3, -2, 8), AxisAngle(Vector3(2, 1, -1), 1.7f), Vector3(4, 4, 4));
    Transform inv, product;
    Transform_Inverse(&inv, t);
    Transform_Mul(&product, t, inv);
    EXPECT_TRUE(Transform_AreEqual(product, Transform::Identity()));
    Transform_Mul(&product, inv, t);
    EXPECT_TRUE(Transform_AreEqual(product, Transform::Identity()));

    // With identity rotation the inverse scale is 1/s per axis, and 0 where s is 0. The inverse
    // translation is -t / s, so x gives -1 / 2 = -0.5. y uses the zero scale and gives 0.
    Transform flat = Make(Vector3(1, 2, 3), Quaternion(), Vector3(2, 0, 4));
    Transform_Inverse(&inv, flat);
    EXPECT_EQ(inv.scale, Vector3(0.5f, 0.0f, 0.25f));
    EXPECT_FLOAT_EQ(inv.translation.x, -0.5f);
    EXPECT_EQ(inv.translation.y, 0.0f);
}

TEST(Transform, EqualityTreatsNegatedOrientationsAsEqual) {
    Quaternion q = AxisAngle(Vector3(0, 1, 0), 0.8f);
    Transform a = Make(Vector3(1, 2, 3), q, Vector3(1, 2, 1));
    Transform b = Make(Vector3(1, 2, 3), Quaternion(-q.x, -q.y, -q.z, -q.w), Vector3(1, 2, 1));
    EXPECT_TRUE(Transform_AreEqual(a, b));
    // A shift of 1e-5 is past the tolerance, so the transforms are no longer equal.
    b.translation.x += 1e-5f;
    EXPECT_FALSE(Transform_AreEqual(a, b));
    b = Make(Vector3(1, 2, 3), AxisAngle(Vector3(0, 1, 0), 0.81f), Vector3(1, 2, 1));
    EXPECT_FALSE(Transform_AreEqual(a, b));
}

TEST(Transform, DataRoundTrip) {
    Transform t = Make(Vector3(1, 2, 3), Quaternion(0.1f, 0.2f, 0.3f, 0.9f), Vector3(4, 5, 6));
    TransformData data;
    t.getData(&data);
    // 40 bytes are ten floats with no padding: translation, then the quaternion's x, y, z, w, then
    // scale.
    EXPECT_EQ(sizeof data, 40u);
    const float expected[10] = {1, 2, 3, 0.1f, 0.2f, 0.3f, 0.9f, 4, 5, 6};
    float raw[10];
    std::memcpy(raw, &data, sizeof raw);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(raw[i], expected[i]);
    Transform back;
    back.buildFromData(&data);
    // Exact equality: the data round trip must keep every float bit for bit.
    EXPECT_EQ(back.translation, t.translation);
    EXPECT_EQ(back.orientation, t.orientation);
    EXPECT_EQ(back.scale, t.scale);
}
