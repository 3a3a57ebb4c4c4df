// The Drossifax module on the program's real loop: the session as the menu leaves it
// for a 1v1, and a view of the arena that the test holds itself.
#pragma once

#include "ProgramHarness.h"
#include "Session.h"
#include "games/Drossifax/Camera.h"
#include "games/Drossifax/Drossifax.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Settings.h"

namespace drossifaxtest {

// A channel of a canvas pixel, 0 to 255.
inline int Red(const testsupport::Picture& p, int x, int y) { return testsupport::Picture::R(p.at(x, y)); }
inline int Green(const testsupport::Picture& p, int x, int y) { return testsupport::Picture::G(p.at(x, y)); }
inline int Blue(const testsupport::Picture& p, int x, int y) { return testsupport::Picture::B(p.at(x, y)); }

// Where a world point stands on the 1920 x 1080 canvas under a view held by HoldView.
inline int CanvasX(const int view[4], float wx) { return int((wx - view[0]) * 1920.0f / float(view[2] - view[0])); }
inline int CanvasY(const int view[4], float wy) { return int((wy - view[1]) * 1080.0f / float(view[3] - view[1])); }

class DrossifaxProgram : public testsupport::ProgramFixture {
protected:
    void SetUp() override {
        Drossifax::ResetModule();
        ProgramFixture::SetUp();
    }
    void TearDown() override {
        ProgramFixture::TearDown();
        Drossifax::ResetModule();
    }
    // The session as the menu leaves it for a 1v1 on the arena, green against orange.
    static void Session(int arena) {
        Common::Session::Data* s = Common::Session::Get();
        s->drossifaxArena = brisvel::u32(arena);
        s->teamWords[0] = 0;
        s->teamWords[1] = 1;
        for (int i = 0; i < 2; ++i) {
            s->players[i].side = i == 0 ? Common::Session::kSideLeft : Common::Session::kSideRight;
            s->players[i].controller = i;
            s->players[i].character = i;
        }
        // No partners left over from an earlier two against two.
        for (int i = 2; i < 4; ++i) s->players[i].side = Common::Session::kSideNone;
    }
    // Shows the test's own view of the arena: the match camera and the display stand aside.
    static void HoldView(const int view[4]) {
        Drossifax::GameStateManager* s = Drossifax::GameStateManager::m_Instance;
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->camera, nullptr);
        s->camera->active = 0;
        s->screen.active = false;
        for (int i = 0; i < 4; ++i) Drossifax::ScreenView[i] = view[i];
    }
};

}  // namespace drossifaxtest
