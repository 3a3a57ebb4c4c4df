// Fonts: the generated fonts read back field for field, glyph lookup and its
// "?" fallback, the choice of a size for a height, the default font's references,
// names without an extension, and malformed files refused without reading
// outside them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "FontTestData.h"
#include "brisvel/file/FilePath.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Texture.h"
#include "brisvel/resource/ResourceDatabase.h"
#include "brisvel/resource/StringTableResource.h"

using namespace brisvel;
using namespace texttest;

namespace {

// An independent reader of the raw file, to compare the font against.
struct Raw {
    // Keeps the file's bytes as read from disk. The readers below copy with memcpy, so an offset
    // need not be aligned, and they take values in host byte order, which is the order the test
    // writer writes in.
    std::vector<u8> b;
    u32 u32at(u32 o) const {
        u32 v;
        std::memcpy(&v, &b[o], 4);
        return v;
    }
    u16 u16at(u32 o) const {
        u16 v;
        std::memcpy(&v, &b[o], 2);
        return v;
    }
    f32 f32at(u32 o) const {
        f32 v;
        std::memcpy(&v, &b[o], 4);
        return v;
    }
};

// Turns the file's contents into a Raw. The field test checks that the result is longer than the
// 60-byte header before it follows any offset.
Raw ReadRaw(const std::string& path) {
    std::string s = testsupport::ReadFile(path);
    return Raw{std::vector<u8>(s.begin(), s.end())};
}

// Every font test runs on the text fixture. Each one therefore gets the texture shader, the
// resource system and the font module started, and torn down afterwards.
class Fonts : public TextFixture {};

}  // namespace

