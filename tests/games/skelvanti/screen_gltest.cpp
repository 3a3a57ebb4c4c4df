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

#include "GlTestSupport.h"
#include "SkelvantiProgram.h"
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

using skelvantitest::Canvas;
using skelvantitest::OnCanvas;
using skelvantitest::SkelvantiProgram;

namespace {

// Pixels of a w x h box from (x0, y0) that some art lights: brighter than 150
// in some channel, where the end screen's night backdrop, crowd, spotlights
// and flares stay darker.
int Bright(const Canvas& c, int x0, int y0, int w, int h) { return c.lit(x0, y0, x0 + w, y0 + h, 150); }

// Pixels of a w x h box from (x0, y0) in the staff top's wood (#C08040 and
// its lighter cap, under the spotlights).
int Wood(const Canvas& c, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const brisvel::u32 p = c.at(x, y);
            const int r = Canvas::R(p), g = Canvas::G(p), b = Canvas::B(p);
            n += r > 150 && r - g > 40 && g - b > 40 ? 1 : 0;
        }
    return n;
}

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
    EXPECT_GT(c.lit(bx - 15, by - 15, bx + 15, by + 15, 60), 500) << bx << "," << by;
    // The physics shapes: the ground's face just below the ground line, half
    // transparent over black, across the middle of the screen.
    int ground = int(OnCanvas(ps, b2Vec2(0.0f, 0.5f)).y);
    EXPECT_GT(c.lit(600, ground - 4, 1300, ground + 4, 20), 700 * 8 / 2);
    EXPECT_GT(ps->GetDebugRender()->MeshCount(), 50);
    // The poles: a textured band near each player.
    for (int slot = 0; slot < 2; ++slot) {
        b2Vec2 p = OnCanvas(ps, ps->GetPlayer(slot)->GetPole()->Segment(5)->GetPosition());
        EXPECT_GT(c.lit(int(p.x) - 20, int(p.y) - 20, int(p.x) + 20, int(p.y) + 20, 60), 100) << slot;
    }
    // Above everything the arena's sky.
    EXPECT_GT(c.lit(0, 0, 1920, 40, 60), 1920 * 40 / 2);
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
        // Below the ground line lies the arena's earth, not the sky again.
        const int below1 = int(OnCanvas(ps, b2Vec2(0.0f, 1.2f)).y), below3 = int(OnCanvas(ps, b2Vec2(0.0f, 3.0f)).y);
        if (arena == 1 || arena == 4) {
            EXPECT_LT(c.lit(200, below1, 1720, below3, 150), 1520 * (below3 - below1) / 20);
            EXPECT_GT(c.lit(200, below1, 1720, below3, 20), 1520 * (below3 - below1) / 2);
        }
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
    Keep(start, "skelvanti_kickoff.png");
    // Without the physics shapes the poles are their own textured bands.
    for (int slot = 0; slot < 2; ++slot) {
        b2Vec2 p = OnCanvas(ps, ps->GetPlayer(slot)->GetPole()->Segment(5)->GetPosition());
        EXPECT_GT(start.lit(int(p.x) - 20, int(p.y) - 20, int(p.x) + 20, int(p.y) + 20, 60), 100) << slot;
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
    EXPECT_GT(c.lit(int(t.x) - 50, int(t.y) - 50, int(t.x) + 50, int(t.y) + 50, 60), 2000) << t.x << "," << t.y;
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
    Passes(240);  // the podium has slid into place
    Canvas end = ReadCanvas();
    Keep(end, "skelvanti_endscreen.png");
    EXPECT_GT(end.lit(1168, 300, 1500, 700, 60), 5000) << "the winner on the podium";
    EXPECT_GT(end.lit(0, 0, 1920, 1080, 20), 1920 * 1080 / 2) << "the backdrop";
    // Two players' podium: the staff top stands beside the winner, and there
    // are exactly two heads, the winner's over the podium and the loser's on
    // the left. Where the four-player podium puts its heads (the parts of
    // those places that no two-player art covers) lies only the night.
    const float e = Skelvanti::GetVictoryScene()->Eased() - 1.0f;
    const int near = int(e * 400.0f), far = int(e * 800.0f);
    EXPECT_GT(Wood(end, 1635 + near, 200, 16, 180), 16 * 180 * 3 / 4) << "the staff top";
    EXPECT_GT(Bright(end, 1329 + near, 254, 96, 96), 96 * 96 / 8) << "the winner's head";
    EXPECT_GT(Bright(end, 320 + far, 399, 96, 96), 96 * 96 / 8) << "the loser's head";
    const int fourX[4] = {1272 + near, 1672 + near, 192 + far, 592 + int(e * 900.0f)};
    const int fourY[4] = {403, 403, 479, 503};
    const int fourW[4] = {50, 76, 96, 96};
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(Bright(end, fourX[i], fourY[i], fourW[i], 96), 100) << "a head at the four-player place " << i;
    // A confirm opens the rematch pop-up.
    pads[0].button(SDL_CONTROLLER_BUTTON_A, true);
    Passes(2);
    pads[0].button(SDL_CONTROLLER_BUTTON_A, false);
    Passes(20);
    EXPECT_NE(Skelvanti::GetPopUp(), nullptr);
    Canvas rematch = ReadCanvas();
    Keep(rematch, "skelvanti_rematch.png");
}

