// The generated data folder read by the engine's own readers, file by file
// (every file on disk, so a file the engine cannot read fails here), and the
// module shaders drawn on a real device: each reacts to the vector or colour
// its module sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "BrisvelHelper.h"
#include "DataReaders.h"
#include "GlTestSupport.h"
#include "Localization.h"
#include "SharedRender.h"
#include "SpriteSheet.h"
#include "TextureDraw.h"
#include "TestSupport.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Shader.h"
#include "brisvel/render/Texture.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/resource/StringTableResource.h"
#include "brisvel/text/Font.h"
#include "platform/sound/SoundInternal.h"

using namespace brisvel;
using namespace datacheck;
namespace fs = std::filesystem;

namespace {

// Joins a path relative to the generated data folder; SetUp uses it to probe package.toc.
std::string Data(const std::string& rel) { return testsupport::DataDir() + "/" + rel; }

// A device, the resources on the data folder and the shared render services
// (which register every type the data holds).
class Engine : public ::testing::Test {
protected:
    // A missing data folder or a device that won't open skips the test rather than failing it.
    // Render::Init runs after the resources start and before any test loads data, and the existing
    // comment says it registers every type the data holds.
    void SetUp() override {
        if (!fs::is_regular_file(Data("package.toc"))) GTEST_SKIP() << "no generated data folder";
        std::string why;
        if (!gl.open("data", 320, 180, &why, KernelConfig(), kTextureFormatDisplay)) GTEST_SKIP() << why;
        gl.startResources();
        Common::Render::Init();
        Resource_Sync();
    }
    void TearDown() override {
        // When SetUp skipped before the device opened, there is no device and nothing to shut
        // down.
        if (!gl.device) return;
        Common::Render::Shutdown();
        gl.close();
    }
    testsupport::GLRenderDevice gl;
};

// What the generator wrote, read from the bytes alone.
std::map<std::string, std::pair<int, int>> SheetRects(const Blob& b, std::string* texture) {
    // The layout is read straight from the bytes: the texture name is 64 bytes at offset 4, the
    // record count is at 68, and 100-byte records start at 72. Each record holds a 64-byte name,
    // then x at +64 and y at +68; record 2 starts at 272, with x at 336. A file shorter than its
    // count yields fewer rects.
    std::map<std::string, std::pair<int, int>> rects;  // name -> (x, y)
    *texture = b.name(4, 64);
    uint32_t n = b.u32(68);
    for (uint32_t i = 0; i < n && b.has(72 + 100 * i, 100); ++i) {
        size_t r = 72 + 100 * i;
        rects[b.name(r, 64)] = {b.i32(r + 64), b.i32(r + 68)};
    }
    return rects;
}

}  // namespace

