// The program as it starts: start-up on the generated data, the main loop and
// the Zonq module drawing into the 1920 x 1080 canvas, read back pixel by
// pixel and kept as pictures; a short match played with keys, scripted mice
// and a virtual pad until a point changes the score on screen; the physics
// drawing of a debug run.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ProgramHarness.h"
#include "modules/Zonq/Assets.h"
#include "modules/Zonq/ModuleState.h"
#include "modules/Zonq/PlayState.h"
#include "modules/Zonq/Zonq.h"

using namespace brisvel;
using testsupport::FakeMice;
using testsupport::Picture;

namespace {

void Key(SDL_Keycode key, bool down) { testsupport::PushKey(key, down); }

// Where the score digits of the two players lie on the canvas: a 64 x 96
// frame centred on x 300 and x 1640, top at y 100.
const int kLeftDigitX = 268, kRightDigitX = 1608, kDigitY = 100, kDigitW = 64, kDigitH = 96;

class ZonqProgram : public testsupport::ProgramFixture {
protected:
    ZonqProgram() { fakeMice = 2; }
    void ResetModule() override {
        Zonq::mouseLast = 0.0f;
        Zonq::desiredPosition1 = 0.0f;
        Zonq::desiredPosition2 = 0.0f;
        Zonq::Assets::debug = false;
    }
    // Starts the program as its entry does, on Zonq with one virtual pad
    // plugged in, and runs the loop until its sheets and sounds have loaded.
    void Start() { ProgramFixture::Start(Main::SelectGame::Zonq, 1); }
    static void Keep(const Picture& p, const char* name) { ProgramFixture::Keep("zonq", p, name); }
    Zonq::PlayState* Play() { return Zonq::GetModuleState().GetPlayState(); }
};

}  // namespace

