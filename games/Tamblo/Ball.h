// The match ball: carried and charged by a holder, thrown along the holder's
// aim, bouncing off the walls and obstacles while it slows down to rest.
#pragma once

#include "games/Tamblo/Types.h"

class SpriteFrame;

namespace Tamblo {

class Human;

class Ball {
public:
    Ball(const SpriteFrame* ball, const SpriteFrame* white, Vector2 position, Point size, int kind);
    void Update(Rectangle bounds);
    void Draw();
    Rectangle collisionRectangle() const;
    void VibrationToZero();
    void PlayThrowSound();
    void NoChargeLogic(Rectangle bounds);
    void FoxTraxCreationLogic();

    const SpriteFrame* ballFrame;
    const SpriteFrame* whiteFrame;
    Vector2 position;
    Point size;
    int kind;
    double angle = 0.0;
    Vector2 velocity;
    double flightX = 0.0, flightY = 0.0;
    brisvel::Color32 colour = 0xFFFFFFFFu;
    double speed = 0.0;
    bool held = false;
    Human* holder = nullptr;
    Human* lastHolder = nullptr;
    int noCatchTimer = 0;
    int signX = 1, signY = 1;
    bool rearmA = false, rearmB = false;
    double charge = 0.0;
    Rectangle testRectangle;
    double chargeStart = 10.0, chargeMax = 18.0, chargeStep = 0.2;
    int chargeHoldCount = 0, chargeHoldLimit = 30;
    bool everHeld = false;
    int freeSteps = 0;
    int wallHitTimer = 0;
};

}  // namespace Tamblo
