// A decomposed affine transform: translation, orientation and per-axis scale,
// applied to a point as scale first, then rotation, then translation.
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/math/Quaternion.h"
#include "brisvel/math/Vector.h"

namespace brisvel {

// File form: translation x, y, z; orientation x, y, z, w; scale x, y, z.
struct TransformData {
    f32 translation[3];
    f32 orientation[4];
    f32 scale[3];
};

class Transform {
public:
    Vector3 translation;
    Quaternion orientation;
    Vector3 scale{1.0f, 1.0f, 1.0f};

    // The identity.
    constexpr Transform() = default;
    // Decomposes an affine matrix (see build).
    explicit Transform(const TransformMatrix& m) { build(m); }

    static Transform Identity() { return Transform(); }

    // Translation from the last row, scale from the row lengths, orientation from
    // the rows divided by their lengths.
    void build(const TransformMatrix& m);
    // The orientation's rotation rows multiplied by the scale, then the translation row.
    void getMatrix(TransformMatrix* out) const;
    TransformMatrix asMatrix() const;
    // The same without the scale.
    void getUnscaledMatrix(TransformMatrix* out) const;

    void setTranslation(const Vector3& t) { translation = t; }
    void setOrientation(const Quaternion& q) { orientation = q; }
    void setScale(const Vector3& s) { scale = s; }
    // Translation and orientation, scale (1, 1, 1).
    void set(const Vector3& t, const Quaternion& q);
    void set(const Vector3& t, const Quaternion& q, const Vector3& s);

    bool isIdentity() const;

    // v scaled, then rotated.
    void rotate(Vector3* out, const Vector3& v) const;
    // v rotated back, then divided by the scale (0 on an axis whose scale is tiny).
    void inverseRotate(Vector3* out, const Vector3& v) const;
    // rotate plus the translation.
    void transform(Vector3* out, const Vector3& v) const;
    // inverseRotate of v minus the translation.
    void inverseTransform(Vector3* out, const Vector3& v) const;

    void getData(TransformData* out) const;
    void buildFromData(const TransformData* data);
};

// Translations and scales within 2^-19 per component, orientations q and -q alike.
bool Transform_AreEqual(const Transform& a, const Transform& b);
// b placed under a (b is applied first, then a). out may be a or b.
void Transform_Mul(Transform* out, const Transform& a, const Transform& b);
// The inverse transform. out may be t.
void Transform_Inverse(Transform* out, const Transform& t);
// Kept for the engine's self-test hook; it checks nothing.
void Transform_UnitTest();

}  // namespace brisvel