// Every regular file under the data folder is read back through the engine's own reader and
// checked against values read from its raw bytes. Any extension not handled below fails the test.
TEST_F(Engine, EveryGeneratedFileReadsBackThroughTheEngine) {
    std::set<std::string> kinds;
    for (auto& e : fs::recursive_directory_iterator(testsupport::DataDir())) {
        if (!e.is_regular_file()) continue;
        const std::string rel = fs::relative(e.path(), testsupport::DataDir()).generic_string();
        const std::string ext = e.path().extension().string();
        if (rel == "package.toc") continue;  // read by Resource_Begin above
        SCOPED_TRACE(rel);
        // The extension is recorded before dispatch, so the check after the loop can require that
        // each expected kind was seen at least once.
        kinds.insert(ext);
        const Blob bytes = Load(e.path().string());

        if (ext == ".qztex") {
            bool ok = false;
            datacheck::TextureData header;
            // The inflated bytes give the header whose width and height the engine's texture must
            // match.
            ASSERT_EQ(ReadTextureData(Inflate(bytes, &ok), 0, &header), "");
            Resource* r = Resource_LoadFromFileAsync(rel.c_str());
            Resource_BlockUntilLoaded(r);
            ASSERT_TRUE(r && r->isLoaded());
            ASSERT_EQ(r->getType(), unsigned(kResourceTypeTexture));
            TextureResource* t = static_cast<TextureResource*>(r);
            EXPECT_EQ(t->getWidth(), header.width);
            EXPECT_EQ(t->getHeight(), header.height);
            r->release();
        } else if (ext == ".ssht") {
            std::string textureName;
            auto rects = SheetRects(bytes, &textureName);
            SpriteSheet sheet(rel.c_str());
            ASSERT_NE(sheet.GetResource(), nullptr);
            // The sheet's resource must be synced before its load state and frames can be checked.
            Resource_Sync();
            ASSERT_TRUE(sheet.GetResource()->isLoaded());
            // A sheet depends on the texture named in its header, which SheetRects has just read.
            EXPECT_TRUE(sheet.GetResource()->areAllDependenciesLoaded()) << "its texture Textures/" << textureName;
            EXPECT_EQ(sheet.GetResource()->GetFrameCount(), int(rects.size()));
            EXPECT_NE(sheet.GetMaterial(), nullptr);
            // Every record's name must resolve to a frame with the same x and y, sharing the
            // sheet's single material.
            for (const auto& kv : rects) {
                const SpriteFrame* f = sheet.GetSpriteFrame(kv.first.c_str());
                ASSERT_NE(f, nullptr) << kv.first;
                EXPECT_EQ(f->record->x, kv.second.first) << kv.first;
                EXPECT_EQ(f->record->y, kv.second.second) << kv.first;
                EXPECT_EQ(f->material, sheet.GetMaterial());
                EXPECT_GT(TextureDraw::TextureSize(f).x, 0.0f) << "the frame's texture is known";
            }
        } else if (ext == ".qzfnt") {
            FontResource* font = FontResource::LoadFromFileAsync(rel.c_str());
            ASSERT_NE(font, nullptr);
            Resource_BlockUntilLoaded(font);
            ASSERT_TRUE(font->isLoaded());
            // The size count is a u32 at offset 48. The size table starts at the offset held at
            // 44, with 28-byte entries that begin with the nominal size as a float; size 2 sits 56
            // bytes into the table.
            ASSERT_EQ(font->getNumSizes(), int(bytes.u32(48)));
            EXPECT_EQ(font->getNumPages(), 1);
            for (int s = 0; s < font->getNumSizes(); ++s) {
                const FontSize* size = font->getSizeAt(s);
                EXPECT_EQ(size->nominalSize, bytes.f32(bytes.u32(44) + 28 * size_t(s)));
                ASSERT_NE(size->fallback, nullptr) << "'?' stands in for missing glyphs";
                EXPECT_EQ(size->fallback->code, '?');
                const GlyphEntry* a = size->lookupChar('A');
                ASSERT_NE(a, nullptr);
                EXPECT_EQ(a->code, 'A');
                // A lookup of 0x263A is expected to return the '?' fallback entry.
                EXPECT_EQ(size->lookupChar(0x263A)->code, '?');
            }
            font->release();
        } else if (ext == ".qzshader") {
            // Shaders are found by their full path (the shader type's folder).
            Resource* r = Resource_LoadFromFile(e.path().string().c_str());
            ASSERT_TRUE(r && r->isLoaded());
            ASSERT_EQ(r->getType(), unsigned(kResourceTypeShader));
            ShaderResource* shader = static_cast<ShaderResource*>(r);
            // The variant count is at offset 16 and the sampler count at 24; a "color" sampler is
            // required only when there is at least one sampler.
            EXPECT_EQ(shader->getNumVariants(), int(bytes.u32(16)));
            EXPECT_EQ(shader->getNumSamplers(), int(bytes.u32(24)));
            if (bytes.u32(24) > 0) {
                EXPECT_NE(shader->getSamplerForUsage("color"), nullptr);
            }
            r->release();
        } else if (ext == ".text") {
            Resource* r = Resource_LoadFromFile(rel.c_str());
            ASSERT_TRUE(r && r->isLoaded());
            ASSERT_EQ(r->getType(), unsigned(Common::kResourceTypeText));
            auto* text = static_cast<Common::Localization::LocalizationResource*>(r);
            // The entries are 160 bytes from offset 12: a 32-byte id, then a 128-byte value. Entry
            // 1's id is at 172 and its value at 204.
            uint32_t n = bytes.u32(8);
            ASSERT_GT(n, 0u);
            for (uint32_t i = 0; i < n; ++i) {
                std::string id = bytes.name(12 + 160 * i, 32), value = bytes.name(12 + 160 * i + 32, 128);
                EXPECT_EQ(text->GetString(Common::Localization::kLanguageDefault, id.c_str()), value) << id;
            }
            r->release();
        } else if (ext == ".names") {
            Resource* r = Resource_LoadFromFile(rel.c_str());
            ASSERT_TRUE(r && r->isLoaded());
            auto* names = static_cast<Common::Names::NamesResource*>(r);
            // The name count is at offset 4, followed by 48-byte names from offset 8.
            ASSERT_EQ(names->Length(), int(bytes.u32(4)));
            for (int i = 0; i < names->Length(); ++i) EXPECT_EQ(names->GetString(i), bytes.name(8 + 48 * size_t(i), 48));
            r->release();
        } else if (ext == ".qzstring") {
            Resource* r = Resource_LoadFromFile(rel.c_str());
            ASSERT_TRUE(r && r->isLoaded());
            EXPECT_GT(static_cast<StringTableResource*>(r)->getNumStrings(), 0);
            r->release();
        } else if (ext == ".wav" || ext == ".ogg" || ext == ".mp3") {
            sound::Decoder* decoder = nullptr;
            ASSERT_EQ(sound::Decoder::Open(e.path().string().c_str(), &decoder), sound::kOk);
            // read counts frames, so the buffer holds 4096 frames of every channel.
            std::vector<float> samples(4096 * size_t(decoder->channels()));
            int64_t frames = 0, n = 0;
            while ((n = decoder->read(samples.data(), 4096)) > 0) frames += n;
            EXPECT_EQ(n, 0) << "read to the end without an error";
            // The file must hold over a hundredth of a second: at 44100 Hz, more than 441 frames.
            EXPECT_GT(frames, decoder->sampleRate() / 100);
            delete decoder;
        } else {
            ADD_FAILURE() << "a file of a kind the engine does not read";
        }
    }
    // .mp3, .names and .qzstring are checked when present but are not required.
    for (const char* kind : {".qztex", ".ssht", ".qzfnt", ".qzshader", ".text", ".wav", ".ogg"})
        EXPECT_TRUE(kinds.count(kind)) << kind;
    // Every load started above must have finished.
    EXPECT_FALSE(Resource_IsLoading());
}

