// A fighter (and the ball, which is built on it): character set-up and input buffers,
// the state machine, movement against the room's solids, the per-frame step, attacks,
// being hit and drawing. Its companion boxes follow it and are owned by its room.
#pragma once

#include <vector>

#include "brisvel/kernel/Types.h"
#include "games/Drossifax/AttackInfo.h"
#include "games/Drossifax/Characters.h"
#include "games/Drossifax/GameObject.h"
#include "games/Drossifax/PlayerState.h"

namespace Drossifax {

class AttackRect;
class HitRect;
class ThrowRect;
class PlayerBounds;
class Gamepad;
class FX;

class Player : public GameObject {
public:
    // A fighter of a slot and character, or (isBall) the ball's base; the fighter runs
    // its create event here, the ball runs it itself.
    Player(Room* room, float x, float y, int slot, Constants::Character character, bool isBall);
    // A bare object with no companions, character data or create event: for tests of the
    // companions that need only an owner.
    Player(Room* room, float x, float y);
    ~Player() override;

    // ------------------------------------------------------------ game object operations
    void Draw() override;
    void UpdateAlarms() override;
    void Process() override;
    void AnimationEnd() override;
    virtual void DrawTrails();
    virtual void ScrMovement();
    virtual void EndStep();

    // ------------------------------------------------------------ characters, set-up, input
    void PlayerCreateEvent();
    void SetupCharacter();
    void CharacterDefinePhysics();
    void CharacterDefineSprites(int character);
    void SetCollisionBounds(const Bounds& b);
    const SpriteInfo* SpriteSlot(int n) const;
    const Attacks::AttackInfo* AttackSlot(int n) const;
    // Word n of the character's physics record.
    float Rec(int word) const;

    enum InputBufferType {
        kBufferUpPressed = 0,
        kBufferJumpFiltered = 1,
        kBufferLeftPressed = 2,
        kBufferRightPressed = 3,
        kBufferAttackPressed = 4,
        kBufferStep = 5,
        kBufferDownPressed = 6,
        kBufferShoulders = 7,
    };
    enum Ring {
        kRingLeftHeld,
        kRingLeftPressed,
        kRingRightHeld,
        kRingRightPressed,
        kRingUpHeld,
        kRingUpPressed,
        kRingUpReleased,
        kRingDownHeld,
        kRingDownPressed,
        kRingJumpHeld,
        kRingJumpPressed,
        kRingJumpReleased,
        kRingAttackHeld,
        kRingAttackPressed,
        kRingAttackReleased,
        kRingShoulder1,
        kRingShoulder2,
        kRingStepLeftReleased,  // the five rings the step fills
        kRingStepRightReleased,
        kRingStepDownReleased,
        kRingStepTaunt,
        kRingStepFlick,
        kRingJumpFiltered,
        kRingCount
    };
    enum { kRingLength = 15 };

    void MakeBuffers();
    void ScrManageInput();
    void ScrUpdateBuffers();
    void ScrClearBuffer(InputBufferType type);
    // Forgets the ring's last 15 frames.
    void ClearRing(Ring r);
    // The number of the last 15 frames in which the ring's input was on.
    int Buffered(Ring r) const { return ringCounts[r]; }
    bool GetAnyButtonPressed() const;
    const SpriteInfo* GetWinSprite() const;
    void GamePaused();
    void GameUnpaused();

    // ------------------------------------------------------------ state machine
    void MakeStates();
    void RequestState(int id);
    void StateMachine();
    // Settles the queue: the state to enter, or -1 for none; the queue is empty after.
    int PickRequest();
    void PlayerEnterState(int id);
    int StateEntry(int current, int requested) const;

    // ------------------------------------------------------------ movement and collision
    void MoveTo(float dx, float dy);
    GameObject* ScrCollision(Constants::CollisionType side, float distance);
    GameObject* GetIdCollision(Constants::CollisionType side, float distance);
    void GetCollisions();
    void CalculateCollisionBounds();
    void Recharge(float amount);
    bool OnGround() const { return onGround != 0; }
    // The frame's run and air control with its STANDING, DUCKING and RUNNING requests.
    void RunControl();
    // Gravity and a jump's rise.
    void ApplyGravity();
    // Whether the attack's horizontal (or vertical) thrust acts on this frame.
    bool ThrustActive(bool vertical) const;

    // ------------------------------------------------------------ step
    void PlayerStep();
    void PerStateTimers();
    void WaterTech();
    void PostMachine();
    void UpdateStun();
    void EndJump();
    // Leaves an effect (FX) of a sprite at a place, returned for further settings.
    FX* SpawnEffect(int type, const SpriteInfo* sprite, float x, float y, float imageSpeed, float xscale,
                          float yscale, brisvel::Color32 colour, float hspeed);

