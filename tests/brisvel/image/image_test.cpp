// Pixel access, conversion, pasting, filling, flipping and the alpha and
// exponent operations of images.
#include <cmath>
#include <limits>

#include "ImageTestSupport.h"
#include "TestSupport.h"

using namespace brisvel;
using namespace imagetest;

namespace {

// Uses the log-capturing fixture, although these tests check results through pixel bytes and panic
// messages rather than log lines.
struct ImageOps : LogFixture {};

// Bytes of pixel (x, y).
Bytes PixelAt(const Image& image, int x, int y) {
    // Rows are taken as packed, width times bytesPerPixel bytes with no padding. The offset is
    // computed in size_t so that big images do not overflow int. For pixel (2, 1) of a 3 x 2 BGRA8
    // image that is (1 * 3 + 2) * 4 = 20, giving bytes 20 to 23.
    const u8* p = image.pixels + (size_t(y) * size_t(image.width) + size_t(x)) * size_t(image.bytesPerPixel);
    return Bytes(p, p + image.bytesPerPixel);
}

// Lays out four floats in red, green, blue, alpha order and host byte order, which is how the
// tests expect a Float pixel to be stored, so whole pixels can be compared byte for byte.
Bytes FloatBytes(float r, float g, float b, float a) {
    float f[4] = {r, g, b, a};
    Bytes out(16);
    std::memcpy(out.data(), f, 16);
    return out;
}

}  // namespace

// One colour is written into the last pixel of a 3 x 2 image in each format, so the offset uses
// both the row stride and the column. Each case gives the pixel size, the bytes stored and the
// colour read back. Grey takes (37 + 71 + 63) / 3 = 57. For 5:6:5 the fields pack as blue | green
// << 5 | red << 11 = 31 + 224 + 10240 = 0x28FF, stored low byte first.
TEST_F(ImageOps, SetAndGetFollowEachFormat) {
    struct Case {
        ImageColorFormat format;
        bool alpha;
        int bytesPerPixel;
        Color32 written;
        Bytes stored;
        Color32 read;
    };
    const Color32 c = Color32_Make(0x25, 0x47, 0x3F, 0x80);  // r 37, g 71, b 63, a 128
    // The alpha flag changes the pixel size only for grey. RGB565 stays 2 bytes and drops the
    // alpha either way, and BGRA8 without alpha still keeps and returns the alpha byte.
    const Case cases[] = {
        // grey: the integer mean of the three channels, alpha byte only with alpha
        {kImageColorFormatGrey, false, 1, c, {57}, Color32_Make(57, 57, 57, 255)},
        {kImageColorFormatGrey, true, 2, c, {57, 0x80}, Color32_Make(57, 57, 57, 0x80)},
        // 5:6:5 keeps the low bits of each channel, unscaled: b 63 -> 31, g 71 -> 7, r 37 -> 5
        {kImageColorFormatRGB565, false, 2, c, {0xFF, 0x28}, Color32_Make(5, 7, 31, 255)},
        {kImageColorFormatRGB565, true, 2, c, {0xFF, 0x28}, Color32_Make(5, 7, 31, 255)},
        {kImageColorFormatBGRA8, true, 4, c, {0x3F, 0x47, 0x25, 0x80}, c},
        {kImageColorFormatBGRA8, false, 4, c, {0x3F, 0x47, 0x25, 0x80}, c},
        {kImageColorFormatFloat, true, 16, c, FloatBytes(37 / 255.0f, 71 / 255.0f, 63 / 255.0f, 128 / 255.0f), c},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "format " << k.format << " alpha " << k.alpha);
        Image image(3, 2, k.format, k.alpha);
        EXPECT_EQ(image.bytesPerPixel, k.bytesPerPixel);
        // The static size rule has to agree with what the constructor allocated.
        EXPECT_EQ(Image::GetBytesPerPixel(k.format, k.alpha), k.bytesPerPixel);
        image.setColorAt(2, 1, c);
        EXPECT_EQ(PixelAt(image, 2, 1), k.stored);
        EXPECT_EQ(image.getColorAt(2, 1), k.read);
    }
}