TEST_F(Fonts, GeneratedFontsReadBackFieldForField) {
    REQUIRE_DATA();
    for (const char* name : {"Fonts/sourceCodePro", "Fonts/Quicksand_Book.qzfnt", "Fonts/Quicksand_Bold"}) {
        SCOPED_TRACE(name);
        FontResource* font = Generated(name);
        ASSERT_NE(font, nullptr);
        ASSERT_TRUE(font->isLoaded());
        EXPECT_TRUE(font->areAllDependenciesLoaded());
        // The resource system accepts a name without an extension, but the raw file on disk has
        // one. For example, Fonts/sourceCodePro is read as Fonts/sourceCodePro.qzfnt.
        std::string file = testsupport::DataDir() + "/" + name;
        if (!FilePath_GetExtension(name)) file += ".qzfnt";
        Raw raw = ReadRaw(file);
        // The header spans 60 bytes: the magic, the version, the total size, a 32-byte name at 12,
        // the size-record offset at 44, the size count at 48, the page-record offset at 52 and the
        // page count at 56.
        ASSERT_GT(raw.b.size(), 60u);
        ASSERT_EQ(u32(font->getNumSizes()), raw.u32at(48));
        ASSERT_EQ(u32(font->getNumPages()), raw.u32at(56));
        const u32 pageRecords = raw.u32at(52);
        for (int s = 0; s < font->getNumSizes(); ++s) {
            const FontSize* size = font->getSizeAt(s);
            // Size records are 28 bytes each: nominal, ascent, descent and line height, a second
            // nominal at 16, the entry offset at 20 and the glyph count at 24.
            const u32 rec = raw.u32at(44) + 28 * u32(s);
            EXPECT_EQ(size->nominalSize, raw.f32at(rec));
            EXPECT_EQ(size->ascent, raw.f32at(rec + 4));
            EXPECT_EQ(size->descent, raw.f32at(rec + 8));
            EXPECT_EQ(size->lineHeight, raw.f32at(rec + 12));
            ASSERT_EQ(u32(size->getNumGlyphs()), raw.u32at(rec + 24));
            const u32 entries = raw.u32at(rec + 20);
            for (int e = 0; e < size->getNumGlyphs(); ++e) {
                const GlyphEntry& entry = size->getEntryAt(e);
                // Entries are 6 bytes each: the code, the page index, and the glyph's index within
                // that page.
                const u32 at = entries + 6 * u32(e);
                ASSERT_EQ(entry.code, raw.u16at(at));
                // The entry points at a page object, so it is compared with the font's page at the
                // index the file names.
                ASSERT_EQ(entry.page, font->getPageAt(raw.u16at(at + 2)));
                // Page records are 12 bytes (glyph offset, glyph count, texture offset) and glyph
                // records are 40 bytes. For example, glyph index 2 of a page starts 80 bytes after
                // that page's glyph offset.
                const u32 g = raw.u32at(pageRecords + 12 * raw.u16at(at + 2)) + 40 * raw.u16at(at + 4);
                const Glyph* glyph = entry.glyph;
                ASSERT_EQ(glyph->u, raw.f32at(g));
                ASSERT_EQ(glyph->v, raw.f32at(g + 4));
                ASSERT_EQ(glyph->uExtent, raw.f32at(g + 8));
                ASSERT_EQ(glyph->vExtent, raw.f32at(g + 12));
                ASSERT_EQ(glyph->xOffset, raw.f32at(g + 16));
                ASSERT_EQ(glyph->yOffset, raw.f32at(g + 20));
                ASSERT_EQ(glyph->width, raw.f32at(g + 24));
                ASSERT_EQ(glyph->height, raw.f32at(g + 28));
                ASSERT_EQ(glyph->advance, raw.f32at(g + 32));
                // The glyph record stores the code in 32 bits; only the low 16 are compared.
                ASSERT_EQ(glyph->code, u16(raw.u32at(g + 36)));
                // A code that is present must resolve to this very entry, not to a copy of it.
                ASSERT_EQ(size->lookupChar(entry.code), &entry);
            }
            // Every size carries '?', and codes outside the table fall back to it.
            ASSERT_NE(size->fallback, nullptr);
            EXPECT_EQ(size->fallback->code, '?');
            // Codes 1, 0xFFFF and 0x4E2D are taken to be absent from every generated size.
            EXPECT_EQ(size->lookupChar(1), size->fallback);
            EXPECT_EQ(size->lookupChar(0xFFFF), size->fallback);
            EXPECT_EQ(size->lookupChar(0x4E2D), size->fallback);
        }
        for (int p = 0; p < font->getNumPages(); ++p) {
            GlyphPage* page = font->getPageAt(p);
            ASSERT_NE(page->getTexture(), nullptr);
            ASSERT_NE(page->getMaterial(), nullptr);
            // The third word of the page record is the texture's offset. The texture format sits
            // 12 bytes into the texture, after the magic, the version and a zero word.
            const u32 tex = raw.u32at(pageRecords + 12 * u32(p) + 8);
            EXPECT_EQ(page->getTexture()->getResource()->getFormat(), i16(raw.u16at(tex + 12)));
            EXPECT_EQ(page->getMaterial()->getBlendMode(), 1);
            ASSERT_GE(page->getMaterial()->getNumTextureSlots(), 1);
            // The page's material shows the page's own texture through the slot whose usage is
            // color.
            EXPECT_EQ(page->getMaterial()->getTextureSlotWithUsage("color")->getTexture(), page->getTexture());
        }
        // The reported usage must exceed the bare object, so the size, glyph and page tables count
        // toward it.
        EXPECT_GT(font->getMemoryUsage(kMemoryRegionMain), int(sizeof(FontResource)));
    }
}

TEST_F(Fonts, NamesWithoutAnExtensionGetQzfnt) {
    REQUIRE_DATA();
    FontResource* a = Generated("Fonts/sourceCodePro");
    // This name already ends in .qzfnt, and the test expects the same resource object as for the
    // bare name.
    FontResource* b = Generated("Fonts/sourceCodePro.qzfnt");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b) << "both names lead to the one file";
    EXPECT_STREQ(a->getName(), b->getName());
}

