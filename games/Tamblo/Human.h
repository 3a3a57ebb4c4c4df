// One player square: reads its pad slot, walks, boosts, aims, carries and
// throws the ball, is stunned and knocked back, taunts and draws itself.
#pragma once

#include "games/Tamblo/GamePad.h"
#include "games/Tamblo/Types.h"

// Only pointers to SpriteFrame appear in this header, so a forward declaration is enough.
class SpriteFrame;

namespace Tamblo {

// Only declarations are shown here. The Button*Held accessors and backHeld read the pad member
// rather than the device, so they report the state of whatever snapshot was last stored in pad.
class Human {
public:
    Human(Vector2 position, int playerIndex, int slot, unsigned char team, int playerStyle);
    void SetPlayerStyle(int style);
    void ResetColors();
    void ColorLogic();
    void Update(Rectangle bounds);
    void Draw();
    Rectangle collisionRectangle() const;
    Rectangle ballCollisionRectangle() const;
    Vector2 direction() const;
    double GetAimAngle();
    // A button counts as held when its entry in the snapshot is nonzero.
    bool ButtonAHeld() const { return pad.buttons[GamePadState::kA] != 0; }
    bool ButtonBHeld() const { return pad.buttons[GamePadState::kB] != 0; }
    bool ButtonXHeld() const { return pad.buttons[GamePadState::kX] != 0; }
    bool ButtonYHeld() const { return pad.buttons[GamePadState::kY] != 0; }
    bool ButtonL1Held() const { return pad.buttons[GamePadState::kL1] != 0; }
    bool ButtonR1Held() const { return pad.buttons[GamePadState::kR1] != 0; }
    bool ButtonL3Held() const { return pad.buttons[GamePadState::kL3] != 0; }
    bool ButtonR3Held() const { return pad.buttons[GamePadState::kR3] != 0; }
    bool backHeld() const { return pad.buttons[GamePadState::kBack] != 0; }
    GamePadState GetGamePadState() const;
    void SetVibration(float strength);
    void PauseEnded();
    void MoveUntilDone(float amount, bool horizontal);
    void MoveUntilDoneMiniSteps(float amount, bool horizontal);
    void StayOnScreen(const Rectangle& bounds);
    bool AmIOffscreen(const Rectangle& r) const;
    void BoostLogicNoCharge();
    void MovementAndStunnedLogic();
    void JustGotBallTimerLogic();
    void TauntLogic();
    void PauseLogic();
    void DrawBackgroundBlockTrailLogic();
    // Sets the catch latches as a pause begins.
    void PauseBegan();
    // Moves by delta along one axis unless the moved body would meet an
    // obstacle or leave the field; false when blocked.
    bool TryStep(float delta, bool horizontal);

    // All four frames start null and are not set by anything in this header.
    const SpriteFrame* outlineFrame = nullptr;
    const SpriteFrame* bodyFrame = nullptr;
    const SpriteFrame* markerFrame = nullptr;
    const SpriteFrame* shadowFrame = nullptr;
    Vector2 position, drawPosition;
    // halfSize starts as half of size, but the two are separate fields: changing one leaves the
    // other as it was.
    Point size{24, 24}, halfSize{12, 12};
    int playerIndex, slot;
    unsigned char team;
    int playerStyle;
    Vector2 walkSpeedBase, boostSpeedBase, walkSpeed, boostSpeed, marshWalkSpeedBase, marshBoostSpeedBase;
    Vector2 walkSpeedScaled, boostSpeedScaled, marshWalkSpeedScaled, marshBoostSpeedScaled;
    Vector2 boostDirection, centre;
    Rectangle testRectangle;
    // The snapshot that every Button*Held accessor and backHeld reads.
    GamePadState pad;
    Vector2 previousPosition, positionBeforeThat;
    float distanceMoved = 0.0f;
    int stepsWithBall = 0;
    int tackles = 0, steals = 0, passes = 0, turnovers = 0, possessionPercent = 0;
    brisvel::Color32 bodyColour, drawColour, markerColour, paleWhite, plainWhite, outlineColour, walkTrailColour,
        boostTrailColour;
    float spinAngle = 0.0f;
    bool taunting = false;
    double aimAngle = 0.0;
    float scoreRate = 0.0f, zoneScore = 0.0f, tauntScore = 0.0f;
    bool canAct = true;
    bool hasBall = false, hadBallLastStep = false;
    // stunSteps starts at zero, so a new Human begins unstunned, and stunPower begins at 60.
    int stunSteps = 0, stunPower = 60;
    int shakeFlip = 1;
    bool boosting = false;
    float boostTimer = 0.0f;
    int boostLength = 40;
    Vector2 knockback;
    // The timers start at zero, with 25 as the default length for justGotBallLength.
    int justGotBallTimer = 0, justGotBallLength = 25, reboundCatchTimer = 0;
    int boostDirectionSteps = 0;
    // ignoreAUntilReleasedAtStart starts true and introDone starts false, so both begin in their
    // start-of-match state.
    bool introDone = false, ignoreAUntilReleasedAtStart = true;
    int markerOffset = 7, outlineOffset = 0;
    float actionCount = 0.0f;
    // All three latches start released.
    bool boostLatch = false, throwLatch = false, pauseLatch = false;
    int throwCount = 0;
    bool justThrew = false;
    bool justCaught = false;
    // Defaults to the whole field, kFieldWidth by kFieldHeight, with its corner at the origin.
    Rectangle updateRectangle{0.0f, 0.0f, kFieldWidth, kFieldHeight};
};

}  // namespace Tamblo
