// Sprite helpers of the SecretGame module: sprite frames placed by a
// world-to-frame transform (sizes in metres, 256 frame pixels a metre), tinted
// numbers drawn from a digit sheet of fixed 100 by 100 cells, and tints over the
// whole frame. All draw on the current render scene; a missing frame or sheet
// draws nothing.
#pragma once

#include "TextureDraw.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Transform.h"

class SpriteFrame;
class SpriteSheet;

namespace SecretGame {
namespace Render {

void DrawTransformedSprite(float x, float y, const SpriteFrame* frame, brisvel::Transform transform,
                           TextureDraw::Flip flip, float rotation, int pivotX, int pivotY, brisvel::Color32 color);
void DrawTransformedSprite(float x, float y, const SpriteFrame* frame, brisvel::Transform transform,
                           TextureDraw::Flip flip, float rotation, int pivotX, int pivotY, float scaleX,
                           float scaleY, brisvel::Color32 color);

// The value's decimal digits centred on x with the given spacing, each a
// 100 by 100 cell of the sheet's frame "numbers_%03d" (style s holds frames
// 10s to 10s + 9 for the digits 1 to 9 and then 0), in the colour.
void DrawNumber(int value, int style, float x, float y, float spacing, SpriteSheet* sheet, brisvel::Color32 color);

// A flat colour (components 0-1) over the whole frame.
void TintScreen(const brisvel::RealColor& color);
// Black at the given opacity over the whole frame.
void FadeScreen(float alpha);

}  // namespace Render
}  // namespace SecretGame
