// Tamblo in the running program on a real GL device: a match drawn into the
// 1920 x 1080 canvas and read back; the black margins of a reduced screen
// scale; a ball carried into a goal lights its segments on screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "Loading.h"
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
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "games/Tamblo/MainGame.h"
#include "games/Tamblo/Objects.h"
#include "games/Tamblo/Tamblo.h"
#include "ProgramHarness.h"
#include "platform/sound/Sound.h"

using namespace brisvel;

namespace {

// The canvas read back, with the colour counts these tests use.
struct Picture : testsupport::Picture {
    Picture(const testsupport::Picture& p) : testsupport::Picture(p) {}
    // Pixels of a rectangle within `tolerance` of a colour in every channel.
    int count(int x0, int y0, int x1, int y1, u32 colour, int tolerance = 24) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                u32 c = at(x, y);
                bool near = true;
                for (int shift = 0; shift <= 16; shift += 8) {
                    int d = int((c >> shift) & 0xFF) - int((colour >> shift) & 0xFF);
                    if (d > tolerance || d < -tolerance) near = false;
                }
                n += near ? 1 : 0;
            }
        return n;
    }
    // Pixels whose red stands out over green and blue.
    int reddish(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                u32 c = at(x, y);
                int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
                n += r > g + 20 && r > b + 12 ? 1 : 0;
            }
        return n;
    }
};

class TambloProgram : public testsupport::ProgramFixture {
protected:
    // Two pads, the session set for a New York City match (red against blue).
    void PrepareSession() override {
        Common::Save::Get()->tambloScreenScale = scale;
        Common::Session::Data* s = Common::Session::Get();
        for (int p = 0; p < 4; ++p) {
            s->players[p].type = Common::Session::kPlayerWholeController;
            s->players[p].side = p < 2 ? Common::Session::kSideLeft : Common::Session::kSideRight;
            s->players[p].controller = p;
        }
        s->teamWords[2] = 3;
        s->teamWords[3] = 2;
        s->tambloLevel = 0;
        s->tambloEditorLaunch = editor ? 1 : 0;
        s->confirmingController[0] = s->confirmingController[1] = 0;
        Common::Save::Get()->tambloFlagB = 1;
    }

    // Starts the program on the Tamblo module and runs until play (or editing).
    void Start(float screenScale, bool inEditor = false) {
        scale = screenScale;
        editor = inEditor;
        ProgramFixture::Start(Main::SelectGame::Tamblo, 2);
        if (HasFatalFailure()) return;
        for (int i = 0; i < 1000 && !Match(); ++i) ASSERT_TRUE(loop->Pass());
        ASSERT_NE(Match(), nullptr);
        // The countdown is the module tests' business: skip to its end.
        for (int i = 0; i < 1000 && !Game()->started; ++i) ASSERT_TRUE(loop->Pass());
        Tamblo::MatchState wanted = editor ? Tamblo::kStateEditor : Tamblo::kStatePlay;
        Match()->countdown = 1;
        for (int i = 0; i < 1000 && Match()->state != wanted; ++i) ASSERT_TRUE(loop->Pass());
        // And the loading curtain has lifted.
        for (int i = 0; i < 1000 && Common::Loading::GetScreen() && Common::Loading::GetScreen()->Visible(); ++i)
            ASSERT_TRUE(loop->Pass());
        ASSERT_NE(Match(), nullptr);
        ASSERT_EQ(Match()->state, wanted);
    }
    Tamblo::TambloGame* Game() { return Tamblo::GetGame(); }
    Tamblo::MainGame* Match() {
        Tamblo::TambloGame* g = Tamblo::GetGame();
        return g ? g->Match() : nullptr;
    }
    static Picture ReadCanvas() { return Picture(ProgramFixture::ReadCanvas()); }
    static void Keep(const Picture& p, const char* name) { ProgramFixture::Keep("tamblo", p, name); }

    float scale = 1.0f;
    bool editor = false;
};