// Float channels are scaled by 255, rounded and clamped: 0.5 gives 127.5 and so 128, 2.0 gives 510
// and so 255, -1 gives 0, NaN gives 0 and 1.0 gives 255. Green and blue are 0 and alpha is 1.0 in
// every pixel.
TEST_F(ImageOps, FloatReadsRoundAndClamp) {
    Image image(5, 1, kImageColorFormatFloat, true);
    const float values[5] = {0.5f, 2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f};
    for (int x = 0; x < 5; ++x) {
        Bytes b = FloatBytes(values[x], 0, 0, 1);
        // The floats are written straight into the pixel bytes, 16 per pixel, because setColorAt
        // only takes 8-bit channels and could not produce out-of-range or NaN values.
        std::memcpy(image.pixels + x * 16, b.data(), 16);
    }
    EXPECT_EQ(image.getColorAt(0, 0), Color32_Make(128, 0, 0, 255));  // 127.5 rounds up
    EXPECT_EQ(image.getColorAt(1, 0), Color32_Make(255, 0, 0, 255));
    EXPECT_EQ(image.getColorAt(2, 0), Color32_Make(0, 0, 0, 255));
    EXPECT_EQ(image.getColorAt(3, 0), Color32_Make(0, 0, 0, 255));
    EXPECT_EQ(image.getColorAt(4, 0), Color32_Make(255, 0, 0, 255));
}

// CatchPanic returns true and fills in the message when the call panics. The messages show
// kImageColorFormatNone as -1, so CreateEmpty refuses it like any number outside the formats.
TEST_F(ImageOps, InvalidFormatsAndSizesStopTheProgram) {
    std::string message;
    EXPECT_TRUE(testsupport::CatchPanic([] { Image image(2, 2, ImageColorFormat(7), false); }, &message));
    EXPECT_EQ(message, "image: invalid color format 7");
    EXPECT_TRUE(testsupport::CatchPanic([] { Image::CreateEmpty(1, 1, kImageColorFormatNone, false); }, &message));
    EXPECT_EQ(message, "image: invalid color format -1");
    // 65535 x 65535 x 4 bytes is far past the limit; the product is taken in 64 bits.
    EXPECT_TRUE(testsupport::CatchPanic([] { Image image(65535, 65535, kImageColorFormatBGRA8, true); }, &message));
    EXPECT_EQ(message, "image: invalid size 65535 x 65535");
    // A negative width is refused as a size, not as a format.
    EXPECT_TRUE(testsupport::CatchPanic([] { Image image(-1, 4, kImageColorFormatGrey, false); }, &message));
    EXPECT_EQ(message, "image: invalid size -1 x 4");
    Image image(1, 1, kImageColorFormatBGRA8, true);
    // The result is deleted in case createDuplicate returns instead of panicking.
    EXPECT_TRUE(testsupport::CatchPanic([&] { delete image.createDuplicate(ImageColorFormat(9)); }, &message));
    EXPECT_EQ(message, "image: invalid color format 9");
}

// For each format, filling must store exactly the bytes a single setColorAt of the same colour
// stores. RGB565, which shows as format 1 in the message, is refused by fill.
TEST_F(ImageOps, FillStoresWhatSetColorWould) {
    const Color32 c = Color32_Make(10, 20, 30, 40);
    const struct {
        ImageColorFormat format;
        bool alpha;
    } cases[] = {{kImageColorFormatGrey, false}, {kImageColorFormatGrey, true}, {kImageColorFormatBGRA8, true},
                 {kImageColorFormatFloat, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "format " << k.format << " alpha " << k.alpha);
        Image filled(4, 3, k.format, k.alpha);
        filled.fill(c);
        // A one-pixel image written with setColorAt gives the expected bytes for every filled
        // pixel.
        Image one(1, 1, k.format, k.alpha);
        one.setColorAt(0, 0, c);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(filled, x, y), PixelAt(one, 0, 0));
    }
    std::string message;
    Image rgb565(2, 2, kImageColorFormatRGB565, false);
    EXPECT_TRUE(testsupport::CatchPanic([&] { rgb565.fill(c); }, &message));
    EXPECT_EQ(message, "image: can't fill color format 1");
}

// Heights 1 to 4 cover a single row, odd counts whose middle row stays put, and even counts. Each
// pixel's grey is y * 10 + x and its alpha is y, so both bytes of a two-byte pixel show where it
// moved.
TEST_F(ImageOps, FlipReversesTheRows) {
    for (int height : {1, 2, 3, 4}) {
        SCOPED_TRACE(height);
        Image image(2, height, kImageColorFormatGrey, true);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 2; ++x) image.setColorAt(x, y, Color32_Make(u8(y * 10 + x), 0, 0, u8(y)));
        Image before(2, height, kImageColorFormatGrey, true);
        // Pasting at 0, 0 into an image of the same size copies the rows before flipping, to serve
        // as the reference.
        before.pasteImage(&image, 0, 0);
        image.flip();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 2; ++x) EXPECT_EQ(PixelAt(image, x, y), PixelAt(before, x, height - 1 - y));
    }
}

