// The Pennet module on the shared module fixture: the save's Pennet block set
// before Begin, and helpers that reach the game, press keys and pad buttons
// and run the phases on the injected clock.
#pragma once

#include <initializer_list>
#include <vector>

#include "../../support/ModuleHarness.h"
#include "Save.h"
#include "games/Pennet/Game.h"
#include "games/Pennet/Pennet.h"

namespace pennettest {

using testsupport::VirtualPad;

class PennetModule : public testsupport::ModuleFixture {
protected:
    PennetModule() : ModuleFixture(Main::SelectGame::Pennet, "velmorack-pennet-module-test") {}

    void ResetModule() override {
        *Common::Save::Get() = Common::Save::Game();
        Pennet::Game::SetWeekdaySource(nullptr);
    }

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

    // Starts the module and, once registration opens, joins the pads with A.
    bool BeginAndJoin(std::initializer_list<VirtualPad*> joining) {
        Begin();
        if (!RunUntilPhase(Pennet::kPhaseRegistration)) return false;
        for (VirtualPad* pad : joining) Tap(*pad, SDL_CONTROLLER_BUTTON_A);
        return true;
    }
    // Switches keyboard seats 0 to n - 1 on (digit with C) and joins them (digit with G).
    void JoinKeyboardSeats(int n) {
        for (int k = 0; k < n; ++k) {
            const SDL_Keycode digit = SDL_Keycode(SDLK_1 + k);
            Key(digit, true);
            Key(SDLK_c, true);
            Frame(0.05);
            Key(SDLK_c, false);
            Key(SDLK_g, true);
            Frame(0.05);
            Key(SDLK_g, false);
            Key(digit, false);
            Frame(0.05);
        }
    }
    // Holds the digits of the keyboard seats with K: each of them dies.
    void KillKeyboardSeats(const std::vector<int>& seats) {
        for (int k : seats) Key(SDL_Keycode(SDLK_1 + k), true);
        Key(SDLK_k, true);
        for (int i = 0; i < 10; ++i) Frame(0.05);
        Key(SDLK_k, false);
        for (int k : seats) Key(SDL_Keycode(SDLK_1 + k), false);
        Frame(0.05);
    }

    // One frame, noting the announcement it played (if any) and when.
    struct Heard {
        double at;
        int id;
    };
    std::vector<Heard> heard;
    double listenClock = 0.0;
    void ListenFrame(double dt) {
        const int before = G()->GetAudio().AnnouncementsPlayed();
        Frame(dt);
        listenClock += dt;
        if (G()->GetAudio().AnnouncementsPlayed() != before)
            heard.push_back({listenClock, G()->GetAudio().LastAnnouncement()});
    }
    // When `id` was first heard, or -1.
    double HeardAt(int id) const {
        for (const Heard& h : heard)
            if (h.id == id) return h.at;
        return -1.0;
    }
};

}  // namespace pennettest
