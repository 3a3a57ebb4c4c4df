// Sprite helpers of the intro scroller: the shared ones, at 64 frame pixels a
// metre before the transform's scale. Its numbers take the half width after
// halving, trunc((n - 1) x spacing x 0.5), which is the same whole number as
// the shared layout's.
#pragma once

#include "common/ModuleRender.h"

namespace Cracktro {
namespace Render {

using Common::Render::DrawNumber;
using Common::Render::DrawToMesh;
using Common::Render::DrawTransformedSprite;
using Common::Render::FadeScreen;
using Common::Render::TintScreen;

}  // namespace Render
}  // namespace Cracktro
