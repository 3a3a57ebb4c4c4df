// Skelvanti on the program's real loop: start-up on the generated data, the
// selector on Skelvanti, the match drawn into the 1920 x 1080 canvas and read
// back (targets, wire, ball, poles and the physics shapes), and a scripted
// goal that shows the target's hit animation and the shock wave.
#include <cstdio>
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
#include "Save.h"
#include "SelectGame.h"
#include "Session.h"
#include "TestSupport.h"
#include "VirtualPad.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "games/Skelvanti/Assets.h"
#include "games/Skelvanti/Ball.h"
#include "games/Skelvanti/Camera.h"
#include "games/Skelvanti/DebugRender.h"
#include "games/Skelvanti/Player.h"
#include "games/Skelvanti/PlayState.h"
#include "games/Skelvanti/Pole.h"
#include "games/Skelvanti/Skelvanti.h"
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
    // Pixels of a rectangle brighter than the level in some channel.
    int lit(int x0, int y0, int x1, int y1, int level = 60) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
                u32 c = at(x, y);
                if (int((c >> 16) & 0xFF) > level || int((c >> 8) & 0xFF) > level || int(c & 0xFF) > level) ++n;
            }
        return n;
    }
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

void Keep(const Canvas& c, const char* name) {
    EXPECT_TRUE(testsupport::SaveScreenshot("skelvanti", name, c.pixels, c.width, c.height));
}

// A world point on the canvas through the match camera (no shake running).
b2Vec2 OnCanvas(Skelvanti::PlayState* ps, b2Vec2 world) {
    Transform t = ps->GetCamera()->Transform();
    Vector3 out;
    t.transform(&out, Vector3(world.x, world.y, 0.0f));
    return b2Vec2(out.x, out.y);
}

class SkelvantiProgram : public ::testing::Test {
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
        Skelvanti::ResetModule();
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
        Skelvanti::ResetModule();
        workingDirectory.reset();
    }

    // Starts the program as its entry does, the session set up for a 1v1 on
    // arena 1 as the menu leaves it, with the selector on Skelvanti.
    void Start() {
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
        if (scoreLimit > 0.0f) Common::Save::Get()->skelvantiScoreLimit = scoreLimit;
        if (arenaIndex == 4) Common::Save::Get()->skelvantiLevel5Unlocked = 1;
        Common::Session::Data* s = Common::Session::Get();
        s->skelvantiArena = arenaIndex;
        for (int i = 0; i < 2; ++i) {
            s->players[i].side = i == 0 ? Common::Session::kSideLeft : Common::Session::kSideRight;
            s->players[i].controller = i;
            s->players[i].character = i;
        }
        Main::SelectGame::SelectNextGame(Main::SelectGame::Skelvanti);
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
    float scoreLimit = 0.0f;
    int arenaIndex = 0;
    std::deque<testsupport::VirtualPad> pads;
    std::optional<testsupport::DataWorkingDirectory> workingDirectory;
};

}  // namespace

TEST_F(SkelvantiProgram, TheMatchDrawsItsBallPolesAndPhysicsShapes) {
    Skelvanti::Assets::debug = true;
    Start();
    ASSERT_EQ(Main::SelectGame::GetCurrentGame(), Main::SelectGame::Skelvanti);
    Skelvanti::PlayState* ps = Skelvanti::GetPlayState();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->LoadCompleteRuns(), 1);
    Passes(90);  // the intro flash and the loading curtain are gone
    ASSERT_EQ(ps->IntroFlash() > 0.0f, false);
    ps->DisableScreenShake();
    Passes(1);
    Canvas c = ReadCanvas();
    Keep(c, "skelvanti_match.png");

    // The ball: a lit disc where the camera puts it.
    b2Vec2 ball = OnCanvas(ps, ps->GetBall()->Body()->GetPosition());
    ASSERT_GT(ball.x, 100.0f);
    ASSERT_LT(ball.x, 1820.0f);
    int bx = int(ball.x), by = int(ball.y);
    EXPECT_GT(c.lit(bx - 15, by - 15, bx + 15, by + 15), 500) << bx << "," << by;
    // The physics shapes: the ground's face just below the ground line, half
    // transparent over black, across the middle of the screen.
    int ground = int(OnCanvas(ps, b2Vec2(0.0f, 0.5f)).y);
    EXPECT_GT(c.lit(600, ground - 4, 1300, ground + 4, 20), 700 * 8 / 2);
    EXPECT_GT(ps->GetDebugRender()->MeshCount(), 50);
    // The poles: a textured band near each player.
    for (int slot = 0; slot < 2; ++slot) {
        b2Vec2 p = OnCanvas(ps, ps->GetPlayer(slot)->GetPole()->Segment(5)->GetPosition());
        EXPECT_GT(c.lit(int(p.x) - 20, int(p.y) - 20, int(p.x) + 20, int(p.y) + 20), 100) << slot;
    }
    // Above everything the arena's sky.
    EXPECT_GT(c.lit(0, 0, 1920, 40), 1920 * 40 / 2);
}

