/*
 * Keeps one drawing instance holding the current colour, font, white-flash switch and circle
 * tables, which the static draw calls read; with no instance they fall back to a default or draw
 * nothing. Initialize resolves every sprite record's frame names against the two sheets and must
 * run before DrawSpriteExt can find frames, and Finalize empties those slots before the sheets go.
 * Sprites go through TextureDraw with source rectangles from the generated records. Shapes become
 * flat meshes taken from the render scene, filled in and handed back with releaseMesh.
 */
#include "games/Drossifax/DrawManager.h"

#include <cmath>

#include "DrxSprites.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/text/Font.h"
#include "brisvel/text/TextRenderer.h"
#include "common/SpriteSheet.h"
#include "common/TextureDraw.h"
#include "games/Drossifax/Settings.h"

namespace Drossifax {

DrawManager* DrawManager::m_Instance = nullptr;

DrawManager::DrawManager() {
    // 64 steps of pi/32 cover one full turn; entry 64 equals entry 0, so a loop over 0 to 64 ends
    // where it began and closes the shape.
    for (int k = 0; k < 64; ++k) {
        sines[k] = std::sin(k * 3.14159265f / 32.0f);
        cosines[k] = std::cos(k * 3.14159265f / 32.0f);
    }
    sines[64] = sines[0];
    cosines[64] = cosines[0];
    // Without the flat shader opaqueFlat stays null and DrawBackdrop uses the blended null
    // material instead.
    if (brisvel::gFlatShader) opaqueFlat = brisvel::Material::CreateEmpty(brisvel::gFlatShader, 0);
}

DrawManager::~DrawManager() {
    if (opaqueFlat) opaqueFlat->release();
}

namespace {
// The 65 points of an ellipse as a fan around its centre, or as a line strip.
void DrawOval(float x, float y, float rx, float ry, bool outline) {
    DrawManager* m = DrawManager::m_Instance;
    brisvel::RenderScene* scene = brisvel::gRenderScene;
    if (!m || !scene || !brisvel::gNullMaterial) return;
    // A fan needs the centre plus the 65 rim points, 66 in all; a line strip needs only the rim,
    // whose last point repeats the first.
    const int count = outline ? 65 : 66;
    brisvel::FlatRenderMesh* mesh = scene->getFlatMesh(brisvel::gNullMaterial, count, 0,
                                                       outline ? brisvel::kPrimitiveLineStrip : brisvel::kPrimitiveTriangleFan);
    if (!mesh) return;
    brisvel::FlatVertex* v = mesh->getVertices();
    int n = 0;
    if (!outline) v[n++] = brisvel::FlatVertex{x, y, 0.0f, m->colour};
    for (int k = 0; k <= 64; ++k) v[n++] = brisvel::FlatVertex{x + rx * m->cosines[k], y + ry * m->sines[k], 0.0f, m->colour};
    mesh->numVertices = n;
    scene->releaseMesh(mesh);
}
// Indexed by FontID, so kFont9 (5) gives size 9 and kFont36 (0) gives 36.
const float kFontSizes[DrawManager::kFontCount] = {36, 72, 24, 12, 18, 9, 12};

// The white flash of a frame samples the frame's own sheet: the first sheet's material
// would read the second sheet's texel rectangles from the first sheet's texture.
brisvel::Material* WhiteMaterialFor(const SpriteFrame* f) {
    // Without a second sheet, or for a frame of any other texture, the first sheet's white
    // material is used.
    SpriteSheetResource* second = DRXSpriteSheet2 ? DRXSpriteSheet2->GetResource() : nullptr;
    if (DRXSpriteSheet2WhiteMaterial && second && f->texture && f->texture == second->GetTexture())
        return DRXSpriteSheet2WhiteMaterial;
    return DRXSpriteSheetWhiteMaterial;
}
}  // namespace

void DrawManager::DrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline) {
    brisvel::RenderScene* scene = brisvel::gRenderScene;
    if (outline || !m_Instance || !scene || !brisvel::gNullMaterial) return;
    brisvel::FlatRenderMesh* mesh = scene->getFlatMesh(brisvel::gNullMaterial, 3, 0, brisvel::kPrimitiveTriangles);
    if (!mesh) return;
    const brisvel::Color32 c = m_Instance->colour;
    brisvel::FlatVertex* v = mesh->getVertices();
    v[0] = brisvel::FlatVertex{x1, y1, 0.0f, c};
    v[1] = brisvel::FlatVertex{x2, y2, 0.0f, c};
    v[2] = brisvel::FlatVertex{x3, y3, 0.0f, c};
    mesh->numVertices = 3;
    scene->releaseMesh(mesh);
}