// Four players end on the podium as four different characters, each with its head
// on its own body. The left team wins, takes the rematch and wins again: a
// streak of two, shown as two stars (five points each, not round).
TEST_F(SkelvantiProgram, AFourPlayerMatchEndsOnAPodiumOfFourCharacters) {
    playerCount = 4;
    scoreLimit = 1.0f;
    Start();
    auto winLeft = [this]() {
        Skelvanti::PlayState* ps = Skelvanti::GetPlayState();
        ASSERT_NE(ps, nullptr);
        Passes(60);
        b2Body* ball = ps->GetBall()->Body();
        ball->SetTransform(b2Vec2(19.5f, ball->GetPosition().y), 0.0f);
        ball->SetLinearVelocity(b2Vec2(20.0f, 0.0f));
        for (int i = 0; i < 900 && !Skelvanti::GetVictoryScene(); ++i) ASSERT_TRUE(loop->Pass());
        ASSERT_NE(Skelvanti::GetVictoryScene(), nullptr);
        Passes(240);
    };
    winLeft();
    ASSERT_EQ(Skelvanti::Assets::winStreak, 1);
    // A confirm opens the pop-up, whose first row is the rematch.
    for (int press = 0; press < 2; ++press) {
        pads[0].button(SDL_CONTROLLER_BUTTON_A, true);
        Passes(2);
        pads[0].button(SDL_CONTROLLER_BUTTON_A, false);
        Passes(20);
    }
    for (int i = 0; i < 600 && Skelvanti::MatchesBegun() < 2; ++i) ASSERT_TRUE(loop->Pass());
    for (int i = 0; i < 600 && !(Skelvanti::GetPlayState() && Skelvanti::GetPlayState()->LoadCompleted()); ++i)
        ASSERT_TRUE(loop->Pass());
    winLeft();
    ASSERT_EQ(Skelvanti::Assets::winStreak, 2);
    Canvas end = ReadCanvas();
    Keep(end, "skelvanti_endscreen_4p.png");
    // Star i: its 26-pixel frame drawn half as large again from (1010 + 42 i,
    // 83), sliding in by 220; the star's middle 14 pixels down in its frame.
    const float slide = (Skelvanti::GetVictoryScene()->Eased() - 1.0f) * 220.0f;
    for (int i = 0; i < 3; ++i) {
        const float cx = 1010.0f + 42.0f * float(i) + slide + 1.5f * 13.0f, cy = 83.0f + 1.5f * 14.0f;
        // Up the star's top point and down between its two lower points, at
        // the same distance from its middle.
        const int tip = Bright(end, int(cx) - 1, int(cy - 10.0f) - 1, 2, 2);
        const int notch = Bright(end, int(cx) - 1, int(cy + 10.0f) - 1, 2, 2);
        const int middle = Bright(end, int(cx) - 1, int(cy) - 1, 2, 2);
        if (i < 2) {
            EXPECT_EQ(middle, 4) << "star " << i;
            EXPECT_EQ(tip, 4) << "star " << i << "'s point";
            EXPECT_EQ(notch, 0) << "star " << i << " is round";
        } else {
            EXPECT_EQ(middle, 0) << "a third star";
        }
    }
    // The left team won: its heads stand on the podium's top, the others below
    // (each a 64-pixel frame at one and a half times its size).
    const int headX[4] = {1272, 192, 1652, 592}, headY[4] = {403, 479, 403, 503};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            int differ = 0;
            for (int y = 0; y < 96; ++y)
                for (int x = 0; x < 96; ++x) {
                    const brisvel::u32 a = end.at(headX[i] + x, headY[i] + y), b = end.at(headX[j] + x, headY[j] + y);
                    differ += std::abs(Canvas::R(a) - Canvas::R(b)) + std::abs(Canvas::G(a) - Canvas::G(b)) +
                                          std::abs(Canvas::B(a) - Canvas::B(b)) > 90
                                  ? 1
                                  : 0;
                }
            EXPECT_GT(differ, 96 * 96 / 10) << "players " << i << " and " << j << " look alike";
        }
    EXPECT_GT(end.lit(0, 0, 1920, 1080, 20), 1920 * 1080 / 2) << "the backdrop";
}