    // ------------------------------------------------------------ attacks (bodies with the attacks)
    const Attacks::AttackInfo* GetAttackID();
    void ScrPerformAttack(const Attacks::AttackInfo* record);
    void GetAttackData();
    void ManualImageIndex();
    void DoCombo();
    bool CheckCancel();
    void PlayerExitAttack();
    void ClearAttackBox();
    const Attacks::AttackInfo* GetComboAttackID() const;
    void StopCharging();
    void ClearCharge();
    int GetThrowDirection();
    void SyncHitboxes();
    // The charge of the step: start, grow, release, fire at full.
    void UpdateCharge();
    // The ATTACK state's thrusts in the step.
    void UpdateAttack();
    // The CLASH state's recovery in the step.
    void UpdateClash();

    // ------------------------------------------------------------ being hit (bodies with the hits)
    void CheckHitSomeone();
    void CheckBeenHit();
    void CheckHitPause();
    void ResetHitStun();
    // Shakes the match's view for `steps` steps, as far each way.
    void ShakeView(float steps, float amplitude);
    // Sets the stun counter where a stun ends or restarts; the 80- and 100-frame marks
    // show again in the next long stun.
    void RestartStunCount(int value);
    void DoDI();
    void ClearFDI(Player* p);
    void ClearAllFDI(Player* p);
    float GetThisXKnockback(const Player* attacker) const;
    void DoClash(Player* other);
    void PlayerRecover();
    // Aiming while frozen after landing a hit.
    void HitLagAim();

    // ------------------------------------------------------------ drawing (bodies with the drawing)
    void DrawPrep();
    void DrawJumps();
    void CharacterSprite();
    void DrawWoosh();

    struct TrailData {
        float x, y, alpha, imageIndex;
        const SpriteInfo* sprite;
        float xscale;
    };

    // ============================================================ fields
    // --- identity and set-up
    int slot = 0;
    int shade = 0;  // 0 for slots 0 and 1, 1 for slots 2 and 3
    Constants::Character character = Constants::MONK;
    brisvel::u8 isBall = 0;
    int chargeMove = 0;  // the slot's charge-move option
    int team = 0;
    const CharacterData* record = nullptr;
    const CharacterParams* params = nullptr;
    const SpriteInfo* const* spriteSet = nullptr;
    const Attacks::AttackInfo* const* attackSet = nullptr;
    const SpriteInfo* rollSprite = nullptr;
    const SpriteInfo* jumpSprite = nullptr;
    const SpriteInfo* duckSprite = nullptr;
    brisvel::Color32 bodyColour = Colors::White;
    int facing = 1;  // +1 right, -1 left
    enum { kMaxJumpsLimit = 16 };
    float jumpSpeeds[kMaxJumpsLimit] = {};
    int jumpsUsed = 0;
    int maxJumps = 8;
    Gamepad* gamepad = nullptr;
    GameObject* spawn = nullptr;  // the spawn throne
    HitRect* hitRect = nullptr;
    AttackRect* attackRect = nullptr;
    ThrowRect* throwRect = nullptr;
    PlayerBounds* bounds = nullptr;
    int sideSign = 1;
    int ledgeProbeFrames = 0;
    int ledgeProbe[4] = {0, 0, 0, 0};
    int sndChargeLoop = -1, sndHit[3] = {-1, -1, -1}, sndTaunt = -1, sndLostBall = -1, sndRunStep[2] = {-1, -1};
    brisvel::u8 chargeLoopPaused = 0;

    // --- input: this frame's flags, copied from the pad
    brisvel::u8 leftHeld = 0, leftPressed = 0, rightHeld = 0, rightPressed = 0;
    int rightHeldFrames = 0;
    brisvel::u8 upHeld = 0, upPressed = 0, upReleased = 0;
    brisvel::u8 downHeld = 0, downPressed = 0;
    brisvel::u8 jumpHeld = 0, jumpPressed = 0, jumpReleased = 0;
    brisvel::u8 attackHeld = 0, attackPressed = 0, attackReleased = 0;
    brisvel::u8 shoulder1Pressed = 0, shoulder2Pressed = 0;
    brisvel::u8 tauntHeld = 0;
    // The jump-press latch: open (0) or closed (2, after a press).
    int jumpLatch = 0;
    brisvel::u8 jumpPressedNow = 0, jumpReleasedNow = 0;
    brisvel::i32 rings[kRingCount][kRingLength] = {};
    int ringCounts[kRingCount] = {};
    int ringCursor = 0;

