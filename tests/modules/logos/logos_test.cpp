// The logo splash through the game selector: its stages by time and by
// presses, the jingle's fade, the credits' way in and out, and the hand-over
// to the selector's fallback module.
#include "../../support/ModuleHarness.h"
#include "modules/Logos/Logos.h"

namespace {

class LogosModule : public testsupport::ModuleFixture {
protected:
    LogosModule() : ModuleFixture(Main::SelectGame::Logos, "velmorack-logos-module-test") {}
    // Runs frames of 0.1 s until the module's time reaches `seconds` since Begin.
    void RunTo(double seconds) {
        while (elapsed + 0.05 < seconds) {
            EXPECT_FALSE(Frame(0.1)) << elapsed;
            elapsed += 0.1;
        }
    }
    double elapsed = 0.0;
};

TEST_F(LogosModule, StagesRunElevenAndFiveSecondsAndTheCreditsDropInAndOut) {
    Begin();
    EXPECT_EQ(Logos::GetVolume(), 1.0f);
    float x, y;
    struct Place {
        float x, out, in;
    };
    const Place places[5] = {{320, -670, 250}, {800, -670, 250}, {1280, -670, 250}, {560, 1570, 650}, {1040, 1570, 650}};
    for (int i = 0; i < 5; ++i) {
        Logos::GetCreditPosition(i, &x, &y);
        EXPECT_EQ(x, places[i].x);
        EXPECT_EQ(y, places[i].out) << i;
    }
    RunTo(10.9);
    EXPECT_EQ(Logos::GetStage(), 1);
    EXPECT_EQ(Logos::GetVolume(), 1.0f);
    RunTo(11.1);
    EXPECT_EQ(Logos::GetStage(), 2);
    RunTo(12.2);
    EXPECT_EQ(Logos::GetVolume(), 0.0f) << "the jingle fades within a second";
    EXPECT_EQ(Logos::GetTransition(), 0.0f);
    for (int i = 0; i < 5; ++i) {
        Logos::GetCreditPosition(i, &x, &y);
        EXPECT_EQ(y, places[i].in) << i;
    }
    RunTo(15.9);
    EXPECT_EQ(Logos::GetStage(), 2);
    // Stage 3: the credits leave and, past half way, the shared fade runs.
    int left = Frames(30, 0.1);
    EXPECT_EQ(Logos::GetStage(), 3);
    EXPECT_GE(left, 3);
    EXPECT_LE(left, 12);
    End();
    Main::SelectGame::GotoNextGame();
    EXPECT_EQ(Main::SelectGame::GetCurrentGame(), Main::SelectGame::kBootGame) << "the selector's fallback";
}

// With the sound mixed as time passes, the jingle plays through the whole
// first stage at full volume and on through stage 2's one-second fade.
TEST_F(LogosModule, TheJingleLastsTheFirstStageAndItsFade) {
    mixing = true;
    Begin();
    ASSERT_EQ(ChannelsPlaying(), 1);
    RunTo(10.9);
    EXPECT_EQ(Logos::GetStage(), 1);
    EXPECT_EQ(Logos::GetVolume(), 1.0f) << "the jingle still plays";
    RunTo(11.5);
    EXPECT_EQ(Logos::GetStage(), 2);
    const float half = Logos::GetVolume();
    EXPECT_GT(half, 0.4f);
    EXPECT_LT(half, 0.7f);
    RunTo(11.9);
    EXPECT_GT(Logos::GetVolume(), 0.0f) << "the fade runs its course";
    EXPECT_LT(Logos::GetVolume(), half);
    RunTo(12.3);
    EXPECT_EQ(Logos::GetVolume(), 0.0f);
}

TEST_F(LogosModule, TwoPressesSkipToTheLastStageButTheJingleFadesFirst) {
    Begin();
    for (int i = 0; i < 2; ++i) {
        Key(SDLK_SPACE, true);
        Frame(1.0 / 60.0);
        Key(SDLK_SPACE, false);
        Frame(1.0 / 60.0);
    }
    EXPECT_EQ(Logos::GetStage(), 3);
    EXPECT_GT(Logos::GetVolume(), 0.9f);
    // The module waits for the jingle's one-second fade.
    int left = Frames(200, 1.0 / 60.0);
    EXPECT_GE(left, 55);
    EXPECT_LE(left, 90);
}

}  // namespace
