#include "modules/SecretGame/Render.h"

#include <cstring>

#include "SpriteSheet.h"
#include "brisvel/util/String.h"
#include "modules/SecretGame/Assets.h"
#include "modules/Zonq/Assets.h"
#include "modules/Zonq/Render.h"

using namespace brisvel;

namespace SecretGame {
namespace Render {

namespace {
// Zonq's placement sizes frames at 64 pixels a metre; scaling by this factor
// gives this module's 256.
constexpr float kSizeFactor = Zonq::Assets::ratio / Assets::ratio;
}  // namespace

void DrawTransformedSprite(float x, float y, const SpriteFrame* frame, Transform transform, TextureDraw::Flip flip,
                           float rotation, int pivotX, int pivotY, Color32 color) {
    DrawTransformedSprite(x, y, frame, transform, flip, rotation, pivotX, pivotY, 1.0f, 1.0f, color);
}

void DrawTransformedSprite(float x, float y, const SpriteFrame* frame, Transform transform, TextureDraw::Flip flip,
                           float rotation, int pivotX, int pivotY, float scaleX, float scaleY, Color32 color) {
    TextureDraw::DrawOptions o;
    if (Zonq::Render::SpriteOptions(&o, x, y, frame, transform, flip, rotation, pivotX, pivotY,
                                    scaleX * kSizeFactor, scaleY * kSizeFactor, color))
        TextureDraw::Draw(&o);
}

void DrawNumber(int value, int style, float x, float y, float spacing, SpriteSheet* sheet, Color32 color) {
    if (!sheet) return;
    char text[32];
    String_Printf(text, sizeof text, "%d", value);
    int n = int(std::strlen(text));
    if (n <= 0) return;
    int half = int(float(n - 1) * spacing * 0.5f);
    for (int i = 0; i < n; ++i) {
        char name[32];
        String_Printf(name, sizeof name, "numbers_%03d", Zonq::Render::NumberFrame(text[i], style));
        const SpriteFrame* frame = sheet->GetSpriteFrame(name);
        if (!frame || !frame->record) continue;
        const SpriteRecord* r = frame->record;
        TextureDraw::DrawOptions o = {};
        o.srcX = float(r->x);
        o.srcY = float(r->y);
        o.srcWidth = 100.0f;
        o.srcHeight = 100.0f;
        o.destX = float(i) * spacing + x - float(half) - float(r->width / 2);
        o.destY = y;
        o.destWidth = 100.0f;
        o.destHeight = 100.0f;
        o.depth = 0.5f;
        o.flip = TextureDraw::kFlipNone;
        o.color = color;
        o.srcWidthScale = 1.0f;
        o.srcHeightScale = 1.0f;
        o.frame = frame;
        TextureDraw::Draw(&o);
    }
}

void TintScreen(const RealColor& color) { Zonq::Render::TintScreen(color); }

void FadeScreen(float alpha) { Zonq::Render::FadeScreen(alpha); }

}  // namespace Render
}  // namespace SecretGame
