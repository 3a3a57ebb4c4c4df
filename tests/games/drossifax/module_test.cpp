// The Drossifax module through the game selector: settings from the session and save
// record, the fixed-step clock, pauses, the pop-ups and their results, rematches,
// leaving while loading, the sprite frames, the sound table and the gamepads.
#include "DrossifaxHarness.h"
#include "DrxSprites.h"
#include "SpriteSheet.h"
#include "menu/Menu.h"

using namespace drossifaxtest;
using Drossifax::CurrentSettings;

namespace {

TEST_F(DrossifaxModule, TheSessionAndSaveRecordMakeTheSettings) {
    Common::Save::Game* save = Common::Save::Get();
    save->drxGoalValue1v1 = 2.9f;
    save->drxScoreLimit1v1 = 4.0f;
    save->drxDuration2v2 = 5.0f;
    Start();
    // -1 marks character slots that hold no character.
    const int character[4] = {0, 2, -1, -1}, controller[2] = {0, 1}, special[2] = {1, 0}, jumps[2] = {5, 8};
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(CurrentSettings.character[slot], character[slot]) << slot;
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(CurrentSettings.controller[slot], controller[slot]);
        EXPECT_EQ(CurrentSettings.special[slot], special[slot]);
        EXPECT_EQ(CurrentSettings.maxJumps[slot], jumps[slot]);
        EXPECT_EQ(CurrentSettings.rerollCharacter[slot], 0);
    }
    EXPECT_EQ(CurrentSettings.arena, 3);
    EXPECT_EQ(CurrentSettings.goalValue1v1, 2);
    EXPECT_EQ(CurrentSettings.scoreLimit1v1, 4);
    EXPECT_EQ(CurrentSettings.duration2v2, 5);
    EXPECT_EQ(Drossifax::Constants::BlendIndex[1], 3);
    EXPECT_EQ(Drossifax::Constants::BlendIndex[3], 3);
    EXPECT_EQ(Drossifax::Constants::BlendIndex[2], 4);
    EXPECT_EQ(Drossifax::Constants::BlendIndex[4], 4);
    // The match takes its score limit from the settings built at Start.
    EXPECT_EQ(Match()->scoreLimit, 4);
    End();

    // Three records of one team: the third replaces the second in slot 2; a random
    // pick rerolls.
    Common::Session::Data* s = Common::Session::Get();
    s->players[2] = s->players[0];
    s->players[2].character = 2;
    s->players[3] = s->players[0];
    s->players[3].character = 3;
    Begin();
    EXPECT_EQ(CurrentSettings.character[1], 2);
    // Slot 2 gets some character rather than -1, and its reroll flag is set, which marks a random
    // pick.
    EXPECT_NE(CurrentSettings.character[2], -1);
    EXPECT_EQ(CurrentSettings.rerollCharacter[2], 1);
    EXPECT_EQ(CurrentSettings.character[3], -1);
}

// At 60 steps a second, 0.06 s holds three whole steps (0.05 s). The remaining 0.01 s stays in
// Elapsed for the next frame; 2e-6 absorbs float error.
TEST_F(DrossifaxModule, FramesRunWholeStepsAndPausesHoldThem) {
    Start();
    Frame(0.06);
    EXPECT_EQ(Drossifax::LastSteps(), 3);
    EXPECT_NEAR(Drossifax::Elapsed(), 0.06f - 3 * (1.0f / 60.0f), 2e-6f);
    Play();
    Step();
    const int clock = Match()->clock;
    // While system-paused, the clock holds and the carried time is cleared. So 0.25 s of paused
    // frames adds nothing, and the later Step moves the clock by exactly one.
    Main::SelectGame::SystemPause(true);
    for (int i = 0; i < 5; ++i) Frame(0.05);
    EXPECT_EQ(Match()->clock, clock);
    EXPECT_EQ(Drossifax::Elapsed(), 0.0f);
    Main::SelectGame::SystemPause(false);
    Step();
    EXPECT_EQ(Match()->clock, clock + 1);
}

// Start pressed before Play does not open the pop-up. It is released before Play so that the later
// press counts as new. When pads 0 and 1 press in the same step, the pop-up belongs to pad 1.
TEST_F(DrossifaxModule, TheHighestPadsPauseOpensThePopUp) {
    Start();
    Step();
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_START, true);
    Frames(3);
    EXPECT_FALSE(Drossifax::IsPopupOpen()) << "no pause before the intro allows it";
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_START, false);
    Frames(2);
    Play();
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_START, true);
    pads[1].pushButton(SDL_CONTROLLER_BUTTON_START, true);
    Step();
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_START, false);
    pads[1].pushButton(SDL_CONTROLLER_BUTTON_START, false);
    ASSERT_TRUE(Drossifax::IsPopupOpen());
    EXPECT_EQ(Drossifax::PopUpController(), 1);
    const int clock = Match()->clock;
    Frames(20);
    EXPECT_EQ(Match()->clock, clock);
    // The clock stays frozen while the pop-up is open and moves again only after Escape closes it.
    Press(SDLK_ESCAPE);  // closes it: resume
    EXPECT_FALSE(Drossifax::IsPopupOpen());
    Frames(3);
    EXPECT_GT(Match()->clock, clock);
}