TEST_F(Fonts, SizeForHeightPrefersShrinkingByLessThanHalf) {
    FontResource* font = Keep(FontFromBytes(BuildFont("three", ThreeSizes(), 1)));
    ASSERT_TRUE(font->isLoaded());
    struct Case {
        f32 height;
        f32 nominal;
    } cases[] = {
        {24, 32},   // 16 would grow by half, 32 shrinks by a quarter
        {40, 32},   // 64 would shrink by more than 32 grows
        {100, 64},  // every size grows; 64 the least
        {16, 16}, {32, 32}, {64, 64},
        {8, 16},    // below the smallest
        {12, 16},   // 16 shrinks; 32 would shrink by more than half
        {20, 16},   // 16 grows by a quarter, 32 shrinks by 0.375
        {47, 64},   // 32 grows by 0.47, 64 shrinks by 0.27
    };
    // In each case the expected size is the one whose height would change by the smaller fraction.
    // For 40, 32 grows by 8/32 = 0.25 while 64 shrinks by 24/64 = 0.375. For 8, 16 shrinks by 0.5
    // and 32 by 0.75.
    for (const Case& c : cases) {
        const FontSize* size = font->getSizeForHeight(c.height);
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(size->nominalSize, c.nominal) << "height " << c.height;
    }
    // This font has a single size, of nominal 32, which must come back for any height, from far
    // below it to far above it.
    std::vector<TestSize> one = {ThreeSizes()[1]};
    FontResource* single = Keep(FontFromBytes(BuildFont("one", one, 1)));
    for (f32 h : {1.0f, 32.0f, 1000.0f}) EXPECT_EQ(single->getSizeForHeight(h)->nominalSize, 32.0f);
}

TEST_F(Fonts, LookupFindsEveryCodeAndFallsBackToQuestionMark) {
    std::vector<TestSize> sizes(1);
    sizes[0] = TestSize{16, 12, -4, 20, {}};
    // The codes are pushed in ascending order, because the checker refuses entries that are not
    // sorted by code.
    for (u16 code : {u16(' '), u16('0'), u16('?'), u16('A'), u16('z'), u16(0xE9), u16(0x20AC)})
        sizes[0].glyphs.push_back(G(code, 8, 8, 9));
    // This second size shares page 0 with the first. BuildFont places its glyphs after those of
    // size 0, at indices 7 and 8.
    TestSize noQuestion{16, 12, -4, 20, {G('A', 8, 8, 9), G('B', 8, 8, 9)}};
    sizes.push_back(noQuestion);
    FontResource* font = Keep(FontFromBytes(BuildFont("lookup", sizes, 1)));
    ASSERT_TRUE(font->isLoaded());
    const FontSize* s = font->getSizeAt(0);
    for (int i = 0; i < s->getNumGlyphs(); ++i) EXPECT_EQ(s->lookupChar(s->getEntryAt(i).code), &s->getEntryAt(i));
    // The missing codes lie below the first present code (0 and 1), between present codes ('1',
    // 'B' and 0xFF), and above the last one (0x20AD and 0xFFFF).
    for (u16 missing : {u16(0), u16(1), u16('1'), u16('B'), u16(0xFF), u16(0x20AD), u16(0xFFFF)})
        EXPECT_EQ(s->lookupChar(missing), s->fallback) << missing;
    EXPECT_EQ(s->fallback->code, '?');
    // A size without '?' has no fallback: a missing code finds nothing.
    const FontSize* bare = font->getSizeAt(1);
    EXPECT_EQ(bare->fallback, nullptr);
    EXPECT_EQ(bare->lookupChar('C'), nullptr);
    // A code the size does have is still found without any fallback.
    EXPECT_EQ(bare->lookupChar('B')->code, 'B');
}

TEST_F(Fonts, GlyphsOfSeveralPagesKeepTheirPages) {
    std::vector<TestSize> sizes(1);
    // Each glyph sits on its own page, so an entry's page index alone decides which page object it
    // points at.
    sizes[0] = TestSize{16, 12, -4, 20, {G('?', 8, 8, 9, 0), G('A', 8, 8, 9, 1), G('B', 6, 8, 7, 2)}};
    FontResource* font = Keep(FontFromBytes(BuildFont("pages", sizes, 3)));
    ASSERT_TRUE(font->isLoaded());
    ASSERT_EQ(font->getNumPages(), 3);
    const FontSize* s = font->getSizeAt(0);
    EXPECT_EQ(s->lookupChar('?')->page, font->getPageAt(0));
    EXPECT_EQ(s->lookupChar('A')->page, font->getPageAt(1));
    EXPECT_EQ(s->lookupChar('B')->page, font->getPageAt(2));
    EXPECT_EQ(s->lookupChar('B')->glyph->width, 6.0f);
    // Each page has its own material, even though all the page textures are alike.
    EXPECT_NE(font->getPageAt(1)->getMaterial(), font->getPageAt(2)->getMaterial());
}

