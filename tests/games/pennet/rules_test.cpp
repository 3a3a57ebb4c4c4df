// Pennet's rules on their own: the setup derived from the saved options, the
// cue tables, the motion thresholds, the motion rule of a seat, the conductor,
// the tempo transitions and the confetti.
#include <cmath>

#include "PennetHarness.h"
#include "games/Pennet/Graphics.h"
#include "games/Pennet/Phases.h"
#include "games/Pennet/Settings.h"

namespace pennettest {

// A controller whose accelerometer and buttons a test sets.
class FakeController : public Pennet::Controller {
public:
    // The controller is always active and never forces a start or a pause, so the seat it feeds is
    // driven only through the public fields below; its death lasts a fixed 2 s and it reports
    // itself as a DualShock 4.
    bool Active() override { return true; }
    // Light and rumble requests are stored rather than shown, so a test can read back what the
    // player asked of the pad.
    void SetColor(float r, float g, float b) override { light = brisvel::Vector4(r, g, b, 0.0f); }
    void SetRumble(float s) override { rumble = s; }
    brisvel::Vector4 GetAccelerometer() override { return accel; }
    // Returns join as set: the fixture sets it to 0 for exactly one registration update and puts
    // it back to -1, so the seat asks to join once and the request is not repeated on later
    // updates.
    int ShouldRegister() override { return join; }
    bool ForcingStart() override { return false; }
    bool GetTrigger() override { return trigger; }
    float DeathDuration() override { return 2.0f; }
    int ButtonSpeedChange() override { return speedChange; }
    int GetTaunt() override { return -1; }
    bool ShouldPause() override { return false; }
    int Type() override { return Pennet::kTypeDualShock4; }

