// One of the seven seats: bound each frame to a controller, it joins during
// registration and during the round samples its controller's motion every
// fixed step; too much motion warns and then kills. It owns its lives,
// respawn, score, team, colour and its two second chances, and drives its
// controller's light and rumble.
#pragma once

#include "games/Pennet/Rules.h"
#include "games/Pennet/Settings.h"
#include "brisvel/math/Vector.h"

namespace Pennet {

class Audio;
class Controller;

namespace Color {
// Only some of the kCount indices have names; Get and SetColor accept any index below kCount.
enum Color : int { kWhite = 0, kOff = 1, kRed = 3, kBlue = 6, kIce = 16, kCount = 17 };
struct RGB {
    float r, g, b;
};
RGB Get(int colour);
// The colour a team takes in the team mode.
int OfTeam(int team, int teamMode);
}  // namespace Color

namespace EndAnimation {
// Selects the branch in Player::UpdateFeedback; kNone falls through to ordinary feedback.
enum EndAnimation : int { kNone = 0, kRoundOver = 1, kWinning = 2, kLosingTraitor = 3 };
}

class Player {
public:
    // Number of motion samples the ring holds, and the fewest steps skipped after a respawn.
    enum { kRingSize = 4 };

    Player();
    void SetSetup(const Setup* s) { setup = s; }
    void SetController(Controller* c) { controller = c; }
    Controller* GetController() const { return controller; }
    void SetIndex(int i) { index = i; }
    int GetIndex() const { return index; }
    void SetTeam(int team);
    void ResetScore() { score = 0; }
    // The score wraps from 9 back to 0.
    void ScorePoint() { score = (score + 1) % 10; }
    int GetScore() const { return score; }
    int GetLives() const { return lives; }
    int GetTeam() const { return team; }
    int GetColor() const { return colour; }
    // The colour's index for the screen and the announcer (0 blue to 7 magenta).
    int GetPlayerColor() const;
    static int PlayerColorOf(int colour);
    float GetLastMagnitude() const { return lastMagnitude; }
    bool ShouldDie() const { return shouldDie; }
    // Cancels a kill that UpdateMove marked but has not yet applied.
    void KeepAlive() { shouldDie = false; }
    void BecomeTraitor();
    bool IsTraitor() const { return traitor; }
    // Starts the intro rumble at full; it decays over 0.4 s, or over 1.5 s for a traitor.
    void IntroRumble() { introRumble = 1.0f; }
    void SetEndAnimation(int a);
    int GetEndAnimation() const { return endAnimation; }
    void ForceStartFinished() { forceStartHold = 0.0f; }
    void ResurrectionDone() { registration = false; }

    bool IsActive() const;
    bool IsPlaying() const { return IsActive() && playing; }
    // A dead player with lives left, or with -1 for unlimited, counts as respawning even before
    // the timer starts, so IsAlive stays true for them.
    bool IsRespawning() const { return respawnTimer > 0.0f || (!alive && (lives == -1 || lives > 0)); }
    bool IsAlive() const { return playing && IsActive() && (alive || IsRespawning()); }
    bool IsWarning() const { return IsAlive() && warning; }
    // Exactly 1 only on updates where the held trigger set it; it is below 1 during the 0.25 s
    // tail after release.
    bool IsInvincible() const { return IsAlive() && invincibility.ActiveLevel() == 1.0f; }
    // Unlike IsAlive, this ignores respawning and registration.
    bool IsDeadNow() const { return !alive; }
    bool ShouldPause() const;
    int GetTaunt() const;
    int GetControllerIndex() const;
    int GetControllerType() const;
    void BatteryFeedback();
    void SetColor(int colour, float strength);

    void Reset();
    void Respawn();
    void EnterSuddenDeath();
    void UpdateConnected(Audio* audio, bool quiet);
    void UpdateRegistration(float dt, Audio* audio);
    int UpdateForceStart(float dt);
    void UpdateMove(Audio* audio, float warn, float kill);
    void UpdateDT(Audio* audio, float dt);
    void UpdateLoops(Audio* audio, float dt, bool quiet);
    void UpdateFeedback(float dt);
    void UpdatePausedFeedback(float dt, bool highlighted);
    void ShowIce();
    void ShowWhite();
    bool InSuddenDeath() const { return suddenDeath; }
    bool Registered() const { return registration; }
    void ClearRegistration() { registration = false; }
    float RespawnTimer() const { return respawnTimer; }
    const Resurrection& GetResurrection() const { return resurrection; }
    const Invincibility& GetInvincibility() const { return invincibility; }

private:
    void ComeBack(Audio* audio);
    void PlayRegistered(Audio* audio);
    int SkipAfterRespawn() const;

    // Not owned by the seat. IsActive is false while it is null.
    Controller* controller = nullptr;
    int team = 0;
    int index = 0;
    int colour = Color::kOff;
    bool playing = false;
    bool alive = true;
    bool warning = false;
    float warningTimer = 0.0f;
    float warningLoop = 0.0f;
    float timeSinceDeath = 0.0f;
    float forceStartHold = 0.0f;
    float teamSwitchCooldown = 0.0f;
    // Counts down during registration; the connection sound waits until it reaches 0.
    float connectPulse = 0.0f;
    int writeIndex = 0;
    // Fixed steps still to be skipped before motion is judged.
    int skipCount = kRingSize;
    brisvel::Vector4 ring[kRingSize];
    int endAnimation = 0;
    float endAnimationTime = 0.0f;
    float lastMagnitude = 0.0f;
    bool shouldDie = false;
    Invincibility invincibility;
    Resurrection resurrection;
    float respawnGrace = 0.0f;
    // -1 means unlimited.
    int lives = 1;
    // Fraction of the respawn time still to run, from 1 down to 0; 0 means no respawn is running.
    float respawnTimer = 0.0f;
    bool traitor = false;
    float introRumble = 0.0f;
    const Setup* setup = nullptr;
    int score = 0;
    float pausedPhase = 0.0f;
    bool connected = true;
    // Set after reset, an empty charge and a resurrection; only releasing the trigger clears it.
    bool triggerLatch = true;
    bool suddenDeath = false;
    // Set by UpdateRegistration and cleared by ClearRegistration or ResurrectionDone.
    bool registration = false;
    float heartbeatPhase = 0.0f;
    bool heartbeatOn = false;
    // Kept in [0,2) for the losing-traitor tint.
    float rainbowPhase = 0.0f;
};

}  // namespace Pennet
