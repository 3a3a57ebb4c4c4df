// Shared pieces of the image tests: a fixture that records log lines, a TGA
// file builder, loading from a buffer of exactly the file's size (so that the
// sanitizer sees any read past it) and image comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "brisvel/image/Image.h"
#include "brisvel/kernel/Log.h"

namespace imagetest {

using brisvel::Image;
using brisvel::u8;
typedef std::vector<u8> Bytes;

// Log lines of the test: Lines(), Contains(text), AllLines().
struct LogFixture : ::testing::Test, testsupport::LogCapture {};

// An 18-byte TGA header.
struct Header {
    int idLength = 0;
    int colorMapType = 0;
    int imageType = 2;
    int yOrigin = 0;
    int width = 1;
    int height = 1;
    int depth = 32;
    int descriptor = 0x28;
};

// A header of the image type, size, depth and descriptor; the rest as above.
inline Header HeaderFor(int type, int w, int h, int depth, int descriptor) {
    Header x;
    x.imageType = type;
    x.width = w;
    x.height = h;
    x.depth = depth;
    x.descriptor = descriptor;
    return x;
}

inline Bytes MakeHeader(const Header& h) {
    Bytes out(18, 0);
    out[0] = u8(h.idLength);
    out[1] = u8(h.colorMapType);
    out[2] = u8(h.imageType);
    out[10] = u8(h.yOrigin);
    out[11] = u8(h.yOrigin >> 8);
    out[12] = u8(h.width);
    out[13] = u8(h.width >> 8);
    out[14] = u8(h.height);
    out[15] = u8(h.height >> 8);
    out[16] = u8(h.depth);
    out[17] = u8(h.descriptor);
    return out;
}

// A whole file: header, identification text of idLength bytes, then the body.
inline Bytes MakeTGA(const Header& h, const Bytes& body) {
    Bytes out = MakeHeader(h);
    for (int i = 0; i < h.idLength; ++i) out.push_back(u8('a' + i % 26));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Loads from a heap copy of exactly the file's size.
inline std::unique_ptr<Image> Load(const Bytes& file, brisvel::ImageColorFormat format = brisvel::kImageColorFormatNone) {
    std::unique_ptr<u8[]> copy(new u8[file.size() ? file.size() : 1]);
    if (!file.empty()) std::memcpy(copy.get(), file.data(), file.size());
    return std::unique_ptr<Image>(Image::LoadFromTGA(copy.get(), unsigned(file.size()), format));
}

inline Bytes ToBytes(const brisvel::Data* data) { return Bytes(data->bytes, data->bytes + data->size); }

// The pixel bytes of an image, row by row.
inline Bytes PixelBytes(const Image& image) {
    size_t n = size_t(image.width) * size_t(image.height) * size_t(image.bytesPerPixel);
    return Bytes(image.pixels, image.pixels + n);
}

inline void ExpectSameImage(const Image& a, const Image& b) {
    EXPECT_EQ(a.format, b.format);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.hasAlpha, b.hasAlpha);
    EXPECT_EQ(a.bytesPerPixel, b.bytesPerPixel);
    if (a.width == b.width && a.height == b.height && a.bytesPerPixel == b.bytesPerPixel) {
        EXPECT_EQ(PixelBytes(a), PixelBytes(b));
    }
}

}  // namespace imagetest
