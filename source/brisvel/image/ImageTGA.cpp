// Reading and writing of TGA files (uncompressed and run-length encoded), and
// the file-level entry points of images.
//
// What the reader accepts: image types 2 (true colour) and 3 (grey), and their
// run-length forms 10 and 11, without a colour map; true colour of 24 or 32
// bits, grey of 8 bits or 16 bits (grey and alpha). Every count and offset
// in the file is checked against both the input and the image before it is
// used.
#include <cstdio>
#include <cstring>

#include "brisvel/image/Image.h"

#include "brisvel/file/FilePath.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/memory/Memory.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

// Both the PNG loaders and the PNG writers stop the program with this one message.
const char kPngMessage[] = "image: PNG not supported in this configuration";

// A TGA packet header keeps count - 1 in its low seven bits, so one packet covers 1 to 128 pixels;
// the reader, the writer and the run search all use this limit.
enum { kMaxPacketPixels = 128 };

// How the pixels of one TGA file are laid out and what image they make.
struct TGALayout {
    // Either 1 (grey), 2 (grey and alpha), 3 or 4 (true colour); it sets both how far the reader
    // steps in the input and which branch DecodePixel takes.
    int fileBytes;              // bytes of one pixel value in the file
    ImageColorFormat format;    // the image the values decode into
    bool hasAlpha;
    // When false for true colour, the decoded pixel gets alpha 255 even if the file holds a fourth
    // byte.
    bool alphaFromFile;         // 32-bit true colour: alpha from the fourth byte
};

// Turns one pixel value of the file into the image's bytes.
inline void DecodePixel(u8* dst, const u8* src, const TGALayout& layout) {
    // dst needs room for four bytes in the true-colour cases, since the BGRA8 image stores four
    // bytes even for 24-bit input.
    switch (layout.fileBytes) {
        case 4:
        // TGA true colour is already stored blue, green, red, which is the BGRA8 byte order, so
        // the bytes are copied without reordering.
        case 3:
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = layout.alphaFromFile ? src[3] : 255;
            return;
        case 2:
            dst[0] = src[0];
            dst[1] = src[1];
            return;
        default:
            dst[0] = src[0];
            return;
    }
}

// Chooses the layout for the header; false (logged) for what is not supported.
bool GetLayout(const TGAHeader& header, TGALayout* layout) {
    // Bit 3 marks run-length data, so clearing it leaves the base type: 10 becomes 2 and 11
    // becomes 3.
    int type = header.imageType & ~8;
    bool runLength = (header.imageType & 8) != 0;
    // Only types 2 and 3 without a colour map are accepted.
    if (header.colorMapType != 0 || (type != 2 && type != 3)) {
        Kernel_Log("image: unsupported TGA type %d (color map %d)", header.imageType, header.colorMapType);
        return false;
    }
    // The low four descriptor bits give the alpha bit count.
    int alphaBits = header.descriptor & 15;
    int depth = header.depth;
    if (type == 2) {
        if (depth == 24 || depth == 32) {
            *layout = TGALayout{depth / 8, kImageColorFormatBGRA8, alphaBits != 0, depth == 32 && alphaBits != 0};
            return true;
        }
    } else if (depth == 8) {
        // A grey byte has no room for alpha, whatever the descriptor says.
        *layout = TGALayout{1, kImageColorFormatGrey, false, false};
        return true;
    } else if (depth == 16 && (runLength ? alphaBits == 8 : alphaBits != 0)) {
        *layout = TGALayout{2, kImageColorFormatGrey, true, false};
        return true;
    }
    // Any depth not matched above ends here, including 16-bit true colour.
    Kernel_Log("image: unsupported TGA bitdepth: %d (%d)", depth, runLength ? 732 : 551);
    return false;
}

// The row of the image that the file's row r fills: the file's rows run in
// reverse order when the y origin is set (flipIfNecessary then finishes the
// job from the descriptor).
inline int TargetRow(const TGAHeader& header, int r) { return header.yOrigin == 0 ? r : header.height - 1 - r; }

// The caller has already checked that size covers header, identification text and every pixel
// value, so no read here goes past the input.
bool ReadUncompressed(Image* image, const TGAHeader& header, const TGALayout& layout, const u8* data) {
    int w = image->width;
    for (int r = 0; r < image->height; ++r) {
        const u8* src = data + size_t(r) * size_t(w) * size_t(layout.fileBytes);
        // The destination row size comes from the image, not from the file, because a 3-byte value
        // expands to 4 image bytes.
        u8* dst = image->pixels + size_t(TargetRow(header, r)) * size_t(w) * size_t(image->bytesPerPixel);
        // 32-bit values with their own alpha are the image's bytes already: a row at once.
        if (layout.fileBytes == 4 && layout.alphaFromFile && image->bytesPerPixel == 4) {
            // When the file's byte order and the image's match, the whole row is copied at once
            // instead of decoding pixel by pixel.
            std::memcpy(dst, src, size_t(w) * 4);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            DecodePixel(dst, src, layout);
            src += layout.fileBytes;
            dst += image->bytesPerPixel;
        }
    }
    return true;
}

