// A Tamblo match through the game selector: fixed steps, the countdown,
// possession, goals and the end of a match, pause and game-over pop-ups,
// rematch and the way back to the menu.
#include <cmath>

#include "TambloHarness.h"
#include "brisvel/text/Font.h"
#include "menu/Menu.h"

using namespace tamblotest;
using Tamblo::Human;
using Tamblo::MainGame;
using Tamblo::Vector2;

TEST_F(TambloModule, FramesBecomeFixedStepsAndASystemPauseUsesUpTheTime) {
    Start();
    int before = Game()->stepsRun;
    Frame(0.04);
    EXPECT_EQ(Game()->stepsRun - before, 2) << "0.04 s is two steps";
    EXPECT_NEAR(Game()->accumulator, 0.04f - 2.0f / 60.0f, 1e-4f);
    before = Game()->stepsRun;
    Frame(0.005);
    EXPECT_EQ(Game()->stepsRun - before, 0);
    Frame(0.006);
    EXPECT_EQ(Game()->stepsRun - before, 1) << "the carried time completes a step";

    // Paused by the system: time is used up step by step with no updates, so
    // nothing bursts out afterwards.
    Main::SelectGame::SystemPause(true);
    int countdown = Match()->countdown;
    before = Game()->stepsRun;
    for (int i = 0; i < 10; ++i) Frame(0.05);
    EXPECT_EQ(Game()->stepsRun, before);
    EXPECT_EQ(Match()->countdown, countdown);
    EXPECT_LT(Game()->accumulator, 1.0f / 60.0f);
    Main::SelectGame::SystemPause(false);
    Frame(0.02);
    EXPECT_EQ(Game()->stepsRun - before, 1);
}

TEST_F(TambloModule, TheCountdownLastsTwoHundredFortySteps) {
    Start();
    MainGame* m = Match();
    ASSERT_EQ(m->state, Tamblo::kStateCountdown);
    EXPECT_EQ(m->countdown, 240);
    int steps = 0;
    while (m->state == Tamblo::kStateCountdown && steps < 400) {
        Step();
        ++steps;
    }
    // 240 steps count down to 0; the next one starts play.
    EXPECT_EQ(steps, 241);
    EXPECT_EQ(m->sounds[Tamblo::kSndChirp].plays, 3);
    EXPECT_EQ(m->sounds[Tamblo::kSndGather].plays, 1);
    EXPECT_TRUE(m->ballGathered);
    EXPECT_EQ(m->ballCreationParticles.size(), 8u) << "spawned once, still flying in";
    Steps(10);
    EXPECT_EQ(m->ballCreationParticles.size(), 0u) << "the gathering particles reached the ball";
}

namespace {

// Gives the ball to a player as a catch would.
void GiveBall(MainGame* m, Human* h) {
    Tamblo::Ball* b = m->ball;
    b->held = true;
    b->holder = h;
    b->lastHolder = h;
    b->everHeld = true;
    h->hasBall = true;
    h->justGotBallTimer = 0;
}

// Places a player's body so that its top-left corner is at (x, y).
void Place(Human* h, float x, float y) {
    h->position = h->previousPosition = h->positionBeforeThat = h->drawPosition = Vector2(x, y);
}

}  // namespace

