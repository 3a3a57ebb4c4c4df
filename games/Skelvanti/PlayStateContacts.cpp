// The rules that run when two things of the match touch. They run inside the
// world step and create, destroy and retype nothing: letting go, freezing the
// ball, replacing it and respawning are requests, flags or timers that the
// step carries out afterwards.
#include <algorithm>
#include <cmath>

#include "Save.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/util/Random.h"
#include "games/Skelvanti/Assets.h"
#include "games/Skelvanti/Ball.h"
#include "games/Skelvanti/Player.h"
#include "games/Skelvanti/PlayState.h"
#include "games/Skelvanti/Pole.h"

namespace Skelvanti {

namespace {

using namespace Assets;

// Tags 0 to 3 are player slots and any other tag names a kind of thing; a pole or hammer fixture
// whose own tag is a slot belongs to that player, which is how owners are found below.
bool IsPlayer(int tag) { return tag >= 0 && tag <= 3; }

// Each side of a contact is classified by two tags: the body's tag says what kind of thing it is,
// and the fixture's tag says which part it is or whose it is.
int BodyTag(b2Fixture* f) { return TagOf(f->GetBody()->GetUserData().pointer); }
int FixtureTag(b2Fixture* f) { return TagOf(f->GetUserData().pointer); }

// Only the first manifold point counts: its normal impulse plus the size of its tangent impulse,
// so normal 3 and tangent -1.5 give 4.5. No impulse or no points gives 0, which is below every
// threshold used here.
float Strength(const b2ContactImpulse* impulse) {
    if (!impulse || impulse->count < 1) return 0.0f;
    return impulse->normalImpulses[0] + std::fabs(impulse->tangentImpulses[0]);
}

// Returns the first world point of the manifold and, when asked, its normal, which runs from
// fixture A to fixture B.
b2Vec2 ContactPoint(b2Contact* contact, b2Vec2* normal = nullptr) {
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    if (normal) *normal = wm.normal;
    return wm.points[0];
}

// Scales brisvel::rand() by 32767, so 0 gives lo and 32767 gives hi; lo may exceed hi, as in the
// splash, where the result lies between hi and lo.
float Uniform(float lo, float hi) { return lo + (hi - lo) * float(brisvel::rand()) / 32767.0f; }

// The angle of a world point in a body's local frame.
float LocalAngle(b2Body* body, b2Vec2 world) {
    b2Vec2 p = body->GetLocalPoint(world);
    return std::atan2(p.y, p.x);
}

// True when the size of a lies between lo and hi, on either sign: with 1.15 and 2.0, -1.5 passes
// but 0.5 and 2.5 fail.
bool InRange(float a, float lo, float hi) { return (a >= -hi && a <= -lo) || (a >= lo && a <= hi); }

}  // namespace

// Each rule in the inner method is written for "this side against the other", so it runs twice
// with the sides swapped; a pair that matches both ways is handled once per order.
void PlayState::BeginContact(b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    int ba = BodyTag(a), fa = FixtureTag(a), bb = BodyTag(b), fb = FixtureTag(b);
    BeginContactInner(contact, ba, fa, bb, fb);
    BeginContactInner(contact, bb, fb, ba, fa);
}

// Contact endings are ignored while a fade runs (fade >= 0), so counts and lift-offs are not
// updated during it.
void PlayState::EndContact(b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    int ba = BodyTag(a), fa = FixtureTag(a), bb = BodyTag(b), fb = FixtureTag(b);
    if (fade < 0.0f) EndContactInner(ba, fa, bb, fb);
    if (fade < 0.0f) EndContactInner(bb, fb, ba, fa);
}

void PlayState::PreSolve(b2Contact*, const b2Manifold*) {}

// The fade is checked before each half, so if the first half starts a fade the swapped half is
// skipped.
void PlayState::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    int ba = BodyTag(a), fa = FixtureTag(a), bb = BodyTag(b), fb = FixtureTag(b);
    if (fade < 0.0f) PostSolveInner(contact, impulse, ba, fa, bb, fb);
    if (fade < 0.0f) PostSolveInner(contact, impulse, bb, fb, ba, fa);
}

