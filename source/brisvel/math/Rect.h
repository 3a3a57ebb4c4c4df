// An axis-aligned rectangle: x, y, width and height as floats.
#pragma once

#include "brisvel/kernel/Types.h"

namespace brisvel {

struct Rect {
    f32 x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(f32 x_, f32 y_, f32 w, f32 h) : x(x_), y(y_), width(w), height(h) {}
};

}  // namespace brisvel
