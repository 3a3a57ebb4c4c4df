// Sprite frames drawn on a real device, read back pixel by pixel: plain,
// flipped, turned, scaled, batched (across mesh splits and other drawing) and
// whole-texture material draws all put each texel on the pixel it belongs to.
#include "BatchDraw.h"
#include "BrisvelHelper.h"
#include "ScreenTestUtil.h"
#include "SpriteSheet.h"
#include "TextureDraw.h"
#include "common/sprites/SpriteTestUtil.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Shader.h"
#include "brisvel/render/Texture.h"

using namespace brisvel;
using screentest::Screen;

namespace {

// The window is 128x96 pixels and the test texture is 8x8 texels, small enough to check every
// pixel of interest one by one.
const int kW = 128, kH = 96, kTex = 8;
// The 0.5 grey that draw() clears to is expected to read back as 0x7F in each channel.
const u32 kClear = 0x7F7F7F;

// The red channel grows by 30 per column and green by 30 per row, so each texel in the frame's
// region has its own colour; for example, texel (2, 1) gives red 0x50, green 0x2D and blue 0x96.
u32 Texel(int x, int y) {
    return 0xFF000000u | u32(20 + 30 * x) << 16 | u32(15 + 30 * y) << 8 | u32(200 - 20 * x - 10 * y);
}

class SpritePixels : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!screen.open(kW, kH, nullptr, &why)) GTEST_SKIP() << why;
        // Point sampling, so magnified and turned texels stay exact.
        texture = testsupport::MakeTexture(screen.device->getDevice(), kTex, kTex, Texel, 0);
        ASSERT_NE(texture, nullptr);
        material = Material::CreateFromTexture(texture, 1);
        // Zeroing the record first leaves the copied name terminated and every field not set below
        // at zero.
        std::memset(&record, 0, sizeof record);
        std::strcpy(record.name, "piece");
        // The frame covers texels x 2..4 and y 1..2 (3x2). Its offset of (1, 1) puts the first
        // texel one pixel right of and below the draw point, so a draw at (10, 10) fills pixels
        // 11..13 by 11..12.
        record.x = 2;
        record.y = 1;
        record.width = 3;
        record.height = 2;
        record.offsetX = 1;
        record.offsetY = 1;
        // The record is a fixture member, so its address stays valid for the frame's whole life.
        frame = new SpriteFrame(&record, texture);
        frame->setMaterial(material);
    }
    void TearDown() override {
        // The frame goes first, then the material, then the texture, and only then the device that
        // owns them.
        delete frame;
        SafeRelease(material);
        SafeRelease(texture);
        screen.close();
    }

    // Draws into the back buffer through a y-down scene of the window's size.
    template <typename F>
    std::vector<u32> draw(F body) {
        // This draws straight into the display's back buffer with no offscreen canvas, so
        // readBack() shows the scene's pixels unscaled.
        EXPECT_TRUE(Render_BeginFrame());
        RenderDisplayWinDX9* display = screen.device->getDisplay();
        gRenderDevice->setRenderTarget(0, display->getRenderTarget());
        gRenderDevice->setDepthStencil(nullptr);
        gRenderDevice->setViewport(0, 0, kW, kH);
        gRenderDevice->setClearColor(RealColor{0.5f, 0.5f, 0.5f, 1.0f});
        gRenderDevice->clear(kRenderLayerColor);
        RenderScene scene;
        testsupport::BeginPixelScene(scene, kW, kH);
        body();
        scene.endScene();
        Render_EndFrame();
        return screen.readBack();
    }

    // The frame's texel (i, j) (0 <= i < 3, 0 <= j < 2), with flips.
    static u32 FrameTexel(int i, int j, int flip = 0) {
        // Flip bit 1 mirrors the column (i 0 and 2 swap) and bit 2 mirrors the row. Adding the
        // record origin (2, 1) maps back to the texture, so (0, 0) with flip 1 is Texel(4, 1).
        if (flip & 1) i = 2 - i;
        if (flip & 2) j = 1 - j;
        return Texel(2 + i, 1 + j) & 0xFFFFFF;
    }

    // Every texel of the frame drawn at (x, y) with the flip, and a clear ring.
    void expectFrameAt(const std::vector<u32>& p, int x, int y, int flip) {
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(screen.at(p, x + 1 + i, y + 1 + j), FrameTexel(i, j, flip))
                    << "texel " << i << "," << j << " of the frame at " << x << "," << y << " flip " << flip;
        // The four pixels just left of, right of, above and below the frame's texels must keep the
        // clear colour, which catches a frame that lands one pixel off.
        EXPECT_EQ(screen.at(p, x, y + 1), kClear);
        EXPECT_EQ(screen.at(p, x + 4, y + 1), kClear);
        EXPECT_EQ(screen.at(p, x + 1, y), kClear);
        EXPECT_EQ(screen.at(p, x + 1, y + 3), kClear);
    }

    Screen screen;
    Texture* texture = nullptr;
    Material* material = nullptr;
    SpriteRecord record;
    SpriteFrame* frame = nullptr;
};

}  // namespace

