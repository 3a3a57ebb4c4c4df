#include "brisvel/math/Intersection.h"

#include <cmath>

#include "brisvel/math/Float.h"

namespace brisvel {

namespace {

f32 Axis(const Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// True when all eight corners of the box, placed by m, lie below other's minimum on
// one axis or all above its maximum on one axis.
bool IsOutside(const Matrix& m, const Box& box, const Box& other) {
    Vector3 p[8];
    for (int i = 0; i < 8; ++i) {
        f32 x = (i & 1) ? box.maximum.x : box.minimum.x;
        f32 y = (i & 2) ? box.maximum.y : box.minimum.y;
        f32 z = (i & 4) ? box.maximum.z : box.minimum.z;
        p[i].set(x * m.m[0] + y * m.m[4] + z * m.m[8] + m.m[12], x * m.m[1] + y * m.m[5] + z * m.m[9] + m.m[13],
                 x * m.m[2] + y * m.m[6] + z * m.m[10] + m.m[14]);
    }
    for (int axis = 0; axis < 3; ++axis) {
        bool allBelow = true, allAbove = true;
        for (int i = 0; i < 8; ++i) {
            f32 v = Axis(p[i], axis);
            if (!(v < Axis(other.minimum, axis))) allBelow = false;
            if (!(v > Axis(other.maximum, axis))) allAbove = false;
        }
        if (allBelow || allAbove) return true;
    }
    return false;
}

}  // namespace

bool Intersect_RayWithSphere(f32* t, const Vector3& origin, const Vector3& direction, const Sphere& sphere) {
    f32 a = Vector3_Dot(direction, direction);
    if (Float_IsTiny(a)) return false;
    Vector3 oc = origin - sphere.centre;
    f32 b = 2.0f * Vector3_Dot(direction, oc);
    f32 c = Vector3_Dot(oc, oc) - sphere.radius * sphere.radius;
    f32 disc = b * b - 4.0f * a * c;
    if (Float_IsTiny(disc)) {
        f32 t0 = -b / (2.0f * a);
        if (std::signbit(t0)) return false;
        *t = t0;
        return true;
    }
    if (disc < 0.0f) return false;
    f32 root = std::sqrt(disc);
    f32 t1 = (-b + root) / (2.0f * a);
    f32 t2 = (-b - root) / (2.0f * a);
    if (t1 < 0.0f && t2 < 0.0f) return false;
    if (t1 < 0.0f) {
        *t = t2;
    } else if (t2 < 0.0f) {
        *t = t1;
    } else {
        *t = t1 < t2 ? t1 : t2;
    }
    return true;
}

bool Intersect_RayWithBox(f32* t, const Vector3& origin, const Vector3& direction, const Box& box) {
    bool hit = false;
    f32 best = 0.0f;
    // Faces +x, -x, +y, -y, +z, -z, each plane through its face with the normal out of the box.
    for (int face = 0; face < 6; ++face) {
        int axis = face / 2;
        f32 sign = (face & 1) ? -1.0f : 1.0f;
        f32 planePoint = (face & 1) ? Axis(box.minimum, axis) : Axis(box.maximum, axis);
        f32 s = sign * (planePoint - Axis(origin, axis));  // -(origin . n + constant)
        f32 k = sign * Axis(direction, axis);               // direction . n
        if (k == 0.0f) continue;                            // parallel to the face
        if ((s < 0.0f && k > 0.0f) || (s > 0.0f && k < 0.0f)) continue;  // crossing behind the origin
        f32 tf = s / k;
        Vector3 p = origin + direction * tf;
        // The crossing counts when it lies on the face: clamping it to the box moves it by
        // nothing on the other two axes. On the face's own axis the point lies on the plane
        // by construction; its rounding error grows with the coordinates and must not make a
        // far box unhittable.
        bool onFace = true;
        for (int other = 0; other < 3 && onFace; ++other) {
            if (other == axis) continue;
            f32 v = Axis(p, other);
            f32 lo = Axis(box.minimum, other), hi = Axis(box.maximum, other);
            f32 clamped = v < lo ? lo : (v > hi ? hi : v);
            if (!Float_IsTiny(clamped - v)) onFace = false;
        }
        if (!onFace) continue;
        if (!hit || tf < best) {
            best = tf;
            hit = true;
        }
    }
    if (hit) *t = best;
    return hit;
}

bool Intersect_RayWithBox(f32* t, const Vector3& origin, const Vector3& direction, const TransformMatrix& m,
                          const Box& box) {
    Vector3 o = origin - Vector3(m.m[12], m.m[13], m.m[14]);
    Vector3 r0(m.m[0], m.m[1], m.m[2]), r1(m.m[4], m.m[5], m.m[6]), r2(m.m[8], m.m[9], m.m[10]);
    Vector3 localOrigin(Vector3_Dot(o, r0), Vector3_Dot(o, r1), Vector3_Dot(o, r2));
    Vector3 localDirection(Vector3_Dot(direction, r0), Vector3_Dot(direction, r1), Vector3_Dot(direction, r2));
    return Intersect_RayWithBox(t, localOrigin, localDirection, box);
}

bool Intersect_BoxWithBox(const TransformMatrix& transformA, const Box& boxA, const TransformMatrix& transformB,
                          const Box& boxB) {
    Matrix inverse, relative;
    // Box B in A's frame.
    Matrix_OrthonormalInverse(&inverse, transformA);
    Matrix_Mul3x4(&relative, inverse, transformB);
    relative.m[3] = relative.m[7] = relative.m[11] = relative.m[15] = 0.0f;
    if (IsOutside(relative, boxB, boxA)) return false;
    // Box A in B's frame.
    Matrix_OrthonormalInverse(&inverse, transformB);
    Matrix_Mul3x4(&relative, inverse, transformA);
    relative.m[3] = relative.m[7] = relative.m[11] = relative.m[15] = 0.0f;
    if (IsOutside(relative, boxA, boxB)) return false;
    return true;
}

}  // namespace brisvel
