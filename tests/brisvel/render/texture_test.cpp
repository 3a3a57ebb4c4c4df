// Texture data, TGA reading, texture resources and textures over the recording
// device: every table of a texture data block checked against its buffer, the
// loading road of ".qztex", ".tga" and ".png" files, failures that show the
// invalid texture, sections, max UV and the format choices of pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "texture_fixture.h"
#include "brisvel/file/Data.h"
#include "brisvel/render/RenderDevice.h"

using namespace brisvel;
using namespace texturetest;

namespace {

// Same device fixture as the render-target tests; only the tests that call startResources also get
// a resource system.
class TextureTest : public RecordingDeviceTest {};

// A private copy of exactly the block's bytes, so that reads past its end are caught.
struct Bytes {
    // Copies into a vector sized exactly to the string, so a read past the block's end leaves the
    // allocation where a memory checker can see it.
    explicit Bytes(const std::string& s) : v(s.begin(), s.end()) {}
    const u8* data() const { return v.data(); }
    u32 size() const { return u32(v.size()); }
    std::vector<u8> v;
};

}  // namespace

// ---------------------------------------------------------------------------
// Texture data

TEST_F(TextureTest, MalformedTablesAreRefusedWithTheirReason) {
    // Each case builds a block, breaks one field and names the reason that TextureData_Check must
    // give.
    struct Case {
        const char* what;
        std::function<std::string()> make;
        const char* reason;
    };
    // A 4x4 block holding the sections in exactly the order given, sorted or not.
    auto withSections = [](std::vector<Section> s) {
        Block b;
        b.width = b.height = 4;
        b.sections = std::move(s);
        return b;
    };
    // A 32-character name fills the whole name field with no terminator; a section at x 2 with
    // width 3 ends at 5, past the 4-wide texture; "b" before "A" is out of order whether case
    // counts or not.
    const std::vector<Case> cases = {
        {"shorter than a header", [] { return Block().build().substr(0, 40); }, "header outside the data"},
        {"width 0", [] { Block b; b.width = 0; return b.build(); }, "texture size out of range"},
        {"negative height", [] { Block b; b.height = -4; return b.build(); }, "texture size out of range"},
        {"width above the largest", [] { Block b; b.width = 20000; return b.build(); }, "texture size out of range"},
        {"negative mip levels", [] { Block b; b.mipLevels = -1; return b.build(); }, "mip level count out of range"},
        {"format unknown to the device", [] { Block b; b.format = 3; return b.build(); }, "unknown texture format"},
        {"format 0", [] { Block b; b.format = 0; return b.build(); }, "unknown texture format"},
        {"negative section count",
         [&] {
             // Offset 40 holds the section count, and all ones read as signed is -1.
             std::string s = withSections({{"a", 0, 0, 1, 1}}).build();
             Put32(&s, 40, 0xFFFFFFFFu);
             return s;
         },
         "negative section count"},
        {"section table past the end",
         [&] {
             std::string s = withSections({{"a", 0, 0, 1, 1}}).build();
             // Offset 36 holds the section table's offset; a table starting 47 bytes before the
             // end leaves no room for one 48-byte record.
             Put32(&s, 36, uint32_t(s.size() - 47));
             return s;
         },
         "section table outside the data"},
        {"section count that overflows",
         [&] {
             std::string s = withSections({{"a", 0, 0, 1, 1}}).build();
             // 0x7FFFFFFF records of 48 bytes cannot fit a 32-bit size, and the expected reason is
             // still that the table lies outside the data.
             Put32(&s, 40, 0x7FFFFFFFu);
             return s;
         },
         "section table outside the data"},
        {"section name without end", [&] { return withSections({{std::string(32, 'n'), 0, 0, 1, 1}}).build(); },
         "section name not terminated"},
        {"section beyond the texture", [&] { return withSections({{"a", 2, 0, 3, 1}}).build(); },
         "section outside the texture"},
        {"negative section", [&] { return withSections({{"a", -1, 0, 1, 1}}).build(); },
         "section outside the texture"},
        {"sections out of order", [&] { return withSections({{"b", 0, 0, 1, 1}, {"A", 0, 0, 1, 1}}).build(); },
         "sections not sorted by name"},
        {"locator past the end",
         [] {
             std::string s = Block().build();
             // Offset 44 points at the 8-byte image locator (image offset, then size); 4 bytes
             // before the end leaves only half of it inside.
             Put32(&s, 44, uint32_t(s.size() - 4));
             return s;
         },
         "image locator outside the data"},
        {"empty image",
         [] {
             std::string s = Block().build();
             // Offset 52 is the image size.
             Put32(&s, 52, 0);
             return s;
         },
         "empty image"},
        {"image longer than the data",
         [] {
             std::string s = Block().build();
             // The image starts after the header, so a size equal to the whole block must run past
             // the end.
             Put32(&s, 52, uint32_t(s.size()));
             return s;
         },
         "image outside the data"},
        {"image offset that wraps",
         [] {
             std::string s = Block().build();
             // 0xFFFFFFF0 plus 0x20 wraps past 2^32 to 0x10, which would look in range if the end
             // were summed in 32 bits.
             Put32(&s, 48, 0xFFFFFFF0u);
             Put32(&s, 52, 0x20);
             return s;
         },
         "image outside the data"},
    };
    for (const Case& c : cases) {
        Bytes block(c.make());
        const char* reason = nullptr;
        // Base 0, because these blocks start at the very beginning of their buffer.
        EXPECT_FALSE(TextureData_Check(block.data(), block.size(), 0, &reason)) << c.what;
        EXPECT_STREQ(reason ? reason : "", c.reason) << c.what;
        // CreateFromData reads the header through the TextureData cast, so it is tried only when a
        // whole header is present.
        if (block.size() >= kTextureDataHeaderSize) {
            TextureResource* r = nullptr;
            // Malformed data must come back as null, not as a panic.
            EXPECT_FALSE(testsupport::CatchPanic([&] {
                r = TextureResource::CreateFromData(reinterpret_cast<const TextureData*>(block.data()), block.data(),
                                                    block.size());
            })) << c.what;
            EXPECT_EQ(r, nullptr) << c.what;
        }
    }
    // "a" before "B" passes, so the order check ignores case; with case counted, 'B' (66) would
    // sort ahead of 'a' (97).
    Bytes good(withSections({{"a", 0, 0, 1, 1}, {"B", 1, 1, 3, 3}}).build());
    EXPECT_TRUE(TextureData_Check(good.data(), good.size(), 0, nullptr));
}

