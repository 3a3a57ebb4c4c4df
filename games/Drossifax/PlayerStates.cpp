// The fighter's state machine: the transition table, the frame's request queue and the
// entry actions of the states.
#include <algorithm>
#include <cmath>

#include "DrxSprites.h"
#include "brisvel/kernel/Kernel.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/FX.h"
#include "games/Drossifax/Gamepad.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/SoundManager.h"

namespace Drossifax {

using namespace Constants;

namespace {

// One row of the table: a requested state, the current states that honour it and the
// state that results.
struct Transition {
    // The state being asked for; the same id appears in several rows, each covering different
    // current states.
    int requested;
    // The state that results; -2 keeps the current state unchanged.
    int result;
    // Current states, by number, in which this row applies.
    std::initializer_list<int> from;
};

// Any pair of current and requested states not listed here is refused. If two rows named the same
// pair, the later row would win, since the table is filled in order.
const Transition kTransitions[] = {
    {HIT, HIT, {0, 3, 4, 5, 6, 7, 9, 11, 12, 19, 20, 30, 33, 34, 35, 36, 37, 38, 39, 41, 100, 101}},
    {HIT, BLOCKSTUNNED, {BLOCKING, 18, BLOCKSTUNNED}},
    {HIT, CLASH, {CLASH}},
    {DEALDAMAGE, DEALDAMAGE, {ATTACK}},
    {LANDED, LANDED, {0, 3, 6, 7, 8, 9, 16, 19, 20, 30, 34, 37, 39, 45, 99, 100, 101, 104, 106}},
    {LANDED, BLOCKING, {18}},
    {LANDED, -2, {33, 35, 38, 40, 41, 42, 44}},  // -2: the current state itself
    {DASHING, DASHING, {PREDASHING}},
    {AIRDASHING, AIRDASHING, {PREDASHING}},
    {JUMPING, AIRJUMPING, {6, 7, 8, 20, 38, 101}},
    {JUMPING, PREJUMPING, {30, 31, 34, 39}},
    {JUMPING, -2, {3, 37, 41, 44, 99, 100}},
    {FALLING, JUMPING, {30, 34, 39, 99}},
    {FALLING, -2, {3}},
    {FASTFALLING, FASTFALLING, {6, 7, 8, 33, 37, 38}},
    {FASTFALLING, -2, {9, 31, 34, 35, 39, 44, 99, 100}},
    {PREDASHING, PREDASHING, {6, 7, 8, 16, 19, 20, 33, 34, 37, 39}},
    {PREDASHING, JUMPING, {38}},
    {PREDASHING, -2, {3, 4, 5, 40, 44, 100}},
    {DUCKING, DUCKING, {0, 34, 39}},
    {DUCKING, JUMPING, {33, 38}},
    {DUCKING, -2, {3, 6, 7, 8, 9, 35, 44, 99, 100}},
    {LEDGEHANGING, LEDGEHANGING, {4, 5, 6, 7, 8, 9, 19, 20, 37, 41, 100, 101}},
    {LEDGEHANGING, -2, {34, 38, 44}},
    {STANDING, STANDING, {0, 30, 33, 39}},
    {STANDING, -2, {3, 12, 38, 44, 99, 100, 102, 106}},
    {WALLHUG, WALLHUG, {0, 4, 5, 9}},
    {WALLHUG, -2, {44}},
    {RUNNING, RUNNING, {0, 19, 34, 38, 99}},
    {RUNNING, -2, {3, 6, 7, 40, 42, 44, 100}},
    {ROLLING, ROLLING, {30, 34, 39}},
    {ROLLING, -2, {40}},
    {ATTACK, ATTACK, {6, 7, 8, 19, 20, 30, 34, 37, 39}},
    {ATTACK, JUMPING, {38}},
    {ATTACK, -2, {3, 4, 35, 44, 99}},
    {GRAB, GRAB, {6, 7, 8, 19, 20, 30, 34, 37, 39, 100}},
    {GRAB, FALLING, {38}},
    {GRAB, -2, {3, 4, 12, 35, 44, 99}},
    {GRABBED, GRABBED, {0, 3, 4, 5, 7, 19, 30, 33, 34, 37, 38, 39, 100}},
    {GRABBED, -2, {44, 99}},
};

}  // namespace

// Builds the table on the first call; the language initialises a function-local static only once.
// Every fighter then points at the same vector. The cell at current * size + requested holds the
// result, and -1 means refused. STANDING (34) requesting JUMPING (7) gets PREJUMPING (31); LANDED
// (3) requesting JUMPING stays 3. Every id in a row must be below kStateTableSize.
void Player::MakeStates() {
    // Every fighter has the same table: it is built once.
    static const std::vector<brisvel::i32> table = [] {
        std::vector<brisvel::i32> t(kStateTableSize * kStateTableSize, -1);
        for (const Transition& r : kTransitions)
            for (int c : r.from) t[c * kStateTableSize + r.requested] = r.result == -2 ? c : r.result;
        return t;
    }();
    stateTable = &table;
}

// -1 for ids out of range or before MakeStates has run.
int Player::StateEntry(int current, int requested) const {
    if (current < 0 || current >= kStateTableSize || requested < 0 || requested >= kStateTableSize || !stateTable)
        return -1;
    return (*stateTable)[current * kStateTableSize + requested];
}

void Player::RequestState(int id) {
    // Out-of-range ids are dropped without notice.
    if (id >= 0 && id < kStateTableSize) stateRequests.push_back(id);
}

// Resolves all of the frame's requests at once. The swap empties the queue, so each frame starts
// fresh. Requests are tried in ascending id order, except that ATTACK is moved to the front. The
// first request with a usable result decides. A result equal to the current state ends the pick
// with no change, and later requests are not tried. With STANDING current and requests RUNNING,
// HIT and ATTACK, the order becomes ATTACK, HIT, RUNNING, and ATTACK wins.
int Player::PickRequest() {
    if (stateRequests.empty()) return -1;
    std::vector<int> queue;
    queue.swap(stateRequests);
    std::sort(queue.begin(), queue.end());
    auto at = std::find(queue.begin(), queue.end(), static_cast<int>(ATTACK));
    if (at != queue.end()) std::rotate(queue.begin(), at, at + 1);
    const int c = state;
    for (int r : queue) {
        const int e = StateEntry(c, r);
        // Refused (-1) and NONE (0) results are passed over.
        if (e < 1) continue;
        if (e == c) return -1;
        // States above ATTACK leave only for a hit, a ledge hang, a landing while falling, or an
        // air jump from GRAB while falling.
        if (c > ATTACK) {
            const bool taken = e == HIT || e == LEDGEHANGING || (e == LANDED && moveState == FALLING) ||
                               (c == GRAB && e == AIRJUMPING && moveState == FALLING);
            if (!taken) return -1;
        }
        return e;
    }
    return -1;
}

void Player::StateMachine() {
    const int e = PickRequest();
    if (e < 1) return;
    // previousState is set before the entry actions because several of them read it.
    previousState = state;
    state = e;
    PlayerEnterState(e);
}

FX* Player::SpawnEffect(int type, const SpriteInfo* s, float px, float py, float speed, float sx, float sy,
                        brisvel::Color32 c, float hs) {
    // Null without a room. Only kType1 and kDust are passed to SetType; other types keep the
    // effect's default.
    if (!room) return nullptr;
    FX* fx = new FX(room, px, py);
    if (type == FX::kType1 || type == FX::kDust) fx->SetType(static_cast<FX::FXType>(type));
    fx->SetSprite(s);
    fx->imageSpeed = speed;
    fx->xscale = sx;
    fx->yscale = sy;
    fx->colour = c;
    fx->hspeed = hs;
    return fx;
}

void Player::PlayerEnterState(int id) {
    // Leaving either dash turns the afterimage trail off.
    if (previousState == DASHING || previousState == AIRDASHING) afterOn = 0;
    switch (id) {
        case LANDED:
        case LANDEDHARD: {
            // Clears buffered up, up-release and jump inputs, so a press buffered before landing
            // does not fire after it.
            ScrClearBuffer(kBufferUpPressed);
            ClearRing(kRingUpReleased);
            ScrClearBuffer(kBufferJumpFiltered);
            runStepCounter = 0;
            SoundManager::PlaySoundRandom(3, 4);
            if (tumbleLanding) {
                // A tumble landing gives floor(max(22, 0.15 * damage) + 0.015 * max(|xVel|/2,
                // |yVel|/2)). Damage 200 and yVel 1000 give floor(30 + 7.5) = 37.
                landingLag = std::floor(std::max(22.0f, 0.15f * hitDamage) +
                                        0.015f * std::max(std::fabs(xVel) / 2, std::fabs(yVel) / 2));
                hitDamage = 0;
                tumble = tumbleLanding = tumbleEntered = tumbleBounce = 0;
                if (gamepad && !isBall) gamepad->Shake(Gamepad::kShakeLight);
            } else if (previousState == HELPLESS) {
                landingLag = std::floor(3 * Rec(6));
            } else if (landingLagOverride >= 1) {
                landingLag = landingLagOverride;
            } else {
                landingLag = Rec(6);
            }
            // An override lasts for one landing only.
            landingLagOverride = 0;
            drawn = 1;
            moveState = STANDING;
            yVel = 0;
            landingValue = -2 * Rec(3);
            if (!isBall) CharacterSprite();
            const float feet = y + cbBottom - 8;
            if (id == LANDED) {
                // Dust drifts against the motion: xVel 500 gives hspeed -1.
                SpawnEffect(FX::kDust, &Sprites::sDust, x, feet, 0.2f, 4, 4, Colors::White, -xVel / 5 / 100);
            } else {
                SpawnEffect(FX::kDust, &Sprites::sDust, x, feet, 0.2f, 4, 4, Colors::White, -4);
                SpawnEffect(FX::kDust, &Sprites::sDust, x, feet, 0.2f, 4, 4, Colors::White, 4);
                // A POPO's hard landing has no view shake: nothing ever enters LANDEDHARD.
                if (character == POPO && gamepad && !isBall) gamepad->Shake(Gamepad::kShakeLight);
            }
            if (inAttack) PlayerExitAttack();
            break;
        }
        case DASHING:
        case AIRDASHING: {
            // A dash ends any charge, resets both speed limits, and zeroes vertical motion so the
            // dash starts level.
            charging = chargeSoundStarted = chargeRumbleDone = 0;
            xSpeedLimit = Rec(23);
            ySpeedLimit = Rec(24);
            dashTimer = static_cast<int>(Rec(id == DASHING ? 8 : 9));
            imageSpeed = 0;
            // Clears the buffered press in the dash's direction and the shoulders, so the same
            // press does not start a second dash.
            ScrClearBuffer(dashDir == -1 ? kBufferLeftPressed : kBufferRightPressed);
            ScrClearBuffer(kBufferShoulders);
            yAcc = 0;
            yVel = 0;
            if (!heldBall && character == SARI) {
                drawn = 0;
                // The dash leaves a copy of the fighter where it was, which fades away.
                FX* fx = SpawnEffect(4, GetSprite(), x + 1, y, 0, xscale, yscale, colour, 0);
                if (fx) {
                    fx->imageIndex = imageIndex;
                    fx->fadeAlarm = 1;
                }
            } else {
                // The trail spawns every 2 frames, and its end lies far ahead, so it runs until
                // afterOn is cleared on leaving the dash.
                afterOn = 1;
                afterSpacing = 2;
                trails.clear();
                afterEnd = frameCounter + 99999;
                afterNext = frameCounter + 2;
            }
            moveState = DASHING;
            // The dash counts as weak when carrying the ball, with one or no jumps left, or with
            // more than a third of a full charge; a weak dash scales its value by Rec(11).
            const bool weak = heldBall || maxJumps - jumpsUsed <= 1 || chargeAmount > 0.333f * fullCharge;
            dashValue = weak ? Rec(11) * dashTimer : static_cast<float>(dashTimer);
            SoundManager::PlaySoundRandom(18, 19, 20, 21);
            break;
        }
        case LEAPING:
            imageIndex = 0;
            if (rightHeld && !leftHeld) dashDir = 1;
            else if (leftHeld && !rightHeld) dashDir = -1;
            jumpReleasedFlag = 0;
            // state is set before the nested call, so the leap ends up as JUMPING.
            state = JUMPING;
            PlayerEnterState(JUMPING);
            break;
        case JUMPING:
            // Only a fighter standing or running on the ground starts a jump here; otherwise only
            // the state changes.
            if (moveState == STANDING || moveState == RUNNING) {
                tumble = 0;
                moveState = JUMPING;
                risingSpriteTimer = -18;
                if (jumpsUsed < maxJumps) ++jumpsUsed;
                imageSpeed = 0;
                jumpSprite = SpriteSlot(14);
                if (jumpSprite) SetSprite(jumpSprite);
                dotSpin = Rec(38);
                minJumpHold = Rec(5);
                jumpRiseTimer = 0;
                // A jump already released at entry sets the flag at once, so ApplyGravity cuts the
                // rise after minJumpHold.
                if (!jumpHeld) jumpReleasedFlag = 1;
                yAcc += jumpAccel;
                // The index uses jumpsUsed after the increment, clamped to 0..kMaxJumpsLimit-1, so
                // a first jump from 0 reads entry 1.
                yVel += jumpSpeeds[std::min(std::max(jumpsUsed, 0), kMaxJumpsLimit - 1)];
                SpawnEffect(FX::kDust, &Sprites::sJumpSpark, x, y + cbBottom, 0.3f, 1, 1, Colors::White,
                            -xVel / 5 / 100);
                SoundManager::PlaySound(0);
                ScrClearBuffer(kBufferJumpFiltered);
                facingLock = 0;
            }
            break;
        case AIRJUMPING:
            // An air jump needs two jumps left. With maxJumps 4 and jumpsUsed 2 it is allowed,
            // jumpsUsed becomes 3, and the check at the end sends the fighter into
            // FALLINGHELPLESS. Otherwise a sound plays and the state reverts.
            if ((moveState == DASHING || moveState == JUMPING || moveState == FALLING) && jumpsUsed + 1 < maxJumps) {
                risingSpriteTimer = -18;
                if (previousState == GRAB) PlayerExitAttack();
                moveState = JUMPING;
                imageSpeed = 0.25f;
                ++jumpsUsed;
                jumpSprite = SpriteSlot(14);
                if (jumpSprite) SetSprite(jumpSprite);
                dotSpin = Rec(38);
                xVel /= 2;
                yAcc = jumpAccel;
                float speed = jumpSpeeds[std::min(std::max(jumpsUsed, 0), kMaxJumpsLimit - 1)];
                // Charging subtracts min(|speed|/2, 20 * chargeAmount): speed -800 with
                // chargeAmount 10 subtracts 200, giving -1000.
                if (charging) speed -= std::min(std::fabs(speed) / 2, 20 * chargeAmount);
                yVel = speed;
                minJumpHold = Rec(4);
                jumpRiseTimer = 0;
                ScrClearBuffer(kBufferJumpFiltered);
                ScrClearBuffer(kBufferDownPressed);
                state = JUMPING;
                if (jumpsUsed + 1 >= maxJumps) {
                    state = FALLINGHELPLESS;
                    helplessFlash = 1;
                    helplessFlashStart = frameCounter;
                    SoundManager::PlaySound(2);
                    SoundManager::PlaySound(15);
                    ShakeView(16, 36);
                    if (gamepad && !isBall) gamepad->Shake(Gamepad::kShakeLight);
                } else {
                    SoundManager::PlaySound(1);
                }
                SpawnEffect(FX::kPlain, &Sprites::sPulse, x, y + cbBottom, 0.2f, 2, 2, colour, 0);
                FX* spark = SpawnEffect(FX::kPlain, &Sprites::sHitSparkHeavy, x, y + cbBottom, 0.3f, 1, 1,
                                        Colors::White, 0);
                if (spark) spark->angle = 90;
            } else {
                SoundManager::PlaySound(14);
                state = previousState;
            }
            break;
        case FASTFALLING:
            imageSpeed = 0.15f;
            // Fast falling on the ground switches movement back to standing.
            moveState = OnGround() ? STANDING : FALLING;
            CharacterSprite();
            fastFallStarted = 1;
            break;
        case PREDASHING:
            preDashTimer = static_cast<int>(Rec(10));
            break;
        case PREJUMPING:
            jumpSquatRelease = 0;
            preJumpTimer = static_cast<int>(Rec(1));
            CharacterSprite();
            break;
        case WALLHUG:
            if (SpriteSlot(11)) SetSprite(SpriteSlot(11));
            moveState = FALLING;
            wallHugValue = -5;
            break;
        case ROLLING: {
            charging = 0;
            SoundManager::PlaySound(46);
            imageIndex = 0;
            imageSpeed = Rec(19);
            ScrClearBuffer(kBufferDownPressed);
            // Rolls 1 and -1 are sideways at Rec(20). The sprite comes from slot 29 when rolling
            // toward the facing and 30 otherwise. Roll 3 rises, and roll 4 pushes down only in the
            // air. Other values change no velocity.
            if (rollDir == 1 || rollDir == -1) {
                xVel = rollDir * Rec(20);
                const SpriteInfo* s = SpriteSlot(facing == rollDir ? 29 : 30);
                if (s) SetSprite(s);
                SpawnEffect(FX::kPlain, &Sprites::sDust, x - 32.0f * rollDir, y + cbBottom, 0.1f, 4.0f * rollDir, 4,
                            Colors::White, -100.0f * rollDir / 100);
            } else if (rollDir == 3) {
                yVel = -Rec(21);
            } else if (rollDir == 4) {
                if (!OnGround()) yVel = Rec(20) / 2;
            }
            break;
        }
        case KNOCKED_DOWN:
            // Exactly one buffered up press gives the quick get-up at -60 and keeps hitDamage.
            if (ringCounts[kRingUpPressed] == 1) {
                getUpTimer = -60;
                SoundManager::PlaySoundRandom(6, 7);
                SpawnEffect(FX::kDust, &Sprites::sDust, x - 16, y + cbBottom, 0.2f, 4, 4, Colors::White, -4);
                SpawnEffect(FX::kDust, &Sprites::sDust, x + 16, y + cbBottom, 0.2f, 4, 4, Colors::White, 4);
            } else {
                // Otherwise the wait grows with damage, limited to -90 or, with one or no jumps
                // left, -150. Damage 30 gives -53; damage 100 gives -90.
                getUpTimer = std::max(-23 - hitDamage, jumpsUsed + 1 < maxJumps ? -90.0f : -150.0f);
                SoundManager::PlaySound(5);
                hitDamage = 0;
            }
            clashFlag = 0;
            RestartStunCount(0);
            rollDir = 0;
            ScrClearBuffer(kBufferLeftPressed);
            ScrClearBuffer(kBufferRightPressed);
            moveState = STANDING;
            break;
        case ATTACK: {
            inAttack = 1;
            comboHit = 0;
            const Attacks::AttackInfo* chosen = nullptr;
            if (!heldBall) {
                chosen = GetAttackID();
            } else {
                throwDirection = GetThrowDirection();
                static const int kThrowSlots[7][2] = {
                    {Attacks::kThrowItemNeutral, Attacks::kThrowItemNeutralAir},
                    {Attacks::kThrowItem, Attacks::kThrowItem},
                    {Attacks::kThrowItem, Attacks::kThrowItem},
                    {Attacks::kThrowItemUp, Attacks::kThrowItemUp},
                    {Attacks::kThrowItemCrouch, Attacks::kThrowItemDown},
                    {Attacks::kDiagUpThrowItem, Attacks::kDiagUpThrowItem},
                    {Attacks::kDiagDownThrowItem, Attacks::kDiagDownThrowItem},
                };
                // Directions outside 0..6 fall back to row 0; the column picks the ground or air
                // throw.
                const int d = throwDirection >= 0 && throwDirection <= 6 ? throwDirection : 0;
                attackSlot = kThrowSlots[d][OnGround() ? 0 : 1];
                chosen = AttackSlot(attackSlot);
            }
            // A full charge replaces the chosen move, unless a throw is being charged. chargeMove
            // 0 picks the ground charge attack.
            if (!(charging && throwCharge) && !(chargeAmount < fullCharge)) {
                attackSlot = chargeMove == 0 ? Attacks::kChargeAttack : Attacks::kChargeAirAttack;
                chosen = AttackSlot(attackSlot);
            }
            ScrPerformAttack(chosen);
            if (attack) SoundManager::PlaySound(attackSound);
            break;
        }
        case RELEASED: {
            // Out of any solid the ball overlaps, a pixel at a time; between two solids it
            // gives up after the room's width and the stuck ball's respawn takes over.
            const int limit = room ? std::max(room->width, 1) : 1;
            int steps = 0;
            while (GameObject* s = InstancePlace(x, y, kKindSolid)) {
                // Each step moves one pixel away from the side the solid's x lies on.
                x += s->x <= x ? 1 : -1;
                if (++steps > 5000) brisvel::Kernel_Log("RELEASED WHILE LOOP IS OUT OF CONTROL!(*^(*@!\n");
                if (steps >= limit) break;
            }
            state = TUMBLING;
            AttackRect* box = releaseBox;
            // Without a release box, freezeTimer keeps its value and the hit bookkeeping is
            // skipped.
            freezeTimer = box ? static_cast<float>(box->damage) : freezeTimer;
            if (box) {
                box->damaged.clear();
                // The box's hit list restarts holding only the thrower, if there is one.
                if (thrower) box->damaged.push_back(thrower);
            }
            releaseTimer = -30;
            // All motion is cleared, so the released ball starts its tumble at rest.
            xVel = yVel = xAcc = yAcc = grav = 0;
            tumbleEntered = 1;
            holder = nullptr;
            jitterX = jitterY = 0;
            muteNextHit = 1;
            if (box) {
                struckBy = box;
                attacker = box->owner;
                prevBeenHit = beenHit;
                beenHit = 1;
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace Drossifax
