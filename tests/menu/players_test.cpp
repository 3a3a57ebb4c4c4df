// The player set-up screen with virtual pads: the Drossifax states by the two
// settings, Skelvanti's distinct fresh characters and the hidden eighth, the
// ranges, the ready timer, where each game goes next, and back from a pad that
// no player uses.
#include "MenuHarness.h"
#include "menu/screens/Players.h"

using namespace menutest;
namespace Session = Common::Session;
using Menu::Players::Box;

namespace {

class PlayersScreen : public MenuModule {
protected:
    Menu::Players::Screen* Players() {
        return static_cast<Menu::Players::Screen*>(Mgr()->GetScreen(Menu::kScreenPlayers));
    }
    // Two pads, the first on the left team and the second on the right.
    void OpenPlayers(Main::SelectGame::Game game, int padCount = 2) {
        for (int i = 0; i < padCount; i++) Attach();
        Menu::SetGame(game);
        Open(game == Main::SelectGame::Tamblo ? Menu::kStartGameSelection : Menu::kStartPlayerSelection);
        Session::Data* s = Session::Get();
        for (int i = 0; i < 4; i++) s->players[i] = Session::Player();
        for (int i = 0; i < padCount; i++) {
            s->players[i].side = i % 2 == 0 ? Session::kSideLeft : Session::kSideRight;
            s->players[i].controller = i;
        }
        Players()->Enter();
        if (game == Main::SelectGame::Tamblo) return;
        ASSERT_TRUE(RunTo(Menu::kScreenPlayers));
    }
    void Confirm(int pad) { Tap(pad, SDL_CONTROLLER_BUTTON_A); }
    void Back(int pad) { Tap(pad, SDL_CONTROLLER_BUTTON_B); }
    void Right(int pad) { Tap(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT); }
    void Left(int pad) { Tap(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT); }
};

}  // namespace

TEST_F(PlayersScreen, DrossifaxStatesFollowTheTwoSettings) {
    struct Case {
        bool specials, jumps;
        int character;
        std::vector<int> forward;  // states after each confirm
        std::vector<int> backward;  // states after each back from ready
    } cases[] = {
        {true, true, 0, {1, 2, 3}, {2, 1, 0}},
        {false, true, 0, {2, 3}, {2, 0}},
        {true, false, 1, {1, 3}, {1, 0}},
        {false, false, 2, {3}, {0}},
        {true, true, 3, {2, 3}, {2, 0}},  // RANDOM has no technique
    };
    // One started menu serves every case: each case ends back on the first
    // state, and the characters of the cases only go up.
    OpenPlayers(Main::SelectGame::Drossifax);
    int character = 0;
    for (const Case& c : cases) {
        Common::Save::Get()->drxChooseSpecials = c.specials;
        Common::Save::Get()->drxChooseJumps = c.jumps;
        ASSERT_EQ(Players()->GetBox(0).GetState(), 0);
        for (; character < c.character; character++) {
            Right(0);
            Frames(20);  // the picture turns over
        }
        ASSERT_EQ(Players()->GetBox(0).GetSelected(), c.character);
        for (int s : c.forward) {
            Confirm(0);
            EXPECT_EQ(Players()->GetBox(0).GetState(), s);
        }
        for (int s : c.backward) {
            Back(0);
            EXPECT_EQ(Players()->GetBox(0).GetState(), s);
        }
        EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenPlayers);
    }
}

TEST_F(PlayersScreen, JumpsStayInRangeAndTheReadyTimerRestarts) {
    OpenPlayers(Main::SelectGame::Drossifax);
    Common::Save::Get()->drxChooseSpecials = 0;
    Common::Save::Get()->drxChooseJumps = 1;
    Confirm(0);
    ASSERT_EQ(Players()->GetBox(0).GetState(), Box::kJumps);
    for (int i = 0; i < 8; i++) Right(0);
    EXPECT_EQ(Players()->GetBox(0).GetJumps(), 9);
    for (int i = 0; i < 8; i++) Left(0);
    EXPECT_EQ(Players()->GetBox(0).GetJumps(), 3);
    Confirm(0);
    Confirm(1);
    Confirm(1);
    ASSERT_TRUE(Players()->GetBox(1).GetReady());
    EXPECT_LT(Players()->GetReadyTimer(), 1.0f);
    Back(1);  // un-ready within half a second
    EXPECT_EQ(Players()->GetReadyTimer(), 1.0f);
    Confirm(1);
    Frames(40);
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenArena);
    const Session::Data* s = Session::Get();
    EXPECT_EQ(s->players[0].jumps, 3);
    EXPECT_EQ(s->players[0].character, 0);
    EXPECT_EQ(s->players[1].jumps, 7);
    End();
}

