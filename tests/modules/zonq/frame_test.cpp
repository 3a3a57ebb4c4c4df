// What the Zonq steps gather for drawing, the module's fixed-step clock and its
// shader value.
#include <cmath>

#include "ZonqFakes.h"
#include "modules/Zonq/ModuleState.h"
#include "modules/Zonq/Zonq.h"

using namespace zonqtest;
using Zonq::PlayState;

namespace {

// Every triangle of the gathered bats names vertices that exist.
void ExpectIndicesInRange(const PlayState& ps) {
    size_t count = ps.BatVertices().size();
    for (brisvel::u16 i : ps.BatIndices()) ASSERT_LT(size_t(i), count);
    EXPECT_EQ(ps.BatIndices().size() % 3, 0u);
}

}  // namespace

TEST_F(ZonqTest, SubframeColoursSplitTheFrameOrangeThenBlue) {
    for (int k = 0; k < 8; ++k) {
        brisvel::Color32 c = PlayState::SubframeColor(k, 8);
        EXPECT_EQ(c >> 24, 63u);
        EXPECT_EQ(c & 0xFFFFFF, k < 4 ? 0xFF8000u : 0x0080FFu) << k;
    }
    EXPECT_EQ(PlayState::SubframeColor(0, 1), 0xFF0080FFu);
    EXPECT_EQ(PlayState::SubframeColor(0, 2) >> 24, 255u);
    EXPECT_EQ(PlayState::SubframeColor(0, 3) >> 24, 170u);
}

TEST_F(ZonqTest, StepsGatherBatQuadsAndBallTrailForTheFrame) {
    auto ps = Make();
    ToPlay(*ps);
    PressAnyKey(*ps);
    ASSERT_GT(StepUntilServe(*ps, 100), 0);
    ps->ReleaseFrame();
    Zonq::BatTexCoords uv;
    uv.su = 0.25f;
    uv.sv = 0.5f;
    uv.du = 0.125f;
    uv.dv = 0.25f;
    ps->SetBatTexCoords(uv);
    for (int i = 0; i < 8; ++i) ps->Update(8);
    EXPECT_EQ(ps->StepsThisFrame(), 8);
    ASSERT_EQ(ps->BatVertices().size(), 8u * 20u);
    ASSERT_EQ(ps->BatIndices().size(), 8u * 48u);
    ASSERT_EQ(ps->BallTrail().size(), 8u);
    ExpectIndicesInRange(*ps);

    // The first step's left bat: 2 m wide, reaching 1.09375 m past its end segments.
    const Zonq::BatVertex* v = ps->BatVertices().data();
    EXPECT_EQ(v[0].color, PlayState::SubframeColor(0, 8));
    EXPECT_FLOAT_EQ(v[0].z, 0.5f);
    EXPECT_NEAR(v[5].x - v[0].x, 2.0f, 0.05f);
    EXPECT_NEAR(v[4].y - v[0].y, 3.0f + 2.0f * 1.09375f, 0.1f);
    EXPECT_FLOAT_EQ(v[0].u, 0.25f);
    EXPECT_FLOAT_EQ(v[5].u, 0.375f);
    EXPECT_FLOAT_EQ(v[0].v, 0.5f);
    EXPECT_FLOAT_EQ(v[4].v, 0.75f);
    // Triangles of the first row, in their order.
    const brisvel::u16* t = ps->BatIndices().data();
    EXPECT_EQ(t[0], 1);
    EXPECT_EQ(t[1], 0);
    EXPECT_EQ(t[2], 5);
    EXPECT_EQ(t[3], 6);
    EXPECT_EQ(t[4], 1);
    EXPECT_EQ(t[5], 5);
    // The last step is blue and a little nearer.
    const Zonq::BatVertex& last = ps->BatVertices().back();
    EXPECT_EQ(last.color, PlayState::SubframeColor(7, 8));
    EXPECT_FLOAT_EQ(last.z, 0.57f);

    // The ball's path along the trail, at its resting scale in play.
    const std::vector<Zonq::TrailRecord>& trail = ps->BallTrail();
    EXPECT_NE(trail[7].x, trail[0].x);
    EXPECT_EQ(trail[7].x, ps->GetBall()->GetPosition().x);
    for (const Zonq::TrailRecord& r : trail) EXPECT_NEAR(r.scale, 1.118f, 0.001f);

    // While the serve timer runs, the ball throbs.
    ps->ReleaseFrame();
    ASSERT_TRUE(ScoreInto(*ps, true));
    ps->ReleaseFrame();
    Steps(*ps, 10);
    ps->ReleaseFrame();
    ps->Update(1);
    ASSERT_GT(ps->GetServeTimer(), 0.0f);
    EXPECT_GT(std::fabs(ps->BallTrail()[0].scale - 1.118f), 0.01f);
    ps->ReleaseFrame();
    EXPECT_TRUE(ps->BatVertices().empty());
    EXPECT_TRUE(ps->BallTrail().empty());
}

