// Sprite helpers of the Zonq module: the shared ones, at 64 frame pixels a
// metre. Sprite frames are placed by a world-to-frame transform, numbers drawn
// from a digit sheet, and tints laid over the whole 1920 x 1080 frame.
#pragma once

#include "common/ModuleRender.h"

namespace Zonq {
namespace Render {

using Common::Render::DrawNumber;
using Common::Render::DrawToMesh;
using Common::Render::DrawTransformedSprite;
using Common::Render::FadeScreen;
using Common::Render::NumberFrame;
using Common::Render::SpriteOptions;
using Common::Render::TintScreen;

}  // namespace Render
}  // namespace Zonq
