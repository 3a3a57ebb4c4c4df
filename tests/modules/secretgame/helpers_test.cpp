// The SecretGame helpers on their own: dust slots and ageing, the stick-to-pose
// mapping, the arm's curve points and the camera's placement.
#include <gtest/gtest.h>

#include <cmath>

#include "modules/SecretGame/Camera.h"
#include "modules/SecretGame/Dust.h"
#include "modules/SecretGame/Player.h"

namespace {

TEST(SecretGameDust, FreeSlotsFirstThenTheFirstScannedAndPuffsAgeOut) {
    SecretGame::Dust dust(nullptr);
    // Fills every slot from a free pool, in order, so slot i holds x = i; the 256 that follows
    // fixes kSlots at that count.
    for (int i = 0; i < SecretGame::Dust::kSlots; ++i) dust.AddParticle(b2Vec2(float(i), 0.0f), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(dust.LiveCount(), 256);
    EXPECT_EQ(dust.Get(255).x, 255.0f) << "free slots were taken in order";
    // All live, all below one second: slot 0 is reused.
    dust.AddParticle(b2Vec2(-1.0f, 0.0f), b2Vec2(256.0f, 0.0f));
    EXPECT_EQ(dust.Get(0).x, -1.0f);
    EXPECT_FLOAT_EQ(dust.Get(0).vx, 1.0f) << "pixels per update to metres";
    EXPECT_EQ(dust.Get(0).alpha, 128);
    dust.Update(0.1f);
    EXPECT_FLOAT_EQ(dust.Get(0).x, 0.0f) << "one velocity per update";
    EXPECT_FLOAT_EQ(dust.Get(0).vx, 0.95f);
    // A puff starts with 0.35 s of life, and alpha scales 128 by the life left. After 0.1 s: 128 ×
    // 0.25 / 0.35 ≈ 91.4, truncated to 91.
    EXPECT_EQ(dust.Get(0).alpha, int(128.0f - (1.0f - 0.25f / 0.35f) * 128.0f));
    // 0.35 − 0.1 − 0.25 leaves the puff at zero life, still counted as live. The next 0.01 s
    // removes all 256.
    dust.Update(0.25f);
    EXPECT_EQ(dust.LiveCount(), 256) << "life exactly 0 still counts (and draws, at alpha 0)";
    dust.Update(0.01f);
    EXPECT_EQ(dust.LiveCount(), 0);
}

TEST(SecretGamePlayer, StickReadingsBecomeUnitPosesAndTheCurveRunsThroughItsMiddle) {
    b2Vec2 centre = SecretGame::Player::_Parametrize(0.0f, 0.0f);
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_EQ(centre.y, 0.0f);
    // A half-deflected stick in any of thirteen directions still maps to a pose of length 1, while
    // the centre stays at the origin.
    for (float a = 0.0f; a < 6.28f; a += 0.5f) {
        b2Vec2 p = SecretGame::Player::_Parametrize(0.5f * std::cos(a), 0.5f * std::sin(a));
        EXPECT_NEAR(p.Length(), 1.0f, 1e-5f) << a;
    }
    // On a straight evenly spaced line the curve's point is the middle of p1 and p2.
    b2Vec2 m = SecretGame::Player::_PointOnCurve(b2Vec2(0, 0), b2Vec2(1, 2), b2Vec2(2, 4), b2Vec2(3, 6));
    EXPECT_FLOAT_EQ(m.x, 1.5f);
    EXPECT_FLOAT_EQ(m.y, 3.0f);
}

TEST(SecretGameCamera, CentresTheWorldAtHalfHeightAndShakesOnlyWhileShaking) {
    // Bounds of ±9.375 m; the translation puts the world origin at the centre of a 1920×1080
    // canvas, at 256 pixels per metre.
    SecretGame::Camera camera(-2400.0f / 256.0f, 2400.0f / 256.0f, 0.5f);
    EXPECT_EQ(camera.DefaultYOffset(), 540.0f);
    brisvel::Transform t = camera.Transform();
    EXPECT_FLOAT_EQ(t.translation.x, 960.0f);
    EXPECT_FLOAT_EQ(t.translation.y, 540.0f);
    EXPECT_EQ(t.scale.x, 256.0f);
    camera.ClearFocus();
    camera.AddFocus(0.0f, 0.0f);
    camera.Update(0.0f);
    EXPECT_FLOAT_EQ(camera.RequiredWidth(), 6.0f * 1920.0f / 1080.0f) << "-(b + 0.5 b) with b = -4";
    camera.Shake(80.0f, 80.0f, 0.3f);
    bool moved = false;
    // Transform alone applies the shake, with no Update between reads. Its y offset stays within
    // 24 pixels, but at least one of the 20 reads moves.
    for (int i = 0; i < 20; ++i) {
        brisvel::Transform s = camera.Transform();
        EXPECT_LE(std::fabs(s.translation.y - 540.0f), 24.0f + 1e-3f);
        moved = moved || s.translation.y != 540.0f;
    }
    EXPECT_TRUE(moved);
    // Half a second outlasts the 0.3 s shake, so the shake time clamps to zero.
    camera.Update(0.5f);
    EXPECT_EQ(camera.ShakeTime(), 0.0f);
}

}  // namespace
