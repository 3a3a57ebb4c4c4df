// The menu's widgets, colour choice and random game: the list's cursor and
// sounds, the pager's wrap, the notes' swell, the roll scroller's delay and
// bounds, the two sides' colours, and seeded random picks over 0, 1, 2 and 4 pads.
#include <set>

#include "MenuHarness.h"
#include "games/Tamblo/Colors.h"
#include "menu/elements/ColorSelect.h"
#include "menu/elements/Elements.h"

using namespace menutest;
using Menu::Elements::ColorSelect;
using Menu::Elements::ListMenu;

// Progress moves in steps of 1/(count+2). For note 2 of 4, 2.5/6 is the peak of 0.25, a quarter
// step to either side gives 0.125, and 3.5/6 is already past the note. Note 1 of 3 peaks at 1.5/5.
TEST(MenuElements, NoteSwellsOnlyWhileTheWavePassesIt) {
    struct Case {
        int index, count;
        float progress, swell;
    } cases[] = {
        {0, 4, 0.0f, 0.0f},          {3, 4, 1.0f, 0.0f},          {2, 4, 0.0f, 0.0f},
        {2, 4, 2.5f / 6.0f, 0.25f},  {1, 3, 1.5f / 5.0f, 0.25f},  {2, 4, 2.25f / 6.0f, 0.125f},
        {2, 4, 2.75f / 6.0f, 0.125f}, {2, 4, 3.5f / 6.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Menu::Elements::NoteSwell(c.index, c.count, c.progress), c.swell, 1e-5f)
            << c.index << " " << c.progress;
    }
}

// A position of 2.5 after 0.25 s means ten frames a second. After 0.45 s the position is 4.5,
// which wraps to 0.5 over four frames. After 1.45 s it is 14.5, and 14.5 mod 4 is 2.5.
TEST(MenuElements, AnimationLoopsAtTenFramesASecond) {
    Menu::Elements::Animation a("x", 4, 1);
    a.Update(0.25f);
    EXPECT_FLOAT_EQ(a.GetPos(), 2.5f);
    a.Update(0.2f);
    EXPECT_NEAR(a.GetPos(), 0.5f, 1e-5f);
    a.Update(1.0f);  // a long frame wraps more than once
    EXPECT_NEAR(a.GetPos(), 2.5f, 1e-4f);
}

// A cursor of 3 survives ClearItems. With only two items left, the list starts on item 1.
TEST_F(MenuModule, ListCursorStaysInsideAndPlaysOnlyWhenItMoves) {
    OpenOnSelection();
    ListMenu list;
    list.AddItem("StartGame", false);
    list.AddItem("HowToPlay", false);
    list.AddItem("Options", false);
    list.AddItem("CreateArena", false);
    list.SetCursor(3);
    list.ClearItems();
    // StartGame is the item passed true, and it is the one refused on confirm below.
    list.AddItem("StartGame", true);
    list.AddItem("HowToPlay", false);
    EXPECT_EQ(list.ItemsFinished(), 1) << "a cursor past the end starts on the last item";

    Menu::Sound* sound = Snd();
    // Each call presses the key, runs one list update, then releases it and steps input again.
    // That way the next call is a fresh press and not a held key.
    auto pressAndUpdate = [&](SDL_Keycode key) {
        Key(key, true);
        brisvel::Kernel_Update();
        Common::Input::Update(0.016f);
        int r = list.Update(0.016f, sound);
        Key(key, false);
        brisvel::Kernel_Update();
        Common::Input::Update(0.016f);
        return r;
    };
    int moves = sound->PlayCount(Menu::kSfxMoveSelector);
    // The cursor is already on the last item, so down answers -1, does not move, and plays no
    // sound.
    EXPECT_EQ(pressAndUpdate(SDLK_DOWN), -1);
    EXPECT_EQ(list.GetCursor(), 1) << "no wrap at the end";
    EXPECT_EQ(sound->PlayCount(Menu::kSfxMoveSelector), moves);
    EXPECT_EQ(pressAndUpdate(SDLK_UP), -1);
    EXPECT_EQ(list.GetCursor(), 0);
    EXPECT_EQ(sound->PlayCount(Menu::kSfxMoveSelector), moves + 1);
    pressAndUpdate(SDLK_UP);
    EXPECT_EQ(list.GetCursor(), 0);
    EXPECT_EQ(sound->PlayCount(Menu::kSfxMoveSelector), moves + 1) << "up on the first item is silent";
    int errors = sound->PlayCount(Menu::kSfxErrorShake);
    EXPECT_EQ(pressAndUpdate(SDLK_RETURN), -1) << "a disabled item is refused";
    EXPECT_EQ(sound->PlayCount(Menu::kSfxErrorShake), errors + 1);
    pressAndUpdate(SDLK_DOWN);
    // Down moves onto HowToPlay, which is accepted with its index, 1.
    EXPECT_EQ(pressAndUpdate(SDLK_RETURN), 1);
}

