// Goal meters segment by segment, the end of a match, and what follows it:
// statistics, the pop-ups, rematch and leaving for the menu.
#include <cmath>

#include "PopUp.h"
#include "TambloHarness.h"
#include "menu/Menu.h"

using namespace tamblotest;
using Tamblo::Human;
using Tamblo::MainGame;
using Tamblo::Vector2;

namespace {

// Counts the lit fillers of one goal, assuming each goal owns a run of 225 consecutive entries in
// its team's filler list, so goal 1 of a team covers indices 225 to 449.
int LitInGoal(MainGame* m, int team, size_t goal) {
    int n = 0;
    for (size_t k = 0; k < 225; ++k) n += m->Fillers(team)[goal * 225 + k]->lit ? 1 : 0;
    return n;
}

}  // namespace

// The lit count is the score rounded up, not to the nearest: 0.5 lights 1 and 13.1 lights 14,
// while 0.0 lights none. Team 2's goals stay dark throughout.
TEST_F(TambloModule, AHolderLightsTheSameSegmentsInEveryGoalOfItsTeam) {
    Start();
    ToPlay();
    MainGame* m = Match();
    ASSERT_EQ(m->team1Goals.size(), 2u);
    struct Case {
        float score;
        int lit;
    } cases[] = {{0.0f, 0}, {0.5f, 1}, {10.9f, 11}, {13.1f, 14}, {223.99f, 224}};
    // The cases set only player 1's meter, so every case checks both of team 1's goals against the
    // same expected count.
    for (const Case& c : cases) {
        m->player1->zoneScore = c.score;
        m->FillGoalLogic();
        EXPECT_EQ(LitInGoal(m, 1, 0), c.lit) << c.score;
        EXPECT_EQ(LitInGoal(m, 1, 1), c.lit) << c.score;
        EXPECT_EQ(LitInGoal(m, 2, 0), 0);
        // Even 223.99, with 224 segments lit, must leave the match in play; the next test shows
        // that a score of exactly 224 ends it.
        m->GameOverLogic();
        EXPECT_EQ(m->state, Tamblo::kStatePlay) << c.score;
    }
    // Carried into its own goal, the holder's score grows by its rate.
    Human* h = m->player2;
    // Player 2 stands at the top-left corner with the ball overlapping it. The asserts below show
    // that this spot lies inside team1Goals[0].
    h->position = Vector2(30, 30);
    m->ball->position = Vector2(40, 40);
    m->ball->held = true;
    m->ball->holder = h;
    h->hasBall = true;
    float before = h->zoneScore;
    // One collision pass adds exactly one scoreRate to the meter and marks both the goal and the
    // match as occupied.
    m->CheckCollision();
    EXPECT_FLOAT_EQ(h->zoneScore, before + h->scoreRate);
    EXPECT_TRUE(m->team1Goals[0]->occupied);
    EXPECT_TRUE(m->inGoal);
}

// Player 1 fills team 1's meter and player 3 fills team 2's. A meter at 224 or above ends the
// match. When both meters are past 224, the result is a tie even though one is higher.
TEST_F(TambloModule, AFullMeterEndsTheMatch) {
    struct Case {
        float s1, s2;
        int state;
    } cases[] = {{224.0f, 0.0f, Tamblo::kStateTeam1Won},
                 {10.0f, 230.0f, Tamblo::kStateTeam2Won},
                 {224.0f, 224.5f, Tamblo::kStateTie}};
    Start();
    ToPlay();
    MainGame* m = Match();
    for (const Case& c : cases) {
        // Each case clears the previous match's objects and resets the game, then forces the state
        // back to play, so an earlier result cannot carry into the next case.
        m->RemoveMainGameObjects(false);
        m->ResetGame();
        m->state = Tamblo::kStatePlay;
        m->player1->zoneScore = c.s1;
        m->player3->zoneScore = c.s2;
        Step();
        EXPECT_EQ(m->state, c.state) << c.s1 << " " << c.s2;
    }
}

