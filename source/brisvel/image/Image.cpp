// Images: creation, pixel access, conversion, pasting, filling and flipping.
#include "brisvel/image/Image.h"

#include <cmath>
#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/memory/Memory.h"

namespace brisvel {

namespace {

// A value of 0..255 (already scaled) to the nearest byte, clamped; NaN gives 0.
u8 ToByte(double v) {
    // The negated comparison also catches NaN, which sends negatives and NaN to 0. Example: 127.5
    // rounds to 128.
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return u8(std::lround(v));
}

Color32 ReadPixel(const u8* p, ImageColorFormat format, bool alpha) {
    switch (format) {
        case kImageColorFormatGrey: {
            u8 grey = p[0];
            // Without alpha the grey byte stands alone and alpha reads as 255.
            return Color32_Make(grey, grey, grey, alpha ? p[1] : 255);
        }
        case kImageColorFormatRGB565: {
            u32 v = u32(p[0]) | (u32(p[1]) << 8);
            return Color32_Make(u8((v >> 11) & 31), u8((v >> 5) & 63), u8(v & 31), 255);
        }
        case kImageColorFormatBGRA8:
            // The four bytes are assembled with blue lowest and alpha highest, the layout
            // WritePixel takes apart.
            return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
        case kImageColorFormatFloat: {
            f32 f[4];
            // Copying out of the byte buffer avoids reading floats through a possibly misaligned
            // pointer. Channels stored as 0..1 are scaled to 0..255 and clamped.
            std::memcpy(f, p, sizeof(f));
            return Color32_Make(ToByte(f[0] * 255.0), ToByte(f[1] * 255.0), ToByte(f[2] * 255.0),
                                ToByte(f[3] * 255.0));
        }
        default:
            Kernel_Panic("image: invalid color format %d", int(format));
    }
}

void WritePixel(u8* p, ImageColorFormat format, bool alpha, Color32 color) {
    u32 b = color & 0xFF, g = (color >> 8) & 0xFF, r = (color >> 16) & 0xFF, a = color >> 24;
    switch (format) {
        case kImageColorFormatGrey:
            // Grey is the truncated mean. Example: r=10, g=20, b=31 gives 61/3 = 20.
            p[0] = u8((r + g + b) / 3);
            if (alpha) p[1] = u8(a);
            return;
        case kImageColorFormatRGB565: {
            u32 v = (b & 31) | ((g & 63) << 5) | ((r & 31) << 11);
            p[0] = u8(v);
            p[1] = u8(v >> 8);
            return;
        }
        case kImageColorFormatBGRA8:
            p[0] = u8(b);
            p[1] = u8(g);
            p[2] = u8(r);
            p[3] = u8(a);
            return;
        case kImageColorFormatFloat: {
            // Float pixels store red, green, blue and alpha in that order, each divided by 255, so
            // 255 becomes 1.0.
            f32 f[4] = {f32(r) / 255.0f, f32(g) / 255.0f, f32(b) / 255.0f, f32(a) / 255.0f};
            std::memcpy(p, f, sizeof(f));
            return;
        }
        default:
            Kernel_Panic("image: invalid color format %d", int(format));
    }
}

bool IsValidFormat(ImageColorFormat format) {
    return format >= kImageColorFormatGrey && format <= kImageColorFormatFloat;
}

}  // namespace

int Image::GetBytesPerPixel(ImageColorFormat format, bool alpha) {
    switch (format) {
        case kImageColorFormatGrey: return alpha ? 2 : 1;
        case kImageColorFormatRGB565: return 2;
        case kImageColorFormatBGRA8: return 4;
        case kImageColorFormatFloat: return 16;
        // 0 signals an unknown format; createData turns it into a panic.
        default: return 0;
    }
}

Image::Image(int w, int h, ImageColorFormat f, bool alpha) { createData(w, h, f, alpha); }

Image::~Image() { destroy(); }

Image* Image::CreateEmpty(int w, int h, ImageColorFormat f, bool alpha) { return new Image(w, h, f, alpha); }

void Image::createData(int w, int h, ImageColorFormat f, bool alpha) {
    int bpp = GetBytesPerPixel(f, alpha);
    if (bpp == 0) Kernel_Panic("image: invalid color format %d", int(f));
    // The byte count is checked in 64 bits against kImageMaxBytes before the size_t product is
    // formed and any memory is touched.
    if (w < 0 || h < 0 || u64(w) * u64(h) * u64(bpp) > kImageMaxBytes)
        Kernel_Panic("image: invalid size %d x %d", w, h);
    destroy();
    size_t bytes = size_t(w) * size_t(h) * size_t(bpp);
    // A zero-area image holds no allocation; pixels stays null.
    pixels = bytes ? static_cast<u8*>(Memory_Alloc(bytes, __FILE__, __LINE__)) : nullptr;
    bytesPerPixel = bpp;
    width = w;
    height = h;
    hasAlpha = alpha;
    format = f;
}

// Format and hasAlpha are left as they were; only the storage and dimensions are reset.
void Image::destroy() {
    Memory_Free(pixels);
    pixels = nullptr;
    bytesPerPixel = 0;
    width = 0;
    height = 0;
}

Color32 Image::getColorAt(int x, int y) const { return ReadPixel(pixelAt(x, y), format, hasAlpha); }

void Image::setColorAt(int x, int y, Color32 color) { WritePixel(pixelAt(x, y), format, hasAlpha, color); }

void Image::flip() {
    if (height < 2 || !pixels) return;
    size_t rowBytes = size_t(width) * size_t(bytesPerPixel);
    // The temporary row holds width*bytesPerPixel bytes and is used to swap the top and bottom
    // rows, moving inward. With an odd height the middle row is not touched.
    u8* row = static_cast<u8*>(Memory_Alloc(rowBytes, __FILE__, __LINE__));
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        u8* a = pixelAt(0, top);
        u8* b = pixelAt(0, bottom);
        std::memcpy(row, a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row, rowBytes);
    }
    Memory_Free(row);
}

