// The game's drawing service: sprite frames of the generated sprite records with
// origin, scale, mirroring, rotation, colour and alpha, and flat rectangles.
#pragma once

#include "brisvel/kernel/Types.h"
#include "games/Drossifax/SpriteInfo.h"

class SpriteSheet;
namespace brisvel {
class Material;
}

namespace Drossifax {

class DrawManager {
public:
    // Creates the instance and resolves the frame names of every sprite record in the
    // first sheet, else the second (a name in neither leaves its slot empty).
    static void Initialize(SpriteSheet* first, SpriteSheet* second);
    // Deletes the instance and empties every record's frame slots, which point into
    // the sheets about to be deleted.
    static void Finalize();
    static DrawManager* m_Instance;

    static void DrawSpriteExt(const SpriteInfo* sprite, int frame, float x, float y, float xscale, float yscale,
                              float angle, brisvel::Color32 colour, float alpha);
    static void DrawRectColor(float x1, float y1, float x2, float y2, brisvel::Color32 c1, brisvel::Color32 c2,
                              brisvel::Color32 c3, brisvel::Color32 c4, bool outline);
    static void DrawRect(float x1, float y1, float x2, float y2, bool outline);
    // A filled rectangle from the top colour down to the bottom one. When both are
    // opaque it is drawn without blending, before every blended draw of the scene:
    // for backdrops under everything else, which must not overlap one another.
    static void DrawBackdrop(float x1, float y1, float x2, float y2, brisvel::Color32 top, brisvel::Color32 bottom);
    // In the manager's colour; an outlined triangle is not drawn.
    static void DrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
    static void DrawCircle(float x, float y, float r, bool outline);
    static void DrawEllipse(float x, float y, float rx, float ry, bool outline);
    enum FontID { kFont36 = 0, kFont72, kFont24, kFont12, kFont18, kFont9, kFont12b, kFontCount };
    static void SetFont(int font);
    // Text in one of the seven sizes; any other font id draws nothing.
    static void DrawText(float x, float y, const char* text, float xscale, float yscale);

    DrawManager();
    ~DrawManager();
    DrawManager(const DrawManager&) = delete;
    DrawManager& operator=(const DrawManager&) = delete;

    brisvel::Color32 colour = 0xFFFFFFFFu;
    brisvel::u8 flashWhite = 0;
    int font = 0;
    float sines[65], cosines[65];  // of k * pi / 32, entry 64 repeating entry 0
    brisvel::Material* opaqueFlat = nullptr;  // the flat shader without blending
};

// The colour with its alpha byte from an alpha of 0 to 1 (clamped).
brisvel::Color32 WithAlpha(brisvel::Color32 colour, float alpha);

// An opaque colour from its red, green and blue bytes.
inline brisvel::Color32 Rgb(int r, int g, int b) {
    return 0xFF000000u | (unsigned(r) << 16) | (unsigned(g) << 8) | unsigned(b);
}

}  // namespace Drossifax
