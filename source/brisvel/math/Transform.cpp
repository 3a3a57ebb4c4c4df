/*
 * Implements the decomposed transform: building it from an affine matrix, turning it back into
 * matrices, applying it and its inverse to vectors, composing and inverting transforms, and the
 * file copy. Points go through the scale, then the quaternion via RotateByQuaternion, then the
 * translation. The inverse paths undo those steps in reverse order, dividing by the scale through
 * SafeReciprocal. Transform_Mul and Transform_Inverse compute their results in locals before
 * writing out, so out may be an operand.
 */
#include "brisvel/math/Transform.h"

#include <cmath>

#include "brisvel/math/Float.h"

namespace brisvel {

namespace {

// q v q* for the quaternion (the same rotation as Quaternion::getMatrix).
Vector3 RotateByQuaternion(const Quaternion& q, const Vector3& v) {
    // Equals q v q* when q has length 1: v + 2w (u x v) + 2 u x (u x v), with u the vector part.
    Vector3 u(q.x, q.y, q.z);
    Vector3 c = Vector3_Cross(u, v);
    return v + c * (2.0f * q.w) + Vector3_Cross(u, c) * 2.0f;
}

// For a quaternion of length 1 the conjugate is the inverse rotation.
Quaternion Conjugate(const Quaternion& q) { return Quaternion(-q.x, -q.y, -q.z, q.w); }

// Gives 0 rather than an infinite or huge factor when Float_IsTiny(s), so a collapsed axis maps to
// 0.
f32 SafeReciprocal(f32 s) { return Float_IsTiny(s) ? 0.0f : 1.0f / s; }

}  // namespace

void Transform::build(const TransformMatrix& m) {
    translation.set(m.m[12], m.m[13], m.m[14]);
    scale = m.getScale();
    Matrix n = m;
    for (int r = 0; r < 3; ++r) {
        f32* row = n.m + r * 4;
        // The length takes element 3 too, which is 0 in an affine matrix; the 1e-37 keeps a zero
        // row from dividing by zero. A row (2, 0, 0, 0) gives scale.x 2 and becomes (1, 0, 0, 0).
        f32 len = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2] + row[3] * row[3]);
        f32 k = 1.0f / (len + 1e-37f);
        for (int c = 0; c < 4; ++c) row[c] *= k;
    }
    // Quaternion::build reads the trace terms with element 15, which n keeps from m.
    orientation.build(n);
}

void Transform::getUnscaledMatrix(TransformMatrix* out) const {
    // getMatrix already writes 0 to elements 12 to 14 and 1 to element 15; the translation then
    // overwrites the last row.
    orientation.getMatrix(out);
    out->m[12] = translation.x;
    out->m[13] = translation.y;
    out->m[14] = translation.z;
    out->m[15] = 1.0f;
}

void Transform::getMatrix(TransformMatrix* out) const {
    getUnscaledMatrix(out);
    const f32 s[3] = {scale.x, scale.y, scale.z};
    // Row r is the axis that a point's r-th component multiplies, so scaling that row applies the
    // scale before the rotation: scale (2, 1, 1) doubles the x row only.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out->m[r * 4 + c] *= s[r];
}

TransformMatrix Transform::asMatrix() const {
    TransformMatrix m;
    getMatrix(&m);
    return m;
}

void Transform::set(const Vector3& t, const Quaternion& q) {
    translation = t;
    orientation = q;
    scale.set(1.0f, 1.0f, 1.0f);
}

void Transform::set(const Vector3& t, const Quaternion& q, const Vector3& s) {
    translation = t;
    orientation = q;
    scale = s;
}

bool Transform::isIdentity() const {
    // Each component is compared within a tolerance; only w near +1 counts, so (0, 0, 0, -1), the
    // same rotation, is not reported as the identity.
    return Float_IsTiny(translation.x) && Float_IsTiny(translation.y) && Float_IsTiny(translation.z) &&
           Float_IsTiny(orientation.x) && Float_IsTiny(orientation.y) && Float_IsTiny(orientation.z) &&
           Float_IsNearlyOne(orientation.w) && Float_IsTiny(scale.x - 1.0f) && Float_IsTiny(scale.y - 1.0f) &&
           Float_IsTiny(scale.z - 1.0f);
}

void Transform::rotate(Vector3* out, const Vector3& v) const {
    *out = RotateByQuaternion(orientation, Vector3_Scale(v, scale));
}

void Transform::inverseRotate(Vector3* out, const Vector3& v) const {
    // Undoes rotate in reverse order: the rotation first, then the scale.
    Vector3 r = RotateByQuaternion(Conjugate(orientation), v);
    *out = Vector3(r.x * SafeReciprocal(scale.x), r.y * SafeReciprocal(scale.y), r.z * SafeReciprocal(scale.z));
}

