// SecretGame on the real loop under a GL driver: a match as the players see
// it, a scripted point changing the score shown, and the victory scene.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

// The glow the presentation adds at texel (x, y) before its strength: the bright
// part (above 0.55) of two rings of eight texels, 4 and 10 out, the diagonals at
// (3, 3) and (7, 7); a tap past an edge reads the edge texel.
void Rings(const Picture& canvas, int x, int y, float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    struct Tap {
        int dx, dy;
        float weight;
    };
    static const Tap kTaps[] = {
        {4, 0, 0.09f},   {-4, 0, 0.09f},  {0, 4, 0.09f},   {0, -4, 0.09f},   {3, 3, 0.09f},  {-3, 3, 0.09f},
        {3, -3, 0.09f},  {-3, -3, 0.09f}, {10, 0, 0.05f},  {-10, 0, 0.05f},  {0, 10, 0.05f}, {0, -10, 0.05f},
        {7, 7, 0.05f},   {-7, 7, 0.05f},  {7, -7, 0.05f},  {-7, -7, 0.05f},
    };
    for (const Tap& t : kTaps) {
        const brisvel::u32 c =
            canvas.at(std::clamp(x + t.dx, 0, canvas.width - 1), std::clamp(y + t.dy, 0, canvas.height - 1));
        for (int k = 0; k < 3; ++k) {
            const float ch = float((c >> (16 - 8 * k)) & 0xFF) / 255.0f;
            out[k] += std::max(ch - 0.55f, 0.0f) * t.weight;
        }
    }
}

}  // namespace

// The window at the canvas's size shows the frame with its glow: every pixel as
// the rings gathered for that very pixel make it, edges included, within rounding.
TEST_F(SecretGameProgram, TheWholeWindowShowsTheFrameWithTheGlowOfItsBrightParts) {
    windowWidth = 1920;
    windowHeight = 1080;
    Start(Main::SelectGame::SecretGame, 2);
    Passes(40);
    Picture canvas = ReadCanvas();
    Picture shown = ReadDisplay();
    ASSERT_EQ(shown.width, 1920);
    ASSERT_EQ(shown.height, 1080);
    Keep("secretgame", shown, "secretgame_glow.png");
    const float strength = 0.8f + 0.25f * std::sin(SecretGame::GetGlowTimer());
    int glowing = 0, worst = 0;
    long checked = 0;
    double total = 0;
    // Every third row, and the edge rows where the rings reach past the frame.
    for (int y = 0; y < 1080; y += (y < 12 || y >= 1068) ? 1 : 3)
        for (int x = 0; x < 1920; ++x) {
            float rings[3];
            Rings(canvas, x, y, rings);
            const brisvel::u32 base = canvas.at(x, y), got = shown.at(x, y);
            bool glows = false;
            for (int k = 0; k < 3; ++k) {
                const int shift = 16 - 8 * k;
                const float b = float((base >> shift) & 0xFF) / 255.0f;
                const int want = int(std::lround(std::min(1.0f, b + rings[k] * strength) * 255.0f));
                const int diff = std::abs(int((got >> shift) & 0xFF) - want);
                glows = glows || want > int((base >> shift) & 0xFF) + 8;
                worst = std::max(worst, diff);
                total += diff;
                ++checked;
            }
            glowing += glows ? 1 : 0;
        }
    std::printf("glow against the rings of every pixel: %d pixels glowing, channel differences mean %.3f, largest %d\n",
                glowing, total / double(checked), worst);
    EXPECT_GT(glowing, 20000) << "the fighters, scores and lines glow";
    EXPECT_LT(total / double(checked), 0.05);
    EXPECT_LE(worst, 2);
}
