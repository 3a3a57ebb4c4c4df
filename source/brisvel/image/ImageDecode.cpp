// Decoding of PNG and JPG files held in memory, through stb_image. Only those
// two decoders are compiled in, with their functions local to this file.
#include <climits>
#include <cstring>

#include "brisvel/image/Image.h"
#include "brisvel/kernel/Kernel.h"

namespace {
// The PNG decoder copies a zero-length IDAT chunk into a buffer that does not
// exist yet (memcpy of 0 bytes to null), which is undefined; copies of nothing
// are skipped.
inline void* CopyBytes(void* destination, const void* source, size_t size) {
    return size ? std::memcpy(destination, source, size) : destination;
}
}  // namespace

#define memcpy(destination, source, size) CopyBytes(destination, source, size)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS 65535
#if __has_include(<stb/stb_image.h>)
#include <stb/stb_image.h>
#else
#include <stb_image.h>
#endif
#undef memcpy

namespace brisvel {

namespace {

// Whether stb_image takes the bytes for a JPG file: fill bytes 0xFF, then the
// start-of-image marker 0xD8.
bool LooksLikeJpeg(const u8* bytes, size_t size) {
    size_t i = 0;
    if (size == 0 || bytes[0] != 0xFF) return false;
    while (i < size && bytes[i] == 0xFF) ++i;
    return i < size && bytes[i] == 0xD8;
}

// The JPG decoder of this stb_image (2.27) builds a Huffman table without
// checking that the table's code counts add up to at most 256; a larger sum
// writes past the table into the rest of the decoder's state. The decoder
// finds markers by looking for 0xFF, so every FF C4 pair in the file is read
// as a table definition the way the decoder would read it (bytes past the end
// read as 0), and a table of more than 256 codes refuses the file.
bool HasOversizedHuffmanTable(const u8* bytes, size_t size) {
    auto at = [&](size_t i) -> int { return i < size ? bytes[i] : 0; };
    for (size_t i = 0; i + 1 < size; ++i) {
        if (bytes[i] != 0xFF || bytes[i + 1] != 0xC4) continue;
        size_t p = i + 2;
        long remaining = long((at(p) << 8) | at(p + 1)) - 2;
        p += 2;
        while (remaining > 0) {
            int q = at(p++);
            if ((q >> 4) > 1 || (q & 15) > 3) break;  // refused by the decoder itself
            long codes = 0;
            for (int k = 0; k < 16; ++k) codes += at(p++);
            if (codes > 256) return true;
            p += size_t(codes);
            remaining -= 17 + codes;
        }
    }
    return false;
}

}  // namespace

Image* Image_DecodeFromMemory(const void* bytes, unsigned size, ImageColorFormat format) {
    if (format != kImageColorFormatNone && Image::GetBytesPerPixel(format, false) == 0)
        Kernel_Panic("image: invalid color format %d", int(format));
    if (!bytes || size == 0 || size > unsigned(INT_MAX)) {
        Kernel_Log("image: can't decode an image of %u bytes", size);
        return nullptr;
    }
    const stbi_uc* input = static_cast<const stbi_uc*>(bytes);
    if (LooksLikeJpeg(input, size) && HasOversizedHuffmanTable(input, size)) {
        Kernel_Log("image: failed to decode image: JPG Huffman table of more than 256 codes");
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(input, int(size), &w, &h, &channels)) {
        Kernel_Log("image: failed to decode image: %s", stbi_failure_reason());
        return nullptr;
    }
    ImageColorFormat wanted = format == kImageColorFormatNone ? kImageColorFormatBGRA8 : format;
    bool alpha = channels == 2 || channels == 4;
    u64 pixelCount = u64(w) * u64(h);
    if (w <= 0 || h <= 0 || pixelCount * 4 > kImageMaxBytes ||
        pixelCount * u64(Image::GetBytesPerPixel(wanted, alpha)) > kImageMaxBytes) {
        Kernel_Log("image: image too large to decode: %d x %d", w, h);
        return nullptr;
    }
    stbi_uc* rgba = stbi_load_from_memory(input, int(size), &w, &h, &channels, 4);
    if (!rgba) {
        Kernel_Log("image: failed to decode image: %s", stbi_failure_reason());
        return nullptr;
    }
    Image* image = new Image(w, h, kImageColorFormatBGRA8, alpha);
    size_t count = size_t(w) * size_t(h);
    for (size_t i = 0; i < count; ++i) {
        const stbi_uc* s = rgba + i * 4;
        u8* d = image->pixels + i * 4;
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        d[3] = alpha ? s[3] : 255;
    }
    stbi_image_free(rgba);
    if (wanted != image->format) {
        Image* converted = image->createDuplicate(wanted);
        delete image;
        image = converted;
    }
    return image;
}

}  // namespace brisvel