TEST_F(TextureTest, DataMakesATextureWithTheHeaderSettings) {
    Block b;
    b.format = 2 | kTextureFormatSrgb;  // kept, and the device texture is stored as sRGB
    b.filter = 2;
    b.wrap = 1;
    b.mipBias = -1.5f;
    b.mipLevels = 0;  // the whole chain
    b.sections = {{"Ball", 0, 0, 2, 2}, {"bat", 2, 0, 2, 4}};
    Bytes block(b.build());
    recorder->clearCalls();
    TextureResource* r = TextureResource::CreateFromData(reinterpret_cast<const TextureData*>(block.data()),
                                                         block.data(), block.size());
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->isLoaded());
    EXPECT_FALSE(r->hasFailedToLoad());
    EXPECT_EQ(r->width, 4);
    EXPECT_EQ(r->height, 4);
    EXPECT_EQ(r->imageWidth, 4);
    EXPECT_EQ(r->format, 2 | kTextureFormatSrgb);
    EXPECT_EQ(recorder->callsStartingWith("CreateTexture"),
              (std::vector<std::string>{"CreateTexture(4x4, 0, SRGB, A8R8G8B8, MANAGED)"}));
    EXPECT_EQ(r->filter, 2);
    EXPECT_EQ(r->wrap, 1);
    EXPECT_FLOAT_EQ(r->mipBias, -1.5f);
    ASSERT_EQ(r->getNumSections(), 2);
    EXPECT_STREQ(r->getSectionAt(1)->name, "bat");
    EXPECT_EQ(r->getSectionAt(1)->height, 4);
    // More than the 64 bytes of the level-0 pixels alone.
    EXPECT_GT(r->getMemoryUsage(kMemoryRegionMain), 64);
    gpu::Texture* t = static_cast<TextureResourceDX9*>(r)->getDeviceTexture();
    ASSERT_NE(t, nullptr);
    // A full 4x4 chain holds 4x4, 2x2 and 1x1, which is three levels.
    EXPECT_EQ(t->getLevelCount(), 3u) << "mip level 0 asks for the whole chain";
    std::vector<uint8_t> bytes = Contents(r);
    // 4 * 4 texels of 4 bytes make 64, and each texel is compared with the pattern.
    ASSERT_EQ(bytes.size(), 64u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(TexelAt(bytes, 4, x, y), Pattern(x, y)) << x << "," << y;
    r->release();
}

