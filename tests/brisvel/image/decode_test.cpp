// PNG and JPG files in memory decoded into images (through stb_image). The
// PNG files are made here by stb_image_write.
#include <cstdlib>

#include "ImageTestSupport.h"
#include "TestSupport.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

using namespace brisvel;
using namespace imagetest;

namespace {

struct Decode : LogFixture {};

void Append(void* context, void* data, int size) {
    Bytes* out = static_cast<Bytes*>(context);
    const u8* p = static_cast<const u8*>(data);
    out->insert(out->end(), p, p + size);
}

Bytes EncodePNG(int w, int h, int channels, const Bytes& pixels) {
    Bytes out;
    EXPECT_TRUE(stbi_write_png_to_func(Append, &out, w, h, channels, pixels.data(), w * channels));
    return out;
}

Bytes SolidJpg() {
    return Bytes{
#include "Solid8x8Jpg.inc"
    };
}

std::unique_ptr<Image> DecodeExact(const Bytes& file, ImageColorFormat format = kImageColorFormatNone) {
    std::unique_ptr<u8[]> copy(new u8[file.size() ? file.size() : 1]);
    if (!file.empty()) std::memcpy(copy.get(), file.data(), file.size());
    return std::unique_ptr<Image>(Image_DecodeFromMemory(copy.get(), unsigned(file.size()), format));
}

}  // namespace

TEST_F(Decode, PngChannelsBecomeFourBytePixels) {
    // 3 x 2 RGBA: the image holds blue, green, red, alpha, top row first.
    Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    std::unique_ptr<Image> image = DecodeExact(EncodePNG(3, 2, 4, rgba));
    ASSERT_TRUE(image) << AllLines();
    EXPECT_EQ(image->format, kImageColorFormatBGRA8);
    EXPECT_TRUE(image->hasAlpha);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->getColorAt(0, 0), Color32_Make(255, 0, 0, 255));
    EXPECT_EQ(image->getColorAt(1, 0), Color32_Make(0, 255, 0, 128));
    EXPECT_EQ(image->getColorAt(2, 0), Color32_Make(0, 0, 255, 0));
    EXPECT_EQ(image->getColorAt(2, 1), Color32_Make(90, 100, 110, 120));

    // RGB: no alpha, opaque.
    Bytes rgb = {1, 2, 3, 4, 5, 6};
    image = DecodeExact(EncodePNG(2, 1, 3, rgb));
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->hasAlpha);
    EXPECT_EQ(PixelBytes(*image), (Bytes{3, 2, 1, 255, 6, 5, 4, 255}));

    // Grey, asked for as a grey image.
    image = DecodeExact(EncodePNG(3, 1, 1, {0, 100, 255}), kImageColorFormatGrey);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format, kImageColorFormatGrey);
    EXPECT_FALSE(image->hasAlpha);
    EXPECT_EQ(PixelBytes(*image), (Bytes{0, 100, 255}));

    // Grey and alpha keeps its alpha.
    image = DecodeExact(EncodePNG(1, 1, 2, {77, 33}));
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->hasAlpha);
    EXPECT_EQ(image->getColorAt(0, 0), Color32_Make(77, 77, 77, 33));
}

TEST_F(Decode, JpgDecodesCloseToItsColour) {
    const Bytes jpg = SolidJpg();
    std::unique_ptr<Image> image = DecodeExact(jpg);
    ASSERT_TRUE(image) << AllLines();
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->height, 8);
    EXPECT_FALSE(image->hasAlpha);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            Color32 c = image->getColorAt(x, y);
            EXPECT_NEAR(int((c >> 16) & 255), 200, 4);
            EXPECT_NEAR(int((c >> 8) & 255), 100, 4);
            EXPECT_NEAR(int(c & 255), 50, 4);
            EXPECT_EQ(c >> 24, 255u);
        }
    // Cut short, it is refused.
    Lines().clear();
    EXPECT_FALSE(DecodeExact(Bytes(jpg.begin(), jpg.begin() + 300)));
    EXPECT_TRUE(Contains("image: failed to decode image")) << AllLines();
}

