// One SecretGame match: the Box2D world with its floor and walls, the two
// ragdolls joined hand in hand at the origin, the camera, the dust, the
// countdowns, the freeze after a point, the colours that mark the score and
// the fades that open and close the match. It listens to Box2D contacts to
// decide when a neck breaks and who scores. One Update is 1/240 s.
#pragma once

#include <box2d/box2d.h>

#include <memory>

#include "brisvel/kernel/Types.h"
#include "modules/SecretGame/DebugRender.h"

class SpriteSheet;

namespace brisvel {
class Material;
class Texture;
}  // namespace brisvel

namespace SecretGame {

class Camera;
class Dust;
class NamedEffect;
class Player;

// The final scores of a match: left player, then right player.
struct Result {
    brisvel::i32 left = 0;
    brisvel::i32 right = 0;
};

class PlayState : public b2ContactListener {
public:
    PlayState();
    ~PlayState() override;
    PlayState(const PlayState&) = delete;
    PlayState& operator=(const PlayState&) = delete;

    void Update();
    void Draw();
    void DrawOverlay();
    bool GameOver() const { return gameOver; }
    Result GetResult() const;
    // Starts the closing fade.
    void Reset() { endProgress = 0.0f; }

    void _ScorePoint(int winner);
    void _PunchTime();
    void MakeWristJoint();
    void _SetupWorld();

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    // Tests and tools.
    b2World* World() const { return world; }
    Player* GetPlayer(int i) const { return players[i]; }
    int GetScore(int i) const { return scores[i]; }
    void SetScore(int i, int value) { scores[i] = value; }
    float GetRespawnTimer() const { return respawnTimer; }
    float GetStartTimer() const { return startTimer; }
    float GetEndProgress() const { return endProgress; }
    float GetFadeIn() const { return fadeIn; }
    int GetFreezeCounter() const { return freezeCounter; }
    float GetPunchMeter() const { return punchMeter; }
    int GetCountdownSoundsPlayed() const { return countdownSoundsPlayed; }
    b2Joint* GetWristJoint() const { return wristJoint; }
    b2Body* Floor() const { return floor; }
    b2Body* Wall(int i) const { return i == 0 ? leftWall : rightWall; }
    Camera* GetCamera() const { return camera; }
    Dust* GetDust() const { return dust; }
    bool HasDebugDrawer() const { return debugDrawer != nullptr; }
    // Steps the world ran (not counting steps skipped while both players are poised).
    int WorldSteps() const { return worldSteps; }
    float GetOverlayTime() const { return overlayTime; }

private:
    void BeginContactInner(b2Contact* contact, int b1, int f1, int b2, int f2);
    void EndContactInner(int b1, int f1, int b2, int f2);
    void PreSolveInner() {}
    void PostSolveInner(b2Contact* contact, const b2ContactImpulse* impulse, int b1, int f1, int b2, int f2);
    void ContactToInts(b2Contact* contact, int* bodyA, int* fixtureA, int* bodyB, int* fixtureB) const;
    void HeadGroundCollision(b2Contact* contact, int player);
    void PlayerCollision(b2Contact* contact, const b2ContactImpulse* impulse, int winner, int victim);
    void GroundContact(b2Contact* contact, const b2ContactImpulse* impulse, int player);
    // Points may be scored: no respawn pending and the match not closing.
    bool Scoring() const { return respawnTimer <= 0.0f && endProgress < 0.0f; }
    void UpdateColours(float dt);
    void DrawCountdown();

    float spawnOffset = 78.0f;
    b2World* world = nullptr;
    b2Body* floor = nullptr;
    b2Body* leftWall = nullptr;
    b2Body* rightWall = nullptr;
    b2Joint* wristJoint = nullptr;
    int scores[2] = {0, 0};
    Player* players[2] = {nullptr, nullptr};
    Camera* camera = nullptr;
    Dust* dust = nullptr;
    NamedEffect* ready = nullptr;
    NamedEffect* set = nullptr;
    NamedEffect* go = nullptr;
    int countdownSoundsPlayed = 0;
    float respawnTimer = 0.0f;
    float startTimer = 3.0f;
    float timeStep = 0.004166667f;
    DebugRender* debugDrawer = nullptr;
    SpriteSheet* sprites = nullptr;
    SpriteSheet* numbers = nullptr;
    brisvel::Material* groundMaterial = nullptr;
    brisvel::Texture* groundTexture = nullptr;
    brisvel::Material* overlayMaterial = nullptr;
    brisvel::Texture* overlayTexture = nullptr;
    bool gameOver = false;
    float endProgress = -1.0f;
    float fadeIn = 1.0f;
    int freezeCounter = 0;
    float punchMeter = 0.0f;
    bool reverbOn = true, compressorOn = true;
    float overlayTime = 0.0f;
    float rainbowPhase = 0.0f;
    int worldSteps = 0;
};

}  // namespace SecretGame
