// The engine's rotation type: x, y, z and the scalar part w. Its matrices follow
// the row-vector, row-major conventions of Matrix.h.
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/math/Vector.h"

namespace brisvel {

class Quaternion {
public:
    f32 x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    // The identity rotation (0, 0, 0, 1).
    constexpr Quaternion() = default;
    constexpr Quaternion(f32 x_, f32 y_, f32 z_, f32 w_) : x(x_), y(y_), z(z_), w(w_) {}

    void set(f32 x_, f32 y_, f32 z_, f32 w_) { x = x_; y = y_; z = z_; w = w_; }
    // (axis sin(angle / 2), cos(angle / 2)); the axis is taken as given, not normalised.
    void build(const Vector3& axis, f32 angle);
    // The rotation of a rotation matrix (the inverse of getMatrix).
    void build(const Matrix& m);
    // The rotation matrix, identity outside the 3x3 block.
    void getMatrix(Matrix* m) const;
};

inline bool operator==(const Quaternion& a, const Quaternion& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
inline bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }

inline f32 Quaternion_Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// The product a x b: rotating by it rotates by b first, then by a.
void Quaternion_Mul(Quaternion* out, const Quaternion& a, const Quaternion& b);
// Normalised linear interpolation from a (t = 0) to b (t = 1), the short way.
void Quaternion_Interpolate(Quaternion* out, const Quaternion& a, const Quaternion& b, f32 t);
// Spherical interpolation from a (t = 0) to b (t = 1), the short way.
void Quaternion_Slerp(Quaternion* out, const Quaternion& a, const Quaternion& b, f32 t);

}  // namespace brisvel
