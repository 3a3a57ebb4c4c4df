// Players: walking and boosting on the pad's stick, walls ending a boost,
// the aim and its snapping, taunts.
#include <cmath>

#include "TambloHarness.h"

using namespace tamblotest;
using Tamblo::Human;
using Tamblo::MainGame;
using Tamblo::Vector2;

TEST_F(TambloModule, WalkBoostAndAWallThatEndsTheBoost) {
    Start();
    ToPlay();
    MainGame* m = Match();
    Human* h = m->player1;
    h->position = h->previousPosition = Vector2(600, 300);
    Stick(0, 1.0f, 0.0f);
    Steps(10);
    float walked = h->position.X - 600.0f;
    EXPECT_GT(walked, 9 * 4.0f);
    EXPECT_LE(walked, 10 * 4.5f + 0.01f);
    EXPECT_EQ(h->position.Y, 300.0f);
    EXPECT_FALSE(m->floorBlocks.empty()) << "walking leaves a trail";

    // One press, one boost; a held A does not start a second.
    float x = h->position.X;
    Press(0, SDL_CONTROLLER_BUTTON_A, true);
    Step();
    EXPECT_TRUE(h->boosting);
    EXPECT_EQ(h->actionCount, 1.0f);
    Steps(5);
    EXPECT_GT(h->position.X - x, 5 * 6.0f) << "boost speed";
    // Pinned against the right wall while boosting right: the boost ends on
    // the first blocked step.
    h->position = h->previousPosition = Vector2(1250, 300);
    Steps(3);
    EXPECT_FALSE(h->boosting);
    EXPECT_EQ(h->position.X, 1256.0f);
    Steps(60);
    EXPECT_EQ(h->actionCount, 1.0f) << "A held all along";
    Press(0, SDL_CONTROLLER_BUTTON_A, false);
    Stick(0, 0.0f, 0.0f);
}

TEST_F(TambloModule, AimSnapsToTheAxes) {
    Start();
    Human* h = Match()->player1;
    const double kPi = 3.1415927;
    struct Case {
        float x, y;  // stick, y up
        double aim;
    } cases[] = {
        {1.0f, 0.0f, 0.0},
        {std::cos(1.4835f), -std::sin(1.4835f), kPi / 2},  // 85 degrees down the field
        {std::cos(3.0543f), -std::sin(3.0543f), kPi},        // 175 degrees
        {0.0f, 1.0f, -kPi / 2},
        {0.7f, -0.7f, std::atan2(0.7, 0.7)},
    };
    for (const Case& c : cases) {
        h->pad.leftX = c.x;
        h->pad.leftY = c.y;
        EXPECT_NEAR(h->GetAimAngle(), c.aim, 1e-4) << c.x << "," << c.y;
    }
    // A stick inside the dead zone keeps the last aim.
    h->aimAngle = 1.0;
    h->pad.leftX = h->pad.leftY = 0.0f;
    EXPECT_EQ(h->GetAimAngle(), 1.0);
}

TEST_F(TambloModule, ATauntLastsTwentyOneSteps) {
    Start();
    ToPlay();
    MainGame* m = Match();
    Human* h = m->player3;
    Press(2, SDL_CONTROLLER_BUTTON_B, true);
    Press(2, SDL_CONTROLLER_BUTTON_X, true);
    Press(2, SDL_CONTROLLER_BUTTON_Y, true);
    Step();
    Press(2, SDL_CONTROLLER_BUTTON_B, false);
    Press(2, SDL_CONTROLLER_BUTTON_X, false);
    Press(2, SDL_CONTROLLER_BUTTON_Y, false);
    ASSERT_TRUE(h->taunting);
    int steps = 1;
    while (h->taunting && steps < 100) {
        Step();
        ++steps;
    }
    EXPECT_EQ(steps, 21);
    EXPECT_EQ(h->spinAngle, 0.0f);
}