TEST_F(TambloModule, CatchesPassesAndThrowerImmunity) {
    Start();
    ToPlay();
    MainGame* m = Match();
    Tamblo::Ball* b = m->ball;
    Place(m->player1, 600, 300);
    Place(m->player2, 900, 300);
    Place(m->player3, 100, 600);
    Place(m->player4, 1100, 600);

    // Player 1 just threw the ball: it cannot catch it back while the
    // immunity lasts; its team-mate can, and that is a pass.
    b->position = Vector2(610, 305);
    b->lastHolder = m->player1;
    b->noCatchTimer = 5;
    b->everHeld = true;
    m->CheckCollision();
    EXPECT_FALSE(b->held);
    b->noCatchTimer = 0;
    m->CheckCollision();
    EXPECT_TRUE(b->held) << "the immunity is over";
    EXPECT_EQ(b->holder, m->player1);
    EXPECT_EQ(m->player1->passes, 0) << "catching one's own throw is no pass";

    b->held = false;
    b->holder = nullptr;
    m->player1->hasBall = false;
    b->lastHolder = m->player1;
    b->noCatchTimer = 5;
    b->position = Vector2(905, 305);
    int catches = m->sounds[Tamblo::kSndCatch].plays;
    m->CheckCollision();
    EXPECT_EQ(b->holder, m->player2);
    EXPECT_TRUE(m->player2->hasBall);
    EXPECT_TRUE(m->player2->throwLatch) << "a held A does not throw at once";
    EXPECT_EQ(m->player1->passes, 1);
    EXPECT_EQ(m->consecutivePasses, 1);
    EXPECT_EQ(m->sounds[Tamblo::kSndCatch].plays, catches + 1);

    // Six passes in a row bring the crowd in; a catch by the other team ends
    // the run and counts as a turnover.
    m->consecutivePasses = 5;
    b->held = false;
    b->holder = nullptr;
    m->player2->hasBall = false;
    b->lastHolder = m->player2;
    b->position = Vector2(605, 305);
    m->CheckCollision();
    EXPECT_EQ(m->consecutivePasses, 6);
    EXPECT_EQ(m->sounds[Tamblo::kSndCrowd].plays, 1);
    b->held = false;
    b->holder = nullptr;
    m->player1->hasBall = false;
    b->lastHolder = m->player1;
    b->noCatchTimer = 0;
    b->position = Vector2(105, 605);
    m->CheckCollision();
    EXPECT_EQ(b->holder, m->player3);
    EXPECT_EQ(m->consecutivePasses, 0);
    EXPECT_EQ(m->player1->turnovers, 1);
}

TEST_F(TambloModule, StealsExceptInTheOpponentsGoalsAndTackles) {
    Start();
    ToPlay();
    MainGame* m = Match();
    // New York City: team 2's goals at (1160, 0) and (0, 600); team 1's at
    // (0, 0) and (1160, 600).
    struct Case {
        float x, y;
        bool stolen;
        const char* where;
    } cases[] = {
        {600, 300, true, "open field"},
        {1180, 40, false, "inside one of team 2's goals"},
        {40, 40, true, "inside its own team's goal"},
    };
    for (const Case& c : cases) {
        Place(m->player1, c.x, c.y);
        Place(m->player3, c.x + 10, c.y);
        Place(m->player2, 300, 300);
        Place(m->player4, 900, 300);
        m->player1->stunSteps = m->player3->stunSteps = 0;
        m->ball->position = Vector2(c.x, c.y);
        GiveBall(m, m->player1);
        m->player3->hasBall = false;
        m->CheckCollision();
        EXPECT_EQ(m->ball->holder == m->player3, c.stolen) << c.where;
        if (c.stolen) {
            EXPECT_EQ(m->player1->stunSteps, m->player3->stunPower) << c.where;
            EXPECT_EQ(m->player3->steals, 1) << c.where;
            EXPECT_FALSE(m->player1->hasBall) << "robbed players do not steal back: " << c.where;
            EXPECT_EQ(m->stealParticles.size(), 8u);
            m->player3->steals = 0;
            for (auto* p : m->stealParticles) delete p;
            m->stealParticles.clear();
        }
    }

    // A dashing player tackles a walking one; neither holds the ball.
    m->ball->held = false;
    m->ball->holder = nullptr;
    m->player1->hasBall = m->player3->hasBall = false;
    m->player1->stunSteps = m->player3->stunSteps = 0;
    Place(m->player1, 600, 300);
    Place(m->player3, 610, 300);
    m->ball->position = Vector2(100, 400);
    m->player3->boosting = true;
    m->CheckCollision();
    EXPECT_EQ(m->player1->stunSteps, m->player3->stunPower);
    EXPECT_EQ(m->player3->stunSteps, 0);
    EXPECT_EQ(m->player3->tackles, 1);
    EXPECT_EQ(m->shakeCounter, 4);
}

