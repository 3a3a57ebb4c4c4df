/*
 * Checks the matrix types: identity defaults and struct sizes, orthographic and perspective
 * projection with their axis direction flags, products, inverses, transposes, Euler builders and
 * Euler extraction, and the axis-frame and orthonormality checks. Matrices are 16 floats
 * multiplied by row vectors, as PointTimes in MathTestUtil.h computes. Rows 0 to 2 hold the x, y
 * and z axes and row 3 the translation. MakeAffine builds most inputs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "brisvel/math/Matrix.h"

using namespace brisvel;
using namespace mathtest;

namespace {

const float kPi = 3.14159265358979f;

// Builds a rotation, then scales row r by the r-th scale, so a scale of (1, 2, 3) makes the y axis
// twice and the z axis three times as long, then sets the translation.
TransformMatrix MakeAffine(float pitch, float yaw, float roll, const Vector3& scale, const Vector3& translation) {
    TransformMatrix m;
    m.buildEulerXYZ(pitch, yaw, roll);
    const float s[3] = {scale.x, scale.y, scale.z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[r * 4 + c] *= s[r];
    m.setTranslation(translation);
    return m;
}

}  // namespace

TEST(Matrix, DefaultsAndGlobals) {
    Matrix m;
    // The default Matrix is the identity; i % 5 == 0 picks the diagonal 0, 5, 10, 15.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(gIdentityMatrix.m[i], m.m[i]);
    EXPECT_EQ(gZeroVector, Vector4(0, 0, 0, 0));

    ProjectionMatrix p;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p.m[i], m.m[i]);
    EXPECT_EQ(p.fieldOfView, 0.0f);
    EXPECT_EQ(p.far, 0.0f);
    EXPECT_EQ(p.xDirection, 1.0f);
    EXPECT_EQ(p.yDirection, 1.0f);
    EXPECT_EQ(p.zDirection, 1.0f);
    // The sixteen floats, then the twelve parameters.
    EXPECT_EQ(sizeof(ProjectionMatrix), 28 * sizeof(float));
    EXPECT_EQ(sizeof(TransformMatrix), 16 * sizeof(float));

    TransformMatrix a = MakeAffine(0.1f, 0.2f, 0.3f, Vector3(1, 2, 3), Vector3(4, 5, 6));
    MatrixData data;
    // getData and buildFromData must round-trip all sixteen floats exactly, with tolerance 0.
    a.getData(&data);
    Matrix b;
    b.buildFromData(&data);
    ExpectMatrixNear(a, b, 0.0f);
}

TEST(Projection, OrthographicMapsEdgesToTheUnitCube) {
    struct Case {
        float l, r, t, b, n, f;
        Vector3 in, expected;
    } cases[] = {
        // The 2D passes: y = 0 at the top of the screen.
        {0, 1920, 0, 1080, 0, 100, {0, 0, 0}, {-1, 1, -1}},
        {0, 1920, 0, 1080, 0, 100, {1920, 1080, 100}, {1, -1, 1}},
        {0, 1920, 0, 1080, 0, 100, {960, 540, 50}, {0, 0, 0}},
        // A y-up volume about the origin.
        {-10, 10, 5, -5, -1, 1, {10, 5, 1}, {1, 1, 1}},
        {-10, 10, 5, -5, -1, 1, {-5, -2.5f, 0}, {-0.5f, -0.5f, 0}},
    };
    // setOrthographic(l, r, t, b, n, f) maps x from l..r, y from b..t and z from n..f each onto
    // -1..1. With t = 0 and b = 1080, screen y = 0 goes to +1 and y = 540 to 0.
    for (const Case& c : cases) {
        ProjectionMatrix p;
        p.setOrthographic(c.l, c.r, c.t, c.b, c.n, c.f);
        Vector3 out;
        p.project(&out, c.in);
        ExpectVectorNear(out, c.expected);
    }
    ProjectionMatrix p;
    p.setOrthographic(0, 1920, 0, 1080, 0, 100);
    // The orthographic build leaves the field-of-view values at 0 but records top, bottom and
    // aspect = 1920 / 1080. m[15] stays 1, so w stays 1 for w = 1 inputs.
    EXPECT_EQ(p.fieldOfView, 0.0f);
    EXPECT_EQ(p.tanHalfFieldOfView, 0.0f);
    EXPECT_EQ(p.top, 0.0f);
    EXPECT_EQ(p.bottom, 1080.0f);
    EXPECT_FLOAT_EQ(p.aspect, 1920.0f / 1080.0f);
    EXPECT_EQ(p.m[15], 1.0f);
}

TEST(Projection, PerspectiveMapsNearToMinusOneAndFarToOne) {
    ProjectionMatrix p;
    p.setPerspective(kPi / 2, 2.0f, 1.0f, 101.0f);  // tan(fov / 2) = 1
    EXPECT_NEAR(p.tanHalfFieldOfView, 1.0f, 1e-6f);
    // With tan = 1 and aspect 2, left and right are ∓2 and top and bottom ±1.
    EXPECT_NEAR(p.left, -2.0f, 1e-6f);
    EXPECT_NEAR(p.right, 2.0f, 1e-6f);
    EXPECT_NEAR(p.top, 1.0f, 1e-6f);
    EXPECT_NEAR(p.bottom, -1.0f, 1e-6f);
    // m[11] = 1 and m[15] = 0 put the input's z into the output w column.
    EXPECT_EQ(p.m[11], 1.0f);
    EXPECT_EQ(p.m[15], 0.0f);

    struct Case {
        Vector3 in, expected;
    } cases[] = {
        {{0, 0, 1}, {0, 0, -1}},      // near plane
        {{0, 0, 101}, {0, 0, 1}},     // far plane
        {{2, 1, 1}, {1, 1, -1}},      // near corner, right and top
        {{-20, -10, 10}, {-1, -1, 0.818f}},
    };
    // The last case: x = -20 at depth 10 gives -20 × 0.5 / 10 = -1. Depth 10 gives 0.818, which
    // fits z' = (101 + 1) / 100 - 2 × 101 × 1 / (100 × 10) = 1.02 - 0.202. The same formula gives
    // -1 at depth 1 and 1 at depth 101.
    for (const Case& c : cases) {
        Vector3 out;
        p.project(&out, c.in);
        ExpectVectorNear(out, c.expected);
    }
}

TEST(Projection, DirectionsMirrorAtTheNextBuild) {
    ProjectionMatrix p;
    p.setPerspective(kPi / 2, 1.0f, 1.0f, 10.0f);
    float m0 = p.m[0];
    // Only the sign is stored: -5 becomes -1.
    p.setXDirection(-5.0f);
    EXPECT_EQ(p.xDirection, -1.0f);
    EXPECT_EQ(p.m[0], m0);  // unchanged until the next build
    p.setPerspective(kPi / 2, 1.0f, 1.0f, 10.0f);
    EXPECT_FLOAT_EQ(p.m[0], -m0);
    // After the rebuild, left and right swap to 1 and -1, so x = 1 at depth 1 projects to -1.
    EXPECT_FLOAT_EQ(p.left, 1.0f);
    EXPECT_FLOAT_EQ(p.right, -1.0f);
    Vector3 out;
    p.project(&out, Vector3(1, 0, 1));
    EXPECT_NEAR(out.x, -1.0f, 1e-6f);
    p.setXDirection(-1.0f);  // the same direction: nothing changes
    EXPECT_EQ(p.xDirection, -1.0f);
    EXPECT_FLOAT_EQ(p.m[0], -m0);
    p.setXDirection(0.0f);  // zero counts as positive
    EXPECT_EQ(p.xDirection, 1.0f);

    // z negates the third row at once, and only on a change.
    float row2[4] = {p.m[8], p.m[9], p.m[10], p.m[11]};
    p.setZDirection(-2.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.m[8 + i], -row2[i]);
    p.setZDirection(-1.0f);
    // Passing -1 when z is already -1 is no change, so the row stays negated once rather than
    // flipping back.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.m[8 + i], -row2[i]);
}

// (out, a, b) computes b x a: a row vector goes through b first, then through a.
TEST(Matrix, ProductsApplyTheSecondOperandFirst) {
    TransformMatrix a = MakeAffine(0.4f, -0.3f, 1.2f, Vector3(1, 1, 1), Vector3(1, -2, 3));
    TransformMatrix b = MakeAffine(-0.7f, 0.5f, 0.1f, Vector3(2, 0.5f, 3), Vector3(-4, 5, 0.5f));
    const Vector3 points[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1.5f, -2, 0.25f}};

    Matrix out3x4, out4x4, out3x3;
    Matrix_Mul3x4(&out3x4, a, b);
    Matrix_Mul4x4(&out4x4, a, b);
    for (int i = 0; i < 16; ++i) out3x3.m[i] = -7.0f;  // left as they are outside the block
    Matrix_Mul3x3(&out3x3, a, b);
    for (const Vector3& p : points) {
        // The expected point goes through b first, then a, matching the operand order stated
        // above.
        Vector3 expected = PointTimes(PointTimes(p, b), a);
        ExpectVectorNear(PointTimes(p, out3x4), expected, 1e-4f);
        ExpectVectorNear(PointTimes(p, out4x4), expected, 1e-4f);
    }
    // The 3x3 product must equal the upper-left block of the full product.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(out3x3.m[r * 4 + c], out4x4.m[r * 4 + c], 1e-5f);
    for (int i : {3, 7, 11, 12, 13, 14, 15}) EXPECT_EQ(out3x3.m[i], -7.0f);
    // Mul3x4 fills the last column with 0, 0, 0 and 1, as for an affine matrix.
    EXPECT_EQ(out3x4.m[3], 0.0f);
    EXPECT_EQ(out3x4.m[15], 1.0f);

    // The order matters: a translation then a scale, or a scale then a translation.
    TransformMatrix translate, scale;
    translate.setTranslation(Vector3(1, 0, 0));
    scale.m[0] = 2.0f;
    Matrix_Mul4x4(&out4x4, translate, scale);
    EXPECT_FLOAT_EQ(PointTimes(Vector3(1, 0, 0), out4x4).x, 3.0f);  // scaled, then moved
    Matrix_Mul4x4(&out4x4, scale, translate);
    EXPECT_FLOAT_EQ(PointTimes(Vector3(1, 0, 0), out4x4).x, 4.0f);  // moved, then scaled

    // A full 4x4 product with a projective column.
    ProjectionMatrix proj;
    proj.setPerspective(1.0f, 1.5f, 0.5f, 50.0f);
    // proj has a projective column, so the full 4x4 product is compared with the input taken
    // through a, then proj.
    Matrix_Mul4x4(&out4x4, proj, a);
    float in[4] = {0.3f, -1.0f, 4.0f, 1.0f}, viaB[4], expected[4], got[4];
    RowTimes(viaB, in, a);
    RowTimes(expected, viaB, proj);
    RowTimes(got, in, out4x4);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], expected[i], 1e-4f);
}

TEST(Matrix, InversesTimesTheOriginalGiveTheIdentity) {
    TransformMatrix affine = MakeAffine(0.4f, -0.3f, 1.2f, Vector3(2, 0.5f, 3), Vector3(1, -2, 3));
    TransformMatrix rigid = MakeAffine(-1.1f, 0.6f, 2.4f, Vector3(1, 1, 1), Vector3(-7, 8, 0.5f));
    ProjectionMatrix proj;
    proj.setPerspective(1.2f, 1.7f, 0.1f, 1000.0f);

    Matrix inv, product;
    Matrix_Inverse4x4(&inv, proj);
    // The projection inverse is checked on both sides of the product.
    Matrix_Mul4x4(&product, proj, inv);
    ExpectMatrixNear(product, gIdentityMatrix, 1e-4f);
    Matrix_Mul4x4(&product, inv, proj);
    ExpectMatrixNear(product, gIdentityMatrix, 1e-4f);

    Matrix_Inverse4x4(&inv, affine);
    Matrix_Mul4x4(&product, affine, inv);
    ExpectMatrixNear(product, gIdentityMatrix, 1e-5f);

    TransformMatrix affineInverse;
    Matrix_Inverse(&affineInverse, affine);
    // Matrix_Inverse is checked with the affine Mul3x4 on both sides, and its bottom-right element
    // stays 1.
    Matrix_Mul3x4(&product, affine, affineInverse);
    ExpectMatrixNear(product, gIdentityMatrix, 1e-5f);
    Matrix_Mul3x4(&product, affineInverse, affine);
    ExpectMatrixNear(product, gIdentityMatrix, 1e-5f);
    EXPECT_EQ(affineInverse.m[15], 1.0f);

    Matrix_OrthonormalInverse(&inv, rigid);
    Matrix_Mul3x4(&product, rigid, inv);
    ExpectMatrixNear(product, gIdentityMatrix, 1e-5f);
    // It agrees with the general inverse for a rotation plus translation.
    Matrix general;
    Matrix_Inverse4x4(&general, rigid);
    // For rotation plus translation, the orthonormal inverse must agree with the general 4x4
    // inverse.
    ExpectMatrixNear(inv, general, 1e-5f);

    Matrix t;
    Matrix_Transpose4x4(&t, proj);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t.m[r * 4 + c], proj.m[c * 4 + r]);
}

TEST(Matrix, SingularMatricesInvertToZeros) {
    // A y scale of 0 flattens the matrix and makes it singular.
    TransformMatrix flat = MakeAffine(0.3f, 0.2f, 0.1f, Vector3(1, 0, 1), Vector3(5, 6, 7));
    TransformMatrix out;
    Matrix_Inverse(&out, flat);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(out.m[i], 0.0f) << i;
    // Matrix_Inverse writes zeros with m[15] = 1 for a singular input.
    EXPECT_EQ(out.m[15], 1.0f);

    Matrix all;
    for (float& v : all.m) v = 3.0f;
    Matrix_Inverse4x4(&all, flat);
    // Matrix_Inverse4x4 writes all zeros, overwriting every 3.0 fill value.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(all.m[i], 0.0f) << i;
}

TEST(RotationMatrix, EulerBuildersEqualTheirProducts) {
    const float angles[][3] = {{0.3f, -0.7f, 1.1f}, {2.0f, 0.4f, -2.5f}, {0, 0, 0}, {-1.5f, 1.2f, 0.2f}};
    for (const auto& a : angles) {
        RotationMatrix p, y, r, t, expected, built;
        p.buildPitch(a[0]);
        y.buildYaw(a[1]);
        r.buildRoll(a[2]);

        // Roll x Yaw x Pitch.
        Matrix_Mul4x4(&t, p, y);         // Yaw x Pitch
        Matrix_Mul4x4(&expected, t, r);  // Roll x (Yaw x Pitch)
        built.buildEulerXYZ(a[0], a[1], a[2]);
        ExpectMatrixNear(built, expected);
        // Pitch x Yaw x Roll.
        Matrix_Mul4x4(&t, r, y);
        Matrix_Mul4x4(&expected, t, p);
        built.buildEulerZYX(a[0], a[1], a[2]);
        ExpectMatrixNear(built, expected);
        // Yaw x Pitch x Roll.
        Matrix_Mul4x4(&t, r, p);
        Matrix_Mul4x4(&expected, t, y);
        built.buildEulerZXY(a[0], a[1], a[2]);
        ExpectMatrixNear(built, expected);
        // Only the last build of each set is checked, being a product of rotations it must stay
        // orthonormal.
        EXPECT_TRUE(built.isOrthonormal());
    }
    // The elementary rotations as written: pitch turns y towards z, roll x towards y.
    RotationMatrix pitch, roll;
    pitch.buildPitch(kPi / 2);
    ExpectVectorNear(PointTimes(Vector3(0, 1, 0), pitch), Vector3(0, 0, 1));
    roll.buildRoll(kPi / 2);
    ExpectVectorNear(PointTimes(Vector3(1, 0, 0), roll), Vector3(0, 1, 0));
}

TEST(RotationMatrix, EulerAnglesRoundTrip) {
    const float angles[][3] = {{0.3f, -0.7f, 1.1f}, {-2.0f, 1.2f, 3.0f}, {1.0f, 0.0f, -0.5f}};
    for (const auto& a : angles) {
        RotationMatrix m;
        m.buildEulerXYZ(a[0], a[1], a[2]);
        Vector3 e;
        Matrix_GetEulerXYZ(&e, m);
        // Every set keeps |y| below π/2, away from the locked case tested next.
        ExpectVectorNear(e, Vector3(a[0], a[1], a[2]), 1e-5f);
    }
    // Gimbal lock: element 8 = 1 gives y = pi/2, z = 0 and the same rotation.
    for (float s : {1.0f, -1.0f}) {
        RotationMatrix m, rebuilt;
        m.buildEulerXYZ(0.4f, s * kPi / 2, 0.3f);
        // Setting element 8 to exactly s forces the locked case; z then comes back as 0, with x
        // taking the rest of the turn, so rebuilding from the angles gives the same matrix.
        m.m[8] = s;
        Vector3 e;
        Matrix_GetEulerXYZ(&e, m);
        EXPECT_NEAR(e.y, s * 1.5707964f, 1e-6f);
        EXPECT_EQ(e.z, 0.0f);
        rebuilt.buildEulerXYZ(e.x, e.y, e.z);
        ExpectMatrixNear(rebuilt, m, 1e-5f);
    }
}

TEST(RotationMatrix, AxisFrameAndChecks) {
    RotationMatrix m;
    m.buildFromZAxis(Vector3(1, 2, 3));
    Vector3 n = Vector3_Normalize(Vector3(1, 2, 3));
    // buildFromZAxis puts the normalised axis in row 2, here (1, 2, 3) / √14.
    ExpectVectorNear(Vector3(m.m[8], m.m[9], m.m[10]), n);
    EXPECT_TRUE(m.isOrthonormal());
    EXPECT_FALSE(m.isScaled());

    m.buildFromZAxis(Vector3(0, 0, 0));  // the 1e-37 guard keeps it finite
    for (float v : m.m) EXPECT_TRUE(std::isfinite(v));

    RotationMatrix skewed;
    skewed.buildEulerXYZ(0.2f, 0.3f, 0.4f);
    // The changes to m[0] and m[5] break unit length and perpendicularity, and m[3] gives the
    // first row a w value. orthonormalize must keep the z row's direction and clear m[3].
    skewed.m[0] += 0.2f;
    skewed.m[5] *= 3.0f;
    skewed.m[3] = 0.5f;
    EXPECT_FALSE(skewed.isOrthonormal());
    EXPECT_TRUE(skewed.isScaled());
    Vector3 z(skewed.m[8], skewed.m[9], skewed.m[10]);
    skewed.orthonormalize();
    EXPECT_TRUE(skewed.isOrthonormal());
    EXPECT_EQ(skewed.m[3], 0.0f);
    ExpectVectorNear(Vector3(skewed.m[8], skewed.m[9], skewed.m[10]), Vector3_Normalize(z));

    TransformMatrix scaled = MakeAffine(0.5f, 0.1f, -0.2f, Vector3(2, 3, 4), Vector3(9, 9, 9));
    // getScale reads the row lengths (2, 3, 4). The rows stay perpendicular, so the matrix is
    // orthogonal but not orthonormal.
    ExpectVectorNear(scaled.getScale(), Vector3(2, 3, 4));
    EXPECT_TRUE(scaled.isScaled());
    EXPECT_TRUE(scaled.isOrthogonal());
    EXPECT_FALSE(scaled.isOrthonormal());
}
