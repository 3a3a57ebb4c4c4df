// Sprite helpers of the SecretGame module: the shared ones with this module's
// differences. Sprite frames are sized at 256 frame pixels a metre, and numbers
// are tinted and drawn as fixed 100 by 100 cells of the digit sheet. All draw
// on the current render scene; a missing frame or sheet draws nothing.
#pragma once

#include "common/ModuleRender.h"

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

using Common::Render::FadeScreen;
using Common::Render::TintScreen;

}  // namespace Render
}  // namespace SecretGame
