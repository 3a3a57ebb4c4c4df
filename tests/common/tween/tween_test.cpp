/*
 * Checks the easing functions of Tween against known values at quarter steps of a tween from 0 to
 * 1, then checks that each one clamps outside [0, d], returning exactly the start before the tween
 * and the end after it, and that TweenPos eases both coordinates of a point. Each function takes
 * the time, the start value, the end value and the duration.
 */
#include <gtest/gtest.h>

#include "Tween.h"

using namespace Common;

namespace {
// Fixes the two extra elastic parameters at 1.0 and 0.3, so the function fits the Tween::Function
// signature.
float Elastic(float t, float b, float e, float d) { return Tween::ElasticEaseOut(t, b, e, d, 1.0f, 0.3f); }
}  // namespace

TEST(Tween, CurvesAtQuarterSteps) {
    struct Row {
        const char* name;
        Tween::Function f;
        float at[5];  // t = 0, 0.25, 0.5, 0.75, 1 from 0 to 1 over 1
    } rows[] = {
        {"Linear", Tween::Linear, {0, 0.25f, 0.5f, 0.75f, 1}},
        {"QuadEaseIn", Tween::QuadEaseIn, {0, 0.0625f, 0.25f, 0.5625f, 1}},
        {"QuadEaseInOut", Tween::QuadEaseInOut, {0, 0.125f, 0.5f, 0.875f, 1}},
        {"QuintEaseIn", Tween::QuintEaseIn, {0, 0.015625f, 0.5f, 0.984375f, 1}},
        {"ExpoEaseOut", Tween::ExpoEaseOut, {0, 0.8232233f, 0.96875f, 0.9944757f, 1}},
        {"BounceEaseOut", Tween::BounceEaseOut, {0, 0.47265625f, 0.765625f, 0.97265625f, 1}},
        {"ElasticEaseOut", Elastic, {0, 0.9116117f, 1.015625f, 1.0055243f, 1}},
    };
    for (const Row& r : rows) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(r.f(0.25f * float(i), 0.0f, 1.0f, 1.0f), r.at[i], 1e-5f) << r.name << " at " << 0.25f * float(i);
        }
    }
}

TEST(Tween, EndsAreExactAndScaled) {
    EXPECT_FLOAT_EQ(Tween::Linear(0.5f, 10, 20, 1), 15.0f);
    // The third argument is the end value, not the change: halfway between 10 and 20 is 15 for
    // Linear, and 10 + 10 * 0.5² = 12.5 for the quadratic curve.
    EXPECT_FLOAT_EQ(Tween::QuadEaseIn(0.5f, 10, 20, 1), 12.5f);
    Tween::Function all[] = {Tween::Linear, Tween::QuadEaseIn, Tween::QuadEaseInOut, Tween::QuintEaseIn,
                             Tween::ExpoEaseOut, Tween::BounceEaseOut, Elastic};
    for (Tween::Function f : all) {
        // Times before 0 give exactly the start, and times at or after the duration give exactly
        // the end, for every curve.
        EXPECT_EQ(f(-1.0f, 3.0f, 7.0f, 2.0f), 3.0f);
        EXPECT_EQ(f(0.0f, 3.0f, 7.0f, 2.0f), 3.0f);
        EXPECT_EQ(f(2.0f, 3.0f, 7.0f, 2.0f), 7.0f);
        EXPECT_EQ(f(5.0f, 3.0f, 7.0f, 2.0f), 7.0f);
    }
    brisvel::Vector2 p = Tween::TweenPos(0.5f, brisvel::Vector2(0, 100), brisvel::Vector2(10, 0), 1.0f, Tween::Linear);
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_FLOAT_EQ(p.y, 50.0f);
}
