// Small hand-made sprite records for Drossifax's shape tests.
#pragma once

#include "games/Drossifax/SpriteInfo.h"

namespace Drossifax {
namespace testsprites {

// A 4x4 sprite whose solid pixels are the given rows ('#' solid), origin at (0, 0).
struct MaskSprite {
    SpriteInfo info{};
    unsigned char mask[2][2] = {};
    MaskSprite(const char* rows, bool precise, int frames = 1) {
        info.width = info.height = 4;
        info.precise = precise ? 1 : 0;
        info.bboxLeft = info.bboxTop = 0;
        info.bboxRight = info.bboxBottom = 3;
        info.frameCount = frames;
        for (int f = 0; f < frames; ++f) {
            for (int i = 0; i < 16; ++i)
                if (rows[i] == '#') mask[f][i / 8] |= static_cast<unsigned char>(1u << (i % 8));
            info.frameNames[f] = "test";
            if (precise) info.masks[f] = mask[f];
        }
    }
};

}  // namespace testsprites
}  // namespace Drossifax
