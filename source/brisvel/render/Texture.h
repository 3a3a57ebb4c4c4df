// Texture resources (the device texture with its description) and the light,
// counted Texture handles that materials hold. The device half is
// render/dx9/TextureResourceDX9.h. (Loading from files and atlases come with the
// texture resource type.)
#pragma once

#include "brisvel/kernel/ReferencedObject.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Vector.h"
#include "brisvel/render/RenderTypes.h"

namespace brisvel {

class Sampler;

// A named section of an atlas texture (48 bytes in memory and in files).
struct AtlasSectionData {
    char name[32];
    i32 x, y, width, height;
};

class TextureResource : public ReferencedObject {
public:
    TextureResource() = default;
    ~TextureResource() override;

    void initCommon(int width, int height, int mipLevels, TextureFormat format, TextureFilterMode filter,
                    TextureWrapMode wrap);

    bool isLoaded() const { return loaded; }
    void doneLoading() { loaded = true; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    TextureFormat getFormat() const { return format; }
    TextureFilterMode getFilter() const { return filter; }
    TextureWrapMode getWrap() const { return wrap; }
    f32 getMipBias() const { return mipBias; }

    bool loaded = false;
    i32 width = 0, height = 0;
    i32 imageWidth = 0, imageHeight = 0;
    i32 mipLevels = 0;
    f32 mipBias = 0.0f;
    TextureFormat format = 0;
    TextureWrapMode wrap = 0;
    TextureFilterMode filter = 0;
    AtlasSectionData* sections = nullptr;
    i32 numSections = 0;
};

class Texture : public ReferencedObject {
public:
    Texture(TextureResource* resource, int unused);
    ~Texture() override;

    static Texture* LoadFromResource(TextureResource* resource, int unused) { return new Texture(resource, unused); }

    TextureResource* getResource() const { return resource; }
    bool hasAlpha() const;
    // The used part of a padded texture: (u, v, 0, 0).
    Vector4 getMaxUV() const;
    // The resource when loaded, else the invalid texture's.
    void bind(Sampler* sampler);

private:
    TextureResource* resource;
};

// The replacement for every texture that is not (yet) loaded.
extern Texture* gInvalidTexture;

}  // namespace brisvel