bool ReadRunLength(Image* image, const TGAHeader& header, const TGALayout& layout, const u8* bytes, u32 size,
                   u32 offset) {
    // Each packet count is clipped to the pixels still missing, so next() is never called more
    // than total times and never writes past the block.
    const u64 total = u64(image->width) * u64(image->height);
    const u32 valueBytes = u32(layout.fileBytes);
    const int w = image->width;
    const int bpp = image->bytesPerPixel;
    u64 decoded = 0;
    // The next pixel's place, moved on pixel by pixel (no division per pixel).
    int row = 0, col = 0;
    // With no pixels the loop below never runs, so rowStart is never used.
    u8* rowStart = total ? image->pixels + size_t(TargetRow(header, 0)) * size_t(w) * size_t(bpp) : image->pixels;
    auto next = [&]() {
        u8* at = rowStart + size_t(col) * size_t(bpp);
        ++decoded;
        // After the last pixel of the last row, row reaches the image height and rowStart is not
        // moved again; decoded then equals total and the loop stops.
        if (++col == w && ++row < image->height) {
            col = 0;
            rowStart = image->pixels + size_t(TargetRow(header, row)) * size_t(w) * size_t(bpp);
        }
        return at;
    };
    bool truncated = false;
    // Every byte read is checked against size first: the packet header by this condition, and each
    // value by the size - offset tests below.
    while (decoded < total && offset < size && !truncated) {
        u8 packet = bytes[offset++];
        u64 count = u64(packet & 127) + 1;
        // A packet that runs past the last pixel is cut there.
        if (count > total - decoded) count = total - decoded;
        if (packet & 128) {
            // A run packet needs only one value, and that value is decoded once and then repeated.
            if (size - offset < valueBytes) {
                truncated = true;
                break;
            }
            u8 value[4];
            DecodePixel(value, bytes + offset, layout);
            offset += valueBytes;
            // value already has the image's pixel bytes, so bpp bytes are copied into each place.
            for (u64 k = 0; k < count; ++k) std::memcpy(next(), value, size_t(bpp));
        } else {
            for (u64 k = 0; k < count; ++k) {
                // A raw packet can stop part way through, leaving some of its pixels decoded; the
                // image is then freed by the caller anyway.
                if (size - offset < valueBytes) {
                    truncated = true;
                    break;
                }
                DecodePixel(next(), bytes + offset, layout);
                offset += valueBytes;
            }
        }
    }
    if (truncated) {
        Kernel_Log("image: TGA run-length packet runs past the end of the data at pixel %llu",
                   (unsigned long long)decoded);
        return false;
    }
    // Input that ends cleanly between packets but before the last pixel is also a failure.
    if (decoded != total) {
        Kernel_Log("image: TGA run-length data ends after %llu of %llu pixels", (unsigned long long)decoded,
                   (unsigned long long)total);
        return false;
    }
    return true;
}

// Origin, colour-map and identification fields stay zero, and width and height are written little
// endian; for example, a width of 300 becomes bytes 44 and 1.
void WriteHeader(u8* out, int imageType, int w, int h, int depth, int descriptor) {
    std::memset(out, 0, kTGAHeaderSize);
    out[2] = u8(imageType);
    out[12] = u8(w);
    out[13] = u8(w >> 8);
    out[14] = u8(h);
    out[15] = u8(h >> 8);
    out[16] = u8(depth);
    out[17] = u8(descriptor);
}

// An empty whole gives 0 instead of dividing by zero.
int Percent(u64 part, u64 whole) { return whole ? int(part * 100 / whole) : 0; }

// A TGA header holds sizes of 1 to 65535 pixels; anything else cannot be written.
bool CanWriteTGA(const Image& image) {
    // Width and height must fit in the header's 16-bit fields, and an image without pixels is
    // refused.
    if (image.pixels && image.bytesPerPixel > 0 && image.width > 0 && image.height > 0 && image.width <= 65535 &&
        image.height <= 65535)
        return true;
    Kernel_Log("image: can't write a %d x %d image as TGA", image.width, image.height);
    return false;
}

}  // namespace