void DrawManager::DrawCircle(float x, float y, float r, bool outline) { DrawOval(x, y, r, r, outline); }

void DrawManager::DrawEllipse(float x, float y, float rx, float ry, bool outline) { DrawOval(x, y, rx, ry, outline); }

void DrawManager::SetFont(int f) {
    if (m_Instance) m_Instance->font = f;
}

void DrawManager::DrawText(float x, float y, const char* text, float xscale, float yscale) {
    // A renderer is made and flushed on each call, so the text is out before the next draw and no
    // renderer state carries between calls.
    if (!m_Instance || !text || m_Instance->font < 0 || m_Instance->font >= kFontCount) return;
    brisvel::TextRenderer renderer(brisvel::Font_GetDefaultFont(), kFontSizes[m_Instance->font]);
    renderer.setTextScale(xscale, yscale);
    renderer.setColor(m_Instance->colour);
    renderer.draw(brisvel::Vector2(x, y), text);
    renderer.flush();
}

void DrawManager::Initialize(SpriteSheet* first, SpriteSheet* second) {
    // Deleting an existing instance lets Initialize run again without leaving the old one behind.
    delete m_Instance;
    m_Instance = new DrawManager();
    for (int s = 0; s < Sprites::SpriteInfoCount; ++s) {
        SpriteInfo* info = Sprites::SpriteInfoEntries[s];
        for (int k = 0; k < kMaxSpriteFrames; ++k) {
            // Each slot is cleared first, so a name found in neither sheet leaves null rather than
            // a frame from an earlier run.
            info->frames[k] = nullptr;
            const char* name = info->frameNames[k];
            if (!name) continue;
            const SpriteFrame* f = first ? first->GetSpriteFrame(name) : nullptr;
            if (!f && second) f = second->GetSpriteFrame(name);
            info->frames[k] = f;
        }
    }
}

void DrawManager::Finalize() {
    delete m_Instance;
    m_Instance = nullptr;
    for (int s = 0; s < Sprites::SpriteInfoCount; ++s)
        for (const SpriteFrame*& f : Sprites::SpriteInfoEntries[s]->frames) f = nullptr;
}

brisvel::Color32 WithAlpha(brisvel::Color32 colour, float alpha) {
    // An alpha of 0.5 gives 127, since 127.5 is truncated; only the top byte changes and the low
    // 24 bits are kept.
    brisvel::u32 a = alpha <= 0 ? 0u : alpha >= 1 ? 255u : static_cast<brisvel::u32>(alpha * 255.0f);
    return (colour & 0x00FFFFFFu) | (a << 24);
}

