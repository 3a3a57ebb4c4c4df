// What players see of the match on the program's real loop, read back from
// the canvas: a new ball popping in after a goal, the pool's reflections on
// arena 2, the icons and numbers of a four-player match, and the arms.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "SkelvantiProgram.h"
#include "games/Skelvanti/Assets.h"
#include "games/Skelvanti/Ball.h"
#include "games/Skelvanti/Player.h"
#include "games/Skelvanti/Pole.h"

using namespace skelvantitest;

namespace {

// A pixel's lightness: the mean of its channels.
int Shade(const Canvas& c, int x, int y) {
    const brisvel::u32 p = c.at(x, y);
    return (Canvas::R(p) + Canvas::G(p) + Canvas::B(p)) / 3;
}

// The darkest pixel of a box centred on (x, y): the additive flares over the
// pool only ever brighten.
int Darkest(const Canvas& c, int x, int y, int halfWidth, int halfHeight) {
    int least = 255;
    for (int v = y - halfHeight; v < y + halfHeight; ++v)
        for (int u = x - halfWidth; u < x + halfWidth; ++u) least = std::min(least, Shade(c, u, v));
    return least;
}

// The lightest pixel of a box centred on (x, y).
int Lightest(const Canvas& c, int x, int y, int halfWidth, int halfHeight) {
    int most = 0;
    for (int v = y - halfHeight; v < y + halfHeight; ++v)
        for (int u = x - halfWidth; u < x + halfWidth; ++u) most = std::max(most, Shade(c, u, v));
    return most;
}

// The mean lightness of a box centred on (x, y).
int Lightness(const Canvas& c, int x, int y, int halfWidth, int halfHeight) {
    long r, g, b;
    c.sums(x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight, &r, &g, &b);
    return int((r + g + b) / (3L * 4L * halfWidth * halfHeight));
}

// The w x h pixels from (x0, y0), each made a factor x factor block.
Canvas Zoom(const Canvas& c, int x0, int y0, int w, int h, int factor) {
    Canvas z;
    z.width = w * factor;
    z.height = h * factor;
    z.pixels.resize(size_t(z.width) * size_t(z.height));
    for (int y = 0; y < z.height; ++y)
        for (int x = 0; x < z.width; ++x) z.pixels[size_t(y) * size_t(z.width) + size_t(x)] = c.at(x0 + x / factor, y0 + y / factor);
    return z;
}

// Pixels of a w x h box from (x0, y0) in the arms' plain grey (the white arm
// art under the player's grey tint).
int ArmGrey(const Canvas& c, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const brisvel::u32 p = c.at(x, y);
            const int r = Canvas::R(p), g = Canvas::G(p), b = Canvas::B(p);
            n += std::abs(r - g) < 12 && std::abs(g - b) < 12 && r > 100 ? 1 : 0;
        }
    return n;
}

}  // namespace

// Two players standing in the pool of arena 2: below their feet the pool
// shows their dark reflections, 50 pixels lower and 10 to the right, where
// the water elsewhere is lighter.
TEST_F(SkelvantiProgram, ThePoolReflectsThePlayersOnArenaTwo) {
    arenaIndex = 1;
    Start();
    Skelvanti::PlayState* ps = Skelvanti::GetPlayState();
    ASSERT_NE(ps, nullptr);
    Passes(30);
    MovePlayer(ps->GetPlayer(0), -3.0f, 0.0f);
    MovePlayer(ps->GetPlayer(1), 4.0f, 0.0f);
    Passes(60);
    ps->DisableScreenShake();
    Passes(1);
    Canvas c = ReadCanvas();
    Keep(c, "skelvanti_reflections.png");
    // The pool's floor lies 72 pixels below the ground line.
    const int floorRow = int(OnCanvas(ps, b2Vec2(0.0f, 72.0f / 64.0f)).y);
    const int clear = int(OnCanvas(ps, b2Vec2(-7.0f, 0.0f)).x);
    const int water = Darkest(c, clear, floorRow + 25, 8, 20);
    for (int i = 0; i < 2; ++i) {
        const int x = int(OnCanvas(ps, ps->GetPlayer(i)->Body()->GetPosition()).x) + 10;
        const int under = Darkest(c, x, floorRow + 25, 8, 20);
        EXPECT_LT(under, water - 30) << "player " << i << " at column " << x;
    }
}