// b1 and f1 are this side's body and fixture tags, b2 and f2 the other's; owner2 is the player
// that the other fixture's tag names, if any.
void PlayState::BeginContactInner(b2Contact*, int b1, int f1, int b2, int f2) {
    Player* p1 = IsPlayer(b1) ? GetPlayer(b1) : nullptr;
    Player* p2 = IsPlayer(b2) ? GetPlayer(b2) : nullptr;
    Player* owner2 = IsPlayer(f2) ? GetPlayer(f2) : nullptr;
    // A player's kSensor fixture touching ground lands it off the pole, touching a pole lands it
    // on the pole and also starts the match clock.
    if (f1 == kSensor && b2 == kGround && p1) p1->Land(false);
    if (f1 == kSensor && b2 == kPole && p1) {
        timerRunning = true;
        p1->Land(true);
    }
    // Counted up here and down in EndContactInner, so PoleContactAdjust tracks how many ground
    // contacts a player's pole has.
    if (b2 == kPole && b1 == kGround && owner2) owner2->PoleContactAdjust(1);
    if (b1 == kGround && b2 == kHammer && owner2) owner2->HammerLand();
    if (b1 == kWall && p2) p2->WallCollision();
    // A ball against a wall scores only when no fade runs, no ball reset is pending and time is
    // not over.
    if (b1 == kWall && b2 == kBall) {
        if (fade < 0.0f && ballResetTimer <= 0.0f && !timeOver) BallWallCollision();
    } else if (b1 == kBall) {
        timerRunning = true;
        if (IsPlayer(b2)) lastTouch = b2;
        else if ((b2 == kPole || b2 == kHammer) && IsPlayer(f2)) lastTouch = f2;
        return;
    } else if (b1 == kDeleter && p2) {
        KillZone(b2);
    }
    if (b1 == kSea && p2) Splash(b2);
}

// Whether the player was holding the pole and no unlock runs decides if the death counts as a
// suicide; the player is always made a ghost.
void PlayState::KillZone(int slot) {
    Player* p = GetPlayer(slot);
    if (!p) return;
    if (p->OnPole() && !unlocking) p->GetStats()->AddSuicide();
    p->SetGhost(true, -1.0f);
    // A player without a body is treated as dying at the origin.
    b2Vec2 at = p->Body() ? p->Body()->GetPosition() : b2Vec2(0.0f, 0.0f);
    // In sudden death with level scores, falling out loses the match: (team + 1) % 2 gives the
    // goal to the other team, and lastTouch -1 credits no player.
    if (suddenDeath && leftScore == rightScore) {
        knockOutGoal = true;
        lastTouch = -1;
        _ScoreGoal((_TeamOf(slot) + 1) % 2);
    } else if (level == 5) {
        // On level 5 a death above y 0 waits deathDelay; below it the player returns next frame
        // (1/60 s).
        respawnTimers[slot] = at.y > 0.0f ? deathDelay : 1.0f / 60.0f;
    } else {
        bool opponentsHalf = p->Team() == 0 ? at.x > 0.0f : at.x < 0.0f;
        // Dying below y 0 in the opponents' half (x > 0 for team 0, x < 0 for team 1) while level
        // 5 is locked unlocks it, saves that and starts a fade to level 5; no respawn is set then.
        if (!level5unlocked && at.y < 0.0f && opponentsHalf && !unlocking) {
            _PlaySound(kSecret, 1.0f, 0.0f, 1.0f);
            unlocking = true;
            level5unlocked = true;
            if (Common::Save::Game* save = Common::Save::Get()) {
                save->skelvantiLevel5Unlocked = 1;
                Common::Save::Save();
            }
            currentLevel = 5;
            fade = 0.0f;
        }
        if (!unlocking) respawnTimers[slot] = 1.0f / 60.0f;
    }
    p->PlayDeathSound(0.6f);
    bool othersWaiting = true;
    // Stays true only if every other present player already has a positive respawn timer; then all
    // present players, this one included, respawn next frame together.
    for (int j = 0; j < 4; ++j)
        if (j != slot && players[j] && !(respawnTimers[j] > 0.0f)) othersWaiting = false;
    if (othersWaiting)
        for (int j = 0; j < 4; ++j)
            if (players[j]) respawnTimers[j] = 1.0f / 60.0f;
}

