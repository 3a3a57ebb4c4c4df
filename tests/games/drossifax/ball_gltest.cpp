// The ball met by the attacks on the program's real loop: two MONKs on arena 3 whose
// jabs meet over a loose ball pop it straight up out of the clash, and a lone jab over
// the ball strikes it. Screenshots keep both moments.
#include <cmath>

#include "DrossifaxProgram.h"
#include "DrxSprites.h"
#include "games/Drossifax/Ball.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Spawn.h"

namespace {

using namespace Drossifax;
using namespace Drossifax::Constants;

const float kFloorY = 1222, kX = 1500;

class BallProgram : public drossifaxtest::DrossifaxProgram {
protected:
    // Two MONKs on arena 3, out of their thrones, the view held on the middle of the
    // floor, and a ball at rest between where they will stand.
    Ball* Begin() {
        Session(3);
        Common::Session::Get()->players[1].character = 0;
        Start(Main::SelectGame::Drossifax, 2);
        Passes(60);  // the loading curtain opens
        GameStateManager* m = GameStateManager::m_Instance;
        EXPECT_NE(m, nullptr);
        if (!m) return nullptr;
        const int view[4] = {int(kX) - 480, int(kFloorY) - 340, int(kX) + 480, int(kFloorY) + 200};
        HoldView(view);
        for (int slot = 0; slot < 2; ++slot) {
            Player* p = m->Fighter(slot);
            p->active = p->visible = p->drawn = 1;
            p->hitRect->invulnerable = 0;
        }
        m->playing = 1;
        Passes(40);  // both stand
        return static_cast<Ball*>(Spawn::MakeBall(m->room, kX + 65, kFloorY + 80));
    }
    Player* F(int slot) { return GameStateManager::m_Instance->Fighter(slot); }
    // Holds the fighters on their spots, facing each other, for one pass.
    void Hold(float x1) {
        const float xs[2] = {kX, x1};
        for (int slot = 0; slot < 2; ++slot) {
            F(slot)->x = xs[slot];
            F(slot)->y = kFloorY;
            F(slot)->facing = slot == 0 ? 1 : -1;
        }
        Passes(1);
    }
    // How many canvas pixels near white lie in a box of the world.
    int WhiteIn(const testsupport::Picture& c, float x0, float y0, float x1, float y1) {
        const int* v = ScreenView;
        auto cx = [&](float wx) { return int((wx - float(v[0])) * 1920.0f / float(v[2] - v[0])); };
        auto cy = [&](float wy) { return int((wy - float(v[1])) * 1080.0f / float(v[3] - v[1])); };
        int n = 0;
        for (int y = std::max(0, cy(y0)); y < std::min(c.height, cy(y1)); ++y)
            for (int x = std::max(0, cx(x0)); x < std::min(c.width, cx(x1)); ++x)
                n += drossifaxtest::Red(c, x, y) > 230 && drossifaxtest::Green(c, x, y) > 230 &&
                     drossifaxtest::Blue(c, x, y) > 230;
        return n;
    }
};

}  // namespace

TEST_F(BallProgram, JabsMeetingOverTheBallPopItUp) {
    Ball* ball = Begin();
    ASSERT_NE(ball, nullptr);
    for (int i = 0; i < 30; ++i) Hold(kX + 130);  // the ball settles on the floor
    const float restY = ball->y;
    // A tap each: the jab comes on the release.
    for (int slot = 0; slot < 2; ++slot) pads[slot].pushButton(SDL_CONTROLLER_BUTTON_X, true);
    Hold(kX + 130);
    for (int slot = 0; slot < 2; ++slot) pads[slot].pushButton(SDL_CONTROLLER_BUTTON_X, false);
    for (int i = 0; i < 20 && F(0)->state != CLASH; ++i) Hold(kX + 130);
    ASSERT_EQ(F(0)->state, CLASH);
    ASSERT_EQ(F(1)->state, CLASH);
    for (int i = 0; i < 6; ++i) Hold(kX + 130);
    EXPECT_LT(ball->yVel, -400) << "popped straight up";
    EXPECT_LT(ball->y, restY - 40);
    const testsupport::Picture c = ReadCanvas();
    Keep("drossifax", c, "drossifax_ball_pop.png");
    // The ball is drawn above the clash, off the floor.
    EXPECT_GT(WhiteIn(c, ball->x - 24, ball->y, ball->x + 24, ball->y + 48), 300);
}

TEST_F(BallProgram, AJabOverTheBallStrikesIt) {
    Ball* ball = Begin();
    ASSERT_NE(ball, nullptr);
    for (int i = 0; i < 30; ++i) Hold(kX + 600);
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_X, true);
    Hold(kX + 600);
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_X, false);
    for (int i = 0; i < 20 && ball->lastAttacker != F(0); ++i) Hold(kX + 600);
    ASSERT_EQ(ball->lastAttacker, F(0)) << "struck by the jab";
    EXPECT_NE(F(0)->state, CLASH);
    Hold(kX + 600);
    const testsupport::Picture c = ReadCanvas();
    Keep("drossifax", c, "drossifax_ball_struck.png");
    EXPECT_GT(ball->hitDamage, 0);
    EXPECT_GT(WhiteIn(c, ball->x - 24, ball->y, ball->x + 24, ball->y + 48), 300);
    // It flies off and calms down by itself (unless it is gone into the water first).
    for (int i = 0; i < 200 && GameStateManager::m_Instance->ball == ball; ++i) Hold(kX + 600);
    if (GameStateManager::m_Instance->ball != ball) return;
    EXPECT_NE(ball->state, TUMBLING);
    EXPECT_NE(ball->state, HITSTUNNED);
    EXPECT_NE(ball->state, HITPAUSED);
}