// Four players: each icon stands 1.25 m above its body (its dark centre is
// there, not a metre higher) and the number beside it reads the player's
// controller. With the match held, the icons are drawn once with and once
// without: what changes beside each icon is its number, and no two players'
// numbers look alike.
TEST_F(SkelvantiProgram, FourPlayersShowTheirIconsAndControllerNumbers) {
    playerCount = 4;
    Start();
    Skelvanti::PlayState* ps = Skelvanti::GetPlayState();
    ASSERT_NE(ps, nullptr);
    Passes(90);
    ps->DisableScreenShake();
    Main::SelectGame::SystemPause(true);
    Passes(1);
    Canvas c = ReadCanvas();
    Keep(c, "skelvanti_icons_4p.png");
    Skelvanti::Assets::showIcons = false;
    Passes(1);
    Canvas bare = ReadCanvas();
    Skelvanti::Assets::showIcons = true;
    const float scale = ps->GetCamera()->Transform().scale.x / 64.0f;  // canvas pixels per art pixel
    const int half = int(16.0f * scale);
    std::vector<std::vector<bool>> numbers;
    for (int i = 0; i < 4; ++i) {
        Skelvanti::Player* p = ps->GetPlayer(i);
        ASSERT_EQ(p->ControllerNum(), i);
        const b2Vec2 b = p->Body()->GetPosition();
        const float dx = (p->PoleLeft() ? 5.0f : -5.0f) / 64.0f;
        const b2Vec2 icon = OnCanvas(ps, b2Vec2(b.x + dx, b.y - 1.25f));
        const b2Vec2 higher = OnCanvas(ps, b2Vec2(b.x + dx, b.y - 2.25f));
        EXPECT_LT(Darkest(c, int(icon.x), int(icon.y), 4, 4), Darkest(c, int(higher.x), int(higher.y), 4, 4) - 30)
            << "player " << i;
        std::vector<bool> mask;
        const int x0 = int(std::lround(icon.x + 44.0f * scale)) - half, y0 = int(std::lround(icon.y)) - half;
        for (int y = y0; y < y0 + 2 * half; ++y)
            for (int x = x0; x < x0 + 2 * half; ++x) {
                const brisvel::u32 on = c.at(x, y), off = bare.at(x, y);
                mask.push_back(std::abs(Canvas::R(on) - Canvas::R(off)) + std::abs(Canvas::G(on) - Canvas::G(off)) +
                                   std::abs(Canvas::B(on) - Canvas::B(off)) > 60);
            }
        numbers.push_back(mask);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_GT(std::count(numbers[size_t(i)].begin(), numbers[size_t(i)].end(), true), 40) << "player " << i;
        for (int j = i + 1; j < 4; ++j) {
            int differ = 0;
            for (size_t k = 0; k < numbers[size_t(i)].size(); ++k)
                differ += numbers[size_t(i)][k] != numbers[size_t(j)][k] ? 1 : 0;
            EXPECT_GT(differ, 40) << "players " << i << " and " << j << " show the same number";
        }
    }
}

// A new ball after a goal swings out to its widest 8 steps after it was made
// (drawn with nothing at first), about 1.37 times its size.
TEST_F(SkelvantiProgram, ANewBallIsWidestEightStepsAfterAGoal) {
    Start();
    Skelvanti::PlayState* ps = Skelvanti::GetPlayState();
    ASSERT_NE(ps, nullptr);
    Passes(90);
    const float full = ps->GetBall()->DrawnWidth();
    ASSERT_NEAR(full, 48.0f / 64.0f, 1e-4f);
    b2Body* ball = ps->GetBall()->Body();
    ball->SetTransform(b2Vec2(19.5f, ball->GetPosition().y), 0.0f);
    ball->SetLinearVelocity(b2Vec2(20.0f, 0.0f));
    for (int i = 0; i < 60 && ps->LeftScore() == 0; ++i) ASSERT_TRUE(loop->Pass());
    ASSERT_EQ(ps->LeftScore(), 1);
    const int made = ps->BallsMade();
    for (int i = 0; i < 200 && ps->BallsMade() == made; ++i) ASSERT_TRUE(loop->Pass());
    ASSERT_EQ(ps->BallsMade(), made + 1);
    EXPECT_EQ(ps->GetBall()->DrawnWidth(), 0.0f) << "made and drawn in the same frame";
    int steps = 0;
    while (steps < 8) {
        ASSERT_TRUE(loop->Pass());
        steps += Skelvanti::LastSteps();
    }
    ASSERT_EQ(steps, 8);
    EXPECT_NEAR(ps->GetBall()->DrawnWidth() / full, 1.373f, 0.01f);
    Keep(ReadCanvas(), "skelvanti_newball.png");
}