void Image::fill(Color32 color) {
    if (format == kImageColorFormatRGB565) Kernel_Panic("image: can't fill color format %d", int(format));
    if (!IsValidFormat(format)) Kernel_Panic("image: invalid color format %d", int(format));
    // 16 bytes fit the largest pixel (Float). One pixel is encoded once and copied into every
    // position.
    u8 pixel[16];
    WritePixel(pixel, format, hasAlpha, color);
    size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) std::memcpy(pixels + i * size_t(bytesPerPixel), pixel, size_t(bytesPerPixel));
}

void Image::pasteImage(const Image* src, int x, int y) {
    if (!src || !src->pixels || !pixels) return;
    // Cut the source rectangle at all four edges of this image.
    i64 srcX = x < 0 ? -i64(x) : 0;
    i64 srcY = y < 0 ? -i64(y) : 0;
    i64 dstX = i64(x) + srcX;
    i64 dstY = i64(y) + srcY;
    i64 w = src->width - srcX;
    i64 h = src->height - srcY;
    if (dstX + w > width) w = width - dstX;
    if (dstY + h > height) h = height - dstY;
    if (w <= 0 || h <= 0) return;

    // Matching layouts copy whole rows. memmove keeps this correct even when src is this image.
    if (src->format == format && src->bytesPerPixel == bytesPerPixel) {
        size_t rowBytes = size_t(w) * size_t(bytesPerPixel);
        for (i64 row = 0; row < h; ++row)
            std::memmove(pixelAt(int(dstX), int(dstY + row)), src->pixelAt(int(srcX), int(srcY + row)), rowBytes);
        return;
    }
    // Differing layouts go pixel by pixel through Color32, losing whatever that format cannot
    // carry.
    for (i64 row = 0; row < h; ++row)
        for (i64 col = 0; col < w; ++col)
            setColorAt(int(dstX + col), int(dstY + row), src->getColorAt(int(srcX + col), int(srcY + row)));
}

