// The play rules of a match step: possession (catches, steals, tackles),
// goal-zone credit and marsh, the goal meters and the end of a match, and the
// sound logic that follows them.
#include <algorithm>
#include <cmath>

#include "games/Tamblo/MainGame.h"

namespace Tamblo {

namespace {

bool Contains(const std::vector<Human*>& list, const Human* h) {
    return std::find(list.begin(), list.end(), h) != list.end();
}

// A player is protected while justGotBallTimer is positive, but only as long as reboundCatchTimer
// is below 1.
bool Protected(const Human* h) { return h->justGotBallTimer > 0 && h->reboundCatchTimer < 1; }

}  // namespace

// For each ball, clears hasBall on every player of both teams except that ball's holder. With no
// balls, nobody is cleared.
void MainGame::HumansHoldingBallLogic() {
    for (Ball* b : balls) {
        for (Human* h : team1Players)
            if (h != b->holder) h->hasBall = false;
        for (Human* h : team2Players)
            if (h != b->holder) h->hasBall = false;
    }
}

void MainGame::BallLogic() {
    for (Ball* b : balls) {
        // A held ball turns with its holder's aim. A ball that is no longer held but still names a
        // holder is released once: the holder loses hasBall, vibration stops, and holder becomes
        // null, so the branch does not repeat.
        if (b->held && b->holder) {
            b->angle = b->holder->GetAimAngle();
        } else if (!b->held && b->holder) {
            b->holder->hasBall = false;
            b->VibrationToZero();
            b->holder = nullptr;
        }
    }
}

bool MainGame::InGoalZone(const Human* h) const {
    if (!h) return false;
    // A team 1 player's zone is team 2's goals and the reverse. A player on any other team is
    // never in a zone.
    const std::vector<Goal*>* goals = h->team == 1 ? &team2Goals : h->team == 2 ? &team1Goals : nullptr;
    if (!goals) return false;
    Rectangle r = h->collisionRectangle();
    for (const Goal* g : *goals)
        if (r.Intersects(g->collisionRectangle())) return true;
    return false;
}

bool MainGame::DoIIntersectWithAnObstacle(const Rectangle& r) const {
    for (const Obstacle* o : obstacles)
        if (r.Intersects(o->collisionRectangle())) return true;
    return false;
}

// r loses the ball to s. The stun, the particles and the shake happen before the ball search, so
// they apply even if no ball names r as holder.
void MainGame::LoseBall(Human* r, Human* s) {
    r->hasBall = false;
    r->stunSteps = s->stunPower;
    CreateStealBallParticles(r);
    Shake();
    for (Ball* b : balls) {
        if (b->holder != r) continue;
        sounds[r->team == 1 ? kSndSteal1 : kSndSteal2].Play();
        b->holder = s;
        b->VibrationToZero();
        // The stolen ball is reset as on a fresh catch: charge and speed go to zero and both rearm
        // flags are set. The pass streak is also reset.
        b->rearmA = b->rearmB = true;
        b->charge = 0.0;
        b->speed = 0.0;
        r->hasBall = false;
        s->hasBall = true;
        s->JustGotBallTimerLogic();
        s->steals += 1;
        r->turnovers += 1;
        consecutivePasses = 0;
    }
}

// Returns true when b tackles a, which stuns a. A player who is already stunned is immune. If a is
// boosting, b must be boosting too and be style 2 against a non-style-2 a. If a is not boosting, b
// wins by boosting or by that style advantage. Example: a walking while b boosts stuns a.
bool MainGame::Tackle(Human* a, Human* b) {
    if (a->stunSteps >= 1) return false;
    bool bStyle2 = b->playerStyle == 2 && a->playerStyle != 2;
    bool tackles = a->boosting ? (b->boosting && bStyle2) : (b->boosting || bStyle2);
    if (!tackles) return false;
    a->stunSteps = b->stunPower;
    Vector2 d = b->direction();
    // Knockback runs along b's direction at 80% of b's walk speed on each axis. For example,
    // direction (1,0) with walk speed (5,5) gives (4,0).
    a->knockback = Vector2(d.X * b->walkSpeed.X * 0.8f, d.Y * b->walkSpeed.Y * 0.8f);
    Shake();
    sounds[kSndTackle].Play(0.4f);
    sounds[kSndTackleRumble].Play(1.0f);
    b->tackles += 1;
    return true;
}

void MainGame::CheckCollision() {
    // 1. Catching.
    for (Ball* b : balls) {
        for (int team = 1; team <= 2; ++team) {
            for (Human* h : Team(team)) {
                // A catch sets held right away, so only the first player found overlapping a loose
                // ball catches it this step.
                if (b->held || !h->canAct) continue;
                // The last holder cannot catch the ball back while noCatchTimer is 1 or more.
                if (b->noCatchTimer >= 1 && h == b->lastHolder) continue;
                if (!b->collisionRectangle().Intersects(h->ballCollisionRectangle())) continue;
                Human* thrower = b->lastHolder;
                // A teammate's catch credits the thrower with a pass and extends the streak, which
                // plays the crowd sound once it exceeds passThreshold. An opponent's catch counts
                // as a turnover for the thrower and resets the streak. A self-catch counts as
                // neither.
                if (thrower && thrower != h) {
                    if (Contains(Team(h->team), thrower)) {
                        thrower->passes += 1;
                        consecutivePasses += 1;
                        if (consecutivePasses > passThreshold) sounds[kSndCrowd].Play(0.2f);
                    } else {
                        thrower->turnovers += 1;
                        consecutivePasses = 0;
                    }
                }
                // There is no sound when the ball was held before but has no last holder. The
                // interception sound plays when an opponent catches while freeSteps is at most 99.
                // Every other catch plays the catch sound.
                if (b->everHeld && !thrower) {
                } else if (b->everHeld && thrower && thrower->team != h->team && b->freeSteps <= 99) {
                    sounds[kSndInterception].Play(0.3f);
                } else {
                    sounds[kSndCatch].Play(0.3f);
                }
                h->hasBall = true;
                h->JustGotBallTimerLogic();
                h->justCaught = true;
                h->throwLatch = true;
                b->holder = h;
                b->VibrationToZero();
                b->held = true;
                b->rearmA = b->rearmB = true;
                b->charge = 0.0;
                b->speed = 0.0;
                b->everHeld = true;
                b->signX = b->signY = 1;
            }
        }
        // 2. The ball in goals.
        for (int team = 1; team <= 2; ++team) {
            for (Goal* g : Goals(team)) {
                if (!b->collisionRectangle().Intersects(g->collisionRectangle())) {
                    g->occupied = false;
                    continue;
                }
                // If the member ball is held by a player of the goal's team, that holder gains
                // scoreRate zone score, and also taunt score while taunting. Otherwise the second
                // player in the goal team's list gains fillRate, provided that team has more than
                // one player.
                if (ball && ball->held && ball->holder && ball->holder->team == g->team) {
                    Human* holder = ball->holder;
                    holder->zoneScore += holder->scoreRate;
                    if (holder->taunting) holder->tauntScore += holder->scoreRate;
                } else {
                    std::vector<Human*>& players = Team(g->team);
                    if (players.size() > 1) players[1]->zoneScore += fillRate;
                }
                g->occupied = true;
                // inGoal stays set until InGoalSoundLogic clears it, so the next CheckCollision
                // must set it again to keep the loop rising.
                inGoal = true;
            }
        }
    }
    // 3 and 4. Steals and tackles between the teams.
    for (Human* a : team1Players) {
        for (Human* b : team2Players) {
            // Each overlapping pair of opponents is checked both ways for a steal. The holder
            // loses the ball unless protected, stunned out of the other's reach, or inside their
            // zone. Any ball held after that skips the tackles.
            if (!a->collisionRectangle().Intersects(b->collisionRectangle())) continue;
            if (a->hasBall && !Protected(a) && b->stunSteps < 1 && !InGoalZone(a)) LoseBall(a, b);
            if (b->hasBall && !Protected(b) && a->stunSteps < 1 && !InGoalZone(b)) LoseBall(b, a);
            if (a->hasBall || b->hasBall) continue;
            Tackle(a, b);
            // b's tackle on a runs first. a's tackle on b is tried only if b was not stunned
            // beforehand.
            if (b->stunSteps <= 0) Tackle(b, a);
        }
    }
    // 5. Speeds and marsh.
    for (Human* h : allPlayers) {
        // Speeds are reset to the base values each step before the marsh check, so leaving the
        // marsh restores full speed on the next step.
        h->walkSpeed = h->walkSpeedBase;
        h->boostSpeed = h->boostSpeedBase;
    }
    for (Marshland* m : marshTiles) {
        Rectangle r = m->collisionRectangle();
        for (Human* h : allPlayers) {
            if (!h->collisionRectangle().Intersects(r)) continue;
            h->walkSpeed = h->marshWalkSpeedBase;
            h->boostSpeed = h->marshBoostSpeedBase;
        }
    }
}

void MainGame::FillGoalLogic() {
    // Index 0 is unused, so that each team number indexes its own slot directly.
    float sums[3] = {0, 0, 0}, taunts[3] = {0, 0, 0};
    // Scores are summed by each player's team field rather than by the list the player is in.
    // Teams other than 1 and 2 are ignored.
    for (int list = 1; list <= 2; ++list)
        for (Human* h : Team(list)) {
            if (h->team != 1 && h->team != 2) continue;
            sums[h->team] += h->zoneScore;
            taunts[h->team] += h->tauntScore;
        }
    team1Score = sums[1];
    team2Score = sums[2];
    team1TauntScore = taunts[1];
    team2TauntScore = taunts[2];
    for (int team = 1; team <= 2; ++team) {
        std::vector<GoalFiller*>& fillers = Fillers(team);
        std::vector<Goal*>& goals = Goals(team);
        // A team without goals has nothing to fill.
        if (goals.empty() || fillers.size() < goals.size() * size_t(kSegmentsPerGoal)) continue;
        // Fillers are laid out goal by goal: segment k of goal g sits at g * kSegmentsPerGoal + k,
        // which is why the size check above is needed.
        float score = team == 1 ? team1Score : team2Score;
        // The top segment to fill is the integer part of the score, capped at the last segment.
        // For example, a score of 3.7 gives k = 3, and the loop fills segments 3, 2, 1 and 0 of
        // every goal, stopping at the first one already filled.
        int k = int(score);
        if (k >= kSegmentsPerGoal) k = kSegmentsPerGoal - 1;
        // Nothing happens for a score of zero or less, or when the top segment is already filled.
        if (!(score > 0.0f) || k < 0 || fillers[size_t(k)]->filled) continue;
        while (k >= 0 && !fillers[size_t(k)]->filled) {
            for (size_t g = 0; g < goals.size(); ++g) {
                GoalFiller* f = fillers[g * kSegmentsPerGoal + size_t(k)];
                f->lit = true;
                // Particles appear only for goals the member ball touches at that moment.
                if (ball && ball->collisionRectangle().Intersects(goals[g]->collisionRectangle()))
                    CreateGoalFillerParticles(f);
                f->filled = true;
            }
            --k;
        }
    }
}

void MainGame::GameOverLogic() {
    // A team without segments never fills its meter.
    bool l1 = !team1Fillers.empty() && team1Fillers.back()->lit;
    // A team wins once the last segment of its meter is lit. Both teams lighting theirs in the
    // same step makes a tie.
    bool l2 = !team2Fillers.empty() && team2Fillers.back()->lit;
    if (!l1 && !l2) return;
    state = l1 && l2 ? kStateTie : l1 ? kStateTeam1Won : kStateTeam2Won;
    loops[kLoopInGoal].SetVolume(0.0f);
}

void MainGame::MoveGoals() {
    // Goals move only on the empty arena, which has none to move.
}

void MainGame::InGoalSoundLogic() {
    bool over = state >= kStateTeam1Won && state <= kStateTie;
    // The volume climbs 0.02 per step while a ball was in a goal and the game is running, until it
    // reaches inGoalVolumeCap; the last step can pass the cap by up to 0.02. Negative readings
    // count as 0. Any other case mutes the loop.
    if (!over && inGoal && !paused) {
        inGoal = false;
        float v = loops[kLoopInGoal].Volume();
        if (v < 0.0f) v = 0.0f;
        if (v < inGoalVolumeCap) loops[kLoopInGoal].SetVolume(v + 0.02f);
    } else {
        loops[kLoopInGoal].SetVolume(0.0f);
    }
}

void MainGame::LateGameSoundLogic() {
    SoundEffectInstance& one = loops[kLoopOneTeam];
    SoundEffectInstance& two = loops[kLoopTwoTeam];
    SoundEffectInstance& amb = loops[kLoopAmbience];
    auto vol = [](SoundEffectInstance& l) { return std::max(0.0f, l.Volume()); };
    // Once the match is over, all three loops are silenced every step.
    if (state >= kStateTeam1Won && state <= kStateTie) {
        one.SetVolume(0.0f);
        two.SetVolume(0.0f);
        amb.SetVolume(0.0f);
        return;
    }
    if (state != kStatePlay) return;
    float s1 = team1Score, s2 = team2Score;
    // Above 168.75 for either team, the two-team loop rises 0.007 a step towards 0.5 and the
    // one-team loop fades 0.007 a step, snapping to 0 at or below 0.05. Above 112.5, the one-team
    // loop rises 0.0002 a step, taking 2500 steps to go from 0 to 0.5, while ambience falls 0.0001
    // a step to about 0.1.
    if (s1 > 168.75f || s2 > 168.75f) {
        if (vol(two) < 0.5f) two.SetVolume(vol(two) + 0.007f);
        if (vol(one) <= 0.05f) one.SetVolume(0.0f);
        else one.SetVolume(vol(one) - 0.007f);
    } else if (s1 > 112.5f || s2 > 112.5f) {
        if (vol(one) < 0.5f) one.SetVolume(vol(one) + 0.0002f);
        if (vol(amb) > 0.1f) amb.SetVolume(vol(amb) - 0.0001f);
    }
}

void MainGame::EnterGoalSoundLogic() {
    // The sound plays for each occupied goal only on a step where no goal was occupied on the step
    // before. The latch stays set while any goal stays occupied.
    bool any = false;
    for (int team = 1; team <= 2; ++team)
        for (Goal* g : Goals(team)) {
            if (!g->occupied) continue;
            any = true;
            if (!enterGoalLatch) sounds[kSndEnterGoal].Play(0.1f);
        }
    enterGoalLatch = any;
}

}  // namespace Tamblo
