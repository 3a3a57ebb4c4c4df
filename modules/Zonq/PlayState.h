// The whole Zonq game: a Box2D world without gravity in which two players, one
// at each side of the screen, steer a bat (a hanging chain of four boxes on a
// vertical slide) to keep a ball out of the goal behind them. World units are
// metres, 64 pixels of the 1920 by 1080 frame each; the origin is the frame's
// centre, x grows to the right and y upwards. Player 0 plays on the left.
//
// Update runs one 2 ms step: it reads the mice, the keyboard and the sticks
// through Controls, runs the match's phases, serves and scores, drives the bats
// through their joint motors, steps the world and gathers what the frame will
// draw. Sounds and rumble go out through Feedback.
#pragma once

#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "brisvel/kernel/Types.h"
#include "modules/Zonq/Camera.h"
#include "modules/Zonq/DebugRender.h"
#include "modules/Zonq/Services.h"

class SpriteSheet;

namespace Zonq {

// Module-wide values shared by both players and by every play state.
// The mouse meter: above 0 the bats follow the mice, otherwise the sticks.
extern float mouseLast;
// Target heights of player 0's and player 1's anchors, in metres.
extern float desiredPosition1;
extern float desiredPosition2;
// The number of mice the driver reported, or -1.
extern int available_mice;

// One corner of a bat quad as the frame draws it: world metres, a colour and
// texture coordinates.
struct BatVertex {
    float x, y, z;
    brisvel::Color32 color;
    float u, v;
};

// One position of the ball in a frame's trail.
struct TrailRecord {
    float x, y, angle, scale;
};

// Where the "bat" picture lies in its sheet's texture, as fractions.
struct BatTexCoords {
    float su = 0.0f, sv = 0.0f, du = 1.0f, dv = 1.0f;
};

class PlayState : public b2ContactListener {
public:
    enum { kPlayers = 2, kSegments = 4, kMouseChannels = 8 };

    // Opens the mice, picks the players' controllers, builds the arena, creates
    // the sounds and starts the opening countdown. Controls and Feedback must
    // outlive the play state. With loadSheets the play state opens its two
    // sprite sheets, which needs the resource system; without, it still
    // gathers what a frame draws but draws no sprites.
    PlayState(Controls& controls, Feedback& feedback, bool loadSheets = false);
    ~PlayState() override;
    PlayState(const PlayState&) = delete;
    PlayState& operator=(const PlayState&) = delete;

    // One 2 ms step; n is the number of steps of the current frame.
    void Update(int n);
    // Ends the match at once without a point (the end-of-match phase follows).
    void Reset();
    // Plays the theme once the module's resources have loaded.
    void LoadComplete();
    // The flash value: -1 before the opening countdown, otherwise 0 to 1.
    float GetShaderParam() const { return flash; }
    bool GameOver() const { return gameOver; }

    // Rebuilds the moving bodies at the next step.
    void Respawn() { respawnPending = true; }
    // Advances the controllers' rumble by one drawn frame.
    void UpdateRumble();
    // Raises player p's rumble by a in strength and b in seconds.
    void RumbleBump(int p, float a, float b);
    float _PunchTime();

    // Box2D callbacks.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;
    // A hit of the ball on a body of player p.
    void BatContact(b2Contact* contact, const b2ContactImpulse* impulse, int p);

    // Drawing -----------------------------------------------------------------

    // Draws the frame on the current render scene: the bats and the ball as
    // the steps since the last frame left them, the scores, the physics when
    // asked for, the opening fade; then frees what the steps gathered and
    // advances the rumble by one frame.
    void Draw();

    // The quads of both bats gathered by this frame's steps (10 vertices and 8
    // triangles per bat and step), and their triangles as vertex indices.
    const std::vector<BatVertex>& BatVertices() const { return batVertices; }
    const std::vector<brisvel::u16>& BatIndices() const { return batIndices; }
    // The ball's positions of this frame's steps, one record per step; records
    // that no step filled lie at x = -10 with scale 0.
    const std::vector<TrailRecord>& BallTrail() const { return ballTrail; }
    // Frees what the frame's steps gathered (the frame has been drawn).
    void ReleaseFrame();
    // The colour of step k of a frame of n steps: faint orange for the first
    // half of the steps, faint blue for the second.
    static brisvel::Color32 SubframeColor(int k, int n);
    // The frame's step count as the last step received it.
    int StepsThisFrame() const { return stepsThisFrame; }
    // Sets where the "bat" picture lies in the sprite texture (the frame's
    // first step takes it from the sprite sheet when there is one).
    void SetBatTexCoords(const BatTexCoords& uv) { batTexCoords = uv; }
    const BatTexCoords& GetBatTexCoords() const { return batTexCoords; }
    SpriteSheet* GetSprites() { return sprites.get(); }
    SpriteSheet* GetNumbers() { return numbers.get(); }