// rows is the number of Down presses from the top of the pause pop-up. Two reach the entry that
// sets player selection as the start screen; three reach the one that sets the game page.
TEST_F(DrossifaxModule, MainMenuAndGameSetupNameTheirScreensAndLeaveAfterTheFade) {
    struct Case {
        int rows;
        Menu::StartScreen screen;
    } cases[] = {{2, Menu::kStartPlayerSelection}, {3, Menu::kStartGamePage}};
    for (const Case& c : cases) {
        // Resetting the start screen before each case shows that the chosen entry itself changed
        // it.
        Menu::SetStartScreen(Menu::kStartQuote);
        Start();
        Frames(40);
        Play();
        Press(SDLK_ESCAPE);
        ASSERT_TRUE(Drossifax::IsPopupOpen());
        for (int i = 0; i < c.rows; ++i) Press(SDLK_DOWN);
        // Return is held for one frame and then released. That frame reports false because the
        // fade has to run before the game leaves.
        Key(SDLK_RETURN, true);
        bool left = Frame(1.0 / 60.0);
        Key(SDLK_RETURN, false);
        EXPECT_FALSE(left);
        EXPECT_EQ(Menu::GetStartScreen(), c.screen);
        // Frames returns the frame at which the game left. The bounds pin the fade to more than 5
        // and fewer than 60 frames.
        int leftAt = Frames(120);
        EXPECT_GT(leftAt, 5) << "the fade runs first";
        EXPECT_LT(leftAt, 60);
        End();
    }
}

// With randomDrossifaxArena set, the rematch picks an arena in 0..7. The hidden counter drops from
// 3 to 2, but at 1 it stays at 1.
TEST_F(DrossifaxModule, RematchBuildsANewRoomAndKeepsTheHiddenArenaCountAboveZero) {
    Common::Session::Get()->randomDrossifaxArena = 1;
    struct Case {
        unsigned counter, after;
    } cases[] = {{3, 2}, {1, 1}};
    for (const Case& c : cases) {
        Common::Save::Get()->drossifaxCounter = c.counter;
        Start();
        // The first room is kept so the test can show that the rematch builds a new room instead
        // of reusing the old one.
        Drossifax::Room* first = Match()->room;
        Drossifax::RequestGameOver();
        ASSERT_TRUE(Drossifax::IsPopupOpen());
        Key(SDLK_RETURN, true);  // Rematch, the first option
        Frame(1.0 / 60.0);
        Key(SDLK_RETURN, false);
        // A second frame after the release lets the rematch take effect.
        Frame(1.0 / 60.0);
        ASSERT_NE(Match(), nullptr);
        EXPECT_NE(Match()->room, nullptr);
        EXPECT_NE(Match()->room, first);
        EXPECT_GE(CurrentSettings.arena, 0);
        EXPECT_LT(CurrentSettings.arena, 8);
        EXPECT_EQ(Common::Save::Get()->drossifaxCounter, c.after);
        End();
    }
}

// First Begin is followed directly by End, without waiting for loads. Then Begin and WaitForLoads
// are followed by End before any Step. Neither case may leave a current mode behind.
TEST_F(DrossifaxModule, EndingWhileLoadingIsSafe) {
    brisvel::Kernel_Update();
    Main::SelectGame::SelectNextGame(game);
    Main::SelectGame::GotoNextGame();
    Main::SelectGame::Begin();
    Main::SelectGame::End();
    // And again after loading but before the first step entered the mode.
    Main::SelectGame::Begin();
    WaitForLoads();
    Main::SelectGame::End();
    EXPECT_EQ(Drossifax::GetCurrentMode(), nullptr);
}

// At Start, every frame of every generated sprite resolves to a sheet entry whose record matches
// the sprite's width and height. The frame name is printed on failure.
TEST_F(DrossifaxModule, EverySpriteFrameResolvesToItsFullRectangle) {
    Start();
    using namespace Drossifax::Sprites;
    for (int n = 0; n < SpriteInfoCount; ++n) {
        const Drossifax::SpriteInfo& s = *SpriteInfoEntries[n];
        for (int k = 0; k < s.frameCount; ++k) {
            ASSERT_NE(s.frames[k], nullptr) << s.frameNames[k];
            EXPECT_EQ(s.frames[k]->record->width, s.width) << s.frameNames[k];
            EXPECT_EQ(s.frames[k]->record->height, s.height) << s.frameNames[k];
        }
    }
    End();
    // sNone is checked as a sample of the frame slots that End clears.
    EXPECT_EQ(sNone.frames[0], nullptr) << "End empties the frame slots";
}

