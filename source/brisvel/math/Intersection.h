// Intersection tests: a ray with a sphere, a ray with an axis-aligned or oriented
// box, and two oriented boxes. A ray is an origin and a direction (not necessarily
// of unit length); a hit reports the parameter t >= 0 of the nearest crossing, the
// point being origin + t x direction. *t is written only when the result is true.
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Box.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/math/Sphere.h"
#include "brisvel/math/Vector.h"

namespace brisvel {

bool Intersect_RayWithSphere(f32* t, const Vector3& origin, const Vector3& direction, const Sphere& sphere);
bool Intersect_RayWithBox(f32* t, const Vector3& origin, const Vector3& direction, const Box& box);
// The box placed by a rotation plus translation.
bool Intersect_RayWithBox(f32* t, const Vector3& origin, const Vector3& direction, const TransformMatrix& boxTransform,
                          const Box& box);
// Two boxes, each placed by a rotation plus translation: false when either lies
// wholly outside one face of the other.
bool Intersect_BoxWithBox(const TransformMatrix& transformA, const Box& boxA, const TransformMatrix& transformB,
                          const Box& boxB);

}  // namespace brisvel
