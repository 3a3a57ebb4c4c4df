// Packs rectangles into one texture of power-of-two sides, shelf by shelf.
#pragma once

#include <vector>

namespace datagen {

struct PackItem {
    int width, height;  // the cell, padding included
    int x = 0, y = 0;   // filled in by Pack
};

struct PackResult {
    int width = 0, height = 0;
};

// Places every item; the texture is the smallest (by area, then by squareness) of
// power-of-two sides up to maxSide that holds them. Throws when none does.
PackResult Pack(std::vector<PackItem>& items, int maxSide = 4096);

}  // namespace datagen
