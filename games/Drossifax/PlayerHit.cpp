// The fighter being hit and hitting: hit lag, knockback, damage and stun, directional
// influence, recovery from a freeze, aiming while frozen, and clashes.
#include <algorithm>
#include <cmath>

#include "DrxSprites.h"
#include "brisvel/util/Random.h"
#include "games/Drossifax/Ball.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/Camera.h"
#include "games/Drossifax/DrxMath.h"
#include "games/Drossifax/FX.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/PlayerFX.h"
#include "games/Drossifax/Gamepad.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/SoundManager.h"
#include "games/Drossifax/SpriteLookup.h"

namespace Drossifax {

using namespace Constants;

namespace {

// Zero and NaN both give 0.
int Sign(float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// A side's clash strength: its box's larger knockback, more for a heavy attack.
float ClashStrength(const Player* p) {
    // A box with knockback (300, -200) and damage 60 scores 300 + 300 = 600, over the 450 strong
    // mark of DoClash.
    const AttackRect* b = p->attackRect;
    if (!b) return 0;
    float s = std::max(std::fabs(b->knockbackX), std::fabs(b->knockbackY));
    if (b->damage >= 60) s += 300;
    return s;
}

}  // namespace

void Player::AddGrabHit(Player* p) {
    if (!p || p == this) return;
    // Ignores repeats; once kGrabHits are held, more are dropped.
    for (int i = 0; i < grabHitCount; ++i)
        if (grabHits[i] == p) return;
    if (grabHitCount < kGrabHits) grabHits[grabHitCount++] = p;
}

void Player::CheckHitSomeone() {
    if (!hitSomeone) return;
    // Consumed at once, so the hit lag starts once per hit.
    hitSomeone = 0;
    state = HITLAGGED;
    aimX = aimY = 0;
    catchDelay = 9;
    // -1 means no pause; CheckHitPause applies only a positive value.
    pendingHitPause = attackRect ? static_cast<float>(attackRect->hitValue41) : -1.0f;
    // SARI's neutral attack raises dust 100 behind.
    if (character == SARI && IsAttackSlot(attack, Attacks::kNeutralAttack)) {
        if (FX* fx = SpawnEffect(FX::kType1, &Sprites::sDashDust, x - 100.0f * facing, y + cbBottom, 0.1f,
                                 4.0f * facing, 4, Colors::White, 2.5f * facing))
            fx->vspeed = -0.25f;
    }
}

void Player::CheckHitPause() {
    if (pendingHitPause > 0) {
        freezeTimer = pendingHitPause;
        // Stays frozen until PlayerRecover sets active again.
        active = 0;
        pendingHitPause = -1;
    }
}

void Player::ShakeView(float steps, float amplitude) {
    GameStateManager* match = GameStateManager::m_Instance;
    if (match && match->camera) match->camera->Shake(steps, amplitude, amplitude);
}

void Player::RestartStunCount(int value) {
    stunCounter = value;
    // Re-arms the one-shot effects tied to stun counts 80 and 100.
    pulseShown80 = sparkShown100 = 0;
}

void Player::ResetHitStun() {
    hitDamage = 0;
    RestartStunCount(0);
    tumble = tumbleEntered = tumbleLanding = tumbleBounce = 0;
}

float Player::GetThisXKnockback(const Player* by) const {
    const AttackRect* box = by ? by->attackRect : nullptr;
    if (!box) return 0;
    // Sends the target away from the attacker: attacker at or left of it gives positive x.
    if (box->awayFlag) return box->knockbackX * (by->x <= x ? 1.0f : -1.0f);
    return box->knockbackX * by->facing;
}

void Player::CheckBeenHit() {
    // A frozen fighter keeps beenHit and the struck box until it is active again.
    if (!beenHit || !active) return;
    beenHit = 0;
    AttackRect* box = struckBy;
    struckBy = nullptr;
    // struckBy is cleared first, so a missing box still consumes the hit.
    if (!box) return;  // the box that struck is gone
    tumble = 0;
    slide = 0;
    cancelDone = 0;
    drawn = 1;
    visible = 1;
    StopCharging();
    if (!isBall) EndJump();
    if (stunCounter > 80) cancelDelay = -14;

    Player* by = box->owner;
    lastAttacker = by;
    float kx = by ? GetThisXKnockback(by) : box->knockbackX;
    float ky = box->knockbackY;
    dotSpin = Rec(38);
    // Turns the fighter to face the attacker when both faced the same way.
    if (by && facing == by->facing) facing = -facing;
    // Scales every knockback term below; 100 leaves knockback unchanged.
    const float s = Rec(29) / 100;
    const float eased = by ? by->chargeEase[1] : 0;
    if (by) by->AddGrabHit(this);

    if (box->carriesBall) {
        xAcc += kx * (eased * 1.5f) + box->facingValue * 1.5f;
        yAcc += box->hitValue54 * 1.25f + (eased * 1.5f) * ky;
    } else {
        const float e = eased - 0.2f;
        const float ky0 = ky;
        float f = 1;
        // Knockback loses to current motion when their sum's sign differs from kx: kx 100 against
        // xVel -300. Above 390 the velocity reverses and the knockback drops to 0.3. Above 80 the
        // attacker recoils with half the speeds and the knockback doubles.
        if (Sign(kx + xVel) != Sign(kx)) {
            if (std::fabs(kx) > 390) {
                xVel = -xVel;
                f = 0.3f;
            } else if (std::fabs(kx) > 80 && by) {
                by->recoilFlag = 1;
                by->recoilX = std::copysign(std::fabs(xVel) / 2, by->recoilX);
                by->recoilY = std::copysign(std::fabs(yVel) / 2, by->recoilY);
                by->dragTarget = by->attackDrag = 100;
                by->dragCurrent = 150;
                xVel *= 0.75f;
                yVel *= 0.75f;
                f = 2;
            }
        }
        // With s 1 and eased 1, e is 0.8 and xAcc gains 1.4 times kx.
        xAcc += kx * s * f + kx * e * 0.5f * s;
        // Negative ky lifts, positive ky spikes down.
        if (ky < 0) {
            spiked = 0;
            grav = 0;
            if (isBall && yVel + ky > 0) {
                // A bouncing ball is sent back the way it came, with less of the lift.
                if (Ball::Bouncing(this)) {
                    yVel = -yVel;
                    ky *= 0.3f;
                } else {
                    yVel *= 0.5f;
                }
            }
        } else if (ky > 0) {
            spiked = 1;
            if (yVel < -200) yVel *= -0.8f;
            // A spike on the ground bounces back up at 0.7 of its force.
            if (OnGround()) ky *= -0.7f;
        }
        // The eased term uses the original ky; the plain term uses ky after any bounce change.
        yAcc += s * e * ky0 * 0.5f + ky * s;
    }

    // How much the hit counts.
    float m;
    const bool lastJump = !isBall && OnLastJump();
    if (!isBall) {
        if (by) by->recoilPush = 0;
        const float used = maxJumps > 0 ? static_cast<float>(jumpsUsed) / maxJumps : 0;
        // The multiplier is 1, plus charge beyond 0.5, plus twice an eased share of jumps used;
        // eased 0.3 adds nothing for charge.
        m = std::max(0.0f, eased - 0.5f) + 1 + 2 * EaseOutQuad(std::min(1.0f, std::max(0.0f, used)), 0, 1, 1);
        ShakeView(24, 36);
        if (gamepad) gamepad->Shake(Gamepad::kShakeLight);
        if (lastJump) {
            // Broken: the hit on the last jump.
            m += 1.5f;
            xAcc *= 3;
            yAcc *= 1.875f;
            SoundManager::PlaySound(8);
            SoundManager::PlaySoundRandom(9, 10);
            ShakeView(64, 99);
            if (gamepad) gamepad->Shake(Gamepad::kShakeHeavy);
            if (by && by->gamepad) by->gamepad->Shake(Gamepad::kShakeHit);
            broken = 1;
            // With no room the fighter counts as being in the left half; slot parity picks message
            // 1 or 2.
            const bool leftHalf = !room || x <= room->width / 2.0f;
            DoMessaging(slot % 2 == 0 ? 1 : 2, &Sprites::sTextBreak, leftHalf ? 1.0f : 2.0f, 756);
        }
    } else {
        dragCurrent = 125;
        dragTarget = 98.5f;
        m = eased - 0.1f;
        if (!box->carriesBall) {
            m += 1;
            ShakeView(15, 36);
        } else {
            float pushBack;
            // A weak hit on the ball is raised to 0.3 with pushback 150; otherwise eased 0.8 gives
            // m 1.05 and pushback 525.
            if (m <= 0.2f) {
                m = 0.3f;
                pushBack = 150;
            } else {
                m *= 1.5f;
                pushBack = 500 * m;
            }
            if (by) by->recoilPush = std::copysign(pushBack, by->recoilX);
        }
    }
    // Each hit counts at least 2.
    const float damage = std::max(2.0f, box->damage * m);
    // A bigger hit replaces the stored damage; a smaller one adds half: 50 then 30 gives 65.
    if (damage > hitDamage && !Ball::Bouncing(by)) {
        hitDamage = damage;
    } else {
        hitDamage += damage / 2;
        SoundManager::PlaySound(106);
    }
    if (heldBall) {
        if (sndLostBall >= 0) SoundManager::PlaySound(sndLostBall);
        // Puts the held ball on the box's damaged list once.
        if (!box->DamagedArrayContains(heldBall)) box->damaged.push_back(heldBall);
        hitDamage *= 1.4f;
    }
    // Capped at 180, or 240 on the last jump.
    hitDamage = std::min(hitDamage, lastJump ? 240.0f : 180.0f);

    grav = 0;
    if (!box->carriesBall && heldBall) {
        Player* ball = heldBall;
        ball->yAcc = -500;
        ball->grav = 0;
        ball->state = FALLING;
        ball->xAcc = 60.0f * facing;
        ball->releaseTimer = -22;  // not to be caught again at once
        ball->holder = nullptr;
        heldBall = nullptr;
    }
    // A hit ends a dash, along with its after-images.
    if (moveState == DASHING) {
        moveState = FALLING;
        afterOn = 0;
    }
    if (box->isBall)
        if (Ball* ball = dynamic_cast<Ball*>(by)) ball->BallHitPlayer(this);
    if (!isBall) {
        catchDelay = 12;
        if (!muteNextHit) {
            if (sndHit[0] >= 0) SoundManager::PlaySoundRandom(sndHit[0], sndHit[1], sndHit[2]);
            if (box->hitValue41 > 0) SoundManager::PlaySoundRandom(11, 12);
        }
    } else {
        state = TUMBLING;
        if (std::fabs(xVel + xAcc) > 300) {
            afterOn = 1;
            // After-images start one spacing from now and stop after nine spacings.
            afterEnd = frameCounter + 9 * afterSpacing;
            afterNext = frameCounter + afterSpacing;
        }
        // A crouching throw rolls the ball along the floor.
        if (by && by->IsAttackSlot(by->attack, Attacks::kThrowItemCrouch)) {
            onGround = 1;
            yVel = yAcc = 0;
        }
        if (!muteNextHit) {
            SoundManager::PlaySoundRandom(36, 37, 38);
            SoundManager::PlaySoundRandom(55, 56, 57);
        }
    }
    muteNextHit = 0;
    if (inAttack) PlayerExitAttack();

    // More than 40 damage or 40 stun frames tumbles; less just stuns.
    if (hitDamage > 40 || stunCounter > 40) {
        state = TUMBLING;
        tumbleEntered = 1;
    } else {
        state = HITSTUNNED;
    }
    if (box->hitValue41 > 0) {
        state = HITPAUSED;
        float pause = static_cast<float>(box->hitValue41);
        if (isBall) {
            // A ball's pause grows: 4 becomes 5, 10 becomes 20; the attacker's own pending pause
            // grows by half.
            pause *= pause < 5 ? 1.25f : 2.0f;
            if (by && by->pendingHitPause > 0) by->pendingHitPause *= 1.5f;
        }
        pendingHitPause = pause;
    }
    imageIndex = 0;
    if (!isBall) CharacterSprite();
    // Each lookup runs once for the program's lifetime.
    static const SpriteInfo* const impact = FindSprite("sImpact");
    static const SpriteInfo* const selfImpact = FindSprite("sSelfImpact");
    if (!box->carriesBall && impact) {
        const float face = by ? static_cast<float>(by->facing) : 1.0f;
        if (FX* fx = SpawnEffect(FX::kPlain, impact, x, y + (isBall ? 32 : 64), 1, 2 * face, 2, Colors::White, 0)) {
            fx->depth = 1001;
            if (isBall) fx->imageIndex = 3;
        }
    }
    if (!isBall) {
        FX* fx = selfImpact ? SpawnEffect(FX::kPlain, selfImpact, x - 32.0f * facing, y + 64, 0.5f, -2.0f * facing, 2,
                                          Colors::White, 0)
                            : nullptr;
        if (fx) fx->depth = 1001;
        GameStateManager* match = GameStateManager::m_Instance;
        if (match && match->playerFX) {
            const SpriteInfo* body = GetSprite();
            const float h = body ? body->height * yscale : 0;
            static_cast<PlayerFX*>(match->playerFX)
                ->DoHitSparx(PointDirection(0, 0, -kx * s, -ky * s), colour, x - 8, y + 8, x + 8 * baseScale,
                             y + h - 8 * baseScale);
        }
    }
}

void Player::DoDI() {
    const float t = static_cast<float>(stunCounter);
    // DI grows with stun frames, capped at three times Rec(40).
    float dx = std::min(Rec(39) * 3 + t, Rec(40) * 3), dy = dx;
    if (OnLastJump() && (state == TUMBLING || state == HITSTUNNED)) {
        dx = Rec(39) * 5;
        dy = Rec(39) * 4;
    }
    // The factor grows with stun frames: 100 gives 0.5; the 1.75 cap comes at 350.
    const float k = std::min(t * 0.8f / 160, 1.75f);
    if (rightHeld && !leftHeld) {
        // Holding with the motion adds the full amount; against it adds only after 15 stun frames,
        // scaled by k.
        if (xVel >= 0)
            xAcc += dx;
        else if (t > 15)
            xAcc += k * dx;
    } else if (leftHeld && !rightHeld) {
        if (xVel <= 0)
            xAcc -= dx;
        else if (t > 15)
            xAcc -= k * dx;
    }
    if (downHeld && !upHeld) {
        if (yVel >= 0)
            yAcc += dy;
        else if (t > 15)
            yAcc += k * dy;
    } else if (upHeld && !downHeld) {
        // Holding up with upward motion adds only half.
        if (yVel <= 0)
            yAcc -= dy / 2;
        else if (t > 15)
            yAcc -= k * dy;
    }
}

void Player::PlayerRecover() {
    // A ball skips all recovery and goes straight to hit stun.
    if (isBall) {
        state = HITSTUNNED;
        active = 1;
        return;
    }
    active = 1;
    if (state == CLASH) {
        jitter = 0;
    } else if (state == HITPAUSED) {
        if (tumbleEntered) {
            state = TUMBLING;
            imageSpeed = 0.1f;
            dragCurrent = 100;
        } else {
            state = HITSTUNNED;
        }
    } else if (state == HITLAGGED) {
        state = ATTACK;
        if (recoilFlag) {
            // The recoil stored at the hit is applied when hit lag ends.
            xVel = Rec(29) / 100 * (recoilX + recoilPush);
            yVel = Rec(29) / 100 * recoilY;
        }
        if (attack) {
            // Aim gathered in hit lag is added, limited by the attack's aim limit.
            if (attack->aimLimitX != 0)
                xVel += Sign(aimX) * std::min(std::fabs(aimX), std::fabs(float(attack->aimLimitX)));
            if (attack->aimLimitY != 0)
                yVel += Sign(aimY) * std::min(std::fabs(aimY), std::fabs(float(attack->aimLimitY)));
        }
        recoilX = recoilY = 0;
        recoilFlag = 0;
        attackDrag = Rec(13);
        dragCurrent = 100;
        steeringCounter = -12;
        if (OnGround() && attack && attack->landEnd > 0) {
            PlayerExitAttack();
            RequestState(LANDED);
        } else if (attack && IsThrowRecord(attack)) {
            // Rounds imageIndex and keeps it inside the phase table. A full charge gives q 1.1,
            // adding 12.1 to that phase.
            const int cur =
                std::max(0, std::min(Attacks::kMaxAttackPhases - 1, static_cast<int>(std::lround(imageIndex))));
            const float q = (chargeAmount - fullCharge) / fullCharge + 1.1f;
            phases[cur] += q * q * 10;
        }
        if (!inAttack) return;
        // Leaves an attack that has no record.
        if (!attack) PlayerExitAttack();
    }
}

void Player::HitLagAim() {
    // No aiming while the box carries the ball.
    if (state != HITLAGGED || (attackRect && attackRect->carriesBall)) return;
    if (jitter) {
        // Shake offsets from -16 to 15 and from -4 to 3.
        jitterX = static_cast<int>(brisvel::rand() % 32) - 16;
        jitterY = static_cast<int>(brisvel::rand() % 8) - 4;
    }
    slide = 250;
    // Aim builds each frame and is clamped to the attack's limits; a limit of 0 keeps that axis at
    // 0.
    if (rightHeld) aimX += 250;
    if (leftHeld) aimX -= 250;
    if (upHeld) aimY -= 83;
    if (downHeld) aimY += 125;
    const float limX = attack ? std::fabs(float(attack->aimLimitX)) : 0;
    const float limY = attack ? std::fabs(float(attack->aimLimitY)) : 0;
    aimX = std::max(-limX, std::min(limX, aimX));
    aimY = std::max(-limY, std::min(limY, aimY));
}

void Player::DoClash(Player* other) {
    if (!other) return;
    xSpeedLimit = Rec(23);
    ySpeedLimit = Rec(24);
    other->xSpeedLimit = other->Rec(23);
    other->ySpeedLimit = other->Rec(24);
    previousState = ATTACK;
    state = CLASH;
    active = 0;
    if (attackRect) {
        attackRect->SetSprite(&Sprites::sNone);
        if (!attackRect->DamagedArrayContains(other)) attackRect->damaged.push_back(other);
    }
    lastAttacker = other;
    // A clash forgets everyone this attack has hit.
    for (int i = 0; i < kGrabHits; ++i) grabHits[i] = nullptr;
    grabHitCount = 0;
    comboChained = 1;
    chainedTo = other;
    cancelAllowed = 1;
    clashFlag = 1;
    // In the air, heavy drag is cut by half a percent.
    if (!OnGround() && (attackDrag >= 100 || dragCurrent >= 100)) attackDrag = dragCurrent = 0.995f * attackDrag;
    moveState = FALLING;
    jitter = 1;
    const float ring = params ? params->ringSize : 0;
    dotPulse = ring * 1.1f;
    dotSpin = Rec(38);
    if (gamepad) gamepad->Shake(Gamepad::kShakeAttack);

    // A side is strong at 450 or more.
    const bool strong = ClashStrength(this) >= 450, otherStrong = ClashStrength(other) >= 450;
    static const SpriteInfo* const goal = FindSprite("sGoal");
    float total, freeze;
    // Strong: 45 frames in all, freezing 10 against strong and 5 against weak. Weak: freezing 40
    // against strong and 8 against weak.
    if (strong) {
        total = 45;
        freeze = otherStrong ? 10.0f : 5.0f;
        clashCancelPre = -8;
        if (goal) SpawnEffect(FX::kPlain, goal, x, y + 100, 0.5f, 3, 3, colour, 0);
    } else {
        total = otherStrong ? 45.0f : 13.0f;
        freeze = total - 5;
        clashCancelPre = -2;
        if (goal) SpawnEffect(FX::kPlain, goal, x, y + 100, 2, 0.75f, 0.75f, colour, 0);
    }
    dotPulse += ring / 3;
    freezeTimer = std::ceil(freeze);
    // The white copy fades over the freeze: its alpha is the freeze left over this.
    clashFreeze = freeze;
    // The rest of the total after the freeze: 35 or 40 for strong, 5 for weak.
    clashRecovery = static_cast<int>(std::lround(total - freeze));

    if (const AttackRect* ob = other->attackRect) {
        // The same side rule as GetThisXKnockback.
        const int side = ob->awayFlag ? (other->x <= x ? 1 : -1) : other->facing;
        xAcc += side * ob->knockbackX * 1.5f;
        yVel *= 0.5f;
        // A strong lift that would pass -200 halves yVel once more.
        if (ob->knockbackY < 0 && yVel + ob->knockbackY < -200) yVel *= 0.5f;
        // On the ground the lift applies only when stronger than -310.
        if (!OnGround() || ob->knockbackY < -310) yAcc += ob->knockbackY;
    }
}

}  // namespace Drossifax