// The pager is entered at 3. Right answers 0, and left from 0 answers 3, so it wraps both ways.
// Each move plays the shuffle sound once, giving a total of two.
TEST_F(MenuModule, PagerWrapsBothWaysWithTheShuffleSound) {
    OpenOnSelection();
    Menu::Elements::ScreenMenu pager;
    pager.Enter(3);
    Menu::Sound* sound = Snd();
    int shuffles = sound->PlayCount(Menu::kSfxGameShuffle);
    Key(SDLK_RIGHT, true);
    brisvel::Kernel_Update();
    Common::Input::Update(0.016f);
    EXPECT_EQ(pager.Update(0.016f, sound), 0);
    EXPECT_GT(pager._GetJuice(1), 0.0f);
    Key(SDLK_RIGHT, false);
    brisvel::Kernel_Update();
    Common::Input::Update(0.016f);
    // A single 0.2 s step is enough to settle the kick on page 1 to zero.
    pager.Update(0.2f, sound);
    EXPECT_EQ(pager._GetJuice(1), 0.0f) << "the kick is over within a tenth of a second";
    Key(SDLK_LEFT, true);
    brisvel::Kernel_Update();
    Common::Input::Update(0.016f);
    EXPECT_EQ(pager.Update(0.016f, sound), 3);
    EXPECT_EQ(sound->PlayCount(Menu::kSfxGameShuffle), shuffles + 2);
    Key(SDLK_LEFT, false);
}

// 62 frames of 0.016 s come to 0.992 s, still within the first second, so there is no scroll. 30
// more frames bring it to 1.472 s and it has started. 600 more frames clamp it at the full -500.
TEST_F(MenuModule, ScrollerWaitsASecondThenRollsWithinItsLimit) {
    OpenOnSelection();
    Menu::Elements::Scroller scroller;
    for (int i = 0; i < 62; ++i) scroller.Update(0.016f, 500.0f);
    EXPECT_EQ(scroller.GetScroll(), 0.0f) << "still during its first second";
    for (int i = 0; i < 30; ++i) scroller.Update(0.016f, 500.0f);
    float early = scroller.GetScroll();
    EXPECT_LT(early, 0.0f);
    for (int i = 0; i < 600; ++i) scroller.Update(0.016f, 500.0f);
    EXPECT_EQ(scroller.GetScroll(), -500.0f) << "stops at the limit";
    scroller.Reset();
    EXPECT_EQ(scroller.GetScroll(), 0.0f);
}

TEST_F(MenuModule, ColoursSkipTheOtherSideAndTheSixthDrossifaxColourComesLate) {
    OpenOnSelection();
    Menu::SetGame(Main::SelectGame::Tamblo);
    // In Tamblo, team words 2 and 3 hold the two sides' colours. Colour 3 is taken by side 1, so
    // side 0 moving right from 2 lands on 4.
    Common::Session::Get()->teamWords[2] = 2;
    Common::Session::Get()->teamWords[3] = 3;
    ColorSelect colors;
    colors.Init();
    colors.UpdateColor(0, Menu::Elements::kDirectionRight, Snd());
    EXPECT_EQ(colors.GetColorIndex(0), 4) << "3 belongs to the other side";
    EXPECT_EQ(colors.GetColor(0, 1), Tamblo::GetColor(4, 1));
    // Moving left from set 0 lands on 4, so there are five sets.
    colors.UpdateSet(Menu::Elements::kDirectionLeft, Snd(), 1);
    EXPECT_EQ(colors.GetSet(1), 4) << "sets wrap within five";
    // Store writes side 0's colour to word 2 and the chosen set to word 5.
    colors.Store();
    EXPECT_EQ(Common::Session::Get()->teamWords[2], 4u);
    EXPECT_EQ(Common::Session::Get()->teamWords[5], 4u);

    Menu::SetGame(Main::SelectGame::Drossifax);
    Common::Session::Get()->teamWords[0] = 0;
    Common::Session::Get()->teamWords[1] = 1;
    colors.Init();
    std::set<int> seen;
    int steps = 0;
    // The cap of 200 steps ends the loop even if ten wraps never come. On every step the two
    // sides' colours must differ.
    while (colors.GetWraps() < 10 && steps < 200) {
        colors.UpdateColor(0, Menu::Elements::kDirectionRight, Snd());
        seen.insert(colors.GetColorIndex(0));
        ++steps;
        if (colors.GetWraps() < 10) {
            EXPECT_LT(colors.GetColorIndex(0), 5) << "five colours before the tenth wrap";
        }
        EXPECT_NE(colors.GetColorIndex(0), colors.GetColorIndex(1));
    }
    ASSERT_EQ(colors.GetWraps(), 10);
    bool sixth = false;
    for (int i = 0; i < 6 && !sixth; ++i) {
        colors.UpdateColor(0, Menu::Elements::kDirectionRight, Snd());
        sixth = colors.GetColorIndex(0) == 5;
    }
    EXPECT_TRUE(sixth) << "the sixth colour joins after the tenth wrap";
    // Colour 5, the late sixth colour, has white as its first shade.
    EXPECT_EQ(colors.GetColor(0, 0), brisvel::Color32_Make(255, 255, 255, 255));

    // Pennet has no colours, and GetColor falls back to opaque black.
    Menu::SetGame(Main::SelectGame::Pennet);
    colors.Init();
    colors.UpdateColor(0, Menu::Elements::kDirectionRight, Snd());
    EXPECT_EQ(colors.GetColorCount(), 0);
    EXPECT_EQ(colors.GetColor(0, 0), 0xFF000000u);
}

