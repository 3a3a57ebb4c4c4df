// Shared pieces of the sprite tests: a texture resource that "loads" without a
// device, a material over a texture of a given size, hand-made frames, and the
// quads a scene collected.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SpriteSheet.h"
#include "TextureDraw.h"
#include "brisvel/render/DrawList.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Texture.h"

namespace spritetest {

using namespace brisvel;

// A texture resource of a fixed size that needs no device: loading its file
// only marks it loaded.
class PlainTexture : public TextureResource {
public:
    explicit PlainTexture(unsigned id = 0, int width = 256, int height = 256) : TextureResource(id) {
        initCommon(width, height, 1, 2, 1, 0);
    }
    void loadFromData(Data*) override { doneLoading(); }
    static Resource* Create(unsigned id) { return new PlainTexture(id); }
};

// A material with one "color" slot holding a loaded texture of that size.
inline Material* MakeMaterial(int width, int height, FragmentBlendMode blend = 1) {
    PlainTexture* resource = new PlainTexture(0, width, height);
    resource->doneLoading();
    Texture* texture = Texture::LoadFromResource(resource, 0);
    resource->release();
    Material* material = new Material(static_cast<ShaderResource*>(nullptr));
    material->setBlendMode(blend);
    material->addTextureSlot("color")->setTexture(texture);
    texture->release();
    return material;
}

inline SpriteRecord Record(const char* name, int x, int y, int w, int h, int ox = 0, int oy = 0) {
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.x = x;
    r.y = y;
    r.width = w;
    r.height = h;
    r.offsetX = ox;
    r.offsetY = oy;
    return r;
}

// The frame's texture is the material's slot-0 texture.
inline SpriteFrame* MakeFrame(const SpriteRecord* record, Material* material) {
    SpriteFrame* frame = new SpriteFrame(record, material->getTextureSlotAt(0)->getTexture());
    frame->setMaterial(material);
    return frame;
}

// The textured meshes a scene's list holds, in submission order.
inline std::vector<TextureRenderMesh*> Meshes(RenderScene& scene, int list = 2) {
    std::vector<TextureRenderMesh*> out;
    DrawList* l = scene.getDrawList(list);
    for (int i = 0; i < l->getNumEntries(); ++i)
        out.push_back(static_cast<TextureRenderMesh*>(l->getEntryAt(i).mesh));
    return out;
}

inline int EntryCount(RenderScene& scene) {
    int n = 0;
    for (int i = 0; i < RenderScene::kNumDrawLists; ++i) n += scene.getDrawList(i)->getNumEntries();
    return n;
}

// Draw options showing the whole frame on (x, y, w, h), untinted and unscaled.
inline TextureDraw::DrawOptions FrameOptions(const SpriteFrame* f, float x, float y, float w, float h) {
    TextureDraw::DrawOptions o = {};
    o.srcX = float(f->record->x);
    o.srcY = float(f->record->y);
    o.srcWidth = float(f->record->width);
    o.srcHeight = float(f->record->height);
    o.destX = x;
    o.destY = y;
    o.destWidth = w;
    o.destHeight = h;
    o.color = 0xFFFFFFFFu;
    o.srcWidthScale = 1;
    o.srcHeightScale = 1;
    o.frame = f;
    return o;
}

}  // namespace spritetest
