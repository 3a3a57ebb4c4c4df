// The state of one run of the Zonq module between Begin and End: the play
// state and the fixed-step clock that drives it. The simulation runs in steps
// of 2 ms; time received from the frame clock builds up, stepping starts once
// more than 0.1 s has built up, and every frame then steps until less than
// 2 ms remain, with no cap on the number of steps.
#pragma once

#include <memory>

#include "brisvel/math/Vector.h"
#include "modules/Zonq/PlayState.h"

namespace Zonq {

class ModuleState {
public:
    // Play states are built with these; they must outlive this object. With
    // loadSheets the play states open their sprite sheets (the module's own
    // runs, which draw).
    ModuleState(Controls& controls, Feedback& feedback, bool loadSheets = false);
    ~ModuleState();
    ModuleState(const ModuleState&) = delete;
    ModuleState& operator=(const ModuleState&) = delete;

    // A fresh run: a new play state and cleared clock and flags.
    void Begin();
    // Destroys the play state.
    void End();
    void LoadComplete();
    // The simulation of one frame given the frame's time in seconds: builds a
    // play state when there is none, steps it and watches the debug toggle.
    // Returns the number of steps run.
    int Frame(float dt);
    // Passed to the loading screen's fade as "leave"; this module never leaves.
    bool Exiting() const { return _exiting; }
    // The full-screen shader's "offset": x runs through [0, 11) with the
    // high-resolution clock's seconds, y is the flash brightness (7 with no
    // flash, falling to 1 at full flash; 110000 when there is nothing to flash).
    brisvel::Vector4 ShaderOffset() const;

    PlayState* GetPlayState() { return playState.get(); }
    // Time received and not yet stepped.
    float Elapsed() const { return sElapsed; }
    bool Going() const { return _go; }
    // The step count handed to every step of the last frame.
    int FrameStepCount() const { return frameSteps; }

private:
    Controls& controls;
    Feedback& feedback;
    bool loadSheets;
    std::unique_ptr<PlayState> playState;
    float sElapsed = 0.0f;
    bool _go = false;
    bool _exiting = false;
    bool _systemPause = false;
    bool _resetting = false;
    int frameSteps = 0;
};

}  // namespace Zonq