const u32 kGhostWhite = 0xF8F8FF;
const u32 kRedLight = 0xFF4F5A;   // team 1's goals
const u32 kRedDark = 0xA5333C;    // team 1's segments
const u32 kBlueLight = 0x4F69FF;  // team 2's goals

}  // namespace

TEST_F(TambloProgram, AMatchIsDrawnAndACarriedBallLightsSegments) {
    Start(1.0f);
    Passes(5);
    Picture start = ReadCanvas();
    Keep(start, "tamblo_match.png");
    // At scale 1 the field fills the canvas (1.5 pixels a unit): the floor is
    // ghost white, team 1's goal top left, team 2's top right.
    EXPECT_GT(start.count(600, 400, 1300, 700, kGhostWhite, 8), 150000) << "less the floor's glow blocks";
    EXPECT_GT(start.count(10, 10, 170, 170, kRedLight), 20000);
    EXPECT_GT(start.count(1750, 10, 1910, 170, kBlueLight), 20000);
    EXPECT_EQ(start.count(10, 10, 170, 170, kRedDark), 0) << "no segment lit yet";

    // Player 2 carries the ball into team 1's goal at the top left.
    Tamblo::MainGame* m = Match();
    Tamblo::Human* h = m->player2;
    h->position = h->previousPosition = h->positionBeforeThat = Tamblo::Vector2(40, 40);
    m->ball->position = Tamblo::Vector2(45, 45);
    Passes(3);
    ASSERT_EQ(m->ball->holder, h);
    // Most of the holding time is given at once; the last steps are played.
    h->zoneScore = 28.0f;
    for (int i = 0; i < 600 && m->team1Score < 30.0f; ++i) ASSERT_TRUE(loop->Pass());
    Passes(2);
    ASSERT_GE(m->team1Score, 30.0f);
    Picture lit = ReadCanvas();
    Keep(lit, "tamblo_goal_lit.png");
    // Segments 0 to 29: the top row (15 of 8 x 8) and the next, 12 x 12
    // pixels each on the canvas, in team 1's dark colour; in both goals.
    EXPECT_GT(lit.count(0, 0, 180, 24, kRedDark, 30), 1500);
    EXPECT_GT(lit.count(1740, 900, 1920, 924, kRedDark, 30), 1500) << "the other team 1 goal fills in step";
    EXPECT_LT(lit.count(0, 60, 180, 180, kRedDark, 30), 3000) << "the lower rows stay dark";

    // Team 1 fills its meter: the wave in its dark colour, then the white
    // statistics panel with the players lined up above their columns.
    // The post-game's steps run without drawing each one; the last frames
    // are drawn by the loop.
    h->zoneScore = 230.0f;
    for (int i = 0; i < 2000 && m->postGameSteps < 328; ++i) m->Update(Tamblo::TambloGame::ClientBounds, 1.0f / 60.0f);
    Passes(2);
    ASSERT_EQ(m->state, Tamblo::kStateTeam1Won);
    Picture post = ReadCanvas();
    Keep(post, "tamblo_postgame.png");
    EXPECT_GT(post.reddish(0, 0, 1920, 1080), 800000) << "the winners' wave tints the floor";
    EXPECT_GT(post.count(500, 300, 1400, 700, 0x000000, 60), 500) << "the statistics' text";
    EXPECT_GT(post.count(500, 300, 1400, 700, 0xFFFFFF, 6), 150000) << "the panel";
}

TEST_F(TambloProgram, AtScaleZeroPointEightTheMarginsAreBlack) {
    Start(0.8f);
    Passes(5);
    Picture p = ReadCanvas();
    Keep(p, "tamblo_scale08.png");
    // The field spans x 192 to 1728 and y 108 to 972 of the canvas.
    EXPECT_EQ(p.count(0, 0, 180, 1080, 0x000000, 4), 180 * 1080);
    EXPECT_EQ(p.count(1740, 0, 1920, 1080, 0x000000, 4), 180 * 1080);
    EXPECT_EQ(p.count(0, 0, 1920, 100, 0x000000, 4), 1920 * 100);
    EXPECT_EQ(p.count(0, 980, 1920, 1080, 0x000000, 4), 1920 * 100);
    EXPECT_GT(p.count(700, 400, 1200, 700, kGhostWhite, 8), 100000);
}