// ---------------------------------------------------------------------------
// Module shaders on a real device: a 1920 x 1080 picture drawn through each
// shader into a target of the same size, then read back.

namespace {

const int kW = 1920, kH = 1080;

// Two full-size targets: Paint fills the source, and each Through call draws it through a shader
// into the output. When the base class skipped, no targets are made.
class ShaderPicture : public Engine {
protected:
    void SetUp() override {
        Engine::SetUp();
        if (IsSkipped()) return;
        source = RenderTargetDX9::CreateForTexture(kW, kH, kTextureFormatDisplayAlpha, 0);
        output = RenderTargetDX9::CreateForTexture(kW, kH, kTextureFormatDisplayAlpha, 0);
        ASSERT_TRUE(source && output);
    }
    void TearDown() override {
        // Both pointers start as nullptr, so a skipped SetUp leaves nothing to free.
        delete source;
        delete output;
        Engine::TearDown();
    }

    void Bind(RenderTargetDX9* target) {
        // Each pass draws without a depth buffer onto opaque black, so anything left unpainted
        // reads 0.
        gRenderDevice->setRenderTarget(0, target);
        gRenderDevice->setDepthStencil(nullptr);
        gRenderDevice->setViewport(0, 0, kW, kH);
        gRenderDevice->setClearColor(RealColor{0, 0, 0, 1});
        gRenderDevice->clear(kRenderLayerColor);
    }

    // Paints the source: rect colours given as (rect, colour) pairs over black.
    void Paint(std::initializer_list<std::pair<Rect, RealColor>> rects) {
        // Fills the source target with the given rects in pixel coordinates, in one frame of its
        // own.
        ASSERT_TRUE(Render_BeginFrame());
        Bind(source);
        RenderScene scene;
        testsupport::BeginPixelScene(scene, kW, kH);
        for (const auto& r : rects) Common::Render::DrawRect(r.first, r.second);
        scene.endScene();
        Render_EndFrame();
    }