TEST_F(DrossifaxModule, SoundsPlayByNumberAndTheWavesLoop) {
    using Drossifax::SoundManager;
    Start();
    // Playing -1 and 140, and stopping 140, must leave the rest alone. The wave ambience 139 is
    // already running from Start without being asked for.
    SoundManager::PlaySound(-1);
    SoundManager::PlaySound(140);
    SoundManager::StopSound(140);
    EXPECT_FALSE(SoundManager::IsSoundPlaying(-1));
    EXPECT_FALSE(SoundManager::IsSoundPlaying(0)) << "one-shots are never reported";
    EXPECT_TRUE(SoundManager::IsSoundPlaying(139));
    Frames(120);  // far longer than one bar of the loop
    EXPECT_TRUE(SoundManager::IsSoundPlaying(139)) << "the wave ambience loops";
    SoundManager::StopSound(139);
    EXPECT_FALSE(SoundManager::IsSoundPlaying(139));
    SoundManager::PlaySound(139);
    EXPECT_TRUE(SoundManager::IsSoundPlaying(139));
    SoundManager::StopSound(0);  // a one-shot: nothing happens
}

// Pad 0 drives slot 0, and slot 2 has no controller. Pressing left and right together reads as
// left only.
TEST_F(DrossifaxModule, GamepadsReadDirectionsFlicksAndRumble) {
    Start();
    Drossifax::Gamepad* pad = Match()->gamepads[0];
    ASSERT_EQ(pad->controller, 0);
    EXPECT_EQ(Match()->gamepads[2]->controller, -1) << "an empty slot has no controller";

    pads[0].pushButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Step();
    EXPECT_TRUE(pad->left.held);
    EXPECT_FALSE(pad->right.held) << "left and right together read as left";
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    // Two idle steps let the held and pressed flags settle before the flick.
    Step();
    Step();

    // A flick fires once per hold.
    pads[0].pushAxis(SDL_CONTROLLER_AXIS_RIGHTX, -32000);
    // Pushing the right stick far left makes one step in which left and attack are each both
    // pressed and released. Nothing repeats until the stick returns to 0, which clears the flick
    // direction.
    Step();
    EXPECT_EQ(pad->flickDirection, Drossifax::Gamepad::kFlickLeft);
    EXPECT_TRUE(pad->left.pressed && pad->left.released && pad->attack.pressed && pad->attack.released);
    Step();
    EXPECT_FALSE(pad->attack.pressed) << "no second flick while held";
    pads[0].pushAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    Step();
    EXPECT_EQ(pad->flickDirection, Drossifax::Gamepad::kFlickNone);

    // Two heavy shakes ask 1.7 of each motor, sent as 1.0; a type-4 shake runs 12 steps.
    pad->Shake(Drossifax::Gamepad::kShakeHeavy);
    pad->Shake(Drossifax::Gamepad::kShakeHeavy);
    Step();
    // The 1.7 asked of each motor is clamped to 1.0.
    EXPECT_FLOAT_EQ(Common::Input::GetPad(0).vibrationLow, 1.0f);
    EXPECT_FLOAT_EQ(Common::Input::GetPad(0).vibrationHigh, 1.0f);
    // A gamepad outside the match, stepped by hand, measures how long a shake lasts. The cap of 50
    // makes a shake that never ends fail instead of hanging.
    Drossifax::Gamepad lone(0);
    lone.Shake(Drossifax::Gamepad::kShakeAttack);
    int steps = 0;
    while (lone.ShakeCount() && steps < 50) {
        lone.Step();
        ++steps;
    }
    EXPECT_EQ(steps, 12);

    // With rumble off the motors are never addressed (the input layer clears what
    // it sent at every frame, so nothing new reaches it).
    for (int i = 0; i < 60; ++i) Step();
    Common::Save::Get()->gameRumble = 0;
    pad->Shake(Drossifax::Gamepad::kShakeLight);
    Step();
    EXPECT_FLOAT_EQ(Common::Input::GetPad(0).vibrationLow, 0.0f);
    Common::Save::Get()->gameRumble = 1;
    Step();
    EXPECT_FLOAT_EQ(Common::Input::GetPad(0).vibrationLow, 0.42f) << "the shake was there all along";
}

}  // namespace
