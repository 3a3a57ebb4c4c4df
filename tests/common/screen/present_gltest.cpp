// The canvas on the display: the presentation quad at 1280x720, 1920x1200 and
// 2560x1080, the canvas and its material across a lost device, and the
// program's own start-up, loop and shutdown showing the loading screen and
// then the module.
#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "Loading.h"
#include "MainLoop.h"
#include "ScreenTestUtil.h"
#include "SelectGame.h"
#include "SpriteSheet.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Texture.h"

using namespace brisvel;
using screentest::Screen;

namespace {

const u32 kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0;

// The canvas: red, a green band over its top tenth, a blue band over its
// bottom tenth, and a white block at the left edge of the middle.
void PaintCanvas() {
    RenderScene scene;
    testsupport::BeginPixelScene(scene, 1920, 1080);
    Common::Render::DrawRect(Rect(0, 0, 1920, 1080), RealColor{1, 0, 0, 1});
    Common::Render::DrawRect(Rect(0, 0, 1920, 108), RealColor{0, 1, 0, 1});
    Common::Render::DrawRect(Rect(0, 972, 1920, 108), RealColor{0, 0, 1, 1});
    Common::Render::DrawRect(Rect(0, 432, 192, 216), RealColor{1, 1, 1, 1});
    scene.endScene();
}

// Draws one frame of the painted canvas onto the display.
void Frame() {
    ASSERT_TRUE(Render_BeginFrame());
    ASSERT_TRUE(Program::BeginOffscreenPass());
    PaintCanvas();
    Program::PresentPass();
}

// Selects a module without a presentation shader (the launcher).
void PlainPresentation() {
    Main::SelectGame::Reset();
    Main::SelectGame::SelectNextGame(Main::SelectGame::Launcher);
    Main::SelectGame::GotoNextGame();
}

struct Size {
    int width, height;
};

class Presentation : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        std::string why;
        if (!screen.open(GetParam().width, GetParam().height, nullptr, &why)) GTEST_SKIP() << why;
        PlainPresentation();
        ASSERT_TRUE(Program::createTargets());
        Program::SetupRenderTargets();
    }
    void TearDown() override {
        screen.close();
        Main::SelectGame::Reset();
    }
    Screen screen;
};

}  // namespace