// The block is built with base 100, so its offsets count from the file start, and CreateFromData
// gets the block pointer together with the whole file buffer.
TEST_F(TextureTest, EmbeddedDataCountsItsOffsetsFromTheFileStart) {
    // As in a font file: the block at 100, its offsets counted from byte 0.
    Block b;
    b.sections = {{"glyphs", 0, 0, 4, 4}};
    std::string file(100, 'x');
    file += b.build(100);
    Bytes bytes(file);
    TextureResource* r = TextureResource::CreateFromData(reinterpret_cast<const TextureData*>(bytes.data() + 100),
                                                         bytes.data(), bytes.size());
    ASSERT_NE(r, nullptr);
    // Section lookup ignores case.
    EXPECT_EQ(r->findSectionForFile("GLYPHS"), 0);
    // Texel (3,2) of a 4-wide image is read at byte (2 * 4 + 3) * 4 = 44.
    EXPECT_EQ(TexelAt(Contents(r), 4, 3, 2), Pattern(3, 2));
    r->release();
}

// A wrong version panics, unlike the malformed tables above, which return null.
TEST_F(TextureTest, AVersionOtherThan12StopsTheProgram) {
    Block b;
    b.version = 11;
    Bytes block(b.build());
    std::string message;
    EXPECT_TRUE(testsupport::CatchPanic(
        [&] {
            TextureResource::CreateFromData(reinterpret_cast<const TextureData*>(block.data()), block.data(),
                                            block.size());
        },
        &message));
    EXPECT_NE(message.find("TextureResource: version mismatch (11 != 12)"), std::string::npos) << message;
}

// The header says width 8 while the image is 4x4, so no resource is made.
TEST_F(TextureTest, AnImageOfAnotherSizeThanTheHeaderIsRefused) {
    Block b;
    b.width = 8;
    Bytes block(b.build());
    EXPECT_EQ(TextureResource::CreateFromData(reinterpret_cast<const TextureData*>(block.data()), block.data(),
                                              block.size()),
              nullptr);
}

// ---------------------------------------------------------------------------
// TGA

