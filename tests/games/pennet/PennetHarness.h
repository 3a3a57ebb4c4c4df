// The Pennet module on the shared module fixture: the save's Pennet block set
// before Begin, and helpers that reach the game, press keys and pad buttons
// and run the phases on the injected clock.
#pragma once

#include "../../support/ModuleHarness.h"
#include "Save.h"
#include "games/Pennet/Game.h"
#include "games/Pennet/Pennet.h"

namespace pennettest {

using testsupport::VirtualPad;

class PennetModule : public testsupport::ModuleFixture {
protected:
    PennetModule() : ModuleFixture(Main::SelectGame::Pennet, "velmorack-pennet-module-test") {}

    void ResetModule() override { *Common::Save::Get() = Common::Save::Game(); }

    Common::Save::Pennet& Options() { return Common::Save::Get()->pennet; }
    Pennet::Game* G() { return Pennet::GetGame(); }

    // Frames of 50 ms until the phase is reached (at most `seconds`).
    bool RunUntilPhase(int phase, double seconds = 30.0) {
        for (int i = 0; i < int(seconds / 0.05) && G()->GetPhaseIndex() != phase; ++i) Frame(0.05);
        return G()->GetPhaseIndex() == phase;
    }
    // Holds and lets go of a pad button over two frames.
    void Tap(VirtualPad& pad, SDL_GameControllerButton b) {
        pad.button(b, true);
        Frame(0.05);
        pad.button(b, false);
        Frame(0.05);
    }
    void TapKey(SDL_Keycode key) {
        Key(key, true);
        Frame(0.05);
        Key(key, false);
        Frame(0.05);
    }
    // A still pad with an accelerometer: one sample resting on the table.
    static void Still(VirtualPad& pad) { pad.pushAccelerometer(0.0f, 9.80665f, 0.0f); }
};

}  // namespace pennettest
