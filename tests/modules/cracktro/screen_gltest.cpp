// The intro scroller on the real loop under a GL driver, held open by both
// shoulder buttons, then the logo splash that follows it.
#include "Loading.h"
#include "ProgramHarness.h"
#include "modules/Cracktro/Cracktro.h"
#include "modules/Cracktro/PlayState.h"
#include "modules/Logos/Logos.h"

namespace {

using testsupport::Picture;

class CracktroProgram : public testsupport::ProgramFixture {
protected:
    // Starts the scroller with both shoulders held, and runs until it has loaded.
    void StartHoldingShoulders() {
        Start(Main::SelectGame::Cracktro, 1);
        pads[0].button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
        pads[0].button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
        for (int i = 0; i < 300 && !(Cracktro::GetPlayState() && Cracktro::GetPlayState()->Loaded()); ++i)
            ASSERT_TRUE(loop->Pass());
        ASSERT_NE(Cracktro::GetPlayState(), nullptr);
        ASSERT_TRUE(Cracktro::GetPlayState()->Loaded());
    }
};

TEST_F(CracktroProgram, TheScrollerThenTheLogoSplash) {
    StartHoldingShoulders();
    ASSERT_NE(Cracktro::GetPlayState(), nullptr);
    Passes(180);
    Picture scroller = ReadCanvas();
    Keep("cracktro", scroller, "cracktro_scroller_start.png");
    EXPECT_GT(scroller.lit(180, 330, 1700, 700, 60), 5000) << "the logo";
    EXPECT_GT(Cracktro::GetPlayState()->CharactersDrawn(), 5);

    // Let go, press: the fade, then the logo splash.
    pads[0].button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
    pads[0].button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
    Passes(2);
    pads[0].button(SDL_CONTROLLER_BUTTON_A, true);
    Passes(2);
    pads[0].button(SDL_CONTROLLER_BUTTON_A, false);
    for (int i = 0; i < 200 && Main::SelectGame::GetCurrentGame() != Main::SelectGame::Logos; ++i)
        ASSERT_TRUE(loop->Pass());
    ASSERT_EQ(Main::SelectGame::GetCurrentGame(), Main::SelectGame::Logos);
    Passes(60);
    Picture logos = ReadCanvas();
    Keep("logos", logos, "logos_warning.png");
    EXPECT_GT(logos.lit(640, 780, 1280, 980, 60), 5000) << "the maker's logo";
    // Skip to the white credits stage.
    pads[0].button(SDL_CONTROLLER_BUTTON_A, true);
    Passes(2);
    pads[0].button(SDL_CONTROLLER_BUTTON_A, false);
    Passes(70);
    ASSERT_EQ(Logos::GetStage(), 2);
    Picture credits = ReadCanvas();
    Keep("logos", credits, "logos_credits.png");
    EXPECT_GT(credits.lit(0, 0, 200, 200, 230), 30000) << "white";
}

// Far into the text (120 s of scroller time, the clock moving on 0.1 s a
// pass): the greetings wave across the screen.
TEST_F(CracktroProgram, TheScrollerFarIntoTheText) {
    StartHoldingShoulders();
    ASSERT_NE(Cracktro::GetPlayState(), nullptr);
    for (int i = 0; i < 1500 && Cracktro::GetPlayState()->Time() < 120.0f; ++i) {
        testsupport::ProgramClock() += 100000;
        ASSERT_TRUE(loop->Pass());
    }
    ASSERT_GE(Cracktro::GetPlayState()->Time(), 120.0f);
    Picture scroller = ReadCanvas();
    Keep("cracktro", scroller, "cracktro_scroller.png");
    // About 22 characters fit across the screen; the blanks draw too.
    EXPECT_GE(Cracktro::GetPlayState()->CharactersDrawn(), 20);
    EXPECT_LE(Cracktro::GetPlayState()->CharactersDrawn(), 24);
    EXPECT_GT(scroller.lit(0, 400, 1920, 900, 60), 5000) << "letters along the wave";
}

}  // namespace