TEST_F(TextureTest, TgaRowsAlphaAndPacketsAreReadAsTheHeaderSays) {
    // Bottom-left 24-bit: file rows bottom first; no alpha bits.
    std::string bottomLeft = TgaHeader(2, 2, 2, 24, 0);
    bottomLeft += std::string("\x01\x02\x03\x04\x05\x06", 6);  // bottom row
    bottomLeft += std::string("\x11\x12\x13\x14\x15\x16", 6);  // top row
    TextureImage image;
    Bytes f1(bottomLeft);
    ASSERT_TRUE(Texture_DecodeTGA(f1.data(), f1.size(), &image));
    EXPECT_EQ(image.colorFormat, 2);
    EXPECT_FALSE(image.hasAlpha);
    // Output row 0 is the file's top row: its first pixel's bytes 11 12 13 are kept in order with
    // 0xFF added as alpha, read little-endian as 0xFF131211.
    EXPECT_EQ(TexelAt(std::vector<uint8_t>(image.pixels, image.pixels + 16), 2, 0, 0), 0xFF131211u);
    EXPECT_EQ(TexelAt(std::vector<uint8_t>(image.pixels, image.pixels + 16), 2, 1, 1), 0xFF060504u);
    Texture_FreeImage(&image);

    // 24-bit pixels with alpha bits in the descriptor: alpha stays 255 and no
    // fourth byte is read past the last pixel.
    Bytes f2(TgaHeader(1, 1, 2, 24, 0x28) + std::string("\x0A\x0B\x0C", 3));
    // Alpha bits on a 24-bit image still give alpha 255, and reading stays within the 3 pixel
    // bytes.
    ASSERT_TRUE(Texture_DecodeTGA(f2.data(), f2.size(), &image));
    EXPECT_EQ(TexelAt(std::vector<uint8_t>(image.pixels, image.pixels + 4), 1, 0, 0), 0xFF0C0B0Au);
    Texture_FreeImage(&image);

    // Grey run-length: a run of 4, then a raw packet of 2, cut at the last pixel.
    std::string rle = TgaHeader(3, 2, 11, 8, 0x20);
    // 0x83 is a run packet of 3 + 1 = 4 pixels of 0x40; 0x02 is a raw packet of three, of which
    // only 0x50 and 0x60 fit the remaining two pixels.
    rle += std::string("\x83\x40\x02\x50\x60\x70", 6);
    Bytes f3(rle);
    ASSERT_TRUE(Texture_DecodeTGA(f3.data(), f3.size(), &image));
    EXPECT_EQ(image.colorFormat, 0);
    EXPECT_EQ(image.bytesPerPixel, 1);
    EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 6), (std::vector<uint8_t>{0x40, 0x40, 0x40, 0x40, 0x50, 0x60}));
    Texture_FreeImage(&image);

    // Grey with alpha, 16 bits.
    Bytes f4(TgaHeader(1, 1, 3, 16, 0x28) + std::string("\x80\x40", 2));
    // 16-bit grey is accepted when the descriptor has alpha bits, giving two bytes per pixel with
    // alpha.
    ASSERT_TRUE(Texture_DecodeTGA(f4.data(), f4.size(), &image));
    EXPECT_TRUE(image.hasAlpha);
    EXPECT_EQ(image.bytesPerPixel, 2);
    Texture_FreeImage(&image);
}

TEST_F(TextureTest, TgaFilesThatDoNotHoldTheirPixelsAreRefused) {
    // 16-bit grey is refused only without alpha bits; 15 bytes are one short of 2x2x4; an
    // identification length of 200 skips past the data; run 0x8F needs 4 value bytes but gets 3;
    // raw 0x03 needs 16 bytes but gets 5.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"shorter than a header", std::string(17, '\0')},
        {"colour map", [] { std::string t = TgaHeader(1, 1, 2, 32, 8); t[1] = 1; return t + "abcd"; }()},
        {"colour-mapped type", TgaHeader(1, 1, 1, 8, 0) + "a"},
        {"16-bit true colour", TgaHeader(1, 1, 2, 16, 1) + "ab"},
        {"16-bit grey without alpha bits", TgaHeader(1, 1, 3, 16, 0) + "ab"},
        {"width 0", TgaHeader(0, 1, 2, 32, 8) + "abcd"},
        {"pixels missing", TgaHeader(2, 2, 2, 32, 8) + std::string(15, 'p')},
        {"identification text past the end", [] { std::string t = TgaHeader(1, 1, 2, 32, 8); t[0] = char(200); return t + "abcd"; }()},
        {"packets end early", TgaHeader(4, 4, 10, 32, 8) + std::string("\x8F\x01\x02\x03", 4)},
        {"raw packet cut off", TgaHeader(4, 1, 10, 32, 8) + std::string("\x03\x01\x02\x03\x04\x05", 6)},
    };
    for (const auto& c : cases) {
        Bytes f(c.second);
        TextureImage image;
        EXPECT_FALSE(Texture_DecodeTGA(f.data(), f.size(), &image)) << c.first;
        // A failed decode leaves no pixel buffer behind to free.
        EXPECT_EQ(image.pixels, nullptr) << c.first;
    }
}

