// The match ball: it comes out of a spawn throne, flies and bounces under its own rules,
// turns deadly when fast, strikes fighters, is grabbed, carried and thrown, and sounds a
// warning as it drops towards a goal. It is built on the fighter.
#pragma once

#include "games/Drossifax/Player.h"

namespace Drossifax {

class Ball : public Player {
public:
    Ball(Room* room, float x, float y);
    ~Ball() override;

    void SetupBall();
    // A ball throne at the room's ball spawn point (its centre when that x is -1).
    static void SpawnBall(Room* room);
    void Grabbed(Player* player);
    void BallHitPlayer(Player* player);
    // The height below which the goal warning sounds.
    float GetGoalSFXY() const;
    void BallStep();

    void Draw() override;
    void UpdateAlarms() override;
    void DrawTrails() override;
    void ScrMovement() override;
    void EndStep() override;

    // Where a holder carries the ball while charging a throw, per throw direction
    // (0 neutral, 1 and 2 forward, 3 up, 4 down, 5 diagonal up, 6 diagonal down).
    static const int ThrowOffsets[7][2];

    int holdOffsetX = 0, holdOffsetY = 0;
    const SpriteInfo* idleSprite;
    const SpriteInfo* ballSprite;
    brisvel::u8 preGoalArmed = 1;
    brisvel::Color32 flashColor = Colors::White;
    brisvel::u8 yellowBall = 0;
    int fastFrames = 1;
    int stuckCounter = 0;
    float deadlySpeed = 1600;
    int preGoalAlarm = 0;
    // Set while the ball flies faster than deadlySpeed. This is the ball's bounce flag:
    // its attack box meets the fighters (all but its thrower), it cannot be caught, a
    // hit on it sends it back up rather than slowing its fall, its strikes always add
    // to a fighter's stun, and grab steering pushes it down only once. Everything that
    // asks goes through Bouncing().
    brisvel::u8 deadly = 0;
    // Whether p is a ball with its bounce flag set.
    static bool Bouncing(const Player* p);
    // One of the ball's two bounce sounds, at random (floors and walls).
    static void PlayBounceSound();
    int nextTrail = 0;
    struct BallTrail {
        float x, y, life;
    };
    std::vector<BallTrail> ballTrails;
};

}  // namespace Drossifax
