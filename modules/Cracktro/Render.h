// Sprite helpers of the intro scroller: the same placement and tints as
// Zonq's (64 frame pixels a metre before the transform's scale), and numbers
// whose half width is taken after halving.
#pragma once

#include "modules/Zonq/Render.h"

namespace Cracktro {
namespace Render {

using Zonq::Render::DrawToMesh;
using Zonq::Render::DrawTransformedSprite;
using Zonq::Render::FadeScreen;
using Zonq::Render::TintScreen;

// The value's digits from the sheet's frames "numbers_%03d" (row r: frames 10r
// to 10r + 9 for the digits 1 to 9 and then 0), centred on x with the given
// spacing, half width truncate((n - 1) x spacing x 0.5). A missing frame is left out.
void DrawNumber(int value, int row, float x, float y, float spacing, SpriteSheet* sheet);

}  // namespace Render
}  // namespace Cracktro