    // --- state machine
    int state = Constants::NONE;
    int previousState = Constants::NONE;
    int moveState = Constants::FALLING;
    std::vector<int> stateRequests;
    enum { kStateTableSize = 200 };
    // The transition table all fighters share, [current * 200 + requested]; none before
    // MakeStates, when no request is honoured.
    const std::vector<brisvel::i32>* stateTable = nullptr;

    // --- movement
    // Speeds in hundredths of a pixel per frame, positive right and down. The push is a
    // sideways impulse from the push-apart boxes: the movement adds it to the horizontal
    // speed and halves it every frame.
    float xVel = 0, yVel = 0;
    float xAcc = 0, yAcc = 0;
    float push = 0;
    float grav = 0;
    float dragCurrent = 100, dragTarget = 100, attackDrag = 100;
    brisvel::u8 noDrag = 0;
    float xSpeedLimit = 500, ySpeedLimit = 0, dashSpeedLimit = 2520;
    float xAccLimit = 3000, yAccLimit = 3000;
    float ySpeedPercent = 100;
    float drift[2] = {0, 0};
    float dashDistance[2] = {0, 0};
    float dashField[2] = {202.5f, 2160};
    float jumpAccel = -240;
    float cbLeft = 0, cbTop = 0, cbRight = 0, cbBottom = 0;      // collision bounds
    float bbLeft = 0, bbTop = 0, bbRight = 0, bbBottom = 0;      // the world box
    brisvel::u8 onLeftWall = 0, onRightWall = 0, onCeiling = 0, onGround = 0;
    brisvel::u8 downContact2 = 0, downContact3 = 0;
    float jumpRiseTimer = 0;
    float minJumpHold = 0;
    brisvel::u8 jumpReleasedFlag = 0;
    int airTime = 0;
    float rechargeMeter = 0;
    float slide = 0;
    float liftReserve = 100;
    brisvel::u8 wallBounce = 0;

    // --- states and timers
    float landingLag = 0;
    float landingLagOverride = 0;
    float landingValue = -5;
    int runStepCounter = 0;
    int risingSpriteTimer = 0;
    brisvel::u8 facingLock = 0;
    int dashTimer = 0;       // the dash timer start of the current dash
    float dashValue = 0;     // counts up from the dash timer to past 0
    int dashDir = 0;         // -1, +1; rolls also 3 up and 4 down
    int rollDir = 0;
    int helplessEnd = 0;
    int preDashTimer = -1;
    int preJumpTimer = 0;
    brisvel::u8 jumpSquatRelease = 0;
    int wallHugValue = 0;
    int wallSide = 0;
    float getUpTimer = -23;
    brisvel::u8 fastFallStarted = 0;
    int frameCounter = 0;
    int leftHoldCounter = 0, rightHoldCounter = 0;
    float lastDustX = 0, lastDustY = 0;
    int steeringCounter = 1;

    // --- stun and hits
    brisvel::u8 beenHit = 0;
    brisvel::u8 prevBeenHit = 0;
    brisvel::u8 hitSomeone = 0;
    AttackRect* struckBy = nullptr;
    Player* attacker = nullptr;
    Player* lastAttacker = nullptr;
    float hitDamage = 0;  // the accumulated damage
    int stunCounter = 0;
    float pendingHitPause = -1;
    float freezeTimer = -1;
    float catchDelay = -1;
    brisvel::u8 canCatch = 1;
    brisvel::u8 tumble = 0, tumbleEntered = 0, tumbleLanding = 0, tumbleBounce = 0, tumbleCancellable = 0;
    brisvel::u8 spiked = 0;
    brisvel::u8 clashFlag = 0;
    brisvel::u8 muteNextHit = 0;
    int clashRecovery = 0;
    int clashCancelPre = 0;
    float clashFreeze = 0;
    brisvel::u8 cancelAllowed = 0, cancelDone = 0, comboHit = 0;
    int cancelDelay = 0;
    float aimX = 0, aimY = 0;
    brisvel::u8 pulseShown80 = 0, sparkShown100 = 0;
    enum { kGrabHits = 16 };
    Player* grabHits[kGrabHits] = {};
    int grabHitCount = 0;

    // --- the ball
    Player* heldBall = nullptr;  // the ball a fighter holds
    Player* holder = nullptr;    // the fighter holding the ball
    int throwDirection = 0;
    AttackRect* releaseBox = nullptr;  // the ball: the box of the throw that released it
    Player* thrower = nullptr;         // the ball: the fighter that threw it
    int releaseTimer = 0;
    float outMargin = 0;
    int outCounter = 0;

