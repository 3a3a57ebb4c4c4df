// Font files made in the tests: a writer of the .qzfnt layout with any number of
// sizes and pages (each page with a small uncompressed TGA as its texture), the
// offsets of its parts for tests that corrupt them, and a fixture with a
// recording render device, the texture shader and the resource system on the
// generated data folder.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../render/RenderTestUtil.h"
#include "../resource/ResourceTestData.h"
#include "TestSupport.h"
#include "brisvel/file/Data.h"
#include "brisvel/kernel/Log.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/text/Font.h"

namespace texttest {

using namespace brisvel;

struct TestGlyph {
    u16 code;
    u16 page;
    f32 xOffset, yOffset, width, height, advance;
    f32 u, v, uExtent, vExtent;
};

struct TestSize {
    f32 nominal, ascent, descent, lineHeight;
    std::vector<TestGlyph> glyphs;  // ascending code
};

// Where the parts of a written font lie.
struct FontLayout {
    u32 sizeRecords = 0;
    u32 pageRecords = 0;
    std::vector<u32> entries;       // per size
    std::vector<u32> glyphRecords;  // per page
    std::vector<u32> textures;      // per page
};

class Writer {
public:
    std::vector<u8> bytes;
    u32 at() const { return u32(bytes.size()); }
    void u8s(const void* p, size_t n) { bytes.insert(bytes.end(), (const u8*)p, (const u8*)p + n); }
    void u16v(u16 v) { u8s(&v, 2); }
    void i16v(i16 v) { u8s(&v, 2); }
    void u32v(u32 v) { u8s(&v, 4); }
    void f32v(f32 v) { u8s(&v, 4); }
    void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    void align4() {
        while (bytes.size() % 4) bytes.push_back(0);
    }
    void put32(u32 offset, u32 v) { std::memcpy(&bytes[offset], &v, 4); }
};

// A 32-bit uncompressed TGA, white, alpha 255 (row 0 at the top).
inline std::vector<u8> MakeTga(int w, int h) {
    Writer t;
    u8 header[18] = {};
    header[2] = 2;
    header[12] = u8(w);
    header[13] = u8(w >> 8);
    header[14] = u8(h);
    header[15] = u8(h >> 8);
    header[16] = 32;
    header[17] = 0x28;  // 8 alpha bits, top-left origin
    t.u8s(header, 18);
    for (int i = 0; i < w * h; ++i) {
        const u8 px[4] = {255, 255, 255, 255};
        t.u8s(px, 4);
    }
    return t.bytes;
}

inline std::vector<u8> BuildFont(const char* name, const std::vector<TestSize>& sizes, int numPages,
                                 FontLayout* layout = nullptr) {
    FontLayout l;
    Writer w;
    w.u8s("QFNT", 4);
    w.u32v(16);
    w.u32v(0);
    char n[32] = {};
    std::strncpy(n, name, 31);
    w.u8s(n, 32);
    w.u32v(0);
    w.u32v(u32(sizes.size()));
    w.u32v(0);
    w.u32v(u32(numPages));
    l.sizeRecords = w.at();
    w.put32(44, l.sizeRecords);
    // Each page holds the glyphs that name it, in order of the sizes.
    std::vector<std::vector<const TestGlyph*>> pageGlyphs(static_cast<size_t>(numPages));
    std::vector<std::vector<u16>> index(sizes.size());
    for (size_t s = 0; s < sizes.size(); ++s)
        for (const TestGlyph& g : sizes[s].glyphs) {
            index[s].push_back(u16(pageGlyphs[g.page].size()));
            pageGlyphs[g.page].push_back(&g);
        }
    for (const TestSize& s : sizes) {
        w.f32v(s.nominal);
        w.f32v(s.ascent);
        w.f32v(s.descent);
        w.f32v(s.lineHeight);
        w.f32v(s.nominal);
        w.u32v(0);
        w.u32v(u32(s.glyphs.size()));
    }
    l.pageRecords = w.at();
    w.put32(52, l.pageRecords);
    w.zeros(12 * size_t(numPages));
    for (size_t s = 0; s < sizes.size(); ++s) {
        l.entries.push_back(w.at());
        w.put32(l.sizeRecords + 28 * u32(s) + 20, w.at());
        for (size_t g = 0; g < sizes[s].glyphs.size(); ++g) {
            w.u16v(sizes[s].glyphs[g].code);
            w.u16v(sizes[s].glyphs[g].page);
            w.u16v(index[s][g]);
        }
        w.align4();
    }
    for (int p = 0; p < numPages; ++p) {
        l.glyphRecords.push_back(w.at());
        w.put32(l.pageRecords + 12 * u32(p), w.at());
        w.put32(l.pageRecords + 12 * u32(p) + 4, u32(pageGlyphs[p].size()));
        for (const TestGlyph* g : pageGlyphs[p]) {
            for (f32 v : {g->u, g->v, g->uExtent, g->vExtent, g->xOffset, g->yOffset, g->width, g->height, g->advance})
                w.f32v(v);
            w.u32v(g->code);
        }
    }
    for (int p = 0; p < numPages; ++p) {
        w.align4();
        const u32 base = w.at();
        l.textures.push_back(base);
        w.put32(l.pageRecords + 12 * u32(p) + 8, base);
        std::vector<u8> tga = MakeTga(16, 16);
        w.u8s("QZTX", 4);
        w.u32v(12);
        w.u32v(0);
        w.i16v(2);  // format
        w.i16v(0);
        w.i16v(16);  // width, height
        w.i16v(16);
        w.i16v(0);  // filter point
        w.i16v(0);  // wrap clamp
        w.f32v(0.0f);
        w.u32v(0);
        w.u32v(1);          // mip levels
        w.u32v(0);          // sections
        w.u32v(0);
        w.u32v(base + 48);  // locator
        w.u32v(base + 56);
        w.u32v(u32(tga.size()));
        w.u8s(tga.data(), tga.size());
    }
    w.put32(8, w.at());
    if (layout) *layout = l;
    return w.bytes;
}

// A glyph box of w x h whose advance is `advance`, placed at the baseline.
inline TestGlyph G(u16 code, f32 w, f32 h, f32 advance, u16 page = 0) {
    return TestGlyph{code, page, 0.0f, 0.0f, w, h, advance, 0.125f, 0.75f, 0.25f, 0.5f};
}

// Sizes of nominal 16, 32 and 64 (in that order), each with '?' and a few letters.
inline std::vector<TestSize> ThreeSizes() {
    std::vector<TestSize> out;
    for (f32 n : {16.0f, 32.0f, 64.0f}) {
        TestSize s{n, n * 0.75f, -n * 0.25f, n * 1.25f, {}};
        s.glyphs = {G(' ', 0, 0, n / 4), G('?', n / 2, n / 2, n / 2), G('A', n / 2, n / 2, n / 2),
                    G('M', n / 2, n / 2, n / 2)};
        out.push_back(s);
    }
    return out;
}

inline Data* DataFromBytes(const std::vector<u8>& bytes) {
    Data* d = Data::CreateEmpty(unsigned(bytes.size()));
    if (!bytes.empty()) std::memcpy(d->bytes, bytes.data(), bytes.size());
    d->size = unsigned(bytes.size());
    return d;
}

// Reads the bytes into the font as the resource road does: with an owner on the
// resource system's owner stack, so that the page textures get embedded ids.
inline void LoadBytes(FontResource* font, const std::vector<u8>& bytes) {
    AutoResourceID owner("loader", kResourceTypeFont, AutoResourceID::kDynamic);
    Data* d = DataFromBytes(bytes);
    font->loadFromData(d);
    d->release();
}

// A font (of a dynamic id with the name) read from bytes.
inline FontResource* FontFromBytes(const std::vector<u8>& bytes, const char* name = "test") {
    AutoResourceID id(name, kResourceTypeFont, AutoResourceID::kDynamic);
    FontResource* font = new FontResource(id);
    Data* d = DataFromBytes(bytes);
    font->loadFromData(d);
    d->release();
    return font;
}

// A recording render device with the texture shader, the resource system on the
// generated data folder (when there is one) and the font module.
class TextFixture : public rendertest::RecordingFixture {
protected:
    void SetUp() override {
        RecordingFixture::SetUp();
        shader = rendertest::MakeStandardShader(0);
        gTextureShader = shader;
        gRenderStats = &stats;
        ResourceConfig config;
        std::string data = testsupport::DataDir();
        haveData = !testsupport::ReadFile(data + "/package.toc").empty();
        // Without generated data the resource system runs on an empty package.
        std::string base = haveData ? data : resourcetest::MakeDataFolder("text", resourcetest::TocDir{});
        std::strcpy(config.baseDirectory, base.c_str());
        Resource_Begin(config);
        Font_Begin();
    }
    void TearDown() override {
        for (FontResource* f : loaded) f->release();
        Font_End();
        Resource_End();
        gRenderScene = nullptr;
        gRenderStats = nullptr;
        device->clearResources();
        gTextureShader = nullptr;
        shader->release();
        RecordingFixture::TearDown();
    }

    // A generated font, loaded; the fixture keeps the reference.
    FontResource* Generated(const char* name) {
        if (!haveData) return nullptr;
        FontResource* font = FontResource::LoadFromFileAsync(name);
        if (!font) return nullptr;
        Resource_BlockUntilLoaded(font);
        loaded.push_back(font);
        return font;
    }

    FontResource* Keep(FontResource* font) {
        loaded.push_back(font);
        return font;
    }

    static std::string LastLog() { return gLogManager->getLastLog(); }

    ShaderResource* shader = nullptr;
    bool haveData = false;
    std::vector<FontResource*> loaded;
};

#define REQUIRE_DATA()                                                                 \
    do {                                                                               \
        if (!haveData) GTEST_SKIP() << "no generated data folder at " << testsupport::DataDir(); \
    } while (0)

}  // namespace texttest
