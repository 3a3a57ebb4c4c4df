// Drossifax on the program's real loop: start-up on the generated data, the selector
// on Drossifax, arena 3 drawn into the 1920 x 1080 canvas with the whole arena in
// view, and read back: the sky's gradient, the terrain's colour and each half's
// water in the colour of the team that scores there.
#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

#include "FakeMice.h"
#include "GlTestSupport.h"
#include "MainLoop.h"
#include "Program.h"
#include "SelectGame.h"
#include "Session.h"
#include "TestSupport.h"
#include "VirtualPad.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "games/Drossifax/Drossifax.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Settings.h"
#include "platform/mice/ManyMouse.h"
#include "platform/sound/Sound.h"

using namespace brisvel;
using testsupport::FakeMice;

namespace {

i64 sNow = 0;
i64 Clock() { return sNow += 50; }

struct Canvas {
    int width = 0, height = 0;
    std::vector<u32> pixels;
    u32 at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }
    int red(int x, int y) const { return int((at(x, y) >> 16) & 0xFF); }
    int green(int x, int y) const { return int((at(x, y) >> 8) & 0xFF); }
    int blue(int x, int y) const { return int(at(x, y) & 0xFF); }
};

Canvas ReadCanvas() {
    RenderTargetDX9* target = static_cast<RenderTargetDX9*>(Program::GetIntermediateTarget());
    RenderDeviceWinDX9* device = static_cast<RenderDeviceWinDX9*>(gRenderDevice);
    Canvas c;
    c.width = Program::kCanvasWidth;
    c.height = Program::kCanvasHeight;
    c.pixels = testsupport::ReadPixels(device->getDevice(), target->getSurface(), c.width, c.height);
    return c;
}

class DrossifaxProgram : public ::testing::Test {
protected:
    void SetUp() override {
        workingDirectory.emplace();
        if (!workingDirectory->HasData()) GTEST_SKIP() << "no generated data at " << testsupport::DataDir();
        sNow = 1000000;
        Time_SetSource(Clock);
        sound::SetDefaultOutput(sound::kOutputOffline);
        FakeMice::Reset(0);
        ManyMouse_SetDeviceSource(FakeMice::Source());
        Main::SelectGame::Reset();
        Drossifax::ResetModule();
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
        FakeMice::Reset(0);
        sound::SetDefaultOutput(sound::kOutputAuto);
        Time_SetSource(nullptr);
        Main::SelectGame::Reset();
        Drossifax::ResetModule();
        workingDirectory.reset();
    }

    void Start(int arena) {
        Program::CommandLine options;
        options.screenType = Program::kScreenWindowed;
        options.windowWidth = 960;
        options.windowHeight = 540;
        Program::Start(options);
        for (int i = 0; i < 2; ++i) {
            pads.emplace_back();
            pads.back().attach();
        }
        Kernel_Update();
        Common::Session::Data* s = Common::Session::Get();
        s->drossifaxArena = u32(arena);
        s->teamWords[0] = 0;  // the left team green
        s->teamWords[1] = 1;  // the right team orange
        for (int i = 0; i < 2; ++i) {
            s->players[i].side = i == 0 ? Common::Session::kSideLeft : Common::Session::kSideRight;
            s->players[i].controller = i;
            s->players[i].character = i;
        }
        Main::SelectGame::SelectNextGame(Main::SelectGame::Drossifax);
        Main::SelectGame::GotoNextGame();
        loop = new Common::MainLoop(&host);
        loop->Start();
        for (int i = 0; i < 1000 && loop->IsLoadCompletePending(); ++i) ASSERT_TRUE(loop->Pass());
        ASSERT_FALSE(loop->IsLoadCompletePending()) << "the module never finished loading";
    }
    void Passes(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(loop->Pass());
    }

    Program::ProgramLoopHost host;
    Common::MainLoop* loop = nullptr;
    std::deque<testsupport::VirtualPad> pads;
    std::optional<testsupport::DataWorkingDirectory> workingDirectory;
};

}  // namespace

TEST_F(DrossifaxProgram, ArenaThreeShowsItsTerrainAndTeamColouredWater) {
    Start(3);
    ASSERT_EQ(Main::SelectGame::GetCurrentGame(), Main::SelectGame::Drossifax);
    Passes(60);  // the loading curtain opens
    ASSERT_NE(Drossifax::GameStateManager::m_Instance, nullptr);
    Drossifax::Room* room = Drossifax::GameStateManager::m_Instance->room;
    ASSERT_NE(room, nullptr);
    // The whole arena in view, as the camera will frame it.
    const int view[4] = {-278, 0, 3278, 2000};
    for (int i = 0; i < 4; ++i) Drossifax::ScreenView[i] = view[i];
    Passes(2);
    Canvas c = ReadCanvas();
    EXPECT_TRUE(testsupport::SaveScreenshot("drossifax", "drossifax_arena3.png", c.pixels, c.width, c.height));
    auto cx = [&](float wx) { return int((wx - view[0]) * 1920.0f / float(view[2] - view[0])); };
    auto cy = [&](float wy) { return int((wy - view[1]) * 1080.0f / float(view[3] - view[1])); };

    // The column's terrain in its deep blue under the fighters' starts, against the
    // cave beyond its edge at the same height.
    const int airX = cx(2700), airY = cy(1380);
    for (float wx : {1500.0f, 1000.0f, 2000.0f}) {
        int x = cx(wx), y = cy(1380);
        EXPECT_GT(c.blue(x, y), c.red(x, y) + 40) << wx;
        EXPECT_GT(c.blue(x, y), c.blue(airX, airY) + 40) << wx;
    }
    // Water: the left half in the right team's orange, the right half in green.
    int lx = cx(400), rx = cx(2600), y = cy(1830);
    EXPECT_GT(c.red(lx, y), c.green(lx, y) + 20);
    EXPECT_GT(c.green(rx, y), c.red(rx, y) + 20);
    EXPECT_LT(c.blue(lx, y), c.red(lx, y));
    // Free air above the column is the light sky, not terrain.
    int ax = cx(1500), ay = cy(700);
    EXPECT_GT(c.red(ax, ay) + c.green(ax, ay) + c.blue(ax, ay), 150);
}
