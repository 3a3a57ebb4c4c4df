/*
 * Checks the game selector and the launcher's selection arithmetic without starting a kernel.
 * Reset boots into Zonq. SelectNextGame only stages a module, GotoNextGame makes it current, and
 * after that switch the staged module falls back to Zonq. The name table maps ids 0 to 9 and
 * reports any other id as invalid.
 */
#include <gtest/gtest.h>

#include "Launcher.h"
#include "SelectGame.h"

using namespace Main;

TEST(SelectGame, BootsIntoZonqAndFallsBackToIt) {
    SelectGame::Reset();
    EXPECT_EQ(SelectGame::GetCurrentGame(), SelectGame::Zonq);
    EXPECT_EQ(SelectGame::GetNextGame(), SelectGame::Zonq);
    // After the switch the staged game reads Zonq again, so a second GotoNextGame with no new
    // selection returns to Zonq.
    SelectGame::SelectNextGame(SelectGame::Menu);
    SelectGame::GotoNextGame();
    EXPECT_EQ(SelectGame::GetCurrentGame(), SelectGame::Menu);
    EXPECT_EQ(SelectGame::GetNextGame(), SelectGame::Zonq);
    SelectGame::GotoNextGame();
    EXPECT_EQ(SelectGame::GetCurrentGame(), SelectGame::Zonq);
}

TEST(SelectGame, Names) {
    const char* expected[] = {"Drossifax", "Pennet", "Skelvanti", "Tamblo", "Menu",
                              "Launcher", "SecretGame", "Zonq", "Cracktro", "Logos"};
    for (int id = 0; id < 10; ++id) EXPECT_STREQ(SelectGame::GameName(id), expected[id]);
    EXPECT_STREQ(SelectGame::GameName(10), "Invalid Game");
    EXPECT_STREQ(SelectGame::GameName(-1), "Invalid Game");
}

TEST(SelectGame, RedrawAndShadersByModule) {
    for (int id = 0; id < 10; ++id) {
        SelectGame::Reset();
        SelectGame::SelectNextGame(SelectGame::Game(id));
        SelectGame::GotoNextGame();
        EXPECT_TRUE(SelectGame::ShouldRedraw()) << id;
        // Only Zonq and SecretGame may report a shader path; every other module must report none.
        if (id != SelectGame::Zonq && id != SelectGame::SecretGame) {
            EXPECT_EQ(SelectGame::ShaderPath(), nullptr) << id;
        }
    }
    SelectGame::Reset();
}

TEST(Launcher, SelectionWrapsIntoTheTenModules) {
    // setGame wraps modulo ten into 0..9: -1 gives 9, 10 gives 0, -11 gives 9 (-11 + 20), and 23
    // gives 3.
    const int cases[][2] = {{-1, 9}, {10, 0}, {-11, 9}, {23, 3}, {5, 5}};
    for (const auto& c : cases) {
        Launcher::setGame(c[0]);
        EXPECT_EQ(Launcher::getGame(), c[1]) << c[0];
    }
}