// Fields are built byte by byte as little endian, so the result depends neither on host byte order
// nor on struct layout.
void TGAHeader_Read(TGAHeader* header, const u8* b) {
    header->idLength = b[0];
    header->colorMapType = b[1];
    header->imageType = b[2];
    std::memcpy(header->colorMapSpec, b + 3, 5);
    header->xOrigin = u16(b[8] | (b[9] << 8));
    header->yOrigin = u16(b[10] | (b[11] << 8));
    header->width = u16(b[12] | (b[13] << 8));
    header->height = u16(b[14] | (b[15] << 8));
    header->depth = b[16];
    header->descriptor = b[17];
}

// ---------------------------------------------------------------------------
// Reading

Image* Image::LoadFromTGA(const void* data, unsigned size, ImageColorFormat requested) {
    // An invalid requested format stops the program before the input is examined.
    if (requested != kImageColorFormatNone && GetBytesPerPixel(requested, false) == 0)
        Kernel_Panic("image: invalid color format %d", int(requested));
    const u8* bytes = static_cast<const u8*>(data);
    if (!bytes || size < kTGAHeaderSize) {
        Kernel_Log("image: TGA too small: %d < %d", int(size), int(kTGAHeaderSize));
        return nullptr;
    }
    TGAHeader header;
    TGAHeader_Read(&header, bytes);

    TGALayout layout;
    if (!GetLayout(header, &layout)) return nullptr;
    // u16 header fields make w and h at most 65535, so the pixel count cannot overflow u64.
    int w = header.width, h = header.height;
    if (w == 0 || h == 0) {
        Kernel_Log("image: invalid TGA size %d x %d", w, h);
        return nullptr;
    }
    ImageColorFormat wanted = requested == kImageColorFormatNone ? layout.format : requested;
    const u64 pixelCount = u64(w) * u64(h);
    // Both the decoded format and the requested one are checked, so the later conversion also
    // stays within kImageMaxBytes.
    if (pixelCount * u64(GetBytesPerPixel(layout.format, layout.hasAlpha)) > kImageMaxBytes ||
        pixelCount * u64(GetBytesPerPixel(wanted, layout.hasAlpha)) > kImageMaxBytes) {
        Kernel_Log("image: TGA too large: %d x %d", w, h);
        return nullptr;
    }

    // The image data starts after the header and the identification text.
    const u64 offset = u64(kTGAHeaderSize) + header.idLength;
    const bool runLength = (header.imageType & 8) != 0;
    u64 needed;
    if (runLength) {
        // Each packet holds at most 128 pixels in at least a header byte and one value.
        u64 packets = (pixelCount + kMaxPacketPixels - 1) / kMaxPacketPixels;
        needed = offset + packets * (1 + u64(layout.fileBytes));
    } else {
        needed = offset + pixelCount * u64(layout.fileBytes);
    }
    if (needed > size) {
        Kernel_Log("image: TGA too small: %d < %d", int(size), int(needed));
        return nullptr;
    }

    Image* image = new Image(w, h, layout.format, layout.hasAlpha);
    // offset fits in u32 because needed is at least offset and was compared with the unsigned
    // size.
    bool ok = runLength ? ReadRunLength(image, header, layout, bytes, size, u32(offset))
                        : ReadUncompressed(image, header, layout, bytes + offset);
    if (!ok) {
        delete image;
        return nullptr;
    }
    // Rows are flipped in the decoded format, and conversion follows, so createDuplicate sees the
    // final row order.
    image->flipIfNecessary(&header);
    if (wanted != image->format) {
        Image* converted = image->createDuplicate(wanted);
        delete image;
        image = converted;
    }
    return image;
}

Image* Image::LoadFromMemory(const void* bytes, unsigned size, ImageFileType type) {
    if (type == kImageFileTypeTGA) return LoadFromTGA(bytes, size, kImageColorFormatNone);
    Kernel_Log("ERROR image: can't load file type %d", int(type));
    return nullptr;
}

Image* Image::LoadFromFile(const char* path, ImageColorFormat f) {
    if (FilePath_HasExtension(path, "tga")) {
        MappedFile file;
        if (!file.open(path)) return nullptr;
        // The new image holds copies of the pixels, so the mapping may be closed when file goes
        // out of scope.
        return LoadFromTGA(file.getData(), file.getSize(), f);
    }
    if (FilePath_HasExtension(path, "png")) Kernel_Panic("%s", kPngMessage);
    Kernel_Log("image: unsupported image file %s", path);
    return nullptr;
}

