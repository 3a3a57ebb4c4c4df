// The fighter's per-frame step (timers, requests, the state machine and what follows it:
// dashes, stun, steering), its alarms and its end step.
#include <algorithm>
#include <cmath>

#include "DrxSprites.h"
#include "Social.h"
#include "brisvel/util/Random.h"
#include "games/Drossifax/Ball.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/FX.h"
#include "games/Drossifax/Gamepad.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Props.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Settings.h"
#include "games/Drossifax/SoundManager.h"

namespace Drossifax {

using namespace Constants;

namespace {
// A random whole number from lo to hi, both included.
int RandomIn(int lo, int hi) { return lo + brisvel::rand() % (hi - lo + 1); }
}  // namespace

// Does nothing; the fighter's frame work in this file runs through PlayerStep, UpdateAlarms and
// EndStep.
void Player::Process() {}

void Player::UpdateAlarms() {
    if (TickAlarm(freezeTimer)) PlayerRecover();
    // TickAlarm runs before the isBall test, so catchDelay counts down even for the ball; only the
    // follow-up is skipped for it.
    if (TickAlarm(catchDelay) && !isBall) {
        RegainCatch();
        // A finished throw's box carries the ball no longer: later hits knock back again.
        if (attackRect) attackRect->carriesBall = 0;
    }
}

void Player::EndJump() {
    if (isBall) return;
    yAcc = 0;
    yVel /= 2;
    jumpSprite = SpriteSlot(13);
    moveState = FALLING;
    // Each jump already used adds 40% to the Rec(2) part: with jumpsUsed 0 the timer is Rec(2) +
    // 1, and with jumpsUsed 1 it is 1.4 × Rec(2) + 1.
    jumpRiseTimer = (jumpsUsed * 0.4f + 1) * Rec(2) + 1;
    jumpReleasedFlag = 1;
    grav = Rec(3);
}

// Counts down the timers tied to the current state and leaves that state when they run out.
// PlayerStep runs it before gathering the frame's requests and before StateMachine.
void Player::PerStateTimers() {
    switch (state) {
        case LANDED:
            landingLag -= 1;
            // During the part of a tumble landing's lag above 12 frames the fighter shakes
            // sideways; RandomIn(-8, 7) is -8 + rand() % 16.
            if (tumbleLanding && landingLag > 12) jitterX = RandomIn(-8, 7);
            if (landingLag <= 0) {
                jitterX = 0;
                // Once the lag is over, the next state is chosen from ground contact and the down
                // button. Only the two ground states reset the collision bounds, and they fall
                // back to zero bounds when there are no params.
                if (!OnGround()) {
                    state = JUMPING;
                } else if (downHeld) {
                    state = DUCKING;
                    SetCollisionBounds(params ? params->ducking : Bounds{0, 0, 0, 0});
                } else {
                    state = STANDING;
                    SetCollisionBounds(params ? params->standing : Bounds{0, 0, 0, 0});
                }
                CharacterSprite();
                tumble = 0;
            }
            break;
        case HELPLESS:
            drawn = 1;
            // helplessEnd is set by PostMachine when a dash ends, so helplessness lasts Rec(12)
            // frames. State and moveState then both become STANDING or JUMPING.
            if (frameCounter > helplessEnd) {
                state = moveState = OnGround() ? STANDING : JUMPING;
                facingLock = 0;
                // An attack held through the helpless time becomes a fresh press, so it fires as
                // soon as control returns.
                if (attackHeld) attackPressed = 1;
            }
            break;
        case FASTFALLING:
            // The drop only begins once the animation passes frame 2. Holding the ball gives 0.5 ×
            // Rec(22) instead of 0.8 × Rec(22), and the afterimages run for 18 frames, starting 4
            // frames in.
            if (imageIndex > 2) {
                imageIndex = 0;
                yVel = Rec(22) * (heldBall ? 0.5f : 0.8f);
                jumpRiseTimer = 0;
                SoundManager::PlaySound(17);
                afterOn = 1;
                afterEnd = frameCounter + 18;
                afterNext = frameCounter + 4;
                SpawnEffect(FX::kPlain, &Sprites::sFFDust, x, y + cbBottom, 0.2f, 4, 4, colour, 0);
            }
            break;
        case PREJUMPING:
            // A jump release at any moment of the squat is latched, so the take-off below is still
            // marked as released.
            if (jumpReleased || jumpReleasedNow) jumpSquatRelease = 1;
            preJumpTimer -= 1;
            if (preJumpTimer <= 0) {
                previousState = PREJUMPING;
                // Exactly one of left or right held gives LEAPING; both held or neither gives
                // JUMPING.
                state = (leftHeld != rightHeld) ? LEAPING : JUMPING;
                PlayerEnterState(state);
                if (jumpSquatRelease) jumpReleasedFlag = 1;
            }
            break;
        case WALLHUG:
            wallHugValue += 1;
            Recharge(0.3f);
            // The first 4 frames of a hug ignore input. After that, any direction, jump or
            // shoulder press leaves the wall through DUCKING.
            if (wallHugValue > 4 &&
                (leftPressed || rightPressed || downPressed || jumpPressed || shoulder1Pressed || shoulder2Pressed)) {
                RequestState(DUCKING);
                ScrClearBuffer(kBufferShoulders);
            }
            break;
        case GETTINGUP:
        case ROLLING: {
            if (state == GETTINGUP) {
                imageSpeed = params ? params->gettingUpImageSpeed : imageSpeed;
            } else if (!OnGround()) {
                slide = 100;
                if (leftHeld) xAcc -= 100;
                if (rightHeld) xAcc += 100;
            }
            const SpriteInfo* s = GetSprite();
            const int frames = s ? s->frameCount : 1;
            // Sideways rolls (rollDir ±1) end two frames before the sprite's end and other rolls
            // and get-ups end one frame before, never below 0. With 8 frames a sideways roll ends
            // at imageIndex 6 and the others at 7. With no sprite both end at once.
            const bool sideways = state == ROLLING && (rollDir == 1 || rollDir == -1);
            const float last = static_cast<float>(std::max(frames - (sideways ? 2 : 1), 0));
            if (imageIndex >= last) {
                state = OnGround() ? STANDING : JUMPING;
                imageSpeed = 0.25f;
                // Directional presses buffered during the roll or get-up are dropped here.
                ScrClearBuffer(kBufferLeftPressed);
                ScrClearBuffer(kBufferRightPressed);
                ScrClearBuffer(kBufferUpPressed);
                if (attackHeld) attackPressed = 1;
            }
            break;
        }
        case KNOCKED_DOWN:
            rollDir = 0;
            getUpTimer += 1;
            // The fighter stays down until getUpTimer has counted up to 0. A held direction then
            // turns the get-up into a roll: right only when right alone is held, otherwise left,
            // including when both are held.
            if (getUpTimer >= 0) {
                previousState = KNOCKED_DOWN;
                if (leftHeld || rightHeld) {
                    rollDir = (rightHeld && !leftHeld) ? 1 : -1;
                    state = ROLLING;
                } else {
                    state = GETTINGUP;
                }
                imageIndex = 0;
                PlayerEnterState(state);
                CharacterSprite();
                yVel = 0;
            }
            break;
        case CLASH: UpdateClash(); break;
        case ATTACK: UpdateAttack(); break;
        default: break;
    }
}

// Cancels an airborne tumble over water into a roll. Each condition must hold: the room has a
// water fill, the fighter is TUMBLING, it is lower than 256 above the fill's top, a jump is
// buffered, a jump is still spare, and water lies 8 below. The cancel costs one jump.
void Player::WaterTech() {
    if (!room || !room->waterFill || state != TUMBLING) return;
    if (!(y > room->waterFill->y - 256)) return;
    // With maxJumps 2 this passes only while jumpsUsed is 0.
    if (ringCounts[kRingJumpFiltered] <= 0 || jumpsUsed + 1 >= maxJumps) return;
    if (!InstancePlace(x, y + 8, kKindWater)) return;
    ++jumpsUsed;
    SoundManager::PlaySoundRandom(6, 7);
    const SpriteInfo* body = GetSprite();
    const float h = body ? body->height * yscale : 0;
    // Two puffs move apart: the first goes left on frame 1 and the second goes right on frame 0,
    // both at a depth 10 below the fighter's.
    for (int k = 0; k < 2; ++k) {
        FX* fx = SpawnEffect(FX::kDust, &Sprites::sShot, x - 8, y + h - 16, 0.25f, 2, 2, Colors::White,
                             k == 0 ? -4.0f : 4.0f);
        if (fx) {
            fx->imageIndex = k == 0 ? 1.0f : 0.0f;
            fx->depth = depth - 10;
        }
    }
    room->waterFill->Splash(x, y, -12, 12, 32, 48, 12);
    moveState = FALLING;
    downHeld = downPressed = 0;
    ScrClearBuffer(kBufferDownPressed);
    yVel = yAcc = 0;
    hitDamage = 0;
    cancelDone = whiteOverlay = clashFlag = tumbleCancellable = 0;
    RestartStunCount(0);
    previousState = state;
    // rollDir 3 is neither 1 nor -1, so PerStateTimers treats this roll as not sideways and lets
    // it run to one frame before the sprite's end.
    rollDir = 3;
    state = ROLLING;
    PlayerEnterState(ROLLING);
    imageSpeed = 0.2f;
    yVel *= 0.8f;
}

// Steps the fighter once per frame in a fixed order: collisions, counters, PerStateTimers,
// WaterTech and charge, then requests (jump, landing, fast fall, fall, dash or roll) around
// RunControl and ApplyGravity, then StateMachine, then PostMachine. Requests are all gathered
// before StateMachine handles them.
void Player::PlayerStep() {
    if (!active) {
        // An inactive fighter only shakes (x from -16 to 15, y from -4 to 3) and aims when
        // hitlagged; frameCounter does not advance.
        if (jitter) {
            jitterX = RandomIn(-16, 15);
            jitterY = RandomIn(-4, 3);
        }
        if (state == HITLAGGED) HitLagAim();
        return;
    }
    GetCollisions();
    // A hit late in a long stun holds cancelling back until this has counted up to 1.
    if (cancelDelay < 1) ++cancelDelay;

    // Time in the air while the match runs.
    GameStateManager* match = GameStateManager::m_Instance;
    if (!OnGround() && state != WALLHUG) {
        // airTime counts only while a match is playing, because of the short-circuit, and a paused
        // match neither counts nor resets it. After 1800 straight frames off the ground, not
        // counting wall hugs, the pad's controller unlocks the achievement and the count restarts.
        if (match && match->playing && ++airTime > 1800) {
            if (gamepad && gamepad->controller >= 0)
                Common::Achievements::UnlockAchievement(Common::Achievements::kAchievement11, gamepad->controller);
            airTime = 0;
        }
    } else {
        airTime = 0;
    }

    PerStateTimers();
    WaterTech();
    // The timer climbs only while it is at or below 0. The step from 0 to 1 swaps the jump sprite,
    // for example -1 → 0 gives no swap and 0 → 1 gives the swap. From then on it stays positive,
    // which allows the air jump requested just below.
    if (risingSpriteTimer <= 0 && ++risingSpriteTimer > 0) jumpSprite = SpriteSlot(13);
    UpdateCharge();

    // The frame's requests.
    if ((jumpPressed || ringCounts[kRingJumpFiltered] > 0) && state != LANDED && jumpsUsed + 1 < maxJumps &&
        (OnGround() || risingSpriteTimer > 0))
        RequestState(JUMPING);
    // Touching ground while falling lands the fighter. An attack with a negative landEnd keeps
    // going and only grounds the movement. Any other attack ends, and its landEnd becomes the
    // landing lag; with no attack that lag is 0.
    if (OnGround() && moveState == FALLING && state != WALLHUG) {
        if (state == ATTACK) {
            const int landEnd = attack ? attack->landEnd : 0;
            if (attack && landEnd < 0) {
                yVel = 0;
                moveState = STANDING;
            } else {
                PlayerExitAttack();
                landingLagOverride = static_cast<float>(landEnd);
                RequestState(LANDED);
            }
        } else {
            RequestState(LANDED);
            // A clash stays in place, so only its movement is grounded.
            if (state == CLASH) moveState = STANDING;
        }
    }
    if (!OnGround() && !charging && (downPressed || ringCounts[kRingDownPressed] > 0) && !leftHeld && !rightHeld)
        RequestState(FASTFALLING);
    RunControl();
    ApplyGravity();
    // Recharging happens only on the ground and outside the stun, landing, get-up and roll states,
    // at 0.4 per frame with the ball and 0.6 per frame without.
    if (OnGround() && state != KNOCKED_DOWN && state != CLASH && state != TUMBLING && state != HITSTUNNED &&
        state != LANDED && state != GETTINGUP && state != ROLLING)
        Recharge(heldBall ? 0.4f : 0.6f);
    // Walking off a ledge, or passing the apex of a jump (yVel > 0 points down), turns into
    // falling.
    if (!OnGround() && (moveState == STANDING || moveState == RUNNING || (moveState == JUMPING && yVel > 0))) {
        RequestState(FALLING);
        moveState = FALLING;
        jumpRiseTimer = 0;
    }
    const bool dashState = state == DASHING || state == AIRDASHING || state == PREDASHING;
    const bool shoulder = shoulder1Pressed || shoulder2Pressed || ringCounts[kRingShoulder1] > 0 ||
                          ringCounts[kRingShoulder2] > 0;
    // A shoulder press, fresh or buffered, dashes in the air and rolls on the ground. A held
    // direction wins, with left before right. In the air with no direction held, shoulder 2 means
    // right and shoulder 1 means left. On the ground with no direction held the roll is 0, which
    // is not sideways.
    if (!dashState && state != ATTACK && state != KNOCKED_DOWN && !charging && shoulder) {
        const bool right = shoulder2Pressed || ringCounts[kRingShoulder2] > 0;
        if (!OnGround()) {
            dashDir = leftHeld ? -1 : rightHeld ? 1 : right ? 1 : -1;
            RequestState(PREDASHING);
        } else {
            rollDir = leftHeld ? -1 : rightHeld ? 1 : 0;
            RequestState(ROLLING);
        }
    }

    StateMachine();
    PostMachine();
    frameCounter += 1;
}

// Runs after StateMachine on the state it settled on: dash motion and its end, slide dust, the
// pre-dash countdown, stun, wall pinning and steering of grabbed fighters.
void Player::PostMachine() {
    // Dashes.
    if (state == DASHING || state == AIRDASHING) {
        if (!attackHeld) ClearCharge();
        // Only SARI can catch a wall mid-dash in the air. wallSide points away from the wall, so a
        // right wall gives -1.
        if (character == SARI && !OnGround() && (onLeftWall || onRightWall)) {
            drawn = 1;
            RequestState(WALLHUG);
            facingLock = 0;
            wallSide = onRightWall ? -1 : 1;
        } else {
            // While dashValue is negative the push runs along dashDir and shrinks as dashValue
            // counts up. For example, dashValue -10 with dashDir 1 gives xAcc = 0.5 ×
            // dashField[1]. Once dashValue is positive the dash ends in HELPLESS for Rec(12)
            // frames.
            xAcc = -dashValue * 0.05f * dashField[1] * static_cast<float>(dashDir);
            if (dashValue > 0) {
                state = HELPLESS;
                moveState = OnGround() ? STANDING : FALLING;
                afterOn = 0;
                facingLock = 0;
                helplessEnd = frameCounter + static_cast<int>(Rec(12));
            } else {
                dashValue += 1;
            }
        }
    }

    // Dust behind a fast slide.
    if (OnGround() && std::fabs(xVel) > 300 && state != RUNNING && state != ROLLING && frameCounter % 6 == 0) {
        const float dir = xVel > 0 ? 1.0f : -1.0f;
        FX* fx = SpawnEffect(FX::kPlain, &Sprites::sDashDust, x - 32 * dir, y + cbBottom, 0.2f, 2.0f * facing, 2,
                             Colors::White, -2.5f * dir);
        if (fx) fx->vspeed = -0.25f;
    }

    if (state == PREDASHING) {
        preDashTimer -= 1;
        if (preDashTimer <= 0) {
            RequestState(OnGround() ? DASHING : AIRDASHING);
            // The drag jumps straight to its target as the dash starts.
            dragCurrent = dragTarget;
            if (character != SARI)
                SpawnEffect(FX::kPlain, &Sprites::sDashDust, x - 32.0f * facing, y + cbBottom, 0.2f, 4.0f * facing,
                            4, Colors::White, -2.5f * facing);
        }
    }

    if (state == TUMBLING || state == HITSTUNNED) UpdateStun();

    if (state == WALLHUG) {
        facing = wallSide != 0 ? wallSide : facing;
        xVel = yVel = xAcc = yAcc = 0;
    }

    // Steering the fighters an attack caught.
    if (steeringCounter < 1) {
        const Attacks::AttackInfo* a = attack;
        const float sx = a ? 3 * a->steerX : 0, sy = a ? 3 * a->steerY : 0;
        for (int i = 0; i < grabHitCount; ++i) {
            Player* v = grabHits[i];
            if (!v) continue;
            if (leftHeld) v->xAcc -= sx;
            if (rightHeld) v->xAcc += sx;
            const float vertical = upHeld ? -sy : downHeld ? sy : 0;
            v->yAcc += vertical;
            if (!(Ball::Bouncing(v) && !(v->xVel < v->yVel))) v->yAcc += vertical;
        }
        steeringCounter += 1;
        if (steeringCounter >= 1) {
            for (Player*& p : grabHits) p = nullptr;
            grabHitCount = 0;
        }
    }
}

// hitDamage counts the stun frames left and loses 1 per call. At 0 or below, the stun ends in
// LANDED, STANDING or JUMPING.
void Player::UpdateStun() {
    if (hitDamage <= 0) {
        // Read before ResetHitStun so the choice below uses the stun's own landing flag.
        const bool landedFromTumble = tumbleLanding != 0;
        ResetHitStun();
        canCatch = 1;
        previousState = state;
        if (landedFromTumble && OnGround()) {
            // The table refuses LANDED from a stun, so the landing is entered here.
            tumbleLanding = 1;
            imageSpeed = 0;
            state = LANDED;
            PlayerEnterState(LANDED);
        } else {
            state = OnGround() ? STANDING : JUMPING;
        }
        RequestState(STANDING);
        stunCounter += 1;
        return;
    }
    // Long stuns (more than 8 frames) and hitstun mark 80 and 100 frames of stun once each. At 100
    // the afterimages are set to run for 99999 frames.
    if (hitDamage > 8 || state == HITSTUNNED) {
        const bool past80 = stunCounter > 80, past100 = stunCounter > 100;
        if (past80 && !pulseShown80) {
            pulseShown80 = 1;
            SpawnEffect(FX::kPlain, &Sprites::sPulse, x, y + 128, 0.5f, 6, 6, colour, 0);
        }
        if (past100 && !sparkShown100) {
            sparkShown100 = 1;
            SpawnEffect(FX::kPlain, &Sprites::sClashSpark, x, y + 64, 0.5f, 2, 2, Colors::White, 0);
            afterOn = 1;
            afterEnd = frameCounter + 99999;
            afterNext = frameCounter + afterSpacing;
            clashFlag = 1;
        }
        // From 80 frames on, once cancelDelay has reached 1, a cancel is tried. A cancel on a
        // combo hit sets hitDamage to -1, so the stun ends on the next call. Any other cancel
        // resets the stun at once.
        if (past80 && cancelDelay >= 1) {
            const bool wasComboHit = comboHit != 0;
            comboHit = cancelAllowed = 0;
            if (CheckCancel()) {
                SoundManager::PlaySound(26);
                if (wasComboHit) {
                    hitDamage = -1;
                } else {
                    SoundManager::PlaySoundRandom(6, 7);
                    ResetHitStun();
                    afterOn = 0;
                    FX* fx = SpawnEffect(FX::kPlain, &Sprites::sCancelSpark, x, y + 64, 0.25f,
                                         static_cast<float>(facing), 1, Colors::White, 0);
                    if (fx) fx->angle = 90;
                }
            }
        }
    } else if (state == TUMBLING) {
        tumbleBounce = 1;
        afterOn = 0;
        clashFlag = 0;
    }

    hitDamage -= 1;
    if (hitDamage > 8 && (std::fabs(xVel) > 800 || std::fabs(yVel) > 800)) {
        // Dust is spaced by speed: at xVel 1000 and yVel 0 a puff needs more than 1000 × 0.05 +
        // 150 = 200 of travel since the last one.
        const float travelled = std::hypot(x - lastDustX, y - lastDustY);
        if (travelled > (std::fabs(xVel) + std::fabs(yVel)) * 0.05f + 150) {
            SpawnEffect(FX::kPlain, &Sprites::sFFDust, x, y + 64, 0.125f, 3, 3, SlotBlend(slot, 0), 0);
            lastDustX = x;
            lastDustY = y;
        }
    }
    stunCounter += 1;
    // Directional influence starts on the 5th stun frame.
    if (stunCounter >= 5) DoDI();

    if (!OnGround()) return;
    const bool techPress = ringCounts[kRingJumpFiltered] > 0 || ringCounts[kRingShoulder1] > 0 ||
                           ringCounts[kRingShoulder2] > 0;
    // After more than 40 frames of stun, a buffered jump or shoulder press on the ground techs the
    // fighter straight into LANDED.
    if (stunCounter > 40 && techPress) {
        SoundManager::PlaySoundRandom(6, 7);
        for (int k = 0; k < 2; ++k)
            SpawnEffect(FX::kDust, &Sprites::sShot, x, y + cbBottom - 8, 0.25f, 2, 2, Colors::White,
                        k == 0 ? -4.0f : 4.0f);
        tumbleLanding = 1;
        hitDamage = 0;
        RestartStunCount(-1);
        jumpPressed = jumpHeld = jumpPressedNow = 0;
        ScrClearBuffer(kBufferJumpFiltered);
        yVel = yAcc = 0;
        previousState = state;
        state = LANDED;
        PlayerEnterState(LANDED);
    } else if (yVel < 0 || yVel >= 180 || stunCounter <= 48) {
        if (yVel > 0 && !tumbleLanding) {
            yVel *= -0.25f;
            if (std::fabs(yVel) > 100) SoundManager::PlaySound(5);
        }
    } else {
        previousState = state;
        state = KNOCKED_DOWN;
        PlayerEnterState(KNOCKED_DOWN);
        moveState = STANDING;
        yVel = 0;
        hitDamage = std::min(hitDamage * 1.1f, 210.0f);
    }
}

// Advances the afterimage trail, the orbiting dots and the clock value once per frame, then calls
// DrawPrep.
void Player::EndStep() {
    GameStateManager* match = GameStateManager::m_Instance;
    timeValue = timeOffset + (match ? static_cast<float>(match->clock) : 0);
    if (afterOn || afterHeld) {
        // Each trail fades by 0.075 per frame and is removed at 0. New ones come only on the frame
        // afterNext, and the oldest is dropped beyond afterLength.
        for (TrailData& t : trails) t.alpha -= 0.075f;
        trails.erase(std::remove_if(trails.begin(), trails.end(), [](const TrailData& t) { return t.alpha <= 0; }),
                     trails.end());
        if (frameCounter == afterNext) {
            trails.push_back({x, y, afterAlpha, imageIndex, GetSprite(), xscale});
            if (static_cast<int>(trails.size()) > afterLength) trails.erase(trails.begin());
            // Another trail is scheduled only while within afterEnd, or while afterHeld is set.
            if (frameCounter <= afterEnd || afterHeld) afterNext = frameCounter + afterSpacing;
        }
        if (frameCounter > afterEnd && !afterHeld) afterOn = 0;
    }
    // Idle dots spin by sideSign and the pulse decays by 10% per frame. Jitter reverses the spin.
    // Charging instead drains the pulse by 0.333 per frame, down to a floor of -50.
    if (!jitter && !charging) {
        dotAngle += sideSign * dotSpin;
        dotPulse *= 0.9f;
    } else if (charging) {
        dotPulse -= 0.333f;
    } else {
        dotAngle -= sideSign * dotSpin;
        dotPulse *= 0.95f;
    }
    dotPulse = std::max(dotPulse, -50.0f);
    if (dotFlash > 0) dotFlash -= 0.05f;
    // Above Rec(37), the spin loses 10% per frame until it is back at or below that value.
    if (dotSpin > Rec(37)) dotSpin *= 0.9f;
    DrawPrep();
}

}  // namespace Drossifax
