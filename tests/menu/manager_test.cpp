// The menu's screen manager and sound through the game selector: the start
// screen table, results only while a screen is fully visible, re-entering,
// sheet swaps, the music restart, music and tint per screen, the music gain,
// its cross-fade and the duck.
#include <cstring>

#include "Loading.h"
#include "MenuHarness.h"
#include "brisvel/kernel/Kernel.h"

using namespace menutest;
using Main::SelectGame::Game;

// StartScreenFor is checked as a pure table, with no menu opened. A start of 3 gives 6 for game 3
// whatever the random flag, but 8 for games 0 and 2. Start values 9 and -1, and game 4 with start
// 3, all fall back to screen 2.
TEST(MenuManagerTable, StartScreenByStartGameAndRandomFlag) {
    struct Case {
        int start, game;
        bool random;
        int screen;
    } cases[] = {
        {0, 0, false, 0}, {0, 3, true, 0},  {1, 2, false, 2}, {2, 0, false, 3}, {2, 2, true, 2},
        {3, 3, false, 6}, {3, 3, true, 6},  {3, 0, false, 8}, {3, 2, true, 8},  {3, 1, false, 3},
        {3, 1, true, 3},  {3, 4, false, 2}, {9, 0, false, 2}, {-1, 1, true, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Menu::Manager::StartScreenFor(c.start, c.game, c.random), c.screen)
            << c.start << " " << c.game << " " << c.random;
    }
}

TEST(MenuManagerTable, MusicAndSheetByScreen) {
    using namespace Menu;
    // One expected track per screen index, with Tamblo as the game; the carousel's entry is then
    // checked for every game below.
    const int music[kScreenCount] = {8, 8, 0, 2, 7, 2, 2, 0, 2, 2, 0, 0, 5, 6, 2, 2};
    for (int s = 0; s < kScreenCount; ++s) {
        EXPECT_EQ(Manager::MusicFor(s, Main::SelectGame::Tamblo), music[s]) << s;
    }
    // Game index 4, past the four games, must fall back to the main theme on the carousel.
    const int gameTrack[5] = {kMusicDrossifax, kMusicPennet, kMusicSkelvanti, kMusicTamblo, kMusicMainTheme};
    for (int g = 0; g < 5; ++g) {
        EXPECT_EQ(Manager::MusicFor(kScreenCarousel, g), gameTrack[g]) << g;
    }
    for (int s = 0; s < kScreenCount; ++s) {
        // strcmp compares the text, so screens that share the common sheet pass even if their path
        // pointers differ. Only screens 9, 12 and 13 may name another sheet.
        bool own = s == 9 || s == 12 || s == 13;
        EXPECT_EQ(std::strcmp(Manager::SheetPath(s), "Textures/menu/common.ssht") != 0, own) << s;
    }
}

// With the random flag on the game page, the menu opens on game selection and resets the game to
// Menu. In every case, opening clears the flag, and the next game follows the menu's game.
TEST_F(MenuModule, OpensOnTheStartScreenAndClearsTheRandomFlag) {
    struct Case {
        Menu::StartScreen start;
        Game game;
        bool random;
        int screen;
        Game gameAfter;
    } cases[] = {
        {Menu::kStartGamePage, Main::SelectGame::Skelvanti, true, Menu::kScreenSelectGame, Main::SelectGame::Menu},
        {Menu::kStartGamePage, Main::SelectGame::Tamblo, false, Menu::kScreenCarousel, Main::SelectGame::Tamblo},
        {Menu::kStartPlayerSelection, Main::SelectGame::Pennet, true, Menu::kScreenCarousel, Main::SelectGame::Pennet},
        {Menu::kStartPlayerSelection, Main::SelectGame::Tamblo, true, Menu::kScreenArena, Main::SelectGame::Tamblo},
    };
    for (const Case& c : cases) {
        Menu::SetGame(c.game);
        Common::Session::Get()->randomGame = c.random ? 1 : 0;
        Open(c.start);
        EXPECT_EQ(Mgr()->GetCurrent(), c.screen) << c.start << " " << c.game;
        EXPECT_EQ(Menu::GetGame(), c.gameAfter);
        EXPECT_EQ(Main::SelectGame::GetNextGame(), c.gameAfter);
        EXPECT_EQ(Common::Session::Get()->randomGame, 0);
        EXPECT_EQ(Mgr()->GetFade(), 1.0f) << "the menu opens covered";
        End();
    }
}

