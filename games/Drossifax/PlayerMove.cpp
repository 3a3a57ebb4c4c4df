// The fighter's movement: speeds from the frame's accelerations with drag and per-state
// caps, the pixel-by-pixel move against the room's solids, and the contact probes.
#include <algorithm>
#include <cmath>

#include "DrxSprites.h"
#include "games/Drossifax/Ball.h"
#include "games/Drossifax/DrxMath.h"
#include "games/Drossifax/FX.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/PlayerBounds.h"
#include "games/Drossifax/Props.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/SoundManager.h"

namespace Drossifax {

using namespace Constants;

namespace {
// Applies the lower bound first, so if lo were above hi the result would be hi.
float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
}  // namespace

// Turns the offsets cbLeft..cbBottom into a room-space box at the current x and y. Each probe
// below recomputes it first, because x and y may have changed since the last call.
void Player::CalculateCollisionBounds() {
    bbLeft = x + cbLeft;
    bbTop = y + cbTop;
    bbRight = x + cbRight;
    bbBottom = y + cbBottom;
    // A fighter may have dropped its push-apart box (the ball has none): only a box that
    // exists follows.
    if (bounds) {
        bounds->x = bbLeft;
        bounds->y = bbTop;
    }
}

// Returns the first solid, other than this object, met by a one-pixel line just outside the box on
// the given side, d pixels out, or null. The right and bottom edges are exclusive. With bbLeft 100
// and bbRight 132 the box covers columns 100..131, so a right probe with d 1 tests column 132 and
// a left probe tests 99.
GameObject* Player::ScrCollision(CollisionType side, float d) {
    if (!room) return nullptr;
    CalculateCollisionBounds();
    const float top = Round(bbTop), bottom = Round(bbBottom - 1);
    const float left = Round(bbLeft), right = Round(bbRight - 1);
    switch (side) {
        case kCollideLeft: return room->CollisionVLine(top, bottom, Round(bbLeft - d), kKindSolid, this);
        case kCollideRight: return room->CollisionVLine(top, bottom, Round(bbRight + d - 1), kKindSolid, this);
        case kCollideAbove: return room->CollisionHLine(left, right, Round(bbTop - d), kKindSolid, this);
        case kCollideBelow: return room->CollisionHLine(left, right, Round(bbBottom + d - 1), kKindSolid, this);
        // The corner probes test only the top row and the row above it, along the first half of a
        // span shifted 8 pixels to that side. With bbLeft 100 and bbRight 132, upper-left scans 92
        // to 107.5 and upper-right scans 108 to 124.5.
        case kCollideUpperLeft:
        case kCollideUpperRight: {
            const float from = side == kCollideUpperLeft ? Round(bbLeft - 8) : Round(bbLeft + 8);
            const float to = side == kCollideUpperLeft ? Round(bbRight - 9) : Round(bbRight + 9);
            const float mid = (from + to) / 2;
            GameObject* s = room->CollisionHLine(from, mid, top, kKindSolid, this);
            return s ? s : room->CollisionHLine(from, mid, top - 1, kKindSolid, this);
        }
    }
    // Reached only for a side the switch does not handle.
    return nullptr;
}

// A sideways probe that starts 5 pixels below the box's top, so a solid that reaches only those
// top rows does not count. Returns null for anything but left or right.
GameObject* Player::GetIdCollision(CollisionType side, float d) {
    if (!room || (side != kCollideLeft && side != kCollideRight)) return nullptr;
    CalculateCollisionBounds();
    const float top = Round(bbTop + 5), bottom = Round(bbBottom - 1);
    const float at = side == kCollideLeft ? Round(bbLeft - d) : Round(bbRight + d - 1);
    return room->CollisionVLine(top, bottom, at, kKindSolid, this);
}

// Rebuilds the four contact flags with one-pixel probes. It also zeroes downContact2 and
// downContact3, which the water check in ScrMovement reads.
void Player::GetCollisions() {
    onLeftWall = ScrCollision(kCollideLeft, 1) ? 1 : 0;
    onRightWall = ScrCollision(kCollideRight, 1) ? 1 : 0;
    onCeiling = ScrCollision(kCollideAbove, 1) ? 1 : 0;
    onGround = ScrCollision(kCollideBelow, 1) ? 1 : 0;
    downContact2 = downContact3 = 0;
}

// Fills a meter that gives back one used jump when it passes 1, faster the fewer jumps remain.
// With maxJumps 4 and jumpsUsed 3, one jump is left, so each call adds 0.75 * amount / 3. With
// amount 1 the meter reaches exactly 1.0 after four calls and refills on the fifth. The maxJumps >
// 0 test keeps the division defined. Once jumpsUsed reaches 0 the meter stops filling.
void Player::Recharge(float amount) {
    if (jumpsUsed > 0 && maxJumps > 0) {
        const float left = static_cast<float>(std::min(maxJumps - jumpsUsed, 6));
        rechargeMeter += ((1 - left / static_cast<float>(maxJumps)) * amount) / 3;
        if (rechargeMeter > 1) {
            --jumpsUsed;
            SoundManager::PlaySound(16);
            dotFlash = 0.9f;
            rechargeMeter = 0;
        }
    }
    // slide decays by 10 per call and stops at 0. liftReserve grows by 0.5 until it reaches 100.
    slide = std::max(0.0f, slide - 10);
    if (liftReserve < 100) liftReserve += 0.5f;
}

// dx and dy are in velocity units. A move covers floor(|d|/100)/2 pixels, taken one pixel at a
// time so that a solid stops it flush. With dx 700 the distance is 3.5, and the loop takes 4 steps
// because it runs while the covered distance is below 3.5. Any |dx| under 100 moves nothing.
void Player::MoveTo(float dx, float dy) {
    const bool tumbling = state == TUMBLING;
    // Sideways: a wall stops the move; a fighter thrown or attacking bounces off it.
    if (dx != 0) {
        const int dir = dx > 0 ? 1 : -1;
        const float dist = std::floor(std::fabs(dx) / 100) / 2;
        const float start = x;
        while (std::fabs(x - start) < dist) {
            // The wall is tested before each step, so the fighter ends touching it rather than
            // inside it.
            if (GetIdCollision(dir > 0 ? kCollideRight : kCollideLeft, 1)) {
                if (isBall) {
                    xVel = -xVel * 0.8f;
                    Ball::PlayBounceSound();
                } else if (state == TUMBLING || state == HITSTUNNED || state == ATTACK ||
                           (state == AIRDASHING && moveState == DASHING && character != SARI)) {
                    // Reverses a third of xVel, but at least 300 away from the wall. Moving right
                    // at 1200 gives -400; moving right at 600 gives -200, which becomes -300.
                    const float back = -(xVel / 3);
                    xVel = dir > 0 ? std::min(back, -300.0f) : std::max(back, 300.0f);
                    if (tumbling) wallBounce = 1;
                }
                // Any wall contact ends the sideways move, bounce or not.
                break;
            }
            x += static_cast<float>(dir);
        }
    }
    if (dy > 0) {
        const float dist = std::floor(dy / 100) / 2;
        const float start = y;
        while (y - start < dist) {
            // A downward move stops as soon as a solid lies one pixel under the box.
            if (ScrCollision(kCollideBelow, 1)) break;
            y += 1;
        }
    } else if (dy < 0) {
        const float dist = std::floor(-dy / 100) / 2;
        const float start = y;
        while (start - y < dist) {
            GameObject* s = ScrCollision(kCollideAbove, 1);
            if (s) {
                // A ledge's corner nudges the fighter past it, unless that side is blocked too.
                const bool toRight = s->x < x;
                if (ScrCollision(toRight ? kCollideUpperRight : kCollideUpperLeft, 0)) {
                    moveState = FALLING;
                    yVel *= -0.1f;
                    break;
                }
                // After the 24-pixel nudge and a 15% loss of vertical speed, the rise goes on; the
                // next step's probe uses the new x.
                x += toRight ? 24.0f : -24.0f;
                yVel *= 0.85f;
            }
            y -= 1;
        }
    }
    // The loops exit after moving without a fresh probe, so the box is synced to the final
    // position here.
    CalculateCollisionBounds();
}

// True while the attack's thrust on that axis is running. A thrust of -1 or 0 means none. The
// window covers frames from start up to, but not including, end, and a negative end leaves it
// open. With start 3 and end 8 the thrust runs on frames 3 to 7.
bool Player::ThrustActive(bool vertical) const {
    const int t = vertical ? thrustY : thrustX;
    const int from = vertical ? thrustYStart : thrustXStart;
    const int to = vertical ? thrustYEnd : thrustXEnd;
    return inAttack && t != -1 && t != 0 && attackFrame >= from && (to < 0 || attackFrame < to);
}

// Runs one frame of motion in this order: clamp the accelerations, fold them into the velocities,
// apply drag, cap the speeds, apply the water limit, snap tiny values to zero, move, then keep the
// fighter inside the room. Accelerations are cleared after use, so anything that adds to xAcc or
// yAcc must do so again before the next call.
void Player::ScrMovement() {
    if (!active) return;
    // Accelerations, clamped except for a thrown fighter in the dash posture.
    if (!(state == TUMBLING && moveState == DASHING)) {
        xAcc = Clamp(xAcc, -xAccLimit, xAccLimit);
        yAcc = Clamp(yAcc, -yAccLimit, yAccLimit);
    }
    // push is added and then halved each frame, so 40 adds 40, then 20, then 10, and so on.
    xVel += xAcc + push;
    push /= 2;
    yVel += yAcc;
    xAcc = yAcc = 0;

    // Drag.
    bool direct = false;
    if (inAttack) {
        dragTarget = attackDrag;
        // Eases the current drag a tenth of the way toward the target each frame: from 80 toward
        // 90 it becomes 81.
        dragCurrent += (dragTarget - dragCurrent) / 10;
    } else {
        dragTarget = (!OnGround() && !heldBall) ? Rec(14) : Rec(13);
        auto set = [&](float v) {
            dragTarget = dragCurrent = v;
            direct = true;
        };
        switch (state) {
            case DASHING:
            case ROLLING: set(Rec(17)); break;
            case AIRDASHING: set(Rec(18)); break;
            case DUCKING: set(Rec(15)); break;
            case TUMBLING:
            // A bouncing tumble uses drag 78; otherwise drag grows with slide, for example slide
            // 50 gives Rec(14) + 10, capped at 99.
            case HITSTUNNED: set(tumbleBounce ? 78.0f : std::min(slide / 5 + Rec(14), 99.0f)); break;
            case FALLINGHELPLESS:
                dragTarget = slide / 2 + Rec(16);
                dragCurrent += (dragTarget - dragCurrent) / 10;
                break;
            case CLASH:
                dragTarget = 0.9f * Rec(14);
                dragCurrent += (dragTarget - dragCurrent) / 10;
                break;
            default:
                if (state == HITPAUSE && isBall) set(78);
                else dragCurrent += (dragTarget - dragCurrent) / 10;
                break;
        }
    }
    // Drag is a percentage, capped at 100 so it can only slow the fighter. It is skipped while
    // leaping, prejumping or running, and on frames where air steering set noDrag, unless a state
    // fixed the drag directly. noDrag is cleared right after, so it covers a single frame.
    if (state != LEAPING && state != PREJUMPING && state != RUNNING && (!noDrag || direct))
        xVel *= std::min(dragCurrent, 100.0f) / 100;
    noDrag = 0;
    if (state != TUMBLING && state != HITSTUNNED) yVel *= ySpeedPercent / 100;
    // Outside a charge, the speed limit returns to Rec(23) every frame.
    if (!charging) xSpeedLimit = Rec(23);

    // Caps.
    const bool dashing = moveState == DASHING;
    // Each cap lets the upward speed reach 1.5 times the downward cap, wherever both are set. The
    // wide case triples the horizontal limit for thrusts, rolls and hit states.
    if (dashing) {
        xVel = Clamp(xVel, -dashSpeedLimit, dashSpeedLimit);
        if (heldBall) yVel = Clamp(yVel, -1.5f * Rec(27), Rec(27));
    } else if (heldBall) {
        if (state != ROLLING) xVel = Clamp(xVel, -Rec(26), Rec(26));
        yVel = Clamp(yVel, -1.5f * Rec(27), Rec(27));
    } else {
        if (state == LEAPING || state == PREJUMPING || state == RUNNING) {
            xVel = Clamp(xVel, -Rec(28), Rec(28));
        } else {
            const bool wide = ThrustActive(false) || state == ROLLING || state == TUMBLING || state == HITSTUNNED;
            const float lim = wide ? 3 * xSpeedLimit : xSpeedLimit;
            xVel = Clamp(xVel, -lim, lim);
        }
        if (state == FASTFALLING) {
            yVel = Clamp(yVel, -Rec(25), 1.25f * Rec(25));
        } else if (state == TUMBLING || state == HITSTUNNED || (ThrustActive(true) && !ordinaryAttack)) {
            yVel = Clamp(yVel, -3 * ySpeedLimit, 3 * ySpeedLimit);
        } else if (!inAttack) {
            yVel = Clamp(yVel, -2 * Rec(24), ySpeedLimit);
        }
    }

    // Near the water a fall slows.
    if (room && room->waterFill && y > room->waterFill->y - 64 && yVel > 0 && !downContact2 && !downContact3)
        yVel = std::min(yVel, Rec(24) / 2);

    // The snap makes the exact xVel == 0 test in RunControl meaningful.
    if (ApproximatelyZero(xVel)) xVel = 0;
    if (ApproximatelyZero(yVel)) yVel = 0;
    if (ApproximatelyZero(push)) push = 0;
    // Velocities are doubled here, so a move covers floor(2v/100)/2 pixels: v of 350 gives 3.5,
    // which the loop takes as 4 steps.
    MoveTo(2 * xVel, 2 * yVel);

    // The room's sides turn a fighter back.
    if (room) {
        // Clamps x to 0..width. Above 100, horizontal speed reverses at three quarters, so 400
        // becomes -300. A thrown or stunned fighter also throws a spark facing back into the room.
        const float w = static_cast<float>(room->width);
        const bool beyondRight = x > w, beyondLeft = x < 0;
        if (beyondRight || beyondLeft) {
            x = beyondRight ? w : 0;
            if (std::fabs(xVel) > 100) xVel *= -0.75f;
            if (state == TUMBLING || state == HITSTUNNED) {
                FX* fx = SpawnEffect(FX::kPlain, &Sprites::sHitSparkHeavy, x, y + 64, 0.3f,
                                     beyondRight ? -1.5f : 1.5f, 1.5f, Colors::White, 0);
                if (fx) fx->imageIndex = 3;
            }
            // The clamp moved x, so the box is synced again.
            CalculateCollisionBounds();
        }
    }
}

// ---------------------------------------------------------------- gravity and control

void Player::ApplyGravity() {
    // Adds gravity while jumping or falling, halved in a clash, except during the MONK's charged
    // air attack. grav is recomputed only at the end, so the amount added is the previous call's
    // value.
    const bool monkChargeAir = character == MONK && attack && attack == AttackSlot(Attacks::kChargeAirAttack);
    if (!monkChargeAir && (moveState == FALLING || moveState == JUMPING)) yAcc += state == CLASH ? grav / 2 : grav;
    if (moveState == JUMPING) {
        // The rise timer stops at (jumpsUsed * 0.4 + 1) * Rec(2), so later jumps ramp gravity up
        // for longer.
        if (jumpRiseTimer < (jumpsUsed * 0.4f + 1) * Rec(2)) jumpRiseTimer += 1;
        if (jumpReleasedNow || jumpReleased) jumpReleasedFlag = 1;
        // Once the jump is released and the minimum hold has passed, the fighter falls and half
        // its vertical speed is lost.
        if (jumpReleasedFlag && jumpRiseTimer > minJumpHold) {
            moveState = FALLING;
            yAcc = 0;
            yVel /= 2;
            jumpRiseTimer = 0;
        }
    }
    // During a rise, gravity grows with the timer. If Rec(2) were 10, a timer of 5 would give half
    // of Rec(3). The Rec(2) > 0 test keeps the division defined.
    grav = moveState == JUMPING && Rec(2) > 0 ? (jumpRiseTimer / Rec(2)) * Rec(3) : Rec(3);
}

void Player::RunControl() {
    const float control = heldBall ? Rec(31) : 1;
    const float run = (state == DUCKING || state == BLOCKING) ? 0 : Rec(32) * (heldBall ? 0.7f : 1);
    // Holding both directions counts as neither.
    const bool leftAlone = leftHeld && !rightHeld, rightAlone = rightHeld && !leftHeld;
    bool accelerated = false;

    if (inAttack) {
        // Steering during an attack.
        if (attack && attack->steering && state != CLASH) {
            // The first steered frame of each attack turns the fighter and locks its
            // facing; an attack that starts locked never turns.
            if (leftAlone) {
                if (!facingLock) {
                    facing = -1;
                    facingLock = 1;
                }
                // With facing -1 this adds -(0.3 * run + 0.2); if facing was locked at 1 earlier,
                // it adds -(0.3 * run - 0.2).
                xAcc -= 0.3f * run - 0.2f * facing;
            } else if (rightAlone) {
                if (!facingLock) {
                    facing = 1;
                    facingLock = 1;
                }
                xAcc += 0.3f * run + 0.2f * facing;
            }
        }
        if (attack && attack == AttackSlot(Attacks::kChargeAirAttack)) {
            if (character == MONK) {
                dragTarget = dragCurrent = Rec(14);
                if (imageIndex < 11) {
                    const bool down = downHeld && !upHeld && !jumpHeld;
                    const bool up = (upHeld || jumpHeld) && !downHeld;
                    // Pushing against the current motion pushes harder: 3 times run downward while
                    // rising, 2 times run sideways while moving the other way.
                    if (down) yAcc += yVel < 0 ? 3 * run : 0.9f * run;
                    else if (up) {
                        if (yVel <= 0) {
                            // Upward thrust from rest stops adding once yAcc is at or below -800.
                            if (yAcc > -800) yAcc -= 0.6f * run;
                        } else {
                            yAcc -= 3 * run;
                        }
                    }
                    if (rightAlone) xAcc += xVel < 0 ? 2 * run : run;
                    else if (leftAlone) xAcc -= xVel > 0 ? 2 * run : run;
                }
            } else if (character == SARI) {
                if (!OnGround()) {
                    // In the air the SARI's charged air attack gains 100 of downward speed per
                    // frame below 3000. On the ground, positive yVel decays by 100 per frame and
                    // anything else becomes 0.
                    if (state != CLASH && yVel < 3000) yAcc += 100;
                } else {
                    yVel = yVel <= 0 ? 0 : yVel - 100;
                }
            }
        }
    }

    const bool groundState = state == NONE || state == STANDING || state == RUNNING || state == DUCKING;
    if (OnGround() && groundState) {
        if (leftAlone || rightAlone) {
            const int dir = leftAlone ? -1 : 1;
            int& counter = leftAlone ? leftHoldCounter : rightHoldCounter;
            ++counter;
            // Acceleration applies only when facing the held way or standing still. Above 0.6 *
            // Rec(28) it drops to an eighth.
            if (facing == dir || xVel == 0) {
                const bool fast = dir < 0 ? xVel < -0.6f * Rec(28) : xVel > 0.6f * Rec(28);
                xAcc += dir * run * control * (fast ? 0.125f : 1);
                // Ducking and blocking have zero run, so they never count as accelerating.
                accelerated = run > 0;
            }
            if (!facingLock) facing = dir;
            RequestState(RUNNING);
            const int every = static_cast<int>(Rec(36));
            // A step sound plays every Rec(36) frames, alternating between two sounds by the step
            // counter's low bit. A negative first sound turns the steps off.
            if (every > 0 && frameCounter % every == 0 && sndRunStep[0] >= 0) {
                SoundManager::PlaySound(sndRunStep[runStepCounter & 1]);
                ++runStepCounter;
            }
        }
    }
    // These are requests only; PickRequest in StateMachine decides which one takes effect.
    if (OnGround() && groundState && !accelerated && !(leftAlone || rightAlone) && moveState != JUMPING)
        RequestState(downHeld ? DUCKING : STANDING);
    if (!leftAlone) leftHoldCounter = 0;
    if (!rightAlone) rightHoldCounter = 0;

    if (moveState == JUMPING || moveState == FALLING) {
        if (moveState == FALLING && (state == JUMPING || state == LEAPING || state == FALLING)) {
            jumpSprite = SpriteSlot(15);
        }
        // Air steering is refused in helpless, hit, tumble, roll and knockdown states. Steering
        // sets noDrag, so that frame's horizontal drag is skipped.
        const bool free = state != HELPLESS && state != HITPAUSED && state != TUMBLING && state != HITSTUNNED &&
                          state != ROLLING && state != KNOCKED_DOWN;
        if (free && (leftAlone || rightAlone)) {
            const int dir = leftAlone ? -1 : 1;
            if (!facingLock) {
                facing = dir;
                // During an air attack the first turn locks the facing.
                if (inAttack) facingLock = 1;
            }
            xAcc += dir * Rec(33) * control;
            noDrag = 1;
        }
    }
}

}  // namespace Drossifax