// ---------------------------------------------------------------------------
// Pictures

TEST_F(TextureTest, PicturesChooseTheirFormatAndUnfitFormatsStop) {
    // Every picture shares this 4x4 buffer of 0x7F bytes; only the format it claims changes.
    std::vector<uint8_t> pixels(4 * 4 * 4, 0x7F);
    auto picture = [&](int colorFormat, bool alpha, int bytes) {
        TextureImage p;
        p.pixels = pixels.data();
        p.width = p.height = 4;
        p.colorFormat = colorFormat;
        p.hasAlpha = alpha;
        p.bytesPerPixel = bytes;
        return p;
    };
    struct Case {
        TextureImage picture;
        TextureFormat asked, made;
    };
    // Asking 126 lets the picture choose: colour 2 with alpha gives 2, colour 1 gives 7, grey with
    // alpha gives 10 and grey without gives 9, while asking 8 for grey keeps 8.
    const std::vector<Case> cases = {
        {picture(2, true, 4), 126, 2},  {picture(1, false, 2), 126, 7}, {picture(0, true, 2), 126, 10},
        {picture(0, false, 1), 126, 9}, {picture(0, false, 1), 8, 8},
        // 4 and 6 have no device format of their own: made as 2, never stopping.
        {picture(2, true, 4), 4, 2}, {picture(2, false, 4), 6, 2},
    };
    for (const Case& c : cases) {
        TextureResourceDX9* r = nullptr;
        EXPECT_FALSE(testsupport::CatchPanic([&] { r = TextureResourceDX9::CreateFromPixels(c.picture, "p", c.asked); }))
            << c.asked;
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->format, c.made) << c.asked;
        EXPECT_TRUE(r->isLoaded());
        // Pictures always come out here with filter 1 and wrap 1.
        EXPECT_EQ(r->filter, 1);
        EXPECT_EQ(r->wrap, 1);
        r->release();
    }
    std::string message;
    // A format that does not fit the picture panics, and the message names both formats.
    EXPECT_TRUE(testsupport::CatchPanic([&] { TextureResourceDX9::CreateFromPixels(picture(2, true, 4), "p", 7); },
                                        &message));
    EXPECT_NE(message.find("TextureResource: incompatible formats: texture 7, image 2/1"), std::string::npos)
        << message;
    // Format 3, which the device does not know, panics as well.
    EXPECT_TRUE(testsupport::CatchPanic([&] { TextureResourceDX9::CreateFromPixels(picture(2, true, 4), "p", 3); },
                                        &message));
    EXPECT_NE(message.find("TextureResource: invalid texture format 3"), std::string::npos) << message;
}

TEST_F(TextureTest, ADeviceThatRefusesTheTextureLeavesTheResourceUnloaded) {
    // With A8R8G8B8 refused, no device texture can be made for the default block.
    Driver()->unsupportedFormats.insert(gpu::kFormatA8R8G8B8);
    Bytes block(Block().build());
    EXPECT_EQ(TextureResource::CreateFromData(reinterpret_cast<const TextureData*>(block.data()), block.data(),
                                              block.size()),
              nullptr);
    // Made directly so that its state after the failure can be read; release frees it.
    TextureResourceDX9* r = new TextureResourceDX9;
    EXPECT_FALSE(r->initFromData(block.data(), block.size(), 0));
    EXPECT_FALSE(r->isLoaded());
    EXPECT_TRUE(r->hasFailedToLoad());
    EXPECT_EQ(r->getDeviceTexture(), nullptr);
    r->release();
}