// The ball's x decides the goal: at x <= 0 team 1 scores, otherwise team 0; the shock wave goes to
// the other index and points along +x.
void PlayState::BallWallCollision() {
    ball->Ghost();
    b2Vec2 at = ball->Body()->GetPosition();
    int team = at.x <= 0.0f ? 1 : 0;
    _ScoreGoal(team);
    _ShockwaveAt(1 - team, at, at + b2Vec2(1.0f, 0.0f));
}

void PlayState::Splash(int slot) {
    Player* p = GetPlayer(slot);
    if (!p || !p->Body()) return;
    // Level 3 only: the background is cast to the level 3 kind. Five droplets walk sideways by a
    // random step of up to 1 m each, start 10/64 m above the player, and fly with 5% of that step
    // sideways and -0.1 to -0.3 upward.
    if (level == 3) {
        Background_Level3* sea = static_cast<Background_Level3*>(background.get());
        b2Vec2 at = p->Body()->GetPosition();
        float x = at.x;
        for (int i = 0; i < 5; ++i) {
            float stepX = Uniform(-1.0f, 1.0f);
            x += stepX;
            sea->Splash(b2Vec2(x, at.y + 10.0f / 64.0f), b2Vec2(stepX * 0.05f, Uniform(-0.1f, -0.3f)));
        }
    }
    p->PlayDeathSound(0.6f);
    p->DisableLandSound();
}

// Mirrors BeginContactInner; a sensor leaving a pole ends this half at once, so the pole and
// hammer rules below are skipped for it.
void PlayState::EndContactInner(int b1, int f1, int b2, int f2) {
    Player* p1 = IsPlayer(b1) ? GetPlayer(b1) : nullptr;
    if (f1 == kSensor && b2 == kGround && p1) p1->LiftOff(false);
    if (f1 == kSensor && b2 == kPole && p1) {
        p1->LiftOff(true);
        return;
    }
    if (b1 == kGround && b2 == kPole && IsPlayer(f2) && GetPlayer(f2)) GetPlayer(f2)->PoleContactAdjust(-1);
    // Here the hammer is this side, so its own fixture tag f1 names the owner.
    if (b1 == kHammer && b2 == kGround && IsPlayer(f1) && GetPlayer(f1)) GetPlayer(f1)->HammerLiftoff();
}

void PlayState::PostSolveInner(b2Contact* contact, const b2ContactImpulse* impulse, int b1, int f1, int b2,
                               int f2) {
    Player* p1 = IsPlayer(b1) ? GetPlayer(b1) : nullptr;
    Player* p2 = IsPlayer(b2) ? GetPlayer(b2) : nullptr;
    // A pole owned by an opponent touching a player's kImpale fixture makes that player a ghost
    // for 0.1.
    if (f2 == kImpale && b1 == kPole && p2 && IsPlayer(f1) && GetPlayer(f1) &&
        GetPlayer(f1)->Team() != p2->Team())
        p2->SetGhost(true, 0.1f);
    // The b1 < b2 test lets only one of the two swapped calls handle a player pair.
    if (p1 && p2 && p1->Team() != p2->Team() && b1 < b2) PlayerCollision(contact, b1, b2);
    if (p1 && b2 == kBall) BallPlayerCollision(impulse, b1);
    if (b1 == kBall && b2 == kPole && IsPlayer(f2)) BallContact(impulse, f2);
    if (b1 == kPole && b2 == kGround) PoleGroundCollision(impulse, f1);
    if (b1 == kHammer && p2 && IsPlayer(f1)) HammerPlayerCollision(contact, impulse, b2, f1);
    if (b1 == kHammer && b2 == kBall && IsPlayer(f1)) HammerBallCollision(contact, impulse, f1);
    if ((p1 || b1 == kHammer) && b2 == kGround) GroundContact(contact, impulse, b1, f1);
    // The normal is updated after the handlers above, on every solved contact with ground or pole.
    if (p1 && (b2 == kGround || b2 == kPole)) p1->UpdateNormal(contact);
}

