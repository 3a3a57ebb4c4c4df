// Sprite helpers of the Zonq module: sprite frames placed by a world-to-frame
// transform (sizes in metres, 64 frame pixels a metre), numbers drawn from a
// digit sheet, and tints over the whole 1920 x 1080 frame. All draw on the
// current render scene.
#pragma once

#include "TextureDraw.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Transform.h"

class SpriteFrame;
class SpriteSheet;

namespace brisvel {
class TextureRenderMesh;
}

namespace Zonq {
namespace Render {

// The options of a sprite centred on world point (x, y): the frame's size in
// metres (times the scales) placed by the transform, its source rectangle,
// depth 0.5, the flip, rotation and colour. A pivot of -1 is the middle of the
// drawn size; otherwise it is given in the frame's own pixels. False when there
// is no frame.
bool SpriteOptions(TextureDraw::DrawOptions* out, float x, float y, const SpriteFrame* frame,
                   const brisvel::Transform& transform, TextureDraw::Flip flip, float rotation, int pivotX,
                   int pivotY, float scaleX, float scaleY, brisvel::Color32 color);

void DrawTransformedSprite(float x, float y, const SpriteFrame* frame, brisvel::Transform transform,
                           TextureDraw::Flip flip, float rotation, int pivotX, int pivotY, brisvel::Color32 color);
void DrawTransformedSprite(float x, float y, const SpriteFrame* frame, brisvel::Transform transform,
                           TextureDraw::Flip flip, float rotation, int pivotX, int pivotY, float scaleX,
                           float scaleY, brisvel::Color32 color);
// As the scaled form, half a metre higher and at the given depth, appended to
// the mesh instead of drawn.
void DrawToMesh(float x, float y, const SpriteFrame* frame, brisvel::Transform transform, TextureDraw::Flip flip,
                float rotation, int pivotX, int pivotY, float scaleX, float scaleY, float depth,
                brisvel::Color32 color, brisvel::TextureRenderMesh* mesh);

// The value's decimal digits, centred on x with the given spacing, from the
// sheet's frames "numbers_%03d": row r holds frames 10r to 10r + 9 for the
// digits 1 to 9 and then 0. A digit whose frame is missing is left out.
void DrawNumber(int value, int row, float x, float y, float spacing, SpriteSheet* sheet);
// The number of the frame that draws character c of row r.
int NumberFrame(char c, int row);

// A flat colour (components 0-1) over the whole frame.
void TintScreen(const brisvel::RealColor& color);
// Black at the given opacity over the whole frame.
void FadeScreen(float alpha);

}  // namespace Render
}  // namespace Zonq
