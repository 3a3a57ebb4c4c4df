#include "brisvel/render/Texture.h"

#include "brisvel/memory/Memory.h"
#include "brisvel/render/RenderDevice.h"

namespace brisvel {

Texture* gInvalidTexture = nullptr;

TextureResource::~TextureResource() { Memory_Free(sections); }

void TextureResource::initCommon(int w, int h, int levels, TextureFormat f, TextureFilterMode fm, TextureWrapMode wm) {
    width = imageWidth = w;
    height = imageHeight = h;
    mipLevels = levels;
    format = f;
    filter = fm;
    wrap = wm;
}

Texture::Texture(TextureResource* r, int unused) : resource(r) {
    (void)unused;
    if (resource) resource->addReference();
}

Texture::~Texture() {
    if (resource) resource->release();
}

bool Texture::hasAlpha() const {
    if (!resource) return false;
    switch (resource->format) {
    case 1:
    case 2:
    case 8:
    case 10:
    case 18: return true;
    default: return false;
    }
}

Vector4 Texture::getMaxUV() const {
    if (!resource || !resource->isLoaded() || resource->width <= 0 || resource->height <= 0)
        return Vector4(1.0f, 1.0f, 0.0f, 0.0f);
    if (resource->numSections > 0) {
        const AtlasSectionData& s = resource->sections[0];
        return Vector4(f32(s.x + s.width) / f32(resource->width), f32(s.y + s.height) / f32(resource->height), 0.0f,
                       0.0f);
    }
    return Vector4(f32(resource->imageWidth) / f32(resource->width), f32(resource->imageHeight) / f32(resource->height),
                   0.0f, 0.0f);
}

void Texture::bind(Sampler* sampler) {
    if (!sampler) return;
    if (resource && resource->isLoaded()) sampler->setTexture(resource);
    else sampler->setTexture(gInvalidTexture ? gInvalidTexture->getResource() : nullptr);
}

}  // namespace brisvel
