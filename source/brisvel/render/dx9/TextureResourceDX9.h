// The device half of texture resources: the gpu texture, made from texture
// data (".qztex" files and the blocks embedded in fonts), from image files
// (".tga", ".png", ".jpg"), from pictures in memory, or around an existing
// texture (render targets).
//
// Loading never stops the program on bad input: data that fails its checks,
// an image that cannot be decoded and a device texture that cannot be made are
// logged, and the resource stays unloaded with hasFailedToLoad() set, so that
// every texture on it draws the invalid texture.
#pragma once

#include "brisvel/render/Texture.h"
#include "brisvel/render/TextureImage.h"
#include "platform/gpu/Gpu.h"

namespace brisvel {

class TextureResourceDX9 : public TextureResource {
public:
    explicit TextureResourceDX9(unsigned id = 0);
    ~TextureResourceDX9() override;

    // The type-1 factory.
    static Resource* CreateEmpty(unsigned id);
    // See TextureResource::CreateFromData.
    static TextureResourceDX9* CreateFromData(const TextureData* data, const unsigned char* base, unsigned size);
    // A resource with the given name from a picture in memory; format 126 takes
    // the format from the picture (colour format 2 -> 2, 1 -> 7, otherwise 10
    // with alpha and 9 without). A format that does not fit the picture stops
    // the program; null (logged) when the device texture cannot be made.
    static TextureResourceDX9* CreateFromPixels(const TextureImage& image, const char* name, TextureFormat format);
#ifdef BRISVEL_TEXTURE_HAS_IMAGE
    static TextureResourceDX9* CreateFromImage(Image* image, const char* name, TextureFormat format);
#endif
    // A resource named "ref" around an existing texture (taking over the caller's
    // reference): sizes and format from level 0, then the given image size,
    // format, filter and wrap. Marked loaded.
    static TextureResourceDX9* CreateFromRef(gpu::Texture* texture, int width, int height, TextureFormat format,
                                             TextureFilterMode filter, TextureWrapMode wrap);
    // The resource named "null" without a device texture; binding it unbinds the sampler.
    static TextureResourceDX9* CreateNullTexture();

    // A shared read buffer will do: nothing of the file is kept.
    u32 getLoadFlags() override { return 1; }
    // A ".qztex" file: decompressed (into a buffer of its own) and read as
    // texture data; a ".tga", ".png" or ".jpg" file: decoded as it is.
    void loadFromData(Data* data) override;

    // Fills the resource from the texture data at `header` within `size` bytes
    // of `base`; marks it loaded. False (logged, resource unloaded) on failure.
    bool initFromData(const unsigned char* base, unsigned size, unsigned header);
    // Fills the resource from a picture (format as in CreateFromPixels).
    bool initFromImage(const TextureImage& image, TextureFormat format);
    // Fills the resource from an image file held in memory: its size and format
    // (true colour as 2, grey as 9 or 10), one level; filter and wrap stay.
    bool initFromFileInMemory(const void* bytes, unsigned size);

    gpu::Texture* getDeviceTexture() const { return texture; }

    gpu::Texture* texture = nullptr;  // owned; null for the null texture
    u32 reserved = 0;

private:
    // Creates the device texture and uploads the picture into level 0 (the
    // other levels are made from it), stored as sRGB when the engine format
    // has the sRGB bit. False, logged, when the device refuses.
    bool createAndUpload(const TextureImage& image, u32 deviceFormat, TextureFormat engineFormat, int levels);
    // Width, height and format from the device texture's level 0.
    void takeSizeFromDevice();
    void markFailed(const char* what, const char* why);
};

}  // namespace brisvel
