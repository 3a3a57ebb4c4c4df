/*
 * Matrix operations on sixteen floats stored as four rows of four: a point (x, y, z) maps to x
 * times row 0 plus y times row 1 plus z times row 2 plus row 3, so rows 0-2 are the axes and
 * m[12..14] the translation. Every rotation builder goes through SetRotation and so clears any
 * translation. The multiply functions apply b first and then a. ProjectionMatrix keeps frustum
 * values and three axis signs beside the matrix; the x and y signs take effect at the next
 * setPerspective, while a new z sign also edits the current matrix.
 */
#include "brisvel/math/Matrix.h"

#include <cmath>

#include "brisvel/math/Float.h"

namespace brisvel {

namespace {

// Dot product of two rows over all four entries, so a non-zero fourth column counts in the
// orthogonality and length tests.
f32 RowDot4(const f32* m, int a, int b) {
    return m[a * 4] * m[b * 4] + m[a * 4 + 1] * m[b * 4 + 1] + m[a * 4 + 2] * m[b * 4 + 2] + m[a * 4 + 3] * m[b * 4 + 3];
}

// Length over the first three entries only; a row of (2, 0, 0) gives scale 2 on that axis.
f32 RowLength3(const f32* m, int r) {
    return std::sqrt(m[r * 4] * m[r * 4] + m[r * 4 + 1] * m[r * 4 + 1] + m[r * 4 + 2] * m[r * 4 + 2]);
}

// Callers here pass rows 0-2 only, so the translation row is never written by it.
void SetRow(f32* m, int r, f32 x, f32 y, f32 z) {
    m[r * 4] = x;
    m[r * 4 + 1] = y;
    m[r * 4 + 2] = z;
    m[r * 4 + 3] = 0.0f;
}

// The whole matrix to the identity, then the given 3x3 block.
void SetRotation(f32* m, f32 m0, f32 m1, f32 m2, f32 m4, f32 m5, f32 m6, f32 m8, f32 m9, f32 m10) {
    SetRow(m, 0, m0, m1, m2);
    SetRow(m, 1, m4, m5, m6);
    SetRow(m, 2, m8, m9, m10);
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

// Zero, negative zero and NaN all give +1, so a stored direction is always exactly +1 or -1.
f32 Sign(f32 v) { return v < 0.0f ? -1.0f : 1.0f; }

}  // namespace

// ---------------------------------------------------------------------------
// Matrix

void Matrix::setIdentity() { *this = Matrix(); }

void Matrix::setZero() {
    for (f32& v : m) v = 0.0f;
}

void Matrix::getData(MatrixData* out) const {
    for (int i = 0; i < 16; ++i) out->m[i] = m[i];
}

void Matrix::buildFromData(const MatrixData* data) {
    for (int i = 0; i < 16; ++i) m[i] = data->m[i];
}

// ---------------------------------------------------------------------------
// RotationMatrix

void RotationMatrix::buildPitch(f32 a) {
    // For a = pi/2, c = 0 and s = 1, row 1 becomes (0, 0, 1), so the point (0, 1, 0) maps to (0,
    // 0, 1).
    f32 c = std::cos(a), s = std::sin(a);
    SetRotation(m, 1, 0, 0, 0, c, s, 0, -s, c);
}

void RotationMatrix::buildYaw(f32 a) {
    f32 c = std::cos(a), s = std::sin(a);
    SetRotation(m, c, 0, -s, 0, 1, 0, s, 0, c);
}

void RotationMatrix::buildRoll(f32 a) {
    f32 c = std::cos(a), s = std::sin(a);
    SetRotation(m, c, s, 0, -s, c, 0, 0, 0, 1);
}

// m[8] is sin y, m[9] is -cos y sin x, m[10] is cos y cos x, m[0] and m[4] are cos z cos y and
// -sin z cos y; Matrix_GetEulerXYZ reads the angles back from exactly these entries.
void RotationMatrix::buildEulerXYZ(f32 x, f32 y, f32 z) {
    f32 cx = std::cos(x), sx = std::sin(x);
    f32 cy = std::cos(y), sy = std::sin(y);
    f32 cz = std::cos(z), sz = std::sin(z);
    SetRotation(m,
                cz * cy, sz * cx + cz * sy * sx, sz * sx - cz * sy * cx,
                -sz * cy, cz * cx - sz * sy * sx, cz * sx + sz * sy * cx,
                sy, -cy * sx, cy * cx);
}

void RotationMatrix::buildEulerZYX(f32 x, f32 y, f32 z) {
    f32 cx = std::cos(x), sx = std::sin(x);
    f32 cy = std::cos(y), sy = std::sin(y);
    f32 cz = std::cos(z), sz = std::sin(z);
    SetRotation(m,
                cy * cz, cy * sz, -sy,
                sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy,
                cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy);
}

void RotationMatrix::buildEulerZXY(f32 x, f32 y, f32 z) {
    f32 cx = std::cos(x), sx = std::sin(x);
    f32 cy = std::cos(y), sy = std::sin(y);
    f32 cz = std::cos(z), sz = std::sin(z);
    SetRotation(m,
                cy * cz - sy * sx * sz, cy * sz + sy * sx * cz, -sy * cx,
                -cx * sz, cx * cz, sx,
                sy * cz + cy * sx * sz, sy * sz - cy * sx * cz, cy * cx);
}

// The third row is the normalized axis n, the second row a is perpendicular to n, and the first
// row a x n completes a right-handed set, since (a x n) x a gives back n.
void RotationMatrix::buildFromZAxis(const Vector3& axis) {
    Vector3 n = Vector3_Normalize(axis);
    Vector3 a = Vector3_Normalize(Vector3_Cross(n, Vector3(n.y, n.z, -n.x)));
    Vector3 r0 = Vector3_Cross(a, n);
    SetRotation(m, r0.x, r0.y, r0.z, a.x, a.y, a.z, n.x, n.y, n.z);
}

// Gram-Schmidt that keeps the z row's direction: x loses its z part, y loses its z and x parts,
// then each is normalized; the translation row is left as it was.
void RotationMatrix::orthonormalize() {
    Vector3 z(m[8], m[9], m[10]);
    z = Vector3_Normalize(z);
    Vector3 x(m[0], m[1], m[2]);
    x = Vector3_Normalize(x - z * Vector3_Dot(x, z));
    Vector3 y(m[4], m[5], m[6]);
    y = y - z * Vector3_Dot(y, z);
    y = Vector3_Normalize(y - x * Vector3_Dot(y, x));
    SetRow(m, 0, x.x, x.y, x.z);
    SetRow(m, 1, y.x, y.y, y.z);
    SetRow(m, 2, z.x, z.y, z.z);
}

bool RotationMatrix::isOrthogonal() const {
    return Float_IsTiny(RowDot4(m, 0, 1)) && Float_IsTiny(RowDot4(m, 0, 2)) && Float_IsTiny(RowDot4(m, 1, 2));
}

bool RotationMatrix::isOrthonormal() const {
    for (int r = 0; r < 3; ++r)
        if (!Float_IsNearlyOne(std::sqrt(RowDot4(m, r, r)))) return false;
    return isOrthogonal();
}

bool RotationMatrix::isScaled() const {
    for (int r = 0; r < 3; ++r) {
        // Squared length is compared with one directly: a row of length 1.5 gives 2.25 and reports
        // scaling.
        f32 sq = m[r * 4] * m[r * 4] + m[r * 4 + 1] * m[r * 4 + 1] + m[r * 4 + 2] * m[r * 4 + 2];
        if (!Float_IsNearlyOne(sq)) return true;
    }
    return false;
}

Vector3 RotationMatrix::getScale() const { return Vector3(RowLength3(m, 0), RowLength3(m, 1), RowLength3(m, 2)); }

// ---------------------------------------------------------------------------
// ProjectionMatrix

void ProjectionMatrix::setPerspective(f32 fov, f32 aspectRatio, f32 zNear, f32 zFar) {
    // With all signs +1, fov = pi/2 gives t = 1; with aspect 2, near 1 and far 3, m[0] = 0.5, m[5]
    // = 1, m[10] = 2, m[11] = 1 and m[14] = -3, so project maps z = 1 to -1 and z = 3 to +1.
    f32 t = std::tan(fov * 0.5f);
    f32 halfHeight = zNear * t;
    f32 halfWidth = halfHeight * aspectRatio;
    fieldOfView = fov;
    tanHalfFieldOfView = t;
    // The stored extents lie on the near plane and carry the x and y signs, so a flipped y swaps
    // top and bottom.
    left = -xDirection * halfWidth;
    right = xDirection * halfWidth;
    top = yDirection * halfHeight;
    bottom = -yDirection * halfHeight;
    aspect = aspectRatio;
    near = zNear;
    far = zFar;
    setZero();
    m[0] = xDirection / (aspectRatio * t);
    m[5] = yDirection / t;
    m[10] = zDirection * (zFar + zNear) / (zFar - zNear);
    m[11] = zDirection;
    m[14] = -2.0f * zFar * zNear / (zFar - zNear);
}

// Maps l..r and b..t to -1..1; with zDirection +1, near 1 and far 3, z = 1 goes to -1 and z = 3 to
// +1 (z times 2/2, minus 4/2).
void ProjectionMatrix::setOrthographic(f32 l, f32 r, f32 t, f32 b, f32 zNear, f32 zFar) {
    fieldOfView = 0.0f;
    tanHalfFieldOfView = 0.0f;
    left = l;
    right = r;
    top = t;
    bottom = b;
    aspect = std::fabs((r - l) / (t - b));
    near = zNear;
    far = zFar;
    setZero();
    m[0] = 2.0f / (r - l);
    m[5] = 2.0f / (t - b);
    m[10] = 2.0f * zDirection / (zFar - zNear);
    m[12] = -(l + r) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(zNear + zFar) / (zFar - zNear);
    m[15] = 1.0f;
}

// Only the sign is stored; the matrix keeps its old x scale until setPerspective runs again, and
// setOrthographic never reads it.
void ProjectionMatrix::setXDirection(f32 d) {
    f32 s = Sign(d);
    if (s != xDirection) xDirection = s;
}

void ProjectionMatrix::setYDirection(f32 d) {
    f32 s = Sign(d);
    if (s != yDirection) yDirection = s;
}

// Negating the third row gives the same m[10] and m[11] that setPerspective or setOrthographic
// would build with the new sign; m[14] does not depend on the sign in either.
void ProjectionMatrix::setZDirection(f32 d) {
    f32 s = Sign(d);
    if (s == zDirection) return;
    zDirection = s;
    for (int i = 8; i < 12; ++i) m[i] = -m[i];
}

void ProjectionMatrix::project(Vector3* out, const Vector3& in) const {
    f32 x = in.x, y = in.y, z = in.z;
    f32 w = 1.0f / (x * m[3] + y * m[7] + z * m[11] + m[15]);
    out->x = (x * m[0] + y * m[4] + z * m[8] + m[12]) * w;
    out->y = (x * m[1] + y * m[5] + z * m[9] + m[13]) * w;
    out->z = (x * m[2] + y * m[6] + z * m[10] + m[14]) * w;
}

// ---------------------------------------------------------------------------
// Free functions

void Matrix_Transpose3x3(Matrix* out, const Matrix& m) {
    // Writes only the 3x3 block and reads m while writing, so out must not be m.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out->m[r * 4 + c] = m.m[c * 4 + r];
}

void Matrix_Transpose4x4(Matrix* out, const Matrix& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out->m[r * 4 + c] = m.m[c * 4 + r];
}

// Row r of out is b's row r carried through a's 3x3, so b is applied first; only the 3x3 block is
// written, and out must differ from a and b.
void Matrix_Mul3x3(Matrix* out, const Matrix& a, const Matrix& b) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out->m[r * 4 + c] = b.m[r * 4] * a.m[c] + b.m[r * 4 + 1] * a.m[4 + c] + b.m[r * 4 + 2] * a.m[8 + c];
}

// The translation row is b's translation through a's 3x3 plus a's translation, and the fourth
// column is forced to (0, 0, 0, 1) whatever the inputs held.
void Matrix_Mul3x4(Matrix* out, const Matrix& a, const Matrix& b) {
    Matrix_Mul3x3(out, a, b);
    for (int c = 0; c < 3; ++c)
        out->m[12 + c] = b.m[12] * a.m[c] + b.m[13] * a.m[4 + c] + b.m[14] * a.m[8 + c] + a.m[12 + c];
    out->m[3] = 0.0f;
    out->m[7] = 0.0f;
    out->m[11] = 0.0f;
    out->m[15] = 1.0f;
}

void Matrix_Mul4x4(Matrix* out, const Matrix& a, const Matrix& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out->m[r * 4 + c] = b.m[r * 4] * a.m[c] + b.m[r * 4 + 1] * a.m[4 + c] + b.m[r * 4 + 2] * a.m[8 + c] +
                                b.m[r * 4 + 3] * a.m[12 + c];
}

// Works in double on a copy and writes out only at the end, so out may be the same matrix as src.
void Matrix_Inverse4x4(Matrix* out, const Matrix& src) {
    double m[16], inv[16];
    for (int i = 0; i < 16; ++i) m[i] = src.m[i];

    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    // The determinant expands along row 0 with the cofactors already in inv; below 2^-19 the
    // result is all zeros, m[15] included.
    double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (std::fabs(det) < double(kFloatTiny)) {
        out->setZero();
        return;
    }
    double k = 1.0 / det;
    for (int i = 0; i < 16; ++i) out->m[i] = f32(inv[i] * k);
}

// The 3x3 block is inverted as adjugate over determinant, and the translation becomes minus the
// old translation carried through that inverse.
void Matrix_Inverse(TransformMatrix* out, const TransformMatrix& src) {
    const f32* m = src.m;
    // Adjugate of the 3x3 block (transposed cofactors).
    f32 c00 = m[5] * m[10] - m[6] * m[9];
    f32 c01 = m[2] * m[9] - m[1] * m[10];
    f32 c02 = m[1] * m[6] - m[2] * m[5];
    f32 c10 = m[6] * m[8] - m[4] * m[10];
    f32 c11 = m[0] * m[10] - m[2] * m[8];
    f32 c12 = m[2] * m[4] - m[0] * m[6];
    f32 c20 = m[4] * m[9] - m[5] * m[8];
    f32 c21 = m[1] * m[8] - m[0] * m[9];
    f32 c22 = m[0] * m[5] - m[1] * m[4];
    f32 det = m[0] * c00 + m[1] * c10 + m[2] * c20;
    // 2^-19 is about 1.9e-6, so a uniform scale of 0.01 (det 1e-6) counts as singular while 0.02
    // (det 8e-6) does not; singular input gives zeros with m[15] = 1.
    if (Float_IsTiny(det)) {
        out->setZero();
        out->m[15] = 1.0f;
        return;
    }
    f32 k = 1.0f / det;
    SetRow(out->m, 0, c00 * k, c01 * k, c02 * k);
    SetRow(out->m, 1, c10 * k, c11 * k, c12 * k);
    SetRow(out->m, 2, c20 * k, c21 * k, c22 * k);
    f32* o = out->m;
    // Rows 0-2 touch only entries 0-11 and the cofactors were taken before them, so out may equal
    // src.
    f32 tx = m[12], ty = m[13], tz = m[14];
    o[12] = -(tx * o[0] + ty * o[4] + tz * o[8]);
    o[13] = -(tx * o[1] + ty * o[5] + tz * o[9]);
    o[14] = -(tx * o[2] + ty * o[6] + tz * o[10]);
    o[15] = 1.0f;
}

// Valid only for a rotation plus translation: the 3x3 is transposed and each new translation entry
// is minus the old translation dotted with one row. Rows of out are written while src is still
// read, so out must differ from src.
void Matrix_OrthonormalInverse(Matrix* out, const Matrix& src) {
    const f32* m = src.m;
    f32* o = out->m;
    SetRow(o, 0, m[0], m[4], m[8]);
    SetRow(o, 1, m[1], m[5], m[9]);
    SetRow(o, 2, m[2], m[6], m[10]);
    f32 tx = m[12], ty = m[13], tz = m[14];
    o[12] = -(tx * m[0] + ty * m[1] + tz * m[2]);
    o[13] = -(tx * m[4] + ty * m[5] + tz * m[6]);
    o[14] = -(tx * m[8] + ty * m[9] + tz * m[10]);
    o[15] = 1.0f;
}

void Matrix_GetEulerXYZ(Vector3* out, const RotationMatrix& r) {
    const f32* m = r.m;
    // Inside plus or minus 0.999, cos y stays above about 0.045, so the divide stays
    // well-conditioned; nearer to plus or minus one, x and z cannot be told apart.
    if (m[8] >= -0.999f && m[8] <= 0.999f) {
        f32 y = std::asin(m[8]);
        // asin gives y in [-pi/2, pi/2], so k is positive and scales both atan2 arguments without
        // changing the angle; the minus signs undo negated entries such as m[9] = -cos y sin x.
        f32 k = 1.0f / std::cos(y);
        out->x = -std::atan2(m[9] * k, m[10] * k);
        out->y = y;
        out->z = -std::atan2(m[4] * k, m[0] * k);
    } else {
        // Near gimbal lock, z is fixed at zero, and with z = 0 buildEulerXYZ makes m[1] = s sin x
        // and m[2] = -s cos x, from which x alone is recovered.
        f32 s = m[8] < 0.0f ? -1.0f : 1.0f;
        out->x = -std::atan2(-s * m[1], -s * m[2]);
        out->y = s * 1.5707964f;
        out->z = 0.0f;
    }
}

}  // namespace brisvel