TEST_F(Fonts, DefaultFontHoldsOneReference) {
    FontResource* a = Keep(FontFromBytes(BuildFont("a", ThreeSizes(), 1)));
    FontResource* b = Keep(FontFromBytes(BuildFont("b", ThreeSizes(), 1)));
    EXPECT_EQ(Font_GetDefaultFont(), nullptr);
    Font_SetDefaultFont(a);
    EXPECT_EQ(Font_GetDefaultFont(), a);
    // One reference belongs to the fixture (from FontFromBytes, kept by Keep); the other belongs
    // to the default.
    EXPECT_EQ(a->getReferenceCount(), 2);
    Font_SetDefaultFont(a);
    EXPECT_EQ(a->getReferenceCount(), 2) << "setting the current default changes nothing";
    Font_SetDefaultFont(b);
    // Replacing the default releases the old font and adds a reference to the new one.
    EXPECT_EQ(a->getReferenceCount(), 1);
    EXPECT_EQ(b->getReferenceCount(), 2);
    Font_SetDefaultFont(nullptr);
    // Clearing the default releases the font it held.
    EXPECT_EQ(b->getReferenceCount(), 1);
    EXPECT_EQ(Font_GetDefaultFont(), nullptr);
    Font_SetDefaultFont(a);
    Font_End();  // releases the default
    EXPECT_EQ(a->getReferenceCount(), 1);
    EXPECT_EQ(Font_GetDefaultFont(), nullptr);
    // The module is started again so that TearDown's Font_End ends a module that has begun.
    Font_Begin();
}

TEST_F(Fonts, FontModuleRegistersFontsAndStringTables) {
    ResourceTypeManager* fonts = Resource_GetTypeManager(kResourceTypeFont);
    ResourceTypeManager* strings = Resource_GetTypeManager(kResourceTypeStringTable);
    ASSERT_NE(fonts, nullptr);
    ASSERT_NE(strings, nullptr);
    EXPECT_TRUE(fonts->hasExtension("qzfnt"));
    EXPECT_TRUE(strings->hasExtension("qzstring"));
    // Ending the font module removes both type managers it registered.
    Font_End();
    EXPECT_EQ(Resource_GetTypeManager(kResourceTypeFont), nullptr);
    EXPECT_EQ(Resource_GetTypeManager(kResourceTypeStringTable), nullptr);
    // This restarts the module for TearDown, as in the default-font test.
    Font_Begin();
}

TEST_F(Fonts, CreateFromDataSharesFontsByName) {
    std::vector<u8> bytes = BuildFont("inmemory", ThreeSizes(), 1);
    // Fonts in memory are embedded in the resource being read.
    AutoResourceID owner("owner", kResourceTypeFont, AutoResourceID::kDynamic);
    const FontData* header = reinterpret_cast<const FontData*>(bytes.data());
    // The header and the data start at the same byte here, because the font fills the whole
    // buffer.
    FontResource* a = FontResource::CreateFromData(header, bytes.data(), u32(bytes.size()));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isLoaded());
    EXPECT_STREQ(a->getName(), "inmemory");
    // Read again as a new parse of its owner does (the embedded ids come out in
    // the same order): the font of that name is shared.
    Resource_GetDatabase()->getEntryForID(owner)->cursor = 0;
    FontResource* b = FontResource::CreateFromData(header, bytes.data(), u32(bytes.size()));
    EXPECT_EQ(a, b);
    // a and b are one object: the second call added a reference instead of making a new font.
    EXPECT_EQ(a->getReferenceCount(), 2);
    b->release();
    // Data shorter than the offsets say are refused.
    EXPECT_EQ(FontResource::CreateFromData(header, bytes.data(), u32(bytes.size()) - 1), nullptr);
    // 30 bytes do not even hold the 60-byte header.
    EXPECT_EQ(FontResource::CreateFromData(header, bytes.data(), 30), nullptr);
    a->release();
    // An id that an owner's earlier parse gave to another kind of resource is
    // not taken for a font.
    AutoResourceID other("other", kResourceTypeFont, AutoResourceID::kDynamic);
    StringTableResource* table;
    {
        AutoResourceID id("strings", kResourceTypeStringTable, AutoResourceID::kEmbedded);
        table = new StringTableResource(id);
    }
    // With the cursor back at 0, the font gets the id that the string table already holds, so
    // CreateFromData must return null.
    Resource_GetDatabase()->getEntryForID(other)->cursor = 0;
    EXPECT_EQ(FontResource::CreateFromData(header, bytes.data(), u32(bytes.size())), nullptr);
    table->release();
}

