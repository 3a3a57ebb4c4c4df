// The end of a Drossifax round and the water's team colours, through the game selector
// with the session as the menu fills it: a goal tints its half's water orange until the
// ripple passes; the end of a round on the lagoon at dusk (arena 7), by the score limit or
// by the switch to sudden death, unlocks its achievement for every fighter's pad while
// the fighters still stand; the Future arena's spikes, tops and water carry the colour of
// the team that scores on each half, and two against two alternates the shades.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "DrossifaxHarness.h"
#include "Social.h"
#include "games/Drossifax/Ball.h"
#include "games/Drossifax/DrawManager.h"
#include "games/Drossifax/Props.h"
#include "games/Drossifax/Room.h"

namespace drossifaxtest {
namespace {

namespace A = Common::Achievements;
using Drossifax::SlotBlend;

struct Unlock {
    int id, controller, fighters;  // fighters still in their slots when it came
};
std::vector<Unlock> unlocks;

void Hear(A::Achievements id, int controller) {
    const Drossifax::GameStateManager* m = Drossifax::GameStateManager::m_Instance;
    unlocks.push_back({int(id), controller, m ? m->FighterCount() : -1});
}

class DrossifaxRoundEnd : public DrossifaxModule {
protected:
    void SetUp() override {
        DrossifaxModule::SetUp();
        unlocks.clear();
        A::SetUnlockListener(&Hear);
    }
    void TearDown() override {
        A::SetUnlockListener(nullptr);
        DrossifaxModule::TearDown();
    }
    // Two more players, one a side on controllers 2 and 3: two against two.
    void AddPartners() {
        Common::Session::Data* s = Common::Session::Get();
        for (int i = 2; i < 4; ++i) {
            Common::Session::Player& p = s->players[i];
            p = s->players[i - 2];
            p.controller = i;
        }
        for (int i = 0; i < 4; ++i) Attach();
    }
    // The water tiles of one half, from the centre outward.
    std::vector<Drossifax::Water*> Tiles(bool left) {
        std::vector<Drossifax::Water*> tiles;
        const float mid = Match()->room->width / 2.0f;
        for (Drossifax::GameObject* o : Match()->room->Objects())
            if (Drossifax::Water* w = dynamic_cast<Drossifax::Water*>(o))
                if ((w->x < mid) == left) tiles.push_back(w);
        std::sort(tiles.begin(), tiles.end(), [&](const Drossifax::Water* a, const Drossifax::Water* b) {
            return std::fabs(a->x - mid) < std::fabs(b->x - mid);
        });
        return tiles;
    }
    // Lets the ball fall from high over the right half into its water, a goal for the
    // left team: the step it scored on, or 0.
    int DropBallRight() {
        Drossifax::Ball* ball = static_cast<Drossifax::Ball*>(Match()->ball);
        Drossifax::ScoreManager* score = Drossifax::ScoreManager::m_Instance;
        const int before = score->goals[1];
        ball->x = Match()->room->width * 0.87f;
        ball->y = 300;
        ball->xVel = ball->yVel = 0;
        for (int i = 1; i <= 600; ++i) {
            Step();
            if (score->goals[1] > before) return i;
        }
        return 0;
    }
    std::vector<Unlock> Twelves() const {
        std::vector<Unlock> out;
        for (const Unlock& u : unlocks)
            if (u.id == A::kAchievement12) out.push_back(u);
        return out;
    }
};

TEST_F(DrossifaxRoundEnd, AGoalTintsItsHalfsWaterUntilTheRipplePasses) {
    Common::Session::Get()->drossifaxArena = 7;  // open water under the right half
    Start();
    PlayToBall();
    const std::vector<Drossifax::Water*> right = Tiles(false), left = Tiles(true);
    ASSERT_GT(right.size(), 10u);
    for (Drossifax::Water* w : right) ASSERT_EQ(w->colour, SlotBlend(0, 0));
    ASSERT_GT(DropBallRight(), 0);
    // The scoring half, seen the step of the goal: orange with its alpha byte and its
    // fade kept, or already in the ripple's white near the centre; the far tiles orange.
    const brisvel::Color32 orange = Drossifax::Rgb(255, 101, 0);
    for (Drossifax::Water* w : right) {
        EXPECT_TRUE(w->colour == orange || w->colour == Drossifax::Colors::White) << std::hex << w->colour;
        EXPECT_FLOAT_EQ(w->alpha, 0.555f);
    }
    EXPECT_EQ(right.back()->colour, orange);
    for (Drossifax::Water* w : left) EXPECT_EQ(w->colour, SlotBlend(1, 0)) << "the other half keeps its colour";
    // The ripple runs outward: a tile goes white and then back to its team colour, nearer
    // tiles first, and no orange is left once it has passed.
    std::vector<int> backAt(right.size(), 0);
    for (int step = 1; step <= 90; ++step) {
        Step();
        for (size_t i = 0; i < right.size(); ++i)
            if (!backAt[i] && right[i]->colour == SlotBlend(0, 0)) backAt[i] = step;
    }
    for (size_t i = 0; i < right.size(); ++i) {
        EXPECT_GT(backAt[i], 0) << "tile " << i << " still " << std::hex << right[i]->colour;
        if (i > 0) {
            EXPECT_GE(backAt[i], backAt[i - 1]) << "tile " << i;
        }
    }
    EXPECT_GT(backAt.back(), backAt.front() + 30) << "the far end clears well after the middle";
}

// How a round ends: by the left team's goal at the score limit, or by a tie at time-up,
// which ends the round into sudden death.
enum class Ending { kLimitGoal, kTieAtTimeUp };

struct AchievementCase {
    int arena;
    Ending ending;
    bool unlocked;
};

class DrossifaxLagoonAchievement : public DrossifaxRoundEnd,
                                   public ::testing::WithParamInterface<AchievementCase> {};

TEST_P(DrossifaxLagoonAchievement, ComesForEveryFightersPadAtTheRoundsEnd) {
    const AchievementCase c = GetParam();
    Common::Session::Get()->drossifaxArena = brisvel::u32(c.arena);
    Start();
    PlayToBall();
    Drossifax::GameStateManager* s = Match();
    Drossifax::ScoreManager* score = Drossifax::ScoreManager::m_Instance;
    if (c.ending == Ending::kLimitGoal) {
        score->scores[1] = s->scoreLimit - 1;
        ASSERT_GT(DropBallRight(), 0);
        for (int i = 0; i < 120 && !s->screen.tallyVisible; ++i) Step();
        ASSERT_TRUE(s->screen.tallyVisible);
    } else {
        s->clock = s->minutes * 3600 - 5;
        for (int i = 0; i < 20 && !s->suddenDeath; ++i) Step();
        ASSERT_TRUE(s->suddenDeath);
    }
    ASSERT_EQ(s->FighterCount(), 0) << "the round is over";
    const std::vector<Unlock> got = Twelves();
    if (!c.unlocked) {
        EXPECT_TRUE(got.empty());
        return;
    }
    ASSERT_EQ(got.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(got[i].controller, i) << "the pad of the fighter in slot " << i;
        EXPECT_EQ(got[i].fighters, 2) << "before the slots are emptied";
    }
}

INSTANTIATE_TEST_SUITE_P(RoundEnds, DrossifaxLagoonAchievement,
                         ::testing::Values(AchievementCase{7, Ending::kLimitGoal, true},
                                           AchievementCase{7, Ending::kTieAtTimeUp, true},
                                           AchievementCase{3, Ending::kTieAtTimeUp, false}));

// The Future arena (5): each half's spike, top and water in the colour of the team that
// scores there; one against one all in the main shade, two against two the water
// alternating from the second shade at the centre.
void CheckFutureColours(Drossifax::GameStateManager* m, bool twoOnTwo, std::vector<Drossifax::Water*> halves[2]) {
    ASSERT_EQ(bool(m->teams2v2), twoOnTwo);
    const float mid = m->room->width / 2.0f;
    int spikes = 0, tops = 0;
    for (Drossifax::GameObject* o : m->room->Objects()) {
        // The slot whose colour a guide of this prop shows: the slot-1 colour on the left.
        const int expected = o->x < mid ? 1 : 0;
        if (auto* spike = dynamic_cast<Drossifax::FutureSpike*>(o)) {
            ++spikes;
            if (o->x == mid) {
                EXPECT_EQ(spike->side, 3) << "the centre spike shows both";
                continue;
            }
            EXPECT_EQ(spike->side, o->x < mid ? 2 : 1) << "spike at " << o->x;
            EXPECT_EQ(SlotBlend(spike->guideSlot, 0), SlotBlend(expected, 0)) << "spike at " << o->x;
        } else if (auto* top = dynamic_cast<Drossifax::FutureTop*>(o)) {
            ++tops;
            EXPECT_EQ(SlotBlend(top->guideSlot, 0), SlotBlend(expected, 0)) << "top at " << o->x;
        }
    }
    EXPECT_EQ(spikes, 3);
    EXPECT_EQ(tops, 2);
    for (int half = 0; half < 2; ++half) {
        const int slot = half == 0 ? 1 : 0;  // the left half shows the slot-1 colour
        ASSERT_GT(halves[half].size(), 10u);
        for (size_t i = 0; i < halves[half].size(); ++i) {
            const int shade = twoOnTwo ? (i % 2 == 0 ? 1 : 0) : 0;
            EXPECT_EQ(halves[half][i]->colour, SlotBlend(slot, shade)) << "half " << half << " tile " << i;
        }
    }
    if (twoOnTwo) {
        EXPECT_NE(SlotBlend(0, 0), SlotBlend(0, 1)) << "the shades differ";
    }
}

TEST_F(DrossifaxRoundEnd, FutureHalvesCarryTheirScorersColourInOneAgainstOne) {
    Common::Session::Get()->drossifaxArena = 5;
    Start();
    Step();  // the arena's objects join the room
    std::vector<Drossifax::Water*> halves[2] = {Tiles(true), Tiles(false)};
    CheckFutureColours(Match(), false, halves);
}

TEST_F(DrossifaxRoundEnd, FutureHalvesAlternateTheirScorersShadesInTwoAgainstTwo) {
    Common::Session::Get()->drossifaxArena = 5;
    AddPartners();
    Start();
    ASSERT_EQ(Match()->FighterCount(), 4);
    Step();
    std::vector<Drossifax::Water*> halves[2] = {Tiles(true), Tiles(false)};
    CheckFutureColours(Match(), true, halves);
}

}  // namespace
}  // namespace drossifaxtest
