// The Drossifax module on the shared module fixture: the session filled as the menu
// fills it (two pads, teams, picks, jumps, colours, arena 3), and helpers that run
// single fixed steps and stage the match as its intro would.
#pragma once

#include <initializer_list>

#include "../../support/ModuleHarness.h"
#include "Save.h"
#include "games/Drossifax/Ball.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/Camera.h"
#include "games/Drossifax/Drossifax.h"
#include "games/Drossifax/Gamepad.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Settings.h"
#include "games/Drossifax/SoundManager.h"

namespace drossifaxtest {

class DrossifaxModule : public testsupport::ModuleFixture {
protected:
    DrossifaxModule() : ModuleFixture(Main::SelectGame::Drossifax, "velmorack-drossifax-module-test") {}
    void ResetModule() override { Drossifax::ResetModule(); }
    void SetUp() override {
        ModuleFixture::SetUp();
        if (IsSkipped()) return;
        Common::Session::Data* s = Common::Session::Get();
        // Record i plays on controller i: character pick, special, jumps less one.
        const struct {
            int side, character, technique, jumps;
        } players[2] = {{-1, 0, 1, 4}, {1, 1, 0, 7}};
        for (int i = 0; i < 2; ++i) {
            Common::Session::Player& p = s->players[i];
            p.type = Common::Session::kPlayerWholeController;
            p.side = Common::Session::Side(players[i].side);
            p.controller = i;
            p.character = players[i].character;
            p.technique = players[i].technique;
            p.jumps = players[i].jumps;
        }
        s->teamWords[0] = 3;  // the left team's colour
        s->teamWords[1] = 4;  // the right team's
        s->drossifaxArena = 3;
    }
    Drossifax::GameStateManager* Match() { return Drossifax::GameStateManager::m_Instance; }
    // Begins, with two pads attached, and runs the frame that enters the mode.
    void Start() {
        if (pads.empty()) {
            Attach();
            Attach();
        }
        Begin();
        Frame(0.001);
        ASSERT_NE(Match(), nullptr);
    }
    // A frame that runs exactly one fixed step.
    void Step() {
        Frame(0.0170 - double(Drossifax::Elapsed()));
        ASSERT_EQ(Drossifax::LastSteps(), 1);
    }
    // What the intro sets once it has run.
    void Play() {
        Match()->playing = 1;
        Match()->pauseAllowed = 1;
        Match()->clockStep = 1;
    }
    // What a spawn throne does when its ring closes: every fighter active and drawn.
    void ReleaseFighters() {
        for (int slot = 0; slot < 4; ++slot)
            if (Drossifax::Player* p = Match()->Fighter(slot)) {
                p->active = 1;
                p->drawn = 1;
                p->visible = 1;
            }
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    // The match playing with its fighters released; the fighters of slots 0 and 1.
    void BeginFight(Drossifax::Player** first, Drossifax::Player** second) {
        ASSERT_NO_FATAL_FAILURE(Start());
        Play();
        ReleaseFighters();
        *first = Match()->Fighter(0);
        *second = Match()->Fighter(1);
        ASSERT_NE(*first, nullptr);
        ASSERT_NE(*second, nullptr);
    }
    // Steps until `done` holds, at most `most` steps; whether it came to hold.
    template <class F>
    bool StepUntil(F done, int most) {
        for (int i = 0; i < most; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    // Cuts the intro to its last pan and plays until the display shows the scores and a
    // ball is in play: the match as the intro leaves it, fighters released by their thrones.
    void PlayToBall() {
        Drossifax::Camera* cam = Match()->camera;
        ASSERT_NE(cam, nullptr);
        cam->introPhase = 2;
        cam->introWait = 1;
        cam->panSpeed = 100;
        for (int i = 0; i < 400 && !(Match()->ball && Match()->screen.hudVisible); ++i) Step();
        ASSERT_NE(Match()->ball, nullptr);
        ASSERT_TRUE(Match()->screen.hudVisible);
    }
    Drossifax::Ball* TheBall() { return static_cast<Drossifax::Ball*>(Match()->ball); }
    // Holds a button of a pad down or lets it go.
    void Hold(int pad, SDL_GameControllerButton b, bool down) { pads[size_t(pad)].pushButton(b, down); }
    // Presses a button of a pad for one step.
    void Tap(int pad, SDL_GameControllerButton b) {
        Hold(pad, b, true);
        Step();
        Hold(pad, b, false);
    }
    void Press(SDL_Keycode key) {
        Key(key, true);
        Frame(1.0 / 60.0);
        Key(key, false);
        Frame(1.0 / 60.0);
    }
};

// The module with the fighters dressed each frame as their drawing would dress them,
// for the fights that need their hurt boxes without a drawing device.
class AttackModule : public DrossifaxModule {
protected:
    // The fighters' drawn side as the drawing prepares it each frame: mirrored by the
    // facing, struck through the standing hurt mask when nothing else was chosen.
    void Dress() {
        for (int slot = 0; slot < 4; ++slot)
            if (Drossifax::Player* p = Match()->Fighter(slot)) {
                p->xscale = -p->baseScale * p->facing;
                if (!p->hitRect->GetSprite()) p->hitRect->SetSprite(p->SpriteSlot(2));
            }
    }
    void Frame1() {
        Dress();
        Step();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Frame1();
    }
};

}  // namespace drossifaxtest
