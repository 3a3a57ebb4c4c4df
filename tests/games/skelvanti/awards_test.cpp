// The end screen's awards from the players' statistics, with two and four
// players, and the calendar days on an injected date.
#include <functional>

#include "SkelvantiHarness.h"

using namespace skelvantitest;
using Skelvanti::PlayState;
using Skelvanti::Stats;

namespace {

// One award case: a label for failures, the slot whose award is computed, a fill that sets that
// player's statistics (with another player's and the round time to hand), and the award number
// expected back.
struct AwardCase {
    const char* what;
    int slot;
    std::function<void(Stats&, Stats&, float)> fill;  // (the player, another, round time)
    int award;
};

// Runs on the module fixture, whose SetUp seats two players, left then right, on arena 1 with
// score limit and duration of 3; a test that wants other teams must call Teams before Check, since
// Check begins the match.
class SkelvantiAwards : public SkelvantiModule {
protected:
    // Runs every case on fresh statistics, the left team leading 1:0.
    void Check(const std::vector<AwardCase>& cases) {
        Begin();
        PlayState* ps = Play();
        // Slot 0 sits on side -1, so after this goal it is on the leading left team and slot 1 on
        // the trailing right one; the won-early and loser's-time cases depend on that.
        ps->_ScoreGoal(0);
        ASSERT_EQ(ps->LeftScore(), 1);
        // The time cases pass fractions of T, such as 0.95 T in the end zone, so a round time of
        // zero would make them meaningless.
        const float T = Skelvanti::Assets::roundTime;
        ASSERT_GT(T, 0.0f);
        for (const AwardCase& c : cases) {
            // Every seated player gets fresh statistics before each case, so no case's fill
            // carries into the next; empty slots return null and are skipped.
            for (int i = 0; i < 4; ++i)
                if (ps->GetPlayer(i)) *ps->GetPlayer(i)->GetStats() = Stats(i);
            // For slot 0 the other is slot 1; for any other slot, such as 2 with four players, it
            // is slot 0.
            int other = c.slot == 0 ? 1 : 0;
            c.fill(*ps->GetPlayer(c.slot)->GetStats(), *ps->GetPlayer(other)->GetStats(), T);
            EXPECT_EQ(ps->CalculateAward(c.slot), c.award) << c.what;
        }
    }
};

}  // namespace

TEST_F(SkelvantiAwards, TwoPlayers) {
    Check({
        {"nothing done", 0, [](Stats&, Stats&, float) {}, 5},
        {"one kick and no jump is accuracy 1", 0, [](Stats& s, Stats&, float) { s.AddKick(); }, 0},
        {"accuracy above 1", 0, [](Stats& s, Stats&, float) { s.AddKick(), s.AddKick(), s.AddJump(); }, 13},
        {"accuracy below 0.02", 0,
         [](Stats& s, Stats&, float) {
             // A hundred jumps against one kick carry the accuracy under the 0.02 bound the label
             // names.
             s.AddKick();
             for (int i = 0; i < 100; ++i) s.AddJump();
         },
         1},
        {"most kills", 0, [](Stats& s, Stats&, float) { s.AddKill(); }, 2},
        {"most deaths", 0, [](Stats& s, Stats&, float) { s.AddKick(), s.AddDeath(); }, 3},
        {"twenty suicides", 0,
         [](Stats& s, Stats& o, float) {
             s.AddKick();
             o.AddDeath();
             for (int i = 0; i < 20; ++i) s.AddSuicide();
         },
         4},
        {"nearest the ball", 0,
         [](Stats& s, Stats& o, float) { s.AddKick(), s.IncrementTimeNearestBall(19), o.IncrementTimeNearestBall(1); },
         9},
        {"the clock never ran: no ball share", 0, [](Stats& s, Stats&, float) { s.AddKick(); }, 0},
        {"in the far end zone", 0, [](Stats& s, Stats&, float T) { s.AddKick(), s.IncrementTimeInEndzone(0.95f * T); },
         18},
        {"in the own goal", 0, [](Stats& s, Stats&, float T) { s.AddKick(), s.IncrementTimeInGoal(0.75f * T); }, 17},
        {"won early", 0, [](Stats& s, Stats&, float T) { s.AddKick(), s.SetTimeLeft(0.8f * T); }, 10},
        {"the loser's time left counts nothing", 1, [](Stats& s, Stats&, float T) { s.AddKick(), s.SetTimeLeft(T); },
         0},
        {"kill ratio above 5", 0,
         [](Stats& s, Stats& o, float) {
             // Six kills to one death puts the ratio above the two-player bound of 5.
             for (int i = 0; i < 6; ++i) s.AddKill();
             s.AddDeath();
             o.AddDeath();
             o.AddKill();
         },
         12},
        {"on the attack", 0, [](Stats& s, Stats&, float) { s.AddKick(), s.IncrementOffenseRatio(170); }, 7},
        {"on the defence", 0, [](Stats& s, Stats&, float) { s.AddKick(), s.IncrementOffenseRatio(-170); }, 8},
        {"no goal share with two players", 0, [](Stats& s, Stats&, float) { s.AddGoal(), s.AddGoal(), s.AddGoal(); }, 5},
        {"own goals", 0, [](Stats& s, Stats&, float) { s.AddOwnGoal(), s.AddOwnGoal(); }, 11},
        {"award 5 comes last", 0,
         [](Stats& s, Stats&, float T) {
             // These statistics add no kick, yet twenty suicides and 0.8 T in the own goal, more
             // than the 0.75 T own-goal case, still give award 5.
             for (int i = 0; i < 20; ++i) s.AddSuicide();
             s.IncrementTimeInGoal(0.8f * T);
             s.AddJump();
         },
         5},
    });
}

