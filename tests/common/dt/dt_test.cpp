/*
 * Drives Common::DT with a fake microsecond clock: each NextDelta is clamped to 0.0001..0.1 s (500
 * ms gives 0.1, while 0 and 50 µs give 0.0001), whereas NextFPS here is expected to be the
 * reciprocal of all 569383 µs since Reset, unclamped.
 */
#include <gtest/gtest.h>

#include "DT.h"
#include "brisvel/kernel/Time.h"

using namespace brisvel;

namespace {
i64 sNow = 0;
i64 Clock() { return sNow; }
}  // namespace

TEST(DT, DeltaIsClampedToItsRange) {
    Time_SetSource(Clock);
    sNow = 1000000;
    Common::DT::Reset();
    struct Step {
        i64 advanceMicros;
        float expected;
    } steps[] = {{16000, 0.016f}, {500000, 0.1f}, {0, 0.0001f}, {50, 0.0001f}, {33333, 0.033333f}};
    for (const Step& s : steps) {
        sNow += s.advanceMicros;
        EXPECT_NEAR(Common::DT::NextDelta(), s.expected, 1e-6f) << s.advanceMicros;
    }
    sNow += 20000;
    EXPECT_NEAR(Common::DT::NextFPS(), 1.0f / (0.016f + 0.5f + 0.00005f + 0.033333f + 0.02f), 1e-3f);
    Time_SetSource(nullptr);
}