TEST_F(MenuModule, ScreensAnswerOnlyWhileFullyVisible) {
    Open(Menu::kStartGameSelection);
    auto* scripted = new ScriptedScreen;
    // ReplaceScreen hands back the screen it displaced, which is deleted here.
    delete Mgr()->ReplaceScreen(Menu::kScreenSelectGame, scripted);
    // The opening fade-in: a third of a second in which the screen never runs.
    for (int i = 0; i < 40 && Mgr()->GetFade() > 0.0f; ++i) {
        Frame();
        if (Mgr()->GetFade() > 0.0f) {
            EXPECT_EQ(scripted->updates, 0) << i;
        }
    }
    ASSERT_EQ(Mgr()->GetFade(), 0.0f);
    // At most one update, on the frame where the fade reaches 0.
    EXPECT_LE(scripted->updates, 1);
    Frame();
    int before = scripted->updates;
    EXPECT_GE(before, 1);
    // A choice starts a transition; no further result is asked for until the
    // new screen is fully visible.
    scripted->answer = Menu::kScreenCredits;
    Frame();
    int asked = scripted->updates;
    // Answers changed during the transition must never be read, so the update count stays frozen
    // and the target stays Credits.
    for (int i = 0; i < 10; ++i) {
        scripted->answer = Menu::kScreenBackers;
        Frame();
    }
    EXPECT_EQ(scripted->updates, asked);
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenCredits);
    EXPECT_TRUE(RunTo(Menu::kScreenCredits));
}

TEST_F(MenuModule, ReenteringFadesOutAndBackWithoutASheetOrMusicChange) {
    Open(Menu::kStartGameSelection);
    auto* scripted = new ScriptedScreen;
    delete Mgr()->ReplaceScreen(Menu::kScreenSelectGame, scripted);
    ASSERT_TRUE(RunTo(Menu::kScreenSelectGame));
    Frames(30);
    const char* sheet = Mgr()->GetSheetPath();
    float themeBefore = Snd()->GetVolume(Menu::kMusicMainTheme);
    scripted->answer = Menu::kResultReenter;
    bool covered = false;
    for (int i = 0; i < 60; ++i) {
        Frame();
        EXPECT_FALSE(Mgr()->SwapsSheet()) << i;
        EXPECT_EQ(Mgr()->GetCurrent(), Menu::kScreenSelectGame);
        // Latches true if any frame reaches full cover; a re-entry that never covered the screen
        // would fail.
        covered = covered || Mgr()->GetFade() == 1.0f;
    }
    EXPECT_TRUE(covered);
    EXPECT_EQ(scripted->entered, 1);
    EXPECT_EQ(Mgr()->GetFade(), 0.0f);
    EXPECT_EQ(Mgr()->GetSheetPath(), sheet);
    // The main theme is the same track before and after, so its volume must keep rising, not
    // restart.
    EXPECT_GE(Snd()->GetVolume(Menu::kMusicMainTheme), themeBefore) << "the main theme kept rising";
}