    // The source drawn through the shader with the vector set on the scene
    // (and, for sprite shaders, on the material) and with the vertex colour.
    std::vector<u32> Through(const char* shader, const char* vectorName, Vector4 vector, float alpha = 1.0f,
                             Color32 diffuse = 0xFFFFFFFFu) {
        // Builds a material over the source texture with the named shader from the data folder's
        // Shaders folder. The vector is set on both the material and the scene. The whole source
        // is drawn over the whole output, and the output pixels are read back. It returns an empty
        // vector when the material cannot be made, which the tests check first.
        std::string path = testsupport::DataDir() + "/Shaders/" + shader;
        Material* m = Common::BrisvelHelper::CreateMaterial(source->getTexture(), path.c_str(), 1, "color");
        EXPECT_NE(m, nullptr);
        if (!m) return {};
        if (vectorName) m->setShaderVector(vectorName, vector);
        m->setDiffuseColor(diffuse);
        EXPECT_TRUE(Render_BeginFrame());
        Bind(output);
        RenderScene scene;
        testsupport::BeginPixelScene(scene, kW, kH);
        if (vectorName) scene.setShaderVector(vectorName, vector);
        TextureDraw::Rectangle whole{0, 0, float(kW), float(kH)};
        TextureDraw::Draw(m, &whole, 0.5f, &whole, alpha, TextureDraw::kFlipNone);
        scene.endScene();
        Render_EndFrame();
        m->release();
        return testsupport::ReadPixels(gl.device->getDevice(), output->getSurface(), kW, kH);
    }

    RenderTargetDX9* source = nullptr;
    RenderTargetDX9* output = nullptr;
};

// Channel extracts one byte. Brightness sums red, green and blue, from 0 to 765. At indexes rows
// of kW pixels and drops alpha, so (100, 100) reads element 192100.
int Channel(u32 c, int shift) { return int((c >> shift) & 0xFF); }
int Brightness(u32 c) { return Channel(c, 16) + Channel(c, 8) + Channel(c, 0); }
u32 At(const std::vector<u32>& p, int x, int y) { return p[size_t(y) * kW + size_t(x)] & 0xFFFFFF; }

}  // namespace

TEST_F(ShaderPicture, ZonqShowsTheFrameUntouchedWhenOffAndWashesItWhiteAtAFlash) {
    // The red rect covers x 800 to 1120 and y 400 to 680, so only (960, 540) is red. The rest is
    // 0.25, 0.5, 0.75, which is 0x40, 0x80, 0xBF.
    Paint({{Rect(0, 0, kW, kH), RealColor{0.25f, 0.5f, 0.75f, 1}}, {Rect(800, 400, 320, 280), RealColor{1, 0, 0, 1}}});
    // The three passes differ only in the second component of "offset".
    std::vector<u32> off = Through("zonq.qzshader", "offset", Vector4(3.0f, 110000.0f, 0, 0));
    std::vector<u32> calm = Through("zonq.qzshader", "offset", Vector4(3.0f, 7.0f, 0, 0));
    std::vector<u32> flash = Through("zonq.qzshader", "offset", Vector4(3.0f, 1.0f, 0, 0));
    ASSERT_FALSE(off.empty() || calm.empty() || flash.empty());
    for (auto xy : {std::pair<int, int>{100, 100}, {960, 540}, {1800, 1000}}) {
        u32 o = At(off, xy.first, xy.second), c = At(calm, xy.first, xy.second), f = At(flash, xy.first, xy.second);
        SCOPED_TRACE(std::to_string(xy.first) + "," + std::to_string(xy.second));
        // Off: the canvas as it is.
        u32 painted = (xy.first == 960) ? 0xFF0000u : 0x4080BFu;
        // Each channel of the "off" picture must be within 2 of what was painted.
        for (int s : {16, 8, 0}) EXPECT_NEAR(Channel(o, s), Channel(painted, s), 2);
        // No flash: the same picture, lightly shaded.
        for (int s : {16, 8, 0}) EXPECT_NEAR(Channel(c, s), Channel(painted, s), 40);
        // A full flash washes towards white.
        EXPECT_GT(Brightness(f), Brightness(c) + 250);
    }
}

