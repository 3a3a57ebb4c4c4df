// Skelvanti's eight characters, drawn the same way for the match's head sheet, the end
// screen and the menu's player boxes (manifest operation `kvthead`).
#pragma once

#include "Image.h"

namespace datagen {

constexpr int kKvtCharacters = 8;
constexpr int kKvtPoses = 10;

// Paints character `who` (0 to 7) with its head's centre at (cx, cy); `size` is the
// width in pixels of the head's round middle (48 in the match's 64-pixel frames; hair,
// ears and hats reach further, up to 62 at that size). The face looks to the right.
// `pose` follows the match's head frames: 0 upright, 1 and 2 tipped back with effort,
// 3 to 9 falling forward until lying on the ground, dazed. `ready` shows the
// character ready for the match (the menu's ready frame): a bolder face, the head up.
void PaintKvtHead(Canvas& c, int who, float cx, float cy, float size, int pose, bool ready);

}  // namespace datagen
