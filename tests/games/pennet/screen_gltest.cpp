// Pennet on the real main loop under a GL context: the stage read back from
// the canvas and kept as pictures, and a scripted round in which two pads join
// and one wiggles, until the survivor's musician plays its win animation under
// the banner and the confetti.
#include <SDL.h>
#include <gtest/gtest.h>

#include "ProgramHarness.h"
#include "Save.h"
#include "games/Pennet/Game.h"
#include "games/Pennet/Pennet.h"

using namespace brisvel;

namespace {

using Canvas = testsupport::Picture;

class PennetProgram : public testsupport::ProgramFixture {
protected:
    // The save record back to its defaults, before and after each test.
    void ResetModule() override { *Common::Save::Get() = Common::Save::Game(); }
    // The team mode the next Start plays, set once the settings are loaded.
    int teams = 0;
    void PrepareSession() override { Common::Save::Get()->pennet.teams = unsigned(teams); }

    // Starts the program on Pennet with `padCount` virtual pads plugged in and
    // runs the loop until the module's files and sounds have loaded.
    void Start(int padCount) {
        ProgramFixture::Start(Main::SelectGame::Pennet, padCount);
        ASSERT_EQ(Main::SelectGame::GetCurrentGame(), Main::SelectGame::Pennet);
    }
    // One pass of the loop lasting about `seconds`.
    void Pass(double seconds = 0.1) {
        testsupport::ProgramClock() += i64(seconds * 1000000.0) - 16000;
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
    // Keyboard seats 0 to n - 1 switched on (digit with C) and joined (digit with G).
    void JoinKeyboardSeats(int n) {
        for (int k = 0; k < n; ++k) {
            const SDL_Keycode digit = SDL_Keycode(SDLK_1 + k);
            testsupport::PushKey(digit, true);
            testsupport::PushKey(SDLK_c, true);
            Pass(0.05);
            testsupport::PushKey(SDLK_c, false);
            testsupport::PushKey(SDLK_g, true);
            Pass(0.05);
            testsupport::PushKey(SDLK_g, false);
            testsupport::PushKey(digit, false);
            Pass(0.05);
        }
    }
    static void Keep(const Canvas& c, const char* name) { ProgramFixture::Keep("pennet", c, name); }
};

TEST_F(PennetProgram, AScriptedRoundEndsWithTheWinnersMusicianBannerAndConfetti) {
    Start(2);
    ASSERT_NE(Game(), nullptr);
    ASSERT_TRUE(RunUntilPhase(Pennet::kPhaseRegistration, 100));
    for (int i = 0; i < 15; ++i) Pass();
    Canvas stage = ReadCanvas();
    Keep(stage, "pennet_stage.png");
    // The musicians stand in their row; the sky above them is dark.
    EXPECT_GT(stage.lit(161, 450, 1760, 800, 60), 2000);
    EXPECT_EQ(stage.lit(0, 160, 100, 200, 120), 0);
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
    Canvas win = ReadCanvas();
    Keep(win, "pennet_winner.png");
    // The banner's panel across the middle of its row.
    EXPECT_GT(win.lit(760, 250, 1160, 350, 40), 4000);
}

// Six keyboard seats in the traitors mode; every seat but the traitor falls.
// The winner's seat, the banner and the confetti take the traitor colour (1,
// whose banner key is "Traitor"), not the traitor's army colour.
TEST_F(PennetProgram, ATraitorsWinShowsTheTraitorColourOnSeatBannerAndConfetti) {
    teams = Pennet::kTeamsTraitors;
    Start(0);
    ASSERT_EQ(Game()->GetSetup().teamMode, Pennet::kTeamsTraitors);
    ASSERT_TRUE(RunUntilPhase(Pennet::kPhaseRegistration, 100));
    JoinKeyboardSeats(6);
    ASSERT_TRUE(RunUntilPhase(Pennet::kPhaseMidRound, 200));
    int traitor = -1;
    for (int k = 0; k < 6; ++k)
        if (Game()->GetPlayer(k).IsTraitor()) traitor = k;
    ASSERT_GE(traitor, 0);
    const int armyColour = Game()->GetPlayer(traitor).GetPlayerColor();
    ASSERT_NE(armyColour, 1);

    for (int i = 0; i < 10; ++i) Pass(0.05);  // past the samples that are only recorded
    for (int k = 0; k < 6; ++k)
        if (k != traitor) testsupport::PushKey(SDL_Keycode(SDLK_1 + k), true);
    testsupport::PushKey(SDLK_k, true);
    for (int i = 0; i < 10; ++i) Pass(0.05);
    testsupport::PushKey(SDLK_k, false);
    for (int k = 0; k < 6; ++k)
        if (k != traitor) testsupport::PushKey(SDL_Keycode(SDLK_1 + k), false);
    ASSERT_TRUE(RunUntilPhase(Pennet::kPhasePostRound, 40));

    for (int i = 0; i < 80 && Game()->GetState().seats[traitor].state != Pennet::Graphics::kWinner; ++i) Pass();
    const Pennet::Graphics::Graphics& graphics = Game()->GetGraphics();
    for (int i = 0; i < 30 && graphics.BannerFade() < 1.0f; ++i) Pass();
    const Pennet::Graphics::GameState& state = Game()->GetState();
    EXPECT_EQ(state.seats[traitor].state, Pennet::Graphics::kWinner);
    EXPECT_EQ(state.seats[traitor].colour, 1);
    EXPECT_EQ(state.winningColour, 1);
    EXPECT_EQ(graphics.ShownBanner(), 2);
    EXPECT_EQ(graphics.BannerLine(Pennet::kTeamsTraitors), "Traitor wins!");
    EXPECT_TRUE(graphics.ConfettiActive());
    EXPECT_EQ(graphics.ConfettiColourId(), 1);

    Canvas win = ReadCanvas();
    Keep(win, "pennet_traitor.png");
    EXPECT_GT(win.lit(760, 250, 1160, 350, 40), 4000) << "the banner's panel";
    // Confetti in the traitor colour's greens, none in the army's blue.
    int green = 0, blue = 0;
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            const brisvel::u32 c = win.at(x, y);
            const int r = Canvas::R(c), g = Canvas::G(c), b = Canvas::B(c);
            if (g > 200 && r < 220 && b < 130) ++green;
            if (b > 180 && r < 80 && g > 110 && g < 160) ++blue;
        }
    EXPECT_GT(green, 500);
    EXPECT_LT(blue, green / 20);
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
    Canvas seven = ReadCanvas();
    Keep(seven, "pennet_seven_keyboards.png");
}

}  // namespace
