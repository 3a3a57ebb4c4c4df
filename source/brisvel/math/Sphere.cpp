/*
 * Builds bounding spheres from other spheres, grows them to take in points, and copies them to and
 * from their file form.
 */
#include "brisvel/math/Sphere.h"

namespace brisvel {

void Sphere::buildBoundingSphere(const Sphere* spheres, int count) {
    if (spheres == nullptr || count < 1) return;
    Vector3 sum;
    for (int i = 0; i < count; ++i) sum += spheres[i].centre;
    Vector3 c = sum * (1.0f / f32(count));
    f32 r = 0.0f;
    for (int i = 0; i < count; ++i) {
        f32 reach = Vector3_Length(spheres[i].centre - c) + spheres[i].radius;
        // i == 0 seeds r with the first reach, so the largest is kept even when every reach is
        // negative.
        if (i == 0 || reach > r) r = reach;
    }
    centre = c;
    radius = r;
}

void Sphere::expand(const Vector3& p) {
    Vector3 toP = p - centre;
    f32 d = Vector3_Length(toP);
    if (d <= radius) return;
    // The centre moves half the gap toward p and the radius grows by the same half, so the far
    // side stays put and p lands on the surface: radius 1 with p at distance 3 moves the centre by
    // 1 and gives radius 2.
    f32 grow = (d - radius) * 0.5f;
    centre += toP * (grow / (d + 1e-37f));
    radius += grow;
}

void Sphere::getData(SphereData* out) const {
    out->x = centre.x;
    out->y = centre.y;
    out->z = centre.z;
    out->radius = radius;
}

void Sphere::buildFromData(const SphereData* data) {
    centre.set(data->x, data->y, data->z);
    radius = data->radius;
}

}  // namespace brisvel