    Camera& GetCamera() { return *camera; }
    DebugRender* GetDebugRender() { return debugRenderer.get(); }
    b2World* GetWorld() { return world.get(); }
    b2Body* GetBall() { return ball; }
    b2Body* GetAnchor(int p) { return anchor[p]; }
    b2Body* GetSegment(int p, int k) { return segment[p][k]; }
    b2RevoluteJoint* GetSwingJoint(int p) { return swingJoint[p]; }
    b2PrismaticJoint* GetSlideJoint(int p) { return slideJoint[p]; }
    b2RevoluteJoint* GetSegmentJoint(int p, int j) { return segmentJoint[p][j]; }
    int GetScore(int p) const { return score[p]; }
    int GetController(int p) const { return controller[p]; }
    float GetFadeIn() const { return fadeIn; }
    float GetPhaseTimer() const { return phaseTimer; }
    float GetServeTimer() const { return serveTimer; }
    int GetPendingPoint() const { return pendingPoint; }
    bool IsRespawnPending() const { return respawnPending; }
    bool GetServingSide() const { return servingSide; }
    bool InputSeen() const { return inputSeen; }
    int GetPunchFrames() const { return punchFrames; }
    float GetRumbleDuration(int p) const { return rumbleDuration[p]; }
    float GetRumbleIntensity(int p) const { return rumbleIntensity[p]; }
    float GetSwingTarget(int p) const { return swingTarget[p]; }
    const Stick& GetLeftStick(int p) const { return leftStick[p]; }
    const Stick& GetRightStick(int p) const { return rightStick[p]; }

    // The nearer of the two ways from b towards a by the fraction t, kept in [0, 2pi).
    static float _LerpAngle(float a, float b, float t);

private:
    void _SetupWorld();
    void _Respawn();
    void _Reset();
    void _Serve();
    void _ScorePoint(int p);
    void _UpdateSticks(int p);
    void _UpdateVibration(int p, float low, float high);

    void ReadMice();
    void UpdateMouseMeter();
    void UpdateSlide(int p);
    void UpdateSwing(int p);
    void DrawSubframe(int n);
    void TakeBatTexCoords();
    void DrawBats(const brisvel::TransformMatrix& matrix);
    void DrawBall(const brisvel::Transform& view);
    b2Body* CreateMovingBody(const b2Shape& shape, float friction, float restitution, float density,
                             brisvel::u16 category, brisvel::u16 mask, const int* tag, const b2Vec2& at);

    Controls& controls;
    Feedback& feedback;

    float flash = -1.0f;
    int controller[kPlayers] = {-1, -1};
    std::unique_ptr<b2World> world;
    b2Body* anchor[kPlayers] = {};
    b2Body* segment[kPlayers][kSegments] = {};
    b2Body* ball = nullptr;
    b2Body* bottomWall = nullptr;
    b2Body* topWall = nullptr;
    b2RevoluteJoint* swingJoint[kPlayers] = {};
    b2PrismaticJoint* slideJoint[kPlayers] = {};
    b2Body* guide[kPlayers] = {};
    b2RevoluteJoint* segmentJoint[kPlayers][kSegments - 1] = {};
    int score[kPlayers] = {0, 0};
    std::unique_ptr<Camera> camera;

    // Gathered by the steps of one frame, freed when the frame is drawn.
    std::vector<BatVertex> batVertices;
    std::vector<brisvel::u16> batIndices;
    std::vector<TrailRecord> ballTrail;
    bool gathering = false;  // the frame's first step has allocated the records
    int subframe = 0;        // index of the current step within the frame
    BatTexCoords batTexCoords;

    int stepsThisFrame = 8;
    int pendingPoint = -1;
    float rumbleDuration[kPlayers] = {0.0f, 0.0f};
    float rumbleIntensity[kPlayers] = {0.0f, 0.0f};
    Stick rightStick[kPlayers];
    Stick leftStick[kPlayers];
    float swingTarget[kPlayers] = {0.0f, 0.0f};
    bool servingSide = false;  // true: the next serve goes towards player 0
    bool respawnPending = false;
    float phaseTimer = 0.0f;  // below 0 opening countdown, 0 play, above 0 end of match
    float serveTimer = 0.1f;
    float stepLength = 0.002f;
    std::unique_ptr<DebugRender> debugRenderer;
    std::unique_ptr<SpriteSheet> sprites;  // "ball" and "bat", drawn additively
    std::unique_ptr<SpriteSheet> numbers;  // the score digits
    bool batFrameReady = false;            // this frame's bat coordinates came from the sheet
    bool gameOver = false;
    float fadeIn = 1.0f;
    int punchFrames = 0;
    float punchTime = 0.0f;
    bool reverbOn = true;
    bool compressorOn = true;
    bool inputSeen = false;

    // This step's mouse channels.
    float mouseMotion[kMouseChannels] = {};
    bool mousePrimary[kMouseChannels] = {};
    bool mouseOther[kMouseChannels] = {};
};

}  // namespace Zonq