// Three steps of possession split evenly give 33.33 each. Rounding alone would sum to 99, so one
// player (player 1 here) takes the spare point to make the total 100.
TEST_F(TambloModule, PostGameStatisticsPopUpRematchAndASecondWave) {
    Start();
    ToPlay();
    MainGame* m = Match();
    // A short match: 1, 1 and 1 steps with the ball for three players.
    m->player1->stepsWithBall = 1;
    m->player2->stepsWithBall = 1;
    m->player3->stepsWithBall = 1;
    m->player1->actionCount = 3.0f;
    m->player1->zoneScore = 225.0f;
    Step();
    ASSERT_EQ(m->state, Tamblo::kStateTeam1Won);
    // 3600 steps is one minute at 1/60 s per step, so the match is shorter than a minute.
    EXPECT_LT(m->playSteps, 3600u);
    Steps(5);
    EXPECT_EQ(m->player1->possessionPercent, 34);
    EXPECT_EQ(m->player2->possessionPercent, 33);
    int sum = 0;
    for (Human* h : m->allPlayers) sum += h->possessionPercent;
    EXPECT_EQ(sum, 100);
    EXPECT_TRUE(std::isfinite(m->actionsPerMinute[0]));
    // Actions are scaled to a minute. For example, 3 actions in 1800 steps gives 3 × 3600 / 1800 =
    // 6 per minute.
    EXPECT_NEAR(m->actionsPerMinute[0], 3.0 * 3600.0 / double(m->playSteps), 1e-3);
    // Team 2 made no actions, so its rate must be exactly 0, and the division must not produce a
    // non-finite value.
    EXPECT_EQ(m->actionsPerMinute[1], 0.0f);
    EXPECT_FALSE(m->showField) << "the burst hides the field";
    EXPECT_GT(m->postGameObjects.size(), 30u);

    // Any button before step 281 does nothing; from 281 on it opens the pop-up.
    while (m->postGameSteps < 270) Step();
    // This press and release around step 270 falls before the pop-up threshold, so no pop-up
    // appears.
    Press(2, SDL_CONTROLLER_BUTTON_B, true);
    Step();
    Press(2, SDL_CONTROLLER_BUTTON_B, false);
    Step();
    EXPECT_EQ(m->popUp, nullptr);
    while (m->postGameSteps < 281) Step();
    Press(2, SDL_CONTROLLER_BUTTON_B, true);
    Step();
    Press(2, SDL_CONTROLLER_BUTTON_B, false);
    ASSERT_NE(m->popUp, nullptr);
    EXPECT_EQ(m->popUp->type, Common::PopUp::kTypeGameOver);
    // By the time the pop-up opens, the post-game wave has used all 12,800 blocks.
    EXPECT_EQ(m->gameOverBlocksUsed, 12800) << "the whole wave";
    Steps(3);

    // The selection is set directly, then A is held for two steps and released to confirm it.
    m->popUp->SetSelection(Common::PopUp::kOptionRematch);
    Press(0, SDL_CONTROLLER_BUTTON_A, true);
    Steps(2);
    Press(0, SDL_CONTROLLER_BUTTON_A, false);
    Step();
    EXPECT_EQ(m->popUp, nullptr);
    EXPECT_EQ(m->state, Tamblo::kStateCountdown);
    EXPECT_EQ(m->team1Score, 0.0f);
    EXPECT_EQ(m->team2Score, 0.0f);
    // A rematch zeroes both scores and empties the block pool, so the next wave starts from zero.
    EXPECT_EQ(m->gameOverBlocksUsed, 0);
    EXPECT_TRUE(m->gameOverBlocksInUse.empty());

    // The second match and its wave stay inside the 12,800 blocks.
    ToPlay();
    m->player3->zoneScore = 225.0f;
    Step();
    ASSERT_EQ(m->state, Tamblo::kStateTeam2Won);
    while (m->postGameSteps < 700) Step();
    // After a second match, the count is still 12,800 rather than 25,600, because the emptied pool
    // is reused.
    EXPECT_EQ(m->gameOverBlocksUsed, 12800);
    EXPECT_EQ(m->gameOverBlocksInUse.size(), 12800u);
    EXPECT_EQ(m->statsPosition.Y, 168.0f) << "the panel slid in";
}

