// The device half of texture resources: the gpu texture. (Creation from texture
// data, images and files comes with the texture resource type.)
#pragma once

#include "brisvel/render/Texture.h"
#include "platform/gpu/Gpu.h"

namespace brisvel {

class TextureResourceDX9 : public TextureResource {
public:
    // A resource named "ref" around an existing texture (taking over the caller's
    // reference): sizes and format from level 0, then the given image size,
    // format, filter and wrap.
    static TextureResourceDX9* CreateFromRef(gpu::Texture* texture, int width, int height, TextureFormat format,
                                             TextureFilterMode filter, TextureWrapMode wrap);
    // The resource named "null" without a device texture; binding it unbinds the sampler.
    static TextureResourceDX9* CreateNullTexture();

    ~TextureResourceDX9() override;

    gpu::Texture* getDeviceTexture() const { return texture; }
    const char* getName() const { return name; }

    gpu::Texture* texture = nullptr;  // owned
    u32 reserved = 0;
    char name[32] = {};
};

}  // namespace brisvel
