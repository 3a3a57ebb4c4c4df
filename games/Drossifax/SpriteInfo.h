// The record of one of the game's sprites: origin, size, bounding box, the names of its
// frames in the game's sprite sheets and, for sprites that collide by their pixels, a
// 1-bit mask per frame. The records are generated with the art (DrxSprites.h).
#pragma once

class SpriteFrame;

namespace Drossifax {

enum { kMaxSpriteFrames = 128 };

struct SpriteInfo {
    int originX, originY;  // the origin within the frame, in pixels
    int width, height;     // frame size; also the row length of the masks
    unsigned precise;      // 1: collides by its masks, 0: by its bounding box
    int bboxLeft, bboxTop, bboxRight, bboxBottom;  // inclusive, frame pixels
    int frameCount;
    const char* frameNames[kMaxSpriteFrames];
    // Bit (col, row) is bit index row * width + col: byte index / 8, bit index % 8
    // counted from the least significant bit. Null for a sprite that is not precise.
    const unsigned char* masks[kMaxSpriteFrames];
    const SpriteFrame* frames[kMaxSpriteFrames];  // resolved by the draw manager
    int reserved[6];
};

}  // namespace Drossifax