TEST_F(Decode, DamagedOrForeignBytesAreRefused) {
    Bytes png = EncodePNG(4, 4, 4, Bytes(64, 9));
    Bytes cut(png.begin(), png.begin() + long(png.size() / 2));
    Bytes flipped = png;
    flipped[png.size() / 2] ^= 0xFF;
    Bytes tga = MakeTGA(Header(), {1, 2, 3, 4});
    const Bytes cases[] = {cut, Bytes(png.begin(), png.begin() + 20), tga, Bytes{0x89, 'P', 'N', 'G'}, Bytes{0xFF, 0xD8}};
    for (const Bytes& bytes : cases) {
        Lines().clear();
        EXPECT_FALSE(DecodeExact(bytes));
        EXPECT_TRUE(Contains("image: failed to decode image")) << AllLines();
    }
    // A damaged compressed stream either fails cleanly or decodes to some 4 x 4 picture.
    std::unique_ptr<Image> damaged = DecodeExact(flipped);
    if (damaged) {
        EXPECT_EQ(damaged->width, 4);
    }
    EXPECT_FALSE(DecodeExact(Bytes()));
    EXPECT_TRUE(Contains("image: can't decode an image of 0 bytes"));
}

TEST_F(Decode, HugeDimensionsAreRefusedBeforeDecoding) {
    // A PNG header that claims 10000 x 10000 pixels.
    Bytes png = EncodePNG(1, 1, 4, {1, 2, 3, 4});
    // IHDR width and height sit at bytes 16-23 (big endian); fix the chunk's CRC too.
    auto put32 = [&](size_t at, unsigned v) {
        png[at] = u8(v >> 24);
        png[at + 1] = u8(v >> 16);
        png[at + 2] = u8(v >> 8);
        png[at + 3] = u8(v);
    };
    put32(16, 10000);
    put32(20, 10000);
    put32(29, stbiw__crc32(png.data() + 12, 17));
    Lines().clear();
    EXPECT_FALSE(DecodeExact(png));
    EXPECT_TRUE(Contains("image: image too large to decode: 10000 x 10000")) << AllLines();
}

TEST_F(Decode, OversizedHuffmanTablesAreRefused) {
    // A table whose 16 code counts add up to more than 256 would be built past
    // its arrays by the decoder; it is refused first, wherever it stands.
    Bytes jpg = SolidJpg();
    size_t dht = 0;
    while (dht + 1 < jpg.size() && !(jpg[dht] == 0xFF && jpg[dht + 1] == 0xC4)) ++dht;
    ASSERT_LT(dht + 21, jpg.size());
    Bytes bad = jpg;
    bad[dht + 5 + 14] = 200;  // the counts follow the length and the class/id byte
    bad[dht + 5 + 15] = 200;
    EXPECT_FALSE(DecodeExact(bad));
    EXPECT_TRUE(Contains("image: failed to decode image: JPG Huffman table of more than 256 codes")) << AllLines();

    // The same table after the image data, with fill bytes before the marker.
    Bytes late(jpg.begin(), jpg.end() - 2);
    late.insert(late.end(), {0xFF, 0xFF, 0xC4, 0x00, 0x13, 0x10});
    late.insert(late.end(), 16, 0x20);
    late.insert(late.end(), {0xFF, 0xD9});
    Lines().clear();
    EXPECT_FALSE(DecodeExact(late));
    EXPECT_TRUE(Contains("JPG Huffman table of more than 256 codes")) << AllLines();
}

TEST_F(Decode, EmptyDataChunksAreAllowed) {
    // An IDAT chunk of length 0 before the real one is legal and decodes.
    Bytes png = EncodePNG(2, 1, 3, {1, 2, 3, 4, 5, 6});
    u8 empty[12] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0, 0, 0, 0};
    unsigned crc = stbiw__crc32(empty + 4, 4);
    for (int k = 0; k < 4; ++k) empty[8 + k] = u8(crc >> (24 - 8 * k));
    png.insert(png.begin() + 8 + 25, empty, empty + 12);  // after the signature and IHDR
    std::unique_ptr<Image> image = DecodeExact(png);
    ASSERT_TRUE(image) << AllLines();
    EXPECT_EQ(PixelBytes(*image), (Bytes{3, 2, 1, 255, 6, 5, 4, 255}));
}
