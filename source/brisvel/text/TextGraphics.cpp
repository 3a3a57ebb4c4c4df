/*
 * Thin wrappers through which glyph pages get their texture from the block embedded in the font
 * file, their material, and their load state.
 */
#include "brisvel/text/TextGraphics.h"

#include "brisvel/render/Material.h"
#include "brisvel/render/Texture.h"

namespace brisvel {

bool TextGraphics_CheckTexture(const u8* base, u32 size, u32 offset, const char** reason) {
    return TextureData_Check(base, size, offset, reason);
}

Texture* TextGraphics_CreateTexture(const u8* base, u32 size, u32 offset) {
    // The texture header sits at base + offset, while the base and size passed along let its own
    // offsets count from the start of the font file.
    TextureResource* resource =
        TextureResource::CreateFromData(reinterpret_cast<const TextureData*>(base + offset), base, size);
    if (!resource) {
        // Drawn as the invalid texture, as any texture that failed to load.
        if (gInvalidTexture) gInvalidTexture->addReference();
        return gInvalidTexture;
    }
    // The texture is made from the resource, after which the local reference to the resource is
    // dropped.
    Texture* texture = Texture::LoadFromResource(resource, 0);
    resource->release();
    return texture;
}

Material* TextGraphics_CreatePageMaterial(Texture* texture) {
    Material* material = Material::CreateFromTexture(texture, 1);
    // Face culling is off, so the glyph quads show whichever way their triangles wind.
    material->setFaceCulling(0);
    return material;
}

bool TextGraphics_IsMaterialLoaded(Material* material) { return material && material->isFullyLoaded(); }

}  // namespace brisvel
