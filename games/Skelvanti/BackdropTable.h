// The arena backdrops' layout: the tile grids, the two suns of arena 3 and the
// ring shine of arena 5. data-src/skelvanti/manifest.txt paints its tiles to
// these numbers and repeats them on its "# layout" lines; a test checks the two
// agree.
#pragma once

namespace Skelvanti {

// A layer's tiles are 512-pixel cells (8 m); tile i (from 0) lies in row
// i / columns and column i % columns. Its left edge is at
// (column + originX) x 8 m + shiftX / 64 m, its top at (row + originY) x 8 m.
struct TileGrid {
    int arena;
    int columns, rows;
    float originX, originY;  // in tiles
    float shiftX;            // in pixels
};

constexpr TileGrid kTileGrids[5] = {
    {1, 7, 4, -3.0f, -2.45f, -28.0f},
    {2, 8, 5, -4.0f, -3.4f, -240.0f},
    {3, 7, 4, -2.755f, -2.386f, -240.0f},
    {4, 11, 5, -4.628f, -3.353f, 0.0f},
    {5, 7, 4, -2.952f, -2.401f, 0.0f},
};

// A sun of arena 3 circles its centre (screen pixels) once per 2 pi of phase
// times speed.
struct SunPath {
    const char* frame;
    float x, y, radius, speed;
};

constexpr SunPath kSuns[2] = {
    {"sun1", 1380.0f, 200.0f, 24.0f, 0.05f},
    {"sun2", 520.0f, 150.0f, 16.0f, -0.08f},
};

// The ring shine of arena 5: its frame's top-left corner on the screen and its
// scale.
struct Shine {
    float x, y, scale;
};

constexpr Shine kRingShine = {704.0f, 120.0f, 2.0f};

// The rainbow ring of arena 5 that the players stand on: the whole "rainbow"
// texture stretched over a band of the world, in pixels (64 to the metre),
// from its left edge and top.
struct Band {
    float x, y, width, height;
};

constexpr Band kRainbowRing = {-928.0f, -6.0f, 1856.0f, 72.0f};

inline const TileGrid& GridOf(int arena) { return kTileGrids[(arena >= 1 && arena <= 5) ? arena - 1 : 0]; }

}  // namespace Skelvanti
