// The motion measure shared by the seats and the conductor: accelerometer
// samples scaled into a ring, and the mean distance between neighbouring
// slots of the ring in storage order.
#pragma once

#include <cmath>

#include "brisvel/math/Vector.h"
#include "games/Pennet/Settings.h"

namespace Pennet {

// Stores the sample, x, y and z times SENSITIVITY_SCALE_CONSTANT, at the write
// index and advances it.
inline void StoreSample(brisvel::Vector4* ring, int count, int* writeIndex, const brisvel::Vector4& a) {
    const float k = Settings::SENSITIVITY_SCALE_CONSTANT;
    ring[*writeIndex] = brisvel::Vector4(a.x * k, a.y * k, a.z * k, 0.0f);
    *writeIndex = (*writeIndex + 1) % count;
}

// The mean distance between slots i and i + 1; each distance also goes to
// distances[i] when given. 0 for fewer than two slots.
inline float MeanStep(const brisvel::Vector4* ring, int count, float* distances = nullptr) {
    if (count < 2) return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i + 1 < count; ++i) {
        const float dx = ring[i + 1].x - ring[i].x, dy = ring[i + 1].y - ring[i].y, dz = ring[i + 1].z - ring[i].z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (distances) distances[i] = d;
        sum += d;
    }
    return sum / float(count - 1);
}

}  // namespace Pennet
