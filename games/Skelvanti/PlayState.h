// One match of Skelvanti: the Box2D world with its arena, up to four players
// on their poles, the hovering ball and the two goal targets; the rules that
// run when things touch (it is the world's contact listener), the match
// clock, goals, sudden death, respawns, hit-stop and the slow-motion finish.
#pragma once

#include <box2d/box2d.h>

#include <memory>

#include "games/Skelvanti/Animation.h"
#include "games/Skelvanti/Scenery.h"

class SpriteSheet;

namespace Common {
namespace Sound {
class Effect;
}
}  // namespace Common

namespace Skelvanti {

class Ball;
class Camera;
class DebugRender;
class Level;
class Player;

class PlayState : public b2ContactListener {
public:
    enum SoundId { kFanfare, kGoal1A, kGoal1B, kGoal2A, kGoal2B, kGoldenGoal, kFart, kSecret, kSoundCount };
    enum Caption { kCaptionGoal, kCaptionSuddenDeath, kCaptionTimeOver, kCaptionWin, kCaptionCount };
    static const char* const kSoundPaths[kSoundCount];

    explicit PlayState(bool unlockingMode);
    ~PlayState() override;
    PlayState(const PlayState&) = delete;
    PlayState& operator=(const PlayState&) = delete;

    // Once per match, whoever calls it first: the fanfare, the players' and
    // the backdrop's own start.
    void LoadComplete();
    bool LoadCompleted() const { return loadCompleteRuns > 0; }
    int LoadCompleteRuns() const { return loadCompleteRuns; }
    void Update();
    void Draw();
    void Reset() { fade = 0.0f; }
    void EnableTimer() { timerRunning = true; }
    bool GameOver() const { return finished; }
    bool Unlocking() const { return unlocking; }
    bool TimeOver() const { return timeOver; }
    void SetTimeOver(bool on) { timeOver = on; }
    Result GetResult();
    void DisableScreenShake();
    void Silence();
    int CalculateAward(int slot);

    // Contact listener.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    // Read by the entry, the drawing and tests.
    b2World* World() const { return world.get(); }
    Player* GetPlayer(int slot) const { return (slot >= 0 && slot < 4) ? players[slot].get() : nullptr; }
    int PlayerCount() const { return playerCount; }
    Ball* GetBall() const { return ball.get(); }
    Camera* GetCamera() const { return camera.get(); }
    Target* GetTarget(int i) const { return targets[i & 1].get(); }
    ShockWave* GetShockWave(int i) const { return (i >= 0 && i < 4) ? shockWaves[i].get() : nullptr; }
    Background* GetBackground() const { return background.get(); }
    Sparks* GetSparks() const { return sparks.get(); }
    Dust* GetDust() const { return dust.get(); }
    DebugRender* GetDebugRender() const { return debugRender.get(); }
    int LeftScore() const { return leftScore; }
    int RightScore() const { return rightScore; }
    int LastTouch() const { return lastTouch; }
    bool KnockOutGoal() const { return knockOutGoal; }
    bool SuddenDeath() const { return suddenDeath; }
    int LeftLives() const { return leftLives; }
    int RightLives() const { return rightLives; }
    float TimeLeft() const { return timeLeft; }
    float SavedTimeLeft() const { return savedTimeLeft; }
    bool TimerRunning() const { return timerRunning; }
    float StepSize() const { return step; }
    float EndDelay() const { return endDelay; }
    bool Decided() const { return decided; }
    float RespawnTimer(int slot) const { return respawnTimers[slot & 3]; }
    float CaptionProgress(int caption) const { return captions[caption & 3]; }
    float Fade() const { return fade; }
    float IntroFlash() const { return introFlash; }
    float AmbienceVolume() const { return ambienceVolume; }
    bool UnlockingMode() const { return unlockingMode; }
    int Level() const { return level; }
    int HitStopFrames() const { return hitStopFrames; }
    float PunchBudget() const { return punchBudget; }
    float BallResetTimer() const { return ballResetTimer; }
    bool ResetBallRequested() const { return resetBall; }
    bool LeftScoredLast() const { return leftScoredLast; }
    unsigned KickMask() const { return kickMask; }
    bool BallKickAllowed() const { return ballKickAllowed; }
    float LevelWidth() const { return levelWidth; }
    float TargetWidth() const { return targetWidth; }
    float BallHeight() const { return ballHeight; }
    float SpawnHeight() const { return spawnHeight; }
    int SoundPlays(int sound) const { return soundPlays[sound]; }
    int BallsMade() const { return ballsMade; }
    // A record a further player of a full team was left out.
    int PlayersLeftOut() const { return playersLeftOut; }
    // The pole length a slot respawns with and whether it is short.
    float PoleLength(int slot, bool* shortPole) const;

    void _ScoreGoal(int team);
    void _ShockwaveAt(int index, b2Vec2 at, b2Vec2 from);
    void _PunchTime();
    void _GoSuddenDeath();
    void _MakeDeleters();