// With the match held, the pole lifted 0.7 m out of the hands: the forearm
// stretches from the elbow up to the hand, its ends keeping their shape.
TEST_F(SkelvantiProgram, AStretchedArmIsDrawnFromElbowToHand) {
    Start();
    Skelvanti::PlayState* ps = Skelvanti::GetPlayState();
    ASSERT_NE(ps, nullptr);
    Passes(60);
    MovePlayer(ps->GetPlayer(0), -2.0f, -0.7f);
    MovePlayer(ps->GetPlayer(1), 2.0f, -0.7f);
    Passes(20);
    ps->DisableScreenShake();
    Passes(1);
    const b2Vec2 at = OnCanvas(ps, ps->GetPlayer(0)->Body()->GetPosition());
    const int x0 = int(at.x) - 120, y0 = int(at.y) - 140;
    const int before = ArmGrey(ReadCanvas(), x0, y0, 240, 180);
    Main::SelectGame::SystemPause(true);
    Skelvanti::Pole* pole = ps->GetPlayer(0)->GetPole();
    for (int i = 0; i < Skelvanti::Pole::kSegments; ++i) {
        b2Body* b = pole->Segment(i);
        b->SetTransform(b->GetPosition() + b2Vec2(0.0f, -0.7f), b->GetAngle());
    }
    Passes(2);
    Canvas c = ReadCanvas();
    Keep(Zoom(c, x0, y0, 240, 180, 4), "skelvanti_arms.png");
    EXPECT_GT(ArmGrey(c, x0, y0, 240, 180), before + 400) << "the arm shows between the shoulder and the pole";
}

// On arena 4 a player far out towards an edge gets a marker high over it:
// the icon with the number inside its ring, the digit clear of the ring.
TEST_F(SkelvantiProgram, AFarPlayerOnArenaFourIsMarkedWithItsNumberInsideTheIcon) {
    arenaIndex = 3;
    Start();
    Skelvanti::PlayState* ps = Skelvanti::GetPlayState();
    ASSERT_NE(ps, nullptr);
    Passes(60);
    MovePlayer(ps->GetPlayer(0), 34.5f, -0.7f);
    Passes(60);
    ps->DisableScreenShake();
    Passes(1);
    Canvas c = ReadCanvas();
    Keep(c, "skelvanti_marker_far.png");
    Skelvanti::Player* p = ps->GetPlayer(0);
    const b2Vec2 marker = OnCanvas(ps, b2Vec2(p->Body()->GetPosition().x + (p->PoleLeft() ? 5.0f : -5.0f) / 64.0f,
                                              -480.0f / 64.0f));
    ASSERT_LT(marker.x, 1880.0f);
    Keep(Zoom(c, int(marker.x) - 40, int(marker.y) - 40, 80, 80, 6), "skelvanti_marker.png");
    const int beside = int(OnCanvas(ps, b2Vec2(p->Body()->GetPosition().x - 1.5f, 0.0f)).x);
    EXPECT_LT(Darkest(c, int(marker.x), int(marker.y) - 6, 3, 3), Darkest(c, beside, int(marker.y), 3, 3) - 20);

    // Half faded in this close to the edge, the marker still stands out from
    // the evening sky. The ring: all round it (from just inside its coloured
    // band to just past it) lies a pixel well darker than the sky. The digit:
    // the middle it stands on is well darker than the sky, and its light
    // stroke, of a clear size, well lighter than that. (Under the grey tint
    // white is drawn at half its lightness, about the sky's own, so the digit
    // is light against the marker, not against the sky.)
    const float scale = ps->GetCamera()->Transform().scale.x / 64.0f;  // canvas pixels per art pixel
    const int sky = Lightness(c, beside, int(marker.y), 4, 4);
    int faintest = 0;
    for (int ray = 0; ray < 16; ++ray) {
        const float a = 6.2831853f * float(ray) / 16.0f;
        int darkest = 255;
        for (float r = 22.0f; r <= 33.0f; r += 0.5f)
            darkest = std::min(darkest, Shade(c, int(std::lround(marker.x + r * scale * std::cos(a))),
                                              int(std::lround(marker.y + r * scale * std::sin(a)))));
        faintest = std::max(faintest, darkest);
    }
    EXPECT_LT(faintest, sky - 35) << "the ring fades into the sky";
    const int ground = Lightness(c, int(marker.x - 15.0f * scale), int(marker.y), 1, 1);
    EXPECT_LT(ground, sky - 40) << "the marker's middle fades into the sky";
    // The number's frame is centred one pixel further out and 5 below the icon.
    const int numberX = int(marker.x + (p->PoleLeft() ? 1.0f : -1.0f) * scale), numberY = int(marker.y + 5.0f * scale);
    const int half = int(std::lround(10.0f * scale));
    const int digitDark = Darkest(c, numberX, numberY, half, half);
    EXPECT_GT(Lightest(c, numberX, numberY, half, half), digitDark + 45) << "the digit fades into its ground";
    int stroke = 0;
    for (int v = numberY - half; v < numberY + half; ++v)
        for (int u = numberX - half; u < numberX + half; ++u) stroke += Shade(c, u, v) > digitDark + 40 ? 1 : 0;
    EXPECT_GT(float(stroke), 80.0f * scale * scale) << "the digit's light stroke is a thin line";  // in art pixels
}
