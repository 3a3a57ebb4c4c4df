// The fighter's construction, create event, character set-up and input buffers.
#include "games/Drossifax/Player.h"

#include <algorithm>
#include <cmath>

#include "DrxSprites.h"
#include "Input.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/Gamepad.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/PlayerBounds.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Settings.h"
#include "games/Drossifax/SoundManager.h"

namespace Drossifax {

using namespace Constants;

namespace {
const float kTwoPi = 2 * 3.1415927f;
// The second to tenth jumps rise faster.
const float kJumpScale[Player::kMaxJumpsLimit] = {1, 1.1f, 1.1f, 1.2f, 1.2f, 1.3f, 1.3f, 1.4f,
                                                  1.5f, 1.6f, 1, 1, 1, 1, 1, 1};
}  // namespace

Player::Player(Room* r, float px, float py) : GameObject(r, px, py) { kind = kKindActor | kKindFighter; }

// The ball's base skips the create event and the pad colour. Only slots 0 to 3 take a pad from the
// match; any other slot stays without one, and input reads that as an idle pad.
Player::Player(Room* r, float px, float py, int s, Character c, bool ball) : GameObject(r, px, py) {
    kind = kKindActor | kKindFighter;
    slot = s;
    character = c;
    isBall = ball ? 1 : 0;
    // Any character other than MONK or SARI gets Popo's standing sprite.
    SetSprite(c == MONK ? &Sprites::sMonkStand : c == SARI ? &Sprites::sSariStand : &Sprites::sPopoStand);
    maxJumps = 8;
    // A fighter placed at or right of the room's middle faces left: in a room 1280 wide, x = 640
    // gives -1.
    facing = (r && px >= r->width / 2.0f) ? -1 : 1;
    GameStateManager* match = GameStateManager::m_Instance;
    if (match && s >= 0 && s < 4) gamepad = match->gamepads[s];
    if (!isBall) {
        PlayerCreateEvent();
        if (gamepad && s >= 0 && s < 4) gamepad->SetColor(SlotBlend(s, 0));
    }
}

Player::~Player() {
    if (sndChargeLoop >= 0) SoundManager::StopSound(sndChargeLoop);
    if (room) {
        room->RemoveObject(throwRect);
        room->RemoveObject(hitRect);
        room->RemoveObject(attackRect);
        room->RemoveObject(bounds);
        room->RemoveObject(spawn);
        // No one keeps a reference to a fighter that is gone.
        for (GameObject* o : room->Objects()) {
            // Only objects marked as actors are cast, and the cast filters out actors that are not
            // fighters.
            Player* p = (o->kind & kKindActor) ? dynamic_cast<Player*>(o) : nullptr;
            if (!p || p == this) continue;
            if (p->attacker == this) p->attacker = nullptr;
            if (p->lastAttacker == this) p->lastAttacker = nullptr;
            if (p->heldBall == this) {
                // A stuck ball sent back to a throne leaves its holder free to catch the next.
                p->heldBall = nullptr;
                p->RegainCatch();
            }
            if (p->holder == this) p->holder = nullptr;
            if (p->chainedTo == this) p->chainedTo = nullptr;
            if (p->thrower == this) p->thrower = nullptr;
            // Every entry naming this fighter is dropped from the other fighter's grab-hit list.
            p->ClearFDI(this);
        }
        if (attackRect) attackRect->owner = nullptr;
        if (bounds) bounds->owner = nullptr;
    }
    GameStateManager* match = GameStateManager::m_Instance;
    if (match) {
        // The match's slot and ball pointers are also cleared, so neither keeps a reference to
        // this fighter.
        for (GameObject*& p : match->players)
            if (p == this) p = nullptr;
        if (match->ball == this) match->ball = nullptr;
    }
}

// This is a stable compaction that drops every entry equal to p, duplicates included. [A, B, A]
// with p = A becomes [B] with count 1, and the freed tail is nulled.
void Player::ClearFDI(Player* p) {
    int n = 0;
    for (int i = 0; i < grabHitCount; ++i)
        if (grabHits[i] != p) grabHits[n++] = grabHits[i];
    for (int i = n; i < kGrabHits; ++i) grabHits[i] = nullptr;
    grabHitCount = n;
}

void Player::ClearAllFDI(Player* p) {
    if (!room) return;
    for (GameObject* o : room->Objects()) {
        Player* q = (o->kind & kKindActor) ? dynamic_cast<Player*>(o) : nullptr;
        if (q) q->ClearFDI(p);
    }
}

// States and buffers are set up before the defaults, and the companion boxes are created at the
// fighter's position. The boxes must exist before SetupCharacter, because sprite set-up sizes the
// throw and attack boxes and the bounds only when they are present.
void Player::PlayerCreateEvent() {
    MakeStates();
    MakeBuffers();
    ySpeedPercent = 100;
    dragCurrent = dragTarget = 100;
    xSpeedLimit = 500;
    imageSpeed = storedImageSpeed = 0.25f;
    xscale = yscale = baseScale = 4;
    attackSound = 29;
    getUpTimer = -23;
    pendingHitPause = -1;
    freezeTimer = -1;
    catchDelay = -1;
    state = moveState = FALLING;
    throwRect = new ThrowRect(room, x, y);
    throwRect->SetAmPlayer();
    hitRect = new HitRect(room, x, y);
    attackRect = new AttackRect(room, x, y);
    attackRect->owner = this;
    attackRect->SetSprite(&Sprites::sNone);
    bounds = new PlayerBounds(room, x, y);
    bounds->owner = this;
}

// Out-of-range indices, and calls made before a set is assigned, give null.
const SpriteInfo* Player::SpriteSlot(int n) const {
    if (!spriteSet || n < 0 || n >= kSpriteSlots) return nullptr;
    return spriteSet[n];
}

const Attacks::AttackInfo* Player::AttackSlot(int n) const {
    if (!attackSet || n < 0 || n >= kAttackSlots) return nullptr;
    return attackSet[n];
}

// Before set-up, or for a word outside the record, this gives 0.
float Player::Rec(int word) const {
    if (!record || word < 0 || word >= kCharacterDataWords) return 0;
    return record->w[word];
}

void Player::SetupCharacter() {
    afterLength = 6;
    afterSpacing = 2;
    afterAlpha = 0.7f;
    afterOn = 0;
    afterEnd = -1;
    trails.reserve(12);
    // Slots 0 and 2 make team 0 and slots 1 and 3 make team 1. Shade is 1 only for slots 2 and 3.
    team = slot & 1;
    shade = slot >= 2 ? 1 : 0;
    bodyColour = SlotBlend(slot, 0);
    colour = SlotBlend(slot, shade);
    // An out-of-range character uses entry 0; record is set before the physics, which reads it
    // through Rec.
    const int c = character >= 0 && character < kCharacterCount ? character : 0;
    record = &CharacterDataEntries[c];
    CharacterDefinePhysics();
    CharacterDefineSprites(c);
    dotSpin = Rec(37);
    sideSign = (slot == 1 || slot == 3) ? -1 : 1;
    // With 8 jumps the dots are 2π/7 apart; with 1 jump or fewer one full turn is used, which
    // avoids dividing by zero.
    dotAngleStep = maxJumps > 1 ? kTwoPi / static_cast<float>(maxJumps - 1) : kTwoPi;
    // Characters from BALL on keep the -1 sound ids; the charge loop is chosen by slot.
    if (c < BALL) {
        const CharacterSounds& s = CharacterSoundEntries[c];
        sndChargeLoop = s.chargeLoop[slot & 3];
        for (int i = 0; i < 3; ++i) sndHit[i] = s.hit[i];
        sndTaunt = s.taunt;
        sndLostBall = s.lostBall;
        sndRunStep[0] = s.runStep[0];
        sndRunStep[1] = s.runStep[1];
    }
}

void Player::CharacterDefinePhysics() {
    grav = Rec(3);
    landingValue = -5;
    dashSpeedLimit = 2520;
    ySpeedPercent = 100;
    drift[0] = drift[1] = 0;
    dashDistance[0] = dashDistance[1] = Rec(32);
    dashField[0] = 202.5f;
    dashField[1] = 2160;
    dashTimer = static_cast<int>(Rec(8));
    fullCharge = Rec(34);
    ySpeedLimit = Rec(24);
    jumpRiseTimer = Rec(2);
    xAccLimit = yAccLimit = 3000;
    jumpAccel = -240;
    preDashTimer = -1;
    // The base jump speed is scaled per jump: with a base of 10 the second jump is 11 and the
    // ninth is 15.
    for (int i = 0; i < kMaxJumpsLimit; ++i) jumpSpeeds[i] = Rec(30) * kJumpScale[i];
}

void Player::CharacterDefineSprites(int c) {
    params = &CharacterParamsEntries[c >= 0 && c < kCharacterCount ? c : 0];
    // The ball gets no sprite set and the ball attack table, and returns before any box is sized.
    if (isBall || c >= BALL) {
        spriteSet = nullptr;
        attackSet = Attacks::CharacterAttacks_BALL;
        return;
    }
    spriteSet = CharacterSpriteDataEntries[c];
    attackSet = c == MONK ? Attacks::CharacterAttacks_MONK
                          : c == SARI ? Attacks::CharacterAttacks_SARI : Attacks::CharacterAttacks_POPO;
    rollSprite = SpriteSlot(29);
    jumpSprite = SpriteSlot(13);
    duckSprite = SpriteSlot(4);
    ringSize = params->ringSize;
    SetCollisionBounds(params->standing);
    const Bounds& t = params->throwBox;
    if (throwRect) {
        // The throw box spans the character's bounds: left -20 and right 20 make it 40 wide.
        throwRect->xscale = static_cast<float>(std::abs(t.left) + t.right);
        throwRect->yscale = static_cast<float>(t.bottom - t.top);
    }
    // The attack and hit boxes copy the fighter's scale, which is 4 after the create event.
    for (GameObject* o : {static_cast<GameObject*>(attackRect), static_cast<GameObject*>(hitRect)})
        if (o) {
            o->xscale = xscale;
            o->yscale = yscale;
        }
    ledgeProbeFrames = 24;
    ledgeProbe[0] = 0;
    ledgeProbe[1] = 32;
    ledgeProbe[2] = 0;
    ledgeProbe[3] = -32;
}

void Player::SetCollisionBounds(const Bounds& b) {
    cbLeft = static_cast<float>(b.left);
    cbTop = static_cast<float>(b.top);
    cbRight = static_cast<float>(b.right);
    cbBottom = static_cast<float>(b.bottom);
    // The cb values are offsets from the origin and the bb values are the world box: x = 100 with
    // left -20 gives bbLeft 80. The bounds object is placed at the box's top-left.
    bbLeft = x + cbLeft;
    bbTop = y + cbTop;
    bbRight = x + cbRight;
    bbBottom = y + cbBottom;
    if (bounds) {
        bounds->SetSize(std::abs(b.left) + b.right, b.bottom - b.top);
        bounds->x = x + cbLeft;
        bounds->y = y + cbTop;
    }
}

// ---------------------------------------------------------------- input

void Player::MakeBuffers() {
    for (auto& ring : rings)
        for (brisvel::i32& v : ring) v = 0;
    for (int& c : ringCounts) c = 0;
    ringCursor = 0;
    jumpLatch = 0;
    jumpPressedNow = jumpReleasedNow = 0;
}

// This must run once per frame, since each call advances the ring cursor. rightHeldFrames counts
// consecutive frames with right held and drops to 0 on release.
void Player::ScrManageInput() {
    // Without a pad nothing is held or pressed.
    static const Gamepad kIdle;
    // A default Gamepad stands in when there is no pad.
    const Gamepad& g = gamepad ? *gamepad : kIdle;
    leftHeld = g.left.held;
    leftPressed = g.left.pressed;
    rightHeld = g.right.held;
    rightPressed = g.right.pressed;
    rightHeldFrames = rightHeld ? rightHeldFrames + 1 : 0;
    upHeld = g.up.held;
    upPressed = g.up.pressed;
    upReleased = g.up.released;
    downHeld = g.down.held;
    downPressed = g.down.pressed;
    jumpHeld = g.jump.held;
    jumpPressed = g.jump.pressed;
    jumpReleased = g.jump.released;
    attackHeld = g.attack.held;
    attackPressed = g.attack.pressed;
    attackReleased = g.attack.released;
    shoulder1Pressed = g.shoulder1.pressed;
    shoulder2Pressed = g.shoulder2.pressed;
    tauntHeld = g.tauntHeld;
    ScrUpdateBuffers();
}

void Player::ScrUpdateBuffers() {
    const int c = ringCursor;
    // These 22 entries fill rings 0 to 21 in enum order; the three released flags are read
    // straight from the pad and are 0 without one.
    const brisvel::u8 now[kRingJumpFiltered] = {
        leftHeld,    leftPressed,   rightHeld,      rightPressed,     upHeld,
        upPressed,   upReleased,    downHeld,       downPressed,      jumpHeld,
        jumpPressed, jumpReleased,  attackHeld,     attackPressed,    attackReleased,
        shoulder1Pressed, shoulder2Pressed,
        static_cast<brisvel::u8>(gamepad ? gamepad->left.released : 0),
        static_cast<brisvel::u8>(gamepad ? gamepad->right.released : 0),
        static_cast<brisvel::u8>(gamepad ? gamepad->down.released : 0),
        tauntHeld,
        static_cast<brisvel::u8>(gamepad ? gamepad->flickActive : 0),
    };
    for (int r = 0; r < kRingJumpFiltered; ++r) rings[r][c] = now[r];

    // The jump press goes through a latch, so that holding jump buffers one press.
    jumpPressedNow = jumpReleasedNow = 0;
    brisvel::i32 filtered = 0;
    if (jumpLatch == 0 && jumpPressed) {
        jumpPressedNow = 1;
        jumpLatch = 2;
        filtered = 1;
    } else if (jumpLatch == 2 && jumpReleased) {
        jumpReleasedNow = 1;
        jumpLatch = 0;
    } else if (jumpLatch != 0 && jumpLatch != 2 && jumpPressed) {
        jumpPressedNow = jumpReleasedNow = 1;
        filtered = 1;
    }
    rings[kRingJumpFiltered][c] = filtered;

    // The cursor wraps over 0 to 14, so the column written next frame holds the oldest frame.
    ringCursor = (ringCursor + 1) % kRingLength;
    // All 23 counts are recomputed from scratch: a press on 2 of the last 15 frames buffers as 2,
    // and each frame drops out 15 frames after it was written.
    for (int r = 0; r < kRingCount; ++r) {
        int n = 0;
        for (int k = 0; k < kRingLength; ++k) n += rings[r][k] != 0;
        ringCounts[r] = n;
    }
}

// The zeros persist, so the next recount does not bring the cleared input back.
void Player::ClearRing(Ring r) {
    for (brisvel::i32& v : rings[r]) v = 0;
    ringCounts[r] = 0;
}

void Player::ScrClearBuffer(InputBufferType type) {
    switch (type) {
        case kBufferUpPressed: ClearRing(kRingUpPressed); break;
        case kBufferJumpFiltered: ClearRing(kRingJumpFiltered); break;
        case kBufferLeftPressed: ClearRing(kRingLeftPressed); break;
        case kBufferRightPressed: ClearRing(kRingRightPressed); break;
        case kBufferAttackPressed: ClearRing(kRingAttackPressed); break;
        // The step buffer clears only the flick ring; the shoulders clear both shoulder rings.
        case kBufferStep: ClearRing(kRingStepFlick); break;
        case kBufferDownPressed: ClearRing(kRingDownPressed); break;
        case kBufferShoulders:
            ClearRing(kRingShoulder1);
            ClearRing(kRingShoulder2);
            break;
    }
}

bool Player::GetAnyButtonPressed() const {
    // There is no press without a pad or with a negative controller; otherwise the input layer's
    // button 29 is queried.
    if (!gamepad || gamepad->controller < 0) return false;
    return Common::Input::ButtonPressed(gamepad->controller, static_cast<Common::Input::Button>(29));
}

const SpriteInfo* Player::GetWinSprite() const { return SpriteSlot(36); }

void Player::GamePaused() {
    // The loop is stopped only if it is playing, and the flag makes unpausing restart only a loop
    // that pause stopped.
    if (sndChargeLoop >= 0 && SoundManager::IsSoundPlaying(sndChargeLoop)) {
        SoundManager::StopSound(sndChargeLoop);
        chargeLoopPaused = 1;
    }
}

void Player::GameUnpaused() {
    if (chargeLoopPaused && sndChargeLoop >= 0) SoundManager::PlaySound(sndChargeLoop);
    chargeLoopPaused = 0;
}

void Player::AnimationEnd() {
    // When the jump sprite ends during JUMPING or LEAPING, the animation rests on its first image
    // instead of looping.
    if (active && !isBall && (state == JUMPING || state == LEAPING) && GetSprite() == jumpSprite) {
        imageIndex = 0;
        imageSpeed = 0;
    }
}

}  // namespace Drossifax