// The source is pasted into a 4 x 3 grey destination at offsets that fall off each side, and only
// the overlap is written. At (2, 2) only source pixels (0, 0) and (1, 0) land, at destination
// indices 10 and 11. At (-2, -1) only source (2, 1) lands, on (0, 0), giving 23. The smallest int
// as x must leave the destination untouched.
TEST_F(ImageOps, PasteCutsAtEveryEdge) {
    // Source 3 x 2 with distinct values; destination 4 x 3 cleared to 0.
    struct Case {
        int x, y;
        ImageColorFormat srcFormat;
        bool srcAlpha;
        std::vector<int> expected;  // destination grey values, row by row (0 = untouched)
    };
    // A BGRA8 source of (v, v, v) turns back into grey v, since the mean of three equal channels
    // is v. The grey-with-alpha source has two-byte pixels against the destination's one.
    const Case cases[] = {
        {0, 0, kImageColorFormatGrey, false, {11, 12, 13, 0, 21, 22, 23, 0, 0, 0, 0, 0}},
        {2, 2, kImageColorFormatGrey, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 12}},
        {-2, -1, kImageColorFormatGrey, false, {23, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {-1, 1, kImageColorFormatGrey, false, {0, 0, 0, 0, 12, 13, 0, 0, 22, 23, 0, 0}},
        {4, 0, kImageColorFormatGrey, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0, -2, kImageColorFormatGrey, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {-2147483647 - 1, 0, kImageColorFormatGrey, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // another format goes pixel by pixel
        {1, 0, kImageColorFormatBGRA8, true, {0, 11, 12, 13, 0, 21, 22, 23, 0, 0, 0, 0}},
        // the same format with another pixel size (grey with alpha) as well
        {1, 1, kImageColorFormatGrey, true, {0, 0, 0, 0, 0, 11, 12, 13, 0, 21, 22, 23}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "at " << k.x << "," << k.y << " from format " << k.srcFormat);
        Image src(3, 2, k.srcFormat, k.srcAlpha);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // Values are 11 to 13 on the first row and 21 to 23 on the second, so each
                // expected number names its source pixel.
                u8 v = u8((y + 1) * 10 + x + 1);
                src.setColorAt(x, y, Color32_Make(v, v, v, 200));
            }
        Image dst(4, 3, kImageColorFormatGrey, false);
        // The destination is cleared first so that 0 in the expected list means the paste did not
        // reach that pixel.
        dst.fill(0);
        dst.pasteImage(&src, k.x, k.y);
        std::vector<int> got;
        // The grey destination has one byte per pixel, so its first 12 bytes are the whole 4 x 3
        // image.
        for (int i = 0; i < 12; ++i) got.push_back(dst.pixels[i]);
        EXPECT_EQ(got, k.expected);
    }
}

// With no format, createDuplicate copies the image into a new pixel buffer. With a format, it
// converts each pixel through its colour. Grey takes the mean: (30 + 60 + 90) / 3 = 60 and (255 +
// 0 + 128) / 3 = 127. RGB565 keeps the low bits (90 & 31 = 26, 255 & 31 = 31, 128 & 31 = 0) and
// reads alpha as 255. Float and BGRA8 keep the colours exactly.
TEST_F(ImageOps, DuplicateConvertsThroughColours) {
    Image src(2, 1, kImageColorFormatBGRA8, true);
    src.setColorAt(0, 0, Color32_Make(30, 60, 90, 120));
    src.setColorAt(1, 0, Color32_Make(255, 0, 128, 255));

    std::unique_ptr<Image> same(src.createDuplicate(kImageColorFormatNone));
    ExpectSameImage(*same, src);
    EXPECT_NE(same->pixels, src.pixels);

    struct Case {
        ImageColorFormat format;
        Color32 first, second;
    };
    const Case cases[] = {
        {kImageColorFormatGrey, Color32_Make(60, 60, 60, 120), Color32_Make(127, 127, 127, 255)},
        {kImageColorFormatRGB565, Color32_Make(30, 60, 26, 255), Color32_Make(31, 0, 0, 255)},
        {kImageColorFormatFloat, Color32_Make(30, 60, 90, 120), Color32_Make(255, 0, 128, 255)},
        {kImageColorFormatBGRA8, Color32_Make(30, 60, 90, 120), Color32_Make(255, 0, 128, 255)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.format);
        std::unique_ptr<Image> copy(src.createDuplicate(k.format));
        EXPECT_EQ(copy->format, k.format);
        // The alpha flag is carried over in every case, even to RGB565, which stores no alpha.
        EXPECT_TRUE(copy->hasAlpha);
        EXPECT_EQ(copy->getColorAt(0, 0), k.first);
        EXPECT_EQ(copy->getColorAt(1, 0), k.second);
        // and back to four bytes
        std::unique_ptr<Image> back(copy->createDuplicate(kImageColorFormatBGRA8));
        // Converting back to BGRA8 must give the colour the converted copy already reads, so
        // nothing more is lost on the way back.
        EXPECT_EQ(back->getColorAt(0, 0), k.first);
    }
}

// For grey, removeAlpha shrinks pixels from two bytes to one and packs the grey values together.
// For BGRA8 the pixel stays four bytes and the old alpha byte 4 is left in place; only the flag
// changes.
TEST_F(ImageOps, RemoveAlphaKeepsThePixelSizeInStep) {
    Image grey(3, 1, kImageColorFormatGrey, true);
    for (int x = 0; x < 3; ++x) grey.setColorAt(x, 0, Color32_Make(u8(x * 50), u8(x * 50), u8(x * 50), 7));
    grey.removeAlpha();
    EXPECT_FALSE(grey.hasAlpha);
    EXPECT_EQ(grey.bytesPerPixel, 1);
    EXPECT_EQ(PixelBytes(grey), (Bytes{0, 50, 100}));
    EXPECT_EQ(grey.getColorAt(2, 0), Color32_Make(100, 100, 100, 255));

    Image bgra(1, 1, kImageColorFormatBGRA8, true);
    bgra.setColorAt(0, 0, Color32_Make(1, 2, 3, 4));
    bgra.removeAlpha();
    EXPECT_FALSE(bgra.hasAlpha);
    EXPECT_EQ(PixelBytes(bgra), (Bytes{3, 2, 1, 4}));
}

// For BGRA8, setAlpha scales its float by 255 with rounding and clamping: 0.5 gives 128, 2.0 gives
// 255 and -1 gives 0. For Float it stores the value as it is, RGB565 is left unchanged, and grey
// with alpha panics.
TEST_F(ImageOps, SetAlphaPerFormat) {
    Image bgra(2, 1, kImageColorFormatBGRA8, true);
    bgra.fill(Color32_Make(1, 2, 3, 4));
    for (auto [a, expected] : {std::pair<float, int>{0.5f, 128}, {2.0f, 255}, {-1.0f, 0}, {1.0f, 255}}) {
        bgra.setAlpha(a);
        EXPECT_EQ(bgra.getColorAt(1, 0), Color32_Make(1, 2, 3, u8(expected))) << a;
    }
    Image f(1, 1, kImageColorFormatFloat, true);
    // Red 255 becomes 1.0 in the Float pixel, so the expected bytes are the floats 1, 0, 0, 0.25.
    f.fill(Color32_Make(255, 0, 0, 0));
    f.setAlpha(0.25f);
    EXPECT_EQ(PixelBytes(f), FloatBytes(1, 0, 0, 0.25f));

    Image rgb565(1, 1, kImageColorFormatRGB565, false);
    rgb565.setColorAt(0, 0, Color32_Make(3, 4, 5, 0));
    Bytes before = PixelBytes(rgb565);
    rgb565.setAlpha(0.0f);
    EXPECT_EQ(PixelBytes(rgb565), before);

    std::string message;
    Image grey(1, 1, kImageColorFormatGrey, true);
    EXPECT_TRUE(testsupport::CatchPanic([&] { grey.setAlpha(1.0f); }, &message));
    EXPECT_EQ(message, "image: not implemented");
}

// The exponent acts on each colour channel scaled to 0 to 1, and the result is scaled back and
// clamped; alpha 77 is untouched. With 2, red 128 gives 64.25 and so 64, 255 stays 255 and 0 stays
// 0.
TEST_F(ImageOps, ExponentAppliesToColourOnly) {
    Image bgra(1, 1, kImageColorFormatBGRA8, true);
    bgra.setColorAt(0, 0, Color32_Make(128, 255, 0, 77));
    bgra.applyExponentToRGB(2.0f);
    // 255 * (128 / 255)^2 = 64.25
    EXPECT_EQ(bgra.getColorAt(0, 0), Color32_Make(64, 255, 0, 77));
    // Then with -1, red 64 gives 255 * 255 / 64, about 1016, and clamps to 255, like green and
    // blue.
    bgra.applyExponentToRGB(-1.0f);  // 0^-1 is infinite: clamped
    EXPECT_EQ(bgra.getColorAt(0, 0), Color32_Make(255, 255, 255, 77));

    Image f(1, 1, kImageColorFormatFloat, true);
    std::memcpy(f.pixels, FloatBytes(0.5f, 0.25f, 1.0f, 0.5f).data(), 16);
    f.applyExponentToRGB(0.5f);
    // Float channels take the exponent directly: 0.25 to the power 0.5 is 0.5, 1 stays 1, and
    // alpha 0.5 is kept. The red value is built with std::pow on floats so that it can be compared
    // byte for byte.
    EXPECT_EQ(PixelBytes(f), FloatBytes(std::pow(0.5f, 0.5f), 0.5f, 1.0f, 0.5f));
}