TEST_F(ZonqTest, StepsWithoutADrawKeepRecordsConsistentAndBounded) {
    auto ps = Make();
    ToPlay(*ps);
    ps->ReleaseFrame();
    // Three frames that are never drawn, the last with fewer steps than the first.
    for (int i = 0; i < 8; ++i) ps->Update(8);
    for (int i = 0; i < 20; ++i) ps->Update(20);
    for (int i = 0; i < 2; ++i) ps->Update(2);
    EXPECT_EQ(ps->BatVertices().size(), 30u * 20u) << "sized from what was gathered";
    EXPECT_EQ(ps->BatIndices().size(), 30u * 48u);
    EXPECT_EQ(ps->BallTrail().size(), 8u);
    ExpectIndicesInRange(*ps);

    // A very long stretch without drawing stays within 16-bit vertex numbers.
    for (int i = 0; i < 3400; ++i) ps->Update(8);
    EXPECT_LE(ps->BatVertices().size(), 65536u);
    ExpectIndicesInRange(*ps);
    ps->ReleaseFrame();
    ps->Update(1);
    EXPECT_EQ(ps->BallTrail().size(), 1u);
    EXPECT_EQ(ps->BatVertices().size(), 20u);
}

TEST_F(ZonqTest, WhileARespawnWaitsStepsGatherNothingToDraw) {
    auto ps = Make();
    ToPlay(*ps);
    ps->Reset();  // the end phase keeps its respawn pending for a second
    ps->ReleaseFrame();
    for (int i = 0; i < 4; ++i) ps->Update(4);
    EXPECT_TRUE(ps->BatVertices().empty());
    ASSERT_EQ(ps->BallTrail().size(), 4u);
    for (const Zonq::TrailRecord& r : ps->BallTrail()) {
        EXPECT_EQ(r.x, -10.0f);
        EXPECT_EQ(r.scale, 0.0f);
    }
}

// ---------------------------------------------------------------------------
// The module's clock

class ZonqModuleTest : public ZonqTest {
protected:
    void SetUp() override {
        ZonqTest::SetUp();
        state.reset(new Zonq::ModuleState(controls, feedback));
    }
    void TearDown() override {
        state.reset();
        ZonqTest::TearDown();
    }
    std::unique_ptr<Zonq::ModuleState> state;
};

TEST_F(ZonqModuleTest, SteppingStartsAfterATenthOfASecondAndMakesUpForIt) {
    state->Begin();
    ASSERT_NE(state->GetPlayState(), nullptr);
    EXPECT_EQ(state->Frame(0.0625f), 0);
    EXPECT_FALSE(state->Going());
    EXPECT_EQ(state->Frame(0.0f), 0);

    // 0.125 s: the first stepping frame steps everything since Begin.
    EXPECT_EQ(state->Frame(0.0625f), 62);
    EXPECT_TRUE(state->Going());
    EXPECT_EQ(state->FrameStepCount(), 62);
    EXPECT_EQ(state->GetPlayState()->StepsThisFrame(), 62);
    EXPECT_GT(state->Elapsed(), 0.0f);
    EXPECT_LE(state->Elapsed(), 0.002f);

    // A 16 ms frame holds about eight steps; the remainder carries over.
    int total = 0;
    for (int i = 0; i < 50; ++i) {
        int steps = state->Frame(0.016f);
        EXPECT_GE(steps, 7);
        EXPECT_LE(steps, 9);
        EXPECT_EQ(state->FrameStepCount(), int((state->Elapsed() + 0.002f * float(steps)) * 500.0f));
        total += steps;
    }
    EXPECT_GE(total, 399);
    EXPECT_LE(total, 401);

    // No cap: a whole second is made up in one frame.
    int steps = state->Frame(1.0f);
    EXPECT_GE(steps, 499);
    EXPECT_LE(steps, 501);
    EXPECT_EQ(state->GetPlayState()->StepsThisFrame(), state->FrameStepCount());
}

