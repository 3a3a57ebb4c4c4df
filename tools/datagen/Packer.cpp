/*
 * Places rectangles into one power-of-two texture by shelf packing: items are ordered tallest
 * first, then laid left to right in rows as tall as their tallest item. Pack tries each
 * power-of-two width up to maxSide, rounds the height used up to a power of two, and keeps the
 * smallest area, then the squarer shape. Each item's x and y are written in place.
 */
#include "Packer.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "Bytes.h"

namespace datagen {

namespace {

// Shelf packing into a fixed width; returns the height used, or -1 when an item is
// wider than the texture.
int ShelfPack(std::vector<PackItem>& items, const std::vector<size_t>& order, int width) {
    int x = 0, y = 0, shelf = 0;
    for (size_t i : order) {
        PackItem& it = items[i];
        if (it.width > width) return -1;
        // The item overflows this row, so a new shelf starts below the tallest item of the current
        // one.
        if (x + it.width > width) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        it.x = x;
        it.y = y;
        x += it.width;
        shelf = std::max(shelf, it.height);
    }
    return y + shelf;
}

int NextPow2(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

}  // namespace

PackResult Pack(std::vector<PackItem>& items, int maxSide) {
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Tallest first; equal heights keep the manifest's order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return items[a].height > items[b].height; });
    PackResult best;
    long bestArea = -1;
    int bestWidth = 0;
    for (int w = 1; w <= maxSide; w *= 2) {
        int used = ShelfPack(items, order, w);
        if (used < 0) continue;
        int h = NextPow2(std::max(used, 1));
        if (h > maxSide) continue;
        long area = static_cast<long>(w) * h;
        long skew = std::labs(static_cast<long>(w) - h);
        long bestSkew = std::labs(static_cast<long>(best.width) - best.height);
        // Ties keep the earlier, narrower width. Items 64x64 and 32x32 give 64 by 128 at w = 64
        // and 128 by 64 at w = 128: equal area and equal skew, so 64 by 128 stays.
        if (bestArea < 0 || area < bestArea || (area == bestArea && skew < bestSkew)) {
            bestArea = area;
            best.width = w;
            best.height = h;
            bestWidth = w;
        }
    }
    if (bestArea < 0) throw Error("the pictures do not fit into one texture of " + std::to_string(maxSide) + " pixels");
    // Every trial overwrote the items' positions; packing again at the chosen width leaves them
    // matching the returned size.
    ShelfPack(items, order, bestWidth);
    return best;
}

}  // namespace datagen