TEST_F(Fonts, VersionMismatchStopsTheProgram) {
    std::vector<u8> bytes = BuildFont("v", ThreeSizes(), 1);
    // Byte 4 is the low byte of the version word, which BuildFont writes as 16.
    bytes[4] = 17;
    // Keep lets TearDown release the font even though loading panics.
    FontResource* font = Keep(new FontResource(0));
    Data* data = DataFromBytes(bytes);
    std::string message;
    // CatchPanic reports whether the call panicked and hands back the panic's message.
    EXPECT_TRUE(testsupport::CatchPanic([&] { font->loadFromData(data); }, &message));
    EXPECT_EQ(message, "FontResource: version mismatch (17 != 16)");
    data->release();
}

TEST_F(Fonts, MalformedFontsAreRefused) {
    std::vector<TestSize> sizes = ThreeSizes();
    // The 'A' of the 32 size moves to page 1. Page 1 then holds exactly one glyph, and page 0
    // holds the other eleven.
    sizes[1].glyphs[2].page = 1;  // two pages
    FontLayout l;
    const std::vector<u8> good = BuildFont("bad", sizes, 2, &l);
    // The unchanged font must pass, so each refusal below comes from its one change.
    ASSERT_TRUE(FontResource::CheckData(good.data(), u32(good.size()), nullptr));
    const u32 end = u32(good.size());
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    auto put32 = [](std::vector<u8>& b, u32 at, u32 v) { std::memcpy(&b[at], &v, 4); };
    auto put16 = [](std::vector<u8>& b, u32 at, u16 v) { std::memcpy(&b[at], &v, 2); };
    // Some values are chosen for overflow. 0x2AAAAAAB entries of 6 bytes make 0x100000002 bytes,
    // which is just 2 in 32 bits. 0x8000 as a 16-bit height and 0xFFFFFFFF or 0x80000000 as 32-bit
    // counts read as negative.
    auto putf = [](std::vector<u8>& b, u32 at, f32 v) { std::memcpy(&b[at], &v, 4); };
    // Each case changes one field of the good font and names the reason CheckData must give.
    // Texture offsets follow BuildFont: version +4, format +12, width +16, height +18, mip count
    // +32, section offset +36 and count +40, locator +44, and the locator's image offset and size
    // at +48 and +52. The short-page case sets the index of size 1's third entry, its 'A' on page
    // 1, to 1, although page 1 holds only index 0.
    struct Case {
        const char* what;
        std::function<void(std::vector<u8>&)> change;
        const char* reason;
    } cases[] = {
        {"cut inside the header", [](std::vector<u8>& b) { b.resize(40); }, "the file is shorter than its header"},
        {"name without NUL", [](std::vector<u8>& b) { std::memset(&b[12], 'x', 32); }, "the font name is not terminated"},
        {"no sizes", [&](std::vector<u8>& b) { put32(b, 48, 0); }, "the font has no sizes"},
        {"size count too large", [&](std::vector<u8>& b) { put32(b, 48, 100000); }, "the size records lie outside the file"},
        {"size offset at the end", [&](std::vector<u8>& b) { put32(b, 44, end - 20); }, "the size records lie outside the file"},
        {"page count wraps 32 bits", [&](std::vector<u8>& b) { put32(b, 56, 0xFFFFFFFFu); }, "the page records lie outside the file"},
        {"glyph records beyond", [&](std::vector<u8>& b) { put32(b, l.pageRecords + 4, 0x10000000u); }, "a page's glyph records lie outside the file"},
        {"glyph record offset beyond", [&](std::vector<u8>& b) { put32(b, l.pageRecords + 12, end); }, "a page's glyph records lie outside the file"},
        {"glyph value NaN", [&](std::vector<u8>& b) { putf(b, l.glyphRecords[0] + 24, nan); }, "a glyph record holds a value that is not a finite number"},
        {"texture beyond", [&](std::vector<u8>& b) { put32(b, l.pageRecords + 8, (end - 8) & ~3u); }, "a page's texture data lies outside the file"},
        {"texture misaligned", [&](std::vector<u8>& b) { put32(b, l.pageRecords + 8, l.textures[0] + 2); }, "a page's texture data is not 4-byte aligned"},
        {"texture version", [&](std::vector<u8>& b) { put32(b, l.textures[1] + 4, 11); }, "a page's texture data is not of version 12"},
        {"texture width 0", [&](std::vector<u8>& b) { put16(b, l.textures[0] + 16, 0); }, "a page's texture has no size"},
        {"texture height negative", [&](std::vector<u8>& b) { put16(b, l.textures[0] + 18, 0x8000); }, "a page's texture has no size"},
        {"mip levels negative", [&](std::vector<u8>& b) { put32(b, l.textures[0] + 32, 0xFFFFFFFFu); }, "a page's texture has a negative mip level count"},
        {"sections beyond", [&](std::vector<u8>& b) { put32(b, l.textures[0] + 36, end - 50); put32(b, l.textures[0] + 40, 2); }, "a page's texture sections lie outside the file"},
        {"section count negative", [&](std::vector<u8>& b) { put32(b, l.textures[0] + 40, 0x80000000u); }, "a page's texture has a negative section count"},
        {"image locator beyond", [&](std::vector<u8>& b) { put32(b, l.textures[0] + 44, end - 4); }, "a page's texture image locator lies outside the file"},
        {"image size beyond", [&](std::vector<u8>& b) { put32(b, l.textures[1] + 52, 0x7FFFFFFFu); }, "a page's texture image lies outside the file"},
        {"image offset beyond", [&](std::vector<u8>& b) { put32(b, l.textures[0] + 48, end); }, "a page's texture image lies outside the file"},
        {"empty image", [&](std::vector<u8>& b) { put32(b, l.textures[0] + 52, 0); }, "a page's texture image lies outside the file"},
        {"ascent NaN", [&](std::vector<u8>& b) { putf(b, l.sizeRecords + 28 + 4, nan); }, "a size record holds a value that is not a finite number"},
        {"nominal size 0", [&](std::vector<u8>& b) { putf(b, l.sizeRecords + 56, 0.0f); }, "a size record has no positive nominal size"},
        {"entries beyond", [&](std::vector<u8>& b) { put32(b, l.sizeRecords + 28 + 24, 0x2AAAAAABu); }, "a size's glyph entries lie outside the file"},
        {"entry names page 2", [&](std::vector<u8>& b) { put16(b, l.entries[2] + 2, 2); }, "a glyph entry names a page the font does not have"},
        {"entry names glyph 999", [&](std::vector<u8>& b) { put16(b, l.entries[0] + 4, 999); }, "a glyph entry names a glyph its page does not have"},
        {"entry glyph on the short page", [&](std::vector<u8>& b) { put16(b, l.entries[1] + 2 * 6 + 4, 1); }, "a glyph entry names a glyph its page does not have"},
        {"entries unsorted", [&](std::vector<u8>& b) { put16(b, l.entries[0], 'Z'); }, "a size's glyph entries are not sorted by code"},
        // Refused by the texture reader's own checks.
        {"unknown texture format", [&](std::vector<u8>& b) { put16(b, l.textures[1] + 12, 99); }, "unknown texture format"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so no change carries over into the next case.
        std::vector<u8> bad = good;
        c.change(bad);
        // CheckData writes its reason through this pointer when it refuses.
        const char* reason = nullptr;
        EXPECT_FALSE(FontResource::CheckData(bad.data(), u32(bad.size()), &reason)) << c.what;
        EXPECT_STREQ(reason, c.reason) << c.what;
        // Loaded through the resource road's entry point: refused, empty, not loaded.
        FontResource* font = Keep(FontFromBytes(bad));
        EXPECT_FALSE(font->isLoaded()) << c.what;
        EXPECT_EQ(font->getNumSizes(), 0) << c.what;
        EXPECT_EQ(font->getNumPages(), 0) << c.what;
        // With no sizes, no size can be found for any height.
        EXPECT_EQ(font->getSizeForHeight(20), nullptr) << c.what;
        EXPECT_EQ(LastLog(), std::string("FontResource: invalid font test: ") + c.reason) << c.what;
    }
}

TEST_F(Fonts, EveryCutOfAGeneratedFontIsRefused) {
    REQUIRE_DATA();
    std::string whole = testsupport::ReadFile(testsupport::DataDir() + "/Fonts/sourceCodePro.qzfnt");
    ASSERT_FALSE(whole.empty());
    const std::vector<u8> bytes(whole.begin(), whole.end());
    ASSERT_TRUE(FontResource::CheckData(bytes.data(), u32(bytes.size()), nullptr));
    // The page's image is the last part the font needs (padding may follow it).
    u32 page, texture, locator, image, imageSize;
    // This walks to page 0's image: the page-record offset at 52, the texture offset 8 bytes into
    // the page record, the texture's locator at +44, and there the image offset and its size.
    std::memcpy(&page, &bytes[52], 4);
    std::memcpy(&texture, &bytes[page + 8], 4);
    std::memcpy(&locator, &bytes[texture + 44], 4);
    std::memcpy(&image, &bytes[locator], 4);
    std::memcpy(&imageSize, &bytes[locator + 4], 4);
    // Any shorter cut leaves at least the last byte of the image outside the data.
    const size_t needed = size_t(image) + imageSize;
    ASSERT_LE(needed, bytes.size());
    // A copy of exactly the cut length, so that any read beyond it is caught.
    for (size_t cut = 0; cut < needed; cut += cut < 4096 ? 1 : 997) {
        Data* data = Data::CreateEmpty(unsigned(cut));
        // A zero-length cut copies nothing.
        if (cut) std::memcpy(data->bytes, bytes.data(), cut);
        data->size = unsigned(cut);
        ASSERT_FALSE(FontResource::CheckData(data->bytes, data->size, nullptr)) << cut;
        data->release();
    }
    // A null pointer must be refused whatever size comes with it.
    EXPECT_FALSE(FontResource::CheckData(nullptr, 100, nullptr));
}

TEST_F(Fonts, PagesWhoseImageCannotBeReadShowTheInvalidTexture) {
    TextureResourceDX9* stripes = TextureResourceDX9::CreateNullTexture();
    // The invalid texture is built from a null texture resource, and the test drops its own
    // reference to that resource at once.
    gInvalidTexture = Texture::LoadFromResource(stripes, 0);
    stripes->release();
    FontLayout l;
    std::vector<u8> bytes = BuildFont("broken", ThreeSizes(), 1, &l);
    u32 image;
    std::memcpy(&image, &bytes[l.textures[0] + 48], 4);
    // Byte 2 of a TGA header is its image type, which MakeTga sets to 2. CheckData passes the font
    // anyway, so it does not decode the image.
    bytes[image + 2] = 99;  // no TGA image type
    ASSERT_TRUE(FontResource::CheckData(bytes.data(), u32(bytes.size()), nullptr));
    FontResource* font = Keep(FontFromBytes(bytes));
    EXPECT_TRUE(font->isLoaded()) << "the glyphs still measure";
    EXPECT_EQ(font->getPageAt(0)->getTexture(), gInvalidTexture);
    EXPECT_EQ(gInvalidTexture->getReferenceCount(), 3) << "ours, the page's and its material's";
    // Releasing the font drops the references held by its page and the page's material.
    SafeRelease(loaded.back());
    loaded.pop_back();
    EXPECT_EQ(gInvalidTexture->getReferenceCount(), 1);
    SafeRelease(gInvalidTexture);
}
