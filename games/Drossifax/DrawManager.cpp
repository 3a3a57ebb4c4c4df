#include "games/Drossifax/DrawManager.h"

#include <cmath>

#include "DrxSprites.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "common/SpriteSheet.h"
#include "common/TextureDraw.h"

namespace Drossifax {

DrawManager* DrawManager::m_Instance = nullptr;

void DrawManager::Initialize(SpriteSheet* first, SpriteSheet* second) {
    delete m_Instance;
    m_Instance = new DrawManager();
    for (int s = 0; s < Sprites::SpriteInfoCount; ++s) {
        SpriteInfo* info = Sprites::SpriteInfoEntries[s];
        for (int k = 0; k < kMaxSpriteFrames; ++k) {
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
    brisvel::u32 a = alpha <= 0 ? 0u : alpha >= 1 ? 255u : static_cast<brisvel::u32>(alpha * 255.0f);
    return (colour & 0x00FFFFFFu) | (a << 24);
}

void DrawManager::DrawSpriteExt(const SpriteInfo* sprite, int frame, float x, float y, float xscale, float yscale,
                                float angle, brisvel::Color32 colour, float alpha) {
    if (!sprite || sprite->frameCount <= 0 || frame < 0) return;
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
    o.destX = x - sprite->originX * xscale + r->offsetX * xscale;
    o.destY = y - sprite->originY * yscale + r->offsetY * yscale;
    int flip = TextureDraw::kFlipNone;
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
        o.rotation = -angle * 3.14159265f / 180.0f;
        o.pivotX = (sprite->originX - r->offsetX) * std::fabs(xscale);
        o.pivotY = (sprite->originY - r->offsetY) * std::fabs(yscale);
    }
    o.frame = f;
    TextureDraw::Draw(&o);
}

void DrawManager::DrawRectColor(float x1, float y1, float x2, float y2, brisvel::Color32 c1, brisvel::Color32 c2,
                                brisvel::Color32 c3, brisvel::Color32 c4, bool outline) {
    brisvel::RenderScene* scene = brisvel::gRenderScene;
    if (!scene || !brisvel::gNullMaterial) return;
    brisvel::FlatRenderMesh* mesh = scene->getFlatMesh(
        brisvel::gNullMaterial, outline ? 5 : 4, outline ? 0 : 6,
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

void DrawManager::DrawRect(float x1, float y1, float x2, float y2, bool outline) {
    const brisvel::Color32 c = m_Instance ? m_Instance->colour : 0xFFFFFFFFu;
    DrawRectColor(x1, y1, x2, y2, c, c, c, c, outline);
}

}  // namespace Drossifax
