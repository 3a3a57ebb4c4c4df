// The Zonq play state on a real Box2D world: opening, serve, rally, goals,
// the end of a match, the players' controls and the rumble.
#include <cmath>

#include "ZonqFakes.h"

using namespace zonqtest;
using Zonq::PlayState;

namespace {

// Mass of the ball body: a circle of radius 0.5 has area pi * 0.25, about 0.785, so at density 1
// an impulse of 5 gives about 6.37 m/s. The serve checks below divide by this.
const float kBallMass = 3.14159265f * 0.25f;  // circle of radius 0.5, density 1

b2Vec2 BallVelocity(PlayState& ps) { return ps.GetBall()->GetLinearVelocity(); }

}  // namespace

// Each player takes the next connected slot in ascending order. With slots 1 and 3 connected,
// player 0 gets 1 and player 1 gets 3. With four slots, slots 2 and 3 go unused. A player left
// without a slot reads -1.
TEST_F(ZonqTest, PadsGoToThePlayersInSlotOrder) {
    struct Case {
        bool connected[4];
        int p0, p1;
    } cases[] = {
        {{false, false, false, false}, -1, -1},
        {{true, false, false, false}, 0, -1},
        {{false, true, false, true}, 1, 3},
        {{true, true, true, true}, 0, 1},
        {{false, false, true, false}, 2, -1},
    };
    for (const Case& c : cases) {
        // The fixture's controls are written before Make, because the test expects the assignment
        // to be fixed by the time construction returns.
        for (int i = 0; i < 4; ++i) controls.connected[i] = c.connected[i];
        auto ps = Make();
        EXPECT_EQ(ps->GetController(0), c.p0);
        EXPECT_EQ(ps->GetController(1), c.p1);
    }
}

// Construction opens the mice once, creates the feedback effects once and reads the mouse count
// into the global available_mice. Only leaving the scope closes the mice and releases the effects,
// one call each.
TEST_F(ZonqTest, ConstructionOpensMiceSoundsAndEffectsAndDestructionClosesThem) {
    controls.mice = 3;
    {
        auto ps = Make();
        EXPECT_EQ(Zonq::available_mice, 3);
        EXPECT_EQ(controls.opened, 1);
        EXPECT_EQ(feedback.created, 1);
        // The four effect settings arrive in a fixed order: reverb off, reverb on with field a at
        // -8, plain off, plain on.
        ASSERT_EQ(feedback.settings.size(), 4u);
        EXPECT_TRUE(feedback.settings[0].reverb && !feedback.settings[0].on);
        EXPECT_TRUE(feedback.settings[1].reverb && feedback.settings[1].on);
        EXPECT_FLOAT_EQ(feedback.settings[1].a, -8.0f);
        EXPECT_TRUE(!feedback.settings[2].reverb && !feedback.settings[2].on);
        EXPECT_TRUE(!feedback.settings[3].reverb && feedback.settings[3].on);
        // Nothing moves before the first step; the flash is "none".
        EXPECT_EQ(ps->GetBall(), nullptr);
        EXPECT_EQ(ps->GetAnchor(0), nullptr);
        // Before the first step the flash reads -1, meaning none. The phase timer sits at -2, the
        // start of the countdown, which counts up to 0 at play.
        EXPECT_FLOAT_EQ(ps->GetShaderParam(), -1.0f);
        EXPECT_FLOAT_EQ(ps->GetPhaseTimer(), -2.0f);
        // Only the six static bodies exist before the first step. The first step adds the eleven
        // moving ones.
        EXPECT_EQ(ps->GetWorld()->GetBodyCount(), 6);
        EXPECT_EQ(controls.closed, 0);
    }
    EXPECT_EQ(controls.closed, 1);
    EXPECT_EQ(feedback.released, 1);
}

