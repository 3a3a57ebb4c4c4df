// Image files decoded for textures, through the engine's image module: TGA by
// its reader, PNG and JPG by its decoder. The decoded pixels are handed over to
// the texture as they are (rows top first).
#include "brisvel/render/TextureImage.h"

#include <cstring>

#include "brisvel/image/Image.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/memory/Memory.h"
#include "brisvel/render/Texture.h"

namespace brisvel {

namespace {

// Takes the pixels of a decoded image into the view and deletes the image.
bool TakeImage(Image* image, TextureImage* out) {
    *out = TextureImage();
    if (!image) return false;
    if (image->width <= 0 || image->height <= 0 || image->width > int(kTextureMaxSize) ||
        image->height > int(kTextureMaxSize)) {
        Kernel_Log("texture: image size %dx%d out of range", image->width, image->height);
        delete image;
        return false;
    }
    out->pixels = image->pixels;
    out->bytesPerPixel = image->bytesPerPixel;
    out->width = image->width;
    out->height = image->height;
    out->hasAlpha = image->hasAlpha;
    out->colorFormat = image->format;
    out->owned = true;
    image->pixels = nullptr;  // now owned by the view
    delete image;
    return true;
}

}  // namespace

bool Texture_DecodeTGA(const void* bytes, unsigned size, TextureImage* out) {
    return TakeImage(Image::LoadFromTGA(bytes, size, kImageColorFormatNone), out);
}

bool Texture_DecodePNGOrJPG(const void* bytes, unsigned size, TextureImage* out) {
    return TakeImage(Image_DecodeFromMemory(bytes, size, kImageColorFormatBGRA8), out);
}

bool Texture_DecodeImageFile(const void* data, unsigned size, TextureImage* out) {
    const u8* p = static_cast<const u8*>(data);
    static const u8 kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    bool png = p && size >= 8 && std::memcmp(p, kPng, 8) == 0;
    bool jpg = p && size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF;
    if (png || jpg) return Texture_DecodePNGOrJPG(data, size, out);
    return Texture_DecodeTGA(data, size, out);
}

void Texture_FreeImage(TextureImage* image) {
    if (image->owned) Memory_Free(image->pixels);
    *image = TextureImage();
}

}  // namespace brisvel