// ---------------------------------------------------------------------------
// Sections, max UV, alpha

TEST_F(TextureTest, SectionsAreFoundIgnoringCaseAndGiveTheMaxUV) {
    // A bare resource with no device texture is enough to test section lookup and max UV.
    TextureResource r;
    const AtlasSectionData records[3] = {{"alpha", 0, 0, 10, 10}, {"Beta", 10, 0, 20, 30}, {"gamma", 0, 40, 5, 5}};
    r.setSections(records, 3);
    // The first two arguments give the size 64x128, as the max UV values below confirm.
    r.initCommon(64, 128, 1, 2, 1, 0);
    EXPECT_EQ(r.findSectionForFile("ALPHA"), 0);
    EXPECT_EQ(r.findSectionForFile("beta"), 1);
    EXPECT_EQ(r.findSectionForFile("Gamma"), 2);
    EXPECT_EQ(r.findSectionForFile("delta"), -1);
    EXPECT_EQ(r.findSectionForFile(""), -1);

    Texture texture(&r, 0);
    EXPECT_EQ(texture.getMaxUV().x, 1.0f) << "not loaded yet";
    r.doneLoading();
    // Max UV is section 0's size over the texture size, 10/64 and 10/128; the extent of all
    // sections would give 30/64 across.
    EXPECT_FLOAT_EQ(texture.getMaxUV().x, 10.0f / 64.0f);
    EXPECT_FLOAT_EQ(texture.getMaxUV().y, 10.0f / 128.0f);

    TextureResource padded;
    padded.initCommon(256, 128, 1, 2, 1, 0);
    padded.imageWidth = 200;
    padded.imageHeight = 100;
    padded.doneLoading();
    Texture p(&padded, 0);
    // With no sections it is image size over texture size: 200/256 and 100/128 both equal 0.78125.
    EXPECT_FLOAT_EQ(p.getMaxUV().x, 0.78125f);
    EXPECT_FLOAT_EQ(p.getMaxUV().y, 0.78125f);

    // hasAlpha reads the resource's format when it is called, so changing the field changes the
    // answer for the same texture.
    for (TextureFormat f : {0, 3, 9, 19, 125}) {
        padded.format = f;
        EXPECT_FALSE(p.hasAlpha()) << f;
    }
    for (TextureFormat f : {1, 2, 8, 10, 18}) {
        padded.format = f;
        EXPECT_TRUE(p.hasAlpha()) << f;
    }
}

// ---------------------------------------------------------------------------
// The loading road

TEST_F(TextureTest, TextureFilesLoadThroughTheResourceSystem) {
    Block b;
    b.sections = {{"one", 0, 0, 2, 2}};
    std::string tga = Tga32(4, 4, PatternPixels(4, 4));
    std::string png;
    {
        std::vector<uint32_t> p = PatternPixels(3, 2);
        std::string path = testsupport::MakeTempDir("png") + "/p.png";
        // The 3x2 pattern goes through a real PNG file and is read back as bytes for the data
        // folder.
        ASSERT_TRUE(gpu::WritePNG(path.c_str(), p.data(), 3, 2));
        png = testsupport::ReadFile(path);
    }
    // A compressed block inside a folder, a plain TGA, and a PNG whose extension is upper case.
    startResources({{"Textures/a.qztex", Compress(b.build())}, {"Textures/b.tga", tga}, {"c.PNG", png}});

    TextureResource* a = load("Textures/a.qztex");
    ASSERT_TRUE(a->isLoaded());
    // The resource is named by its file name, without the folder.
    EXPECT_STREQ(a->getName(), "a.qztex");
    EXPECT_EQ(a->getNumSections(), 1);
    EXPECT_EQ(TexelAt(Contents(a), 4, 1, 3), Pattern(1, 3));

    TextureResource* t = load("Textures/b.tga");
    ASSERT_TRUE(t->isLoaded()) << "a plain image file is decoded, not decompressed";
    // A plain image gets one section named after its file, found ignoring case.
    EXPECT_EQ(t->findSectionForFile("B.TGA"), 0);
    EXPECT_EQ(t->format, 2);
    EXPECT_EQ(TexelAt(Contents(t), 4, 2, 1), Pattern(2, 1));

    TextureResource* c = load("c.PNG");
    ASSERT_TRUE(c->isLoaded());
    EXPECT_EQ(c->width, 3);
    EXPECT_EQ(c->height, 2);
    EXPECT_EQ(TexelAt(Contents(c), 3, 2, 1), Pattern(2, 1));

    // The same file twice is the same resource.
    Texture* again = Texture::LoadFromFile("Textures/a.qztex");
    EXPECT_EQ(again->getResource(), a);
    again->release();
    // Every load handed out a reference, so each is released.
    a->release();
    t->release();
    c->release();
}

