// Skelvanti on the program's real loop (the shared program fixture): the
// session filled as the menu leaves it for a match of two or four players on a
// chosen arena, and where the match camera puts a world point on the canvas.
#pragma once

#include <box2d/box2d.h>

#include "ProgramHarness.h"
#include "Save.h"
#include "Session.h"
#include "games/Skelvanti/Camera.h"
#include "games/Skelvanti/PlayState.h"
#include "games/Skelvanti/Skelvanti.h"
#include "SkelvantiStage.h"

namespace skelvantitest {

using Canvas = testsupport::Picture;

// A world point on the canvas through the match camera (no shake running).
inline b2Vec2 OnCanvas(Skelvanti::PlayState* ps, b2Vec2 world) {
    brisvel::Transform t = ps->GetCamera()->Transform();
    brisvel::Vector3 out;
    t.transform(&out, brisvel::Vector3(world.x, world.y, 0.0f));
    return b2Vec2(out.x, out.y);
}

class SkelvantiProgram : public testsupport::ProgramFixture {
protected:
    void ResetModule() override { Skelvanti::ResetModule(); }
    // Record i plays on controller i, alternately left and right, with the
    // player icons switched on; the records past the player count take no part,
    // as the team screen leaves them (whatever an earlier test of the same
    // program put there).
    void PrepareSession() override {
        if (scoreLimit > 0.0f) Common::Save::Get()->skelvantiScoreLimit = scoreLimit;
        if (arenaIndex == 4) Common::Save::Get()->skelvantiLevel5Unlocked = 1;
        Common::Save::Get()->skelvantiShowIcons = 1;
        Common::Session::Data* s = Common::Session::Get();
        s->skelvantiArena = Common::Session::u32(arenaIndex);
        for (int i = 0; i < playerCount; ++i) {
            s->players[i].side = i % 2 == 0 ? Common::Session::kSideLeft : Common::Session::kSideRight;
            s->players[i].controller = i;
            s->players[i].character = i;
        }
        for (int i = playerCount; i < 4; ++i) s->players[i] = Common::Session::Player();
    }
    void Start() { ProgramFixture::Start(Main::SelectGame::Skelvanti, playerCount); }
    static void Keep(const Canvas& c, const char* name) { ProgramFixture::Keep("skelvanti", c, name); }

    float scoreLimit = 0.0f;
    int arenaIndex = 0;
    int playerCount = 2;
};

}  // namespace skelvantitest