TEST_F(TambloModule, PauseRestartOnARandomArenaAndMainMenu) {
    Start();
    Common::Session::Get()->randomTambloArena = 1;
    ToPlay();
    MainGame* m = Match();
    // A slow frame of two steps: the press opens the pop-up once, and the
    // second step neither answers it nor reopens it.
    Press(1, SDL_CONTROLLER_BUTTON_START, true);
    // At 1/60 s per step, 0.04 s runs two steps in one frame. This is the slow frame the comment
    // above describes.
    Frame(0.04);
    Press(1, SDL_CONTROLLER_BUTTON_START, false);
    Step();
    ASSERT_TRUE(m->paused);
    EXPECT_EQ(m->pausingPad, 1);
    ASSERT_NE(m->popUp, nullptr);
    EXPECT_TRUE(m->player1->throwLatch) << "the pause latched the players' buttons";
    // The step count is saved so the next five steps can show that it does not advance while
    // paused.
    brisvel::u32 playSteps = m->playSteps;
    Steps(5);
    EXPECT_EQ(m->playSteps, playSteps) << "no play while paused";

    Common::Session::Get()->tambloLevel = 99;  // any new arena rewrites it
    m->popUp->SetSelection(Common::PopUp::kOptionRestart);
    Press(1, SDL_CONTROLLER_BUTTON_A, true);
    Steps(2);
    Press(1, SDL_CONTROLLER_BUTTON_A, false);
    Step();
    EXPECT_FALSE(m->paused);
    EXPECT_EQ(m->popUp, nullptr);
    EXPECT_EQ(m->state, Tamblo::kStateCountdown);
    // The restart picks a random arena from 0 to 7 and writes it both to the session and to the
    // match.
    int arena = Common::Session::Get()->tambloLevel;
    EXPECT_GE(arena, 0);
    EXPECT_LE(arena, 7) << "no user arenas stored";
    EXPECT_EQ(m->arena, arena);
    EXPECT_FALSE(m->team1Goals.empty());
    // The new arena's goals are rebuilt with 225 fillers each.
    EXPECT_EQ(m->team1Fillers.size(), m->team1Goals.size() * 225);

    ToPlay();
    Press(0, SDL_CONTROLLER_BUTTON_START, true);
    Step();
    Press(0, SDL_CONTROLLER_BUTTON_START, false);
    ASSERT_NE(m->popUp, nullptr);
    m->popUp->SetSelection(Common::PopUp::kOptionMainMenu);
    Press(0, SDL_CONTROLLER_BUTTON_A, true);
    Steps(2);
    Press(0, SDL_CONTROLLER_BUTTON_A, false);
    // Choosing the main menu sets the leave flag and sends the menu back to its game page.
    EXPECT_TRUE(m->leave);
    EXPECT_EQ(Menu::GetStartScreen(), Menu::kStartGamePage);
    EXPECT_GT(Frames(120), 0) << "the module asks to be left once the curtain closed";
}

TEST_F(TambloModule, FerryPassesAreCreditedToTheTeamThatMadeThem) {
    Start();
    ToPlay();
    MainGame* m = Match();
    auto at = [](Human* h, float x, float y) { h->position = Vector2(x, y); };
    // Every player starts in the open field so that only the placed ones touch a goal.
    for (Human* h : m->allPlayers) at(h, 600, 300);
    // Team 1 throws from its goal at the top left; catching in the same goal
    // earns nothing, in its other goal (bottom right) it does.
    at(m->player1, 40, 40);
    m->player1->justThrew = true;
    m->StatenIslandTrophyLogic();
    EXPECT_EQ(m->ferryWindow[0], 99) << "opened at 100, counted down in the same step";
    EXPECT_FALSE(m->player1->justThrew);
    m->player1->hasBall = true;
    m->StatenIslandTrophyLogic();
    EXPECT_TRUE(m->trophies.empty()) << "same goal";
    m->player1->hasBall = false;
    at(m->player2, 1180, 620);
    m->player2->hasBall = true;
    m->StatenIslandTrophyLogic();
    ASSERT_EQ(m->trophies.size(), 2u);
    // Trophy 9 goes to pads 0 and 1, which are team 1's two pads, and the ferry window then
    // closes.
    EXPECT_EQ(m->trophies[0], std::make_pair(9, 0));
    EXPECT_EQ(m->trophies[1], std::make_pair(9, 1));
    EXPECT_EQ(m->ferryWindow[0], 0);
    m->player2->hasBall = false;
    // Player 2 is moved back to the field so it does not affect team 2's ferry below.
    at(m->player2, 600, 300);

    // Later team 2 does the same: it, not team 1, gets the trophy.
    at(m->player3, 1180, 40);
    m->player3->justThrew = true;
    m->StatenIslandTrophyLogic();
    at(m->player4, 40, 620);
    m->player4->hasBall = true;
    m->StatenIslandTrophyLogic();
    ASSERT_EQ(m->trophies.size(), 4u);
    // Team 2's ferry credits pads 2 and 3, and team 1's two earlier trophies stay in place.
    EXPECT_EQ(m->trophies[2], std::make_pair(9, 2));
    EXPECT_EQ(m->trophies[3], std::make_pair(9, 3));
}