TEST_F(TambloProgram, TheEditorDrawsItsGridObjectsAndCursor) {
    Start(1.0f, true);
    Tamblo::LevelBuilder* e = Match()->editor.get();
    ASSERT_NE(e, nullptr);
    e->team1Goals.push_back(new Tamblo::Goal(Tamblo::Vector2(40, 40), 1));
    e->team2Goals.push_back(new Tamblo::Goal(Tamblo::Vector2(1120, 560), 2));
    e->obstacles.push_back(new Tamblo::Obstacle(Tamblo::Vector2(400, 600)));
    e->kind = Tamblo::LevelBuilder::kObstacle;
    e->cursor = Tamblo::Vector2(800, 400);
    Passes(3);
    Picture p = ReadCanvas();
    Keep(p, "tamblo_editor.png");
    const u32 kGrid = 0xEEEEF1;
    // 1.5 pixels a unit. Down the column at x 110 (no vertical line): the 35
    // horizontal lines at y 19 to 699 and the cross, nothing above the first
    // or below the last.
    int column = p.count(165, 0, 166, 1080, kGrid, 2);
    EXPECT_GE(column, 35 * 2 + 5);
    EXPECT_LE(column, 35 * 4 + 7);
    EXPECT_EQ(p.count(165, 0, 166, 27, kGrid, 2), 0);
    EXPECT_EQ(p.count(165, 29, 166, 32, kGrid, 2) > 0, true) << "the line at y 19";
    EXPECT_EQ(p.count(165, 1049, 166, 1052, kGrid, 2) > 0, true) << "the line at y 699";
    EXPECT_EQ(p.count(165, 1054, 166, 1080, kGrid, 2), 0);
    // Across the row at y 110: the 63 vertical lines at x 19 to 1259.
    int row = p.count(0, 165, 1920, 166, kGrid, 2);
    EXPECT_GE(row, 63 * 2 + 5);
    EXPECT_EQ(p.count(1889, 165, 1892, 166, kGrid, 2) > 0, true) << "the line at x 1259";
    EXPECT_EQ(p.count(1894, 165, 1920, 166, kGrid, 2), 0);
    // The centre cross: y 358 to 362 and x 638 to 642.
    EXPECT_GE(p.count(1200, 538, 1201, 543, kGrid, 2), 5);
    EXPECT_GE(p.count(958, 800, 963, 801, kGrid, 2), 5);
    // The goals in the team colours, the obstacle dark, the cursor grey.
    // The editor's teams take colours 0 and 1.
    u32 goal1 = Match()->colours.GoalColour(1) & 0xFFFFFF, goal2 = Match()->colours.GoalColour(2) & 0xFFFFFF;
    EXPECT_NE(goal1, goal2);
    EXPECT_GT(p.count(70, 70, 230, 230, goal1, 8), 20000);
    EXPECT_GT(p.count(1690, 850, 1850, 1010, goal2, 8), 20000);
    EXPECT_EQ(p.count(1690, 850, 1850, 1010, goal1, 8), 0);
    EXPECT_GT(p.count(602, 902, 628, 928, 0x0A0A0A, 20), 500);
    int grey = 0;
    for (int y = 602; y < 628; ++y)
        for (int x = 1202; x < 1228; ++x) {
            u32 c = p.at(x, y);
            int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            grey += r > 90 && r < 200 && std::abs(r - g) < 8 && std::abs(r - b) < 12 ? 1 : 0;
        }
    EXPECT_GT(grey, 500) << "the cursor";
}