TEST_F(ZonqModuleTest, ThirteenHundredthsGiveSixtyFiveSteps) {
    state->Begin();
    int steps = state->Frame(0.13f);
    EXPECT_EQ(state->FrameStepCount(), 65);
    EXPECT_GE(steps, 64);
    EXPECT_LE(steps, 65);
    EXPECT_LE(state->Elapsed(), 0.002f + 1e-6f);
}

TEST_F(ZonqModuleTest, FrameBuildsAPlayStateWhenThereIsNone) {
    EXPECT_EQ(state->GetPlayState(), nullptr);
    state->Frame(0.016f);
    EXPECT_NE(state->GetPlayState(), nullptr);
    state->End();
    EXPECT_EQ(state->GetPlayState(), nullptr);
    EXPECT_EQ(controls.closed, 1);
}

TEST_F(ZonqModuleTest, DebugToggleFiresOncePerRun) {
    state->Begin();
    state->Frame(0.2f);
    controls.pressedOnAny.insert(Zonq::kButtonDebugToggle);
    state->Frame(0.016f);
    EXPECT_TRUE(Zonq::Assets::debug);
    EXPECT_FLOAT_EQ(state->GetPlayState()->GetPhaseTimer(), 1.0f);
    EXPECT_EQ(feedback.Count(Zonq::kSoundTheme), 1);
    state->Frame(0.016f);
    EXPECT_TRUE(Zonq::Assets::debug) << "a second press in the same run does nothing";
    EXPECT_EQ(feedback.Count(Zonq::kSoundTheme), 1);

    // A new run arms it again, and its play state now draws physics.
    controls.pressedOnAny.clear();
    state->Begin();
    ASSERT_NE(state->GetPlayState()->GetDebugRender(), nullptr);
    controls.pressedOnAny.insert(Zonq::kButtonDebugToggle);
    state->Frame(0.016f);
    EXPECT_FALSE(Zonq::Assets::debug);
}

TEST_F(ZonqModuleTest, LoadCompletePlaysTheTheme) {
    state->LoadComplete();
    EXPECT_EQ(feedback.Count(Zonq::kSoundTheme), 0);
    state->Begin();
    state->LoadComplete();
    ASSERT_EQ(feedback.Count(Zonq::kSoundTheme), 1);
    EXPECT_FLOAT_EQ(feedback.Last(Zonq::kSoundTheme)->volume, 0.8f);
}

TEST_F(ZonqModuleTest, ShaderOffsetFollowsTheClockAndTheFlash) {
    // Nothing to flash without a play state.
    brisvel::Vector4 o = state->ShaderOffset();
    EXPECT_EQ(o.y, 110000.0f);
    EXPECT_EQ(o.z, 0.0f);
    EXPECT_EQ(o.w, 0.0f);

    // x is the clock's seconds modulo 11, still smooth after a month of uptime.
    ClockTicks() = 2600000000000LL + 3250000;  // 2,600,003.25 s
    o = state->ShaderOffset();
    EXPECT_NEAR(o.x, std::fmod(2600003.25, 11.0), 1e-4);
    ClockTicks() += 16000;
    brisvel::Vector4 later = state->ShaderOffset();
    EXPECT_NEAR(later.x - o.x, 0.016f, 1e-4f);
    ClockTicks() = 11000000 * 7 + 500000;
    EXPECT_NEAR(state->ShaderOffset().x, 0.5f, 1e-6f);

    state->Begin();
    EXPECT_EQ(state->ShaderOffset().y, 110000.0f) << "flash -1 before the countdown";
    state->Frame(0.102f);  // 51 steps of the countdown: flash 1 - 0.051
    float f = state->GetPlayState()->GetShaderParam();
    EXPECT_NEAR(f, 0.949f, 0.002f);
    EXPECT_NEAR(state->ShaderOffset().y, 1.0f + 6.0f * (1.0f - f * f), 1e-5f);
    for (int i = 0; i < 130; ++i) state->Frame(0.016f);
    EXPECT_EQ(state->GetPlayState()->GetShaderParam(), 0.0f);
    EXPECT_FLOAT_EQ(state->ShaderOffset().y, 7.0f);
}

TEST(ZonqEntry, NamesItsFullScreenShader) {
    EXPECT_STREQ(Zonq::ShaderPath(), "Shaders/zonq.qzshader");
}