TEST_F(MenuModule, CreditsAndBackSwapTheSheetTwiceBehindTheCurtain) {
    OpenOnSelection();
    auto* scripted = new ScriptedScreen;
    delete Mgr()->ReplaceScreen(Menu::kScreenSelectGame, scripted);
    scripted->answer = Menu::kScreenCredits;
    int swaps = 0;
    const char* path = Mgr()->GetSheetPath();
    // Counts changes of the sheet path pointer and checks that each change happens under full
    // cover.
    auto watch = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            Frame();
            if (Mgr()->GetSheetPath() != path) {
                ++swaps;
                path = Mgr()->GetSheetPath();
                // Just switched: covered, and the curtain is drawn at twice the fade.
                EXPECT_EQ(Mgr()->GetFade(), 1.0f);
                EXPECT_TRUE(Mgr()->SwapsSheet());
            }
        }
    };
    // One frame is enough for the manager to read the answer and flag the coming sheet swap.
    watch(1);
    EXPECT_TRUE(Mgr()->SwapsSheet()) << "the way out to the credits changes the sheet";
    watch(60);
    ASSERT_EQ(Mgr()->GetCurrent(), Menu::kScreenCredits);
    EXPECT_STREQ(Mgr()->GetSheetPath(), "Textures/menu/credits.ssht");
    EXPECT_FALSE(Mgr()->SwapsSheet()) << "cleared once the screen is fully visible";
    Press(SDLK_ESCAPE);  // back
    watch(60);
    EXPECT_EQ(Mgr()->GetCurrent(), Menu::kScreenSelectGame);
    EXPECT_STREQ(Mgr()->GetSheetPath(), "Textures/menu/common.ssht");
    // Two swaps: common to credits on the way out, and credits back to common on the way back.
    EXPECT_EQ(swaps, 2);
}

TEST_F(MenuModule, TitleToSelectionRestartsTheMusicAndEachScreenHasItsTrackAndTint) {
    Open(Menu::kStartQuote);
    ASSERT_TRUE(RunTo(Menu::kScreenQuote));
    Press(SDLK_RETURN);
    ASSERT_TRUE(RunTo(Menu::kScreenTitle));
    Frames(10);
    // The title plays no track: every volume falls toward 0.
    for (int t = 0; t < Menu::kMusicTrackCount; ++t) {
        EXPECT_LT(Snd()->GetVolume(t), 0.05f) << t;
    }
    Press(SDLK_RETURN);
    for (int i = 0; i < 60 && Mgr()->GetCurrent() != Menu::kScreenSelectGame; ++i) Frame();
    ASSERT_EQ(Mgr()->GetCurrent(), Menu::kScreenSelectGame);
    // The main theme starts again at full volume instead of fading in.
    EXPECT_NEAR(Snd()->GetVolume(Menu::kMusicMainTheme), 1.0f, 1e-5f) << "restarted at full volume";
    const brisvel::RealColor& black = Common::Loading::GetScreen()->GetTint();
    // Selection's curtain is black: all three channels sum to zero.
    EXPECT_EQ(black.r + black.g + black.b, 0.0f);

    // A game's page: the game's track over the main theme, the curtain in the game's colour.
    Frames(30);
    // Three downs from Drossifax's row reach Tamblo, past Pennet and Skelvanti.
    Press(SDLK_DOWN);
    Press(SDLK_DOWN);
    Press(SDLK_DOWN);  // Tamblo
    ASSERT_EQ(Menu::GetGame(), Main::SelectGame::Tamblo);
    Press(SDLK_RETURN);
    ASSERT_TRUE(RunTo(Menu::kScreenCarousel));
    // At 5% per frame, 120 frames leave 0.95^120, about 0.002, of the gap to each target. This
    // clears the 0.9 and 0.05 bounds below.
    Frames(120);
    EXPECT_GT(Snd()->GetVolume(Menu::kMusicTamblo), 0.9f);
    EXPECT_GT(Snd()->GetVolume(Menu::kMusicMainTheme), 0.9f);
    EXPECT_LT(Snd()->GetVolume(Menu::kMusicDrossifax), 0.05f);
    const brisvel::RealColor& tint = Common::Loading::GetScreen()->GetTint();
    brisvel::RealColor tamblo = Menu::GetGameColor(Main::SelectGame::Tamblo);
    EXPECT_EQ(tint.r, tamblo.r);
    EXPECT_EQ(tint.g, tamblo.g);
    EXPECT_EQ(tint.b, tamblo.b);
}

