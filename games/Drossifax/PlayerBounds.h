// The push-apart box that follows each fighter and keeps fighters from standing inside
// one another by giving both a sideways push.
#pragma once

#include "games/Drossifax/GameObject.h"

namespace Drossifax {

class Player;

class PlayerBounds : public GameObject {
public:
    PlayerBounds(Room* room, float x, float y);
    // The owner forgets a box that goes first.
    ~PlayerBounds() override;
    // Moves, then settles every other push-apart box it touches.
    void Process() override;
    // Settles one pair; only the box of the fighter in the lower slot acts.
    void CollidePlayerBounds(PlayerBounds* other);
    // A push toward the side away from the room's centre line.
    void CollideSolid(Solid* solid);

    // The box's size in pixels, from the owner's collision bounds.
    void SetSize(int width, int height);

    Player* owner = nullptr;
};

}  // namespace Drossifax