TEST_F(SpritePixels, FramesLandOnTheirPixelsPlainAndFlipped) {
    std::vector<u32> p = draw([&] {
        // The draws are 20 pixels apart, so the frames and their clear rings never overlap. The
        // flip order matches the bit values 0 to 3 used in the checks below.
        TextureDraw::Draw(frame, 10.f, 10.f, 0.f, 1.0f, TextureDraw::kFlipNone);
        TextureDraw::Draw(frame, 30.f, 10.f, 0.f, 1.0f, TextureDraw::kFlipHorizontal);
        TextureDraw::Draw(frame, 50.f, 10.f, 0.f, 1.0f, TextureDraw::kFlipVertical);
        TextureDraw::Draw(frame, 70.f, 10.f, 0.f, 1.0f, TextureDraw::kFlipBoth);
    });
    screen.keep(p, "sprites_flips.png");
    expectFrameAt(p, 10, 10, 0);
    expectFrameAt(p, 30, 10, 1);
    expectFrameAt(p, 50, 10, 2);
    expectFrameAt(p, 70, 10, 3);
}

TEST_F(SpritePixels, TurnedAndScaledFramesLandWhereTheyShould) {
    std::vector<u32> p = draw([&] {
        // A quarter turn clockwise about the first corner.
        TextureDraw::DrawOptions turned = spritetest::FrameOptions(frame, 20, 40, 3, 2);
        // A quarter turn in a y-down scene sends the frame's 3 columns down rows 40..42 and its 2
        // rows left into columns 19 and 18, so texel (i, j) lands at (19 - j, 40 + i).
        turned.rotation = 1.5707964f;
        TextureDraw::Draw(&turned);
        // Twice the size: every texel covers 2 x 2 pixels.
        TextureDraw::DrawOptions scaled = spritetest::FrameOptions(frame, 60, 40, 6, 4);
        TextureDraw::Draw(&scaled);
    });
    screen.keep(p, "sprites_turned.png");
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(screen.at(p, 19 - j, 40 + i), FrameTexel(i, j)) << "turned texel " << i << "," << j;
            for (int d = 0; d < 4; ++d)
                EXPECT_EQ(screen.at(p, 60 + 2 * i + (d & 1), 40 + 2 * j + (d >> 1)), FrameTexel(i, j))
                    << "scaled texel " << i << "," << j;
        }
    // Pixel (17, 40) lies just past the turned frame's two columns. Pixel (66, 41) lies just right
    // of the scaled frame, whose 6 pixels span 60..65.
    EXPECT_EQ(screen.at(p, 20, 40), kClear) << "nothing left where the frame was before turning";
    EXPECT_EQ(screen.at(p, 17, 40), kClear);
    EXPECT_EQ(screen.at(p, 66, 41), kClear);
}

