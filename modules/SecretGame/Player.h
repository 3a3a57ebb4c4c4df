// One SecretGame fighter: a ragdoll of nine Box2D bodies (torso, head, a
// four-segment arm, thigh, shin and foot) held together by motorised revolute
// joints and a welded neck. The left stick poses the leg (hip, knee and ankle
// together), the right stick swings the arm about the shoulder. The left
// player (side 0) faces right; the right player (side 1) is its mirror image.
// Positions are metres, 256 pixels a metre, y down the frame.
#pragma once

#include <box2d/box2d.h>

#include <memory>

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Transform.h"
#include "brisvel/math/Vector.h"

class SpriteSheet;

namespace SecretGame {

class Dust;
class NamedEffect;

class Player {
public:
    static constexpr float _density = 1.1f;
    static constexpr float _restitution = 0.0f;
    static constexpr float _friction = 0.8f;
    static constexpr float _deadZone = 0.1f;

    // Creates no bodies: Respawn builds them. The world and the dust must
    // outlive the player; controller -1 is none.
    Player(b2World* world, int side, int controller, brisvel::Color32 color, Dust* dust);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Builds the ragdoll in its spawn pose at spawn x (metres); y is unused.
    void Respawn(float x, float y);
    void SpawnPlayerBody(float x, float y);
    // One control step.
    void Update(float dt);
    void Draw(brisvel::Transform camera);

    // The neck breaks at the point (world) at the start of the next Update.
    void BreakNeck(b2Vec2 point);
    void ParalyzeBody() { alive = false; }
    bool Alive() const { return alive; }
    void SetActive(bool on) { active = on; }
    bool GetActive() const { return active; }
    bool GetPoised() const { return poised; }
    void Land();
    void LiftOff();
    bool OnFloor() const { return onFloor; }

    // Only a player with a controller changes colour (and its pad's light).
    void SetColor(brisvel::Color32 c);
    brisvel::Color32 GetColor() const { return color; }
    void SetRespawnColor(brisvel::Color32 c) { respawnColor = c; }
    brisvel::Color32 GetRespawnColor() const { return respawnColor; }
    brisvel::Color32 GetTargetColor() const { return targetColor; }
    // A wanted colour mode comes on at the next spawn.
    void SetBlack(bool on) { blackWanted = on; }
    bool GetBlack() const { return blackOn; }
    void SetRainbow(bool on) { rainbowWanted = on; }
    bool GetRainbow() const { return rainbowOn; }

    b2Body* Body() const { return torso; }
    b2Body* Arm() const { return arm[3]; }
    b2Body* Head() const { return head; }
    b2Body* ArmSegment(int k) const { return arm[k]; }
    b2Body* Thigh() const { return thigh; }
    b2Body* Shin() const { return shin; }
    b2Body* Foot() const { return foot; }
    b2RevoluteJoint* Shoulder() const { return shoulder; }
    b2RevoluteJoint* Hip() const { return hip; }
    b2RevoluteJoint* Knee() const { return knee; }
    b2RevoluteJoint* Ankle() const { return ankle; }
    b2RevoluteJoint* ArmJoint(int k) const { return armJoints[k - 1]; }
    b2WeldJoint* Neck() const { return neck; }
    int Side() const { return side; }
    int Controller() const { return controller; }
    float ControlRamp() const { return controlRamp; }
    float RumbleTime() const { return rumbleTime; }
    float RumbleLevel() const { return rumbleLevel; }
    bool DeathSoundArmed() const { return deathSoundArmed; }

    float GetNeckReactionForce() const;

    void PlayKickSound(float volume);
    void PlayStrainSound(float volume);
    void PlayDeathSound(float volume);
    void RumbleBump(float level, float time);
    void _UpdateVibration(float low, float high);
    void _UpdateSticks();
    // A stick reading to a leg pose: a unit vector, or (0, 0) at the centre.
    static b2Vec2 _Parametrize(float x, float y);
    // The Catmull-Rom point halfway between p1 and p2.
    static b2Vec2 _PointOnCurve(b2Vec2 p0, b2Vec2 p1, b2Vec2 p2, b2Vec2 p3);

private:
    void _BreakNeck();
    void DestroyBodies();
    void DrawArm(const brisvel::Transform& camera);
    b2Body* MakeBox(b2Vec2 centre, float angle, float halfW, float halfH, const int* tag, brisvel::u16 category,
                    brisvel::u16 mask);

    b2World* world;
    bool alive = true;
    bool neckBreakPending = false;
    b2Body* torso = nullptr;
    b2Body* arm[4] = {};
    b2RevoluteJoint* armJoints[3] = {};
    b2Body* head = nullptr;
    b2Body* thigh = nullptr;
    b2Body* shin = nullptr;
    b2Body* foot = nullptr;
    b2Vec2 breakPoint = b2Vec2(0.0f, 0.0f);
    float legStrain = 0.0f, armStrain = 0.0f;
    std::unique_ptr<SpriteSheet> sheet;
    Dust* dust;
    b2RevoluteJoint* shoulder = nullptr;
    b2RevoluteJoint* hip = nullptr;
    b2RevoluteJoint* knee = nullptr;
    b2RevoluteJoint* ankle = nullptr;
    b2WeldJoint* neck = nullptr;
    int side;
    std::unique_ptr<NamedEffect> deathA, deathB, kickA, kickB, strain;
    float rumbleTime = 0.0f;
    float rumbleLevel = 0.1f;
    bool deathSoundArmed = true;
    int floorContacts = 0;
    bool onFloor = false;
    brisvel::Vector4 rightStick, leftStick;
    float lastLeftX = 0.0f, lastLeftY = 0.0f;
    bool facing;
    bool active = false;
    bool poised = true;
    float controlRamp = 0.0f;
    brisvel::Color32 color;
    brisvel::Color32 respawnColor;
    brisvel::Color32 targetColor;
    int controller;
    bool rainbowWanted = false, blackWanted = false, rainbowOn = false, blackOn = false;
};

}  // namespace SecretGame
