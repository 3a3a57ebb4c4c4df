// The game's math helpers: rounding, directions with y growing downward, and the easing
// curves, as tables of inputs and results.
#include <gtest/gtest.h>

#include "games/Drossifax/DrxMath.h"
#include "games/Drossifax/PlayerState.h"

using namespace Drossifax;

namespace {

// The halves in the table do not all move the same way (2.5 becomes 3, 3.5 stays 3, -2.5 becomes
// -2), so each one is listed on its own. Fractional keeps the input's sign: -1.7 gives -0.7 and
// -0.3 gives -0.3.
TEST(DrxMath, RoundAndFractional) {
    struct Case {
        float x, round, frac;
    };
    const Case cases[] = {
        {2.5f, 3, 0.5f},   {3.5f, 3, 0.5f},  {4.5f, 5, 0.5f},   {-1.7f, -1, -0.7f},
        {0.49f, 0, 0.49f}, {0.51f, 1, 0.51f}, {-2.5f, -2, -0.5f}, {7.0f, 7, 0.0f},
        {0.0f, 0, 0.0f},   {-0.3f, 0, -0.3f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Round(c.x), c.round) << c.x;
        // A tolerance is used because in float, -1.7 minus -1 does not come out as exactly -0.7.
        EXPECT_NEAR(Fractional(c.x), c.frac, 1e-5f) << c.x;
    }
}

// The 0.1 bound is excluded on both sides: ±0.099 counts as zero, while ±0.1 and 5 do not.
TEST(DrxMath, ApproximatelyZeroExcludesItsBounds) {
    const struct {
        float x;
        bool zero;
    } cases[] = {{0.0f, true}, {0.099f, true}, {-0.099f, true}, {0.1f, false}, {-0.1f, false}, {5.0f, false}};
    for (const auto& c : cases) EXPECT_EQ(ApproximatelyZero(c.x), c.zero) << c.x;
}

// Angles are in degrees with y growing downward, so a target 10 above the start (y -10) gives 90
// and one below gives -90, not 270. From (1,1) to (4,-3), dx is 3 and the rise is 4, which gives
// about 53.13 degrees and a distance of 5. Points that coincide give 0 for both.
TEST(DrxMath, DirectionsPointUpTheScreenAt90) {
    const struct {
        float x1, y1, x2, y2, dir, dist;
    } cases[] = {
        {0, 0, 0, -10, 90, 10},   {0, 0, 10, 0, 0, 10},   {0, 0, 0, 10, -90, 10},
        {0, 0, -10, 0, 180, 10},  {1, 1, 4, -3, 53.1301f, 5}, {5, 5, 5, 5, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(PointDirection(c.x1, c.y1, c.x2, c.y2), c.dir, 1e-3f);
        EXPECT_NEAR(PointDistance(c.x1, c.y1, c.x2, c.y2), c.dist, 1e-4f);
    }
    const struct {
        float len, dir, dx, dy;
    } lengths[] = {{10, 0, 10, 0}, {10, 90, 0, -10}, {10, 180, -10, 0}, {10, 270, 0, 10}, {2, 45, 1.41421f, -1.41421f}};
    // LengthDirY negates the sine: direction 90 gives dy -10 and 270 gives +10. Length 2 at 45
    // degrees gives √2 on each axis, with y negative.
    for (const auto& c : lengths) {
        EXPECT_NEAR(LengthDirX(c.len, c.dir), c.dx, 1e-4f) << c.dir;
        EXPECT_NEAR(LengthDirY(c.len, c.dir), c.dy, 1e-4f) << c.dir;
    }
    // A direction and a length round-trip through LengthDir.
    float dir = PointDirection(0, 0, 30, -40);
    // (30,-40) is a 3-4-5 triangle scaled by ten, so length 50 along its direction must land back
    // on the same point.
    EXPECT_NEAR(LengthDirX(50, dir), 30, 1e-3f);
    EXPECT_NEAR(LengthDirY(50, dir), -40, 1e-3f);
}

// The arguments are t, start b, change c and duration d. For the out-curves at t 5 (half of d),
// quad gives 100 + 80·0.75 = 160 and quart gives 100 + 80·0.9375 = 175; at t = d both reach b + c
// = 180.
TEST(DrxMath, EasingCurves) {
    const struct {
        float t, quad, quart, cubic;
    } cases[] = {
        // b = 100, c = 80, d = 10
        {0, 100, 100, 100},
        {5, 160, 175, 100 + 40 * 0.015625f},
        {10, 180, 180, 105},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(EaseOutQuad(c.t, 100, 80, 10), c.quad, 1e-3f) << c.t;
        EXPECT_NEAR(EaseOutQuart(c.t, 100, 80, 10), c.quart, 1e-3f) << c.t;
        EXPECT_NEAR(EaseInOutCubic(c.t, 100, 80, 10), c.cubic, 1e-3f) << c.t;
    }
    // Past twice the duration the second branch takes over, with t itself.
    EXPECT_NEAR(EaseInOutCubic(20, 0, 2, 10), 18 * 18 * 18 + 2, 1e-2f);
    // The out-curves rise monotonically over the duration.
    for (int t = 1; t <= 10; ++t) {
        // Strictly greater at each of the ten whole steps, starting from b 0 with c 1, so no step
        // of either curve is flat or falling.
        EXPECT_GT(EaseOutQuad(float(t), 0, 1, 10), EaseOutQuad(float(t - 1), 0, 1, 10));
        EXPECT_GT(EaseOutQuart(float(t), 0, 1, 10), EaseOutQuart(float(t - 1), 0, 1, 10));
    }
}

}  // namespace

namespace {

// Named constants map to their own spelling. Any id without a name, including -1 and ids between
// or beyond the named ones, maps to "INVALID".
TEST(DrxStateNames, NamedIdsAndInvalidOnes) {
    using namespace Drossifax::Constants;
    const struct {
        int id;
        const char* name;
    } cases[] = {
        {NONE, "NONE"},       {STANDING, "STANDING"}, {RUNNING, "RUNNING"},         {KNOCKED_DOWN, "KNOCKED_DOWN"},
        {HOLDING, "HOLDING"}, {ATTACK, "ATTACK"},     {18, "INVALID"},              {43, "INVALID"},
        {107, "INVALID"},     {-1, "INVALID"},        {BLOCKSTUNNED, "BLOCKSTUNNED"}, {98, "INVALID"},
    };
    // STREQ compares the text, not the pointers.
    for (const auto& c : cases) EXPECT_STREQ(StateName(c.id), c.name) << c.id;
}

}  // namespace