void Transform::transform(Vector3* out, const Vector3& v) const {
    Vector3 r;
    rotate(&r, v);
    *out = r + translation;
}

void Transform::inverseTransform(Vector3* out, const Vector3& v) const { inverseRotate(out, v - translation); }

void Transform::getData(TransformData* out) const {
    out->translation[0] = translation.x;
    out->translation[1] = translation.y;
    out->translation[2] = translation.z;
    out->orientation[0] = orientation.x;
    out->orientation[1] = orientation.y;
    out->orientation[2] = orientation.z;
    out->orientation[3] = orientation.w;
    out->scale[0] = scale.x;
    out->scale[1] = scale.y;
    out->scale[2] = scale.z;
}

// Values are taken as stored; the orientation is not renormalised.
void Transform::buildFromData(const TransformData* data) {
    translation.set(data->translation[0], data->translation[1], data->translation[2]);
    orientation.set(data->orientation[0], data->orientation[1], data->orientation[2], data->orientation[3]);
    scale.set(data->scale[0], data->scale[1], data->scale[2]);
}

bool Transform_AreEqual(const Transform& a, const Transform& b) {
    Vector3 dt = a.translation - b.translation;
    Vector3 ds = a.scale - b.scale;
    // An absolute dot product near 1 means the two unit quaternions are the same rotation, whether
    // q or -q.
    return Float_IsTiny(dt.x) && Float_IsTiny(dt.y) && Float_IsTiny(dt.z) &&
           Float_IsNearlyOne(std::fabs(Quaternion_Dot(a.orientation, b.orientation))) && Float_IsTiny(ds.x) &&
           Float_IsTiny(ds.y) && Float_IsTiny(ds.z);
}

void Transform_Mul(Transform* out, const Transform& a, const Transform& b) {
    Transform r;
    // b's origin placed in a's frame: a's scale, rotation and translation applied to b's
    // translation.
    a.transform(&r.translation, b.translation);

    Quaternion q;
    Quaternion_Mul(&q, a.orientation, b.orientation);
    f32 len = std::sqrt(Quaternion_Dot(q, q));
    // Renormalised as NormalizeBlend does, but with a strict test at 0.0001.
    f32 k = len > 0.0001f ? 1.0f / len : 10000.0f;
    r.orientation.set(q.x * k, q.y * k, q.z * k, q.w * k);

    // A near-unit scale on a cannot change b's axis lengths, so b's scale is kept as it is.
    if (Float_IsTiny(a.scale.x - 1.0f) && Float_IsTiny(a.scale.y - 1.0f) && Float_IsTiny(a.scale.z - 1.0f)) {
        r.scale = b.scale;
    } else {
        // a's scale axes seen from b's frame; each of b's axes takes the length of its
        // share of them.
        Quaternion inv = Conjugate(b.orientation);
        Vector3 vx = RotateByQuaternion(inv, Vector3(a.scale.x, 0.0f, 0.0f));
        Vector3 vy = RotateByQuaternion(inv, Vector3(0.0f, a.scale.y, 0.0f));
        Vector3 vz = RotateByQuaternion(inv, Vector3(0.0f, 0.0f, a.scale.z));
        // Example: a with scale (2, 1, 1), b rotated 90 degrees about z with unit scale: vx = (0,
        // -2, 0), vy = (1, 0, 0), vz = (0, 0, 1), so r.scale becomes (1, 2, 1).
        r.scale.x = b.scale.x * std::sqrt(vx.x * vx.x + vy.x * vy.x + vz.x * vz.x);
        r.scale.y = b.scale.y * std::sqrt(vx.y * vx.y + vy.y * vy.y + vz.y * vz.y);
        r.scale.z = b.scale.z * std::sqrt(vx.z * vx.z + vy.z * vy.z + vz.z * vz.z);
    }
    *out = r;
}

void Transform_Inverse(Transform* out, const Transform& t) {
    // Every read of t finishes before out is written, which lets out be t.
    Vector3 s(SafeReciprocal(t.scale.x), SafeReciprocal(t.scale.y), SafeReciprocal(t.scale.z));
    Quaternion q = Conjugate(t.orientation);
    Vector3 p = RotateByQuaternion(q, t.translation);
    out->orientation = q;
    // The translation is inverseTransform of the origin: the negated translation rotated back and
    // divided by the scale.
    out->translation = Vector3(-p.x * s.x, -p.y * s.y, -p.z * s.z);
    out->scale = s;
}

void Transform_UnitTest() {}

}  // namespace brisvel