TEST_F(ShaderPicture, BloomGlowsAroundBrightPartsAndBreathesWithTime) {
    // The white block spans x 900 to 1020 and y 500 to 580. Point 1025 lies 5 pixels right of it,
    // and 1300 lies far from it.
    Paint({{Rect(900, 500, 120, 80), RealColor{1, 1, 1, 1}}});
    std::vector<u32> plain = Through("texture.qzshader", nullptr, Vector4());
    std::vector<u32> strong = Through("bloom.qzshader", "time", Vector4(1.5707964f, 0, 0, 0));
    std::vector<u32> weak = Through("bloom.qzshader", "time", Vector4(4.712389f, 0, 0, 0));
    ASSERT_FALSE(plain.empty() || strong.empty() || weak.empty());
    EXPECT_EQ(At(plain, 1025, 540), 0u) << "beside the block the frame is black";
    EXPECT_GT(Brightness(At(strong, 1025, 540)), 30) << "the glow spills past the block";
    EXPECT_GT(Brightness(At(strong, 1025, 540)), Brightness(At(weak, 1025, 540)));
    EXPECT_EQ(At(strong, 1300, 540), 0u) << "dark parts far away stay dark";
    EXPECT_EQ(At(strong, 960, 540), 0xFFFFFFu);
}

TEST_F(ShaderPicture, SpriteShadersUseTheirTimeAndColours) {
    // The top-left 200x200 square is grey and the rest is white, so (100, 100) samples grey and
    // (960, 540) samples white.
    Paint({{Rect(0, 0, kW, kH), RealColor{1, 1, 1, 1}}, {Rect(0, 0, 200, 200), RealColor{0.5f, 0.5f, 0.5f, 1}}});
    // The scroller's letters: a rainbow that runs with "time".
    std::vector<u32> a = Through("cracktro.qzshader", "time", Vector4(0, 0, 0, 0));
    std::vector<u32> b = Through("cracktro.qzshader", "time", Vector4(0.2f, 0, 0, 0));
    ASSERT_FALSE(a.empty() || b.empty());
    EXPECT_NE(At(a, 960, 540), At(b, 960, 540));
    EXPECT_NE(At(a, 960, 540), At(a, 1110, 540)) << "the colours run along the screen";
    // The scroller's background: a plasma of its own that moves with "time".
    a = Through("cracktrobg.qzshader", "time", Vector4(0, 0, 0, 0));
    b = Through("cracktrobg.qzshader", "time", Vector4(2, 0, 0, 0));
    EXPECT_NE(At(a, 960, 540), At(b, 960, 540));
    EXPECT_LT(Brightness(At(a, 960, 540)), 3 * 200) << "deep colours, not the white texture";
    // Drossifax's flash: the sprite's shape in plain white.
    a = Through("drxwhite.qzshader", nullptr, Vector4());
    EXPECT_EQ(At(a, 100, 100), 0xFFFFFFu) << "grey turns white";
    // Flicker: steady at time 0, dimmed in the second half of each twelfth.
    a = Through("flicker.qzshader", "time", Vector4(0, 0, 0, 0));
    b = Through("flicker.qzshader", "time", Vector4(0.05f, 0, 0, 0));
    EXPECT_EQ(At(a, 960, 540), 0xFFFFFFu);
    EXPECT_LT(Brightness(At(b, 960, 540)), 3 * 180);
    // Skelvanti's bodies: white diffuse leaves them, a red-leaning one tints them.
    a = Through("kvtshader.qzshader", nullptr, Vector4(), 1.0f, 0xFFFFFFFFu);
    b = Through("kvtshader.qzshader", nullptr, Vector4(), 1.0f, 0xFFFF8080u);
    // With white diffuse, each channel keeps the painted grey of 0.5, about 0x80.
    for (int shift : {16, 8, 0}) EXPECT_NEAR(Channel(At(a, 100, 100), shift), 0x80, 2);
    EXPECT_GT(Channel(At(b, 100, 100), 16), Channel(At(b, 100, 100), 8) + 30);
    // Pennet's characters: light parts take the vertex colour's hue... here
    // white, so light stays light and grey darker.
    a = Through("pennetchar.qzshader", nullptr, Vector4());
    // The white centre must be brighter than the grey corner by over 100.
    EXPECT_GT(Brightness(At(a, 960, 540)), Brightness(At(a, 100, 100)) + 100);
}