TEST_F(SkelvantiAwards, FourPlayers) {
    // This runs before Check's Begin, so the match starts with slots 0 and 2 on the left and 1 and
    // 3 on the right.
    Teams({-1, 1, -1, 1});
    Check({
        {"goals equal the team's score", 0, [](Stats& s, Stats&, float) { s.AddKick(), s.AddGoal(); }, 16},
        {"goal share", 0, [](Stats& s, Stats&, float) { s.AddGoal(), s.AddGoal(), s.AddGoal(); }, 6},
        {"kill ratio above 3", 0,
         [](Stats& s, Stats&, float) {
             // Four kills to one death clear the bound of 3 that applies with four players.
             for (int i = 0; i < 4; ++i) s.AddKill();
             s.AddDeath();
         },
         12},
        {"five goals, none against", 0,
         [](Stats& s, Stats&, float) {
             for (int i = 0; i < 5; ++i) s.AddGoal();
         },
         14},
        {"five own goals, the own team at nil", 1,
         [](Stats& s, Stats&, float) {
             // Slot 1 plays on the right team, which is still at nil after Check's one goal.
             for (int i = 0; i < 5; ++i) s.AddOwnGoal();
         },
         15},
        {"kill factor over three others", 0,
         [](Stats& s, Stats& o, float) {
             s.AddKick();
             s.AddKill();
             o.AddKill();
         },
         0},
        {"nothing done", 2, [](Stats&, Stats&, float) {}, 5},
    });
}

namespace {
// The date that FixedDate reports; each case sets all four before the calls that read it.
int gYear, gMonth, gDay;
bool gKnown;
// Fills in the staged date and returns gKnown; the last case returns false and expects no calendar
// day at all.
bool FixedDate(int* y, int* m, int* d) {
    *y = gYear, *m = gMonth, *d = gDay;
    return gKnown;
}
}  // namespace

TEST_F(SkelvantiModule, CalendarDaysFollowTheInjectedDate) {
    // Stored as arena index 3; Boxing Day unlocks only in this arena.
    Arena(4);
    Begin();
    PlayState* ps = Play();
    struct Case {
        int y, m, d;
        bool known, christmas, newYear;
    } cases[] = {
        {2026, 12, 25, true, true, false},  {1999, 12, 25, true, true, false}, {2026, 12, 24, true, false, false},
        {2026, 12, 26, true, false, false}, {2014, 1, 31, true, false, true},  {2015, 2, 18, true, false, true},
        {2016, 2, 8, true, false, true},    {2017, 1, 28, true, false, true},  {2015, 1, 31, true, false, false},
        {2018, 2, 16, true, false, false},  {2026, 12, 25, false, false, false},
    };
    // The source is set on PlayState itself, not on this match, so the test puts it back to null
    // at the end so that later tests do not read these globals.
    PlayState::SetDateSource(FixedDate);
    for (const Case& c : cases) {
        gYear = c.y, gMonth = c.m, gDay = c.d, gKnown = c.known;
        EXPECT_EQ(ps->_CalculateChristmas(), c.christmas) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(ps->_CalculateChineseNewYear(), c.newYear) << c.y << "-" << c.m << "-" << c.d;
        ps->_CalculateBoxingDay();  // unlocks on 26 December in arena 4; never fails
    }
    PlayState::SetDateSource(nullptr);
}