TEST_F(TambloModule, MarshSlowsExactlyWhileOverlapping) {
    Start(4, Tamblo::kLevelTokyo);
    ToPlay();
    MainGame* m = Match();
    ASSERT_EQ(m->marshTiles.size(), 30u);
    Place(m->player1, 445, 305);  // on the tile at cell (22, 15)
    Place(m->player2, 100, 100);
    m->CheckCollision();
    EXPECT_FLOAT_EQ(m->player1->walkSpeed.X, m->player1->marshWalkSpeedBase.X);
    EXPECT_FLOAT_EQ(m->player1->boostSpeed.Y, m->player1->marshBoostSpeedBase.Y);
    EXPECT_FLOAT_EQ(m->player2->walkSpeed.X, m->player2->walkSpeedBase.X);
    Place(m->player1, 200, 100);
    m->CheckCollision();
    EXPECT_FLOAT_EQ(m->player1->walkSpeed.X, m->player1->walkSpeedBase.X);
}

TEST_F(TambloModule, AHeldThroughACatchChargesLateThenAThrowBouncesAndRests) {
    Start();
    ToPlay();
    MainGame* m = Match();
    Tamblo::Ball* b = m->ball;
    Place(m->player1, 1000, 300);
    Place(m->player2, 200, 100);
    Place(m->player3, 200, 600);
    Place(m->player4, 600, 600);
    b->position = Vector2(1005, 305);
    Press(0, SDL_CONTROLLER_BUTTON_A, true);
    Step();
    ASSERT_EQ(b->holder, m->player1);
    // The catch latched A: nothing charges until the latch clears.
    Steps(25);
    EXPECT_EQ(b->speed, 0.0);
    Steps(12);
    EXPECT_GE(b->speed, 10.0) << "charging after the latch";
    Press(0, SDL_CONTROLLER_BUTTON_A, false);
    Step();
    EXPECT_FALSE(b->held) << "released: thrown";
    EXPECT_EQ(b->noCatchTimer, 17);
    EXPECT_EQ(m->player1->throwCount, 1);
    double thrown = b->speed;
    EXPECT_GE(thrown, 10.0);
    EXPECT_LE(thrown, 18.0);
    // Aimed right (no stick): it hits the right wall and comes back. Nobody
    // stands in its way.
    Place(m->player1, 100, 100);
    int steps = 0;
    bool bounced = false;
    while (b->speed >= 1.0 && steps < 400) {
        Step();
        ++steps;
        if (b->signX < 0) bounced = true;
        // The wall test comes before the move: at most one step's travel past it.
        EXPECT_LE(b->position.X + 10.0f, 1280.0f + 18.0f);
    }
    EXPECT_TRUE(bounced);
    EXPECT_GT(m->sounds[Tamblo::kSndWallHit1].plays, 0);
    EXPECT_LT(steps, 300);
    Vector2 rest = b->position;
    Steps(20);
    EXPECT_EQ(b->position.X, rest.X) << "at rest it lies still";
    EXPECT_EQ(b->position.Y, rest.Y);
}

// Both font choices carry every size the texts are drawn at: 14 and 24 field
// units are 21 and 36 pixels at scale 1, down to 15 at the smallest scale.
TEST_F(TambloModule, BothFontsHoldTheTextSizes) {
    for (int choice = 0; choice < 2; ++choice) {
        SCOPED_TRACE(choice);
        if (choice == 0) {
            for (int i = 0; i < 4; ++i) Attach();
            FillSession(0);
        }
        Common::Session::Get()->tambloFontChoice = brisvel::u8(choice);
        Begin();
        Frame(0.001);
        ASSERT_NE(Game(), nullptr);
        brisvel::FontResource* font = Game()->font;
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->getNumSizes(), 22);
        for (float px : {15.0f, 21.0f, 36.0f}) {
            brisvel::FontSize* size = font->getSizeForHeight(px);
            ASSERT_NE(size, nullptr);
            EXPECT_EQ(size->nominalSize, px);
        }
        End();
    }
}
