// A fighter (and the ball, which is built on it): the part the companion boxes and the
// hit detection use. Its companion boxes follow it and are owned by its room.
#pragma once

#include "games/Drossifax/GameObject.h"
#include "games/Drossifax/PlayerState.h"

namespace Drossifax {

class AttackRect;
class HitRect;
class ThrowRect;
class PlayerBounds;

class Player : public GameObject {
public:
    Player(Room* room, float x, float y);

    int slot = 0;
    int facing = 1;  // +1 right, -1 left
    int state = Constants::NONE;

    // Speeds in hundredths of a pixel per frame, positive right and down. The push is a
    // sideways impulse from the push-apart boxes: the movement adds it to the horizontal
    // speed and halves it every frame.
    float xVel = 0, yVel = 0;
    float push = 0;

    HitRect* hitRect = nullptr;
    AttackRect* attackRect = nullptr;
    ThrowRect* throwRect = nullptr;
    PlayerBounds* bounds = nullptr;

    // Set by the hit detection, settled by the fighter's own step.
    brisvel::u8 beenHit = 0;
    brisvel::u8 prevBeenHit = 0;
    brisvel::u8 hitSomeone = 0;
    AttackRect* struckBy = nullptr;
    Player* attacker = nullptr;
};

}  // namespace Drossifax