TEST_F(ZonqProgram, StartsOnZonqDrawsItAndAShortMatchChangesTheScore) {
    Start();
    ASSERT_EQ(Main::SelectGame::GetCurrentGame(), Main::SelectGame::Zonq);
    EXPECT_TRUE(Program::IsUsingShader()) << "the canvas is presented through Zonq's shader";
    ASSERT_NE(Play(), nullptr);
    EXPECT_EQ(Play()->GetController(0), 0) << "the pad is player 0's";
    EXPECT_EQ(Zonq::available_mice, 2);

    // Past the two-second opening, the bats at rest and the ball waiting.
    for (int i = 0; i < 400 && Play()->GetPhaseTimer() != 0.0f; ++i) ASSERT_TRUE(loop->Pass());
    Passes(30);
    ASSERT_EQ(Play()->GetPhaseTimer(), 0.0f);
    ASSERT_LE(Play()->GetFadeIn(), 0.0f);
    Picture canvas = ReadCanvas();
    Picture display = ReadDisplay();
    Keep(canvas, "zonq_start_canvas.png");
    Keep(display, "zonq_start_display.png");

    // The ball at the centre: the steps' orange and blue records add up to white.
    u32 ball = canvas.at(960, 540);
    EXPECT_GT(Picture::R(ball), 200) << std::hex << ball;
    EXPECT_GT(Picture::G(ball), 200) << std::hex << ball;
    EXPECT_GT(Picture::B(ball), 200) << std::hex << ball;
    int ballPixels = canvas.lit(900, 480, 1020, 600);
    EXPECT_GT(ballPixels, 2000) << "a ball about 56 pixels across";
    EXPECT_LT(ballPixels, 3200);
    EXPECT_EQ(canvas.lit(880, 440, 1040, 460), 0) << "nothing just above the ball";
    // The bats: a solid bar 64 pixels wide and 256 long in the middle of each
    // drawn bat, round x 176 and x 1744; the left bat's middle lies half a
    // metre above the frame's centre line in the world, 32 pixels above it on
    // the canvas, the right one's 32 below.
    struct Bat {
        int x, middle;
    };
    for (Bat bat : {Bat{176, 508}, Bat{1744, 572}}) {
        u32 c = canvas.at(bat.x, bat.middle);
        EXPECT_GT(Picture::R(c), 200) << bat.x << " " << std::hex << c;
        EXPECT_GT(Picture::B(c), 200) << bat.x << " " << std::hex << c;
        int inside = canvas.lit(bat.x - 20, bat.middle - 110, bat.x + 20, bat.middle + 110);
        EXPECT_GT(inside, 40 * 220 * 95 / 100) << bat.x;
        EXPECT_EQ(canvas.lit(bat.x - 64, bat.middle - 360, bat.x + 64, bat.middle - 200), 0) << bat.x;
        EXPECT_EQ(canvas.lit(bat.x - 64, bat.middle + 200, bat.x + 64, bat.middle + 360), 0) << bat.x;
    }
    // The scores, 0 and 0: orange on the left, blue on the right.
    int leftDigit = canvas.lit(kLeftDigitX, kDigitY, kLeftDigitX + kDigitW, kDigitY + kDigitH);
    int rightDigit = canvas.lit(kRightDigitX, kDigitY, kRightDigitX + kDigitW, kDigitY + kDigitH);
    EXPECT_GT(leftDigit, 400);
    EXPECT_GT(rightDigit, 400);
    long r, g, b;
    canvas.sums(kLeftDigitX, kDigitY, kLeftDigitX + kDigitW, kDigitY + kDigitH, &r, &g, &b);
    EXPECT_GT(r, b * 2) << "orange";
    canvas.sums(kRightDigitX, kDigitY, kRightDigitX + kDigitW, kDigitY + kDigitH, &r, &g, &b);
    EXPECT_GT(b, r * 2) << "blue";
    EXPECT_EQ(canvas.lit(600, 100, 1300, 200), 0) << "nothing between the scores";
    // No walls outside the physics drawing: the edges stay black.
    EXPECT_EQ(canvas.lit(400, 0, 1500, 60), 0);
    EXPECT_EQ(canvas.lit(400, 1020, 1500, 1080), 0);
    // On the window (half size, through the shader) the ball still shows.
    EXPECT_GT(display.lit(470, 260, 490, 280), 300);

    // A short match: the second mouse moves player 0's bat up out of the
    // ball's way (mouse mode, in which W lifts it further), Space starts play.
    Key(SDLK_w, true);
    Key(SDLK_SPACE, true);
    for (int i = 0; i < 20; ++i) {
        FakeMice::Move(1, 1, 10);
        ASSERT_TRUE(loop->Pass());
    }
    Key(SDLK_SPACE, false);
    EXPECT_TRUE(Play()->InputSeen());
    EXPECT_GT(Zonq::mouseLast, 0.0f);
    pads[0].rumble.clear();
    int passes = 0;
    while (Play()->GetScore(0) + Play()->GetScore(1) == 0 && passes < 1500) {
        ASSERT_TRUE(loop->Pass());
        ++passes;
    }
    Key(SDLK_w, false);
    ASSERT_EQ(Play()->GetScore(1), 1) << "player 1 scores in the open goal";
    EXPECT_EQ(Play()->GetScore(0), 0);
    Passes(2);
    ASSERT_FALSE(pads[0].rumble.empty()) << "the point rumbles player 0's pad";
    EXPECT_GT(pads[0].rumble.back().second, 0);
    Passes(40);

    Picture after = ReadCanvas();
    Keep(after, "zonq_point_canvas.png");
    Keep(ReadDisplay(), "zonq_point_display.png");
    int leftAfter = after.lit(kLeftDigitX, kDigitY, kLeftDigitX + kDigitW, kDigitY + kDigitH);
    int rightAfter = after.lit(kRightDigitX, kDigitY, kRightDigitX + kDigitW, kDigitY + kDigitH);
    EXPECT_NEAR(leftAfter, leftDigit, leftDigit / 20) << "still 0";
    EXPECT_LT(rightAfter, rightDigit * 3 / 4) << "a 1 has fewer lit pixels than a 0";
    EXPECT_GT(rightAfter, 150);
    canvas.sums(kRightDigitX, kDigitY, kRightDigitX + kDigitW, kDigitY + kDigitH, &r, &g, &b);
    long r1, g1, b1;
    after.sums(kRightDigitX, kDigitY, kRightDigitX + kDigitW, kDigitY + kDigitH, &r1, &g1, &b1);
    EXPECT_GT(b1, r1 * 2) << "still blue";

    // Every file of start-up and of the module was found and every sound loaded.
    const std::string log = testsupport::ReadFile(std::string(std::getenv("XDG_DATA_HOME")) + "/velmorack/log.txt");
    EXPECT_NE(log.find("zonq.qzshader"), std::string::npos) << "the run's log";
    EXPECT_EQ(log.find("could not find"), std::string::npos) << log;
    EXPECT_EQ(log.find("FMOD error"), std::string::npos) << log;
}

TEST_F(ZonqProgram, ADebugRunDrawsTheWallsAndTheMovingBodies) {
    Zonq::Assets::debug = true;
    Start();
    ASSERT_NE(Play()->GetDebugRender(), nullptr);
    Passes(60);
    Picture canvas = ReadCanvas();
    Keep(canvas, "zonq_debug_canvas.png");
    // Static bodies in Box2D's green at half opacity over black: the walls
    // along the bottom and top edges, 81 pixels deep (the goals lie just
    // beyond the sides of the frame).
    for (auto [x, y] : {std::pair<int, int>{960, 1050}, {960, 30}, {100, 1075}, {1800, 4}}) {
        u32 c = canvas.at(x, y);
        EXPECT_GT(Picture::G(c), 100) << x << "," << y << " " << std::hex << c;
        EXPECT_GT(Picture::G(c), Picture::R(c) + 20) << x << "," << y << " " << std::hex << c;
    }
    EXPECT_EQ(canvas.lit(400, 90, 1500, 95), 0) << "the wall ends at y 81";
    // The slide joints run from each bat's anchor to its guide in the wall.
    EXPECT_GT(canvas.lit(170, 800, 183, 801, 40), 0);
    EXPECT_GT(canvas.lit(1738, 800, 1751, 801, 40), 0);
    // Between the walls away from the bodies the background stays dark.
    EXPECT_EQ(canvas.lit(600, 300, 800, 400), 0);
}
