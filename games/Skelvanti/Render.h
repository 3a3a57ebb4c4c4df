// Skelvanti's drawing functions: sprite frames placed in world metres through
// the camera transform, score digits, the rainbow platform and wipe, and
// full-frame tints. They draw on the current render scene.
#pragma once

#include "TextureDraw.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Transform.h"

class SpriteFrame;
class SpriteSheet;

namespace Skelvanti {
namespace Render {

void DrawTransformedSprite(float x, float y, const SpriteFrame* frame, brisvel::Transform t, TextureDraw::Flip flip,
                           float rotation, int pivotX, int pivotY, brisvel::Color32 colour);
void DrawTransformedSprite(float x, float y, const SpriteFrame* frame, brisvel::Transform t, TextureDraw::Flip flip,
                           float rotation, int pivotX, int pivotY, float scaleX, float scaleY,
                           brisvel::Color32 colour);
void DrawTransformedSprite(float x, float y, float depth, const SpriteFrame* frame, brisvel::Transform t,
                           TextureDraw::Flip flip, float rotation, int pivotX, int pivotY, brisvel::Color32 colour);
void DrawNumber(int value, int style, float x, float y, float spacing, SpriteSheet* sheet);
void DrawRainbowPlatform(int offset, float width, float x, float y, float alpha);
void RainbowTransition(float t);
void TintScreen(brisvel::RealColor c);
void FadeScreen(float alpha);

// The six rainbow colours, packed, at the given alpha (0 to 1).
brisvel::Color32 RainbowColour(int index, float alpha);
// The width of band i (1 to 6) of the rainbow wipe at progress t.
float RainbowBandWidth(int band, float t);

}  // namespace Render
}  // namespace Skelvanti
