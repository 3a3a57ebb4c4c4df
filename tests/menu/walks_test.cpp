// Whole walks through the menu as players take them, with virtual pads and the
// keyboard, until the menu leaves for the chosen game; the session the game
// reads is then checked word by word.
#include <string>

#include "MenuHarness.h"
#include "menu/screens/Arena.h"
#include "menu/screens/Calibrate.h"
#include "menu/screens/Players.h"

using namespace menutest;
namespace Session = Common::Session;

namespace {

class MenuWalk : public MenuModule {
protected:
    // A pad's A button is its confirm, used on every screen of a walk.
    void Confirm(int pad) { Tap(pad, SDL_CONTROLLER_BUTTON_A); }
    // Frames until the menu asks to leave; the number of frames, 0 when it
    // does not within the frames given.
    int RunToLeave(int frames = 200) {
        // Counting starts at 1, so leaving on the very first frame still returns a nonzero count
        // and 0 can only mean no leave at all.
        for (int i = 1; i <= frames; i++)
            if (Frame()) return i;
        return 0;
    }
    // From the game selection onto the game's page.
    void ToPage(int item) {
        ASSERT_TRUE(RunTo(Menu::kScreenSelectGame));
        // Item is the number of downs from the top of the selection list: 0 opens Drossifax and 3
        // opens Tamblo.
        for (int i = 0; i < item; i++) Press(SDLK_DOWN);
        Frames(40);
        Press(SDLK_RETURN);
        ASSERT_TRUE(RunTo(Menu::kScreenCarousel));
    }
    // The session against the expected record, field by field.
    static void ExpectSession(const Session::Data& want) {
        const Session::Data& got = *Session::Get();
        // All four player records are compared, including those the walk never touched, which must
        // still equal their defaults.
        for (int i = 0; i < 4; i++) {
            const Session::Player &g = got.players[i], &w = want.players[i];
            std::string at = "player " + std::to_string(i);
            EXPECT_EQ(g.type, w.type) << at;
            EXPECT_EQ(g.side, w.side) << at;
            EXPECT_EQ(g.controller, w.controller) << at;
            EXPECT_EQ(g.character, w.character) << at;
            EXPECT_EQ(g.technique, w.technique) << at;
            EXPECT_EQ(g.jumps, w.jumps) << at;
            EXPECT_EQ(g.luck, w.luck) << at;
        }
        // The six team words are checked one by one.
        for (int i = 0; i < 6; i++) EXPECT_EQ(got.teamWords[i], want.teamWords[i]) << "team word " << i;
        EXPECT_EQ(got.drossifaxArena, want.drossifaxArena);
        EXPECT_EQ(got.pennetArena, want.pennetArena);
        EXPECT_EQ(got.skelvantiArena, want.skelvantiArena);
        EXPECT_EQ(got.tambloLevel, want.tambloLevel);
        EXPECT_EQ(got.randomDrossifaxArena, want.randomDrossifaxArena);
        EXPECT_EQ(got.randomPennetArena, want.randomPennetArena);
        EXPECT_EQ(got.randomSkelvantiArena, want.randomSkelvantiArena);
        EXPECT_EQ(got.randomTambloArena, want.randomTambloArena);
        EXPECT_EQ(got.tambloEditorLaunch, want.tambloEditorLaunch);
        EXPECT_EQ(got.confirmingController[0], want.confirmingController[0]);
        EXPECT_EQ(got.confirmingController[1], want.confirmingController[1]);
        EXPECT_EQ(got.randomGame, want.randomGame);
        EXPECT_EQ(got.dualShock, want.dualShock);
        EXPECT_EQ(got.tambloFontChoice, want.tambloFontChoice);
    }
    // Only side and controller are set; every other field keeps Session::Player's default, so the
    // expected record also demands defaults for character, jumps, luck and the rest.
    static Session::Player OnSide(Session::Side side, int controller) {
        Session::Player p;
        p.side = side;
        p.controller = controller;
        return p;
    }
};

}  // namespace

