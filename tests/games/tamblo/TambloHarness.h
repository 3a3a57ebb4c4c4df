// The Tamblo module on the shared module fixture: four virtual pads, the
// session filled as the menu fills it, and helpers that run whole steps and
// reach the match.
#pragma once

#include "../../support/ModuleHarness.h"
#include "Save.h"
#include "Session.h"
#include "brisvel/util/Random.h"
#include "games/Tamblo/GamePad.h"
#include "games/Tamblo/MainGame.h"
#include "games/Tamblo/Tamblo.h"
#include "games/Tamblo/TambloGame.h"

namespace tamblotest {

using testsupport::ModuleClock;

class TambloModule : public testsupport::ModuleFixture {
protected:
    TambloModule() : ModuleFixture(Main::SelectGame::Tamblo, "velmorack-tamblo-module-test") {}

    // The team screen's records: players 1 and 2 on the left team with pads 0
    // and 1, players 3 and 4 on the right with pads 2 and 3; colours red
    // against blue, name sets 1 and 0.
    void FillSession(int arena = 0) {
        Common::Session::Data* s = Common::Session::Get();
        for (int p = 0; p < 4; ++p) {
            s->players[p].type = Common::Session::kPlayerWholeController;
            s->players[p].side = p < 2 ? Common::Session::kSideLeft : Common::Session::kSideRight;
            s->players[p].controller = p;
            s->players[p].character = 3;
        }
        s->teamWords[2] = 3;
        s->teamWords[3] = 2;
        s->teamWords[4] = 1;
        s->teamWords[5] = 0;
        s->tambloLevel = arena;
    }

    // Pads, session, module; then the first update enters the match.
    void Start(int pads = 4, int arena = 0) {
        for (int i = 0; i < pads; ++i) Attach();
        FillSession(arena);
        Begin();
        brisvel::srand(1234);
        Frame(0.001);  // loading is over: the match is entered
        ASSERT_NE(Match(), nullptr);
        ASSERT_TRUE(Game()->started);
    }

    // An editor launch as the arena screen makes it: slot in the arena word,
    // the confirming controller in both words, a fresh save record whose
    // editor-instructions byte is `seen`.
    void StartEditor(int slot, int confirming = 0, int pads = 1, bool seen = true) {
        for (int i = 0; i < pads; ++i) Attach();
        Common::Save::Init();
        Common::Save::Get()->tambloFlagB = seen ? 1 : 0;
        FillSession(slot);
        LaunchEditor(slot, confirming);
    }
    // Begins the module in the editor on the current save record.
    void LaunchEditor(int slot, int confirming = 0) {
        Common::Session::Data* s = Common::Session::Get();
        s->tambloLevel = slot;
        s->tambloEditorLaunch = 1;
        s->confirmingController[0] = s->confirmingController[1] = brisvel::u32(confirming);
        Begin();
        Frame(0.001);
        ASSERT_NE(Match(), nullptr);
        ASSERT_EQ(Match()->state, Tamblo::kStateEditor);
        Step();  // buttons are up: the editor's input guard opens
    }
    Tamblo::LevelBuilder* Editor() { return Match() ? Match()->editor.get() : nullptr; }

    Tamblo::TambloGame* Game() { return Tamblo::GetGame(); }
    Tamblo::MainGame* Match() { return Game() ? Game()->Match() : nullptr; }

    // A frame that runs exactly one step.
    void Step() {
        double dt = 0.0170 - double(Game()->accumulator);
        Frame(dt);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    // Runs the countdown until play has begun.
    void ToPlay() {
        for (int i = 0; i < 300 && Match()->state != Tamblo::kStatePlay; ++i) Step();
        ASSERT_EQ(Match()->state, Tamblo::kStatePlay);
    }

    void Press(int pad, SDL_GameControllerButton b, bool down) { pads[size_t(pad)].button(b, down); }
    void Stick(int pad, float x, float y) {
        pads[size_t(pad)].axis(SDL_CONTROLLER_AXIS_LEFTX, Sint16(x * 32767.0f));
        pads[size_t(pad)].axis(SDL_CONTROLLER_AXIS_LEFTY, Sint16(-y * 32767.0f));
    }
};

}  // namespace tamblotest