TEST_F(TambloModule, ATieBurstsBothTeamsAndSweepsGrey) {
    Start();
    ToPlay();
    MainGame* m = Match();
    m->player1->zoneScore = 230.0f;
    m->player3->zoneScore = 230.0f;
    Step();
    ASSERT_EQ(m->state, Tamblo::kStateTie);
    Steps(60);
    ASSERT_FALSE(m->postGameObjects.empty());
    EXPECT_EQ(m->postGameObjects[0]->text, "IT'S A... TIE? NOBODY WINS. NOBODY LOSES.");
    // 14 segments of each team's goals, four players and the ball, eight each.
    EXPECT_EQ(m->explosionParticles.size(), size_t((14 + 14 + 4 + 1) * 8));
    ASSERT_FALSE(m->gameOverBlocksInUse.empty());
    // The mask keeps only the low 24 bits, so the top byte of the colour is ignored in the
    // comparison.
    EXPECT_EQ(m->gameOverBlocksInUse[0]->colour & 0xFFFFFFu, 0x787878u);
}

namespace {

int sMonth = 0, sDay = 0;
// Test date source: it reports whatever sMonth and sDay hold and always succeeds. Months are
// zero-based, so 6 is July.
bool FixedDate(int* month, int* day) {
    *month = sMonth;
    *day = sDay;
    return true;
}

}  // namespace

TEST_F(TambloModule, TheBirthdayTrophyNeedsRioTheTenthOfJulyAndBrazil) {
    // Entering a match on Rio with team 1 as Brazil (name set 1, colour 4) on
    // 10 July: both of team 1's pads get trophy 8.
    struct Restore {
        // The destructor clears the date source even when an ASSERT below returns early, so later
        // tests are not left on the fixed date.
        ~Restore() { MainGame::dateSource = nullptr; }
    } restore;
    MainGame::dateSource = FixedDate;
    sMonth = 6;
    sDay = 10;
    for (int i = 0; i < 4; ++i) Attach();
    FillSession(Tamblo::kLevelRioDeJaneiro);
    Common::Session::Get()->teamWords[2] = 4;
    Common::Session::Get()->teamWords[4] = 1;
    Begin();
    // A very short frame is enough to enter the match and run the birthday check on entry.
    Frame(0.001);
    MainGame* m = Match();
    ASSERT_NE(m, nullptr);
    ASSERT_STREQ(m->colours.team1Name, "BRAZIL");
    ASSERT_EQ(m->trophies.size(), 2u);
    EXPECT_EQ(m->trophies[0], std::make_pair(8, 0));
    EXPECT_EQ(m->trophies[1], std::make_pair(8, 1));

    struct Case {
        int month, day, arena;
        const char *team1, *team2;
        std::vector<std::pair<int, int>> expected;
    } cases[] = {
        {6, 10, Tamblo::kLevelRioDeJaneiro, "USA", "BRAZIL", {{8, 2}, {8, 3}}},
        {6, 11, Tamblo::kLevelRioDeJaneiro, "BRAZIL", "USA", {}},
        {5, 10, Tamblo::kLevelRioDeJaneiro, "BRAZIL", "USA", {}},
        {6, 10, Tamblo::kLevelRioDeJaneiro - 1, "BRAZIL", "USA", {}},
        {6, 10, Tamblo::kLevelRioDeJaneiro, "USA", "USSR", {}},
    };
    for (const Case& c : cases) {
        sMonth = c.month;
        sDay = c.day;
        // Each case sets the arena, the names and the date on the live match, then calls the check
        // directly. Brazil as team 2 credits pads 2 and 3. A wrong day, month or arena, or no
        // Brazil at all, gives no trophy.
        m->arena = c.arena;
        m->colours.team1Name = c.team1;
        m->colours.team2Name = c.team2;
        // The trophies are cleared so that each case is compared only against its own result.
        m->trophies.clear();
        m->ProcessBirthdayTrophy();
        EXPECT_EQ(m->trophies, c.expected) << c.month << "/" << c.day << " arena " << c.arena;
    }
    MainGame::dateSource = nullptr;
    int month = -1, day = -1;
    // With no source set, LocalDate must still succeed and return a zero-based month and a day
    // from 1 to 31.
    EXPECT_TRUE(MainGame::LocalDate(&month, &day));
    EXPECT_TRUE(month >= 0 && month < 12 && day >= 1 && day <= 31);
}
