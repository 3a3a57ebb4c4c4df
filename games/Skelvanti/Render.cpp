/*
 * Forwards sprite placement, score digits, tints and fades to the shared `Common::Render`
 * functions. It also builds the flat-colour rainbow shapes itself, as indexed triangle meshes
 * taken from the current render scene. The depth variant of `DrawTransformedSprite` fills the
 * shared options first and then overrides only the depth.
 */
#include "games/Skelvanti/Render.h"

#include <algorithm>
#include <cmath>

#include "SharedRender.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "common/ModuleRender.h"

using namespace brisvel;

namespace Skelvanti {
namespace Render {

namespace {

// RGB components from 0 to 1, indexed by `RainbowColour`.
const float kRainbow[6][3] = {{1, 0, 0}, {1, 0.6f, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}};

// Appends one flat shape to the scene: vertices and triangle indices.
void FlatShape(const FlatVertex* v, int vertexCount, const u16* indices, int indexCount) {
    RenderScene* scene = gRenderScene;
    // With no scene or no null material the shape is silently dropped.
    if (!scene || !gNullMaterial) return;
    FlatRenderMesh* mesh = scene->getFlatMesh(gNullMaterial, vertexCount, indexCount, kPrimitiveIndexedTriangles);
    if (!mesh) return;
    FlatVertex* out = mesh->getVertices();
    for (int i = 0; i < vertexCount; ++i) out[i] = v[i];
    // The vertex count must be set and the indices added before `releaseMesh` hands the mesh back.
    mesh->numVertices = vertexCount;
    mesh->addIndices(indices, indexCount);
    scene->releaseMesh(mesh);
}

}  // namespace

// Placement, numbers and tints are the shared ones.
void DrawTransformedSprite(float x, float y, const SpriteFrame* frame, Transform t, TextureDraw::Flip flip,
                           float rotation, int pivotX, int pivotY, Color32 colour) {
    Common::Render::DrawTransformedSprite(x, y, frame, t, flip, rotation, pivotX, pivotY, colour);
}

void DrawTransformedSprite(float x, float y, const SpriteFrame* frame, Transform t, TextureDraw::Flip flip,
                           float rotation, int pivotX, int pivotY, float scaleX, float scaleY, Color32 colour) {
    Common::Render::DrawTransformedSprite(x, y, frame, t, flip, rotation, pivotX, pivotY, scaleX, scaleY, colour);
}

void DrawTransformedSprite(float x, float y, float depth, const SpriteFrame* frame, Transform t,
                           TextureDraw::Flip flip, float rotation, int pivotX, int pivotY, Color32 colour) {
    TextureDraw::DrawOptions o;
    // When the shared option fill fails, nothing is drawn; the scale is fixed at 1 by 1.
    if (!Common::Render::SpriteOptions(&o, x, y, frame, t, flip, rotation, pivotX, pivotY, 1.0f, 1.0f, colour))
        return;
    o.depth = depth;
    TextureDraw::Draw(&o);
}

void DrawNumber(int value, int style, float x, float y, float spacing, SpriteSheet* sheet) {
    Common::Render::DrawNumber(value, style, x, y, spacing, sheet);
}

Color32 RainbowColour(int index, float alpha) {
    // Double modulo keeps negative indices in range: -1 % 6 is -1, +6 gives 5, and % 6 leaves 5.
    int i = ((index % 6) + 6) % 6;
    return Common::Render::PackColor(RealColor{kRainbow[i][0], kRainbow[i][1], kRainbow[i][2], alpha});
}

void DrawRainbowPlatform(int offset, float width, float x, float y, float alpha) {
    // Six stripes, each `s` wide, leaning right by `d`, starting 30 px left of x; width 120 gives
    // s = 20 and d ≈ 13.3.
    float s = width / 6.0f;
    float d = s / 1.5f;
    float x0 = x - 30.0f;
    // Four triangles over the six-vertex outline: 0-1-2, 2-5-0, 2-3-5, 3-4-5.
    const u16 idx[12] = {0, 1, 2, 2, 5, 0, 2, 3, 5, 3, 4, 5};
    for (int k = 0; k < 6; ++k) {
        Color32 c = RainbowColour(offset + k, alpha);
        float l = x0 + float(k) * s, r = x0 + float(k + 1) * s;
        FlatVertex v[6] = {{l, y, 0.5f, c},          {l, y + 16.0f, 0.5f, c},
                           {r, y + 16.0f, 0.5f, c},  {r + d, y - 16.0f, 0.5f, c},
                           {r + d, y - 32.0f, 0.5f, c}, {l + d, y - 32.0f, 0.5f, c}};
        FlatShape(v, 6, idx, 12);
    }
}

float RainbowBandWidth(int band, float t) {
    // Lower bands fill first: at t = 0.5, band 1 is 0.6 × 1920 = 1152 and band 6 is about 90. From
    // t = 0.9 every band is the full 1920.
    return 1920.0f * std::min(1.0f, std::pow(0.1f + t, float(band)));
}

void RainbowTransition(float t) {
    const u16 idx[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 1; i <= 6; ++i) {
        Color32 c = RainbowColour(i - 1, 1.0f);
        // Bands are 180 px tall, stacked from 0 to 1080, each growing from the left edge.
        float top = 180.0f * float(i - 1), bottom = 180.0f * float(i), w = RainbowBandWidth(i, t);
        FlatVertex v[4] = {{0, top, 0.5f, c}, {w, top, 0.5f, c}, {w, bottom, 0.5f, c}, {0, bottom, 0.5f, c}};
        FlatShape(v, 4, idx, 6);
    }
}

void TintScreen(RealColor c) { Common::Render::TintScreen(c); }

void FadeScreen(float alpha) { Common::Render::FadeScreen(alpha); }

}  // namespace Render
}  // namespace Skelvanti