// The first step builds the moving bodies. In the numbers below the flash falls with the
// countdown: about 1 after one step, 0.5 after 500 steps (phase timer near -1), and exactly 0 at
// play.
TEST_F(ZonqTest, OpeningCountdownBuildsBodiesCrawlsAndRebuildsAtPlay) {
    auto ps = Make();
    Steps(*ps, 1);
    ASSERT_NE(ps->GetBall(), nullptr);
    ASSERT_NE(ps->GetAnchor(0), nullptr);
    // 6 static bodies, 2 anchors, 8 segments, the ball; 2 swing, 6 segment and 2 slide joints.
    EXPECT_EQ(ps->GetWorld()->GetBodyCount(), 17);
    EXPECT_EQ(ps->GetWorld()->GetJointCount(), 10);
    EXPECT_NEAR(ps->GetShaderParam(), 1.0f, 0.01f);

    Steps(*ps, 499);
    EXPECT_NEAR(ps->GetShaderParam(), 0.5f, 0.01f);
    EXPECT_LT(ps->GetPhaseTimer(), 0.0f);
    // The ball and an anchor are moved during the countdown so the checks after ToPlay show they
    // are rebuilt, not carried over.
    ps->GetBall()->SetTransform(b2Vec2(3.0f, 3.0f), 0.0f);
    ps->GetAnchor(0)->SetTransform(b2Vec2(-12.25f, 5.0f), 0.0f);

    ToPlay(*ps);
    EXPECT_EQ(ps->GetShaderParam(), 0.0f);
    // Body and joint counts stay at 17 and 10 after the rebuild, so the old bodies are replaced
    // rather than added to.
    EXPECT_EQ(ps->GetWorld()->GetBodyCount(), 17);
    EXPECT_EQ(ps->GetWorld()->GetJointCount(), 10);
    // Play begins with the bodies rebuilt in their start positions.
    EXPECT_EQ(ps->GetBall()->GetPosition(), b2Vec2(0.0f, 0.0f));
    // The anchors mirror each other: x of -12.25 and 12.25, with start heights of 1 and -1.
    EXPECT_EQ(ps->GetAnchor(0)->GetPosition(), b2Vec2(-12.25f, 1.0f));
    EXPECT_EQ(ps->GetAnchor(1)->GetPosition(), b2Vec2(12.25f, -1.0f));
    // The fade-in of the first half second is over.
    EXPECT_LE(ps->GetFadeIn(), 0.0f);
}

// Walls use bit 1, player 0's bat 2, player 1's bat 4 and the ball 8. The segment mask 0xFFF8
// clears the low three bits, so bats meet only the ball.
TEST_F(ZonqTest, CollisionFiltersLetOnlyTheBallMeetTheBats) {
    auto ps = Make();
    ToPlay(*ps);
    auto filter = [](b2Body* b) { return b->GetFixtureList()->GetFilterData(); };
    b2Filter ball = filter(ps->GetBall());
    EXPECT_EQ(ball.categoryBits, 8);
    EXPECT_EQ(ball.maskBits, 0xFFFF);
    for (int p = 0; p < 2; ++p) {
        b2Filter anchor = filter(ps->GetAnchor(p));
        EXPECT_EQ(anchor.maskBits, 0) << "anchors meet nothing";
        for (int k = 0; k < 4; ++k) {
            b2Filter seg = filter(ps->GetSegment(p, k));
            EXPECT_EQ(seg.categoryBits, p == 0 ? 2 : 4);
            EXPECT_EQ(seg.maskBits, 0xFFF8);
            EXPECT_TRUE(seg.maskBits & ball.categoryBits) << "the ball meets the bats";
            EXPECT_FALSE(seg.maskBits & 1) << "bats pass through walls";
            EXPECT_FALSE(seg.maskBits & 6) << "bats pass through each other";
            // Segment masses grow along the bat: 0.2, 0.4, 0.6, 0.8 for k from 0 to 3.
            EXPECT_NEAR(ps->GetSegment(p, k)->GetMass(), 0.2f * float(k + 1), 1e-5f);
        }
    }
    // The left bat hangs from its anchor, the right one stands on it.
    EXPECT_LT(ps->GetSegment(0, 3)->GetPosition().y, ps->GetSegment(0, 0)->GetPosition().y);
    EXPECT_GT(ps->GetSegment(1, 3)->GetPosition().y, ps->GetSegment(1, 0)->GetPosition().y);
}

