/*
 * Draws an integer as a row of digit sprites centred on x. Each character of its decimal text
 * picks a "numbers_" frame through Zonq::Render::NumberFrame with the row. A character whose frame
 * is missing draws nothing but keeps its slot.
 */
#include "modules/Cracktro/Render.h"

#include <cstring>

#include "SpriteSheet.h"
#include "brisvel/util/String.h"

namespace Cracktro {
namespace Render {

void DrawNumber(int value, int row, float x, float y, float spacing, SpriteSheet* sheet) {
    if (!sheet) return;
    char text[32];
    brisvel::String_Printf(text, sizeof text, "%d", value);
    int n = int(std::strlen(text));
    // The half width is truncated. For 123 at spacing 40, n = 3 and half = 40, so the digits sit
    // at x - 40, x and x + 40, each moved left by half its frame width.
    int half = int(float(n - 1) * spacing * 0.5f);
    for (int i = 0; i < n; ++i) {
        char name[32];
        brisvel::String_Printf(name, sizeof name, "numbers_%03d", Zonq::Render::NumberFrame(text[i], row));
        const SpriteFrame* frame = sheet->GetSpriteFrame(name);
        if (!frame || !frame->record) continue;
        float px = float(i) * spacing + x - float(half) - float(frame->record->width / 2);
        TextureDraw::Draw(frame, px, y, 0.5f, 1.0f, TextureDraw::kFlipNone);
    }
}

}  // namespace Render
}  // namespace Cracktro
