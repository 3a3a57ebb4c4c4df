// The whole program on the real main loop, for GL tests of a module: start-up
// on the generated data in a windowed screen, a clock that moves on by itself,
// the offline sound output, virtual pads, and read-back of the 1920 x 1080
// canvas the modules draw into. A test names the module to start on.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "FakeMice.h"
#include "GlTestSupport.h"
#include "MainLoop.h"
#include "Program.h"
#include "SelectGame.h"
#include "TestSupport.h"
#include "VirtualPad.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "platform/mice/ManyMouse.h"
#include "platform/sound/Sound.h"

namespace testsupport {

// A read-back picture, 0x00RRGGBB per pixel, row 0 at the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<brisvel::u32> pixels;
    brisvel::u32 at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }
    static int R(brisvel::u32 c) { return int((c >> 16) & 0xFF); }
    static int G(brisvel::u32 c) { return int((c >> 8) & 0xFF); }
    static int B(brisvel::u32 c) { return int(c & 0xFF); }
    // Pixels of a rectangle brighter than `level` in some channel.
    int lit(int x0, int y0, int x1, int y1, int level = 96) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
                const brisvel::u32 c = at(x, y);
                if (R(c) > level || G(c) > level || B(c) > level) ++n;
            }
        return n;
    }
    // Sums of the channels over a rectangle.
    void sums(int x0, int y0, int x1, int y1, long* r, long* g, long* b) const {
        *r = *g = *b = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
                const brisvel::u32 c = at(x, y);
                *r += R(c), *g += G(c), *b += B(c);
            }
    }
};

// Every read of the clock moves it on by 50 us, so the loop's 16 ms frame
// wait ends by itself.
inline brisvel::i64& ProgramClock() {
    static brisvel::i64 now = 0;
    return now;
}
inline brisvel::i64 ReadProgramClock() { return ProgramClock() += 50; }

class ProgramFixture : public ::testing::Test {
protected:
    // The module's own switches back to their start values (before the start
    // and after the stop).
    virtual void ResetModule() {}
    // Fills the session and save record as the menu would leave them, once the
    // pads are attached and before the selector begins the module.
    virtual void PrepareSession() {}

    void SetUp() override {
        workingDirectory.emplace();
        if (!workingDirectory->HasData()) GTEST_SKIP() << "no generated data at " << testsupport::DataDir();
        ProgramClock() = 1000000;
        brisvel::Time_SetSource(ReadProgramClock);
        sound::SetDefaultOutput(sound::kOutputOffline);
        FakeMice::Reset(fakeMice);
        ManyMouse_SetDeviceSource(FakeMice::Source());
        Main::SelectGame::Reset();
        ResetModule();
    }
    void TearDown() override {
        if (loop) {
            brisvel::Kernel_Shutdown(0);
            EXPECT_FALSE(loop->Pass());
            EXPECT_EQ(Program::Stop(), 0);
            delete loop;
            loop = nullptr;
        }
        for (testsupport::VirtualPad& p : pads) p.detach();
        ManyMouse_SetDeviceSource(nullptr);
        FakeMice::Reset(0);
        sound::SetDefaultOutput(sound::kOutputAuto);
        brisvel::Time_SetSource(nullptr);
        Main::SelectGame::Reset();
        ResetModule();
        workingDirectory.reset();
    }

    // Starts the program as its entry does with `padCount` virtual pads, on
    // the given module, and runs the loop until the module has loaded.
    void Start(Main::SelectGame::Game game, int padCount) {
        Program::CommandLine options;
        options.screenType = Program::kScreenWindowed;
        options.windowWidth = windowWidth;
        options.windowHeight = windowHeight;
        Program::Start(options);
        for (int i = 0; i < padCount; ++i) {
            pads.emplace_back();
            pads.back().attach();
        }
        brisvel::Kernel_Update();
        PrepareSession();
        Main::SelectGame::SelectNextGame(game);
        Main::SelectGame::GotoNextGame();
        loop = new Common::MainLoop(&host);
        loop->Start();
        for (int i = 0; i < 1000 && loop->IsLoadCompletePending(); ++i) ASSERT_TRUE(loop->Pass());
        ASSERT_FALSE(loop->IsLoadCompletePending()) << "the module never finished loading";
    }
    void Passes(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(loop->Pass());
    }

    // The canvas the modules draw into.
    static Picture ReadCanvas() {
        brisvel::RenderTargetDX9* canvas = static_cast<brisvel::RenderTargetDX9*>(Program::GetIntermediateTarget());
        brisvel::RenderDeviceWinDX9* device = static_cast<brisvel::RenderDeviceWinDX9*>(brisvel::gRenderDevice);
        Picture p;
        p.width = Program::kCanvasWidth;
        p.height = Program::kCanvasHeight;
        p.pixels = testsupport::ReadPixels(device->getDevice(), canvas->getSurface(), p.width, p.height);
        return p;
    }
    // The window as presented (half size unless the test chose another), through the
    // module's full-screen shader where it has one.
    static Picture ReadDisplay() {
        brisvel::RenderDisplayWinDX9* display =
            static_cast<brisvel::RenderDisplayWinDX9*>(brisvel::gRenderDevice->getMainDisplay());
        brisvel::RenderDeviceWinDX9* device = static_cast<brisvel::RenderDeviceWinDX9*>(brisvel::gRenderDevice);
        Picture p;
        p.width = int(display->getWidth());
        p.height = int(display->getHeight());
        p.pixels = testsupport::ReadPixels(device->getDevice(), display->getRenderTarget()->getSurface(), p.width,
                                           p.height);
        return p;
    }
    // Keeps the picture as a screenshot named `name` (see SaveScreenshot),
    // opaque: the canvas's alpha is not what the window shows.
    static void Keep(const char* tag, const Picture& p, const std::string& name) {
        std::vector<brisvel::u32> opaque(p.pixels);
        for (brisvel::u32& c : opaque) c |= 0xFF000000u;
        EXPECT_TRUE(testsupport::SaveScreenshot(tag, name, opaque, p.width, p.height));
    }

    // The scripted mice plugged in at the start of each test.
    int fakeMice = 0;
    // The window's size (half the canvas unless a test needs it whole).
    int windowWidth = 960, windowHeight = 540;
    Program::ProgramLoopHost host;
    Common::MainLoop* loop = nullptr;
    std::deque<testsupport::VirtualPad> pads;
    std::optional<testsupport::DataWorkingDirectory> workingDirectory;
};

}  // namespace testsupport
