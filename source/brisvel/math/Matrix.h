// The engine's 4x4 matrices. Sixteen floats in rows of four (row-major), used with
// row vectors: a point p becomes p x M, the translation is the last row (elements
// 12, 13, 14) and elements 3, 7, 11 form the projective column (0, 0, 0 with
// element 15 = 1 for affine matrices). A rotation uses the upper 3x3 block, whose
// rows are the rotated x, y and z axes.
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Vector.h"

namespace brisvel {

// File form of a matrix: the sixteen floats in the same order.
struct MatrixData {
    f32 m[16];
};

class Matrix {
public:
    f32 m[16];

    // The identity.
    constexpr Matrix() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

    f32& operator[](int i) { return m[i]; }
    const f32& operator[](int i) const { return m[i]; }

    void setIdentity();
    void setZero();
    void getData(MatrixData* out) const;
    void buildFromData(const MatrixData* data);
};

// A rotation (upper 3x3 block) with its Euler builders and checks. Every builder
// writes the whole matrix, identity outside the 3x3 block.
class RotationMatrix : public Matrix {
public:
    constexpr RotationMatrix() = default;

    // Rotations about x, y and z by an angle in radians.
    void buildPitch(f32 a);
    void buildYaw(f32 a);
    void buildRoll(f32 a);
    // Roll(z) x Yaw(y) x Pitch(x).
    void buildEulerXYZ(f32 x, f32 y, f32 z);
    // Pitch(x) x Yaw(y) x Roll(z).
    void buildEulerZYX(f32 x, f32 y, f32 z);
    // Yaw(y) x Pitch(x) x Roll(z).
    void buildEulerZXY(f32 x, f32 y, f32 z);
    // A rotation whose z row is the normalised axis (a zero axis gives finite values).
    void buildFromZAxis(const Vector3& axis);

    // Gram-Schmidt from the z row; elements 3, 7, 11 become 0.
    void orthonormalize();
    bool isOrthogonal() const;
    bool isOrthonormal() const;
    // True when any of the three axis rows does not have a length of nearly 1.
    bool isScaled() const;
    // The lengths of the three axis rows.
    Vector3 getScale() const;
};

// The affine matrix that places geometry (rotation and scale rows, translation row).
class TransformMatrix : public RotationMatrix {
public:
    constexpr TransformMatrix() = default;

    Vector3 getTranslation() const { return Vector3(m[12], m[13], m[14]); }
    void setTranslation(const Vector3& t) { m[12] = t.x; m[13] = t.y; m[14] = t.z; }
};

// The identity transform.
inline constexpr TransformMatrix gIdentityMatrix{};

// The point p x M of an affine matrix (the projective column is ignored).
inline Vector3 Matrix_TransformPoint(const Vector3& p, const Matrix& m) {
    return Vector3(p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12],
                   p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
                   p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]);
}

// A projection with the parameters it was built from.
class ProjectionMatrix : public Matrix {
public:
    f32 fieldOfView = 0.0f;
    f32 tanHalfFieldOfView = 0.0f;
    f32 left = 0.0f;
    f32 right = 0.0f;
    f32 top = 0.0f;
    f32 bottom = 0.0f;
    f32 aspect = 0.0f;
    f32 near = 0.0f;
    f32 far = 0.0f;
    f32 xDirection = 1.0f;
    f32 yDirection = 1.0f;
    f32 zDirection = 1.0f;

    constexpr ProjectionMatrix() = default;

    // Depth maps to -1 at the near plane and +1 at the far plane.
    void setPerspective(f32 fieldOfView, f32 aspect, f32 near, f32 far);
    // top maps to +1 and bottom to -1: (0, 1920, 0, 1080, 0, 100) puts y = 0 at the
    // top of the screen.
    void setOrthographic(f32 left, f32 right, f32 top, f32 bottom, f32 near, f32 far);
    // Each direction is -1 for a negative argument and +1 otherwise. x and y take
    // effect at the next setPerspective/setOrthographic; a change of z also negates
    // the third row at once.
    void setXDirection(f32 d);
    void setYDirection(f32 d);
    void setZDirection(f32 d);
    // in x M followed by the divide by w.
    void project(Vector3* out, const Vector3& in) const;
};

// Free functions; the result may not alias an operand.
// The 3x3 block transposed; the other elements of out are left as they are.
void Matrix_Transpose3x3(Matrix* out, const Matrix& m);
void Matrix_Transpose4x4(Matrix* out, const Matrix& m);
// out = b x a on the 3x3 block (the other elements of out are left as they are):
// a row vector transformed by out is transformed first by b, then by a.
void Matrix_Mul3x3(Matrix* out, const Matrix& a, const Matrix& b);
// The affine product with a as the parent and b as the child: 3x3 block b x a,
// translation = b's translation x a's block + a's translation; the last column of
// out becomes (0, 0, 0, 1).
void Matrix_Mul3x4(Matrix* out, const Matrix& a, const Matrix& b);
// out = b x a, the full 4x4 product.
void Matrix_Mul4x4(Matrix* out, const Matrix& a, const Matrix& b);
// The full inverse, computed in double precision; all zeros when the determinant's
// magnitude is below 2^-19.
void Matrix_Inverse4x4(Matrix* out, const Matrix& m);
// The affine inverse; zeros with element 15 = 1 when the 3x3 determinant's
// magnitude is below 2^-19.
void Matrix_Inverse(TransformMatrix* out, const TransformMatrix& m);
// The inverse of a rotation plus translation.
void Matrix_OrthonormalInverse(Matrix* out, const Matrix& m);
// The angles (x, y, z) for RotationMatrix::buildEulerXYZ.
void Matrix_GetEulerXYZ(Vector3* out, const RotationMatrix& r);

}  // namespace brisvel