Image* Image::createDuplicate(ImageColorFormat newFormat) const {
    if (newFormat != kImageColorFormatNone && !IsValidFormat(newFormat))
        Kernel_Panic("image: invalid color format %d", int(newFormat));
    // kImageColorFormatNone means "keep the current format". An image whose format is invalid
    // yields a default-constructed image.
    if (newFormat == kImageColorFormatNone || newFormat == format) {
        if (!IsValidFormat(format)) return new Image();
        Image* copy = new Image(width, height, format, hasAlpha);
        if (pixels) std::memcpy(copy->pixels, pixels, size_t(width) * size_t(height) * size_t(bytesPerPixel));
        return copy;
    }
    Image* copy = new Image(width, height, newFormat, hasAlpha);
    if (!pixels) return copy;
    // The copy keeps the alpha flag, and each pixel is converted through Color32.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) copy->setColorAt(x, y, getColorAt(x, y));
    return copy;
}

void Image::removeAlpha() {
    if (format == kImageColorFormatGrey && hasAlpha) {
        // Grey pixels carry their alpha in a second byte: keep the grey bytes
        // alone so that the pixel size matches the flag.
        size_t count = size_t(width) * size_t(height);
        // The grey bytes sit at even offsets, one per 2-byte pixel. An empty image ends with null
        // pixels.
        u8* grey = count ? static_cast<u8*>(Memory_Alloc(count, __FILE__, __LINE__)) : nullptr;
        for (size_t i = 0; i < count; ++i) grey[i] = pixels[i * 2];
        Memory_Free(pixels);
        pixels = grey;
        bytesPerPixel = 1;
    }
    // Other formats keep their pixel bytes; only the flag changes.
    hasAlpha = false;
}

void Image::setAlpha(float a) {
    size_t count = size_t(width) * size_t(height);
    switch (format) {
        case kImageColorFormatRGB565:
            return;
        case kImageColorFormatBGRA8: {
            // The value is clamped and rounded. Example: 0.5 gives 127.5, which rounds to 128.
            // Float images store a unclamped.
            u8 value = ToByte(double(a) * 255.0);
            for (size_t i = 0; i < count; ++i) pixels[i * 4 + 3] = value;
            return;
        }
        case kImageColorFormatFloat:
            // Alpha is the fourth float, at byte 12 of each 16-byte pixel.
            for (size_t i = 0; i < count; ++i) std::memcpy(pixels + i * 16 + 12, &a, sizeof(a));
            return;
        case kImageColorFormatGrey:
            Kernel_Panic("image: not implemented");
        default:
            Kernel_Panic("image: invalid color format %d", int(format));
    }
}

void Image::applyExponentToRGB(float e) {
    if (format == kImageColorFormatFloat) {
        size_t count = size_t(width) * size_t(height);
        for (size_t i = 0; i < count; ++i) {
            f32 f[4];
            std::memcpy(f, pixels + i * 16, sizeof(f));
            // Only the first three floats are raised to the exponent; alpha is untouched.
            for (int c = 0; c < 3; ++c) f[c] = std::pow(f[c], e);
            std::memcpy(pixels + i * 16, f, sizeof(f));
        }
        return;
    }
    if (!IsValidFormat(format)) Kernel_Panic("image: invalid color format %d", int(format));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Color32 c = getColorAt(x, y);
            // Each channel is normalised to 0..1, raised to the exponent, then scaled back.
            // Example: 128 with e=2 gives about 64.25, which becomes 64. Alpha is carried over
            // unchanged.
            u8 r = ToByte(255.0 * std::pow(double((c >> 16) & 0xFF) / 255.0, double(e)));
            u8 g = ToByte(255.0 * std::pow(double((c >> 8) & 0xFF) / 255.0, double(e)));
            u8 b = ToByte(255.0 * std::pow(double(c & 0xFF) / 255.0, double(e)));
            setColorAt(x, y, Color32_Make(r, g, b, u8(c >> 24)));
        }
    }
}

void Image::flipIfNecessary(const TGAHeader* header) {
    // Bit 0x20 of the TGA image descriptor marks rows stored top to bottom.
    bool topFirst = (header->descriptor & 0x20) != 0;
    // The image is flipped exactly when that bit and a nonzero yOrigin agree, both set or both
    // clear.
    if ((!topFirst && header->yOrigin == 0) || (topFirst && header->yOrigin != 0)) flip();
}

}  // namespace brisvel
