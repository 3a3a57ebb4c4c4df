/*
 * Converts world-space sprite placements into TextureDraw options and draws numbers and full-frame
 * tints on the current render scene. SpriteOptions does the size, transform and pivot work that
 * both DrawTransformedSprite and DrawToMesh rely on. The latter two differ only in where the
 * result goes. NumberFrame maps characters to digit-frame indices for LayOutNumber, which
 * positions each digit so DrawNumber can draw them. TintScreen writes one quad into a flat mesh
 * taken from gRenderScene.
 */
#include "common/ModuleRender.h"

#include <cstring>

#include "SharedRender.h"
#include "SpriteSheet.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/util/String.h"

using namespace brisvel;

namespace Common {
namespace Render {

namespace {

const float kFrameWidth = 1920.0f;
const float kFrameHeight = 1080.0f;

}  // namespace

bool SpriteOptions(TextureDraw::DrawOptions* out, float x, float y, const SpriteFrame* frame,
                   const Transform& transform, TextureDraw::Flip flip, float rotation, int pivotX, int pivotY,
                   float scaleX, float scaleY, Color32 color, float pixelsPerMetre) {
    if (!frame || !frame->record) return false;
    const SpriteRecord* r = frame->record;
    // For example, a 128-pixel frame at 64 pixels per metre and scale 1 is 2 metres wide.
    float w = float(r->width) / pixelsPerMetre * scaleX;
    float h = float(r->height) / pixelsPerMetre * scaleY;
    Vector3 corner;
    // The lower corner (centre minus half the size) is what passes through the transform. The size
    // is then scaled by transform.scale alone.
    transform.transform(&corner, Vector3(x - w * 0.5f, y - h * 0.5f, 0.0f));

    TextureDraw::DrawOptions o = TextureDraw::FrameOptions(frame);
    o.destX = corner.x;
    o.destY = corner.y;
    o.destWidth = w * transform.scale.x;
    o.destHeight = h * transform.scale.y;
    o.depth = 0.5f;
    o.flip = flip;
    o.color = color;
    o.rotation = rotation;
    // For example, pivotX 32 on a 128-pixel frame drawn 256 wide gives 64.
    o.pivotX = pivotX == -1 ? o.destWidth * 0.5f : o.destWidth * float(pivotX) / float(r->width);
    o.pivotY = pivotY == -1 ? o.destHeight * 0.5f : o.destHeight * float(pivotY) / float(r->height);
    *out = o;
    return true;
}

void DrawTransformedSprite(float x, float y, const SpriteFrame* frame, Transform transform, TextureDraw::Flip flip,
                           float rotation, int pivotX, int pivotY, Color32 color) {
    // Uses scale 1 and the default pixels per metre.
    DrawTransformedSprite(x, y, frame, transform, flip, rotation, pivotX, pivotY, 1.0f, 1.0f, color);
}

void DrawTransformedSprite(float x, float y, const SpriteFrame* frame, Transform transform, TextureDraw::Flip flip,
                           float rotation, int pivotX, int pivotY, float scaleX, float scaleY, Color32 color,
                           float pixelsPerMetre) {
    TextureDraw::DrawOptions o;
    if (SpriteOptions(&o, x, y, frame, transform, flip, rotation, pivotX, pivotY, scaleX, scaleY, color,
                      pixelsPerMetre))
        TextureDraw::Draw(&o);
}

void DrawToMesh(float x, float y, const SpriteFrame* frame, Transform transform, TextureDraw::Flip flip,
                float rotation, int pivotX, int pivotY, float scaleX, float scaleY, float depth, Color32 color,
                TextureRenderMesh* mesh) {
    TextureDraw::DrawOptions o;
    // Half a metre higher: the corner moves up by 0.5 before placing.
    if (!SpriteOptions(&o, x, y + 0.5f, frame, transform, flip, rotation, pivotX, pivotY, scaleX, scaleY, color))
        return;
    // Replaces the fixed depth of 0.5 that SpriteOptions set.
    o.depth = depth;
    TextureDraw::DrawToMesh(&o, mesh);
}

int NumberFrame(char c, int row) {
    // The sheet's digits run 1 to 9 and then 0: '0' is 48, and 48 - 39 = 9.
    int code = int((unsigned char)c);
    // For example, '5' (code 53) gives 14 % 10 = 4, and in row 2 that is frame 24.
    return row * 10 + (code - 39) % 10;
}

int LayOutNumber(int value, int row, float x, float spacing, SpriteSheet* sheet, Digit out[kMaxDigits]) {
    if (!sheet) return 0;
    // 32 characters are more than any int's decimal text needs.
    char text[kMaxDigits + 1];
    String_Printf(text, sizeof text, "%d", value);
    int n = int(std::strlen(text));
    // The last character's index, not the length, spans the spacing. Truncating
    // before or after halving gives the same whole number.
    int half = int(float(n - 1) * spacing) / 2;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        char name[32];
        String_Printf(name, sizeof name, "numbers_%03d", NumberFrame(text[i], row));
        const SpriteFrame* frame = sheet->GetSpriteFrame(name);
        // The position uses i and not count, so the digits after a missing frame keep their
        // places.
        if (!frame || !frame->record) continue;
        // With x = 100, spacing 25, three digits and 20-pixel frames, the first digit sits at 100
        // - 25 - 10 = 65 and the last at 50 + 65 = 115.
        out[count++] = Digit{frame, float(i) * spacing + x - float(half) - float(frame->record->width / 2)};
    }
    return count;
}

void DrawNumber(int value, int row, float x, float y, float spacing, SpriteSheet* sheet) {
    Digit digits[kMaxDigits];
    int n = LayOutNumber(value, row, x, spacing, sheet, digits);
    for (int i = 0; i < n; ++i) TextureDraw::Draw(digits[i].frame, digits[i].x, y, 0.5f, 1.0f, TextureDraw::kFlipNone);
}

void TintScreen(const RealColor& color) {
    RenderScene* scene = gRenderScene;
    // Without a scene or the null material, nothing is drawn.
    if (!scene || !gNullMaterial) return;
    // Four corners and six indices make two triangles.
    FlatRenderMesh* mesh = scene->getFlatMesh(gNullMaterial, 4, 6, kPrimitiveIndexedTriangles);
    if (!mesh) return;
    Color32 c = PackColor(color);
    FlatVertex* v = mesh->getVertices();
    v[0] = FlatVertex{0.0f, 0.0f, 0.0f, c};
    v[1] = FlatVertex{kFrameWidth, 0.0f, 0.0f, c};
    v[2] = FlatVertex{kFrameWidth, kFrameHeight, 0.0f, c};
    v[3] = FlatVertex{0.0f, kFrameHeight, 0.0f, c};
    mesh->numVertices = 4;
    // The triangles 0-1-2 and 2-3-0 cover the rectangle from (0, 0) to (1920, 1080).
    const u16 indices[6] = {0, 1, 2, 2, 3, 0};
    mesh->addIndices(indices, 6);
    scene->releaseMesh(mesh);
}

void FadeScreen(float alpha) { TintScreen(RealColor{0.0f, 0.0f, 0.0f, alpha}); }

}  // namespace Render
}  // namespace Common