void DrawManager::DrawSpriteExt(const SpriteInfo* sprite, int frame, float x, float y, float xscale, float yscale,
                                float angle, brisvel::Color32 colour, float alpha) {
    if (!sprite || sprite->frameCount <= 0 || frame < 0) return;
    // Frame numbers wrap, so frame 7 of a five-frame sprite draws frame 2; negative frames were
    // rejected above.
    frame %= sprite->frameCount;
    const SpriteFrame* f = sprite->frames[frame];
    if (!f || !f->record) return;
    const SpriteRecord* r = f->record;
    TextureDraw::DrawOptions o{};
    o.srcX = static_cast<float>(r->x);
    o.srcY = static_cast<float>(r->y);
    o.srcWidth = static_cast<float>(r->width);
    o.srcHeight = static_cast<float>(r->height);
    o.destWidth = r->width * std::fabs(xscale);
    o.destHeight = r->height * std::fabs(yscale);
    // The origin and the frame's trim offset move with the signed scale, so a mirrored sprite
    // flips around its origin.
    o.destX = x - sprite->originX * xscale + r->offsetX * xscale;
    o.destY = y - sprite->originY * yscale + r->offsetY * yscale;
    int flip = TextureDraw::kFlipNone;
    // The width is positive, so the left edge moves back by it. With origin 16, offset 2 and width
    // 20 at x 100, scale 1 gives 86 to 106, while scale -1 gives 114 less 20, so 94 to 114, the
    // mirror image around x.
    if (xscale < 0) {
        o.destX -= o.destWidth;
        flip |= TextureDraw::kFlipHorizontal;
    }
    if (yscale < 0) {
        o.destY -= o.destHeight;
        flip |= TextureDraw::kFlipVertical;
    }
    o.flip = static_cast<TextureDraw::Flip>(flip);
    o.color = WithAlpha(colour, alpha);
    o.srcWidthScale = 1;
    o.srcHeightScale = 1;
    if (angle != 0) {
        // Converts degrees to radians with the sign turned, so 90 becomes -pi/2; the pivot is the
        // origin measured from the drawn frame's corner, at the unsigned scale.
        o.rotation = -angle * 3.14159265f / 180.0f;
        o.pivotX = (sprite->originX - r->offsetX) * std::fabs(xscale);
        o.pivotY = (sprite->originY - r->offsetY) * std::fabs(yscale);
    }
    o.frame = f;
    // The white flash replaces the frame's material with the white one that matches its texture.
    if (m_Instance && m_Instance->flashWhite) o.material = WhiteMaterialFor(f);
    TextureDraw::Draw(&o);
}

namespace {
// A rectangle of four corner colours (x1, y1 first, clockwise) in the material.
void RectInMaterial(brisvel::Material* material, float x1, float y1, float x2, float y2, brisvel::Color32 c1,
                    brisvel::Color32 c2, brisvel::Color32 c3, brisvel::Color32 c4, bool outline) {
    brisvel::RenderScene* scene = brisvel::gRenderScene;
    if (!scene || !material) return;
    // An outline is five points in a line strip, the fifth repeating the first to close it; a fill
    // is four points and six indices forming triangles 0-1-2 and 0-2-3.
    brisvel::FlatRenderMesh* mesh = scene->getFlatMesh(
        material, outline ? 5 : 4, outline ? 0 : 6,
        outline ? brisvel::kPrimitiveLineStrip : brisvel::kPrimitiveIndexedTriangles);
    if (!mesh) return;
    brisvel::FlatVertex* v = mesh->getVertices();
    v[0] = brisvel::FlatVertex{x1, y1, 0.0f, c1};
    v[1] = brisvel::FlatVertex{x2, y1, 0.0f, c2};
    v[2] = brisvel::FlatVertex{x2, y2, 0.0f, c3};
    v[3] = brisvel::FlatVertex{x1, y2, 0.0f, c4};
    if (outline) {
        v[4] = v[0];
        mesh->numVertices = 5;
    } else {
        mesh->numVertices = 4;
        const brisvel::u16 indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->addIndices(indices, 6);
    }
    scene->releaseMesh(mesh);
}
}  // namespace

void DrawManager::DrawRectColor(float x1, float y1, float x2, float y2, brisvel::Color32 c1, brisvel::Color32 c2,
                                brisvel::Color32 c3, brisvel::Color32 c4, bool outline) {
    RectInMaterial(brisvel::gNullMaterial, x1, y1, x2, y2, c1, c2, c3, c4, outline);
}

void DrawManager::DrawBackdrop(float x1, float y1, float x2, float y2, brisvel::Color32 top, brisvel::Color32 bottom) {
    // Opaque only when both alpha bytes are 0xFF; any translucency keeps the blended null
    // material.
    const bool opaque = (top >> 24) == 0xFF && (bottom >> 24) == 0xFF;
    brisvel::Material* m = opaque && m_Instance && m_Instance->opaqueFlat ? m_Instance->opaqueFlat : brisvel::gNullMaterial;
    RectInMaterial(m, x1, y1, x2, y2, top, top, bottom, bottom, false);
}

void DrawManager::DrawRect(float x1, float y1, float x2, float y2, bool outline) {
    // With no instance the rectangle is drawn white.
    const brisvel::Color32 c = m_Instance ? m_Instance->colour : 0xFFFFFFFFu;
    DrawRectColor(x1, y1, x2, y2, c, c, c, c, outline);
}

}  // namespace Drossifax