TEST_F(SpritePixels, BatchedFramesLandLikeSingleOnes) {
    std::vector<u32> p = draw([&] {
        // Placement must match the single draws even with an unbatched draw in between and several
        // batched draws in one Begin/End.
        BatchDraw batch(2);
        batch.Begin();
        batch.Draw(frame, 10.f, 60.f, 0.f, 1.0f, TextureDraw::kFlipNone);
        batch.Draw(frame, 20.f, 60.f, 0.f, 1.0f, TextureDraw::kFlipHorizontal);
        TextureDraw::Draw(frame, 30.f, 60.f, 0.f, 1.0f, TextureDraw::kFlipVertical);  // between batched draws
        batch.Draw(frame, 40.f, 60.f, 0.f, 1.0f, TextureDraw::kFlipBoth);            // a second mesh
        TextureDraw::DrawOptions turned = spritetest::FrameOptions(frame, 60, 60, 3, 2);
        turned.rotation = 1.5707964f;
        batch.Draw(&turned);
        // A material draw uses the whole 8x8 texture with no offset, covering pixels 80..87 by
        // 60..67. The checks at (79, 60) and (88, 67) sit just outside it.
        batch.Draw(material, 80.f, 60.f, 0.f, 1.0f, TextureDraw::kFlipNone);  // the whole texture
        batch.End();
    });
    screen.keep(p, "sprites_batched.png");
    expectFrameAt(p, 10, 60, 0);
    expectFrameAt(p, 20, 60, 1);
    expectFrameAt(p, 30, 60, 2);
    expectFrameAt(p, 40, 60, 3);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(screen.at(p, 59 - j, 60 + i), FrameTexel(i, j)) << i << "," << j;
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x) EXPECT_EQ(screen.at(p, 80 + x, 60 + y), Texel(x, y) & 0xFFFFFF) << x << "," << y;
    EXPECT_EQ(screen.at(p, 79, 60), kClear);
    EXPECT_EQ(screen.at(p, 88, 67), kClear);
}

TEST_F(SpritePixels, SheetWithAShaderDrawsWithItInAlphaBlend) {
    std::string shader = std::string(Resource_GetBaseDirectory()) + "/Shaders/bloom.qzshader";
    SpriteSheet sheet("Textures/menu/loading.ssht");
    sheet.SetBlendMode(2);
    sheet.SetShader(shader.c_str());
    // Resource_Sync waits until the sheet, its texture and the shader have loaded, so the frame
    // and material lookups below see them.
    Resource_Sync();
    const SpriteFrame* word = sheet.GetSpriteFrame("loading");
    ASSERT_NE(word, nullptr);
    Material* m = sheet.GetMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(word->material, m);
    EXPECT_EQ(m->getBlendMode(), 1) << "a sheet with its own shader blends by alpha";
    // Loading the shader path again is expected to give the same resource the material holds. This
    // extra reference is released straight after the check.
    ShaderResource* bloom = static_cast<ShaderResource*>(Resource_LoadFromFile(shader.c_str()));
    EXPECT_EQ(m->getShader(), bloom);
    bloom->release();
    TextureSlot* slot = m->getTextureSlotWithUsage("color");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->getTexture(), sheet.GetResource()->GetTexture());
}

TEST_F(SpritePixels, MaterialHelperWithAPathToAnotherKindOfFileUsesTheInvalidShader) {
    std::string path = std::string(Resource_GetBaseDirectory()) + "/Textures/null.qztex";
    // The path names a texture file rather than a shader, so the material is expected to fall back
    // to gInvalidShader instead of failing.
    Material* m = Common::BrisvelHelper::CreateMaterial(gNullTexture, path.c_str(), 1, "color");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getShader(), gInvalidShader);
    m->release();
}
