// One fixed step of the match: hit-stop, the clock with sudden death and the
// decision, ghosts, the world step, the ball replacement after a goal, the
// arena rules, respawns, the slow-motion finish, the camera and captions.
#include <algorithm>
#include <cmath>

#include "Input.h"
#include "Social.h"
#include "brisvel/util/Random.h"
#include "games/Skelvanti/Assets.h"
#include "games/Skelvanti/Ball.h"
#include "games/Skelvanti/Camera.h"
#include "games/Skelvanti/Player.h"
#include "games/Skelvanti/PlayState.h"
#include "games/Skelvanti/Pole.h"

namespace Skelvanti {

namespace {

using namespace Assets;

// The button that, held by a player of each team, starts sudden death at once.
const int kButtonSuddenDeath = 73;

// Returns lo plus (hi - lo) times brisvel::rand() / 32767; with lo -0.5 and hi 0.5, a draw of 0
// gives -0.5 and a draw of 32767 gives 0.5.
float Uniform(float lo, float hi) { return lo + (hi - lo) * float(brisvel::rand()) / 32767.0f; }

// Calls fn on every fixture of the player's body (sensors only with
// sensors) and of its pole's segments.
template <typename Fn>
void ForPlayerFixtures(Player* p, bool sensors, Fn fn) {
    // Only the body's own fixtures are screened by IsSensor; pole segment fixtures are passed on
    // whatever sensors says.
    if (b2Body* body = p->Body())
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
            if (sensors || !f->IsSensor()) fn(f);
    if (Pole* pole = p->GetPole())
        for (int i = 0; i < Pole::kSegments; ++i)
            for (b2Fixture* f = pole->Segment(i)->GetFixtureList(); f; f = f->GetNext()) fn(f);
}

// True if any child of a overlaps any child of b at the bodies' current transforms; polygons and
// circles have one child, chains one per edge.
bool Overlap(b2Fixture* a, b2Fixture* b) {
    for (int32 ia = 0; ia < a->GetShape()->GetChildCount(); ++ia)
        for (int32 ib = 0; ib < b->GetShape()->GetChildCount(); ++ib)
            if (b2TestOverlap(a->GetShape(), ia, b->GetShape(), ib, a->GetBody()->GetTransform(),
                              b->GetBody()->GetTransform()))
                return true;
    return false;
}

}  // namespace

// Runs right after the ghost timers. For each player whose ghost ended in this step, if any of its
// solid body or pole fixtures overlaps any fixture of a player on the other team, sensors
// included, the player is ghosted again for 0.1 s, so it never turns solid inside an opponent.
// Teammates are not checked.
void PlayState::_GhostOverlaps() {
    for (int i = 0; i < 4; ++i) {
        Player* p = GetPlayer(i);
        if (!p || !p->JustUnghosted()) continue;
        bool hit = false;
        for (int j = 0; j < 4 && !hit; ++j) {
            Player* q = GetPlayer(j);
            if (!q || q->Team() == p->Team()) continue;
            ForPlayerFixtures(p, false, [&](b2Fixture* mine) {
                // ForPlayerFixtures cannot stop early, so once hit is set the remaining calls
                // return at once.
                if (hit) return;
                ForPlayerFixtures(q, true, [&](b2Fixture* theirs) {
                    if (!hit && Overlap(mine, theirs)) hit = true;
                });
            });
        }
        // SetGhost(true) clears justUnghosted, so this player is tested again only when the new
        // 0.1 s runs out.
        if (hit) p->SetGhost(true, 0.1f);
    }
}

void PlayState::Update() {
    // step is the step length and shrinks in the slow-motion finish; dt is this step's copy,
    // zeroed during hit-stop so physics, players, particles and the clock stand still while fade,
    // endDelay, shock waves and the time-over and win captions keep their fixed per-step rates.
    float dt = step;
    // 1, 2. Punch budget and hit-stop.
    if (punchBudget > 0.0f) punchBudget -= dt;
    // The budget never stays negative: 0.01 left minus a 1/60 step ends at 0.
    if (punchBudget < 0.0f) punchBudget = 0.0f;
    if (hitStopFrames > 0) {
        --hitStopFrames;
        dt = 0.0f;
    }
    // 3, 4. Intro flash and ambience.
    if (introFlash > 0.0f) introFlash -= 2.0f * dt;
    // A negative fade means no fade-out: ambience then rises by 0.1 per second of dt up to 1, ten
    // seconds from silence; during the fade-out the background follows 1 - fade instead.
    if (fade < 0.0f) {
        ambienceVolume += 0.1f * dt;
        if (ambienceVolume >= 1.0f) ambienceVolume = 1.0f;
        background->SetVolume(ambienceVolume);
    } else {
        background->SetVolume(1.0f - fade);
    }
    // 5. Shared poles come apart in sudden death.
    if (playerCount == 4 && suddenDeath)
        for (std::unique_ptr<Player>& p : players)
            if (p && p->ShouldUnshare()) {
                p->ResetUnshare();
                p->UnsharePole();
            }
    // 6. The sudden-death shortcut.
    if (playerCount > 0) {
        bool left = false, right = false;
        for (std::unique_ptr<Player>& p : players) {
            if (!p) continue;
            // A team counts once any of its players holds the button, and both teams must do so in
            // the same step; _GoSuddenDeath also returns at once if sudden death has already
            // begun.
            if (Common::Input::ButtonHeld(p->ControllerNum(), Common::Input::Button(kButtonSuddenDeath)))
                (p->Team() == 0 ? left : right) = true;
        }
        if (left && right && !suddenDeath) _GoSuddenDeath();
    }
    // 7. The clock.
    if (timerRunning && timeLeft > 0.0f) {
        timeLeft -= dt;
        if (timeLeft <= 0.0f) {
            // A tie at the buzzer starts sudden death instead of ending the match; timeLeft is
            // then at or below 0, so this branch never runs again.
            if (leftScore == rightScore) {
                captions[kCaptionSuddenDeath] = 0.0f;
                suddenDeath = true;
                _PlaySound(kGoldenGoal, 0.8f, 0.0f, 1.0f);
                resetBall = true;
            } else {
                decided = true;
                // The time-over and win captions start only when the clock ran out in normal time
                // with neither team at maxScore.
                if (!suddenDeath && leftScore < maxScore && rightScore < maxScore) {
                    captions[kCaptionTimeOver] = 0.0f;
                    captions[kCaptionWin] = 0.0f;
                }
                timeOver = true;
                for (std::unique_ptr<Player>& p : players) {
                    if (!p) continue;
                    // On arena 5 each player still present when the clock decides the match gets
                    // the achievement.
                    if (level == 5)
                        Common::Achievements::UnlockAchievement(Common::Achievements::kAchievement3,
                                                                p->ControllerNum());
                    p->SetActive(false);
                    p->GameOverBody();
                }
                // Counted down by 1/60 per step in step 20 whatever dt is, so the fade starts 180
                // steps later.
                endDelay = 3.0f;
            }
        }
    }
    // 8. The fade-out.
    if (fade >= 0.0f) {
        camera->Shake(0.0f, 0.0f, 0.0f);
        // 1/84 per step, so the match is finished on the 85th step of the fade whatever dt is.
        fade += 0.011904763f;
        if (fade > 1.0f) finished = true;
    }
    // 9. One knock-off per player and one ball kick per step.
    ballKickAllowed = true;
    // 15 sets the low four bits, one for each of the four slots, rearming every player's knock-off
    // for this step.
    kickMask = 15;
    // 10. Ghosts.
    for (std::unique_ptr<Player>& p : players)
        if (p) p->UpdateGhostTimer(dt);
    // Must follow UpdateGhostTimer, which clears justUnghosted and raises it again only for
    // players whose ghost ended in this step.
    _GhostOverlaps();
    // 11. The world.
    world->SetContinuousPhysics(false);
    // Continuous collision is off for the whole world; 60 velocity and 18 position iterations per
    // step.
    world->Step(dt, 60, 18);
    world->ClearForces();
    // 12. Players and shock waves.
    for (std::unique_ptr<Player>& p : players)
        if (p) p->Update(dt);
    // Shock waves always advance a fixed 1/60, even during hit-stop or slow motion.
    for (std::unique_ptr<ShockWave>& s : shockWaves) s->Update(1.0f / 60.0f);
    // 13. Particles.
    if (!decided) {
        dust->Update(dt);
        sparks->Update(dt);
    } else {
        dust->Fade();
        sparks->Fade();
    }
    if (level == 2) flare->Update(dt);
    // 14. Ball, targets, arrows, gull.
    ball->Update(dt);
    for (std::unique_ptr<Target>& t : targets) t->Update(dt);
    arrows[0].Update(dt);
    // Once a score arrow's animation ends, it falls back to its idle loop.
    if (arrows[0].IsFinished()) arrows[0].Play(&scoreArrow1idle);
    arrows[1].Update(dt);
    if (arrows[1].IsFinished()) arrows[1].Play(&scoreArrow2idle);
    gull.Update(dt);
    // 15. A new ball after a goal; everybody respawns within this step.
    bool timerWasRunning = ballResetTimer > 0.0f;
    if (timerWasRunning) ballResetTimer -= dt;
    if ((timerWasRunning && ballResetTimer <= 0.0f) || resetBall) {
        ballResetTimer = 0.0f;
        resetBall = false;
        _MakeBall();
        // Half a step is left on each timer, and _RespawnAll subtracts the full dt later in this
        // same step, so everyone comes back now: 1/120 - 1/60 < 0.
        for (int i = 0; i < 4; ++i)
            if (players[i]) respawnTimers[i] = dt / 2.0f;
    }
    // 16. Taunts: the opponent of the same row answers.
    for (int i = 0; i < 4; ++i) {
        Player* p = GetPlayer(i);
        if (!p || !p->Taunting() || !p->OnPole()) continue;
        // i ^ 1 pairs slot 0 with 1 and slot 2 with 3, the other player in the same row.
        Player* opponent = GetPlayer(i ^ 1);
        if (!opponent) continue;
        opponent->TriggerFart();
        _PlaySound(kFart, 1.0f, 0.0f, 1.0f);
    }
    const float w = levelWidth;
    // 17. Arena 4 wraps around.
    if (level == 4) {
        // A body past ±edge jumps by jump = 2 * edge to the other side. With levelWidth 2048, edge
        // is 22.4375 and jump 44.875, so x = 23 becomes -21.875, just inside the left edge.
        const float edge = (w / 2.0f + 412.0f) / 64.0f;
        const float jump = (w + 824.0f) / 64.0f;
        for (int i = 0; i < 4; ++i) {
            Player* p = GetPlayer(i);
            if (!p || !p->Body()) continue;
            float x = p->Body()->GetPosition().x;
            float dx = x < -edge ? jump : x > edge ? -jump : 0.0f;
            if (dx == 0.0f) continue;
            // Pole sharers wrap only when the mate is past the same edge too; the player takes the
            // pole segments along, and the mate moves only its body and its pole's hammer.
            if (p->SharingPole()) {
                Player* mate = GetPlayer((i + 2) % 4);
                if (!mate || !mate->Body()) continue;
                float mx = mate->Body()->GetPosition().x;
                bool beyond = dx > 0.0f ? mx < -edge : mx > edge;
                if (!beyond) continue;
                p->Teleport(dx, true);
                mate->Teleport(dx, false);
            } else {
                p->Teleport(dx, true);
            }
        }
        // Any player more than 100 px inside either half-width edge is ghosted for 0.1 s, renewed
        // every step, so players stay ghosted while near or across the wrap.
        const float ghostEdge = (w / 2.0f - 100.0f) / 64.0f;
        for (std::unique_ptr<Player>& p : players)
            if (p && p->Body() && std::fabs(p->Body()->GetPosition().x) > ghostEdge) p->SetGhost(true, 0.1f);
    }
    // 18. Arena 2 flares.
    if (level == 2) {
        for (std::unique_ptr<Player>& p : players) {
            if (!p || !p->Body()) continue;
            b2Vec2 at = p->Body()->GetPosition();
            // Each qualifying player sheds two flare particles per step within 550 px of the
            // centre, only while grounded and ShouldAddFlare agrees; their spread scales with the
            // body's speed.
            if (std::fabs(at.x) < 550.0f / 64.0f && p->OnGround() && p->ShouldAddFlare()) {
                float speed = p->Body()->GetLinearVelocity().Length();
                for (int k = 0; k < 2; ++k)
                    flare->AddParticle(b2Vec2(at.x + Uniform(-0.5f, 0.5f), at.y + 0.5f), Uniform(0.3f, 0.5f),
                                       speed * b2Vec2(Uniform(-0.003f, 0.003f), Uniform(-0.01f, -0.02f)));
            }
        }
    }
    // 19. Respawns.
    _RespawnAll(dt);
    // 20. Slow motion once decided.
    if (decided) {
        // While dt is above 1/6000 the step is divided by 1.5 each step. From 1/60 that takes 12
        // divisions (1.5^12 is about 130, more than 100), after which the step stays near 1/130 of
        // its start. Hit-stop steps, with dt 0, do not shrink it.
        if (dt > 0.00016666666f) step /= 1.5f;
        endDelay -= 1.0f / 60.0f;
        if (endDelay < 0.0f && fade < 0.0f) fade = 0.0f;
    }
    // 21. Camera.
    camera->ClearFocus();
    for (std::unique_ptr<Player>& p : players)
        if (p && p->Body()) camera->AddFocus(p->Body()->GetWorldCenter().x, p->Body()->GetWorldCenter().y);
    b2Vec2 bp = ball->Body()->GetPosition();
    camera->AddFocus(bp.x, bp.y);
    // Until the new ball comes, the camera gets an extra focus point very far toward the side
    // leftScoredLast picks, at the ball's height.
    if (ballResetTimer > 0.0f) camera->AddFocus(leftScoredLast ? 100000.0f : -100000.0f, bp.y);
    camera->Update(dt);
    // 22. Captions.
    if (captions[kCaptionGoal] >= 0.0f) {
        // The goal caption runs from 0 to 1 over 1.7 s of dt and then returns to -1; the other
        // captions stop at 1. A negative value means idle.
        captions[kCaptionGoal] += dt / 1.7f;
        if (captions[kCaptionGoal] > 1.0f) captions[kCaptionGoal] = -1.0f;
    }
    if (captions[kCaptionSuddenDeath] >= 0.0f)
        captions[kCaptionSuddenDeath] = std::min(1.0f, captions[kCaptionSuddenDeath] + dt / 0.3f);
    if (captions[kCaptionTimeOver] >= 0.0f)
        captions[kCaptionTimeOver] = std::min(1.0f, captions[kCaptionTimeOver] + 0.008928572f);
    if (captions[kCaptionWin] >= 0.0f) captions[kCaptionWin] = std::min(1.0f, captions[kCaptionWin] + 0.0048076925f);
    // 23. Statistics.
    if (timerRunning && !timeOver) _UpdateStatistics(dt);
}

// Adds this step's dt to the statistics: time nearest the ball, offense while the ball is more
// than a third of the target width from the centre, and time spent in each end zone.
void PlayState::_UpdateStatistics(float dt) {
    b2Vec2 bp = ball->Body()->GetPosition();
    Player* nearest = nullptr;
    // The comparison uses squared distance, so only players within 100 units of the ball compete;
    // on a tie the earlier slot keeps the lead.
    float best = 10000.0f;
    for (std::unique_ptr<Player>& p : players) {
        if (!p || !p->Body()) continue;
        float d2 = (p->Body()->GetPosition() - bp).LengthSquared();
        if (d2 < best) best = d2, nearest = p.get();
    }
    if (nearest) nearest->GetStats()->IncrementTimeNearestBall(dt);
    const float e = targetWidth / 3.0f / 64.0f;
    if (std::fabs(bp.x) > e) {
        // Team 0 gains while the ball is on the positive side and team 1 loses the same amount: a
        // ball at x > e gives team 0 +dt and team 1 -dt.
        float leftGain = bp.x < 0.0f ? -dt : dt;
        for (int slot = 0; slot < 4; ++slot) {
            Player* p = GetPlayer(slot);
            // In a match with fewer than three players, slots 2 and 3 are left out of the ratio
            // even when filled.
            if (!p || (slot >= 2 && playerCount < 3)) continue;
            p->GetStats()->IncrementOffenseRatio(p->Team() == 0 ? leftGain : -leftGain);
        }
    }
    for (std::unique_ptr<Player>& p : players) {
        if (!p || !p->Body()) continue;
        float x = p->Body()->GetPosition().x;
        // Team 0 attacks toward positive x, so its x is used as is; team 1's x is mirrored.
        float attackSide = p->Team() == 0 ? x : -x;
        if (attackSide > e) p->GetStats()->IncrementTimeInEndzone(dt);
        else if (attackSide < -e) p->GetStats()->IncrementTimeInGoal(dt);
    }
}

// Counts each slot's timer down; a timer reaching 0 respawns that player at its team's edge of the
// arena, row by row, boosted toward the centre. In sudden death any expiry rebuilds the whole
// formation instead.
void PlayState::_RespawnAll(float dt) {
    const float w = levelWidth;
    bool together = false;
    for (int slot = 0; slot < 4; ++slot) {
        Player* p = GetPlayer(slot);
        if (!p || !(respawnTimers[slot] > 0.0f)) continue;
        respawnTimers[slot] -= dt;
        if (respawnTimers[slot] > 0.0f) continue;
        respawnTimers[slot] = 0.0f;
        // In sudden death no player respawns alone; one expired timer rebuilds everyone below.
        if (suddenDeath) {
            together = true;
            continue;
        }
        int row = slot / 2;
        float side = p->Team() == 0 ? -1.0f : 1.0f;
        bool shortPole = false;
        float length = PoleLength(slot, &shortPole);
        // x is ±(w + 64)/2 by team, and each row sits 64 less in y; the boost points inward, so
        // spawnBoost 10 in row 1 gives team 0 +30 and team 1 -30.
        p->Respawn((w + 64.0f) * side / 2.0f, spawnHeight - 64.0f * float(row), false, length, false, shortPole);
        p->Boost((-spawnBoost - 20.0f * float(row)) * side);
    }
    if (!together) return;
    const float half = (w + 64.0f) / 2.0f;
    bool allFour = players[0] && players[1] && players[2] && players[3];
    // With all four slots filled, slots 0 and 1 respawn at the edges on new shared poles, and
    // slots 2 and 3 join those poles 350 px further in. The order matters, because 2 and 3 need
    // the poles that 0 and 1 have just made.
    if (allFour) {
        players[0]->Respawn(-half, spawnHeight, false, sharedPoleLength, true, false);
        players[2]->Respawn(-((w + 64.0f) - 700.0f) / 2.0f, spawnHeight, false, players[0]->GetPole());
        players[1]->Respawn(half, spawnHeight, false, sharedPoleLength, true, false);
        players[3]->Respawn(((w + 64.0f) - 700.0f) / 2.0f, spawnHeight, false, players[1]->GetPole());
        for (int s = 0; s < 4; ++s) {
            players[s]->Boost(s % 2 == 0 ? spawnBoost : -spawnBoost);
            players[s]->SetRunSpeed(2500.0f / 64.0f);
        }
        // Each sudden-death formation resets both teams' lives to 2.
        leftLives = rightLives = 2;
        // Arena 4 gets a fresh pair of deleter sensors with each formation.
        if (level == 4) _MakeDeleters();
        return;
    }
    // Without four players, slots 0 and 1 come back with a hammer on a pole whose length is
    // derived from ballHeight, 112 px longer on arena 2 (+32 against -80).
    float L = level == 2 ? -2.0f * ballHeight + 32.0f : -2.0f * ballHeight - 80.0f;
    if (players[0]) {
        players[0]->Respawn(-half, spawnHeight, true, L, false, false);
        players[0]->Boost(1.3f * spawnBoost);
    }
    if (players[1]) {
        players[1]->Respawn(half, spawnHeight, true, L, false, false);
        players[1]->Boost(-1.3f * spawnBoost);
    }
    // A third player outside the formation comes back by the ordinary rule.
    for (int slot = 2; slot < 4; ++slot) {
        Player* p = GetPlayer(slot);
        if (!p) continue;
        float side = p->Team() == 0 ? -1.0f : 1.0f;
        bool shortPole = false;
        float length = PoleLength(slot, &shortPole);
        p->Respawn(half * side, spawnHeight - 64.0f, false, length, false, shortPole);
        p->Boost((-spawnBoost - 20.0f) * side);
    }
}

// Zeroes the scores and the clock, so the tie check in Update stays off, then shows the caption,
// plays the sound and asks for a new ball, which in turn restarts every respawn timer.
void PlayState::_GoSuddenDeath() {
    if (suddenDeath) return;
    leftScore = rightScore = 0;
    suddenDeath = true;
    timeLeft = 0.0f;
    captions[kCaptionSuddenDeath] = 0.0f;
    _PlaySound(kGoldenGoal, 0.8f, 0.0f, 1.0f);
    resetBall = true;
}

// Builds two static sensor boxes, 1024 by 4000 px, centred 1024 px past each side of the arena and
// tagged BODY_DELETER; every call adds another pair.
void PlayState::_MakeDeleters() {
    const float w = levelWidth;
    for (float sign : {1.0f, -1.0f}) {
        b2BodyDef bd;
        bd.type = b2_staticBody;
        bd.position.Set(sign * (w / 2.0f + 1024.0f) / 64.0f, 0.0f);
        bd.userData.pointer = TagData(BODY_DELETER);
        b2Body* body = world->CreateBody(&bd);
        b2PolygonShape box;
        box.SetAsBox(512.0f / 64.0f, 2000.0f / 64.0f);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.isSensor = true;
        fd.filter.categoryBits = 0x0001;
        fd.filter.maskBits = 0xFE7E;
        body->CreateFixture(&fd);
    }
}

}  // namespace Skelvanti
