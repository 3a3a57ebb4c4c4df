// The team set-up screen with virtual pads: rows that follow the pads, the
// teams each game accepts, shared controllers, colours only from a side, the
// session written on back and confirm, and rows emptied only from the page.
#include "MenuHarness.h"
#include "menu/teams/Teams.h"

using namespace menutest;
namespace Session = Common::Session;

namespace {

class TeamsScreen : public MenuModule {
protected:
    // The static_cast trusts that the screen the manager holds under kScreenTeams is a
    // Menu::Teams::Screen, and nothing checks it; each call fetches the screen again, so the
    // pointer is never kept across a reopen.
    Menu::Teams::Screen* Teams() { return static_cast<Menu::Teams::Screen*>(Mgr()->GetScreen(Menu::kScreenTeams)); }
    // Pads are attached before the menu opens, so the teams screen starts with one row for each of
    // them; the game must be set before the start-game page opens.
    void OpenTeams(Main::SelectGame::Game game, int pads) {
        for (int i = 0; i < pads; i++) Attach();
        Menu::SetGame(game);
        Open(Menu::kStartGamePage);
        ASSERT_TRUE(RunTo(Menu::kScreenCarousel));
        // Four presses of up, then return, lead from the carousel to the teams screen, as the
        // RunTo below checks.
        for (int i = 0; i < 4; i++) Press(SDLK_UP);
        Press(SDLK_RETURN);
        ASSERT_TRUE(RunTo(Menu::kScreenTeams));
    }
    void Left(int pad) { Tap(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT); }
    void Right(int pad) { Tap(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT); }
    // The left shoulder is the button that splits a row's controller between two players, or joins
    // it again.
    void Share(int pad) { Tap(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER); }
};

}  // namespace

TEST_F(TeamsScreen, ValidityPerGame) {
    struct Case {
        Main::SelectGame::Game game;
        int pads;
        // Index i belongs to pad i, so each case needs at least as many moves as pads.
        std::vector<int> moves;  // per pad: -1 left, +1 right, 0 stay
        bool valid;
    } cases[] = {
        {Main::SelectGame::Drossifax, 2, {-1, 1}, true},
        {Main::SelectGame::Skelvanti, 2, {-1, 1}, true},
        {Main::SelectGame::Tamblo, 2, {-1, 1}, false},
        {Main::SelectGame::Tamblo, 4, {-1, 1, -1, 1}, true},
        {Main::SelectGame::Drossifax, 3, {-1, 1, 1}, false},
        {Main::SelectGame::Drossifax, 2, {1, 1}, false},
        {Main::SelectGame::Drossifax, 2, {0, 0}, false},
    };
    // Each case gets a fresh module and ends with every pad detached, so the next OpenTeams
    // attaches exactly that case's number of pads.
    for (const Case& c : cases) {
        Menu::ResetModule();
        OpenTeams(c.game, c.pads);
        for (int i = 0; i < c.pads; i++) {
            EXPECT_EQ(Teams()->GetRow(i).GetIndex(), i) << "a row per pad in order";
            if (c.moves[size_t(i)] < 0) Left(i);
            if (c.moves[size_t(i)] > 0) Right(i);
        }
        // One frame passes after the taps before validity is read.
        Frame();
        EXPECT_EQ(Teams()->GetTeamsValid(), c.valid) << c.game << " with " << c.pads << " pads";
        // Confirm always comes from pad 0; Tamblo is valid with four pads split two and two but
        // not with two, and Drossifax is invalid with a third pad on the right, with both pads on
        // one side, or with nobody moved.
        Tap(0, SDL_CONTROLLER_BUTTON_A);
        if (c.valid) {
            EXPECT_EQ(Mgr()->GetTarget(), c.game == Main::SelectGame::Tamblo ? Menu::kScreenArena : Menu::kScreenPlayers);
        } else {
            EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenTeams);
            EXPECT_GE(Snd()->PlayCount(Menu::kSfxErrorShake), 1);
        }
        End();
        // Detaching alone is not enough; the vector must also be cleared, or the next case's
        // indices would point past the new pads.
        for (auto& p : pads) p.detach();
        pads.clear();
    }
}

TEST_F(TeamsScreen, SplitAndJoinKeepSides) {
    OpenTeams(Main::SelectGame::Skelvanti, 1);
    Right(0);
    // One pad on the right, split: players 1 and 2 both take its side.
    Share(0);
    ASSERT_TRUE(Teams()->GetRow(0).GetSplit());
    EXPECT_EQ(Teams()->GetRow(0).GetPlayer(1).GetSide(), Session::kSideRight);
    EXPECT_EQ(Teams()->GetRow(0).GetPlayer(2).GetSide(), Session::kSideRight);
    Left(0);  // the left half moves to the middle
    Share(0);
    EXPECT_FALSE(Teams()->GetRow(0).GetSplit());
    EXPECT_EQ(Teams()->GetRow(0).GetPlayer(0).GetSide(), Session::kSideNone) << "where the left half stood";
    End();
}

TEST_F(TeamsScreen, SharingIsOffForDrossifaxAndBackWritesTheSession) {
    OpenTeams(Main::SelectGame::Drossifax, 2);
    // On Drossifax the shoulder leaves the row whole.
    Share(0);
    EXPECT_FALSE(Teams()->GetRow(0).GetSplit());
    Left(0);
    Right(1);
    // This is set before escape to check that going back does not reset the other fields of a
    // record.
    Session::Get()->players[0].jumps = 5;  // chosen on the player screen before
    Press(SDLK_ESCAPE);
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenCarousel);
    const Session::Data* s = Session::Get();
    EXPECT_EQ(s->players[0].side, Session::kSideLeft);
    EXPECT_EQ(s->players[0].controller, 0);
    EXPECT_EQ(s->players[0].jumps, 5) << "kept while the record keeps its type";
    EXPECT_EQ(s->players[1].side, Session::kSideRight);
    EXPECT_EQ(s->players[1].controller, 1);
    // -1 marks a player with no controller.
    EXPECT_EQ(s->players[2].controller, -1);
    End();
}

TEST_F(TeamsScreen, PulledPadLeavesItsRowAndRowsAreEmptiedOnlyFromThePage) {
    OpenTeams(Main::SelectGame::Drossifax, 2);
    Left(0);
    Right(1);
    Tap(0, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(RunTo(Menu::kScreenPlayers));
    Press(SDLK_ESCAPE);
    ASSERT_TRUE(RunTo(Menu::kScreenTeams));
    EXPECT_EQ(Teams()->GetRow(0).GetPlayer(0).GetSide(), Session::kSideLeft) << "kept coming back";
    // Pad 1 is pulled only after the round trip through the players screen, so the rows it left
    // were restored from that visit.
    pads[1].detach();
    Frame();
    EXPECT_EQ(Teams()->GetRow(1).GetIndex(), -1);
    EXPECT_FALSE(Teams()->GetTeamsValid());
    Press(SDLK_ESCAPE);
    ASSERT_TRUE(RunTo(Menu::kScreenCarousel));
    // Writing the session directly, as the page would, is what empties the row the next time the
    // teams screen opens.
    Session::Get()->players[0].side = Session::kSideNone;
    Press(SDLK_RETURN);
    ASSERT_TRUE(RunTo(Menu::kScreenTeams));
    EXPECT_EQ(Teams()->GetRow(0).GetPlayer(0).GetSide(), Session::kSideNone) << "emptied from the page";
    End();
}
