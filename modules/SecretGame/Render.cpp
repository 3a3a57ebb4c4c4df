/*
 * Forwards sprite draws to the shared renderer with this module's pixel ratio, and draws numbers
 * by asking the shared layout for each digit's frame and x, then drawing each digit as its own
 * fixed 100 by 100 cell.
 */
#include "modules/SecretGame/Render.h"

#include "SpriteSheet.h"
#include "modules/SecretGame/Assets.h"

using namespace brisvel;

namespace SecretGame {
namespace Render {

void DrawTransformedSprite(float x, float y, const SpriteFrame* frame, Transform transform, TextureDraw::Flip flip,
                           float rotation, int pivotX, int pivotY, Color32 color) {
    // The short overload draws at unit scale in both axes.
    DrawTransformedSprite(x, y, frame, transform, flip, rotation, pivotX, pivotY, 1.0f, 1.0f, color);
}

void DrawTransformedSprite(float x, float y, const SpriteFrame* frame, Transform transform, TextureDraw::Flip flip,
                           float rotation, int pivotX, int pivotY, float scaleX, float scaleY, Color32 color) {
    // Passing Assets::ratio makes the shared code size frames by this module's pixels per metre,
    // not the shared default.
    Common::Render::DrawTransformedSprite(x, y, frame, transform, flip, rotation, pivotX, pivotY, scaleX, scaleY, color,
                                          Assets::ratio);
}

void DrawNumber(int value, int style, float x, float y, float spacing, SpriteSheet* sheet, Color32 color) {
    Common::Render::Digit digits[Common::Render::kMaxDigits];
    // Only the first n entries of digits are filled, and only those are drawn.
    int n = Common::Render::LayOutNumber(value, style, x, spacing, sheet, digits);
    for (int i = 0; i < n; ++i) {
        const SpriteRecord* r = digits[i].frame->record;
        TextureDraw::DrawOptions o = {};
        o.srcX = float(r->x);
        o.srcY = float(r->y);
        // Source and destination are both 100, so each digit cell is drawn unscaled. The frame
        // record supplies only the cell's corner.
        o.srcWidth = 100.0f;
        o.srcHeight = 100.0f;
        o.destX = digits[i].x;
        o.destY = y;
        o.destWidth = 100.0f;
        o.destHeight = 100.0f;
        o.depth = 0.5f;
        o.flip = TextureDraw::kFlipNone;
        o.color = color;
        o.srcWidthScale = 1.0f;
        o.srcHeightScale = 1.0f;
        o.frame = digits[i].frame;
        TextureDraw::Draw(&o);
    }
}

}  // namespace Render
}  // namespace SecretGame
