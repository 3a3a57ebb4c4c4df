/*
 * Owns the play state and runs it in fixed 2 ms steps once 0.1 s of time has gathered. It flips
 * debug drawing on its button, resetting the play state once, and builds the shader's time and
 * intensity values. Begin rebuilds the play state and clears all flags.
 */
#include "modules/Zonq/ModuleState.h"

#include <cmath>

#include "brisvel/kernel/Time.h"
#include "modules/Zonq/Assets.h"

namespace Zonq {

namespace {
const float kStep = 0.002f;
const float kStepsPerSecond = 500.0f;
const float kStartDelay = 0.1f;
}  // namespace

ModuleState::ModuleState(Controls& controls_, Feedback& feedback_, bool loadSheets_)
    : controls(controls_), feedback(feedback_), loadSheets(loadSheets_) {}

ModuleState::~ModuleState() { End(); }

void ModuleState::Begin() {
    // The old state is destroyed before the new one is built, so the two never coexist.
    playState.reset();
    playState.reset(new PlayState(controls, feedback, loadSheets));
    sElapsed = 0.0f;
    _go = false;
    _resetting = false;
    _systemPause = false;
    _exiting = false;
    frameSteps = 0;
}

void ModuleState::End() { playState.reset(); }

void ModuleState::LoadComplete() {
    if (playState) playState->LoadComplete();
}

int ModuleState::Frame(float dt) {
    if (!playState) playState.reset(new PlayState(controls, feedback, loadSheets));

    sElapsed += dt;
    // _go latches. Until then nothing steps and time piles up, so the first running frame drains
    // the backlog. For example, seven frames of 1/60 s give 0.1167 s, which is 58 steps.
    if (sElapsed > kStartDelay) _go = true;

    // Every step of this frame learns how many steps the frame holds.
    int n = int(sElapsed * kStepsPerSecond);
    // For example, a 0.01733 s backlog gives n = 8, and the loop runs 8 steps.
    frameSteps = n;
    int steps = 0;
    // Time drains and steps count even while paused, so pausing discards that time.
    while (sElapsed > kStep && _go) {
        sElapsed -= kStep;
        if (playState && !_systemPause) playState->Update(n);
        ++steps;
    }

    if (controls.ButtonPressedOnAny(kButtonDebugToggle) && playState && !_resetting) {
        Assets::debug = !Assets::debug;
        playState->Reset();
        // Blocks further toggles until Begin clears the flag.
        _resetting = true;
    }
    return steps;
}

brisvel::Vector4 ModuleState::ShaderOffset() const {
    // Seconds in double precision: a float of the raw tick count has no
    // fractional part left after a few hours.
    double frequency = double(brisvel::Time_GetHighResTimerFrequency());
    double seconds = frequency > 0.0 ? double(brisvel::Time_GetHighResTimer()) / frequency : 0.0;
    // x cycles through 0 to 11 seconds.
    float x = float(std::fmod(seconds, 11.0));
    if (x < 0.0f) x += 11.0f;

    // 110000 is used when there is no play state, the module is exiting, or the parameter is
    // negative.
    float y = 110000.0f;
    if (playState && !_exiting) {
        float f = playState->GetShaderParam();
        // For example, f = 0 gives 7, f = 0.5 gives 5.5, and f = 1 gives 1.
        if (f >= 0.0f) y = 1.0f + 6.0f * (1.0f - f * f);
    }
    return brisvel::Vector4(x, y, 0.0f, 0.0f);
}

}  // namespace Zonq