TEST_P(Presentation, PictureFillsTheWidthAtSixteenByNineCentredVertically) {
    ASSERT_NE(Program::GetTargetMaterial(), nullptr);
    EXPECT_FALSE(Program::IsUsingShader());
    Frame();
    std::vector<u32> p = screen.readBack();
    const int w = screen.width, h = screen.height;
    screen.keep(p, "present_" + std::to_string(w) + "x" + std::to_string(h) + ".png");

    const float scale = float(w) / 1920.0f;
    const float top = (float(h) - 1080.0f * scale) * 0.5f;
    // The display pixel that shows canvas point (x, y), when on the display.
    auto shows = [&](float cx, float cy, u32 colour, const char* what) {
        int x = int(std::floor(cx * scale)), y = int(std::floor(top + cy * scale));
        if (y < 0 || y >= h) return;
        EXPECT_EQ(screen.at(p, x, y), colour) << what << " at " << x << "," << y;
    };
    shows(960, 54, kGreen, "top band");
    shows(960, 540, kRed, "middle");
    shows(960, 1026, kBlue, "bottom band");
    shows(96, 540, kWhite, "block");
    shows(250, 540, kRed, "right of the block");
    shows(1900, 540, kRed, "right edge");
    shows(20, 54, kGreen, "top band, left");
    shows(1900, 1026, kBlue, "bottom band, right");

    if (top > 0.0f) {
        // Bars above and below in the clear colour.
        EXPECT_EQ(screen.at(p, w / 2, 2), kBlack);
        EXPECT_EQ(screen.at(p, w / 2, h - 3), kBlack);
        EXPECT_EQ(screen.at(p, w / 2, int(top) + 3), kGreen);
        EXPECT_EQ(screen.at(p, w / 2, h - int(top) - 4), kBlue);
    } else if (top < 0.0f) {
        // Wider than 16:9: the picture runs over the top and bottom.
        EXPECT_EQ(screen.at(p, w / 2, 0), kRed) << "the green band is above the display";
        EXPECT_EQ(screen.at(p, w / 2, h - 1), kRed) << "the blue band is below it";
    } else {
        EXPECT_EQ(screen.at(p, w / 2, 1), kGreen);
        EXPECT_EQ(screen.at(p, w / 2, h - 2), kBlue);
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, Presentation,
                         ::testing::Values(Size{1280, 720}, Size{1920, 1200}, Size{2560, 1080}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(LostDevice, CanvasAndItsMaterialAreMadeAgainOnRegain) {
    Program::WindowsSystemDelegate delegate;
    Screen screen;
    std::string why;
    if (!screen.open(640, 360, &delegate, &why)) GTEST_SKIP() << why;
    PlainPresentation();
    ASSERT_TRUE(Program::createTargets());
    Program::SetupRenderTargets();
    Frame();

    screen.device->setLost();
    EXPECT_EQ(Program::GetIntermediateTarget(), nullptr);
    EXPECT_EQ(Program::GetTargetMaterial(), nullptr) << "no material on a canvas that is gone";
    EXPECT_FALSE(Program::BeginOffscreenPass()) << "nothing is drawn without a canvas";

    // The next frame resets the device, which brings the canvas back.
    Frame();
    RenderTarget* target = Program::GetIntermediateTarget();
    ASSERT_NE(target, nullptr);
    Material* material = Program::GetTargetMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->getTextureSlotAt(0)->getTexture(), static_cast<RenderTargetDX9*>(target)->getTexture())
        << "the material shows the new canvas";
    std::vector<u32> p = screen.readBack();
    EXPECT_EQ(screen.at(p, 320, 180), kRed);
    EXPECT_EQ(screen.at(p, 320, 10), kGreen);
    screen.close();
    Main::SelectGame::Reset();
}

namespace {

// A module that asks for a sheet in Begin (so the loop shows the loading
// screen) and paints the canvas teal once it runs.
int sLoadCompletes = 0, sUpdates = 0, sDraws = 0;
SpriteSheet* sSheet = nullptr;
void LoaderBegin() { sSheet = new SpriteSheet("Textures/zonq/sprites.ssht"); }
void LoaderEnd() {
    delete sSheet;
    sSheet = nullptr;
}
bool LoaderUpdate() {
    ++sUpdates;
    return false;
}
void LoaderLoadComplete() { ++sLoadCompletes; }
void LoaderDraw() {
    ++sDraws;
    RenderScene scene;
    testsupport::BeginPixelScene(scene, 1920, 1080);
    Common::Render::DrawRect(Rect(0, 0, 1920, 1080), RealColor{0, 0.5f, 0.5f, 1});
    scene.endScene();
}

}  // namespace

TEST(ProgramRun, StartsShowsTheLoadingScreenThenTheModuleAndQuitsWithCodeZero) {
    std::string data = testsupport::DataDir();
    if (testsupport::ReadFile(data + "/package.toc").empty()) GTEST_SKIP() << "no generated data";
    // The program finds "data" in its working directory.
    std::string folder = data.substr(0, data.rfind('/'));
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);

    Main::SelectGame::Reset();
    Main::SelectGame::Module loader = {LoaderBegin, LoaderEnd, LoaderUpdate, LoaderDraw, LoaderLoadComplete,
                                       nullptr,     nullptr,   nullptr,      nullptr,    nullptr};
    Main::SelectGame::Module saved = Main::SelectGame::SetModule(Main::SelectGame::Zonq, loader);

    Program::CommandLine options;
    options.screenType = Program::kScreenWindowed;
    options.windowWidth = 960;
    options.windowHeight = 540;
    Program::Start(options);
    ASSERT_NE(Common::Loading::GetScreen(), nullptr);
    ASSERT_NE(Program::GetIntermediateTarget(), nullptr);

    Program::ProgramLoopHost host;
    Common::MainLoop loop(&host);
    loop.Start();
    ASSERT_TRUE(Resource_IsLoading()) << "the module's sheet is on its way";
    ASSERT_TRUE(loop.Pass());
    EXPECT_EQ(sUpdates, 0);
    EXPECT_EQ(sDraws, 0);

    RenderDisplayWinDX9* display = static_cast<RenderDisplayWinDX9*>(gRenderDevice->getMainDisplay());
    const int w = display->getWidth(), h = display->getHeight();
    std::vector<u32> p;
    RenderDeviceWinDX9* device = static_cast<RenderDeviceWinDX9*>(gRenderDevice);
    auto read = [&]() { p = testsupport::ReadPixels(device->getDevice(), display->getRenderTarget()->getSurface(), w, h); };
    auto keep = [&](const char* name) { testsupport::SaveScreenshot("run", name, p, w, h); };
    read();
    keep("run_loading.png");
    // The loading screen: a dark curtain, and the white word "Loading" at
    // canvas (1430, 889) + its 300x150 frame.
    float s = float(w) / 1920.0f;
    int bright = 0;
    for (int y = int(900 * s); y < int(1030 * s); ++y)
        for (int x = int(1440 * s); x < int(1720 * s); ++x) {
            u32 c = p[size_t(y) * size_t(w) + size_t(x)];
            if ((c & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && ((c >> 16) & 0xFF) > 200) ++bright;
        }
    EXPECT_GT(bright, 100) << "the word's white pixels";
    u32 middle = p[size_t(h / 2) * size_t(w) + size_t(w / 4)] & 0xFFFFFF;
    EXPECT_LT(middle & 0xFF, 0x80u) << std::hex << middle;
    EXPECT_LT((middle >> 16) & 0xFF, 0x80u) << std::hex << middle;

    for (int i = 0; i < 500 && (sDraws == 0); ++i) ASSERT_TRUE(loop.Pass());
    ASSERT_GT(sDraws, 0);
    EXPECT_EQ(sLoadCompletes, 1);
    EXPECT_EQ(sUpdates, sDraws);
    read();
    keep("run_module.png");
    EXPECT_EQ(p[size_t(h / 2) * size_t(w) + size_t(w / 2)] & 0xFFFFFF, 0x007F7Fu);

    // Closing the window quits with exit code 0.
    SDL_Event quit;
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    int passes = 0;
    while (loop.Pass() && passes < 10) ++passes;
    EXPECT_TRUE(Kernel_HasShutdown());
    EXPECT_EQ(Program::Stop(), 0);
    EXPECT_EQ(sSheet, nullptr) << "the module ended at shutdown";

    Main::SelectGame::SetModule(Main::SelectGame::Zonq, saved);
    Main::SelectGame::Reset();
    ASSERT_EQ(chdir(previous), 0);
}