// Only the header is read: values are reported as the header gives them, without checking that
// LoadFromTGA would accept the file.
bool Image::GetFileInfo(const char* path, int* w, int* h, ImageColorFormat* f, bool* alpha) {
    if (!FilePath_HasExtension(path, "tga")) return false;
    MappedFile file;
    if (!file.open(path) || file.getSize() < kTGAHeaderSize) return false;
    TGAHeader header;
    TGAHeader_Read(&header, file.getData());
    bool trueColour = (header.imageType & 7) == 2;
    if (w) *w = header.width;
    if (h) *h = header.height;
    // For true colour, depths up to 16 report RGB565 and larger ones BGRA8; all other types report
    // grey.
    if (f) *f = trueColour ? (header.depth < 17 ? kImageColorFormatRGB565 : kImageColorFormatBGRA8) : kImageColorFormatGrey;
    if (alpha) *alpha = trueColour ? header.depth == 32 : header.depth == 16;
    return true;
}

Image* Image::LoadFromPNG(const void*, unsigned, ImageColorFormat) { Kernel_Panic("%s", kPngMessage); }

// ---------------------------------------------------------------------------
// Writing

bool Image::arePixelsEqual(const u8* a, const u8* b) const { return std::memcmp(a, b, size_t(bytesPerPixel)) == 0; }

// Neighbouring pixels are compared across row ends too; the count only decides whether run-length
// encoding is tried.
Data* Image::createTGAData() const {
    if (!CanWriteTGA(*this)) return nullptr;
    const u64 total = u64(width) * u64(height);
    u64 identical = 0;
    for (u64 i = 0; i + 1 < total; ++i)
        if (arePixelsEqual(pixels + i * u64(bytesPerPixel), pixels + (i + 1) * u64(bytesPerPixel))) ++identical;
    // For example, 1000 pixels with 100 equal neighbour pairs try run-length encoding, while 99
    // pairs go straight to the uncompressed form.
    if (identical >= total / 10) {
        // The buffer holds half the raw pixel bytes, so run-length data is kept only when it fits
        // there; otherwise the writer fails and the uncompressed form is built instead.
        Data* data = Data::CreateEmpty(unsigned(total * u64(bytesPerPixel) / 2));
        if (writeRunLengthEncodedTGA(data)) return data;
        data->release();
    } else {
        Kernel_Log("image: less than 10%% identical; skipping RLE");
    }
    return createUncompressedTGAData();
}

Data* Image::createUncompressedTGAData() const {
    if (!CanWriteTGA(*this)) return nullptr;
    const u64 pixelBytes = u64(width) * u64(height) * u64(bytesPerPixel);
    Data* data = Data::CreateEmpty(unsigned(pixelBytes + kTGAHeaderSize));
    // Descriptor 0x20 marks top-left origin, matching the top-first rows in pixels; 0x28 adds 8
    // alpha bits.
    WriteHeader(data->bytes, format == kImageColorFormatGrey ? 3 : 2, width, height, bytesPerPixel * 8,
                hasAlpha ? 0x28 : 0x20);
    if (pixelBytes) std::memcpy(data->bytes + kTGAHeaderSize, pixels, size_t(pixelBytes));
    data->size = u32(pixelBytes + kTGAHeaderSize);
    return data;
}

bool Image::getNextIdenticalBlock(int i, int* start, int* length) const {
    if (width <= 0) return false;
    // Runs never cross a row end; for example, with width 10, i = 23 searches up to index 29.
    const int rowEnd = (i / width + 1) * width;
    // Runs this short are cheaper as part of a raw packet.
    const int shortest = 8 / bytesPerPixel;
    for (int p = i; p + 1 < rowEnd; ++p) {
        const u8* first = pixels + size_t(p) * size_t(bytesPerPixel);
        for (int q = p + 1;; ++q) {
            // Pixels equal up to the row end are not returned as a run, so the writer puts them
            // into a raw packet.
            if (q >= rowEnd) break;  // a run up to the row's end is not taken
            if (!arePixelsEqual(first, pixels + size_t(q) * size_t(bytesPerPixel))) {
                if (q - p > shortest) {
                    *start = p;
                    *length = q - p;
                    return true;
                }
                break;
            }
            // A longer run is cut at one packet; the writer's next search starts after it.
            if (q == p + kMaxPacketPixels) {
                *start = p;
                *length = kMaxPacketPixels;
                return true;
            }
        }
    }
    return false;
}