    // --- attacks and charge
    const Attacks::AttackInfo* attack = nullptr;
    float phases[Attacks::kMaxAttackPhases] = {};
    int attackFrame = -1;
    int attackLength = 0;
    brisvel::u8 inAttack = 0;
    brisvel::u8 attackStarted = 0, ordinaryAttack = 0, comboChained = 0;
    Player* chainedTo = nullptr;
    int attackSound = 29;
    int attackSlot = -1;
    int thrustX = -1, thrustXStart = -1, thrustXEnd = -1;
    int thrustY = -1, thrustYStart = -1, thrustYEnd = -1;
    float recoilX = 0, recoilY = 0, recoilPush = 0;
    brisvel::u8 recoilFlag = 0;
    float steerX = 0, steerY = 0;
    int unused16Copy = 999, unused17Copy = 999;
    brisvel::u8 charging = 0;
    float chargeAmount = 0;
    float fullCharge = 90;
    brisvel::u8 throwCharge = 0, chargeSoundStarted = 0, chargeRumbleDone = 0;
    float chargeEase[3] = {0, 0, 0};  // quartic, quadratic, cubic
    float chargeScale = 0;
    float chargeGlow = 0;
    int chargeTimers[2] = {0, 0};
    int holdCounter = 180;

    // --- drawing
    brisvel::u8 drawn = 0;
    float baseScale = 4;
    // The image speed given at creation; a throne's release restores it, so a fighter
    // rung out mid-tumble does not come back animating at its tumble's speed.
    float storedImageSpeed = 0.25f;
    int jitterX = 0, jitterY = 0;
    brisvel::u8 jitter = 0;
    int afterLength = 6, afterSpacing = 2;
    float afterAlpha = 0.7f;
    brisvel::u8 afterOn = 0, afterHeld = 0;
    int afterEnd = -1, afterNext = 0;
    std::vector<TrailData> trails;
    brisvel::u8 whiteOverlay = 0;
    float whiteAlpha = 1;
    float flashTimer = 0;
    brisvel::u8 helplessFlash = 0;
    int helplessFlashStart = 0;
    float dotAngle = 0, dotAngleStep = 0, dotSpin = 0;
    float ringSize = 0, dotPulse = 0, dotFlash = 0, ringDrop = 0;
    int swingSwitch = -1;
    const SpriteInfo* swingSprite = nullptr;
    int swingFirst = -1, swingEndMargin = -1;
    float swingAlpha = 0.7f, swingFlash = 0, swingFrame = 0;
    float timeValue = 0, timeOffset = 0;

    // --- ball holding, goals and outs
    void GrabBall(Player* ball);
    void DropItem();
    // The fighter may catch the ball again, unless it is in the middle of an attack: at the
    // end of a catch delay, and when the ball it holds goes away.
    void RegainCatch() {
        if (!inAttack) canCatch = 1;
    }
    void DoDropItem();
    void DoBallPop(float strength);
    void HoldingSanityCheck(Player* p);
    void CheckWorldBounds();
    void StartGoal();
    void ResetState();
    // Starts a rising message on the display: side 1 the left team's, any other the
    // right team's; position -1 by this fighter's half, -2 the centre, 1 the left, 2 the
    // right, any other value the x itself.
    void DoMessaging(int side, const SpriteInfo* sprite, float position, float stopY);

    // --- drawing
    // The fighter's own colour: its slot's colour entry in its shade.
    brisvel::Color32 OwnColour() const;
    // Gives the hurt, attack and throw boxes a mask each; a null one stays as it is.
    void SetMasks(const SpriteInfo* hurt, const SpriteInfo* attackMask, const SpriteInfo* throwMask);
    // The throw-box mask the ball takes where a fighter's is the plain block (set by the ball).
    const SpriteInfo* ballThrowBox = nullptr;

    // --- attacks and hits
    // The fighter is on its last jump: the hits it takes count as a break.
    bool OnLastJump() const;
    bool IsAttackSlot(const Attacks::AttackInfo* r, int slotIndex) const;
    bool IsThrowRecord(const Attacks::AttackInfo* r) const;
    // Adds a fighter this attack struck to the grab-hit list, once, while there is room.
    void AddGrabHit(Player* p);
    // Enters ATTACK at once, bypassing the state table.
    void EnterAttackNow();
    // Enters ATTACK with the fully charged attack.
    void EnterChargedAttack();
    brisvel::u8 broken = 0;  // the last hit taken was a break
};

}  // namespace Drossifax