// Each arena drawn on the real loop: its backdrop covers the screen (sky
// above, tiles and ground below) rather than leaving it black.
TEST_F(SkelvantiProgram, EachArenaDrawsItsBackdrop) {
    for (int arena = 1; arena <= 5; ++arena) {
        SCOPED_TRACE(arena);
        arenaIndex = arena - 1;
        Start();
        Skelvanti::PlayState* ps = Skelvanti::GetPlayState();
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(ps->Level(), arena);
        Passes(90);
        ps->DisableScreenShake();
        Passes(1);
        Canvas c = ReadCanvas();
        char name[32];
        std::snprintf(name, sizeof name, "skelvanti_arena%d.png", arena);
        Keep(c, name);
        EXPECT_GT(c.lit(0, 0, 1920, 200, 20), 1920 * 200 * 9 / 10);
        EXPECT_GT(c.lit(0, 0, 1920, 1080, 20), 1920 * 1080 * 3 / 4);
        TearDown();
        SetUp();
    }
}

TEST_F(SkelvantiProgram, AScriptedGoalShowsTheTargetsHitAndTheShockWave) {
    Start();
    Skelvanti::PlayState* ps = Skelvanti::GetPlayState();
    ASSERT_NE(ps, nullptr);
    Passes(60);
    ps->DisableScreenShake();
    Passes(1);
    Canvas start = ReadCanvas();
    Keep(start, "skelvanti_start.png");
    // Without the physics shapes the poles are their own textured bands.
    for (int slot = 0; slot < 2; ++slot) {
        b2Vec2 p = OnCanvas(ps, ps->GetPlayer(slot)->GetPole()->Segment(5)->GetPosition());
        EXPECT_GT(start.lit(int(p.x) - 20, int(p.y) - 20, int(p.x) + 20, int(p.y) + 20), 100) << slot;
    }
    b2Body* ball = ps->GetBall()->Body();
    ball->SetTransform(b2Vec2(19.5f, ball->GetPosition().y), 0.0f);
    ball->SetLinearVelocity(b2Vec2(20.0f, 0.0f));
    for (int i = 0; i < 60 && ps->LeftScore() == 0; ++i) ASSERT_TRUE(loop->Pass());
    ASSERT_EQ(ps->LeftScore(), 1);
    ASSERT_TRUE(ps->GetShockWave(1)->Active());
    // The camera pans towards the scored end while the target shakes.
    Passes(4);
    EXPECT_EQ(ps->GetTarget(1)->GetAnimation().GetData(), &Skelvanti::Target::animHit);
    Canvas early = ReadCanvas();
    Keep(early, "skelvanti_goal_shockwave.png");
    Passes(30);
    ps->DisableScreenShake();
    Passes(1);
    Canvas c = ReadCanvas();
    Keep(c, "skelvanti_goal_target.png");
    Skelvanti::Target* target = ps->GetTarget(1);
    b2Vec2 t = OnCanvas(ps, b2Vec2(target->X(), target->Y()));
    ASSERT_LT(t.x, 1900.0f) << "the target is in view";
    EXPECT_GT(c.lit(int(t.x) - 50, int(t.y) - 50, int(t.x) + 50, int(t.y) + 50), 2000) << t.x << "," << t.y;
    // The frozen ball is drawn half wide against the wall.
    EXPECT_TRUE(ps->GetBall()->Frozen());
}

TEST_F(SkelvantiProgram, AOneGoalMatchShowsTheScoreTheEndScreenAndTheRematch) {
    scoreLimit = 1.0f;
    Start();
    Skelvanti::PlayState* ps = Skelvanti::GetPlayState();
    ASSERT_NE(ps, nullptr);
    Passes(60);
    ps->DisableScreenShake();
    // The left player runs right on its stick.
    pads[0].axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Passes(30);
    pads[0].axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_GT(ps->GetPlayer(0)->Body()->GetLinearVelocity().x, 0.0f);
    ps->DisableScreenShake();
    Passes(1);
    Canvas before = ReadCanvas();
    Keep(before, "skelvanti_hud_before.png");
    // The ball goes into the far wall.
    b2Body* ball = ps->GetBall()->Body();
    ball->SetTransform(b2Vec2(19.5f, ball->GetPosition().y), 0.0f);
    ball->SetLinearVelocity(b2Vec2(20.0f, 0.0f));
    for (int i = 0; i < 60 && ps->LeftScore() == 0; ++i) ASSERT_TRUE(loop->Pass());
    ASSERT_EQ(ps->LeftScore(), 1);
    Passes(30);
    ps->DisableScreenShake();
    Passes(1);
    Canvas goal = ReadCanvas();
    Keep(goal, "skelvanti_hud_goal.png");
    int changed = 0;
    for (int y = 90; y < 210; ++y)
        for (int x = 130; x < 280; ++x) changed += before.at(x, y) != goal.at(x, y) ? 1 : 0;
    EXPECT_GT(changed, 200) << "the left score's digit changed";
    // The match ends and the end screen shows the winner.
    for (int i = 0; i < 900 && !Skelvanti::GetVictoryScene(); ++i) ASSERT_TRUE(loop->Pass());
    ASSERT_NE(Skelvanti::GetVictoryScene(), nullptr);
    Passes(120);
    Canvas end = ReadCanvas();
    Keep(end, "skelvanti_endscreen.png");
    EXPECT_GT(end.lit(1168, 300, 1500, 700), 5000) << "the winner on the podium";
    EXPECT_GT(end.lit(0, 0, 1920, 1080, 20), 1920 * 1080 / 2) << "the backdrop";
    // A confirm opens the rematch pop-up.
    pads[0].button(SDL_CONTROLLER_BUTTON_A, true);
    Passes(2);
    pads[0].button(SDL_CONTROLLER_BUTTON_A, false);
    Passes(20);
    EXPECT_NE(Skelvanti::GetPopUp(), nullptr);
    Canvas rematch = ReadCanvas();
    Keep(rematch, "skelvanti_rematch.png");
}
