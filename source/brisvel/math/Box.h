// An axis-aligned box by its minimum and maximum corners.
#pragma once

#include "brisvel/math/Vector.h"

namespace brisvel {

struct Box {
    Vector3 minimum;
    Vector3 maximum;

    constexpr Box() = default;
    constexpr Box(const Vector3& lo, const Vector3& hi) : minimum(lo), maximum(hi) {}
};

}  // namespace brisvel