// d runs from b to a, scaled by kickPlayerStrength over ratio. The clock starts on any touch of
// opponents, before the checks that both hold poles and that at least one of them is still set in
// kickMask.
void PlayState::PlayerCollision(b2Contact* contact, int a, int b) {
    Player* pa = GetPlayer(a);
    Player* pb = GetPlayer(b);
    if (!pa || !pb || !pa->Body() || !pb->Body()) return;
    timerRunning = true;
    b2Vec2 point = ContactPoint(contact);
    b2Vec2 d = UnitOrSame(pa->Body()->GetPosition() - pb->Body()->GetPosition());
    d *= kickPlayerStrength / ratio;
    float angle = std::atan2(d.y, d.x);
    if (!pa->OnPole() || !pb->OnPole()) return;
    if (!(kickMask & (1u << a)) && !(kickMask & (1u << b))) return;

    int victim = -1;
    float ya = pa->Body()->GetPosition().y, yb = pb->Body()->GetPosition().y;
    // Mostly sideways (|cos| > 0.5, within 60 degrees of horizontal): only when both are airborne,
    // and then the higher one is the victim. Otherwise the one more than 0.5 higher is the victim:
    // ya 2.0 and yb 1.2 pick a, and ya 1.3 and yb 1.2 pick nobody.
    if (std::fabs(std::cos(angle)) > 0.5f) {
        if (!pa->OnGround() && !pb->OnGround()) victim = yb > ya ? b : a;
    } else {
        if (ya > yb + 0.5f) victim = a;
        else if (yb > ya + 0.5f) victim = b;
    }
    if (victim < 0) return;
    int attacker = victim == a ? b : a;
    Player* v = GetPlayer(victim);
    Player* k = GetPlayer(attacker);

    // The victim's filters change when it lets go; changing a filter has
    // Box2D filter that body's contacts again.
    (void)contact;
    v->OffPole();
    v->GetStats()->AddDeath();
    k->GetStats()->AddKill();
    k->GetStats()->AddKick();
    k->Kick(v->Body()->GetPosition());
    k->PlayKickSound(0.7f);
    // Outside sudden death the victim waits deathDelay; in sudden death the lives below decide
    // instead.
    if (!suddenDeath) respawnTimers[victim] = deathDelay;
    // Both bits are cleared, so this pair cannot kick again until they are set elsewhere.
    kickMask &= ~((1u << a) | (1u << b));
    _ShockwaveAt(victim == b ? 0 : 1, point, k->Body()->GetPosition());
    // d points from b to a: away from b for a, the other way for b.
    b2Vec2 awayFromVictim = victim == b ? d : -d;
    k->Body()->ApplyLinearImpulse(0.15f * awayFromVictim, k->Body()->GetWorldCenter(), true);
    // The attacker recoils with 15% of the push, away from the victim, and the victim is driven
    // the full length of d away from the attacker.
    v->Body()->ApplyLinearImpulse(-awayFromVictim, v->Body()->GetWorldCenter(), true);
    if (suddenDeath) {
        // Each team has lives in sudden death; losing the last one gives the attacker's team a
        // knock-out goal.
        int& lives = v->Team() == 0 ? leftLives : rightLives;
        if (lives > 1) {
            --lives;
        } else {
            knockOutGoal = true;
            lastTouch = attacker;
            _ScoreGoal(k->Team());
        }
    }
}

