// SecretGame on the real loop under a GL driver: a match as the players see
// it, a scripted point changing the score shown, and the victory scene.
#include "ProgramHarness.h"
#include "modules/SecretGame/Player.h"
#include "modules/SecretGame/PlayState.h"
#include "modules/SecretGame/SecretGame.h"
#include "modules/SecretGame/VictoryScene.h"

namespace {

using testsupport::Picture;

class SecretGameProgram : public testsupport::ProgramFixture {};

// The left score's digits: 100-pixel cells from x 250, top at y 100.
const int kScoreX0 = 230, kScoreX1 = 400, kScoreY0 = 95, kScoreY1 = 205;

TEST_F(SecretGameProgram, AMatchAPointAndTheVictoryScene) {
    Start(Main::SelectGame::SecretGame, 2);
    SecretGame::PlayState* ps = SecretGame::GetPlayState();
    ASSERT_NE(ps, nullptr);
    // Past the opening fade (half a second); the countdown shows no word before its last 1.8 s.
    Passes(40);
    ASSERT_LE(ps->GetFadeIn(), 0.0f);
    Picture match = ReadCanvas();
    Keep("secretgame", match, "secretgame_match.png");
    // World y 0 lies at y 540; the floor's surface at 540 + 428.
    EXPECT_GT(match.lit(500, 360, 1420, 960, 40), 100000) << "the two fighters";
    EXPECT_EQ(match.lit(500, 0, 1420, 80, 40), 0) << "nothing above the scores";
    EXPECT_GT(match.lit(0, 966, 1920, 972, 40), 5000) << "the floor's line";
    int zero = match.lit(kScoreX0, kScoreY0, kScoreX1, kScoreY1, 40);
    EXPECT_GT(zero, 300) << "the left score, 0";

    // A scripted point, the match's last: the left score turns from 0 to 1000
    // as the closing fade begins.
    ps->SetScore(0, 999);
    ps->_ScorePoint(0);
    Passes(2);
    Picture point = ReadCanvas();
    Keep("secretgame", point, "secretgame_point.png");
    EXPECT_EQ(ps->GetScore(0), 1000);
    EXPECT_GT(point.lit(kScoreX0 - 120, kScoreY0, kScoreX0 + 10, kScoreY1, 40), 100) << "four digits reach further left";
    EXPECT_GT(point.lit(kScoreX0, kScoreY0, kScoreX1 + 150, kScoreY1, 40), zero) << "more ink than a 0";

    // The scene follows the closing fade.
    for (int i = 0; i < 60 && !SecretGame::GetVictoryScene(); ++i) ASSERT_TRUE(loop->Pass());
    ASSERT_NE(SecretGame::GetVictoryScene(), nullptr);
    Passes(30);
    Picture scene = ReadCanvas();
    Keep("secretgame", scene, "secretgame_victory.png");
    EXPECT_GT(scene.lit(460, 300, 1460, 500, 40), 3000) << "the winner's banner";
    EXPECT_GT(scene.lit(250, 580, 600, 680, 40), 300) << "the left score";
}

}  // namespace
