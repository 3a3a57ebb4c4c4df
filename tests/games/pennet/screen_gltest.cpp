// Pennet on the real main loop under a GL context: the stage read back from
// the canvas and kept as pictures, and a scripted round in which two pads join
// and one wiggles, until the survivor's musician plays its win animation under
// the banner and the confetti.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "FakeMice.h"
#include "GlTestSupport.h"
#include "MainLoop.h"
#include "Program.h"
#include "SelectGame.h"
#include "Save.h"
#include "TestSupport.h"
#include "VirtualPad.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "games/Pennet/Game.h"
#include "games/Pennet/Pennet.h"
#include "platform/mice/ManyMouse.h"
#include "platform/sound/Sound.h"

using namespace brisvel;

namespace {

// Every read of the clock moves it on by 50 us, so the loop's 16 ms frame
// wait ends by itself; a test may add more to make a frame longer.
i64 sNow = 0;
i64 Clock() { return sNow += 50; }

int R(u32 c) { return int((c >> 16) & 0xFF); }
int G(u32 c) { return int((c >> 8) & 0xFF); }
int B(u32 c) { return int(c & 0xFF); }

std::vector<u32> ReadCanvas() {
    RenderTargetDX9* canvas = static_cast<RenderTargetDX9*>(Program::GetIntermediateTarget());
    RenderDeviceWinDX9* device = static_cast<RenderDeviceWinDX9*>(gRenderDevice);
    return testsupport::ReadPixels(device->getDevice(), canvas->getSurface(), Program::kCanvasWidth,
                                   Program::kCanvasHeight);
}

// Pixels of a rectangle brighter than `level` in some channel.
int Lit(const std::vector<u32>& p, int x0, int y0, int x1, int y1, int level = 96) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const u32 c = p[size_t(y) * 1920 + size_t(x)];
            if (R(c) > level || G(c) > level || B(c) > level) ++n;
        }
    return n;
}

class PennetProgram : public ::testing::Test {
protected:
    void SetUp() override {
        workingDirectory.emplace();
        if (!workingDirectory->HasData()) GTEST_SKIP() << "no generated data at " << testsupport::DataDir();
        sNow = 1000000;
        Time_SetSource(Clock);
        sound::SetDefaultOutput(sound::kOutputOffline);
        testsupport::FakeMice::Reset(0);
        ManyMouse_SetDeviceSource(testsupport::FakeMice::Source());
        Main::SelectGame::Reset();
        *Common::Save::Get() = Common::Save::Game();
    }
    void TearDown() override {
        if (loop) {
            Kernel_Shutdown(0);
            EXPECT_FALSE(loop->Pass());
            EXPECT_EQ(Program::Stop(), 0);
            delete loop;
            loop = nullptr;
        }
        for (testsupport::VirtualPad& p : pads) p.detach();
        ManyMouse_SetDeviceSource(nullptr);
        testsupport::FakeMice::Reset(0);
        sound::SetDefaultOutput(sound::kOutputAuto);
        Time_SetSource(nullptr);
        Main::SelectGame::Reset();
        *Common::Save::Get() = Common::Save::Game();
        workingDirectory.reset();
    }

    // Starts the program on Pennet with `padCount` virtual pads plugged in and
    // runs the loop until the module's files and sounds have loaded.
    void Start(int padCount) {
        Program::CommandLine options;
        options.screenType = Program::kScreenWindowed;
        options.windowWidth = 960;
        options.windowHeight = 540;
        Program::Start(options);
        for (int i = 0; i < padCount; ++i) {
            pads.emplace_back();
            pads.back().attach();
        }
        Kernel_Update();
        Main::SelectGame::SelectNextGame(Main::SelectGame::Pennet);
        Main::SelectGame::GotoNextGame();
        loop = new Common::MainLoop(&host);
        loop->Start();
        for (int i = 0; i < 1000 && loop->IsLoadCompletePending(); ++i) ASSERT_TRUE(loop->Pass());
        ASSERT_FALSE(loop->IsLoadCompletePending()) << "the module never finished loading";
        ASSERT_EQ(Main::SelectGame::GetCurrentGame(), Main::SelectGame::Pennet);
    }
    // One pass of the loop lasting about `seconds`.
    void Pass(double seconds = 0.1) {
        sNow += i64(seconds * 1000000.0) - 16000;
        ASSERT_TRUE(loop->Pass());
    }
    bool RunUntilPhase(int phase, int passes) {
        for (int i = 0; i < passes && Game()->GetPhaseIndex() != phase; ++i) {
            for (testsupport::VirtualPad& p : pads) p.pushAccelerometer(0.0f, 9.80665f, 0.0f);
            Pass();
        }
        return Game()->GetPhaseIndex() == phase;
    }
    Pennet::Game* Game() { return Pennet::GetGame(); }

