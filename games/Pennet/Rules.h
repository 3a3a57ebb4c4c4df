// A seat's two second chances: invincibility, a charge spent while the trigger
// is held that shields the player from the motion rule, and resurrection, a
// way back for a player out of lives by holding the trigger and keeping still.
#pragma once

namespace Pennet {

class Audio;
class Controller;

class Invincibility {
public:
    void Reset(float charge, float drain);
    // True when the trigger was pressed with no charge left.
    bool Update(Audio* audio, float dt, bool pressed, int seat, Controller* controller);
    bool IsInvincible() const { return invincible; }
    bool LightUp() const { return active == 1.0f; }
    float GetDim() const { return 0.09f + 0.91f * level; }
    float Level() const { return level; }
    float ActiveLevel() const { return active; }

private:
    float level = 1.0f;
    float active = 0.0f;
    float glow = 0.0f;
    bool used = false;
    bool invincible = false;
    float chargeTime = 5.0f;
    float drainTime = 3.0f;
};

class Resurrection {
public:
    void Reset(int attempts);
    // True when the player is resurrected.
    bool Update(Audio* audio, float dt, bool pressed, float magnitude, int seat, float duration, Controller* controller);
    void UpdateFeedback(float dt);
    void UpdateLoop(Audio* audio, int seat, float duration);
    void RecalcDeltas();
    void UpdateLights(float dt);
    bool ShouldShowFailedFeedback() const { return failedFeedback > 0.0f; }
    float LightStrength() const { return light; }
    void RemoveAttemptsForSuddenDeath() {
        if (attempts > 0) attempts = 1;
    }
    bool ShouldRumble() const { return nearDone; }
    float Progress() const { return progress; }
    int Attempts() const { return attempts; }

private:
    void ResetPulse();

    float progress = 0.0f;
    float cooldown = 0.0f;
    float failedFeedback = 0.0f;
    float light = 0.0f;
    float pausePhase = 0.0f;
    float pulsePause = 0.45f;
    float pulseRate = 0.4f;
    float lightMin = 0.0f;
    float lightMax = 0.15f;
    int lightState = 0;
    int attempts = -1;
    bool nearDone = false;
};

}  // namespace Pennet
