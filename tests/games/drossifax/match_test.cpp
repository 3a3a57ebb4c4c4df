// Drossifax's match rules on the match state alone: countdown, clock, time-up with
// a winner or sudden death, the score limit, the time display, and one-shot effects.
#include <gtest/gtest.h>

#include <memory>

#include "DrxSprites.h"
#include "games/Drossifax/Arenas.h"
#include "games/Drossifax/FX.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Settings.h"

using namespace Drossifax;

namespace {

struct Match : ::testing::Test {
    void SetUp() override {
        CurrentSettings = Settings();
        for (int& c : CurrentSettings.character) c = -1;  // no pads stepped
        GameStateManager::Initialize();
        ScoreManager::Initialize();
        s = GameStateManager::m_Instance;
        score = ScoreManager::m_Instance;
    }
    void TearDown() override {
        ScoreManager::Finalize();
        GameStateManager::Finalize();
        CurrentSettings = Settings();
    }
    GameStateManager* s = nullptr;
    ScoreManager* score = nullptr;
};

TEST_F(Match, CountdownDropsOnTheSecondStepAndEndsOnThe130th) {
    s->countdownActive = 1;
    int endedAt = 0;
    for (int step = 1; step <= 200 && !endedAt; ++step) {
        s->Countdown();
        if (step == 1) {
            EXPECT_EQ(s->countdownValue, 4);
        }
        if (step == 2) {
            EXPECT_EQ(s->countdownValue, 3);
        }
        if (!s->countdownActive) endedAt = step;
    }
    EXPECT_EQ(endedAt, 130);
    EXPECT_TRUE(s->screen.hudVisible);
    EXPECT_FALSE(s->screen.countdownVisible);
}

TEST_F(Match, TimeUpGivesTheLeaderOrSuddenDeath) {
    struct Case {
        int right, left;
        int winner;
        bool sudden;
    } cases[] = {{2, 1, 1, false}, {0, 3, 2, false}, {1, 1, -1, true}};
    for (const Case& c : cases) {
        SetUp();
        s->minutes = 3;
        s->playing = s->pauseAllowed = 1;
        s->clockStep = 1;
        score->scores[0] = c.right;
        score->scores[1] = c.left;
        int steps = 0;
        while (s->playing && steps < 20000) {
            s->IncTime();
            ++steps;
        }
        EXPECT_EQ(s->clock, 10802) << "the step on which the clock reaches limit + 2";
        EXPECT_FALSE(s->pauseAllowed);
        EXPECT_EQ(score->winner, c.winner);
        EXPECT_EQ(bool(s->suddenDeath), c.sudden);
        if (c.sudden) {
            EXPECT_EQ(score->scores[0] + score->scores[1] + score->suddenDeathScores[0] + score->suddenDeathScores[1], 0);
            EXPECT_EQ(s->screen.nextRoundTimer, -300);
            // Sudden death never runs out of time again.
            s->playing = 1;
            for (int i = 0; i < 500; ++i) s->IncTime();
            EXPECT_TRUE(s->playing);
        } else {
            EXPECT_EQ(s->endTimer, 105);
            EXPECT_TRUE(s->screen.roundOver);
        }
        TearDown();
    }
}

TEST_F(Match, ScoreLimitAndBallChecks) {
    GameplayMode mode;
    s->playing = 1;
    s->scoreLimit = 3;
    score->scores[0] = score->scores[1] = 3;  // both at the limit: the right team
    mode.CheckBallState();
    EXPECT_EQ(score->winner, 1);
    EXPECT_FALSE(s->playing);
    EXPECT_EQ(s->endTimer, 60);

    // The end timer runs out into the round's end and the tally.
    for (int i = 0; i < 60; ++i) s->BeginUpdate();
    EXPECT_TRUE(s->screen.tallyVisible);
    EXPECT_FALSE(s->screen.roundOver);

    // A warm-up below 1 repeats the check every step until it reaches 1.
    SetUp();
    s->playing = 1;
    s->ballCheckWarmup = -2;
    s->ballDue = 1;
    mode.CheckBallState();
    EXPECT_EQ(s->ballCheckTimer, 1);
    EXPECT_EQ(s->ballCheckWarmup, -1);
    s->ballCheckWarmup = 1;
    mode.CheckBallState();
    EXPECT_FALSE(s->ballDue);
}

TEST_F(Match, ConvertTimeAndRules) {
    s->minutes = 3;
    int a = -1, b = -1;
    s->ConvertTime(&a, &b);
    EXPECT_EQ(a, 180);
    EXPECT_EQ(b, 1);
    s->ConvertTime(nullptr, nullptr);
    CurrentSettings.character[0] = 0;
    CurrentSettings.character[1] = 1;
    CurrentSettings.character[2] = 2;
    s->MakePlayers();
    EXPECT_TRUE(s->teams2v2);
    EXPECT_EQ(s->scoreLimit, CurrentSettings.scoreLimit2v2);
    s->suddenDeath = 1;
    s->MakePlayers();
    EXPECT_EQ(s->scoreLimit, 1);
}

bool Live(const Room& room, const GameObject* o) {
    for (const GameObject* p : room.Objects())
        if (p == o) return true;
    return false;
}

TEST(Effects, LifetimesOfOneShotEffects) {
    RoomCavern room;
    room.Init();
    struct Case {
        const char* what;
        int fade, toggle;
        int lifetime;
    } cases[] = {
        // 8 frames at a quarter frame a step: 32 steps.
        {"animation", -1, -1, 32},
        // Fades 0.05 a step once the alarm fired: about 20 steps after it.
        {"fade", 1, -1, 20},
        // Toggles every 3 steps, removed on the eleventh toggle.
        {"toggle", -1, 1, 31},
    };
    for (const Case& c : cases) {
        FX* fx = new FX(&room, 100, 100);
        fx->SetSprite(&Sprites::sClashHeavy);
        fx->imageSpeed = c.fade >= 0 || c.toggle >= 0 ? 0.0f : 0.25f;
        fx->fadeAlarm = c.fade;
        fx->toggleAlarm = c.toggle;
        // The step on which it asks to go (its deletion follows at the room's step).
        int steps = 0;
        while (steps < 100) {
            room.UpdateAlarms();
            room.Process();
            if (!Live(room, fx) || fx->IsRemoved()) break;
            room.UpdateAnimations();
            ++steps;
            if (fx->IsRemoved()) break;
        }
        EXPECT_NEAR(steps, c.lifetime, 1) << c.what;
        room.Process();
        EXPECT_FALSE(Live(room, fx)) << c.what;
    }
    // Dust: sDust at a quarter frame a step.
    FX* dust = new FX(&room, 0, 0);
    dust->SetType(FX::kDust);
    EXPECT_EQ(dust->GetSprite(), &Sprites::sDust);
    EXPECT_FLOAT_EQ(dust->imageSpeed, 0.25f);
    // A splashing effect below the water line bursts splash particles and goes.
    FX* drop = new FX(&room, 1600, float(room.height + room.waterOffsetY));
    drop->splashes = 1;
    FX* above = new FX(&room, 1600, 100);
    above->splashes = 1;
    room.Process();
    room.Process();
    EXPECT_FALSE(Live(room, drop));
    EXPECT_TRUE(Live(room, above));
}

}  // namespace