TEST_F(MenuModule, RandomGameOverNoneOneTwoAndFourPads) {
    OpenOnSelection();
    // Each seed sets the module clock to a distinct value, 7000000 + seed × 7919, and clears
    // randomGame before picking.
    auto pick = [&](int seed) {
        ModuleClock() = 7000000 + seed * 7919;
        Common::Session::Get()->randomGame = 0;
        return Menu::Elements::PickRandomGame();
    };
    // With no pads or one pad the pick fails and randomGame stays 0.
    for (int seed = 0; seed < 20; ++seed) EXPECT_FALSE(pick(seed)) << "no pads";
    Attach();
    Frame();
    for (int seed = 0; seed < 20; ++seed) EXPECT_FALSE(pick(seed)) << "one pad";
    EXPECT_EQ(Common::Session::Get()->randomGame, 0);

    Attach();
    Frame();
    std::set<int> games;
    // With two pads, only games 0, 2, 6 and 7 come up. For games 0 and 2, pads 0 and 1 take the
    // left and right sides. Characters range below 7 for game 2 and below 4 for game 0, with 7
    // jumps, distinct team colours and arena and level values in range.
    for (int seed = 0; seed < 400; ++seed) {
        ASSERT_TRUE(pick(seed));
        Common::Session::Data* s = Common::Session::Get();
        int game = Menu::GetGame();
        games.insert(game);
        EXPECT_EQ(Main::SelectGame::GetNextGame(), game);
        EXPECT_EQ(s->randomGame, 1);
        ASSERT_TRUE(game == 0 || game == 2 || game == 6 || game == 7) << game << " with two pads";
        // Games 6 and 7 are counted but their session fields are not checked.
        if (game == 6 || game == 7) continue;
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(s->players[k].side, k == 0 ? Common::Session::kSideLeft : Common::Session::kSideRight);
            EXPECT_EQ(s->players[k].controller, k);
            EXPECT_GE(s->players[k].character, 0);
            EXPECT_LT(s->players[k].character, game == 2 ? 7 : 4);
            EXPECT_EQ(s->players[k].jumps, 7);
        }
        EXPECT_EQ(s->players[2].controller, -1);
        EXPECT_EQ(s->players[3].side, Common::Session::kSideNone);
        EXPECT_NE(s->teamWords[0], s->teamWords[1]);
        EXPECT_LT(s->teamWords[0], 6u);
        EXPECT_NE(s->drossifaxArena, 5u);
        EXPECT_LE(s->drossifaxArena, 7u);
        EXPECT_LT(s->skelvantiArena, 5u);
        EXPECT_GE(s->tambloLevel, 0);
        EXPECT_LT(s->tambloLevel, 8);
    }
    EXPECT_TRUE(games.count(0) && games.count(2));
    EXPECT_FALSE(games.count(3)) << "Tamblo needs four pads";

    Attach();
    Attach();
    Frame();
    bool tamblo = false;
    // With four pads, Tamblo (game 3) turns up within 400 seeds. Each pad takes the player of its
    // own index, and the two sides get distinct colours.
    for (int seed = 0; seed < 400 && !tamblo; ++seed) {
        ASSERT_TRUE(pick(seed));
        if (Menu::GetGame() != Main::SelectGame::Tamblo) continue;
        tamblo = true;
        Common::Session::Data* s = Common::Session::Get();
        for (int k = 0; k < 4; ++k) EXPECT_EQ(s->players[k].controller, k);
        EXPECT_NE(s->teamWords[2], s->teamWords[3]);
        EXPECT_EQ(s->teamWords[4], 0u);
        EXPECT_GE(s->tambloLevel, 0);
        EXPECT_LT(s->tambloLevel, 8);
    }
    EXPECT_TRUE(tamblo) << "four pads may play Tamblo";
}
