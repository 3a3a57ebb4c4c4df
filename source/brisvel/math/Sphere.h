// Bounding spheres of models and scene nodes, with their file form.
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Vector.h"

namespace brisvel {

// File form: centre x, y, z and the radius.
struct SphereData {
    f32 x, y, z, radius;
};

class Sphere {
public:
    Vector3 centre;
    f32 radius = 0.0f;

    constexpr Sphere() = default;
    constexpr Sphere(const Vector3& c, f32 r) : centre(c), radius(r) {}

    // The sphere around the given ones: centre the mean of their centres, radius the
    // largest |centre_i - centre| + radius_i. A count below 1 leaves the sphere as it is.
    void buildBoundingSphere(const Sphere* spheres, int count);
    // Grows the sphere just enough to reach p (nothing when p is already inside).
    void expand(const Vector3& p);
    void getData(SphereData* out) const;
    void buildFromData(const SphereData* data);
};

}  // namespace brisvel
