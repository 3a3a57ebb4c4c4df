// The Skelvanti module on the shared module fixture: the session filled as
// the menu fills it, the save record's options, and helpers that run fixed
// steps and stage the match.
#pragma once

#include <initializer_list>

#include "../../support/ModuleHarness.h"
#include "Save.h"
#include "games/Skelvanti/Assets.h"
#include "games/Skelvanti/Ball.h"
#include "games/Skelvanti/Camera.h"
#include "games/Skelvanti/Player.h"
#include "games/Skelvanti/PlayState.h"
#include "games/Skelvanti/Pole.h"
#include "games/Skelvanti/Skelvanti.h"
#include "SkelvantiStage.h"

namespace skelvantitest {

using testsupport::ModuleClock;

class SkelvantiModule : public testsupport::ModuleFixture {
protected:
    SkelvantiModule() : ModuleFixture(Main::SelectGame::Skelvanti, "velmorack-skelvanti-module-test") {}

    void ResetModule() override { Skelvanti::ResetModule(); }

    void SetUp() override {
        ModuleFixture::SetUp();
        if (IsSkipped()) return;
        Common::Save::Game* save = Common::Save::Get();
        save->skelvantiScoreLimit = 3.0f;
        save->skelvantiDuration = 3.0f;
        save->skelvantiLevel5Unlocked = 0;
        save->skelvantiShowIcons = 1;
        Teams({-1, 1});
        Arena(1);
    }

    // The menu's player set-up: record i plays on controller i for the given
    // side (-1 left, 1 right, 0 absent).
    static void Teams(std::initializer_list<int> sides) {
        Common::Session::Data* s = Common::Session::Get();
        int i = 0;
        for (int side : sides) {
            Common::Session::Player& p = s->players[i];
            p.type = Common::Session::kPlayerWholeController;
            p.side = Common::Session::Side(side);
            p.controller = side ? i : -1;
            p.character = side ? i % 3 : -1;
            ++i;
        }
        for (; i < 4; ++i) s->players[i].side = Common::Session::kSideNone;
    }
    static void Arena(int n) { Common::Session::Get()->skelvantiArena = Common::Session::u32(n - 1); }

    Skelvanti::PlayState* Play() { return Skelvanti::GetPlayState(); }

    // A frame that runs exactly one fixed step.
    void Step() {
        double dt = 0.0170 - double(Skelvanti::Elapsed());
        Frame(dt);
        ASSERT_EQ(Skelvanti::LastSteps(), 1);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }

    // Puts the ball at x metres on its rail height, moving at vx.
    void BallTo(float x, float vx) {
        b2Body* b = Play()->GetBall()->Body();
        b->SetTransform(b2Vec2(x, b->GetPosition().y), 0.0f);
        b->SetLinearVelocity(b2Vec2(vx, 0.0f));
        b->SetAwake(true);
    }
    // Puts a player's body (and its pole, moved alike) at (x, y) metres.
    void PlayerTo(int slot, float x, float y) { MovePlayer(Play()->GetPlayer(slot), x, y); }
    // Runs steps until the condition holds or the limit passes; the steps run.
    template <typename Fn>
    int StepUntil(Fn fn, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (fn()) return i;
            Frame(1.0 / 60.0);
        }
        return fn() ? limit : -1;
    }
};

}  // namespace skelvantitest
