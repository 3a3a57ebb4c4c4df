// Image files decoded for textures: TGA files by the reader below, PNG and JPG
// files by the gpu layer's decoder (stb_image) after their size is checked.
#include "brisvel/render/TextureImage.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Texture.h"
#include "platform/gpu/Gpu.h"

namespace brisvel {

namespace {

struct TgaInfo {
    u32 start;  // first byte after the header and the identification text
    u32 imageType, width, height, depth, descriptor, yOrigin;
    bool grey, rle, hasAlpha;
    u32 fileBytes;   // bytes of one pixel in the file
    u32 imageBytes;  // bytes of one pixel in memory
};

// Reads one file pixel into memory form: true colour as B, G, R, A (alpha from
// a 32-bit pixel when the file has alpha, else 255); grey as its byte, or grey
// and alpha.
void PutPixel(const TgaInfo& t, const u8* in, u8* out) {
    if (t.grey) {
        out[0] = in[0];
        if (t.imageBytes == 2) out[1] = in[1];
        return;
    }
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    out[3] = (t.depth == 32 && t.hasAlpha) ? in[3] : 255;
}

void FlipRows(u8* pixels, u32 rowBytes, u32 height) {
    u8* scratch = static_cast<u8*>(std::malloc(rowBytes));
    if (!scratch) return;
    for (u32 y = 0; y < height / 2; ++y) {
        u8* a = pixels + size_t(y) * rowBytes;
        u8* b = pixels + size_t(height - 1 - y) * rowBytes;
        std::memcpy(scratch, a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, scratch, rowBytes);
    }
    std::free(scratch);
}

bool ReadHeader(const u8* p, unsigned size, TgaInfo* t) {
    if (!p || size < 18) {
        Kernel_Log("texture: TGA too small: %u bytes", size);
        return false;
    }
    t->start = 18 + u32(p[0]);
    u32 colorMapType = p[1];
    t->imageType = p[2];
    t->yOrigin = u32(p[10]) | (u32(p[11]) << 8);
    t->width = u32(p[12]) | (u32(p[13]) << 8);
    t->height = u32(p[14]) | (u32(p[15]) << 8);
    t->depth = p[16];
    t->descriptor = p[17];
    if (colorMapType != 0) {
        Kernel_Log("texture: TGA colour maps are not supported");
        return false;
    }
    if (t->imageType != 2 && t->imageType != 3 && t->imageType != 10 && t->imageType != 11) {
        Kernel_Log("texture: unsupported TGA image type %u", t->imageType);
        return false;
    }
    t->grey = (t->imageType & 7) == 3;
    t->rle = (t->imageType & 8) != 0;
    u32 alphaBits = t->descriptor & 15;
    if (t->grey) {
        // 8 bits: grey alone; 16 bits: grey and alpha, which the alpha bits must say.
        if (t->depth != 8 && !(t->depth == 16 && alphaBits != 0)) {
            Kernel_Log("texture: unsupported TGA bitdepth: %u", t->depth);
            return false;
        }
        t->hasAlpha = t->depth == 16;
        t->imageBytes = t->hasAlpha ? 2 : 1;
    } else {
        if (t->depth != 24 && t->depth != 32) {
            Kernel_Log("texture: unsupported TGA bitdepth: %u", t->depth);
            return false;
        }
        t->hasAlpha = alphaBits != 0;
        t->imageBytes = 4;
    }
    t->fileBytes = t->depth / 8;
    if (t->width == 0 || t->height == 0 || t->width > kTextureMaxSize || t->height > kTextureMaxSize) {
        Kernel_Log("texture: TGA size %ux%u out of range", t->width, t->height);
        return false;
    }
    if (t->start > size) {
        Kernel_Log("texture: TGA too small for its header: %u bytes", size);
        return false;
    }
    return true;
}

bool ReadUncompressed(const TgaInfo& t, const u8* p, unsigned size, u8* out) {
    u64 rowIn = u64(t.width) * t.fileBytes;
    u64 needed = u64(t.start) + rowIn * t.height;
    if (needed > size) {
        Kernel_Log("texture: TGA too small: %u < %llu", size, static_cast<unsigned long long>(needed));
        return false;
    }
    size_t rowOut = size_t(t.width) * t.imageBytes;
    for (u32 y = 0; y < t.height; ++y) {
        // File rows in order when the y origin is 0, else from the last.
        u32 row = t.yOrigin == 0 ? y : t.height - 1 - y;
        const u8* in = p + t.start + rowIn * row;
        u8* o = out + rowOut * y;
        for (u32 x = 0; x < t.width; ++x) PutPixel(t, in + size_t(x) * t.fileBytes, o + size_t(x) * t.imageBytes);
    }
    return true;
}

bool ReadRunLength(const TgaInfo& t, const u8* p, unsigned size, u8* out) {
    u64 total = u64(t.width) * t.height, decoded = 0, at = t.start;
    while (decoded < total && at < size) {
        u8 h = p[at++];
        u64 count = (h & 127u) + 1;
        if (count > total - decoded) count = total - decoded;  // cut at the last pixel
        if (h & 128u) {
            if (t.fileBytes > size - at) break;
            for (u64 i = 0; i < count; ++i) PutPixel(t, p + at, out + (decoded + i) * t.imageBytes);
            at += t.fileBytes;
        } else {
            if (count * t.fileBytes > size - at) break;
            for (u64 i = 0; i < count; ++i) PutPixel(t, p + at + i * t.fileBytes, out + (decoded + i) * t.imageBytes);
            at += count * t.fileBytes;
        }
        decoded += count;
    }
    if (decoded != total) {
        Kernel_Log("texture: TGA packets end after %llu of %llu pixels", static_cast<unsigned long long>(decoded),
                   static_cast<unsigned long long>(total));
        return false;
    }
    return true;
}

}  // namespace

bool Texture_DecodeTGA(const void* data, unsigned size, TextureImage* out) {
    *out = TextureImage();
    const u8* p = static_cast<const u8*>(data);
    TgaInfo t;
    if (!ReadHeader(p, size, &t)) return false;
    size_t bytes = size_t(t.width) * t.height * t.imageBytes;
    u8* pixels = static_cast<u8*>(std::malloc(bytes));
    if (!pixels) {
        Kernel_Log("texture: no memory for a %ux%u TGA", t.width, t.height);
        return false;
    }
    if (!(t.rle ? ReadRunLength(t, p, size, pixels) : ReadUncompressed(t, p, size, pixels))) {
        std::free(pixels);
        return false;
    }
    bool topLeft = (t.descriptor & 0x20) != 0;
    if ((!topLeft && t.yOrigin == 0) || (topLeft && t.yOrigin != 0))
        FlipRows(pixels, t.width * t.imageBytes, t.height);
    out->pixels = pixels;
    out->bytesPerPixel = i32(t.imageBytes);
    out->width = i32(t.width);
    out->height = i32(t.height);
    out->hasAlpha = t.hasAlpha;
    out->colorFormat = t.grey ? 0 : 2;
    out->owned = true;
    return true;
}

bool Texture_DecodePNGOrJPG(const void* data, unsigned size, TextureImage* out) {
    *out = TextureImage();
    u32 w = 0, h = 0;
    if (!gpu::GetImageInfo(data, size, &w, &h)) {
        Kernel_Log("texture: not a readable PNG or JPG image (%u bytes)", size);
        return false;
    }
    if (w > kTextureMaxSize || h > kTextureMaxSize) {
        Kernel_Log("texture: image size %ux%u out of range", w, h);
        return false;
    }
    gpu::DecodedImage decoded;
    std::string error;
    if (!gpu::DecodeImage(data, size, &decoded, &error)) {
        Kernel_Log("texture: cannot decode image: %s", error.c_str());
        return false;
    }
    out->pixels = decoded.pixels;
    out->bytesPerPixel = 4;
    out->width = i32(decoded.width);
    out->height = i32(decoded.height);
    out->hasAlpha = decoded.hasAlpha;
    out->colorFormat = 2;
    out->owned = true;
    return true;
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
    if (image->owned) std::free(image->pixels);
    *image = TextureImage();
}

}  // namespace brisvel
