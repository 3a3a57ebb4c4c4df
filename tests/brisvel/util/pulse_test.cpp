/*
 * Drives a PulseValue by fixed time steps and checks the value after each step. The value sweeps
 * at pulseRate per second between target minus and plus amplitude and turns at each edge. Bounds
 * clamp the pulse and the targets. A new target is first glided to at the target rate, and the
 * pulse resumes once the glide ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "brisvel/util/Pulse.h"

using namespace brisvel;

namespace {

// Calls update once per step and records the value after each call, so the sequence shows every
// step of the sweep.
std::vector<float> Step(PulseValue& p, int steps, float dt) {
    std::vector<float> values;
    for (int i = 0; i < steps; ++i) {
        p.update(dt);
        values.push_back(p.value);
    }
    return values;
}

void ExpectSequence(const std::vector<float>& got, const std::vector<float>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-5f) << "step " << i;
}

}  // namespace

TEST(Pulse, PulsesAboutTheTargetAndTurnsAtTheEdges) {
    PulseValue p;
    p.setAmplitude(0.5f);
    p.setPulseRate(2.0f);
    p.setValue(1.0f);
    EXPECT_EQ(p.target, 1.0f);
    // Rate 2 over 0.1 moves the value 0.2 a step. 1.6 would pass the upper edge 1.5, so the value
    // stops there and turns. It turns again on reaching the lower edge 0.5.
    ExpectSequence(Step(p, 8, 0.1f), {1.2f, 1.4f, 1.5f, 1.3f, 1.1f, 0.9f, 0.7f, 0.5f});
    ExpectSequence(Step(p, 2, 0.1f), {0.7f, 0.9f});
}

TEST(Pulse, BoundsClampThePulseAndTheTargets) {
    PulseValue p;
    p.setBounds(0.0f, 1.0f);
    p.setAmplitude(0.5f);
    p.setPulseRate(3.0f);
    p.setValue(0.9f);
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 50; ++i) {
        p.update(0.05f);
        lo = std::min(lo, p.value);
        hi = std::max(hi, p.value);
    }
    // About 0.9 the pulse spans 0.4 to 1.4, but the upper bound cuts it off at 1.
    EXPECT_NEAR(lo, 0.4f, 1e-5f);
    EXPECT_NEAR(hi, 1.0f, 1e-5f);

    p.setValue(5.0f);
    EXPECT_EQ(p.value, 1.0f);
    p.setTarget(-3.0f);
    EXPECT_EQ(p.target, 0.0f);
}

TEST(Pulse, GlidesToANewTargetThenPulses) {
    PulseValue p;
    p.setTargetRate(4.0f);
    p.setPulseRate(1.0f);
    p.setAmplitude(0.25f);
    p.setValue(0.0f);
    p.setTarget(1.0f);
    EXPECT_TRUE(p.gliding);
    // 4 per second over 0.1 is 0.4 a step. The third step stops on the target and ends the glide,
    // and then the pulse rises by 0.1 a step.
    ExpectSequence(Step(p, 3, 0.1f), {0.4f, 0.8f, 1.0f});
    EXPECT_FALSE(p.gliding);
    ExpectSequence(Step(p, 2, 0.1f), {1.1f, 1.2f});

    // Gliding down turns the pulse's direction with it.
    p.setTarget(0.0f);
    EXPECT_LT(p.pulseRate, 0.0f);
    EXPECT_EQ(p.pulseRate, -1.0f);
    ExpectSequence(Step(p, 3, 0.1f), {0.8f, 0.4f, 0.0f});
    EXPECT_FALSE(p.gliding);
    // The pulse now starts falling, stops at the edge -0.25, then turns up.
    ExpectSequence(Step(p, 4, 0.1f), {-0.1f, -0.2f, -0.25f, -0.15f});
}

TEST(Pulse, SetTargetComparesWithTheTarget) {
    PulseValue p;
    p.setPulseRate(2.0f);
    p.setAmplitude(0.5f);
    p.setTargetRate(10.0f);
    p.setValue(1.0f);
    Step(p, 2, 0.1f);  // value 1.4, rising

    // Within 2^-19 of the target: nothing changes, not even the direction.
    p.setTarget(1.0f + 1e-6f);
    EXPECT_FALSE(p.gliding);
    EXPECT_EQ(p.target, 1.0f);
    EXPECT_EQ(p.pulseRate, 2.0f);

    // A new target equal to the present value is still taken: the pulse then centres
    // on it instead of staying about the old one.
    p.setTarget(p.value);
    EXPECT_NEAR(p.target, 1.4f, 1e-6f);
    Step(p, 1, 0.1f);
    EXPECT_FALSE(p.gliding);
    float hi = 0.0f;
    for (float v : Step(p, 20, 0.1f)) hi = std::max(hi, v);
    // The pulse now centres on 1.4, so its top is 1.4 + 0.5.
    EXPECT_NEAR(hi, 1.9f, 1e-5f);
}