void PlayState::BallPlayerCollision(const b2ContactImpulse* impulse, int p) {
    Player* player = GetPlayer(p);
    if (!player || !player->Body() || !ball) return;
    timerRunning = true;
    lastTouch = p;
    b2Vec2 bp = ball->Body()->GetPosition();
    b2Vec2 pp = player->Body()->GetPosition();
    // The player must be lower than the ball's y plus 60/64 m. The allowance is used up here even
    // when ShouldBallCollide then refuses.
    if (!ballKickAllowed || !(pp.y * 64.0f < bp.y * 64.0f + 60.0f)) return;
    ballKickAllowed = false;
    if (!player->ShouldBallCollide()) return;
    // Attacking means the ball lies toward the opponents' side: right of the player for team 0,
    // left for team 1.
    bool attacking = player->Team() == 0 ? bp.x > pp.x : bp.x < pp.x;
    if (attacking) {
        float sigma = bp.x < pp.x ? -1.0f : 1.0f;
        // With kickBallStrength 640 the ball gets 10 along sigma and the player a recoil of 0.7
        // the other way.
        ball->Body()->ApplyLinearImpulse(b2Vec2(sigma * kickBallStrength / 64.0f, 0.0f),
                                         ball->Body()->GetWorldCenter(), true);
        player->Body()->ApplyLinearImpulse(b2Vec2(-sigma * 0.07f * kickBallStrength / 64.0f, 0.0f),
                                           player->Body()->GetWorldCenter(), true);
        player->Kick(bp);
        _ShockwaveAt(p, bp, pp);
        player->PlayHitSound(0.6f);
        player->GetStats()->AddKick();
        player->SetBallCollisions(false);
    } else if (Strength(impulse) > 2.0f) {
        player->PlayBallSound(0.5f);
    }
}

void PlayState::BallContact(const b2ContactImpulse* impulse, int owner) {
    float s = Strength(impulse);
    // Only hits above 6 sound; volume is s/40 capped at 0.4, so 10 gives 0.25.
    if (s > 6.0f)
        if (Player* p = GetPlayer(owner)) p->PlayBallSound(std::min(s / 40.0f, 0.4f));
}

void PlayState::PoleGroundCollision(const b2ContactImpulse* impulse, int owner) {
    float s = Strength(impulse);
    // Only taps between 0.6 and 4 sound, at s/20, so 2 gives 0.1.
    if (s > 0.6f && s <= 4.0f)
        if (Player* p = IsPlayer(owner) ? GetPlayer(owner) : nullptr) p->PlayTap(s / 20.0f);
}

void PlayState::HammerPlayerCollision(b2Contact* contact, const b2ContactImpulse* impulse, int victim, int owner) {
    Player* v = GetPlayer(victim);
    Player* o = GetPlayer(owner);
    b2Body* hammer = o ? o->GetHammer() : nullptr;
    float s = Strength(impulse);
    // A hit knocks off the pole only if the victim holds it, the hit has strength of at least 0.5,
    // the hammer moves at 1.5 or more, the point lies 1.15 to 2.0 radians either side of the
    // hammer's local x axis and the relative speed along its local y axis is at least 10.
    if (!v || !o || !hammer || !v->Body() || !v->OnPole() || s < 0.5f) return;
    float speed = hammer->GetLinearVelocity().Length();
    if (speed < 1.5f) return;
    b2Vec2 point = ContactPoint(contact);
    if (!InRange(LocalAngle(hammer, point), 1.15f, 2.0f)) return;
    b2Vec2 rel = hammer->GetLinearVelocity() - v->Body()->GetLinearVelocity();
    b2Vec2 axis = hammer->GetWorldVector(b2Vec2(0.0f, 1.0f));
    if (std::fabs(b2Dot(rel, axis)) < 10.0f) return;
    v->OffPole();
    v->GetStats()->AddDeath();
    o->GetStats()->AddKill();
    _ShockwaveAt(victim, point, v->Body()->GetPosition());
    b2Vec2 dir = UnitOrSame(v->Body()->GetPosition() - hammer->GetWorldCenter());
    // With s 2, speed 4 and kickPlayerStrength 640: 0.5 * 2 * (4 * 0.05 * 10) = 2, along the line
    // from the hammer to the victim.
    float size = 0.5f * s * (speed * 0.05f * kickPlayerStrength / 64.0f);
    v->Body()->ApplyLinearImpulse(size * dir, v->Body()->GetWorldCenter(), true);
    v->LiftOff(true);
    o->PlayKickSound(0.7f);
    // In sudden death one such hit ends the match at once, with no lives counted.
    if (suddenDeath) {
        knockOutGoal = true;
        lastTouch = owner;
        _ScoreGoal(v->Team() == 0 ? 1 : 0);
    }
}

