// Value types of the Tamblo game: whole-unit points, rectangles with a float
// corner and a whole-unit size, float vectors and 20-unit grid cells.
#pragma once

#include "brisvel/kernel/Types.h"

namespace Tamblo {

struct Point {
    brisvel::i32 X = 0, Y = 0;
    Point() = default;
    Point(brisvel::i32 x, brisvel::i32 y) : X(x), Y(y) {}
};

struct Vector2 {
    float X = 0.0f, Y = 0.0f;
    Vector2() = default;
    Vector2(float x, float y) : X(x), Y(y) {}
};

struct Rectangle {
    float X = 0.0f, Y = 0.0f;
    brisvel::i32 Width = 0, Height = 0;
    Rectangle() = default;
    Rectangle(float x, float y, brisvel::i32 w, brisvel::i32 h) : X(x), Y(y), Width(w), Height(h) {}
    // Strict overlap: rectangles that only touch do not intersect.
    bool Intersects(const Rectangle& o) const {
        return X < o.X + float(o.Width) && o.X < X + float(Width) && Y < o.Y + float(o.Height) &&
               o.Y < Y + float(Height);
    }
};

// A grid cell: X cell in the low byte, Y cell in the high byte.
typedef brisvel::u16 Position;
// A pad slot, 0 to 3.
typedef int PlayerIndex;

// The grid: 20 units a cell, 64 x 36 cells on the 1280 x 720 field.
inline constexpr int kCellSize = 20;
inline constexpr int kFieldWidth = 1280;
inline constexpr int kFieldHeight = 720;

inline brisvel::Color32 WithAlpha(brisvel::Color32 c, int alpha) {
    return (c & 0x00FFFFFFu) | (brisvel::Color32(brisvel::u8(alpha)) << 24);
}
inline int AlphaOf(brisvel::Color32 c) { return int(c >> 24); }
inline brisvel::Color32 Rgba(int r, int g, int b, int a) {
    return brisvel::Color32_Make(brisvel::u8(r), brisvel::u8(g), brisvel::u8(b), brisvel::u8(a));
}

}  // namespace Tamblo
