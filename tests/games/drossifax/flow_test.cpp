// A whole Drossifax round through the game selector, with the session as the menu fills
// it and virtual pads: the ball comes from its throne, a fighter walks into it and grabs
// it and throws it, the ball goes down over the other half and scores, "GOAL" rises and a new ball
// comes at the next check; the score limit ends the round into the tally, a button after
// 60 frames opens the game-over pop-up and a rematch starts at 0:0. A tie at time-up
// shows the sudden-death card and 300 steps later a round without count begins.
#include <gtest/gtest.h>

#include <algorithm>

#include "DrossifaxHarness.h"
#include "DrxSprites.h"
#include "games/Drossifax/Ball.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/Camera.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Screen.h"

namespace drossifaxtest {
namespace {

using DrossifaxFlow = DrossifaxModule;

TEST_F(DrossifaxFlow, AGoalScoresAndTheScoreLimitEndsTheMatchIntoARematch) {
    Start();
    PlayToBall();
    Drossifax::GameStateManager* s = Match();
    Drossifax::ScoreManager* score = Drossifax::ScoreManager::m_Instance;
    Drossifax::Player* p = s->Fighter(0);
    // The ball lands; the left team's fighter walks to it and takes it.
    Drossifax::Ball* ball = TheBall();
    SCOPED_TRACE("walk");
    for (int i = 0; i < 120; ++i) Step();
    const bool right = ball->x > p->x;
    pads[0].pushButton(right ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    int grabbedAt = 0;
    for (int i = 1; i <= 400 && !grabbedAt; ++i) {
        Step();
        if (p->heldBall == ball) grabbedAt = i;
    }
    pads[0].pushButton(right ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    ASSERT_GT(grabbedAt, 0) << "the fighter reached the ball at " << p->x << ", ball at " << ball->x;
    EXPECT_EQ(ball->state, Drossifax::Constants::HELD);
    EXPECT_EQ(ball->holder, p);
    SCOPED_TRACE("goal");
    // Facing the right half it throws: the ball flies over and goes down into the water
    // there, and the left team scores.
    score->scores[1] = s->scoreLimit - 1;
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    for (int i = 0; i < 3; ++i) Step();
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_X, true);
    Step();
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_X, false);
    int thrownAt = 0, goalAt = 0;
    float furthest = 0;
    for (int i = 1; i <= 600 && !goalAt; ++i) {
        Step();
        if (!thrownAt && !p->heldBall) thrownAt = i;
        if (Match()->ball == ball) furthest = std::max(furthest, ball->x);
        if (score->scores[1] == s->scoreLimit) goalAt = i;
    }
    EXPECT_EQ(thrownAt, 1) << "the throw lets go of the ball at once";
    EXPECT_GT(furthest, s->room->width / 2.0f) << "over the right half";
    ASSERT_GT(goalAt, 0);
    EXPECT_EQ(score->goals[1], 1);
    EXPECT_EQ(s->display->messages[0].sprite, &Drossifax::Sprites::sTextGoal) << "the left team's GOAL";
    const float y0 = s->display->messages[0].y;
    Step();
    EXPECT_LT(s->display->messages[0].y, y0) << "rising";
    // The check 14 steps after the goal finds the limit reached: the left team wins.
    for (int i = 0; i < 14; ++i) Step();
    EXPECT_EQ(score->winner, 2);
    EXPECT_FALSE(s->playing);
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_TRUE(s->screen.tallyVisible);
    EXPECT_EQ(s->Fighter(0), nullptr) << "the round's fighters are gone";
    SCOPED_TRACE("tally");
    // A button before 60 tally frames does nothing; after, the game-over pop-up opens.
    pads[1].pushButton(SDL_CONTROLLER_BUTTON_A, true);
    Step();
    EXPECT_FALSE(Drossifax::IsPopupOpen());
    pads[1].pushButton(SDL_CONTROLLER_BUTTON_A, false);
    Step();
    EXPECT_FALSE(Drossifax::IsPopupOpen());
    for (int i = 0; i < 60; ++i) Step();
    pads[1].pushButton(SDL_CONTROLLER_BUTTON_A, true);
    Step();
    ASSERT_TRUE(Drossifax::IsPopupOpen());
    pads[1].pushButton(SDL_CONTROLLER_BUTTON_A, false);
    Frame(1.0 / 60.0);
    Key(SDLK_RETURN, true);  // Rematch, the first option
    Frame(1.0 / 60.0);
    Key(SDLK_RETURN, false);
    Frame(1.0 / 60.0);
    ASSERT_NE(Match(), nullptr);
    score = Drossifax::ScoreManager::m_Instance;
    EXPECT_EQ(score->scores[0], 0);
    EXPECT_EQ(score->scores[1], 0);
    EXPECT_NE(Match()->Fighter(0), nullptr);
}

TEST_F(DrossifaxFlow, ATieAtTimeUpGoesToSuddenDeathWhereTheFirstScoreWins) {
    Start();
    PlayToBall();
    Drossifax::GameStateManager* s = Match();
    Drossifax::ScoreManager* score = Drossifax::ScoreManager::m_Instance;
    score->scores[0] = score->scores[1] = 1;
    s->clock = s->minutes * 3600 - 5;
    int cardAt = 0;
    for (int i = 1; i <= 20 && !cardAt; ++i) {
        Step();
        if (s->suddenDeath) cardAt = i;
    }
    ASSERT_GT(cardAt, 0);
    EXPECT_EQ(s->clock, s->minutes * 3600 + 2) << "time-up on clock limit + 2";
    EXPECT_EQ(s->screen.nextRoundTimer, -300);
    EXPECT_EQ(score->scores[0] + score->scores[1], 0);
    EXPECT_EQ(s->Fighter(0), nullptr);
    int roundAt = 0;
    for (int i = 1; i <= 320 && !roundAt; ++i) {
        Step();
        if (s->Fighter(0)) roundAt = i;
    }
    EXPECT_EQ(roundAt, 300);
    EXPECT_EQ(s->scoreLimit, 1);
    EXPECT_EQ(s->camera->introPhase, 999);
    Step();
    EXPECT_TRUE(s->playing) << "no pan: the round starts at once";
    EXPECT_TRUE(s->countdownActive);
    Step();
    EXPECT_FALSE(s->countdownActive) << "and has no count";
    EXPECT_FALSE(s->screen.hudVisible) << "the sudden-death sign shows instead";
    // The first score wins.
    score->scores[0] = 1;
    s->ballCheckTimer = 1;
    s->ballCheckWarmup = 1;
    Step();
    EXPECT_EQ(score->winner, 1);
    EXPECT_FALSE(s->playing);
}

}  // namespace
}  // namespace drossifaxtest
