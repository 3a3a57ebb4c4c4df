// The engine's small vectors of floats. Plain values, zero when default
// constructed, freely copied (they may live in FlexArrays and file records).
#pragma once

#include <cmath>

#include "brisvel/kernel/Types.h"

namespace brisvel {

// Plain aggregate of two floats, both zero unless given; the constexpr constructors let constant
// vectors be built at compile time.
struct Vector2 {
    f32 x = 0.0f, y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(f32 x_, f32 y_) : x(x_), y(y_) {}

    void set(f32 x_, f32 y_) { x = x_; y = y_; }

    // The compound operators change the vector in place and return it, so (v += a) *= 2.0f turns v
    // = (1, 2) with a = (3, 4) into (8, 12).
    Vector2& operator+=(const Vector2& o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(const Vector2& o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(f32 s) { x *= s; y *= s; return *this; }
};

struct Vector3 {
    f32 x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(f32 x_, f32 y_, f32 z_) : x(x_), y(y_), z(z_) {}

    void set(f32 x_, f32 y_, f32 z_) { x = x_; y = y_; z = z_; }

    Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(f32 s) { x *= s; y *= s; z *= s; return *this; }
};

// Unlike Vector2 and Vector3 it has no arithmetic operators, only the setter and the equality
// tests below.
struct Vector4 {
    f32 x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(f32 x_, f32 y_, f32 z_, f32 w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Widens a Vector3 with a fourth value, e.g. Vector4(Vector3(1, 2, 3), 1) is (1, 2, 3, 1).
    constexpr Vector4(const Vector3& v, f32 w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    void set(f32 x_, f32 y_, f32 z_, f32 w_) { x = x_; y = y_; z = z_; w = w_; }
};

// Four zero floats.
inline constexpr Vector4 gZeroVector{};

inline Vector2 operator+(const Vector2& a, const Vector2& b) { return Vector2(a.x + b.x, a.y + b.y); }
inline Vector2 operator-(const Vector2& a, const Vector2& b) { return Vector2(a.x - b.x, a.y - b.y); }
inline Vector2 operator-(const Vector2& a) { return Vector2(-a.x, -a.y); }
// Scaling works with the factor on either side.
inline Vector2 operator*(const Vector2& a, f32 s) { return Vector2(a.x * s, a.y * s); }
inline Vector2 operator*(f32 s, const Vector2& a) { return Vector2(a.x * s, a.y * s); }
// Exact float comparison with no tolerance: 0.1f + 0.2f need not equal 0.3f, -0 equals +0, and a
// NaN component makes any pair unequal.
inline bool operator==(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3 operator-(const Vector3& a) { return Vector3(-a.x, -a.y, -a.z); }
inline Vector3 operator*(const Vector3& a, f32 s) { return Vector3(a.x * s, a.y * s, a.z * s); }
inline Vector3 operator*(f32 s, const Vector3& a) { return Vector3(a.x * s, a.y * s, a.z * s); }
inline bool operator==(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }

inline bool operator==(const Vector4& a, const Vector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
inline bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }

inline f32 Vector2_Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
// Euclidean length, e.g. (3, 4) gives 5.
inline f32 Vector2_Length(const Vector2& a) { return std::sqrt(a.x * a.x + a.y * a.y); }

inline f32 Vector3_Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Skips the square root, which is enough for comparing lengths.
inline f32 Vector3_LengthSquared(const Vector3& a) { return Vector3_Dot(a, a); }
inline f32 Vector3_Length(const Vector3& a) { return std::sqrt(Vector3_Dot(a, a)); }
// Right-handed cross product: (1, 0, 0) and (0, 1, 0) give (0, 0, 1). Its length is the area of
// the parallelogram spanned by a and b, and it is zero for parallel vectors.
inline Vector3 Vector3_Cross(const Vector3& a, const Vector3& b) {
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// Component-wise product.
inline Vector3 Vector3_Scale(const Vector3& a, const Vector3& b) { return Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }
// a divided by (|a| + 1e-37): a zero vector stays zero instead of dividing by zero.
inline Vector3 Vector3_Normalize(const Vector3& a) { return a * (1.0f / (Vector3_Length(a) + 1e-37f)); }

}  // namespace brisvel
