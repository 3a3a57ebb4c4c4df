// The fighter's attacks: choosing the record, starting it, walking its phases, combos,
// cancels, the charge and the hit-box sync.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "DrxSprites.h"
#include "brisvel/util/Random.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/DrxMath.h"
#include "games/Drossifax/FX.h"
#include "games/Drossifax/Gamepad.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/SoundManager.h"
#include "games/Drossifax/SpriteLookup.h"

namespace Drossifax {

using namespace Constants;

namespace {

// Box colour for the first and third hit values in SyncHitboxes; the second one uses white.
const brisvel::Color32 kBlack = 0xFF000000u;

// The states counted as in the air when GetAttackID picks a record from the state held before the
// attack.
bool Airborne(int s) {
    return s == LEAPING || s == JUMPING || s == AIRJUMPING || s == HELPLESS || s == FALLING || s == FASTFALLING ||
           s == FALLINGHELPLESS;
}

// An image index reduced to a sprite's frames; left alone without frames to reduce by.
float ReduceIndex(float index, const SpriteInfo* s) {
    // With no sprite or no frames there is nothing to wrap, so the index passes through unchanged.
    if (!s || s->frameCount <= 0) return index;
    // fmod keeps the sign of the index, so the negative case is shifted up: with 4 frames, 7.5
    // becomes 3.5 and -1 becomes 3.
    float r = std::fmod(index, static_cast<float>(s->frameCount));
    return r < 0 ? r + s->frameCount : r;
}

// Used by UpdateCharge so that the speed limits drop slowly early in a charge and steeply near
// full.
float Cube(float v) { return v * v * v; }

}  // namespace

// True with one jump or fewer left, e.g. maxJumps 2 and jumpsUsed 1.
bool Player::OnLastJump() const { return maxJumps - jumpsUsed <= 1; }

// The null check keeps a null record from matching an empty slot whose AttackSlot is also null.
bool Player::IsAttackSlot(const Attacks::AttackInfo* r, int slotIndex) const { return r && r == AttackSlot(slotIndex); }

// Walks every slot number from the neutral item throw to the diagonal-down one, so it relies on
// those slot constants being consecutive.
bool Player::IsThrowRecord(const Attacks::AttackInfo* r) const {
    for (int s = Attacks::kThrowItemNeutral; s <= Attacks::kDiagDownThrowItem; ++s)
        if (IsAttackSlot(r, s)) return true;
    return false;
}

// Picks the record from previousState and the held or buffered directions; attackSound is reset
// first and overwritten by the chosen branch. A previous state that matches no branch returns the
// current attack unchanged.
const Attacks::AttackInfo* Player::GetAttackID() {
    using namespace Attacks;
    attackSound = 29;
    ringDrop = 0;  // the energy dots circle the body's middle again
    const AttackInfo* r = attack;
    const int from = previousState;
    if (Airborne(from)) {
        // Down, held or buffered, with neither side held gives the meteor; its down buffer is
        // cleared so it does not pick the meteor a second time.
        if ((downHeld || Buffered(kRingDownPressed) > 0) && !leftHeld && !rightHeld) {
            r = AttackSlot(kMeteorAttack);
            attackSound = character == SARI ? 29 : 27;
            ScrClearBuffer(kBufferDownPressed);
            afterOn = 0;
        } else if (upHeld) {
            r = AttackSlot(kUpAerialAttack);
            attackSound = 27;
        } else if (leftHeld != rightHeld) {
            r = AttackSlot(kFwdAerial);
            attackSound = 29;
        } else {
            r = AttackSlot(kNeutralAirAttack);
            attackSound = 27;
        }
    } else if (from == DUCKING) {
        r = AttackSlot(kCrouchAttack);
        attackSound = 28;
    } else if (from == STANDING) {
        // On the ground a stick flick takes precedence over the held buttons; a sideways flick
        // gives the running attack.
        const int flick = gamepad && gamepad->flickActive ? gamepad->flickDirection : Gamepad::kFlickNone;
        if (flick == Gamepad::kFlickNone) {
            // Up held, or an up buffer reading of 2 or more, turns the neutral attack into the up
            // attack.
            r = AttackSlot(!upHeld && Buffered(kRingUpPressed) < 2 ? kNeutralAttack : kUpAttack);
            attackSound = 28;
        } else if (flick == Gamepad::kFlickUp) {
            r = AttackSlot(kUpAttack);
            attackSound = 28;
        } else if (flick == Gamepad::kFlickDown) {
            r = AttackSlot(kCrouchAttack);
            attackSound = 28;
        } else {
            r = AttackSlot(kRunning);
        }
    } else if (from == RUNNING) {
        r = AttackSlot(kRunning);
    } else if (from == ROLLING) {
        // held is -1 for left only, 1 for right only and 0 for both or neither; rolling toward the
        // way the fighter faces gives the running attack.
        const int held = leftHeld && !rightHeld ? -1 : rightHeld && !leftHeld ? 1 : 0;
        if (held != 0 && held == facing) {
            r = AttackSlot(kRunning);
        } else if (downHeld) {
            r = AttackSlot(kCrouchAttack);
            attackSound = 28;
        } else {
            r = AttackSlot(kNeutralAttack);
            attackSound = 27;
        }
    }
    // Checked last, so a held taunt replaces whatever record was chosen above; jump and down
    // together pick the secret taunt.
    if (tauntHeld) {
        r = AttackSlot(jumpHeld && downHeld ? kSecretTaunt : kTaunt);
        attackSound = sndTaunt;
        dotSpin = Rec(38);
    }
    return r;
}

// Copies the record's movement fields into the fighter. attackLength sums the phases up to the
// first negative one or the sixteenth, e.g. {3, 4, -1} gives 7.
void Player::GetAttackData() {
    const Attacks::AttackInfo* r = attack;
    if (!r) return;
    attackLength = 0;
    for (int k = 0; k < Attacks::kMaxAttackPhases && r->phases[k] >= 0; ++k)
        attackLength += static_cast<int>(r->phases[k]);
    thrustX = r->thrustX;
    thrustXStart = r->thrustXStart;
    thrustXEnd = r->thrustXEnd;
    thrustY = r->thrustY;
    thrustYStart = r->thrustYStart;
    thrustYEnd = r->thrustYEnd;
    // Recoil is mirrored by facing, while the thrusts stay unsigned here and are mirrored in
    // UpdateAttack.
    recoilX = r->recoilX * facing;
    recoilY = r->recoilY;
    steerX = r->steerX * 3;
    steerY = r->steerY * 3;
    attackDrag = r->keepSpeed;
    facingLock = r->facingLock;
    swingSprite = r->woosh;
    swingFirst = r->wooshStart;
    swingEndMargin = r->wooshStopBeforeEnd;
    unused16Copy = r->unused16;
    unused17Copy = r->unused17;
}

// Starts a record: resets frame, trail and combo state, loads the record data, applies the
// per-character charge motion, damping and homing, then copies the phases that ManualImageIndex
// counts down.
void Player::ScrPerformAttack(const Attacks::AttackInfo* r) {
    using namespace Attacks;
    if (!r) {
        // An empty slot: the attack ends at once instead of walking phases it has not got.
        PlayerExitAttack();
        return;
    }
    attack = r;
    imageSpeed = 0;
    inAttack = 1;
    imageIndex = 0;
    if (hitRect) hitRect->imageIndex = 0;
    if (attackRect) {
        // The box takes the record at once, so a hit on this frame reads the new attack and not
        // the old one.
        attackRect->SetAttack(r, 0);
        // The box strikes with the record's mask from the first image on.
        attackRect->SetSprite(r->boxMask ? r->boxMask : &Sprites::sNone);
        attackRect->imageIndex = 0;
        attackRect->colour = Colors::White;
    }
    if (hitRect && r->hurtMask) hitRect->SetSprite(r->hurtMask);
    jitterX = jitterY = 0;
    aimX = aimY = 0;
    attackFrame = -1;
    // The trail starts at alpha 0.9 under a white flash of 1.
    swingFlash = 1;
    swingAlpha = 0.9f;
    swingSwitch = -1;
    // Upper bound on how long a hold phase (over 1000) can last while the button stays held.
    holdCounter = 180;
    comboChained = 0;
    comboHit = 0;
    tumble = 0;
    GetAttackData();

    // Horizontal input as -1, 0 or 1; the charge dashes use it, and use facing when it is 0.
    const int hx = rightHeld && !leftHeld ? 1 : leftHeld && !rightHeld ? -1 : 0;
    // The monk's charge stops all motion and gravity, then drives along the held side or facing at
    // 4000 acceleration, dipping down at 500 if down is held.
    if (character == MONK && IsAttackSlot(r, kChargeAttack)) {
        xVel = yVel = xAcc = yAcc = 0;
        grav = 0;
        dragTarget = r->keepSpeed;
        dragCurrent = 99;
        xAcc = hx ? hx * 4000.0f : facing * 4000.0f;
        yVel = downHeld ? 500.0f : 0.0f;
        moveState = DASHING;
    } else if (character == SARI && IsAttackSlot(r, kChargeAttack)) {
        grav = 0;
        dragTarget = 100;
        dragCurrent = 110;
        xAcc = hx ? hx * 4000.0f : facing * 3000.0f;
        moveState = DASHING;
    } else if (character == SARI && IsAttackSlot(r, kChargeAirAttack)) {
        xAcc = hx * 200.0f;
        yVel = 3000;
        moveState = DASHING;
    } else if (character == POPO && IsAttackSlot(r, kChargeAttack)) {
        grav = 0;
        dragTarget = 80;
        dragCurrent = 99;
        xAcc = hx ? hx * 2000.0f : facing * 2000.0f;
        if (upHeld) yVel += -450;
        if (downHeld) yVel += 1000;
        moveState = DASHING;
    }
    // Each damped attack spends liftReserve by 0.65 and scales the record's thrust by it over 10:
    // from 100, a thrustY of -100 becomes -650, then -422, then -274, which is under 300 and so
    // becomes 0.
    if (r->damping && (thrustX != 0 || thrustY != 0)) {
        liftReserve *= 0.65f;
        thrustX = static_cast<int>(thrustX * liftReserve / 10);
        thrustY = static_cast<int>(thrustY * liftReserve / 10);
        if (thrustY != 0 && std::abs(thrustY) < 300) thrustY = 0;
    }
    // Homing looks for the nearest other fighter, not a ball, between 32 and 2400 ahead of the
    // facing side and within 1600 vertically. min and max order the band when facing is -1.
    if (r->homing && room) {
        Player* best = nullptr;
        float bestD = 0;
        const float x1 = std::min(x + 32 * facing, x + 2400 * facing),
                    x2 = std::max(x + 32 * facing, x + 2400 * facing);
        for (GameObject* o : room->Objects()) {
            Player* p = (o->kind & kKindFighter) && o != this ? dynamic_cast<Player*>(o) : nullptr;
            if (!p || p->isBall || p->x < x1 || p->x > x2 || std::fabs(p->y - y) > 1600) continue;
            const float d = std::hypot(p->x - x, p->y - y);
            if (!best || d < bestD) best = p, bestD = d;
        }
        // A distance of 0 is skipped to avoid dividing by it; otherwise the velocity is set to
        // magnitude 1600 toward the target.
        if (best && bestD > 0) {
            xVel = 1600 * (best->x - x) / bestD;
            yVel = 1600 * (best->y - y) / bestD;
        }
    }
    // A working copy, so that counting down phases never alters the shared record.
    std::copy(r->phases, r->phases + kMaxAttackPhases, phases);
    attackStarted = 1;
    if (r->woosh) swingSwitch = 1;
    // Both charge records show afterimages for 90 frames and triple the speed limits; StopCharging
    // or PlayerExitAttack restore them.
    if (IsAttackSlot(r, kChargeAttack) || IsAttackSlot(r, kChargeAirAttack)) {
        afterOn = 1;
        afterEnd = frameCounter + 90;
        afterNext = frameCounter + 2 * afterSpacing;
        xSpeedLimit = Rec(23) * 3;
        ySpeedLimit = Rec(24) * 3;
        SoundManager::PlaySound(22);
    } else {
        imageIndex = 0;
        ordinaryAttack = 1;
    }
    // That one monk record also kicks up dust behind the fighter at foot level.
    if (character == MONK && attack == r && r->name && std::strcmp(r->name, "upAttackIdDS_MONK_1") == 0)
        SpawnEffect(FX::kPlain, &Sprites::sDust, x - 32.0f * facing, y + cbBottom, 0.1f, 4.0f * facing, 4,
                    Colors::White, -1.0f * facing);
    CharacterSprite();
    // A throw record started while holding the ball marks the box as carrying it, which triggers
    // the release below.
    if (attackRect && heldBall && IsThrowRecord(r)) attackRect->carriesBall = 1;
    // Release: the ball keeps the box and thrower and enters RELEASED, while the thrower is put in
    // HITLAGGED for one frozen, inactive frame with its normal speed limits.
    if (attackRect && attackRect->carriesBall && heldBall) {
        Player* ball = heldBall;
        ball->struckBy = attackRect;
        ball->lastAttacker = this;
        // The ball keeps the throw's box and its thrower: RELEASED takes its hit from them.
        ball->releaseBox = attackRect;
        ball->thrower = this;
        heldBall = nullptr;
        ball->holder = nullptr;
        ball->previousState = ball->state;
        ball->state = RELEASED;
        ball->PlayerEnterState(RELEASED);
        xSpeedLimit = Rec(23);
        ySpeedLimit = Rec(24);
        attackSound = 28;
        state = HITLAGGED;
        freezeTimer = 1;
        active = 0;
    }
    ScrClearBuffer(kBufferUpPressed);
}

// Called once per frame; imageIndex is the phase number. A phase of 1 or less advances, up to 1000
// counts down by one, and above 1000 holds while attack is held and holdCounter lasts, then drops
// by 1000 to count down normally.
void Player::ManualImageIndex() {
    if (!inAttack || !attack || state == CLASH) return;
    ++attackFrame;
    int cur = static_cast<int>(std::lround(imageIndex));
    if (cur < 0) cur = 0;
    // With no end marker within sixteen phases, the attack ends here instead of reading past the
    // array.
    if (cur >= Attacks::kMaxAttackPhases) {
        // Sixteen phases without an end: the last one ends the attack.
        PlayerExitAttack();
        return;
    }
    float& len = phases[cur];
    if (len <= 1) {
        const float next = cur + 1 < Attacks::kMaxAttackPhases ? phases[cur + 1] : -1;
        // A following phase of 999 loops the attack while attack is pressed or buffered, otherwise
        // it ends.
        if (next == 999) {
            if (!attackPressed && Buffered(kRingAttackPressed) == 0) {
                PlayerExitAttack();
            } else {
                // The loop restarts at phase 1, clears the box's damaged list so the same targets
                // can be hit again, and restores the counted phases.
                imageIndex = 1;
                attackFrame = -1;
                if (attackRect) attackRect->damaged.clear();
                std::copy(attack->phases, attack->phases + Attacks::kMaxAttackPhases, phases);
                SoundManager::PlaySound(29);
            }
        } else if (next < 0) {
            PlayerExitAttack();
        } else {
            // Entering the record's combo phase with attack pressed, buffered or flicked chains
            // straight into the next record.
            imageIndex = static_cast<float>(cur + 1);
            const bool flick = gamepad && gamepad->flickActive;
            if (attack->comboFrame > 0 && attack->comboFrame == cur + 1 &&
                (attackPressed || Buffered(kRingAttackPressed) > 0 || flick))
                DoCombo();
        }
    } else if (len <= 1000) {
        len -= 1;
    } else {
        --holdCounter;
        if (!attackHeld || holdCounter < 0) len -= 1000;
    }
}

const Attacks::AttackInfo* Player::GetComboAttackID() const { return attack ? attack->next : nullptr; }

// The next record is read before ClearAttackBox nulls attack; SyncHitboxes places the new box on
// the same frame.
void Player::DoCombo() {
    const Attacks::AttackInfo* next = GetComboAttackID();
    if (!next) return;
    ClearAttackBox();
    ScrPerformAttack(next);
    SyncHitboxes();
    SoundManager::PlaySound(attackSound);
}

// Priority is jump, then shoulder, then combo. A combo returns true without a state change or
// cancelDone, leaving the caller in CLASH so it can chain.
bool Player::CheckCancel() {
    const bool jump = jumpPressed || Buffered(kRingJumpFiltered) > 0;
    const bool shoulder =
        shoulder1Pressed || shoulder2Pressed || Buffered(kRingShoulder1) > 0 || Buffered(kRingShoulder2) > 0;
    const bool attackPress = attackPressed || Buffered(kRingAttackPressed) > 0;
    // A jump cancel needs a jump beyond the current one; it becomes a roll.
    if (jump && jumpsUsed + 1 < maxJumps) {
        rollDir = 3;
        previousState = state;
        state = ROLLING;
        PlayerEnterState(ROLLING);
    } else if (shoulder) {
        const bool right = shoulder2Pressed || Buffered(kRingShoulder2) > 0;
        // A single held side sets the dash direction; otherwise shoulder 2 dashes right and
        // shoulder 1 dashes left.
        dashDir = leftHeld && !rightHeld ? -1 : rightHeld && !leftHeld ? 1 : right ? 1 : -1;
        previousState = state;
        if (OnGround()) {
            rollDir = leftHeld != rightHeld ? dashDir : 0;
            state = ROLLING;
            PlayerEnterState(ROLLING);
        } else {
            state = AIRDASHING;
            PlayerEnterState(AIRDASHING);
        }
    } else if (attackPress && GetComboAttackID()) {
        clashRecovery = 0;
        return true;
    } else {
        return false;
    }
    cancelDone = 1;
    return true;
}

// Ends any attack: a throw waits 6 frames before the next catch and anything else 1. The fighter
// returns to an air or ground state chosen from OnGround and the held buttons.
void Player::PlayerExitAttack() {
    const bool wasThrow = IsThrowRecord(attack);
    swingSwitch = 0;
    swingFlash = 7;
    swingAlpha = 0.7f;
    charging = 0;
    ClearCharge();
    catchDelay = wasThrow ? 6.0f : 1.0f;
    if (wasThrow) ScrClearBuffer(kBufferDownPressed);
    ScrClearBuffer(kBufferUpPressed);
    attack = nullptr;
    std::fill(phases, phases + Attacks::kMaxAttackPhases, 0.0f);
    unused16Copy = unused17Copy = 999;
    ClearAttackBox();
    // -1 makes UpdateAttack skip both thrusts until the next record loads real values.
    thrustX = thrustXStart = thrustXEnd = -1;
    thrustY = thrustYStart = thrustYEnd = -1;
    // The fighter chained into is freed to be hit by its own box again.
    if (comboChained && chainedTo && chainedTo->attackRect) chainedTo->attackRect->damaged.clear();
    comboChained = 0;
    chainedTo = nullptr;
    inAttack = 0;
    attackStarted = 0;
    ordinaryAttack = 0;
    if (!OnGround()) {
        moveState = JUMPING;
        dragTarget = Rec(14);
        // In the air the fighter becomes helpless when no jump is left beyond the one in use.
        state = jumpsUsed + 1 < maxJumps ? JUMPING : FALLINGHELPLESS;
    } else {
        moveState = STANDING;
        yVel = 0;
        dragTarget = Rec(13);
        state = downHeld ? DUCKING : (leftHeld || rightHeld) ? RUNNING : STANDING;
    }
    CharacterSprite();
    afterOn = 0;
}

// Also nulls attack, so the caller must read anything it needs from the record first.
void Player::ClearAttackBox() {
    attack = nullptr;
    if (!attackRect) return;
    attackRect->SetSprite(&Sprites::sNone);
    attackRect->damaged.clear();
    attackRect->knockbackX = attackRect->knockbackY = 0;
    attackRect->SetAttack(nullptr, 0);
}

// The speed limits are restored only if a charge was running, since UpdateCharge lowers them while
// charging.
void Player::StopCharging() {
    if (charging) {
        xSpeedLimit = Rec(23);
        ySpeedLimit = Rec(24);
    }
    charging = 0;
    jitterX = jitterY = 0;
    chargeGlow = 0;
    if (chargeSoundStarted && sndChargeLoop >= 0) SoundManager::StopSound(sndChargeLoop);
    chargeSoundStarted = 0;
    chargeRumbleDone = 0;
}

void Player::ClearCharge() {
    chargeAmount = 0;
    chargeEase[0] = chargeEase[1] = chargeEase[2] = 0;
    chargeScale = 0;
    chargeGlow = 0;
}

// Codes: 0 neutral, 1 left, 2 right, 3 up, 4 down, 5 side with up, 6 side with down; e.g. right
// with up gives 5.
int Player::GetThrowDirection() {
    // Only a held ball is thrown by direction; left and right together keep the last one.
    if (!heldBall || !(heldBall->kind & kKindBall)) return throwDirection;
    const bool down = downHeld || Buffered(kRingDownPressed) > 0;
    if (!leftHeld && !rightHeld)
        throwDirection = down ? 4 : upHeld ? 3 : 0;
    else if (leftHeld != rightHeld)
        throwDirection = upHeld ? 5 : downHeld ? 6 : rightHeld ? 2 : 1;
    return throwDirection;
}

// Moves the boxes with the fighter and wraps the phase index into each box sprite's frame count.
void Player::SyncHitboxes() {
    if (hitRect) {
        hitRect->xscale = xscale;
        hitRect->yscale = yscale;
        hitRect->imageIndex = ReduceIndex(imageIndex, hitRect->GetSprite());
        hitRect->x = x;
        hitRect->y = y;
    }
    if (attackRect) {
        AttackRect* box = attackRect;
        box->xscale = xscale;
        box->imageIndex = ReduceIndex(imageIndex, box->GetSprite());
        box->x = x;
        box->y = y;
        // Up to three phases at which the box may hit again; each is used once and then set to -1.
        int* values[3] = {&box->hitValue47, &box->hitValue48, &box->hitValue49};
        for (int k = 0; k < 3; ++k) {
            if (*values[k] <= 0) continue;
            // Fires only on a whole phase: imageIndex 3.0 with a value of 3 matches, 3.5 does not.
            if (static_cast<int>(imageIndex) == *values[k] && imageIndex == std::floor(imageIndex)) {
                box->damaged.clear();
                *values[k] = -1;
                if (comboChained) {
                    if (chainedTo && chainedTo->attackRect) chainedTo->attackRect->damaged.clear();
                    comboChained = 0;
                }
                box->colour = k == 1 ? Colors::White : kBlack;
                swingFlash = k == 0 ? 7.0f : k == 1 ? 3.0f : 1.0f;
                if (character == SARI && IsAttackSlot(attack, Attacks::kMeteorAttack))
                    SoundManager::PlaySound(attackSound);
            }
            // Only the first positive value is examined per call, so the three fire in order.
            break;
        }
    }
    if (throwRect && params) {
        throwRect->x = x + params->throwBox.left;
        throwRect->y = y + params->throwBox.top;
    }
}

void Player::EnterAttackNow() {
    previousState = state;
    state = ATTACK;
    PlayerEnterState(ATTACK);
}

// Runs each frame. An attack press outside ATTACK, CLASH or HITLAGGED starts a charge. Releasing
// below full gives the ordinary attack, and reaching full fires the charged one.
void Player::UpdateCharge() {
    if (!charging) {
        chargeAmount = 0;
        const bool press = attackPressed || Buffered(kRingAttackPressed) > 0;
        if (!press || state == ATTACK || state == CLASH || state == HITLAGGED) {
            // A taunt with no attack press goes straight to ATTACK, where GetAttackID picks the
            // taunt.
            if (!press && tauntHeld) RequestState(ATTACK);
            return;
        }
        charging = 1;
        ClearCharge();
        // Each charge's white blinking starts from its own beginning.
        flashTimer = 0;
        // The charge takes the press: it is not left in the buffer to start another.
        ScrClearBuffer(kBufferAttackPressed);
        throwCharge = heldBall ? 1 : 0;
        fullCharge = heldBall ? Rec(35) : Rec(34);
        // Kept at 1 or more because it divides p below.
        if (fullCharge < 1) fullCharge = 1;
        chargeSoundStarted = 0;
        chargeRumbleDone = 0;
    }
    // Released: an ordinary attack below full, the charged one at full.
    if (!attackHeld || attackReleased) {
        const bool full = chargeAmount >= fullCharge;
        StopCharging();
        if (full)
            EnterChargedAttack();
        else
            RequestState(ATTACK);
        return;
    }
    // Capped at one past full.
    chargeAmount = std::min(chargeAmount + 1, fullCharge + 1);
    const float p = (chargeAmount - fullCharge) / fullCharge;
    // At full p is 0, so each limit sits 800 below its record value, never below 0.
    xSpeedLimit = std::max(0.0f, Rec(23) - 800 * Cube(p + 1));
    ySpeedLimit = std::max(0.0f, Rec(24) - 800 * Cube(p + 1));
    chargeScale = p + 1.1f;
    chargeEase[0] = EaseOutQuart(chargeAmount, 0, 1, fullCharge + 1);
    chargeEase[1] = EaseOutQuad(chargeAmount, 0, 1, fullCharge + 1);
    chargeEase[2] = EaseInOutCubic(chargeAmount, 0, 1, fullCharge + 1);
    // The charge loop sound starts once the charge passes an eighth of full.
    if (!chargeSoundStarted && chargeAmount > fullCharge / 8) {
        if (sndChargeLoop >= 0) SoundManager::PlaySound(sndChargeLoop);
        chargeSoundStarted = 1;
    }
    // One rumble 30 frames before full, never for a ball.
    if (!chargeRumbleDone && chargeAmount >= fullCharge - 30 && !isBall) {
        if (gamepad) gamepad->Shake(Gamepad::kShakeStep);
        chargeRumbleDone = 1;
    }
    // In the last 15 frames the sprite shakes by -12 to 11 across and -3 to 2 down, and glows in
    // the last 3.
    if (chargeAmount >= fullCharge - 15) {
        jitterX = static_cast<int>(brisvel::rand() % 24) - 12;
        jitterY = static_cast<int>(brisvel::rand() % 6) - 3;
        if (chargeAmount >= fullCharge - 3) chargeGlow += 0.333f;
    } else {
        jitterX = jitterY = 0;
        chargeGlow = 0;
    }
    if (chargeAmount >= fullCharge) {
        // Full while still held: the charged attack fires by itself after a short freeze.
        static const SpriteInfo* const goal = FindSprite("sGoal");
        if (goal) SpawnEffect(FX::kPlain, goal, x, y + 64, 1, 1, 1, colour, 0);
        dotPulse = 0;
        freezeTimer = 10;
        active = 0;
        chargeTimers[0] = -30;
        chargeTimers[1] = 9;
        ShakeView(16, 66);
        if (gamepad) gamepad->Shake(Gamepad::kShakeMedium);
        StopCharging();
        EnterChargedAttack();
    }
}

void Player::EnterChargedAttack() {
    // A throw charged with the ball keeps its throw: the entry sees the throw charge.
    charging = throwCharge;
    EnterAttackNow();
    charging = 0;
}

// Each thrust is applied once, on its start frame if that is before its end, and zeroed once the
// end has passed; 0 and -1 mean no thrust.
void Player::UpdateAttack() {
    if (thrustX != 0 && thrustX != -1) {
        if (attackFrame == thrustXStart && attackFrame < thrustXEnd)
            xVel = static_cast<float>(facing * thrustX);
        else if (thrustXEnd >= 0 && attackFrame > thrustXEnd)
            thrustX = 0;
    }
    if (thrustY != 0 && thrustY != -1) {
        if (attackFrame == thrustYStart && attackFrame < thrustYEnd)
            yVel = static_cast<float>(thrustY);
        else if (thrustYEnd >= 0 && attackFrame > thrustYEnd)
            thrustY = 0;
    }
}

// In CLASH, clashRecovery counts down; once it reaches 0 the fighter goes back to ATTACK.
void Player::UpdateClash() {
    if (state != CLASH) return;
    if (clashRecovery > 0) --clashRecovery;
    // A negative clashCancelPre is waited out before any cancel is allowed.
    if (clashCancelPre < 0) {
        ++clashCancelPre;
    } else if (cancelDelay >= 1 && CheckCancel()) {
        SoundManager::PlaySound(26);
        if (!comboHit && lastAttacker && lastAttacker->attackRect) lastAttacker->attackRect->damaged.clear();
        // A jump or shoulder cancel has left CLASH, so stop; a combo cancel stays in CLASH and
        // falls through.
        if (state != CLASH) return;
    }
    if (clashRecovery <= 0) {
        state = ATTACK;
        // The Sari air charge returns to its dash posture after the clash.
        if (character == SARI && IsAttackSlot(attack, Attacks::kChargeAirAttack)) moveState = DASHING;
    }
}

}  // namespace Drossifax
