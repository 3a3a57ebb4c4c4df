// Drawing helpers that the modules share: sprite frames placed by a
// world-to-frame transform (sizes in metres), numbers laid out from a digit
// sheet, and tints over the whole 1920 x 1080 frame. All draw on the current
// render scene; a missing frame or sheet draws nothing.
#pragma once

#include "TextureDraw.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Transform.h"

class SpriteFrame;
class SpriteSheet;

namespace brisvel {
class TextureRenderMesh;
}

namespace Common {
namespace Render {

// Frame pixels a world metre unless a module sizes its frames otherwise.
constexpr float kSpritePixelsPerMetre = 64.0f;

// The options of a sprite centred on world point (x, y): the frame's size in
// metres (its pixels / pixelsPerMetre, times the scales) placed by the
// transform, its source rectangle, depth 0.5, the flip, rotation and colour. A
// pivot of -1 is the middle of the drawn size; otherwise it is given in the
// frame's own pixels. False when there is no frame.
bool SpriteOptions(TextureDraw::DrawOptions* out, float x, float y, const SpriteFrame* frame,
                   const brisvel::Transform& transform, TextureDraw::Flip flip, float rotation, int pivotX,
                   int pivotY, float scaleX, float scaleY, brisvel::Color32 color,
                   float pixelsPerMetre = kSpritePixelsPerMetre);

void DrawTransformedSprite(float x, float y, const SpriteFrame* frame, brisvel::Transform transform,
                           TextureDraw::Flip flip, float rotation, int pivotX, int pivotY, brisvel::Color32 color);
void DrawTransformedSprite(float x, float y, const SpriteFrame* frame, brisvel::Transform transform,
                           TextureDraw::Flip flip, float rotation, int pivotX, int pivotY, float scaleX,
                           float scaleY, brisvel::Color32 color, float pixelsPerMetre = kSpritePixelsPerMetre);
// As the scaled form, half a metre higher and at the given depth, appended to
// the mesh instead of drawn.
void DrawToMesh(float x, float y, const SpriteFrame* frame, brisvel::Transform transform, TextureDraw::Flip flip,
                float rotation, int pivotX, int pivotY, float scaleX, float scaleY, float depth,
                brisvel::Color32 color, brisvel::TextureRenderMesh* mesh);

// The number of the frame "numbers_%03d" that draws character c of row r: row r
// holds frames 10r to 10r + 9 for the digits 1 to 9 and then 0.
int NumberFrame(char c, int row);

// One digit of a laid-out number: its frame and the x of its left edge.
struct Digit {
    const SpriteFrame* frame;
    float x;
};
enum { kMaxDigits = 31 };
// Lays the value's decimal digits out centred on x with the given spacing:
// character i sits at x + i x spacing - trunc((n - 1) x spacing / 2) - (its
// frame's width / 2, in whole pixels). A digit whose frame is missing is left
// out. Returns the number of digits written to `out`.
int LayOutNumber(int value, int row, float x, float spacing, SpriteSheet* sheet, Digit out[kMaxDigits]);
// Draws the laid-out digits at height y, depth 0.5, alpha 1, unflipped.
void DrawNumber(int value, int row, float x, float y, float spacing, SpriteSheet* sheet);

// A flat colour (components 0-1, clamped) over the whole frame.
void TintScreen(const brisvel::RealColor& color);
// Black at the given opacity over the whole frame.
void FadeScreen(float alpha);

}  // namespace Render
}  // namespace Common