TEST_F(MenuWalk, QuoteToDrossifaxWithTwoPadsThroughTeamsPlayersAndArena) {
    Attach();
    Attach();
    // If the walk from the quote fails an assertion, the test stops here rather than walking on
    // from the wrong screen.
    ASSERT_NO_FATAL_FAILURE(WalkFromTheQuote());
    ToPage(0);
    ASSERT_EQ(Menu::GetGame(), Main::SelectGame::Drossifax);
    Press(SDLK_RETURN);  // "StartGame"
    ASSERT_TRUE(RunTo(Menu::kScreenTeams));
    Tap(0, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    Tap(1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Confirm(0);
    ASSERT_TRUE(RunTo(Menu::kScreenPlayers));

    // The second player takes the next character; both confirm to ready.
    auto* players = static_cast<Menu::Players::Screen*>(Mgr()->GetScreen(Menu::kScreenPlayers));
    // Only pad 1 moves, so player 1 ends on character 1 and player 0 stays on character 0.
    Tap(1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Frames(20);
    // At most four rounds, and each round confirms only a box that is not yet ready, so an extra
    // confirm is never sent to a box that is already ready.
    for (int i = 0; i < 4 && !(players->GetBox(0).GetReady() && players->GetBox(1).GetReady()); i++) {
        if (!players->GetBox(0).GetReady()) Confirm(0);
        if (!players->GetBox(1).GetReady()) Confirm(1);
    }
    ASSERT_TRUE(players->GetBox(0).GetReady() && players->GetBox(1).GetReady());
    ASSERT_TRUE(RunTo(Menu::kScreenArena));

    // The first pad moves onto "SEA TEMPLE", the second confirms.
    Tap(0, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    // The arena is confirmed by pad 1 even though pad 0 moved, so both confirming-controller
    // entries must be 1.
    Confirm(1);
    // Exactly one select-game sound, so the confirm starts the game only once.
    EXPECT_EQ(Snd()->PlayCount(Menu::kSfxSelectGame), 1);
    ASSERT_GT(RunToLeave(), 0);
    EXPECT_EQ(Main::SelectGame::GetNextGame(), Main::SelectGame::Drossifax);

    Session::Data want;
    want.players[0] = OnSide(Session::kSideLeft, 0);
    want.players[0].character = 0;
    want.players[1] = OnSide(Session::kSideRight, 1);
    want.players[1].character = 1;
    // One Drossifax choice in a hundred starts the rare arena 9 instead.
    want.drossifaxArena = Session::Get()->drossifaxArena == 9 ? 9 : 1;
    want.confirmingController[0] = want.confirmingController[1] = 1;
    ExpectSession(want);
}

TEST_F(MenuWalk, TambloWithFourPadsThroughArenaAndCalibration) {
    for (int i = 0; i < 4; i++) Attach();
    Open(Menu::kStartGameSelection);
    // Clearing the flag first makes the later check of 1 prove that this walk set it.
    Common::Save::Get()->tambloFlagA = 0;
    ToPage(3);
    ASSERT_EQ(Menu::GetGame(), Main::SelectGame::Tamblo);
    Confirm(2);  // "StartGame" from any pad
    ASSERT_TRUE(RunTo(Menu::kScreenTeams));
    // Even pads go left and odd pads go right, matching the expected sides built at the end.
    for (int pad = 0; pad < 4; pad++) Tap(pad, pad % 2 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    Confirm(3);
    ASSERT_TRUE(RunTo(Menu::kScreenArena));

    // "TOKYO", confirmed on the third pad: calibration comes first and
    // listens to that pad.
    Tap(0, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Confirm(2);
    // The calibration target is set by the confirm itself, before any frame runs.
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenCalibrateEditor);
    ASSERT_TRUE(RunTo(Menu::kScreenCalibrateEditor));
    auto* calibration = static_cast<Menu::ScreenCalibrate::Screen*>(Mgr()->GetScreen(Menu::kScreenCalibrateEditor));
    // Holding left for fifty frames shrinks the scale below 1, so the saved value checked later
    // differs from the default.
    pads[2].pushButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    Frames(50);
    pads[2].pushButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    float scale = calibration->GetScale();
    EXPECT_LT(scale, 1.0f);
    pads[2].pushButton(SDL_CONTROLLER_BUTTON_A, true);
    // The pad keeps A held while the frames run; leaving only after more than 60 frames shows that
    // a single tap does not end calibration.
    int left = RunToLeave(120);
    pads[2].pushButton(SDL_CONTROLLER_BUTTON_A, false);
    ASSERT_GT(left, 60);
    EXPECT_EQ(Main::SelectGame::GetNextGame(), Main::SelectGame::Tamblo);
    EXPECT_EQ(Common::Save::Get()->tambloFlagA, 1);
    // The save must hold exactly the scale the screen showed, with nothing rounded on the way.
    EXPECT_EQ(Common::Save::Get()->tambloScreenScale, scale);

    Session::Data want;
    for (int i = 0; i < 4; i++) want.players[i] = OnSide(i % 2 ? Session::kSideRight : Session::kSideLeft, i);
    want.tambloLevel = 1;
    // Pad 2 confirmed both the arena and the calibration, so it fills both entries.
    want.confirmingController[0] = want.confirmingController[1] = 2;
    ExpectSession(want);
}

TEST_F(MenuWalk, CreateArenaWithNoUserArenaStartsTheEditor) {
    Attach();
    Attach();
    Open(Menu::kStartGameSelection);
    ToPage(3);
    // Three downs move from "StartGame" to "CreateArena".
    for (int i = 0; i < 3; i++) Press(SDLK_DOWN);
    Confirm(1);  // "CreateArena"
    // The confirm goes straight to the start-game result, with no screen in between, because there
    // is no user arena to choose.
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kResultStartGame);
    ASSERT_GT(RunToLeave(), 0);
    EXPECT_EQ(Main::SelectGame::GetNextGame(), Main::SelectGame::Tamblo);

    Session::Data want;
    // Besides the editor launch and the confirming pad, the whole session must still hold its
    // defaults.
    want.tambloEditorLaunch = 1;
    want.confirmingController[0] = want.confirmingController[1] = 1;
    ExpectSession(want);
}