void PlayState::HammerBallCollision(b2Contact* contact, const b2ContactImpulse* impulse, int owner) {
    Player* o = GetPlayer(owner);
    b2Body* hammer = o ? o->GetHammer() : nullptr;
    // The owner is recorded as last to touch before any check, so even a weak or refused hit
    // counts.
    lastTouch = owner;
    float s = Strength(impulse);
    if (!o || !hammer || !ball || s < 1.0f) return;
    b2Vec2 bp = ball->Body()->GetPosition();
    if (!InRange(LocalAngle(hammer, bp), 0.95f, 2.2f)) return;
    float hx = hammer->GetWorldCenter().x;
    // The hammer only drives the ball toward the opponents: team 0 needs the ball at or right of
    // the hammer's centre.
    if (o->Team() == 0 ? bp.x < hx : bp.x > hx) return;
    _ShockwaveAt(owner, ContactPoint(contact), hammer->GetPosition());
    b2Vec2 dir = UnitOrSame(bp - hammer->GetWorldCenter());
    // Impulse 0.5 * s * kickBallStrength / 64 along the line from hammer to ball.
    ball->Body()->ApplyLinearImpulse((0.5f * s * kickBallStrength / 64.0f) * dir, ball->Body()->GetWorldCenter(),
                                     true);
    o->PlayHitSound(0.6f);
    o->SetBallCollisions(false);
}

void PlayState::GroundContact(b2Contact* contact, const b2ContactImpulse* impulse, int body, int fixture) {
    b2Vec2 normal;
    b2Vec2 point = ContactPoint(contact, &normal);
    // The manifold's normal runs from fixture A to fixture B, and which of the two the
    // broadphase makes the ground varies as bodies come and go: turned to run from the
    // ground to what landed on it.
    if (BodyTag(contact->GetFixtureA()) != kGround) normal = -normal;
    float s = Strength(impulse);
    Player* p = IsPlayer(body) ? GetPlayer(body) : nullptr;
    Player* hammerOwner = (body == kHammer && IsPlayer(fixture)) ? GetPlayer(fixture) : nullptr;
    // Dust comes only for hits above 4 whose turned normal points within 45 degrees of -y; n =
    // min(32, 2s), so s 5 gives 10 particles, each added only when ShouldAddFlare says no.
    if (s > 4.0f && normal.y < -std::fabs(normal.x)) {
        int n = std::min(32, int(2.0f * s));
        auto dustOut = [&](Player* who) {
            for (int i = 0; i < n; ++i)
                if (!who->ShouldAddFlare()) dust->AddParticle(point, b2Vec2(Uniform(-s, s), 0.0f), true);
        };
        if (p) {
            brisvel::Kernel_Log("player %d impulse: %f", body, double(s));
            // Slot 3 never shows a smash.
            if (body <= 2 && p->CanPlayLandSound()) {
                p->ShowSmash(point);
                dustOut(p);
            }
        } else if (hammerOwner && hammerOwner->CanPlayHammerSound()) {
            hammerOwner->ShowSmash(point);
            dustOut(hammerOwner);
        }
    }
    // No landing sound in the first second of the round; from 8 up a heavy sound at s/10 capped at
    // 0.5, otherwise s/8 capped at 0.4.
    if (p && Assets::roundTime - timeLeft > 1.0f && p->CanPlayLandSound()) {
        if (s >= 8.0f) p->PlayLandSound(std::min(s / 10.0f, 0.5f), true);
        else p->PlayLandSound(std::min(s * 0.125f, 0.4f), false);
    }
    // Hammer above 6: heavy at s/8 capped at 0.6; between 1 and 6: light at s/3 capped at 0.8; at
    // 1 or less, silent.
    if (hammerOwner && hammerOwner->CanPlayHammerSound()) {
        if (s > 6.0f) hammerOwner->PlayHammerSound(std::min(s * 0.125f, 0.6f), true);
        else if (s > 1.0f) hammerOwner->PlayHammerSound(std::min(s / 3.0f, 0.8f), false);
    }
}

}  // namespace Skelvanti
