/*
 * Runs the two second chances. Invincibility keeps a charge level from 0 to 1 that refills over
 * chargeTime when unused and drains over drainTime while held and during the short tail after
 * release. active is set to 1 on each update the trigger holds it and then decays over 0.25 s.
 * Resurrection fills progress over the given duration while the trigger is held. Releasing, or
 * moving hard outside the grace and near-done windows, cancels it, costs an attempt and starts a
 * cooldown. While it fills, a three-state light pulse speeds up and brightens with progress.
 */
#include "games/Pennet/Rules.h"

#include "games/Pennet/Audio.h"
#include "games/Pennet/Controllers.h"

namespace Pennet {

namespace {
// Protection lasts 0.25 s after the trigger is released.
const float POST_INVINCIBILITY_GRACE_PERIOD = 0.25f;
// Each fresh press after the first use costs 0.15 of the level up front.
const float INVINCIBILITY_PENALTY = 0.15f;
const float INVINCIBILITY_GLOW_FADE = 0.4f;
// A motion magnitude above this interrupts a resurrection.
const float RESURRECTION_INTERRUPT_THRESHOLD = 1500.0f;
// Motion is ignored during the first 2 s of a resurrection.
const float DURATION_RESURRECTION_GRACE = 2.0f;
// Motion is also ignored during the last 0.56 s, which is when the near-done rumble plays.
const float DURATION_RESURRECTION_NEAR_DONE = 0.56f;
// cooldown falls from 1 to 0 over 2 s, blocking a new attempt until it reaches 0.
const float DURATION_RESURRECTING_SELF_COOLDOWN = 2.0f;
const float DURATION_RESURRECTION_INTERRUPTION_FEEDBACK = 1.0f;
}  // namespace

void Invincibility::Reset(float charge, float drain) {
    level = 1.0f;
    active = 0.0f;
    glow = 0.0f;
    used = false;
    invincible = false;
    chargeTime = charge;
    drainTime = drain;
}

bool Invincibility::Update(Audio* audio, float dt, bool pressed, int seat, Controller* controller) {
    // wasIdle is read before the decay, so a press counts as fresh only when the previous update
    // had already left active at 0. Example: level 0.1 after an earlier use becomes 0.1 - 0.15 -
    // dt/3, which is at or below 0, so the press is reported empty with no sound and no shield.
    const bool wasIdle = active <= 0.0f;
    active -= dt / POST_INVINCIBILITY_GRACE_PERIOD;
    invincible = active > 0.0f;
    level = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
    if (active < 0.0f) active = 0.0f;
    if (active > 1.0f) active = 1.0f;
    bool empty = false;
    if (!pressed) {
        // During the tail the charge keeps draining; only a fully idle seat recharges.
        if (active > 0.0f)
            level -= dt / drainTime;
        else
            level += dt / chargeTime;
        if (level > 1.0f) level = 1.0f;
        if (glow > 0.0f && active != 1.0f) {
            glow -= dt / INVINCIBILITY_GLOW_FADE;
            if (glow < 0.0f) glow = 0.0f;
        }
    } else {
        level -= dt / drainTime;
        bool blocked = false;
        if (wasIdle) {
            if (used) level -= INVINCIBILITY_PENALTY;
            if (level <= 0.0f) {
                empty = true;
                blocked = true;
            } else {
                if (controller->CanPlaySound()) audio->PlayInvincibilityTrigger(seat, controller->GetControllerIndex());
                audio->PlayInvincibilityTrigger(seat);
                glow = 1.0f;
            }
        }
        if (!blocked) {
            if (level > 0.0f) {
                active = 1.0f;
                invincible = true;
                used = true;
            } else {
                empty = true;
            }
        }
    }
    // The loop volume is left untouched on an empty press.
    if (!empty) audio->SetInvincibilityLoopVolume(seat, glow);
    return empty;
}

// A count of -1 never reaches 0 and is never decremented, so it allows unlimited attempts.
void Resurrection::Reset(int count) {
    progress = cooldown = failedFeedback = light = pausePhase = 0.0f;
    lightMin = 0.0f;
    lightState = 0;
    nearDone = false;
    pulseRate = 0.4f;
    lightMax = 0.15f;
    pulsePause = 0.45f;
    attempts = count;
}

void Resurrection::ResetPulse() {
    light = 0.0f;
    pausePhase = 0.0f;
    lightState = 0;
    pulseRate = 0.4f;
    lightMin = 0.0f;
    lightMax = 0.15f;
    pulsePause = 0.45f;
}

bool Resurrection::Update(Audio* audio, float dt, bool pressed, float magnitude, int seat, float duration,
                          Controller* controller) {
    // Example: with duration 8, nearDone holds once progress passes 0.93.
    nearDone = progress > 1.0f - DURATION_RESURRECTION_NEAR_DONE / duration;
    // At duration 8, progress gains 0.01 per 0.08 s step.
    if (pressed && cooldown == 0.0f && attempts != 0) {
        progress += dt / duration;
        UpdateLights(dt);
        // A completed resurrection does not use up an attempt, but it does start the cooldown.
        if (progress > 1.0f) {
            ResetPulse();
            progress = 0.0f;
            nearDone = false;
            cooldown = 1.0f;
            return true;
        }
    }
    if (progress > 0.0f) {
        const bool moved = magnitude > RESURRECTION_INTERRUPT_THRESHOLD && !nearDone &&
                           !(pressed && progress <= DURATION_RESURRECTION_GRACE / duration);
        if (moved || !pressed) {
            progress = 0.0f;
            ResetPulse();
            nearDone = false;
            if (attempts > 0) --attempts;
            cooldown = 1.0f;
            if (controller->CanPlaySound()) audio->PlayResurrectionInterrupted(seat, controller->GetControllerIndex());
            audio->PlayResurrectionInterrupted(seat);
            failedFeedback = DURATION_RESURRECTION_INTERRUPTION_FEEDBACK;
        }
    }
    cooldown -= dt / DURATION_RESURRECTING_SELF_COOLDOWN;
    if (cooldown < 0.0f) cooldown = 0.0f;
    return false;
}

// Example: at progress 0 the rate is 0.4, the peak 0.15 and the pause 0.45. At 0.5 they are 6.2,
// 0.575 and 0.225.
void Resurrection::RecalcDeltas() {
    pulsePause = (1.0f - progress) * 0.45f;
    pulseRate = 11.6f * progress + 0.4f;
    lightMin = 0.0f;
    lightMax = 0.85f * progress + 0.15f;
}

// State 0 rises to lightMax, state 1 falls to lightMin, and state 2 pauses; a pause of 0 ends
// within one update.
void Resurrection::UpdateLights(float dt) {
    if (lightState == 0) {
        light += dt * pulseRate;
        if (light >= lightMax) {
            light = lightMax;
            lightState = 1;
        }
    } else if (lightState == 1) {
        light -= dt * pulseRate;
        if (light <= lightMin) {
            light = lightMin;
            lightState = 2;
            RecalcDeltas();
        }
    } else {
        pausePhase += pulsePause > 0.0f ? dt / pulsePause : 1.0f;
        if (pausePhase >= 1.0f) {
            pausePhase = 0.0f;
            lightState = 0;
            RecalcDeltas();
        }
    }
}

void Resurrection::UpdateFeedback(float dt) {
    failedFeedback -= dt;
    if (failedFeedback < 0.0f) failedFeedback = 0.0f;
}

void Resurrection::UpdateLoop(Audio* audio, int seat, float duration) {
    // With duration 8, k is 0.4375, so the volume is positive only above progress 0.5625 and
    // reaches about 0.19 at progress 1.
    const float k = 3.5f / duration;
    audio->SetResurrectionLoopVolume(seat, k * (progress - (1.0f - k)));
}

}  // namespace Pennet
