// The Zonq module on the shared module fixture, with Zonq's own switches reset
// and helpers that step its simulation.
#pragma once

#include "../../support/ModuleHarness.h"
#include "brisvel/input/GamepadSDL.h"
#include "modules/Zonq/Assets.h"
#include "modules/Zonq/ModuleState.h"
#include "modules/Zonq/PlayState.h"
#include "modules/Zonq/Zonq.h"

namespace zonqtest {

using testsupport::FakeMice;
using testsupport::ModuleClock;

class ZonqModule : public testsupport::ModuleFixture {
protected:
    ZonqModule() : ModuleFixture(Main::SelectGame::Zonq, "velmorack-zonq-module-test") {}

    void ResetModule() override {
        Zonq::Assets::debug = false;
        Zonq::mouseLast = 0.0f;
        Zonq::desiredPosition1 = 0.0f;
        Zonq::desiredPosition2 = 0.0f;
    }

    // A frame that runs exactly one step once stepping runs: it tops the time
    // left over up to 3 ms, so 1 ms is left again after the step.
    void Step() {
        double dt = 0.003 - double(Zonq::GetModuleState().Elapsed());
        Frame(dt < 0.0011 ? 0.0011 : dt);
    }

    // Runs the opening countdown (2 s) until play has begun.
    void ToPlay() {
        for (int i = 0; i < 400 && !InPlay(); ++i) Frame();
        ASSERT_TRUE(InPlay());
    }
    // Plays on to the rally with the pad of player 0 pressing its button, so
    // that the serve is not held back; with batAway its bat goes to the top,
    // out of the ball's way.
    void ToRally(testsupport::VirtualPad& pad, bool batAway) {
        ToPlay();
        if (batAway) pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);
        pad.button(SDL_CONTROLLER_BUTTON_A, true);
        Frame();
        pad.button(SDL_CONTROLLER_BUTTON_A, false);
        ASSERT_TRUE(Play()->InputSeen());
    }
    bool InPlay() {
        Zonq::PlayState* ps = Play();
        return ps && ps->GetPhaseTimer() == 0.0f && !ps->IsRespawnPending() && ps->GetBall();
    }

    Zonq::ModuleState& State() { return Zonq::GetModuleState(); }
    Zonq::PlayState* Play() { return Zonq::GetModuleState().GetPlayState(); }
};

}  // namespace zonqtest
