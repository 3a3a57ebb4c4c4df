// Skelvanti's full-frame effects drawn by the real GL device and read back:
// the rainbow wipe's staggered bands, the rainbow platform and the fade.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "TestSupport.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderScene.h"
#include "games/Skelvanti/Render.h"

using namespace brisvel;

namespace {

const int kW = 1920, kH = 1080;

class SkelvantiEffects : public ::testing::Test {
protected:
    void SetUp() override {
        workingDirectory.emplace();
        // Skip before opening the window, because the render config below names textures by paths
        // relative to the working directory.
        if (!workingDirectory->HasData()) GTEST_SKIP() << "no generated data";
        std::string why;
        ASSERT_TRUE(gl.open("skelvanti effects", kW, kH, &why)) << why;
        RenderConfig config;
        config.nullTextureFile = "Textures/null.qztex";
        config.invalidTextureFile = "Textures/invalid.qztex";
        gl.startRenderModule(config, 4 << 20);
    }
    void TearDown() override {
        gl.close();
        // The working directory is reset only after the device closes, so it outlives everything
        // the render module loaded.
        workingDirectory.reset();
    }

    template <typename Fn>
    std::vector<u32> DrawFrame(Fn fn) {
        EXPECT_TRUE(Render_BeginFrame());
        gl.clearWindow({0, 0, 0, 1});
        RenderScene scene;
        testsupport::BeginPixelScene(scene, kW, kH);
        fn();
        scene.endScene();
        // The read-back happens before Render_EndFrame so it captures the frame just drawn, over
        // the black clear.
        std::vector<u32> pixels = gl.readBackBuffer();
        Render_EndFrame();
        return pixels;
    }
    // Pixels are row-major; the mask drops the top byte so results compare as 0xRRGGBB, e.g. (5,
    // 90) reads index 90 * 1920 + 5 = 172805.
    static u32 At(const std::vector<u32>& p, int x, int y) { return p[size_t(y) * kW + size_t(x)] & 0xFFFFFF; }

    testsupport::GLRenderDevice gl;
    std::optional<testsupport::DataWorkingDirectory> workingDirectory;
};

TEST_F(SkelvantiEffects, TheRainbowWipeSweepsInUpperBandsFirst) {
    std::vector<u32> p = DrawFrame([] { Skelvanti::Render::RainbowTransition(0.5f); });
    testsupport::SaveScreenshot("skelvanti", "skelvanti_rainbow_wipe.png", p, kW, kH);
    const u32 colours[6] = {0xFF0000, 0xFF9900, 0xFFFF00, 0x00FF00, 0x0000FF, 0xFF00FF};
    for (int band = 1; band <= 6; ++band) {
        // Six bands of 180 rows fill the 1080-row screen; y is each band's middle row, 90 for band
        // 1 and 990 for band 6.
        int y = 180 * (band - 1) + 90;
        int w = int(Skelvanti::Render::RainbowBandWidth(band, 0.5f));
        EXPECT_EQ(At(p, 5, y), colours[band - 1]) << band;
        EXPECT_EQ(At(p, w - 5, y), colours[band - 1]) << band;
        // A band that already reaches the right edge has no black gap after it to check.
        if (w + 5 < kW) {
            EXPECT_EQ(At(p, w + 5, y), 0u) << band;
        }
    }
    std::vector<u32> full = DrawFrame([] { Skelvanti::Render::RainbowTransition(0.9f); });
    // The bottom-right corner lies in band 6, whose colour is magenta.
    EXPECT_EQ(At(full, kW - 2, kH - 2), 0xFF00FFu) << "covered once t reaches 0.9";
}

TEST_F(SkelvantiEffects, ThePlatformAndTheFade) {
    std::vector<u32> p = DrawFrame([] {
        Skelvanti::Render::DrawRainbowPlatform(1, 600.0f, 300.0f, 500.0f, 1.0f);
        Skelvanti::Render::FadeScreen(0.5f);
    });
    testsupport::SaveScreenshot("skelvanti", "skelvanti_platform_fade.png", p, kW, kH);
    // Segment 0 takes colour 1 (orange), halved by the fade; its front face
    // lies from y 500 to 516 and x 270 onwards.
    u32 c = At(p, 300, 508);
    // Orange 0xFF9900 halved gives about 128 red and 77 green (153 / 2); the tolerance of 3 allows
    // for blending rounding.
    EXPECT_NEAR(int((c >> 16) & 0xFF), 128, 3);
    EXPECT_NEAR(int((c >> 8) & 0xFF), 77, 3);
    EXPECT_EQ(int(c & 0xFF), 0);
    // Fading black leaves it black, so untouched screen stays 0.
    EXPECT_EQ(At(p, 100, 100), 0u);
    EXPECT_EQ(At(p, 300, 530), 0u) << "nothing below the front face";
}

}  // namespace