    // Read back unchanged on every call; Step writes only its x component, so each new sample
    // differs from the last along that axis alone.
    brisvel::Vector4 accel;
    brisvel::Vector4 light;
    float rumble = 0.0f;
    int join = -1;
    bool trigger = false;
    int speedChange = 0;
};

// Each case edits a default options record and checks what MakeSetup derives from it, which makes
// the clamping and fallback rules visible one at a time.
TEST(PennetSetup, OptionsBecomeTheSetup) {
    using Common::Save::Pennet;
    struct Case {
        const char* what;
        void (*edit)(Pennet&);
        void (*check)(const ::Pennet::Setup&);
    };
    const Case cases[] = {
        {"defaults",
         [](Pennet&) {},
         [](const ::Pennet::Setup& s) {
             EXPECT_NEAR(s.sensitivityScale, 1.0f - 1.0f / 9.0f, 1e-6f);
             EXPECT_EQ(s.teamMode, ::Pennet::kTeamsOff);
             EXPECT_EQ(s.tempoDurations[0], 12.0f);
             EXPECT_EQ(s.lives, 1);
         }},
        {"the conductor's own sensitivity is passed on",
         [](Pennet& o) {
             o.conductor = 1;
             o.conductorSensitivity = 4.0f;
         },
         [](const ::Pennet::Setup& s) {
             EXPECT_TRUE(s.conductorActive);
             EXPECT_TRUE(s.speedUps);
             EXPECT_TRUE(s.freezes);
             // A conductor sensitivity of 4 gives 1 - 3/9, that is two thirds.
             EXPECT_NEAR(s.conductorScale, 1.0f - 3.0f / 9.0f, 1e-6f);
             EXPECT_FALSE(s.suddenDeath);
         }},
        {"DualShock mode turns the extras off",
         [](Pennet& o) {
             // With DualShock mode on, the conductor, the shield, resurrection and teams are all
             // dropped and lives forced to 1, yet sudden death survives.
             o.allowDualShock = 1;
             o.conductor = o.invincibility = o.resurrection = 1;
             o.teams = 2;
             o.lives = 5.0f;
             o.suddenDeath = 1;
         },
         [](const ::Pennet::Setup& s) {
             EXPECT_FALSE(s.conductorActive);
             EXPECT_FALSE(s.invincibility);
             EXPECT_FALSE(s.resurrection);
             EXPECT_EQ(s.teamMode, ::Pennet::kTeamsOff);
             EXPECT_EQ(s.lives, 1);
             EXPECT_TRUE(s.suddenDeath);
         }},
        {"unlimited lives never reach sudden death",
         [](Pennet& o) {
             // Negative lives mean unlimited; with no last life to reach, sudden death is switched
             // off even when requested.
             o.lives = -1.0f;
             o.suddenDeath = 1;
         },
         [](const ::Pennet::Setup& s) {
             EXPECT_EQ(s.lives, -1);
             EXPECT_FALSE(s.suddenDeath);
         }},
        {"teams: every unknown value is random",
         [](Pennet& o) { o.teams = 9; },
         [](const ::Pennet::Setup& s) { EXPECT_EQ(s.teamMode, ::Pennet::kTeamsRandom); }},
        {"tempo rows; an unknown one is the regular row",
         [](Pennet& o) { o.tempoChangeFreq = 2; },
         [](const ::Pennet::Setup& s) { EXPECT_EQ(s.tempoDurations[1], 40.0f); }},
        {"unknown tempo frequency",
         [](Pennet& o) { o.tempoChangeFreq = 7; },
         [](const ::Pennet::Setup& s) { EXPECT_EQ(s.tempoDurations[1], 17.0f); }},
        {"respawn flashes",
         [](Pennet& o) { o.livesRespawnTime = 2.0f; },
         [](const ::Pennet::Setup& s) { EXPECT_NEAR(s.respawnFlashRate, 2 * 7 * 0.08f / 2.0f, 1e-6f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record per case, so one case's edits never leak into the next.
        Pennet o;
        c.edit(o);
        c.check(::Pennet::MakeSetup(o, 0));
    }
}

TEST(PennetCues, TablesByAnnouncerAndVariant) {
    using namespace Pennet::Phase;
    EXPECT_FLOAT_EQ(RegTimings(0, 0)[1], 2.8f);
    EXPECT_FLOAT_EQ(RegTimings(8, 4)[5], 7.22f);
    EXPECT_FLOAT_EQ(RegTimings(9, 5)[2], 3.8f);
    // A variant past a table's rows reads its first row.
    EXPECT_EQ(RegTimings(8, 5), RegTimings(8, 0));
    EXPECT_EQ(RegTimings(9, 17), RegTimings(9, 0));
    EXPECT_EQ(IntroTimings(9, 3), IntroTimings(9, 0));
    EXPECT_FLOAT_EQ(IntroTimings(9, -1)[1], 9.9f);
    EXPECT_FLOAT_EQ(PostTimings(8, 0, 7)[3], 10.8f);
    EXPECT_FLOAT_EQ(PostTimings(9, 2, 0)[1], 4.2f);
    EXPECT_FLOAT_EQ(TauntTiming(3, 0), 3.6f);
    // Announcer 10 lies past the tables and aborts with a message naming it; EXPECT_DEATH runs the
    // call in a child process so the test itself survives.
    EXPECT_DEATH(RegTimings(10, 0), "invalid announcer 10");
}

// The second argument rises through -1, -0.5, 0 and 1 across the cases; at a first argument of 1
// the warn limit climbs 436, 1150, 2500, and at the same second argument a first argument of 0
// always gives the lower pair of limits.
TEST(PennetThresholds, PitchBlendsSlowFastAndFrozen) {
    float warn, kill;
    const struct {
        float s, g, warn, kill;
    } cases[] = {
        {1.0f, 0.0f, 1150.0f, 2350.0f}, {0.0f, 0.0f, 462.0f, 806.0f},  {1.0f, 1.0f, 2500.0f, 5900.0f},
        {0.0f, 1.0f, 1900.0f, 3860.0f}, {1.0f, -1.0f, 436.0f, 748.0f}, {0.0f, -0.5f, 449.0f, 777.0f},
    };
    for (const auto& c : cases) {
        // Both limits come back through the pointers and are overwritten each case, so nothing
        // carries over between rows.
        Pennet::Phase::MidRound::Thresholds(c.s, c.g, &warn, &kill);
        EXPECT_NEAR(warn, c.warn, 1e-3f) << c.s << " " << c.g;
        EXPECT_NEAR(kill, c.kill, 1e-3f) << c.s << " " << c.g;
    }
}

TEST(PennetTargetFloat, ZeroLengthTransitionsArriveAtOnce) {
    Pennet::TargetFloat f;
    f.Set(0.65f);
    // A transition of zero length lands on its target at once, and a zero-time Update afterwards
    // must leave it there rather than producing NaN.
    f.Transition(0.65f, 0.2f, 0.0f);
    EXPECT_EQ(f.Get(), 0.2f);
    f.Update(0.0f);
    EXPECT_EQ(f.Get(), 0.2f);
    EXPECT_FALSE(std::isnan(f.Get()));
    // From 0 to 1 over 0.5 s, a quarter-second update sits halfway at 0.5 with 0.25 s on the
    // duration, and a later full second ends exactly on the target.
    f.Transition(0.0f, 1.0f, 0.5f);
    f.Update(0.25f);
    EXPECT_NEAR(f.Get(), 0.5f, 1e-6f);
    EXPECT_NEAR(f.GetDuration(), 0.25f, 1e-6f);
    f.Update(1.0f);
    EXPECT_EQ(f.Get(), 1.0f);
}

TEST(PennetConfetti, FallenPiecesRestAtTheBottomWhereTheyLanded) {
    Pennet::Graphics::ConfettiPiece p;
    p.Init();
    // A newly initialised piece starts above the top edge, out of sight.
    EXPECT_LT(p.y, -49.0f);
    // Placed 10 px above the bottom and falling 300 per second, one 0.1 s update would carry it to
    // 1100; it is held at 1080, and with no sideways drift x stays where it landed.
    p.x = 700.0f;
    p.y = 1070.0f;
    p.side = 0.0f;
    p.fall = 300.0f;
    p.Update(0.1f);
    EXPECT_EQ(p.y, 1080.0f);
    EXPECT_EQ(p.x, 700.0f);
    EXPECT_EQ(Pennet::Graphics::ConfettiColour(8, 1), brisvel::Color32_Make(255, 255, 255, 255));
}

class PennetRules : public PennetModule {
protected:
    // Starts the module and runs one frame so the setup exists, then builds a standalone player on
    // a copy of that setup and the fake controller, and registers it with a single join pulse.
    void SetUp() override {
        PennetModule::SetUp();
        // When the base fixture skipped the test there is no game to read from, so nothing further
        // may run.
        if (IsSkipped()) return;
        drawing = false;
        Begin();
        Frame();
        // The player keeps a pointer to this member; setup is declared before player, so it is
        // built before the player and destroyed after it.
        setup = G()->GetSetup();
        player.SetSetup(&setup);
        player.SetController(&fake);
        player.SetIndex(0);
        player.SetTeam(0);
        player.Reset();
        fake.join = 0;
        player.UpdateRegistration(0.016f, &G()->GetAudio());
        fake.join = -1;
    }
    // One motion sample along x followed by one judgement against the given warn and kill limits.
    void Step(float x, float warn, float kill) {
        fake.accel = brisvel::Vector4(x, 0.0f, 0.0f, 0.0f);
        player.UpdateMove(&G()->GetAudio(), warn, kill);
    }
    Pennet::Setup setup;
    FakeController fake;
    Pennet::Player player;
};

TEST_F(PennetRules, TheMotionRuleJudgesAfterTheRingFills) {
    ASSERT_TRUE(player.IsPlaying());
    // 0.25 g apart is 937.5 between neighbouring samples.
    for (int i = 0; i < 4; ++i) Step(i % 2 ? 0.25f : 0.0f, 100.0f, 200.0f);
    EXPECT_EQ(player.GetLastMagnitude(), 0.0f);  // four steps only fill the ring
    EXPECT_FALSE(player.IsWarning());

    // Both limits are compared strictly: a magnitude equal to a limit triggers nothing, while 937
    // warns and a kill limit of 937 also kills.
    const struct {
        float warn, kill;
        bool warns, dies;
    } cases[] = {
        {937.5f, 937.5f, false, false},   // equal to both: neither
        {937.0f, 937.5f, true, false},
        {900.0f, 937.0f, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warn);
        // Reset and rejoin so each case starts with an empty ring; then four steps fill it and the
        // fifth yields the first magnitude.
        player.Reset();
        fake.join = 0;
        player.UpdateRegistration(0.016f, &G()->GetAudio());
        fake.join = -1;
        for (int i = 0; i < 5; ++i) Step(i % 2 ? 0.25f : 0.0f, c.warn, c.kill);
        EXPECT_FLOAT_EQ(player.GetLastMagnitude(), 937.5f);
        EXPECT_EQ(player.IsWarning(), c.warns);
        EXPECT_EQ(player.ShouldDie(), c.dies);
        // Death comes at the next step whatever the motion then.
        Step(0.0f, 1e9f, 1e9f);
        EXPECT_EQ(player.IsDeadNow(), c.dies);
    }
}

TEST_F(PennetRules, ConductorFreezesWhenStillAndTurnsFastAfterFourSteps) {
    Pennet::Conductor conductor;
    conductor.SetController(&fake);
    conductor.Reset(1.0f);
    EXPECT_EQ(conductor.FastThreshold(), 9000.0f);
    conductor.Reset(0.5f);
    EXPECT_EQ(conductor.FastThreshold(), 6900.0f);
    EXPECT_EQ(conductor.SlowThreshold(), 3900.0f);
    // Alternating 0 and 0.01 g differ by about 37.5 per step, far under the 3900 slow threshold,
    // so six such steps settle on a freeze.
    for (int i = 0; i < 6; ++i) {
        fake.accel = brisvel::Vector4(0.01f * float(i % 2), 0, 0, 0);
        conductor.UpdateMove();
    }
    EXPECT_EQ(conductor.MoveSpeed(), Pennet::Speed::kFreeze);
    // Steady motion above the fast threshold: fast once the counter passes 6.
    std::vector<int> speeds;
    for (int i = 0; i < 5; ++i) {
        fake.accel = brisvel::Vector4(1.9f * float(i + 1), 0, 0, 0);  // 7125 a step
        speeds.push_back(conductor.UpdateMove());
        conductor.Update(0.08f, &setup);
    }
    // The first step still holds the resting samples: counter 0, 2, 4, 6, 8.
    EXPECT_EQ(speeds[3], Pennet::Speed::kSlow);
    EXPECT_EQ(speeds[4], Pennet::Speed::kFast);
}

// Fast at once with a zero-length change, then a half-second slowdown: the music pitch drops
// within the first 0.02 s while the raw game pitch, which sets the thresholds, waits for the delay
// to pass.
TEST_F(PennetRules, SlowingMovesTheMusicAtOnceAndTheThresholdsLater) {
    Pennet::Audio& audio = G()->GetAudio();
    audio.Adjust(Pennet::Speed::kFast, 1.0f, 0.0f);
    audio.Update(0.0f, false);
    const float fast = audio.RawGamePitch();
    EXPECT_EQ(audio.GetGamePitch(), 1.0f);
    audio.Adjust(Pennet::Speed::kSlow, 1.0f, 0.5f);
    audio.Update(0.02f, false);
    EXPECT_LT(audio.MusicPitch(), fast);
    EXPECT_EQ(audio.RawGamePitch(), fast);
    audio.Update(0.02f, false);  // the 0.03 s delay has passed
    audio.Update(0.05f, false);
    EXPECT_LT(audio.RawGamePitch(), fast);
    // A zero-length change in a paused frame leaves no NaN behind.
    audio.Adjust(Pennet::Speed::kNormal, 0.3f, 0.0f);
    audio.Update(0.0f, true);
    audio.Update(0.016f, true);
    EXPECT_FALSE(std::isnan(audio.MusicVolume()));
    // The volume reaches 0.3 even though both updates are paused.
    EXPECT_FLOAT_EQ(audio.MusicVolume(), 0.3f);
}

TEST_F(PennetRules, InvincibilityChargesDrainsAndPenalisesLaterUses) {
    Pennet::Audio& audio = G()->GetAudio();
    Pennet::Invincibility inv;
    inv.Reset(5.0f, 2.0f);  // 5 s to refill, 2 s to drain
    // First use: only the drain.
    EXPECT_FALSE(inv.Update(&audio, 0.1f, true, 0, &fake));
    EXPECT_TRUE(inv.IsInvincible());
    EXPECT_NEAR(inv.Level(), 0.95f, 1e-5f);
    // Released: the shield lasts 0.25 s while the charge still drains.
    inv.Update(&audio, 0.1f, false, 0, &fake);
    EXPECT_TRUE(inv.IsInvincible());
    EXPECT_NEAR(inv.Level(), 0.90f, 1e-5f);
    // These three updates take the release past the 0.25 s grace, so the shield is down.
    for (int i = 0; i < 3; ++i) inv.Update(&audio, 0.1f, false, 0, &fake);
    EXPECT_FALSE(inv.IsInvincible());
    const float before = inv.Level();
    // A later use costs 0.15 more.
    inv.Update(&audio, 0.1f, true, 0, &fake);
    // This later press pays the 0.05 drain plus a 0.15 penalty.
    EXPECT_NEAR(inv.Level(), before - 0.05f - 0.15f, 1e-4f);
    // Held until empty: the press reports an empty charge and does not shield.
    bool empty = false;
    // Forty tenths of a second give the drain and penalties ample time to empty the charge.
    for (int i = 0; i < 40 && !empty; ++i) empty = inv.Update(&audio, 0.1f, true, 0, &fake);
    EXPECT_TRUE(empty);
}

TEST_F(PennetRules, ResurrectionNeedsStillnessAndTheTriggerHeld) {
    Pennet::Audio& audio = G()->GetAudio();
    Pennet::Resurrection res;
    // Held still for the whole 4 s: back.
    res.Reset(-1);
    bool back = false;
    // The 4 s hold needs about forty 0.1 s updates; fifty leave a margin.
    for (int i = 0; i < 50 && !back; ++i) back = res.Update(&audio, 0.1f, true, 0.0f, 0, 4.0f, &fake);
    EXPECT_TRUE(back);
    // Motion in the first 2 s is forgiven while the trigger is held; later it
    // interrupts and costs an attempt.
    res.Reset(2);
    // Fifteen moving updates, 1.5 s, stay inside the forgiving first 2 s, and progress keeps
    // rising to about 0.375.
    for (int i = 0; i < 15; ++i) EXPECT_FALSE(res.Update(&audio, 0.1f, true, 3000.0f, 0, 4.0f, &fake));
    EXPECT_GT(res.Progress(), 0.3f);
    for (int i = 0; i < 10; ++i) res.Update(&audio, 0.1f, true, 0.0f, 0, 4.0f, &fake);
    // At 2.5 s the same motion interrupts: progress resets to 0 and the second attempt of the two
    // is spent.
    res.Update(&audio, 0.1f, true, 3000.0f, 0, 4.0f, &fake);
    EXPECT_EQ(res.Progress(), 0.0f);
    EXPECT_EQ(res.Attempts(), 1);
    EXPECT_TRUE(res.ShouldShowFailedFeedback());
    // Letting go interrupts too.
    for (int i = 0; i < 30; ++i) res.Update(&audio, 0.1f, false, 0.0f, 0, 4.0f, &fake);
    res.Update(&audio, 0.1f, true, 0.0f, 0, 4.0f, &fake);
    res.Update(&audio, 0.1f, false, 0.0f, 0, 4.0f, &fake);
    // A press followed by a release interrupts as well and spends the last attempt.
    EXPECT_EQ(res.Attempts(), 0);
    // No attempts left: holding does nothing.
    for (int i = 0; i < 60; ++i) EXPECT_FALSE(res.Update(&audio, 0.1f, true, 0.0f, 0, 4.0f, &fake));
}

TEST_F(PennetRules, EveryVoiceHasItsClipsAndFiveGetReadiesWhereNeeded) {
    for (int id : {0, 1, 2, 3, 5, 6, 7, 8, 9}) {
        Pennet::Announcer a(id);
        // Announcers 8 and 9 carry five get-ready clips, all the others one; only announcer 9 has
        // the three quitting clips.
        EXPECT_EQ(a.Get(Pennet::kAnnounceGetReady).Count(), id >= 8 ? 5 : 1) << id;
        EXPECT_EQ(a.Get(Pennet::kAnnounceYouFolksDontQuit).Count(), id == 9 ? 3 : 0) << id;
        EXPECT_EQ(a.Get(Pennet::kAnnounceTeamBlue + 7).Count(), 1) << id;
    }
}

}  // namespace pennettest