TEST_F(MenuModule, MusicGainCrossFadeAndDuck) {
    OpenOnSelection();
    Menu::Sound* sound = Snd();
    // The gain is (m / 10)^2 of the music-volume setting.
    for (float m : {10.0f, 5.0f, 0.0f}) {
        // The gain is the square of m / 10: m = 5 gives 0.25 and m = 0 gives silence.
        Common::Save::Get()->menuMusicVolume = m;
        sound->Update(Menu::kMusicMainTheme, 0.016f);
        EXPECT_FLOAT_EQ(sound->GetGain(), (m / 10.0f) * (m / 10.0f)) << m;
    }
    Common::Save::Get()->menuMusicVolume = 10.0f;
    // Cross-fade, one filter step per frame whatever the frame's length.
    for (int i = 0; i < 200; ++i) sound->Update(Menu::kMusicDrossifax, 0.016f);
    float one = sound->GetVolume(Menu::kMusicDrossifax), three = sound->GetVolume(Menu::kMusicSkelvanti);
    // The 0.1 s length is ignored: each track moves 5% of the way toward 1 (the new track) or 0
    // (the others).
    sound->Update(Menu::kMusicSkelvanti, 0.1f);
    EXPECT_FLOAT_EQ(sound->GetVolume(Menu::kMusicDrossifax), 0.95f * one);
    EXPECT_FLOAT_EQ(sound->GetVolume(Menu::kMusicSkelvanti), 0.95f * three + 0.05f);

    // The secret jingle: a ninth at once, silent after two seconds, whole at three.
    sound->Play(Menu::kSfxSecret);
    EXPECT_EQ(sound->GetDuck(), 1.0f);
    sound->Update(Menu::kMusicMainTheme, 0.0f);
    EXPECT_NEAR(sound->GetGain(), 1.0f / 81.0f, 1e-5f);
    // The duck falls a third per second, so after 2 s it is about 1/3, inside the silent band from
    // 0.3 to 0.9.
    for (int i = 0; i < 100; ++i) sound->Update(Menu::kMusicMainTheme, 0.02f);  // 2 s
    EXPECT_EQ(sound->GetGain(), 0.0f);
    for (int i = 0; i < 50; ++i) sound->Update(Menu::kMusicMainTheme, 0.02f);  // 3 s
    EXPECT_NEAR(sound->GetDuck(), 0.0f, 1e-5f);
    // After 150 steps the duck is only near 0 because of float drift; one more update must bring
    // it to exactly 0 and the gain back to 1.
    sound->Update(Menu::kMusicMainTheme, 0.02f);
    EXPECT_EQ(sound->GetDuck(), 0.0f);
    EXPECT_NEAR(sound->GetGain(), 1.0f, 1e-4f);
    // The duck factor's shape: silent from 0.9 down to 0.3, back to a quarter below.
    struct Case {
        float duck, k;
    } cases[] = {{0.0f, 1.0f}, {0.1f, 0.75f}, {0.29f, 0.275f}, {0.3f, 0.0f}, {0.9f, 0.0f}, {1.0f, 0.1111111f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Menu::Sound::DuckFactor(c.duck), c.k, 1e-5f) << c.duck;
    }
}

TEST_F(MenuModule, LeavingForAGameWaitsForTheFadeToPassOneAndAHalf) {
    OpenOnSelection();
    auto* scripted = new ScriptedScreen;
    delete Mgr()->ReplaceScreen(Menu::kScreenSelectGame, scripted);
    Menu::SetGame(Main::SelectGame::Skelvanti);
    scripted->answer = Menu::kResultStartGame;
    int left = 0;
    // Frame returns true on the frame the menu leaves for the game; left records that frame's
    // number.
    for (int i = 1; i <= 60 && !left; ++i)
        if (Frame()) left = i;
    // 0.5 s of fade at 3 per second: about 32 frames of 16 ms.
    EXPECT_GE(left, 30);
    // 0.5 s divided by 0.016 s is 31.25 frames, so the exit lands on frame 32; the bounds 30 to 34
    // allow for rounding.
    EXPECT_LE(left, 34);
    // The chosen game must be handed on as the next game when the menu leaves.
    EXPECT_EQ(Main::SelectGame::GetNextGame(), Main::SelectGame::Skelvanti);
}