TEST_F(PlayersScreen, SkelvantiFreshCharactersDifferAndTheEighthNeedsThreeWraps) {
    OpenPlayers(Main::SelectGame::Skelvanti, 4);
    ASSERT_EQ(Players()->GetBoxCount(), 4);
    for (int a = 0; a < 4; a++) {
        EXPECT_LT(Players()->GetBox(a).GetSelected(), 7);
        for (int b = a + 1; b < 4; b++) EXPECT_NE(Players()->GetBox(a).GetSelected(), Players()->GetBox(b).GetSelected());
    }
    int seen8 = 0;
    for (int i = 0; i < 7 * 3 + 8; i++) {
        Right(0);
        Frames(20);
        if (Players()->GetBox(0).GetSelected() == 7) seen8++;
        if (!Players()->GetBox(0).GetHiddenUnlocked()) {
            EXPECT_LT(Players()->GetBox(0).GetSelected(), 7);
        }
    }
    EXPECT_TRUE(Players()->GetBox(0).GetHiddenUnlocked());
    EXPECT_GE(seen8, 1);
    EXPECT_FALSE(Players()->GetBox(1).GetHiddenUnlocked()) << "only in the box that wrapped";
    End();
}

TEST_F(PlayersScreen, ResultsPerGameAndBackFromAnUnusedPadOrEscape) {
    struct Case {
        Main::SelectGame::Game game;
        bool calibrated;
        int advance, back;
    } cases[] = {
        {Main::SelectGame::Skelvanti, true, Menu::kScreenArena, Menu::kScreenTeams},
        {Main::SelectGame::Tamblo, true, Menu::kResultStartGame, Menu::kScreenArena},
        {Main::SelectGame::Tamblo, false, Menu::kScreenCalibrateEditor, Menu::kScreenArena},
    };
    // Cases of the same game share one started menu; the screen is entered
    // afresh for each.
    const Case* opened = nullptr;
    for (const Case& c : cases) {
        if (!opened || opened->game != c.game) {
            if (opened) {
                End();
                for (auto& p : pads) p.detach();
                pads.clear();
                Menu::ResetModule();
            }
            OpenPlayers(c.game, 3);
            opened = &c;
        }
        Common::Save::Get()->tambloFlagA = c.calibrated;
        Session::Get()->players[2].side = Session::kSideNone;  // the third pad plays no part
        Players()->Enter();
        // Driven directly: the manager is not on this screen for Tamblo.
        auto* screen = Players();
        auto run = [&](int frames) {
            int result = Menu::kResultBaseStay;
            for (int i = 0; i < frames && result == Menu::kResultBaseStay; i++) {
                Frame();
                result = screen->Update(1.0f / 60.0f, nullptr);
            }
            return result;
        };
        pads[0].pushButton(SDL_CONTROLLER_BUTTON_A, true);
        pads[1].pushButton(SDL_CONTROLLER_BUTTON_A, true);
        EXPECT_EQ(run(1), Menu::kResultBaseStay);
        pads[0].pushButton(SDL_CONTROLLER_BUTTON_A, false);
        pads[1].pushButton(SDL_CONTROLLER_BUTTON_A, false);
        EXPECT_EQ(run(60), c.advance) << c.game;
        screen->Enter();
        pads[2].pushButton(SDL_CONTROLLER_BUTTON_B, true);
        EXPECT_EQ(run(1), c.back) << "back from the unused pad";
        pads[2].pushButton(SDL_CONTROLLER_BUTTON_B, false);
        Frame();
        screen->Enter();
        Key(SDLK_ESCAPE, true);
        EXPECT_EQ(run(1), c.back) << "Escape on the keyboard";
        Key(SDLK_ESCAPE, false);
        Frame();
    }
}

// Characters stay in the session from one game to the next (the team screen
// keeps them); a Skelvanti head beyond the four Drossifax boxes must not reach
// the Drossifax screen, which has no picture or name for it.
TEST_F(PlayersScreen, AHeadKeptFromSkelvantiStartsTheDrossifaxBoxesAfresh) {
    OpenPlayers(Main::SelectGame::Skelvanti);
    for (int i = 0; i < 8 && Players()->GetBox(0).GetSelected() < 4; i++) {
        Right(0);
        Frames(20);
    }
    ASSERT_GE(Players()->GetBox(0).GetSelected(), 4);
    Confirm(0);
    Confirm(1);
    ASSERT_TRUE(RunTo(Menu::kScreenArena));
    const int kept = Session::Get()->players[0].character;
    ASSERT_GE(kept, 4) << "the Skelvanti screen stored its head";
    End();

    // Back on the menu for Drossifax, with the same players and their heads.
    Menu::ResetModule();
    Menu::SetGame(Main::SelectGame::Drossifax);
    Open(Menu::kStartPlayerSelection);
    ASSERT_TRUE(RunTo(Menu::kScreenPlayers));
    ASSERT_EQ(Players()->GetBoxCount(), 2);
    for (int b = 0; b < 2; b++) {
        EXPECT_GE(Players()->GetBox(b).GetSelected(), 0);
        EXPECT_LE(Players()->GetBox(b).GetSelected(), 3);
    }
    Confirm(0);
    Confirm(1);
    for (int i = 0; i < 4 && !Players()->GetBox(0).GetReady(); i++) Confirm(0);
    for (int i = 0; i < 4 && !Players()->GetBox(1).GetReady(); i++) Confirm(1);
    ASSERT_TRUE(RunTo(Menu::kScreenArena));
    for (int i = 0; i < 2; i++) {
        EXPECT_GE(Session::Get()->players[i].character, 0);
        EXPECT_LE(Session::Get()->players[i].character, 3);
    }
    End();
}