// Each broken file ends up failed with the loader idle, and binding its texture puts the invalid
// resource on the sampler.
TEST_F(TextureTest, FilesThatFailShowTheInvalidTexture) {
    Block bad;
    bad.sections = {{"z", 0, 0, 1, 1}, {"a", 0, 0, 1, 1}};
    std::string broken = Compress(Block().build());
    // Flipping one byte in the middle of the zlib stream corrupts the compressed data.
    broken[broken.size() / 2] ^= 0x55;
    startResources({{"unsorted.qztex", Compress(bad.build())},
                    {"plain.qztex", Tga32(4, 4, PatternPixels(4, 4))},
                    {"broken.qztex", broken},
                    {"empty.tga", ""},
                    {"noise.png", "\x89PNG\r\n\x1a\n not really"}});
    Sampler* sampler = gRenderDevice->getSamplerAtLocation(0);
    for (const char* name : {"unsorted.qztex", "plain.qztex", "broken.qztex", "empty.tga", "noise.png"}) {
        Texture* texture = Texture::LoadFromFile(name);
        TextureResource* r = texture->getResource();
        // Loading may finish later, so the test waits for this resource before checking it.
        Resource_BlockUntilLoaded(r);
        EXPECT_FALSE(r->isLoaded()) << name;
        EXPECT_TRUE(r->hasFailedToLoad()) << name;
        EXPECT_FALSE(Resource_IsLoading()) << name << ": the read is over";
        texture->bind(sampler);
        EXPECT_EQ(sampler->pending, gInvalidTextureResource) << name;
        // A failed resource keeps max UV at 1.
        EXPECT_EQ(texture->getMaxUV().x, 1.0f) << name;
        texture->release();
    }

    // A file that is not there is the invalid texture itself.
    i32 before = gInvalidTexture->getReferenceCount();
    Texture* missing = Texture::LoadFromFile("nowhere.qztex");
    EXPECT_EQ(missing, gInvalidTexture);
    EXPECT_EQ(gInvalidTexture->getReferenceCount(), before + 1);
    missing->release();
}

// Loading from a shared read buffer must leave that buffer unchanged.
TEST_F(TextureTest, TheFileBufferIsLeftAsItWas) {
    // The file queue may hand over one of its shared read buffers.
    std::string packed = Compress(Block().build());
    // The capacity of 4096 is larger than the packed size, as a shared read buffer's would be.
    Data* data = Data::CreateEmpty(4096);
    std::memcpy(data->bytes, packed.data(), packed.size());
    data->size = u32(packed.size());
    u8* bytes = data->bytes;
    TextureResourceDX9* r = new TextureResourceDX9;
    r->loadFromData(data);
    EXPECT_TRUE(r->isLoaded());
    // Pointer, size, capacity and contents all match what they were before the load.
    EXPECT_EQ(data->bytes, bytes);
    EXPECT_EQ(data->size, packed.size());
    EXPECT_EQ(data->capacity, 4096u);
    EXPECT_EQ(std::memcmp(data->bytes, packed.data(), packed.size()), 0);
    r->release();
    data->release();
}
