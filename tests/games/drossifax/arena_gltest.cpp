// Drossifax on the program's real loop: start-up on the generated data, the selector
// on Drossifax, arena 3 drawn into the 1920 x 1080 canvas with the whole arena in
// view, and read back: the terrain's colour against the cave and each half's water
// in the colour of the team that scores there.
#include "DrossifaxProgram.h"
#include "games/Drossifax/Drossifax.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Settings.h"
#include "DrxSprites.h"

using namespace drossifaxtest;

TEST_F(DrossifaxProgram, ArenaThreeShowsItsTerrainAndTeamColouredWater) {
    Session(3);
    Start(Main::SelectGame::Drossifax, 2);
    ASSERT_EQ(Main::SelectGame::GetCurrentGame(), Main::SelectGame::Drossifax);
    Passes(60);  // the loading curtain opens
    ASSERT_NE(Drossifax::GameStateManager::m_Instance, nullptr);
    ASSERT_NE(Drossifax::GameStateManager::m_Instance->room, nullptr);
    // The whole arena in view, as the camera will frame it.
    const int view[4] = {-278, 0, 3278, 2000};
    HoldView(view);
    Passes(2);
    testsupport::Picture c = ReadCanvas();
    Keep("drossifax", c, "drossifax_arena3.png");
    auto cx = [&](float wx) { return CanvasX(view, wx); };
    auto cy = [&](float wy) { return CanvasY(view, wy); };

    // The column's terrain in its deep blue under the fighters' starts, against the
    // cave beyond its edge at the same height.
    const int airX = cx(2700), airY = cy(1380);
    for (float wx : {1500.0f, 1000.0f, 2000.0f}) {
        int x = cx(wx), y = cy(1380);
        EXPECT_GT(Blue(c, x, y), Red(c, x, y) + 40) << wx;
        EXPECT_GT(Blue(c, x, y), Blue(c, airX, airY) + 40) << wx;
    }
    // Water: the left half in the right team's orange, the right half in green.
    int lx = cx(400), rx = cx(2600), y = cy(1830);
    EXPECT_GT(Red(c, lx, y), Green(c, lx, y) + 20);
    EXPECT_GT(Green(c, rx, y), Red(c, rx, y) + 20);
    EXPECT_LT(Blue(c, lx, y), Red(c, lx, y));
}

TEST_F(DrossifaxProgram, SpritesMirrorAboutTheirOriginAndClampTheirAlpha) {
    Session(3);
    Start(Main::SelectGame::Drossifax, 2);
    Passes(60);
    Drossifax::Room* room = Drossifax::GameStateManager::m_Instance->room;
    ASSERT_NE(room, nullptr);
    const int view[4] = {-278, 0, 3278, 2000};
    HoldView(view);
    auto make = [&](float x, float y, float xs, float alpha) {
        Drossifax::Solid* s = new Drossifax::Solid(room, x, y);
        s->SetSprite(&Drossifax::Sprites::sCorner);
        s->xscale = xs;
        s->yscale = 4;
        s->alpha = alpha;
        s->colour = 0xFFFF0000u;
        s->depth = -100;
    };
    make(1500, 500, -4, 1.5f);  // mirrored: reaches left of x; alpha above 1 is opaque
    make(2600, 500, 4, -1.0f);  // alpha below 0: not drawn
    Passes(3);
    testsupport::Picture c = ReadCanvas();
    Keep("drossifax", c, "drossifax_sprites.png");
    auto cx = [&](float wx) { return CanvasX(view, wx); };
    auto cy = [&](float wy) { return CanvasY(view, wy); };
    // sCorner's wide top row lies at the origin's side: mirrored it runs left.
    const int y = cy(510);
    EXPECT_GT(Red(c, cx(1400), y), 200);
    EXPECT_LT(Green(c, cx(1400), y), 60);
    EXPECT_LT(Red(c, cx(1600), y) - Blue(c, cx(1600), y), 60) << "nothing red right of the origin";
    EXPECT_LT(Red(c, cx(2700), y) - Blue(c, cx(2700), y), 60) << "alpha -1 draws nothing";
}