    Program::ProgramLoopHost host;
    Common::MainLoop* loop = nullptr;
    std::deque<testsupport::VirtualPad> pads;
    std::optional<testsupport::DataWorkingDirectory> workingDirectory;
};

TEST_F(PennetProgram, AScriptedRoundEndsWithTheWinnersMusicianBannerAndConfetti) {
    Start(2);
    ASSERT_NE(Game(), nullptr);
    ASSERT_TRUE(RunUntilPhase(Pennet::kPhaseRegistration, 100));
    for (int i = 0; i < 15; ++i) Pass();
    std::vector<u32> stage = ReadCanvas();
    EXPECT_TRUE(testsupport::SaveScreenshot("pennet", "pennet_stage.png", stage, 1920, 1080));
    // The musicians stand in their row; the sky above them is dark.
    EXPECT_GT(Lit(stage, 161, 450, 1760, 800, 60), 2000);
    EXPECT_EQ(Lit(stage, 0, 160, 100, 200, 120), 0);
    // Both pads bind as DualShock 4 seats, their icons under their musicians.
    EXPECT_EQ(Game()->Bound(0)->Type(), Pennet::kTypeDualShock4);

    for (testsupport::VirtualPad& p : pads) p.button(SDL_CONTROLLER_BUTTON_A, true);
    Pass();
    for (testsupport::VirtualPad& p : pads) p.button(SDL_CONTROLLER_BUTTON_A, false);
    ASSERT_TRUE(RunUntilPhase(Pennet::kPhaseMidRound, 100));

    // Pad 1 shakes until it is out.
    for (int i = 0; i < 80 && Game()->GetPhaseIndex() == Pennet::kPhaseMidRound; ++i) {
        pads[0].pushAccelerometer(0.0f, 9.80665f, 0.0f);
        pads[1].pushAccelerometer(i % 2 ? 25.0f : -25.0f, 9.8f, 0.0f);
        Pass(0.08);
    }
    ASSERT_EQ(Game()->GetPhaseIndex(), Pennet::kPhasePostRound);
    // Past the winner's name: seat 0's musician wins, under banner and confetti.
    for (int i = 0; i < 60 && Game()->GetState().seats[0].state != Pennet::Graphics::kWinner; ++i) Pass();
    for (int i = 0; i < 8; ++i) Pass();
    const Pennet::Graphics::Graphics& graphics = Game()->GetGraphics();
    EXPECT_EQ(graphics.GetColumn(0).CurrentAnimation(), Pennet::Graphics::kAnimWin);
    EXPECT_EQ(graphics.GetColumn(1).CurrentAnimation(), Pennet::Graphics::kAnimDeath);
    EXPECT_EQ(graphics.ShownBanner(), 2);
    EXPECT_GT(graphics.BannerFade(), 0.5f);
    EXPECT_TRUE(graphics.ConfettiActive());
    EXPECT_EQ(graphics.ConfettiColourId(), Game()->GetPlayer(0).GetPlayerColor());
    std::vector<u32> win = ReadCanvas();
    EXPECT_TRUE(testsupport::SaveScreenshot("pennet", "pennet_winner.png", win, 1920, 1080));
    // The banner's panel across the middle of its row.
    EXPECT_GT(Lit(win, 760, 250, 1160, 350, 40), 4000);
}

TEST_F(PennetProgram, NoPadsOrSevenKeyboardSeatsRunWithoutHarm) {
    Start(0);
    ASSERT_TRUE(RunUntilPhase(Pennet::kPhaseRegistration, 100));
    Pass();
    EXPECT_EQ(Game()->GetRegistration().GetBanner(), 5);  // connect controllers
    const SDL_Keycode digits[7] = {SDLK_1, SDLK_2, SDLK_3, SDLK_4, SDLK_5, SDLK_6, SDLK_7};
    for (SDL_Keycode d : digits) {
        testsupport::PushKey(d, true);
        testsupport::PushKey(SDLK_c, true);
        Pass();
        testsupport::PushKey(SDLK_c, false);
        testsupport::PushKey(d, false);
        Pass();
    }
    for (int k = 0; k < 7; ++k) EXPECT_EQ(Game()->Bound(k)->Type(), Pennet::kTypeKeyboard) << k;
    for (int i = 0; i < 10; ++i) Pass();
    std::vector<u32> seven = ReadCanvas();
    EXPECT_TRUE(testsupport::SaveScreenshot("pennet", "pennet_seven_keyboards.png", seven, 1920, 1080));
}

}  // namespace
