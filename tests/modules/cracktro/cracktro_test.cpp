// The intro scroller through the game selector: shown only while both shoulder
// buttons are held as it starts; presses count once they have been let go;
// the logo splash follows either way.
#include <cstring>
#include <string>

#include "../../support/ModuleHarness.h"
#include "Loading.h"
#include "modules/Cracktro/Cracktro.h"
#include "modules/Cracktro/PlayState.h"

namespace {

class CracktroModule : public testsupport::ModuleFixture {
protected:
    CracktroModule() : ModuleFixture(Main::SelectGame::Cracktro, "velmorack-cracktro-module-test") {}
    static void Shoulders(testsupport::VirtualPad& pad, bool down) {
        pad.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, down);
        pad.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, down);
    }
};

TEST_F(CracktroModule, WithoutBothShouldersTheFadeStartsOnTheFifthUpdate) {
    struct Case {
        bool pad, leftShoulderOnly;
    };
    for (Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.pad);
        if (c.pad && pads.empty()) Attach();
        if (c.leftShoulderOnly) pads[0].button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
        // The curtain as a module that has just been left leaves it: closed.
        Common::Loading::GetScreen()->SetValue(2.0f);
        Begin();
        EXPECT_EQ(Main::SelectGame::GetNextGame(), Main::SelectGame::Logos);
        for (int f = 1; f <= 4; ++f) {
            EXPECT_FALSE(Frame(1.0 / 60.0)) << f;
            EXPECT_FALSE(Cracktro::IsExiting()) << f;
        }
        Frame(1.0 / 60.0);
        EXPECT_TRUE(Cracktro::IsExiting());
        int left = Frames(60, 1.0 / 60.0);
        EXPECT_GT(left, 0);
        EXPECT_LE(left, 40);
        EXPECT_EQ(Cracktro::GetPlayState(), nullptr);
        End();
        if (c.leftShoulderOnly) pads[0].button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
    }
}

TEST_F(CracktroModule, HeldShouldersOpenTheScrollerAndOnlyAPressAfterReleaseLeaves) {
    testsupport::VirtualPad& pad = Attach();
    Shoulders(pad, true);
    Begin();
    Frame(1.0 / 60.0);
    Cracktro::PlayState* scroller = Cracktro::GetPlayState();
    ASSERT_NE(scroller, nullptr);
    WaitForLoads();
    // The music rises over the first two seconds of scroller time, then stays.
    float volume = -1.0f;
    for (int f = 0; f < 60; ++f) {
        Frame(1.0 / 60.0);
        if (f > 5) {
            EXPECT_GT(scroller->MusicVolume(), volume) << f;
        }
        volume = scroller->MusicVolume();
    }
    ASSERT_TRUE(scroller->Loaded());
    EXPECT_GT(scroller->CharactersDrawn(), 0);
    for (int f = 0; f < 90; ++f) Frame(1.0 / 60.0);
    EXPECT_NEAR(scroller->MusicVolume(), 1.28f, 0.02f);
    EXPECT_GT(scroller->Time(), 2.4f);
    EXPECT_LE(scroller->CharactersDrawn(), 22) << "96 pixels a character over 2,112 pixels";

    // A press while the shoulders are still held counts for nothing.
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    Frame(1.0 / 60.0);
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    Frame(1.0 / 60.0);
    EXPECT_FALSE(Cracktro::IsExiting());
    Shoulders(pad, false);
    Frame(1.0 / 60.0);
    EXPECT_EQ(Frames(30, 1.0 / 60.0), 0) << "the scroller runs on";
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    Frame(1.0 / 60.0);
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_TRUE(Cracktro::IsExiting());
    EXPECT_GT(Frames(60, 1.0 / 60.0), 0);
    EXPECT_EQ(Main::SelectGame::GetNextGame(), Main::SelectGame::Logos);
}

TEST(CracktroFont, CharactersMapToTheirFramesAndOthersToTheBlank) {
    struct Case {
        char c;
        int frame;
    };
    for (Case c : {Case{' ', 0}, Case{'!', 1}, Case{'"', 2}, Case{'/', 10}, Case{'0', 11}, Case{'9', 20},
                   Case{':', 21}, Case{'?', 22}, Case{'A', 23}, Case{'Z', 48}, Case{'\t', 0}, Case{'a', 0}}) {
        EXPECT_EQ(Cracktro::FontIndex(c.c), c.frame) << int(c.c);
    }
    EXPECT_EQ(std::strlen(Cracktro::kScrollText), size_t(Cracktro::kScrollLength));
}

// The scroll text is written for its font: every character has a frame of its
// own (blanks and tabs show the blank), no passage is said twice, and it ends
// on a whole word.
TEST(CracktroFont, TheScrollTextIsAllInTheFontWithoutRepeats) {
    const std::string text = Cracktro::kScrollText;
    ASSERT_EQ(text.size(), size_t(Cracktro::kScrollLength));
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        EXPECT_TRUE(c == ' ' || c == '\t' || Cracktro::FontIndex(c) != 0) << "character " << i << ": " << int(c);
    }
    EXPECT_EQ(text.rfind("VELMORACK PRESENTS", 0), 0u);
    EXPECT_NE(text.find("GREETINGS"), std::string::npos);
    const size_t kRun = 32;
    for (size_t i = 0; i + kRun <= text.size(); ++i)
        ASSERT_EQ(text.find(text.substr(i, kRun), i + 1), std::string::npos) << "repeated: " << text.substr(i, kRun);
    EXPECT_EQ(text.back(), '!');
}

}  // namespace
