// The spawn throne: a ring of pulsing orbs that circles its centre and closes in; when
// it has closed, the throne's fighter is released (made active and briefly unhittable)
// or, for a ball throne, the ball comes into play. The ring advances as it is drawn.
#pragma once

#include <functional>

#include "games/Drossifax/GameObject.h"

namespace Drossifax {

class Player;

class Spawn : public GameObject {
public:
    Spawn(Room* room, float x, float y, bool isBall);

    // The throne of a slot's fighter as the match makes it: at (start x - 25,
    // start y + 128) of the slot's start, in the slot's colour, with a ring of radius
    // 100, the fighter to release, the soft stock of its team and, for slots 0 and 1,
    // the hum that stops when the ring closes. Not started: the intro starts it.
    static Spawn* ForFighter(Room* room, int slot, Player* fighter);
    // Makes a ball throne at the room's ball spawn point (its centre when that point's
    // x is -1) and starts it.
    static Spawn* ForBall(Room* room);
    // Makes the ball when a ball throne closes; none is made while it is unset.
    static std::function<GameObject*(Room*, float, float)> MakeBall;

    void StartSpawn(bool asBall);
    // Brings a ringed-out fighter back: visible, started with a ring of radius 100 at the
    // soft-stock speed (not in sudden death, where the fighter stays out).
    void Respawn();
    void SetSoftStock();
    void ActivatePlayer();
    void ActivateBall();
    void Process() override;
    void Draw() override;

    brisvel::u8 isBall;
    brisvel::u8 spawning = 0;
    brisvel::u8 closing = 0;
    int orbCount = 4;
    float orbitAngle = 0;
    float orbitRate = 1.0f;
    float orbitStep = 0.25f;
    float orbSpacing = 2.0944f;
    float orbScale = 2.0f;
    float centreX, centreY;
    float radius = 200;
    float closeSpeed = 1.125f;
    float orbFrame = 0;
    Player* player = nullptr;
    int slot = -1;
    int activateAlarm = -1;
    int loopSound = -1;
    int endSound = 13;
    // The fighter's own part of its release (its entered flag: drawn and visible), run
    // after the throne has made it active, unhittable and back at its stored image speed.
    std::function<void(Player*)> onRelease;

private:
    bool removed = false;
};

// Steps of the soft stock: the ring's closing speed by its team's out count.
float SoftStockSpeed(int outs);

}  // namespace Drossifax
