/*
 * Implements the match ball as a Player that swaps in the ball's own record, physics, attack and
 * sprites. BallStep handles its logic each step: respawn when stuck, stun countdown, deadly-speed
 * changes, riding its holder or bouncing, and half-of-field counts. ScrMovement then integrates
 * speed with caps and drag and bounces off the side walls. EndStep moves the hit, throw and attack
 * rects onto it, drives the pre-goal sound and builds the trail, and Draw renders the trail, the
 * ball and an arrow when it is off screen. The ball registers itself as the match's ball.
 */
#include "games/Drossifax/Ball.h"

#include <algorithm>
#include <cmath>

#include "DrxSprites.h"
#include "brisvel/util/Random.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/Camera.h"
#include "games/Drossifax/DrawManager.h"
#include "games/Drossifax/DrxMath.h"
#include "games/Drossifax/FX.h"
#include "games/Drossifax/Gamepad.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/PlayerBounds.h"
#include "games/Drossifax/Props.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Settings.h"
#include "games/Drossifax/SoundManager.h"
#include "games/Drossifax/Spawn.h"
#include "games/Drossifax/SpriteLookup.h"

namespace Drossifax {

using namespace Constants;

namespace {
enum {
    kSoundBounce1 = 33,
    kSoundBounce2 = 34,
    kSoundHit0 = 36,
    kSoundPreGoal = 43,
    kSoundDeadly0 = 48,
    kSoundSafe = 58,
};
// The two factors are percentages of horizontal speed kept per step, capped at 100 when applied.
// The caps bound speed and acceleration outside stun and are widened while stunned.
const float kGroundFactor = 85, kAirFactor = 99.25f, kCapX = 1260, kCapY = 680;
const float kAccCapX = 1500, kAccCapY = 1300, kGravity = 15;

// The match singleton may be null, so every caller checks it.
GameStateManager* Match() { return GameStateManager::m_Instance; }
}  // namespace

// Indexed by the holder's throwDirection clamped to 0..6. The x value is scaled by -facing and the
// charge ratio, so direction 1 at facing 1 and half charge gives holdOffsetX -20.
const int Ball::ThrowOffsets[7][2] = {{24, -8}, {40, 0}, {40, 0}, {0, -40}, {24, 16}, {32, -32}, {32, 32}};

Ball::Ball(Room* r, float px, float py)
    : Player(r, px, py, 10, MONK, true), idleSprite(&Sprites::sBallHit), ballSprite(&Sprites::sBall) {
    // A 1-in-256 draw makes a yellow ball.
    yellowBall = brisvel::rand() % 256 == 128;
    kind = kKindActor | kKindBall;
    depth = -5;
    active = 0;
    character = BALL;
    facing = 1;
    slot = 10;
    gamepad = nullptr;
    sndHit[0] = kSoundHit0;
    sndHit[1] = kSoundHit0 + 1;
    sndHit[2] = kSoundHit0 + 2;
    // Runs the fighter creation first. SetupBall follows, so its ball record, physics, scale,
    // colour and sprite are what remain.
    PlayerCreateEvent();
    facing = -1;
    SetupBall();
    if (throwRect) {
        throwRect->SetAmBall();
        throwRect->SetSprite(&Sprites::sBallThrowBox);
        throwRect->xscale = xscale;
        throwRect->yscale = yscale;
    }
    if (hitRect) hitRect->SetSprite(&Sprites::sBallHit);
    // The ball drops the fighter's bounds object from the room and forgets it.
    if (bounds && room) {
        room->RemoveObject(bounds);
        bounds->owner = nullptr;
        bounds = nullptr;
    }
    if (attackRect) {
        attackRect->isBall = 1;
        attackRect->SetSprite(&Sprites::sBallHit);
        attackRect->xscale = xscale;
        attackRect->yscale = yscale;
        attackRect->SetAttack(Attacks::CharacterAttacks_BALL[Attacks::kBallAttack], 0);
    }
    GetAttackData();
    // Above 1600 on either axis, BallStep turns the ball deadly.
    deadlySpeed = 1600;
    // The destructor clears this only while it still points here, so a newer ball registered since
    // is kept.
    if (GameStateManager* m = Match()) m->ball = this;
}

Ball::~Ball() {
    if (GameStateManager* m = Match())
        if (m->ball == this) m->ball = nullptr;
    ClearAllFDI(this);
}

void Ball::SetupBall() {
    // Replaces the fighter data with the BALL entries, halves the base scale and empties the
    // trail.
    record = &CharacterDataEntries[BALL];
    CharacterDefinePhysics();
    params = &CharacterParamsEntries[BALL];
    attackSet = Attacks::CharacterAttacks_BALL;
    xscale = yscale = baseScale / 2;
    colour = yellowBall ? Colors::Yellow : Colors::White;
    ballTrails.clear();
    SetCollisionBounds(params->standing);
    xSpeedLimit = kCapX;
    ySpeedLimit = kCapY;
    xAccLimit = kAccCapX;
    yAccLimit = kAccCapY;
    ySpeedPercent = 100;
    dragCurrent = dragTarget = kAirFactor;
    grav = kGravity;
    SetSprite(idleSprite);
    imageIndex = 0;
    imageSpeed = 0;
}

void Ball::SpawnBall(Room* room) { Spawn::ForBall(room); }

bool Ball::Bouncing(const Player* p) {
    // Checks isBall before the cast, and returns true only for a ball that is currently deadly.
    const Ball* b = p && p->isBall ? dynamic_cast<const Ball*>(p) : nullptr;
    return b && b->deadly;
}

void Ball::PlayBounceSound() { SoundManager::PlaySoundRandom(kSoundBounce1, kSoundBounce2); }

void Ball::Grabbed(Player* player) {
    state = HELD;
    releaseTimer = 0;
    active = 1;
    holder = player;
    // The ball's stun timer is its accumulated damage: a caught ball has none left.
    hitDamage = -1;
    freezeTimer = -1;
    // Out of reach from now on, not only from the end step: a swing later in this same
    // collision pass must not strike the ball out of its holder's hands.
    if (hitRect) hitRect->SetSprite(&Sprites::sNone);
}

// The depth past which the pre-goal sound starts: 0.95 of the room height (1900 for 2000), twice
// it in arena 7 (3600 for RoomFlatness' 1800), 0 without a room.
float Ball::GetGoalSFXY() const {
    const float h = room ? static_cast<float>(room->height) : 0;
    return CurrentSettings.arena == 7 ? 2 * h : 0.95f * h;
}

void Ball::BallHitPlayer(Player* player) {
    Camera* cam = Match() ? Match()->camera : nullptr;
    auto shakePad = [&](int type) {
        if (player && !player->isBall && player->gamepad) player->gamepad->Shake(type);
    };
    // Three bands. Above 3000 on either axis the ball keeps 90% and 95% and flies on. Above 2100
    // horizontally it pops up at -1000, nearly stops, pushes the fighter back at half speed and
    // returns with a lighter shake. Otherwise both rebound. Every band sets fastFrames to -12, so
    // BallStep clears the attack's hit list after 12 more fast steps and the same fighter can be
    // struck again.
    if (std::fabs(xVel) > 3000 || std::fabs(yVel) > 3000) {
        xVel *= 0.9f;
        yVel *= 0.95f;
        if (cam) cam->shakeTime = 12;
    } else if (std::fabs(xVel) > 2100) {
        yVel = -1000;
        xVel *= -0.05f;
        if (player) player->xVel *= -0.5f;
        if (cam) {
            cam->shakeTime = 16;
            cam->shakeAmpX = cam->shakeAmpY = 66;
        }
        shakePad(1);
        fastFrames = -12;
        return;
    } else {
        xVel *= -0.2f;
        yVel *= 0.5f;
        if (player) player->xVel *= -0.333f;
        if (cam) cam->shakeTime = 18;
    }
    if (cam) cam->shakeAmpX = cam->shakeAmpY = 99;
    shakePad(2);
    fastFrames = -12;
}

void Ball::BallStep() {
    if (!active) {
        ++frameCounter;
        return;
    }
    // 1. Boxed in on all four sides: a new ball comes from a new throne at once.
    GetCollisions();
    // When the pre-incremented counter passes 0, a new ball spawns and this one leaves the room.
    // The return keeps the removed ball from running further.
    if (onLeftWall && onRightWall && onCeiling && onGround) {
        if (++stuckCounter > 0) {
            SpawnBall(room);
            if (room) room->RemoveObject(this);
            return;
        }
    }
    const bool stunned = state == TUMBLING || state == HITSTUNNED;
    // 2. Stun runs out: the ball's stun timer is its accumulated damage, which its
    // last hit armed.
    if (stunned) {
        // One point of stun per step: a ball hit with 30 damage tumbles for 30 steps.
        hitDamage -= 1.0f;
        if (hitDamage <= 0) {
            state = NONE;
            RequestState(STANDING);
        }
    }
    // 3. Deadly speed.
    const bool fast = std::fabs(xVel) > deadlySpeed || std::fabs(yVel) > deadlySpeed;
    // On the step the ball becomes deadly: a spark flipped by the sign of xVel and a sound. On the
    // step it stops: a clash spark and the safe sound.
    if (fast && !deadly) {
        FX* fx = new FX(room, x, y);
        fx->SetSprite(FindSprite("sJumpSpark"));
        fx->imageSpeed = 0.5f;
        fx->angle = 90;
        fx->xscale = static_cast<float>((xVel > 0) - (xVel < 0));
        fx->yscale = 1;
        SoundManager::PlaySoundRandom(kSoundDeadly0, kSoundDeadly0 + 1, kSoundDeadly0 + 2);
    }
    if (fast) {
        deadly = 1;
        if (++fastFrames == 0 && attackRect) attackRect->damaged.clear();
    } else if (deadly) {
        FX* fx = new FX(room, x, y);
        fx->SetSprite(FindSprite("sClashSpark"));
        fx->imageSpeed = 0.5f;
        deadly = 0;
        SoundManager::PlaySound(kSoundSafe);
    }
    // 4. Speed factor by ground or air.
    if (!stunned) dragTarget = OnGround() ? kGroundFactor : kAirFactor;
    if (state == HELD && holder) {
        // 5. Carried.
        Player* h = holder;
        const int dir = std::max(0, std::min(6, h->throwDirection));
        if (h->charging && h->throwCharge) {
            // With fullCharge 0 or less the ratio is 0, and the ball stays centred. On the ground
            // only direction 4 moves it: 8 down and 12 behind the facing.
            const float ratio = h->fullCharge > 0 ? h->chargeAmount / h->fullCharge : 0;
            holdOffsetX = static_cast<int>(-h->facing * ThrowOffsets[dir][0] * ratio);
            if (!h->OnGround()) {
                holdOffsetY = static_cast<int>(ThrowOffsets[dir][1] * ratio);
            } else if (dir == 4) {
                holdOffsetY = 8;
                holdOffsetX = h->facing * -(ThrowOffsets[dir][0] / 2);
            }
            // Within 30 of full charge the ball jitters by -4 to 3 on each axis.
            if (h->chargeAmount >= h->fullCharge - 30) {
                holdOffsetX += brisvel::rand() % 8 - 4;
                holdOffsetY += brisvel::rand() % 8 - 4;
            }
        } else if (h->state == DUCKING) {
            holdOffsetY = 16;
        } else {
            holdOffsetX = 0;
            holdOffsetY = -16;
        }
        const SpriteInfo* hs = h->GetSprite();
        x = std::floor(h->x);
        // Hangs 16 below the holder's origin plus half its scaled sprite height, and loses all
        // speed so nothing carries into the release.
        y = std::floor(h->y + (hs ? hs->height : 0) * 0.5f * h->yscale + 16);
        xVel = yVel = xAcc = yAcc = 0;
        moveState = STANDING;
        // Released as soon as the holder stops pointing at this ball.
        if (h->heldBall != this) {
            h->heldBall = nullptr;
            holder = nullptr;
            state = RELEASED;
            HoldingSanityCheck(this);
        }
    } else {
        // 6. Free: bounce on the ground, fall in the air (the contacts of step 1 still
        // hold: nothing has moved since).
        holdOffsetX = holdOffsetY = 0;
        if (OnGround()) {
            // A landing faster than 100 rebounds at 75% and takes 25% off gravity: 400 becomes
            // -300. Speeds from 0 to 100 come to rest with no gravity.
            if (yVel > 100) {
                yVel *= -0.75f;
                grav *= 0.75f;
                const SpriteInfo* s = GetSprite();
                FX* dust = new FX(room, x, y + yscale * (s ? s->height : 0));
                dust->SetType(FX::kDust);
                if (room && room->arenaData) dust->colour = room->arenaData->colour;
                dust->imageSpeed = 0.25f;
                dust->xscale = dust->yscale = 2;
                dust->depth = depth - 10;
                PlayBounceSound();
            } else if (yVel >= 0) {
                yVel = 0;
                grav = 0;
            }  // a ball popped up off the floor this step keeps its speed
        } else {
            grav = kGravity;
            yAcc += grav;
        }
        StateMachine();
    }
    // 7. Which half it is in.
    if (ScoreManager* score = ScoreManager::m_Instance; score && room) {
        const int mid = room->width / 2;
        if (x > mid + 2) ++score->ballSide[0];
        if (x < mid - 2) ++score->ballSide[1];
    }
    ++frameCounter;
}

void Ball::ScrMovement() {
    if (!active) return;
    if (state == TUMBLING || state == HITSTUNNED) {
        // Drag eases 7.5% of the gap toward its target each step while stunned and 5% otherwise:
        // 99.25 toward 85 gives 98.5375.
        dragCurrent += (dragTarget - dragCurrent) * 0.075f;
        xVel = std::min(dragCurrent / 100, 1.0f) * (xVel + xAcc + push);
        yVel = (yVel + yAcc) * ySpeedPercent / 100;
        xAcc = yAcc = 0;
        push /= 2;
        xVel = std::max(-5 * kCapX, std::min(xVel, 5 * kCapX));
        yVel = std::max(-4 * kCapY, std::min(yVel, 3 * kCapY));
    } else {
        xAcc = std::max(-kAccCapX, std::min(xAcc, kAccCapX));
        yAcc = std::max(-kAccCapY, std::min(yAcc, kAccCapY));
        xVel += xAcc + push;
        push /= 2;
        yVel += yAcc;
        xAcc = yAcc = 0;
        if (OnGround()) dragTarget = kGroundFactor;
        dragCurrent += (dragTarget - dragCurrent) * 0.05f;
        xVel *= std::min(dragCurrent / 100, 1.0f);
        yVel *= ySpeedPercent / 100;
        xVel = std::max(-kCapX, std::min(xVel, kCapX));
        yVel = std::max(-kCapY, std::min(yVel, kCapY));
    }
    // Water slows a falling ball.
    if (room && room->waterFill && y > room->waterFill->y - 64 && yVel > 0) {
        xVel = std::min(0.9f * xVel, 0.666f * kCapX);
        yVel = std::min(yVel, kCapY / 3);
    }
    for (float* v : {&xVel, &yVel, &xAcc, &yAcc, &push})
        if (ApproximatelyZero(*v)) *v = 0;
    MoveTo(2 * xVel, 2 * yVel);
    // Side walls: a fast ball bounces back with the screen-bounce sound, a slow one
    // rests at the edge. The ball never stays past a side, so the sound is played here,
    // where it bounces.
    const float w = room ? static_cast<float>(room->width) : x;
    if (x < 0 || x > w) {
        // Clamped to the room width. Only faster than 100 does it reverse.
        x = std::max(0.0f, std::min(x, w));
        if (std::fabs(xVel) > 100) {
            xVel = -xVel;
            SoundManager::PlaySound(kSoundScreenBounce);
        }
    }
}

void Ball::EndStep() {
    const bool held = state == HELD;
    // releaseTimer climbs to 1 and stays there once the ball is free.
    if (!held) releaseTimer = std::min(releaseTimer + 1, 1);
    if (hitRect) hitRect->SetSprite(held ? &Sprites::sNone : &Sprites::sBallHit);
    if (attackRect) {
        attackRect->x = x;
        attackRect->y = y;
    }
    if (hitRect) {
        hitRect->x = x;
        hitRect->y = y;
        hitRect->xscale = xscale;
        hitRect->yscale = yscale;
    }
    if (throwRect) {
        throwRect->x = x;
        throwRect->y = y + 16 * yscale;
    }
    // Plays once per arming. UpdateAlarms re-arms it and stops the sound only after the ball rises
    // 32 above the same line, so it does not retrigger at the boundary.
    if (preGoalArmed && y > GetGoalSFXY() && !SoundManager::IsSoundPlaying(kSoundPreGoal)) {
        SoundManager::PlaySound(kSoundPreGoal);
        preGoalArmed = 0;
        preGoalAlarm = 3;
    }
    // A ball with no horizontal speed faces -1.
    facing = xVel > 0 ? 1 : -1;
    if (ScoreManager* score = ScoreManager::m_Instance; score && room) {
        if (x > room->width / 2.0f) ++score->ballSteps[0];
        if (x < room->width / 2.0f) ++score->ballSteps[1];
    }
    // The trail: a point every spacing while free, each fading out; it starts at the
    // after-images' alpha and keeps as many points.
    if (frameCounter >= nextTrail) {
        if (!held) {
            ballTrails.push_back({x, y, afterAlpha});
            if (ballTrails.size() > static_cast<size_t>(afterLength)) ballTrails.erase(ballTrails.begin());
        }
        nextTrail = frameCounter + afterSpacing;
    }
    // Each point loses 0.1 of alpha per step and is dropped once none remains. Oldest points go
    // first when afterLength is exceeded.
    for (BallTrail& t : ballTrails) t.life -= 0.1f;
    ballTrails.erase(std::remove_if(ballTrails.begin(), ballTrails.end(), [](const BallTrail& t) { return t.life <= 0; }),
                     ballTrails.end());
}

void Ball::UpdateAlarms() {
    if (TickAlarm(preGoalAlarm)) {
        const float g = GetGoalSFXY();
        if (!preGoalArmed && y < g - 32) preGoalArmed = 1;
        preGoalAlarm = 3;
        if (SoundManager::IsSoundPlaying(kSoundPreGoal) && y < g - 32) SoundManager::StopSound(kSoundPreGoal);
    }
    Player::UpdateAlarms();
}

void Ball::DrawTrails() {
    DrawManager* dm = DrawManager::m_Instance;
    if (!dm) return;
    // Trail ellipses grow with speed: 1600 adds 4 to a radius.
    const float s = std::fabs(xVel) * 0.0025f, t = std::fabs(yVel) * 0.0025f;
    for (const BallTrail& p : ballTrails) {
        dm->colour = WithAlpha(yellowBall ? Colors::Yellow : Colors::White, p.life);
        DrawManager::DrawEllipse(p.x, p.y + 24, 24 + s, 24 + t, false);
    }
}

void Ball::Draw() {
    GameStateManager* m = Match();
    DrawManager* dm = DrawManager::m_Instance;
    if (!m || !m->playing || !dm || !visible) return;
    // The draw colour is saved and restored so later draws keep theirs.
    const brisvel::Color32 keep = dm->colour;
    DrawTrails();
    float rx = 24, ry = 24, cx = x + holdOffsetX, cy = y + 24 + holdOffsetY;
    brisvel::Color32 c = colour;
    if (deadly) {
        // A deadly ball's radii grow 0.0075 per unit of speed (1600 adds 12). Above 2100 it
        // flashes every second frame, otherwise every fifth, and shifts by -2 to 1 while flashing.
        rx += std::fabs(xVel) * 0.0075f;
        ry += std::fabs(yVel) * 0.0075f;
        const float fastest = std::max(std::fabs(xVel), std::fabs(yVel));
        const bool flash = fastest > 2100 ? frameCounter % 2 == 0 : frameCounter % 5 == 0;
        if (flash) {
            c = flashColor;
            cx += static_cast<float>(brisvel::rand() % 4 - 2);
            cy += static_cast<float>(brisvel::rand() % 4 - 2);
        }
    }
    dm->colour = c;
    DrawManager::DrawEllipse(cx, cy, rx, ry, false);
    dm->colour = keep;
    if (state != HELD) {
        static const SpriteInfo* arrow = FindSprite("sArrow");
        // A free ball above the view's top or below its bottom edge shows an arrow at that edge,
        // flipped vertically at the bottom.
        if (y < ScreenView[1])
            DrawManager::DrawSpriteExt(arrow, 0, x, ScreenView[1] + 80.0f, xscale, yscale, 0, colour, 1);
        else if (y > ScreenView[3] - 32)
            DrawManager::DrawSpriteExt(arrow, 0, x, ScreenView[3] - 48.0f, xscale, -yscale, 0, colour, 1);
    }
}

}  // namespace Drossifax