bool Image::writeRunLengthEncodedTGA(Data* data) const {
    if (!CanWriteTGA(*this)) return false;
    // BGRA8 without alpha is written as 24-bit values, with only the first three bytes of each
    // pixel.
    const bool dropAlpha = format == kImageColorFormatBGRA8 && !hasAlpha;
    const u32 written = dropAlpha ? 3 : u32(bytesPerPixel);
    u64 runBlocks = 0, runPixels = 0, rawBlocks = 0, rawPixels = 0;
    data->size = 0;

    auto pixel = [&](int index) { return pixels + size_t(index) * size_t(bytesPerPixel); };
    // Raw packets of up to 128 pixels: a header byte (count - 1), then the pixels.
    auto writeRaw = [&](int from, int count) {
        while (count > 0) {
            int n = count < kMaxPacketPixels ? count : kMaxPacketPixels;
            u64 need = 1 + u64(n) * written;
            // This assumes size never exceeds capacity; a packet that does not fit ends the write
            // with false and leaves size at the last full packet.
            if (need > data->capacity - data->size) return false;
            u8* out = data->bytes + data->size;
            *out++ = u8(n - 1);
            for (int k = 0; k < n; ++k, out += written) std::memcpy(out, pixel(from + k), written);
            data->size += u32(need);
            from += n;
            count -= n;
            ++rawBlocks;
            rawPixels += u64(n);
        }
        return true;
    };
    // Run packets of up to 128 pixels: a header byte ((count - 1) | 0x80), then one pixel.
    auto writeRun = [&](int from, int count) {
        while (count > 0) {
            int n = count < kMaxPacketPixels ? count : kMaxPacketPixels;
            u64 need = 1 + u64(written);
            if (need > data->capacity - data->size) return false;
            u8* out = data->bytes + data->size;
            *out++ = u8((n - 1) | 0x80);
            std::memcpy(out, pixel(from), written);
            data->size += u32(need);
            count -= n;
            ++runBlocks;
            runPixels += u64(n);
        }
        return true;
    };

    bool ok = data->capacity >= kTGAHeaderSize;
    if (ok) {
        WriteHeader(data->bytes, format == kImageColorFormatGrey ? 11 : 10, width, height,
                    dropAlpha ? 24 : bytesPerPixel * 8, hasAlpha ? 0x28 : 0x20);
        data->size = kTGAHeaderSize;
    }
    const int total = width * height;
    int i = 0;
    while (ok && i < total) {
        int start, length;
        if (getNextIdenticalBlock(i, &start, &length)) {
            // Pixels between i and the run start go out as raw packets, and neither raw nor run
            // packets cross a row end.
            if (start > i) ok = writeRaw(i, start - i);
            if (ok) ok = writeRun(start, length);
            i = start + length;
        } else {
            // No run is left in this row, so the rest of the row is written raw.
            int rowEnd = (i / width + 1) * width;
            ok = writeRaw(i, rowEnd - i);
            i = rowEnd;
        }
    }

    if (ok)
        Kernel_Log("image: successfully wrote RLE TGA:");
    else
        Kernel_Log("image: failed to fit RLE TGA into %d bytes:", int(data->capacity));
    // The statistics are logged whether the write worked or not.
    u64 blocks = runBlocks + rawBlocks, pixelsWritten = runPixels + rawPixels;
    Kernel_Log("identical: %5d blocks (%3d%%), %6d pixels (%3d%%)\nvarying  : %5d blocks (%3d%%), %6d pixels (%3d%%)",
               int(runBlocks), Percent(runBlocks, blocks), int(runPixels), Percent(runPixels, pixelsWritten),
               int(rawBlocks), Percent(rawBlocks, blocks), int(rawPixels), Percent(rawPixels, pixelsWritten));
    return ok;
}

// The buffer is released whether or not the file write succeeds.
bool Image::writeTGA(const char* path) const {
    Data* data = createTGAData();
    if (!data) return false;
    bool ok = data->writeToFile(path);
    data->release();
    return ok;
}

Data* Image::writeToMemory(ImageFileType type) const {
    if (type == kImageFileTypeTGA) return createTGAData();
    if (type == kImageFileTypePNG) Kernel_Panic("%s", kPngMessage);
    Kernel_Panic("image: invalid image file type %d", int(type));
}

bool Image::writeToFile(const char* path, ImageFileType type) const {
    // With an extension that is neither tga nor png, control falls through to the final panic.
    if (type == kImageFileTypeByExtension) {
        if (FilePath_HasExtension(path, "tga")) return writeTGA(path);
        if (FilePath_HasExtension(path, "png")) Kernel_Panic("%s", kPngMessage);
    } else if (type == kImageFileTypeTGA) {
        return writeTGA(path);
    } else if (type == kImageFileTypePNG) {
        Kernel_Panic("%s", kPngMessage);
    }
    Kernel_Panic("image: failed to write to %s", path);
}

bool Image::writePNG(const char*) const { Kernel_Panic("%s", kPngMessage); }

}  // namespace brisvel
