// After the match: the statistics panel with its mocking heading, the bursts
// and the floor wave, and the three trophies.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstring>

#include "Social.h"
#include "brisvel/util/Random.h"
#include "brisvel/util/String.h"
#include "games/Tamblo/MainGame.h"

namespace Tamblo {

namespace {

// One heading row. A roll r selects the first row whose last value is at least r.
struct Mocking {
    int last;  // highest r of the row
    const char* first;
    const char* separator;
    const char* second;
};

// Rows are sorted by last value. The rows up to 899 cover 100 rolls each, the rows from 909 to 989
// cover ten each, and the rows from 990 to 999 cover one each. The final row covers 1000 and 1001.
// For example, r = 250 picks the third row.
const Mocking kMocking[] = {
    {99, "SHUT UP", ",", "IS THE WINNER"},
    {199, "SIT DOWN", ",", "IS THE VICTOR"},
    {299, "GIVE UP", ",", "DOMINATED YOU"},
    {399, "WALK AWAY", ",", "DEFEATED YOU"},
    {499, "HIDE", ",", "IS THE BEST"},
    {599, "CRY IN SHAME", ",", "BEAT YOU"},
    {699, "DROP YOUR CONTROLLER", ",", "WINS"},
    {799, "YOU NEED PRACTICE", ",", "IS VICTORIOUS"},
    {899, "TRY HARDER NEXT TIME", ",", "GOT THIS ONE"},
    {909, "GIVE UP ON TAMBLO", ",", "WINS FOREVER"},
    {919, "SAY SORRY", ",", "OUTCLASSED YOU"},
    {929, "LOOK OUT", ",", "KICKED YOUR BUTT"},
    {939, "WHY ARE YOU HERE", "?", "IS ALL WE NEED"},
    {949, "RETIRE,", ",", "TOOK YOUR JOB"},
    {959, "SCHOOL TIME", ",", "IS THE TEACHER"},
    {969, "CONGRATULATIONS", ",", "TROUNCED YOU"},
    {979, "LISTEN UP", ",", "OWNED YOU"},
    {989, "WHAT THE DEUCE", ",", "BLEW YOU AWAY"},
    {990, "CALL 911", ",", "IS THE BOMB"},
    {991, "GO PLAY PENNET", ", ", "WINS AT TAMBLO"},
    {992, "PASSA PRA CASA", ", ", "GANHOU"},
    {993, "ROLL OVER", ", ", "IS YOUR MASTER"},
    {994, "YOLO", ", ", "IS IMMORTAL"},
    {995, "REST IN PEACE", ", ", "BURIED YOU"},
    {996, "YOU'RE TERRIBLE", ", ", "TOLD ME SO"},
    {997, "FLUSH YOURSELF", ", ", "DUMPED YOU"},
    {998, "YOUR MOM CALLED", ", ", "IS IN YOUR HOUSE"},
    {999, "OH NO", ", ", "MIGHT HAVE WON"},
    {1001, "WASH YOURSELF", ", ", "POOPOOED YOU"},
};

// Rolls above 1001 fall back to the first row.
const Mocking& MockingFor(int r) {
    for (const Mocking& m : kMocking)
        if (r <= m.last) return m;
    return kMocking[0];
}

// Caps a displayed count at 9999, so the text stays at most four digits.
int Cap(int v) { return v > 9999 ? 9999 : v; }

}  // namespace

// Shares are truncated integers. For example, steps of 1, 1, 1 and 0 give 33, 33, 33 and 0, a sum
// of 99, so the first team 1 player gets the missing 1 and shows 34.
void MainGame::StatsPossessionLogic() {
    int total = 0;
    for (Human* h : team1Players) total += h->stepsWithBall;
    for (Human* h : team2Players) total += h->stepsWithBall;
    int sum = 0;
    for (Human* h : allPlayers) {
        // The product is taken in 64 bits so that stepsWithBall * 100 cannot overflow int. A zero
        // total gives every player 0%.
        h->possessionPercent = total ? int((long long)h->stepsWithBall * 100 / total) : 0;
        sum += h->possessionPercent;
    }
    if (total != 0 && sum <= 99 && !team1Players.empty()) team1Players[0]->possessionPercent += 100 - sum;
}

void MainGame::PostGameLogic() {
    // postGameSteps counts calls, and each stage below fires at a fixed count, so this must run
    // exactly once per step.
    int c = ++postGameSteps;
    if (c == 5) {
        // a. The taunting win.
        if (state == kStateTeam1Won && team1TauntScore > team1Score * 0.5f) {
            // A win counts as a taunting win when taunt score exceeds half the team's score.
            // Player slots 0 and 1 belong to team 1, and slots 2 and 3 to team 2.
            tauntWin[0] = true;
            for (int s = 0; s <= 1; ++s) {
                trophies.push_back({10, GamePad::GetControllerForPlayer(s)});
                Common::Achievements::UnlockAchievement(Common::Achievements::Achievements(10),
                                                        GamePad::GetControllerForPlayer(s));
            }
        } else if (state == kStateTeam2Won && team2TauntScore > team2Score * 0.5f) {
            tauntWin[1] = true;
            for (int s = 2; s <= 3; ++s) {
                trophies.push_back({10, GamePad::GetControllerForPlayer(s)});
                Common::Achievements::UnlockAchievement(Common::Achievements::Achievements(10),
                                                        GamePad::GetControllerForPlayer(s));
            }
        }
        // b. Actions per minute, in floating point: a match shorter than a
        // minute still gives a finite rate, and no steps give 0.
        loops[kLoopTaunt].Stop();
        // This counts 3600 steps as one minute. For example, 7200 steps with an actionCount of 300
        // gives 150. actionCount is overwritten with the rate, so this block must run only once,
        // which the check for step 5 ensures.
        double minutes = double(playSteps) / 3600.0;
        for (Human* h : allPlayers) h->actionCount = minutes > 0.0 ? float(double(h->actionCount) / minutes) : 0.0f;
        // c.
        sounds[kSndPopEnd].Play();
        StatsPossessionLogic();
        // d. The heading.
        PostGameObject* heading;
        if (state == kStateTie) {
            heading = new PostGameObject("IT'S A... TIE? NOBODY WINS. NOBODY LOSES.", Vector2(354, 32), 0, 24.0f, true);
        } else {
            // rand() % 1002 gives 0 to 1001, which exactly covers the last row of kMocking.
            const Mocking& m = MockingFor(brisvel::rand() % 1002);
            int winner = state == kStateTeam1Won ? 1 : 2, loser = 3 - winner;
            const char* loserName = loser == 1 ? colours.team1Name : colours.team2Name;
            const char* winnerName = winner == 1 ? colours.team1Name : colours.team2Name;
            // Black text parts alternate with the loser's and winner's names, each shown in its
            // team's fill colour.
            heading = new PostGameObject({m.first, loserName, m.separator, winnerName, m.second},
                                         {TambloGame::Color_Black, colours.Fill(loser), TambloGame::Color_Black,
                                          colours.Fill(winner), TambloGame::Color_Black},
                                         Vector2(354, 32), 0, 24.0f, true);
        }
        postGameObjects.push_back(heading);
        // e. Bars.
        const float barX[4] = {302, 412, 522, 632};
        for (int i = 0; i < 4; ++i)
            postGameObjects.push_back(
                new PostGameObject(Vector2(barX[i], 140), Point(3, 172), 0, colours.Fill(i < 2 ? 1 : 2)));
        // f. Row labels.
        const char* labels[6] = {"POSSESSION", "PASSES", "STEALS", "TACKLES", "TURNOVERS", "XPM"};
        for (int i = 0; i < 6; ++i)
            postGameObjects.push_back(new PostGameObject(labels[i], Vector2(79, float(145 + 30 * i)), 0, 14.0f));
        postGameObjects.push_back(new PostGameObject("PRESS ANY BUTTON TO CONTINUE", Vector2(355, 339), 0, 14.0f, true));
        // g. The panel's width.
        float headingWidth = heading->textWidth;
        // The panel is at least 710 wide, widened to the heading plus 50, and made even so both
        // halves are whole. Example: a heading 701.2 wide gives ceil(751.2) = 752, so X is (1280 -
        // 752) / 2 = 264 and the offset is 21.
        int width = std::max(710, int(std::ceil(50.0f + headingWidth)));
        if (width % 2) ++width;
        statsPosition.X = float((1280 - width) / 2);
        statsOffset = Vector2(float((width - 710) / 2), 0.0f);
        if (statsBackground) {
            statsBackground->Width = width;
            statsBackground->X = statsPosition.X;
        }
        // h. The players' columns.
        Human* ps[4] = {player1, player2, player3, player4};
        // Column i sits at x = 271 + 111 * i. Its percentage appears at delay 30 + 24 * i, the
        // four counts follow 3 steps apart, and the rate comes at +15. Missing players leave their
        // column empty.
        for (int i = 0; i < 4; ++i) {
            Human* h = ps[i];
            if (!h) continue;
            float x = float(271 + 111 * i);
            char text[32];
            int delay = 30 + 24 * i;
            brisvel::String_Printf(text, sizeof text, "%d%%", h->possessionPercent);
            postGameObjects.push_back(new PostGameObject(text, Vector2(x, 145), delay, 14.0f, true));
            const int values[4] = {h->passes, h->steals, h->tackles, h->turnovers};
            for (int v = 0; v < 4; ++v) {
                brisvel::String_Printf(text, sizeof text, "%d", Cap(values[v]));
                postGameObjects.push_back(
                    new PostGameObject(text, Vector2(x, float(175 + 30 * v)), delay + 3 * (v + 1), 14.0f, true));
            }
            actionsPerMinute[i] = h->actionCount;
            brisvel::String_Printf(text, sizeof text, "%.1f", double(h->actionCount));
            postGameObjects.push_back(new PostGameObject(text, Vector2(x, 295), delay + 15, 14.0f, true));
        }
        // i. Bursts: the winning goals' segments (those that exist), the
        // players and the balls.
        static const int kBurst[8] = {45, 34, 36, 54, 56, 25, 65, 0};
        // Only the winner's meter bursts, or both meters in a tie. Each offset is used as is and
        // again plus 100, and any index past the end of the fillers is skipped.
        for (int team = 1; team <= 2; ++team) {
            bool burst = state == kStateTie || state == (team == 1 ? kStateTeam1Won : kStateTeam2Won);
            if (!burst) continue;
            std::vector<GoalFiller*>& fillers = Fillers(team);
            for (int add = 0; add <= 100; add += 100)
                for (int k = 0; k < 7; ++k) {
                    size_t n = size_t(kBurst[k] + add);
                    if (n < fillers.size())
                        CreateExplosionParticles(Vector2(fillers[n]->X, fillers[n]->Y), fillers[n]->colour);
                }
        }
        for (Human* h : allPlayers) {
            CreateExplosionParticles(Vector2(h->position.X + float(h->halfSize.X), h->position.Y + float(h->halfSize.Y)),
                                     h->bodyColour);
            h->SetVibration(0.0f);
        }
        for (Ball* b : balls) CreateExplosionParticles(b->position, TambloGame::Color_Black);
        // The field and players stay hidden from here on. Only the stats layer draws them again,
        // once statsDelay has passed.
        showField = showPlayers = false;
    }
    // The floor wave advances on every step from 51 to 599.
    if (c >= 51 && c <= 599) BackgroundBlockGameOverLogic();
    // At step 80 the post-game loop starts and each present player is placed over their stats
    // column, offset by PostGamePosModifier. drawPosition is set to the same spot.
    if (c == 80) {
        loops[kLoopPostGame].Play();
        Human* ps[4] = {player1, player2, player3, player4};
        const float xs[4] = {258, 368, 478, 588};
        for (int i = 0; i < 4; ++i) {
            if (!ps[i]) continue;
            ps[i]->hasBall = false;
            ps[i]->position.X = xs[i] + statsPosition.X + statsOffset.X;
            ps[i]->position.Y = 86.0f + statsPosition.Y + statsOffset.Y + float(PostGamePosModifier(ps[i]));
            ps[i]->drawPosition = ps[i]->position;
        }
    }
    if (c > statsDelay) {
        // The panel slides down 25 per step, clamped at statsTargetY. For example, from Y = -100
        // with a target of 30 it takes six steps: -75, -50, -25, 0, 25, 30.
        if (statsPosition.Y < statsTargetY) statsPosition.Y = std::min(statsTargetY, statsPosition.Y + 25.0f);
        if (statsBackground) statsBackground->Y = statsPosition.Y;
    }
    // The stats sound plays at statsDelay + 30 + 24 * k, the same spacing as the column delays.
    for (int k = 0; k < 4; ++k)
        if (c == statsDelay + 30 + 24 * k) sounds[kSndStats].Play(1.0f);
}

void MainGame::StatenIslandTrophyLogic() {
    // Outside this arena, or in a custom arena, the only work is clearing justThrew.
    if (arena != kLevelNewYorkCity || customArena) {
        for (Human* h : allPlayers) h->justThrew = false;
        return;
    }
    int successTeam = 0;
    // A player who just threw while touching a goal listed under their own team opens a 100-step
    // window tied to that goal. While the window is open, a player of that team holding the ball
    // in a different one of those goals succeeds. The search stops after the first team that
    // succeeds.
    for (int team = 1; team <= 2 && !successTeam; ++team) {
        int t = team - 1;
        for (Human* h : Team(team)) {
            Rectangle r = h->collisionRectangle();
            for (Goal* g : Goals(team)) {
                if (!r.Intersects(g->collisionRectangle())) continue;
                if (ferryWindow[t] == 0) {
                    if (h->justThrew) {
                        ferryWindow[t] = 100;
                        ferryGoal[t] = g;
                    }
                } else if (h->hasBall && g != ferryGoal[t]) {
                    ferrySuccess[t] = true;
                    successTeam = team;
                }
            }
        }
    }
    if (successTeam) {
        // The team that succeeded in this step earns it.
        int first = successTeam == 1 ? 0 : 2;
        for (int s = first; s <= first + 1; ++s) {
            trophies.push_back({9, GamePad::GetControllerForPlayer(s)});
            Common::Achievements::UnlockAchievement(Common::Achievements::Achievements(9),
                                                    GamePad::GetControllerForPlayer(s));
        }
        ferryWindow[0] = ferryWindow[1] = 0;
    } else {
        // A success closes both teams' windows. Otherwise each open window counts down by 1 per
        // step.
        for (int& w : ferryWindow)
            if (w > 0) --w;
    }
    // justThrew is cleared every step, so only a throw from the current step can open a window.
    for (Human* h : allPlayers) h->justThrew = false;
}

bool MainGame::LocalDate(int* month, int* day) {
    // An injected dateSource takes precedence. Otherwise the local time from localtime_r is used,
    // with the month in zero-based tm_mon form and false returned on failure.
    if (dateSource) return dateSource(month, day);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return false;
    *month = local.tm_mon;
    *day = local.tm_mday;
    return true;
}

void MainGame::ProcessBirthdayTrophy() {
    if (arena != kLevelRioDeJaneiro || customArena) return;
    int month = 0, day = 0;
    if (!LocalDate(&month, &day)) return;
    // The month is compared in the zero-based form that LocalDate returns.
    if (month != 6 || day != 10) return;
    for (int team = 1; team <= 2; ++team) {
        const char* name = team == 1 ? colours.team1Name : colours.team2Name;
        // A null team name is skipped. Otherwise the name must match exactly, case included.
        if (!name || std::strcmp(name, "BRAZIL") != 0) continue;
        int first = team == 1 ? 0 : 2;
        for (int s = first; s <= first + 1; ++s) {
            trophies.push_back({8, GamePad::GetControllerForPlayer(s)});
            Common::Achievements::UnlockAchievement(Common::Achievements::Achievements(8),
                                                    GamePad::GetControllerForPlayer(s));
        }
    }
}

}  // namespace Tamblo
