// A fighter's side of the ball: catching, carrying and dropping it, the ball popped
// loose, and the out-of-bounds check that scores goals and ring-outs, with their
// messages and effects and the fighter's return through its throne.
#include <algorithm>
#include <cmath>

#include "DrxSprites.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/util/Random.h"
#include "games/Drossifax/Ball.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/Camera.h"
#include "games/Drossifax/DrawManager.h"
#include "games/Drossifax/Gamepad.h"
#include "games/Drossifax/LivingProps.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Props.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Screen.h"
#include "games/Drossifax/Settings.h"
#include "games/Drossifax/SoundManager.h"
#include "games/Drossifax/Spawn.h"

namespace Drossifax {

using namespace Constants;

namespace {
enum {
    kSoundGrab = 42,
    kSoundScores = 44,
    kSoundPopA = 62,
    kSoundPopB = 63,
    kSoundRecovery0 = 79,
    kSoundRecoveryB = 83,
    kSoundInvincible = 102,
};

GameStateManager* Match() { return GameStateManager::m_Instance; }

template <typename F>
void ForEachActor(Room* room, F f) {
    if (!room) return;
    for (GameObject* o : room->Objects()) {
        Player* p = (o->kind & kKindActor) ? dynamic_cast<Player*>(o) : nullptr;
        if (p) f(p);
    }
}
}  // namespace

// Clears every hold on the ball `p`; each fighter whose hold ends here may catch again.
void Player::HoldingSanityCheck(Player* p) {
    if (!p) return;
    ForEachActor(room, [&](Player* q) {
        if (q->heldBall != p) return;
        q->heldBall = nullptr;
        q->RegainCatch();
    });
    p->holder = nullptr;
}

void Player::GrabBall(Player* ball) {
    if (!ball) return;
    HoldingSanityCheck(ball);
    dotPulse = 3;
    heldBall = ball;
    canCatch = 0;  // until its catch delay after the throw or the drop runs out
    throwCharge = 1;
    comboHit = 0;
    facing = ball->x >= x ? 1 : -1;
    if (state != DASHING && state != AIRDASHING) {
        xVel += 1.5f * ball->xVel;
        if (character != SARI) dragCurrent += 15;
        if (state == RUNNING && moveState == DASHING) {
            moveState = RUNNING;
            runStepCounter = 0;
        }
    }
    if (Ball* b = dynamic_cast<Ball*>(ball)) b->Grabbed(this);
    // A catch just over the water on the catcher's own side saves the ball.
    const float surface = room && room->waterFill ? room->waterFill->y : 1e9f;
    const bool left = room && ball->x < room->width / 2.0f;
    if (ball->y > surface - 32 && ((slot == 0 && left) || (slot == 1 && !left))) {
        DoMessaging(slot == 0 ? 1 : 2, &Sprites::sTextRecovery, slot == 0 ? 1.0f : 2.0f, 756);
        if (ScoreManager* score = ScoreManager::m_Instance) ++score->recoveries[slot];
        SoundManager::PlaySoundRandom(kSoundRecovery0, kSoundRecovery0 + 1, kSoundRecovery0 + 2, kSoundRecovery0 + 3);
        SoundManager::PlaySound(kSoundRecoveryB);
    } else {
        SoundManager::PlaySound(kSoundGrab);
    }
}

void Player::DropItem() {
    if (isBall || !heldBall) return;
    heldBall->DoDropItem();
    canCatch = 0;
    catchDelay = 24;
}

void Player::DoDropItem() {
    HoldingSanityCheck(this);
    state = NONE;
    // Out of any solid it overlaps, a pixel at a time. Pressed between solids it may
    // never come free: it stops after as many steps as the room is wide and the ball's
    // stuck check sends a new ball.
    const int limit = room ? std::max(room->width, 1) : 0;
    for (int steps = 0; steps < limit; ++steps) {
        GameObject* solid = InstancePlace(x, y, kKindSolid);
        if (!solid) break;
        x += solid->x <= x ? 1.0f : -1.0f;
        const SpriteInfo* s = solid->GetSprite();
        const float centre = s ? solid->y + (s->height * 0.5f - s->originY) * solid->yscale : solid->y;
        y += centre <= y ? 1.0f : -1.0f;
        if (steps + 1 > 1000) brisvel::Kernel_Log("WHILE LOOP IS OUT OF CONTROL!(*^(*@!\n");
    }
}

void Player::DoBallPop(float strength) {
    // A ball popped out of a carrier's hands: the carrier lets go of it first, so that
    // nobody is left holding a ball that flies.
    if (holder && holder->heldBall == this) holder->DropItem();
    state = TUMBLING;
    xVel = xAcc = yAcc = 0;
    yVel = -400 - strength;
    if (pendingHitPause > 0) pendingHitPause = -1;
    ClearAllFDI(this);
    SoundManager::PlaySound(kSoundPopA);
    SoundManager::PlaySound(kSoundPopB);
}

void Player::CheckWorldBounds() {
    GameStateManager* m = Match();
    ScoreManager* score = ScoreManager::m_Instance;
    if (!room || !m || !score) return;
    const float w = static_cast<float>(room->width), h = static_cast<float>(room->height);
    // 1. Beyond the sides a fighter lets go of the ball.
    if (!isBall && (x < -16 || x > w + 16)) DropItem();
    // 2. The ball turns back down from high above and back in from the sides.
    if (isBall) {
        if (y < -150) {
            yAcc = 0;
            moveState = FALLING;
            yVel = std::fabs(yVel);
            grav = Rec(3);
        }
        if (x > w) {
            SoundManager::PlaySound(kSoundScreenBounce);
            push = -60;
        } else if (x < 0) {
            SoundManager::PlaySound(kSoundScreenBounce);
            push = 60;
        }
    }
    // 3. A helpless fighter gets extra room below for 60 frames.
    if (state == HELPLESS) {
        outMargin = 32;
        outCounter = -60;
    } else if (outCounter < 1 && ++outCounter >= 1) {
        outMargin = 0;
    }
    // 4. Far above: back down, nothing more.
    if (y < -500) {
        yAcc = 0;
        yVel = std::fabs(yVel);
        return;
    }
    const bool twoOnTwo = m->teams2v2 != 0;
    const int goalValue = twoOnTwo ? CurrentSettings.goalValue2v2 : CurrentSettings.goalValue1v1;
    auto addScore = [&](int side, int value) { score->scores[side] = std::max(0, std::min(9, score->scores[side] + value)); };
    // 5. The ball falls out: a goal for the team that attacks that half.
    if (isBall) {
        if (y <= h + 112 + outMargin) return;
        const bool timeLeft = m->clock <= m->minutes * 3600 || m->suddenDeath;
        if (state == HELD || !timeLeft || releaseTimer == 0) return;
        m->RumbleEveryone();
        bool counts = true;
        if (m->suddenDeath) {
            if (score->scores[0] > 2 || score->scores[1] > 2) counts = false;
            else m->ballCheckWarmup = -45;
        }
        const int side = x < w / 2 ? 0 : 1;  // left half: the right team (score 0) scores
        if (counts) {
            addScore(side, goalValue);
            ++score->goals[side];
            if (m->display) m->display->DoScore(side, goalValue);
            if (m->suddenDeath) score->suddenDeathScores[side] = score->scores[side];
        }
        m->ballDue = 1;
        StartGoal();
        room->RemoveObject(attackRect);
        room->RemoveObject(this);
        return;
    }
    // 6. A fighter falls out: its team pays the ring-out penalty.
    if (!active || y <= h + 64 + outMargin) return;
    const int side = (slot == 1 || slot == 3) ? 0 : 1, other = 1 - side;
    score->outs[side] = std::min(100, score->outs[side] + 1);
    if (spiked) ++score->spikedOuts[side == 1 ? 0 : 1];
    if (m->suddenDeath) {
        addScore(other, 1);
    } else {
        const int penalty = twoOnTwo ? CurrentSettings.ringOutPenalty2v2 : CurrentSettings.ringOutPenalty1v1;
        if (penalty >= 1 && score->scores[side] > 0) {
            // A score never goes below 0: the side loses what it has, up to the penalty.
            const int lost = std::min(penalty, score->scores[side]);
            addScore(side, -lost);
            if (m->display) m->display->DoScore(side, -lost);
        } else if (penalty < 0) {
            addScore(other, goalValue);
            if (m->display) m->display->DoScore(other, goalValue);
        }
        score->suddenDeathScores[0] = score->scores[0];
        score->suddenDeathScores[1] = score->scores[1];
    }
    if (heldBall) {
        Player* ball = heldBall;
        DropItem();
        ball->yVel = -320;
        ball->y -= 180;
    }
    StartGoal();
    ResetState();
    // 7. The outs give everybody their jumps back in the air.
    ForEachActor(room, [](Player* p) {
        if (p->state == FALLINGHELPLESS) p->state = FALLING;
    });
}

void Player::DoMessaging(int side, const SpriteInfo* sprite, float position, float stopY) {
    GameStateManager* m = Match();
    if (m && m->display) m->display->DoMessaging(side, sprite, position, stopY, x);
}

void Player::StartGoal() {
    GameStateManager* m = Match();
    if (!m || !room) return;
    const float mid = room->width / 2.0f;
    // No zoom target is set: the camera frames the play by its spread and reads none.
    ShakeView(60, 99);
    if (!isBall) {
        SoundManager::PlaySound(kSoundPlayerOut);
        SoundManager::PlaySound(kSoundInvincible);
        DoMessaging(slot % 2 == 0 ? 1 : 2, &Sprites::sTextOut, -1, 648);
        if (gamepad) gamepad->Shake(Gamepad::kShakeHeavy);
        if (slot >= 0 && slot < 4) m->ringOutFlash[slot] = {100, x, SlotBlend(slot, 0)};
    } else {
        const bool right = x > mid;
        SoundManager::PlaySound(kSoundScores);
        DoMessaging(right ? 1 : 2, &Sprites::sTextGoal, -2, 702);
        m->goalFlash = {100, x, SlotBlend(right ? 0 : 1, 0)};
        // The water of the ball's half turns orange and ripples out from the middle;
        // each tile's white flash brings back its team colour as the ripple passes.
        for (GameObject* o : room->Objects())
            if ((o->kind & kKindWater) && ((o->x > mid) == right)) {
                Water* wt = static_cast<Water*>(o);
                wt->Tint(Rgb(255, 101, 0));
                wt->flashDelay = 1 + 0.025f * std::fabs(wt->x - mid);
            }
    }
    m->ballCheckTimer = 15;
    for (GameObject* o : room->Objects())
        if (o->kind & kKindEye) static_cast<Eye*>(o)->OpenEye(this);
}

void Player::ResetState() {
    active = 0;
    visible = 0;
    drawn = 0;
    stateRequests.clear();
    if (room && slot >= 0 && slot < 4) {
        x = room->start[slot].x;
        y = room->start[slot].y;
    }
    xVel = yVel = xAcc = yAcc = push = 0;
    ClearAttackBox();
    if (hitRect) hitRect->SetSprite(&Sprites::sNone);
    jumpsUsed = 0;
    liftReserve = 100;
    spiked = 0;
    freezeTimer = -1;
    GetCollisions();
    state = OnGround() ? STANDING : JUMPING;
    // The posture and the fall cap of a new fighter: a charged attack cut short leaves
    // the dash posture, which no gravity acts on, and its tripled cap. Falling on a start
    // that stands on ground too, so that it lands there as it did at the match's start.
    moveState = FALLING;
    ySpeedLimit = Rec(24);
    // What the last life's jump or hit left, as a new fighter starts:
    risingSpriteTimer = 0;  // it counts only in active steps; below 0 it refuses air jumps
    jumpReleasedFlag = 0;   // a release or a hit set it; it would cut the next rise short
    grav = Rec(3);          // a rise cut short leaves a fraction, which the first step would use
    facing = (slot == 1 || slot == 3) ? -1 : 1;
    facingLock = 0;  // a lock kept from the last life would hold it to the slot's side
    if (heldBall) {
        heldBall->state = NONE;
        HoldingSanityCheck(heldBall);
    }
    trails.clear();
    afterOn = 0;  // a cut-short charge or long stun would start them again after the return
    // The swing trail of an attack cut short by the out is not drawn on after the return.
    swingSwitch = 0;
    swingAlpha = 0.7f;
    StopCharging();
    ClearCharge();
    if (sndChargeLoop >= 0) SoundManager::StopSound(sndChargeLoop);
    inAttack = 0;
    if (attackRect) attackRect->carriesBall = 0;  // a throw cut short never starts the delay that clears it
    RegainCatch();  // it waits on its throne, inactive, long past any catch delay it loses
    beenHit = hitSomeone = 0;
    clashFlag = 0;  // left set by a long tumble, it would keep the last-jump flash from showing
    // The fighters its last hits caught are steered no more.
    for (Player*& caught : grabHits) caught = nullptr;
    grabHitCount = 0;
    steeringCounter = 1;
    // Nor does a striker's steering reach it on its throne, where nothing uses the push up.
    ClearAllFDI(this);
    // The stun of the life that ended does not carry over into the next.
    ResetHitStun();
    colour = SlotBlend(slot, shade);
    if (Spawn* throne = dynamic_cast<Spawn*>(spawn)) throne->Respawn();
}

}  // namespace Drossifax