TEST_F(ZonqTest, NothingIsServedBeforeInput) {
    auto ps = Make();
    ToPlay(*ps);
    // 3000 steps are 6 s of play with no input. The serve timer stays at its full 0.1 throughout.
    Steps(*ps, 3000);
    EXPECT_EQ(feedback.Count(Zonq::kSoundServe), 0);
    EXPECT_FALSE(ps->InputSeen());
    EXPECT_EQ(ps->GetBall()->GetPosition(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(BallVelocity(*ps), b2Vec2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(ps->GetServeTimer(), 0.1f);

    // A mouse counts as input too, but only one that exists.
    controls.mice = 0;
    // With the mouse count at 0, only the pressed key can count as input here.
    PressAnyKey(*ps);
    EXPECT_TRUE(ps->InputSeen());
    int steps = StepUntilServe(*ps, 100);
    // 0.1 s down to below 0.01 s in 2 ms steps, the pressing step included.
    EXPECT_GE(steps + 1, 44);
    EXPECT_LE(steps + 1, 46);
}

// Each seed sets the clock ticks, 7919 apart, before construction so the serving side comes out
// differently. The loop stops once both sides have occurred, or after 40 seeds.
TEST_F(ZonqTest, FirstServeGoesTheRandomWayAtSpeedFive) {
    bool seen[2] = {false, false};
    for (int seed = 1; seed <= 40 && !(seen[0] && seen[1]); ++seed) {
        ClockTicks() = seed * 7919;
        // A fresh FakeFeedback for each run keeps the serve count at zero for that run.
        FakeFeedback fb;
        PlayState ps(controls, fb);
        bool side = ps.GetServingSide();
        ToPlay(ps);
        // The button is held for exactly one Update and then cleared, a single press. Each Update
        // is one step, and its argument plays the frame's step count, 8 as in a normal frame.
        controls.pressedOnAny.insert(Zonq::kButtonAny);
        ps.Update(8);
        controls.pressedOnAny.clear();
        for (int i = 0; i < 100 && fb.Count(Zonq::kSoundServe) == 0; ++i) ps.Update(8);
        ASSERT_EQ(fb.Count(Zonq::kSoundServe), 1);
        // The serve sound plays at half volume, and the serve timer is left at exactly 0.
        EXPECT_FLOAT_EQ(fb.Last(Zonq::kSoundServe)->volume, 0.5f);
        EXPECT_FLOAT_EQ(ps.GetServeTimer(), 0.0f);
        b2Vec2 v = ps.GetBall()->GetLinearVelocity();
        // An impulse of 5 on the ball, less one step of damping.
        EXPECT_NEAR(std::fabs(v.x), 5.0f / kBallMass, 0.05f);
        EXPECT_NEAR(v.y, 0.0f, 1e-4f);
        EXPECT_EQ(v.x < 0.0f, side) << "true serves towards player 0";
        // The bool side indexes seen directly: false is slot 0, true is slot 1.
        seen[side] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "both serving sides occur";
}

// Below both bats the ball meets nothing, so a slow ball shows the push alone. Its speed must grow
// across each of four 100-step (0.2 s) spans and pass 3.5 m/s. A ball at rest (vx 0) is pushed
// towards positive x, as the third case shows.
TEST_F(ZonqTest, BallKeepsAMinimumHorizontalSpeedInPlay) {
    auto ps = Make();
    ToPlay(*ps);
    PressAnyKey(*ps);
    ASSERT_GT(StepUntilServe(*ps, 100), 0);

    struct Case {
        float vx;
        float sign;
    } cases[] = {{0.5f, 1.0f}, {-0.5f, -1.0f}, {0.0f, 1.0f}};
    for (const Case& c : cases) {
        // Below both bats, so nothing but the push and the damping act.
        ps->GetBall()->SetTransform(b2Vec2(-4.0f * c.sign, -4.5f), 0.0f);
        ps->GetBall()->SetLinearVelocity(b2Vec2(c.vx, 0.0f));
        ps->GetBall()->SetAngularVelocity(0.0f);
        ps->GetWorld()->ClearForces();  // the push from before the move
        float previous = std::fabs(c.vx);
        for (int i = 0; i < 4; ++i) {
            Steps(*ps, 100);
            float vx = BallVelocity(*ps).x;
            EXPECT_GT(vx * c.sign, previous) << c.vx << " grows in its direction";
            previous = vx * c.sign;
        }
        EXPECT_GT(previous, 3.5f);
    }

    // A fast ball is left to slow down by damping alone, but not below the push's balance.
    ps->GetBall()->SetTransform(b2Vec2(-8.0f, -4.5f), 0.0f);
    // 14 m/s is above 9.375, so only damping acts. After 0.2 s the ball has slowed but has not
    // dropped to 9.375.
    ps->GetBall()->SetLinearVelocity(b2Vec2(14.0f, 0.0f));
    Steps(*ps, 100);
    float vx = BallVelocity(*ps).x;
    EXPECT_LT(vx, 14.0f);
    EXPECT_GT(vx, 9.375f);
}

TEST_F(ZonqTest, ScriptedGoalScoresFreezesFlashesAndServesTowardsTheScorer) {
    controls.connected[0] = true;
    auto ps = Make();
    ToPlay(*ps);
    PressAnyKey(*ps);
    ASSERT_GT(StepUntilServe(*ps, 100), 0);

    // Into the right goal: player 0 scores. The goal is solid and tagged as
    // player 1's, so the ball's bounce counts as a hit on player 1.
    ps->GetBall()->SetTransform(b2Vec2(16.0f, 0.0f), 0.0f);
    ps->GetBall()->SetLinearVelocity(b2Vec2(10.0f, 0.0f));
    // Boops are counted before the ball is placed, so the goal's bounce shows as an increase.
    int boops = feedback.Count(Zonq::kSoundBoop);
    int guard = 0;
    while (ps->GetPendingPoint() < 0 && guard++ < 100) ps->Update(8);
    ASSERT_EQ(ps->GetPendingPoint(), 0);
    EXPECT_GT(feedback.Count(Zonq::kSoundBoop), boops);
    EXPECT_GT(ps->GetRumbleIntensity(1), 0.0f);
    EXPECT_EQ(ps->GetScore(0), 0) << "the point is scored by the next step";

    // Scoring happens in this step: point to player 0, score sound at 0.4, flash at 0.6, and the
    // serve turned towards player 0 (true). The respawn is queued, 6 hit-stop steps are set and
    // the serve timer is reloaded to 0.2.
    ps->Update(8);
    EXPECT_EQ(ps->GetScore(0), 1);
    EXPECT_EQ(ps->GetScore(1), 0);
    EXPECT_EQ(feedback.Count(Zonq::kSoundScore), 1);
    EXPECT_FLOAT_EQ(feedback.Last(Zonq::kSoundScore)->volume, 0.4f);
    EXPECT_FLOAT_EQ(ps->GetShaderParam(), 0.6f);
    EXPECT_TRUE(ps->GetServingSide());
    EXPECT_TRUE(ps->IsRespawnPending());
    EXPECT_EQ(ps->GetPendingPoint(), -1);
    EXPECT_EQ(ps->GetPunchFrames(), 6);
    EXPECT_FLOAT_EQ(ps->GetServeTimer(), 0.2f);
    // Both players feel the point.
    EXPECT_GE(ps->GetRumbleIntensity(0), 0.3f);

    // The next step rebuilds the bodies; the punch steps then stand still.
    ps->Update(8);
    EXPECT_FALSE(ps->IsRespawnPending());
    EXPECT_EQ(ps->GetBall()->GetPosition(), b2Vec2(0.0f, 0.0f));
    b2Vec2 anchor0 = ps->GetAnchor(0)->GetPosition();
    b2Vec2 seg1 = ps->GetSegment(1, 3)->GetPosition();
    float flashBefore = ps->GetShaderParam();
    // In each punch step the world and the serve clock hold still. The anchor and the far bat
    // segment keep their exact positions, and the timer stays at 0.2.
    while (ps->GetPunchFrames() > 0) {
        ps->Update(8);
        EXPECT_FLOAT_EQ(ps->GetServeTimer(), 0.2f) << "no time passes in a punch step";
        EXPECT_EQ(ps->GetAnchor(0)->GetPosition(), anchor0);
        EXPECT_EQ(ps->GetSegment(1, 3)->GetPosition(), seg1);
    }
    // The flash keeps fading through the freeze.
    EXPECT_LT(ps->GetShaderParam(), flashBefore);
    EXPECT_GT(ps->GetShaderParam(), 0.0f);

    ps->Update(8);
    EXPECT_LT(ps->GetServeTimer(), 0.2f);
    // From 0.2 s down to the serve at 2 ms a step is about 95 steps, hence the 92 to 96 window.
    int steps = StepUntilServe(*ps, 200);
    EXPECT_GE(steps, 92);
    EXPECT_LE(steps, 96);
    b2Vec2 v = BallVelocity(*ps);
    EXPECT_LT(v.x, 0.0f) << "served towards the scorer";
    // The bounds admit a serve impulse from 6 to 14, above the first serve's 5.
    EXPECT_GE(-v.x, 6.0f / kBallMass * 0.99f);
    EXPECT_LE(-v.x, 14.0f / kBallMass);
}

// The mirror of the goal above: the left goal names player 1 and bumps only player 0, with a boop
// between 0 and 0.3. The next serve goes towards player 1 (false).
TEST_F(ZonqTest, LeftGoalNamesPlayerOneAndBumpsPlayerZero) {
    auto ps = Make();
    ToPlay(*ps);
    PressAnyKey(*ps);
    ASSERT_GT(StepUntilServe(*ps, 100), 0);
    ps->GetBall()->SetTransform(b2Vec2(-16.0f, 0.0f), 0.0f);
    ps->GetBall()->SetLinearVelocity(b2Vec2(-10.0f, 0.0f));
    int guard = 0;
    while (ps->GetPendingPoint() < 0 && guard++ < 100) ps->Update(8);
    EXPECT_EQ(ps->GetPendingPoint(), 1);
    EXPECT_GT(ps->GetRumbleIntensity(0), 0.0f);
    EXPECT_EQ(ps->GetRumbleIntensity(1), 0.0f);
    const FakeFeedback::Played* boop = feedback.Last(Zonq::kSoundBoop);
    ASSERT_NE(boop, nullptr);
    EXPECT_GT(boop->volume, 0.0f);
    EXPECT_LE(boop->volume, 0.3f);
    ps->Update(8);
    EXPECT_EQ(ps->GetScore(1), 1);
    EXPECT_FALSE(ps->GetServingSide()) << "the next serve goes towards player 1";
}

TEST_F(ZonqTest, TenPointsEndTheMatchAndTheNextBeginsAtNil) {
    auto ps = Make();
    ToPlay(*ps);
    PressAnyKey(*ps);
    ASSERT_GT(StepUntilServe(*ps, 100), 0);

    int punchAfter[10];
    for (int i = 0; i < 9; ++i) {
        // Even turns score for player 1 (true), odd turns for player 0, giving 5 to 4 after nine
        // points.
        ASSERT_TRUE(ScoreInto(*ps, i % 2 == 0)) << i;
        punchAfter[i] = ps->GetPunchFrames();
    }
    EXPECT_EQ(ps->GetScore(1), 5);
    EXPECT_EQ(ps->GetScore(0), 4);
    // Quick points build up the punch time and lose the hit-stop.
    EXPECT_EQ(punchAfter[0], 6);
    EXPECT_EQ(punchAfter[2], 0);
    EXPECT_EQ(feedback.Count(Zonq::kSoundTheme), 0);

    // Player 1's tenth point opens the end phase. The phase timer is set to 1.0 and the serve
    // timer to -1, and the theme plays once at 0.8.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(ScoreInto(*ps, true));
    ASSERT_EQ(ps->GetScore(1), 10);
    EXPECT_EQ(ps->GetScore(0), 4);
    EXPECT_FLOAT_EQ(ps->GetPhaseTimer(), 1.0f);
    EXPECT_FLOAT_EQ(ps->GetServeTimer(), -1.0f);
    EXPECT_EQ(feedback.Count(Zonq::kSoundTheme), 1);
    EXPECT_FLOAT_EQ(feedback.Last(Zonq::kSoundTheme)->volume, 0.8f);

    // The end phase: the scores stay, the flash rises, the world crawls.
    ps->GetBall()->SetLinearVelocity(b2Vec2(5.0f, 0.0f));
    b2Vec2 at = ps->GetBall()->GetPosition();
    Steps(*ps, 250);
    EXPECT_EQ(ps->GetScore(1), 10);
    EXPECT_GT(ps->GetShaderParam(), 0.4f);
    EXPECT_LT(std::fabs(ps->GetBall()->GetPosition().x - at.x), 0.05f) << "a hundredth of normal speed";
    int guard = 0;
    while (ps->GetPhaseTimer() > 0.0f && guard++ < 400) Steps(*ps, 1);
    EXPECT_EQ(ps->GetScore(0), 0);
    EXPECT_EQ(ps->GetScore(1), 0);
    EXPECT_FLOAT_EQ(ps->GetShaderParam(), 1.0f);
    EXPECT_FLOAT_EQ(ps->GetServeTimer(), 0.99f);
    EXPECT_FALSE(ps->InputSeen());
    EXPECT_TRUE(ps->IsRespawnPending());
    Steps(*ps, 1);
    EXPECT_EQ(ps->GetBall()->GetPosition(), b2Vec2(0.0f, 0.0f));

    // The new match waits for input again, then serves at speed 5 after 0.98 s.
    int serves = feedback.Count(Zonq::kSoundServe);
    // 1500 steps are 3 s without input, and no serve follows.
    Steps(*ps, 1500);
    EXPECT_EQ(feedback.Count(Zonq::kSoundServe), serves);
    PressAnyKey(*ps);
    // From 0.99 s to the serve at 2 ms a step is about 490 steps, hence 486 to 492.
    int steps = StepUntilServe(*ps, 600);
    EXPECT_GE(steps, 486);
    EXPECT_LE(steps, 492);
    EXPECT_NEAR(std::fabs(BallVelocity(*ps).x), 5.0f / kBallMass, 0.05f);
}

// Reset starts the end phase directly, without a point: the timer is 1.0 and the theme plays. The
// scores last through it, reading 1 after 0.2 s and 0 after 1.04 s.
TEST_F(ZonqTest, DebugResetEndsTheMatchWithoutAPoint) {
    auto ps = Make();
    ToPlay(*ps);
    PressAnyKey(*ps);
    ASSERT_GT(StepUntilServe(*ps, 100), 0);
    ASSERT_TRUE(ScoreInto(*ps, false));
    ps->Reset();
    EXPECT_FLOAT_EQ(ps->GetPhaseTimer(), 1.0f);
    EXPECT_EQ(feedback.Count(Zonq::kSoundTheme), 1);
    Steps(*ps, 100);
    EXPECT_EQ(ps->GetScore(0), 1) << "scores stay through the end phase";
    Steps(*ps, 420);
    EXPECT_EQ(ps->GetScore(0), 0);
    EXPECT_EQ(ps->GetPhaseTimer(), 0.0f);
}

// A mouse meter above 0 is mouse mode; setting it to 20 keeps that mode for the test. Up moves
// player 0's target and Left player 1's, by 0.2 a step each. After 500 steps both stop at 9.4375.
TEST_F(ZonqTest, KeyboardNudgesTheBatsInMouseMode) {
    controls.mice = 2;
    auto ps = Make();
    ToPlay(*ps);
    Zonq::mouseLast = 20.0f;  // mouse mode for the whole test
    float y0 = ps->GetAnchor(0)->GetPosition().y;
    float y1 = ps->GetAnchor(1)->GetPosition().y;
    float d1 = Zonq::desiredPosition1, d2 = Zonq::desiredPosition2;

    controls.keysHeld = {Zonq::kButtonUp, Zonq::kButtonLeft};
    Steps(*ps, 1);
    EXPECT_NEAR(Zonq::desiredPosition1 - d1, 0.2f, 1e-5f);
    EXPECT_NEAR(Zonq::desiredPosition2 - d2, 0.2f, 1e-5f);
    Steps(*ps, 499);
    EXPECT_FLOAT_EQ(Zonq::desiredPosition1, 9.4375f) << "held keys stop at the limit";
    EXPECT_FLOAT_EQ(Zonq::desiredPosition2, 9.4375f);
    EXPECT_GT(ps->GetAnchor(0)->GetPosition().y, y0 + 3.0f);
    EXPECT_GT(ps->GetAnchor(1)->GetPosition().y, y1 + 3.0f);
    // The slide stops the anchor at its guide.
    EXPECT_LE(ps->GetAnchor(0)->GetPosition().y, 8.9375f + 0.05f);
    EXPECT_NEAR(ps->GetAnchor(0)->GetPosition().x, -12.25f, 0.01f);

    controls.keysHeld = {Zonq::kButtonDown, Zonq::kButtonRight};
    Steps(*ps, 1000);
    EXPECT_FLOAT_EQ(Zonq::desiredPosition1, -9.4375f);
    EXPECT_FLOAT_EQ(Zonq::desiredPosition2, -9.4375f);
    EXPECT_LT(ps->GetAnchor(0)->GetPosition().y, y0 - 3.0f);
    EXPECT_LT(ps->GetAnchor(1)->GetPosition().y, y1 - 3.0f);
    // Going down, player 1's anchor stops near -7.9375 while its target reaches -9.4375.
    EXPECT_GE(ps->GetAnchor(1)->GetPosition().y, -7.9375f - 0.05f);
}

// Without pads the mode is stick mode and the keys are ignored. The targets stay at the start
// heights of 1 and -1, and the anchor holds there.
TEST_F(ZonqTest, StickModeHoldsPlayersWithoutPadsAtTheirStartHeights) {
    auto ps = Make();
    ToPlay(*ps);
    controls.keysHeld = {Zonq::kButtonUp, Zonq::kButtonLeft};
    Steps(*ps, 200);
    EXPECT_FLOAT_EQ(Zonq::desiredPosition1, 1.0f);
    EXPECT_FLOAT_EQ(Zonq::desiredPosition2, -1.0f);
    EXPECT_NEAR(ps->GetAnchor(0)->GetPosition().y, 1.0f, 0.1f);
}

// A stick half down (0.5) sets player 0's target to -206/64, about -3.22; player 1's -0.5 gives
// the mirror, +3.22. A full right stick turns each bat so its last segment lies more than 2 m to
// that side of its first.
TEST_F(ZonqTest, LeftStickSetsTheHeightAndRightStickTheAngle) {
    controls.connected[0] = true;
    controls.connected[1] = true;
    auto ps = Make();
    ToPlay(*ps);
    controls.left[0].y = 0.5f;
    controls.left[1].y = -0.5f;
    controls.right[0].x = 1.0f;   // player 0 points its bat to the right
    controls.right[1].x = -1.0f;  // player 1 points its bat to the left
    Steps(*ps, 500);
    EXPECT_FLOAT_EQ(Zonq::desiredPosition1, (64.0f - 270.0f) / 64.0f);
    EXPECT_FLOAT_EQ(Zonq::desiredPosition2, (-64.0f + 270.0f) / 64.0f);
    EXPECT_NEAR(ps->GetAnchor(0)->GetPosition().y, Zonq::desiredPosition1, 0.3f);
    EXPECT_NEAR(ps->GetAnchor(1)->GetPosition().y, Zonq::desiredPosition2, 0.3f);
    b2Vec2 a = ps->GetSegment(0, 0)->GetPosition(), b = ps->GetSegment(0, 3)->GetPosition();
    EXPECT_GT(b.x - a.x, 2.0f);
    a = ps->GetSegment(1, 0)->GetPosition();
    b = ps->GetSegment(1, 3)->GetPosition();
    EXPECT_LT(b.x - a.x, -2.0f);

    // Sticks let go: the bats swing back towards their rest.
    controls.right[0] = controls.right[1] = Zonq::Stick();
    Steps(*ps, 1000);
    a = ps->GetSegment(0, 0)->GetPosition();
    b = ps->GetSegment(0, 3)->GetPosition();
    EXPECT_LT(std::fabs(b.x - a.x), 1.0f);
    // Released, player 0's bat swings back to hang below its anchor: less than 1 m across and the
    // last segment lower.
    EXPECT_LT(b.y, a.y);
}

TEST_F(ZonqTest, MouseMeterSwitchesBetweenMouseAndStickMode) {
    controls.mice = 2;
    controls.connected[0] = true;
    auto ps = Make();
    ToPlay(*ps);
    controls.left[0].y = 0.5f;
    Steps(*ps, 1);
    // No mouse events were seen, so the meter stays at 0 and the left stick sets the height.
    EXPECT_EQ(Zonq::mouseLast, 0.0f);
    EXPECT_FLOAT_EQ(Zonq::desiredPosition1, (64.0f - 270.0f) / 64.0f) << "stick mode";

    // Motion of mouse 0 across turns player 0's bat; vertical motion of mouse 1
    // moves player 0's height.
    controls.Motion(0, 0, 10);
    controls.Motion(1, 1, 5);
    float before = Zonq::desiredPosition1;
    Steps(*ps, 1);
    EXPECT_FLOAT_EQ(Zonq::mouseLast, 2.0f);
    EXPECT_NEAR(Zonq::desiredPosition1, before + 0.5f, 1e-5f) << "mouse mode keeps the nudged height";
    EXPECT_FLOAT_EQ(ps->GetSwingJoint(0)->GetMotorSpeed(), 1.0f * 104.0f);
    EXPECT_FLOAT_EQ(ps->GetSwingJoint(0)->GetMaxMotorTorque(), 1.0f * 2240.0f);

    // Without events the meter decays by 0.002 a step.
    Steps(*ps, 10);
    EXPECT_NEAR(Zonq::mouseLast, 2.0f - 0.02f, 1e-4f);

    // A press and a release of one button count once; mice beyond the count are ignored.
    controls.Button(0, 0, 1);
    controls.Button(0, 0, 0);
    controls.Motion(2, 0, 50);
    float meter = Zonq::mouseLast;
    Steps(*ps, 1);
    EXPECT_NEAR(Zonq::mouseLast, meter - 0.002f + 1.0f, 1e-4f);

    // The meter stops at 50.
    Zonq::mouseLast = 49.5f;
    controls.Motion(0, 0, 10);
    controls.Motion(1, 0, 10);
    Steps(*ps, 1);
    EXPECT_FLOAT_EQ(Zonq::mouseLast, 50.0f);

    // A right stick pushed past half its throw drops the meter by 10 a step.
    controls.right[0].x = 0.8f;
    Steps(*ps, 1);  // the reading arrives
    float m = Zonq::mouseLast;
    Steps(*ps, 1);
    EXPECT_NEAR(Zonq::mouseLast, m - 0.002f - 10.0f, 1e-4f);
    Steps(*ps, 5);
    EXPECT_EQ(Zonq::mouseLast, 0.0f);
    EXPECT_FLOAT_EQ(Zonq::desiredPosition1, (64.0f - 270.0f) / 64.0f) << "back in stick mode";
}

// A mouse count of -1 gives no mouse input at all, and no input is seen over 100 steps.
TEST_F(ZonqTest, NoMiceMeansNoMouseInput) {
    controls.mice = -1;
    auto ps = Make();
    ToPlay(*ps);
    Steps(*ps, 100);
    EXPECT_EQ(Zonq::mouseLast, 0.0f);
    EXPECT_FALSE(ps->InputSeen());
}

// Each case feeds one contact impulse to player 1's bat. The boop volume and the rumble strength
// and length rise with the impulse. The second and third cases both play at 0.3.
TEST_F(ZonqTest, BatHitsPlayTheBumpAndRaiseRumbleByStrength) {
    auto ps = Make();
    struct Case {
        float normal, tangent;
        float volume, intensity, duration;
    } cases[] = {
        {0.1f, 0.1f, 0.1f, 0.275f, 0.047f},
        {0.4f, -0.2f, 0.3f, 0.325f, 0.061f},
        {2.0f, 2.0f, 0.3f, 0.5f, 0.11f},
    };
    for (const Case& c : cases) {
        feedback.played.clear();
        FakeControls fc;
        // A fresh state with its own controls for each case starts the rumble from zero. The
        // shared feedback is cleared instead.
        PlayState fresh(fc, feedback);
        b2ContactImpulse impulse = {};
        impulse.normalImpulses[0] = c.normal;
        impulse.tangentImpulses[0] = c.tangent;
        impulse.count = 1;
        fresh.BatContact(nullptr, &impulse, 1);
        ASSERT_EQ(feedback.played.size(), 1u);
        EXPECT_EQ(feedback.played[0].sound, Zonq::kSoundBoop);
        EXPECT_NEAR(feedback.played[0].volume, c.volume, 1e-6f);
        EXPECT_NEAR(fresh.GetRumbleIntensity(1), c.intensity, 1e-6f);
        EXPECT_NEAR(fresh.GetRumbleDuration(1), c.duration, 1e-6f);
        EXPECT_EQ(fresh.GetRumbleIntensity(0), 0.0f);
    }
}

// Player 0 has slot 0 and player 1 has slot 2, so the rumbles go to controllers 0 and 2. In these
// numbers each high motor reads 0.98 of the bumped strength: 0.882 from 0.9 and 0.294 from 0.3.
TEST_F(ZonqTest, RumbleReachesThePadsAndRunsOut) {
    controls.connected[0] = true;
    controls.connected[2] = true;
    auto ps = Make();
    ps->RumbleBump(0, 0.9f, 0.1f);
    ps->RumbleBump(1, 0.3f, 0.02f);
    feedback.rumbles.clear();
    ps->UpdateRumble();
    ASSERT_EQ(feedback.rumbles.size(), 2u);
    EXPECT_EQ(feedback.rumbles[0].controller, 0);
    EXPECT_NEAR(feedback.rumbles[0].high, 0.882f, 1e-5f);
    EXPECT_NEAR(feedback.rumbles[0].low, 0.382f, 1e-5f);
    EXPECT_EQ(feedback.rumbles[1].controller, 2);
    EXPECT_NEAR(feedback.rumbles[1].high, 0.294f, 1e-5f);
    EXPECT_EQ(feedback.rumbles[1].low, 0.0f);

    // Player 1's 0.02 s are used up by the second frame: motors off.
    feedback.rumbles.clear();
    // Player 1's bump lasted 0.02 s and has run out by this second update, so both of its motors
    // read 0.
    ps->UpdateRumble();
    EXPECT_GT(feedback.rumbles[0].high, 0.0f);
    EXPECT_EQ(feedback.rumbles[1].high, 0.0f);
    EXPECT_EQ(feedback.rumbles[1].low, 0.0f);
    for (int i = 0; i < 10; ++i) ps->UpdateRumble();
    EXPECT_EQ(feedback.rumbles.back().high, 0.0f);
    EXPECT_EQ(ps->GetRumbleDuration(0), 0.0f);
    // Player 0's duration has run down to 0, while its strength stays at or above 0.1.
    EXPECT_GE(ps->GetRumbleIntensity(0), 0.1f) << "the strength decays to a floor of 0.1";
}

// Only slot 1 is connected, so it belongs to player 0. The single rumble goes there, and player 1
// without a pad gets nothing.
TEST_F(ZonqTest, PlayerWithoutPadGetsNoRumble) {
    controls.connected[1] = true;
    auto ps = Make();
    ps->RumbleBump(0, 0.5f, 1.0f);
    ps->RumbleBump(1, 0.5f, 1.0f);
    feedback.rumbles.clear();
    ps->UpdateRumble();
    ASSERT_EQ(feedback.rumbles.size(), 1u);
    EXPECT_EQ(feedback.rumbles[0].controller, 1);
}

// 1200 steps (2.4 s) cover the 2 s countdown. The 6000 after the key are 12 s of play. With no
// pads, no rumble is ever sent.
TEST_F(ZonqTest, FullRunWithoutPadsOrMice) {
    controls.mice = -1;
    auto ps = Make();
    Steps(*ps, 1200);
    PressAnyKey(*ps);
    Steps(*ps, 6000);  // serve and twelve seconds of rallies and goals
    EXPECT_EQ(feedback.Count(Zonq::kSoundServe) >= 1, true);
    EXPECT_TRUE(feedback.rumbles.empty());
    EXPECT_EQ(ps->GetController(0), -1);
    EXPECT_EQ(ps->GetController(1), -1);
}

// Angles blend the short way around a full turn. Both wrapping cases land near 6.24, the midpoint
// across 0 rather than about 3.1. A negative start is not wrapped into 0 to 2 pi.
TEST_F(ZonqTest, LerpAngleTakesTheShortWay) {
    const float pi = 3.14159265f;
    struct Case {
        float a, b, t, expected;
    } cases[] = {
        {0.0f, 1.0f, 0.5f, 0.5f},
        {1.0f, 0.0f, 0.2f, 0.8f},
        {-pi / 2, 0.0f, 0.5f, -pi / 4},       // a negative result keeps its sign
        {0.2f, 6.0f, 0.5f, std::fmod(0.2f + 6.28318531f + (6.0f - 0.2f - 6.28318531f) * 0.5f, 6.28318531f)},
        {6.0f, 0.2f, 0.5f, 6.0f + (0.2f + 6.28318531f - 6.0f) * 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(PlayState::_LerpAngle(c.a, c.b, c.t), c.expected, 1e-5f) << c.a << " " << c.b;
    }
}