    // Head-up display placement at a caption's progress p (screen pixels).
    // The goal caption's pad and text, the time-over caption's pad and text,
    // the win caption's platform and text, the sudden-death caption.
    static void GoalCaptionY(float p, float* pad, float* text);
    static void TimeOverCaptionY(float p, float* pad, float* text);
    static void WinCaptionY(float p, float* platform, float* text);
    static float SuddenDeathCaptionY(float p);
    // The seconds the clock shows: the time left rounded, or the time saved at
    // the deciding goal once the time left is 1 or less.
    static int ClockShown(float timeLeft, float savedTimeLeft);
    // Where the calendar days read the local date (year, month 1-12, day);
    // null restores the system clock. False when the date is unknown.
    using DateSource = bool (*)(int* year, int* month, int* day);
    static void SetDateSource(DateSource source);
    bool _CalculateChristmas();
    bool _CalculateChineseNewYear();
    void _CalculateBoxingDay();

private:
    class JointWatcher;

    void _SetupWorld();
    void _MakeBall();
    void _PlaySound(SoundId id, float volume, float pan, float pitch);
    // The team (0 left, 1 right) of a slot, or -1 for an empty one.
    int _TeamOf(int slot) const;
    void _RespawnAll(float dt);
    void _GhostOverlaps();
    void _UpdateStatistics(float dt);
    void _DrawWire(const brisvel::Transform& t);
    void _DrawReflections(const brisvel::Transform& t);
    void _DrawGull(const brisvel::Transform& t);
    void _DrawHud();

    void BeginContactInner(b2Contact* contact, int b1, int f1, int b2, int f2);
    void EndContactInner(int b1, int f1, int b2, int f2);
    void PostSolveInner(b2Contact* contact, const b2ContactImpulse* impulse, int b1, int f1, int b2, int f2);
    void BallWallCollision();
    void Splash(int slot);
    void KillZone(int slot);
    void PlayerCollision(b2Contact* contact, int a, int b);
    void BallPlayerCollision(const b2ContactImpulse* impulse, int p);
    void BallContact(const b2ContactImpulse* impulse, int owner);
    void PoleGroundCollision(const b2ContactImpulse* impulse, int owner);
    void HammerPlayerCollision(b2Contact* contact, const b2ContactImpulse* impulse, int victim, int owner);
    void HammerBallCollision(b2Contact* contact, const b2ContactImpulse* impulse, int owner);
    void GroundContact(b2Contact* contact, const b2ContactImpulse* impulse, int body, int fixture);

    float levelWidth, targetWidth, ballHeight, spawnHeight, spawnBoost;
    std::unique_ptr<JointWatcher> jointWatcher;
    std::unique_ptr<b2World> world;
    int leftScore = 0, rightScore = 0;
    int lastTouch = -1;
    bool knockOutGoal = false, unlocking = false, timeOver = false;
    Animation arrows[2];
    Animation gull;
    std::unique_ptr<Player> players[4];
    std::unique_ptr<Camera> camera;
    std::unique_ptr<Ball> ball;
    std::unique_ptr<Target> targets[2];
    std::unique_ptr<ShockWave> shockWaves[4];
    std::unique_ptr<Dust> dust;
    std::unique_ptr<Sparks> sparks;
    std::unique_ptr<Flare> flare;
    std::unique_ptr<Common::Sound::Effect> sounds[kSoundCount];
    bool resetBall = false;
    float ballResetTimer = 0.0f;
    bool leftScoredLast = false;
    std::unique_ptr<Skelvanti::Level> levelBodies;
    std::unique_ptr<Background> background;
    unsigned kickMask = 15;
    bool ballKickAllowed = true;
    bool suddenDeath = false;
    int leftLives = 0, rightLives = 0;
    float timeLeft = 0.0f, savedTimeLeft = 0.0f;
    bool timerRunning = false;
    float step = 0.016666668f;
    float endDelay = 0.0f;
    bool decided = false;
    std::unique_ptr<DebugRender> debugRender;
    float respawnTimers[4] = {};
    std::unique_ptr<SpriteSheet> spritesSheet, messagesSheet, numbersSheet, arrowSheet, shockSheet, additiveSheet,
        wireSheet;
    float captions[kCaptionCount] = {-1.0f, -1.0f, -1.0f, -1.0f};
    bool finished = false;
    float fade = -1.0f;
    float introFlash = 1.0f;
    float ambienceVolume = 0.0f;
    bool unlockingMode = false;
    int playerCount = 0;
    int level = 1;
    int hitStopFrames = 0;
    float punchBudget = 0.0f;
    int loadCompleteRuns = 0;
    int soundPlays[kSoundCount] = {};
    int ballsMade = 0;
    int playersLeftOut = 0;
    int rainbowIndex = 0;
};

}  // namespace Skelvanti
