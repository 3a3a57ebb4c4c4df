// Shared checks of the maths tests.
#pragma once

#include <gtest/gtest.h>

#include "brisvel/math/Matrix.h"
#include "brisvel/math/Quaternion.h"
#include "brisvel/math/Vector.h"

namespace mathtest {

using brisvel::Matrix;
using brisvel::Quaternion;
using brisvel::Vector3;

inline void ExpectMatrixNear(const Matrix& a, const Matrix& b, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

inline void ExpectVectorNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Equal as rotations: q or -q.
inline void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float tolerance = 1e-5f) {
    float s = brisvel::Quaternion_Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(a.x, s * b.x, tolerance);
    EXPECT_NEAR(a.y, s * b.y, tolerance);
    EXPECT_NEAR(a.z, s * b.z, tolerance);
    EXPECT_NEAR(a.w, s * b.w, tolerance);
}

// The row vector (p, w) times m, all four results.
inline void RowTimes(float out[4], const float p[4], const Matrix& m) {
    for (int c = 0; c < 4; ++c) out[c] = p[0] * m.m[c] + p[1] * m.m[4 + c] + p[2] * m.m[8 + c] + p[3] * m.m[12 + c];
}

// The point p (w = 1) times m, w ignored.
inline Vector3 PointTimes(const Vector3& p, const Matrix& m) {
    float in[4] = {p.x, p.y, p.z, 1.0f}, out[4];
    RowTimes(out, in, m);
    return Vector3(out[0], out[1], out[2]);
}

inline Quaternion AxisAngle(const Vector3& axis, float angle) {
    Quaternion q;
    q.build(brisvel::Vector3_Normalize(axis), angle);
    return q;
}

}  // namespace mathtest
