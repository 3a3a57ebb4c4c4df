// Pennet rounds through the selector with the rules that change them: armies
// and traitors deciding the winner, sudden death, the conductor setting the
// tempo instead of the random schedule, and the shield and resurrection.
#include <algorithm>

#include "Localization.h"
#include "PennetHarness.h"

namespace pennettest {

using Pennet::kPhaseMidRound;
using Pennet::kPhasePostRound;
using Pennet::kPhaseRegistration;
namespace Anim = Pennet::EndAnimation;

TEST_F(PennetModule, ArmiesAndTraitorsDecideTheWinner) {
    drawing = false;
    // The banner's line is read in the language the program starts.
    Common::Localization::Init();
    struct StopLocalization {
        ~StopLocalization() { Common::Localization::Shutdown(); }
    } stopLocalization;
    enum Kill { kOddSeats, kAllButTheTraitor, kTheTraitorAndOddSeats };
    struct Case {
        const char* what;
        int teams;
        int seats;
        Kill kill;
        bool traitor;      // a traitor was chosen
        int winner;        // colour index, 15 the traitors
        bool teamWin;
        int announcement;  // of the winner's name
        const char* banner;  // the banner's text once the winner is named
    };
    const Case cases[] = {
        {"two armies: the odd seats fall", 2, 3, kOddSeats, false, 0, true, Pennet::kAnnounceTeamBlue,
         "Blue team wins!"},
        {"traitors, five seats: nobody betrays", 3, 5, kOddSeats, false, 0, true, Pennet::kAnnounceTeamBlue,
         "Blue team wins!"},
        {"the traitor outlives everyone", 3, 6, kAllButTheTraitor, true, 15, false, Pennet::kAnnounceTraitorTeam,
         "Traitor wins!"},
        {"the even army outlives the traitor", 3, 6, kTheTraitorAndOddSeats, true, 0, true, Pennet::kAnnounceTeamBlue,
         "Blue team wins!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Options() = Common::Save::Pennet();
        Options().teams = unsigned(c.teams);
        Begin();
        ASSERT_TRUE(RunUntilPhase(kPhaseRegistration));
        JoinKeyboardSeats(c.seats);
        ASSERT_TRUE(RunUntilPhase(kPhaseMidRound, 10.0));

        // Armies: even seats blue (colour index 0), odd seats orange (4).
        int traitor = -1;
        for (int k = 0; k < c.seats; ++k) {
            Pennet::Player& p = G()->GetPlayer(k);
            ASSERT_TRUE(p.IsPlaying()) << k;
            if (p.IsTraitor()) {
                EXPECT_EQ(traitor, -1);
                traitor = k;
                EXPECT_EQ(p.GetTeam(), 2);
            } else {
                EXPECT_EQ(p.GetTeam(), k % 2) << k;
            }
            EXPECT_EQ(p.GetPlayerColor(), k % 2 ? 4 : 0) << k;  // a traitor keeps its army's colour
        }
        EXPECT_EQ(traitor >= 0, c.traitor);

        std::vector<int> doomed;
        for (int k = 0; k < c.seats; ++k) {
            const bool isTraitor = k == traitor;
            if ((c.kill == kOddSeats && k % 2 == 1) || (c.kill == kAllButTheTraitor && !isTraitor) ||
                (c.kill == kTheTraitorAndOddSeats && (isTraitor || k % 2 == 1)))
                doomed.push_back(k);
        }
        for (int i = 0; i < 10; ++i) Frame(0.05);  // past the samples that are only recorded
        ASSERT_EQ(G()->GetPhaseIndex(), kPhaseMidRound);
        KillKeyboardSeats(doomed);
        ASSERT_TRUE(RunUntilPhase(kPhasePostRound, 2.0));

        const int before = G()->GetAudio().AnnouncementsPlayed();
        Pennet::Phase::PostRound& post = G()->GetPostRound();
        for (int i = 0; i < 200 && (post.winnerNameTime < 0.0f || post.timer < post.winnerNameTime + 0.1f); ++i)
            Frame(0.05);
        EXPECT_EQ(post.winner, c.winner);
        EXPECT_EQ(post.traitorsWon, c.winner == 15);
        EXPECT_EQ(post.teamWin, c.teamWin);
        EXPECT_EQ(post.GetBanner(), c.teamWin ? 3 : 2);
        EXPECT_GT(G()->GetAudio().AnnouncementsPlayed(), before);
        EXPECT_EQ(G()->GetAudio().LastAnnouncement(), c.announcement);
        for (int k = 0; k < c.seats; ++k) {
            const Pennet::Player& p = G()->GetPlayer(k);
            const bool survived = std::find(doomed.begin(), doomed.end(), k) == doomed.end();
            EXPECT_EQ(p.IsAlive(), survived) << k;
            EXPECT_EQ(p.GetScore(), survived ? 1 : 0) << k;
            int anim = survived && c.winner != 15 ? Anim::kWinning : Anim::kRoundOver;
            if (k == traitor) anim = c.winner == 15 ? Anim::kWinning : Anim::kLosingTraitor;
            EXPECT_EQ(p.GetEndAnimation(), anim) << k;
        }

        // What the screen shows: a traitor's seat, the banner and the confetti
        // take the traitor colour (1) in this mode, every other seat its army's.
        const int shownWinner = c.winner == 15 ? 1 : c.winner;
        const Pennet::Graphics::GameState& state = G()->GetState();
        for (int k = 0; k < c.seats; ++k)
            EXPECT_EQ(state.seats[k].colour, k == traitor ? 1 : (k % 2 ? 4 : 0)) << k;
        EXPECT_EQ(state.winningColour, shownWinner);
        const Pennet::Graphics::Graphics& graphics = G()->GetGraphics();
        for (int i = 0; i < 40 && graphics.ShownBanner() != post.GetBanner(); ++i) Frame(0.05);
        EXPECT_EQ(graphics.ShownBanner(), post.GetBanner());
        EXPECT_EQ(graphics.ShownBannerColour(), shownWinner);
        EXPECT_EQ(graphics.BannerLine(c.teams), c.banner);
        EXPECT_TRUE(graphics.ConfettiActive());
        EXPECT_EQ(graphics.ConfettiColourId(), shownWinner);
        End();
    }
}

TEST_F(PennetModule, SuddenDeathFreezesAnnouncesThenMakesEveryLifeTheLast) {
    drawing = false;
    Options().suddenDeath = 1;
    Options().suddenDeathTime = 0.05f;  // three seconds
    Options().lives = 3.0f;
    Options().speedUps = 0;  // the music stays slow: game pitch 0
    VirtualPad& a = Attach();
    VirtualPad& b = Attach();
    Still(a);
    Still(b);
    ASSERT_TRUE(BeginAndJoin({&a, &b}));
    ASSERT_TRUE(G()->GetSetup().suddenDeath);
    ASSERT_TRUE(RunUntilPhase(kPhaseMidRound, 10.0));
    Pennet::Phase::MidRound& mid = G()->GetMidRound();
    Pennet::Audio& audio = G()->GetAudio();
    EXPECT_EQ(G()->GetPlayer(1).GetLives(), 3);

    double elapsed = 0.0;
    while (!mid.suddenDeathStarted && elapsed < 4.0) {
        Still(a);
        Still(b);
        Frame(0.02);
        elapsed += 0.02;
    }
    ASSERT_TRUE(mid.suddenDeathStarted);
    EXPECT_NEAR(elapsed, 3.0, 0.05);
    EXPECT_EQ(audio.GetSpeed(), Pennet::Speed::kFreeze);
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(G()->GetPlayer(k).InSuddenDeath());
        EXPECT_EQ(G()->GetPlayer(k).GetLives(), 1);
    }
    // Announcer 0: a = 1.8, b = 2; at game pitch 0 the countdown is b + 1 + a + 2.
    EXPECT_NEAR(mid.suddenDeathCountdown, 2.0f + 1.0f + 1.8f + 2.0f, 0.03f);

    // During the countdown nobody is judged, however hard they shake; the
    // announcements come in order at their cues and the messages follow.
    std::vector<int> messages;
    int frame = 0;
    while (mid.suddenDeathCountdown > 0.0f && frame < 400) {
        b.pushAccelerometer((frame / 4) % 2 ? 30.0f : -30.0f, 9.8f, 0.0f);  // flips every 0.08 s
        Still(a);
        ListenFrame(0.02);
        ++frame;
        const int m = mid.GetMessage();
        if (mid.suddenDeathCountdown > 0.0f && (messages.empty() || messages.back() != m)) messages.push_back(m);
        if (mid.suddenDeathCountdown > 1.5f) {
            EXPECT_EQ(mid.ForceLivingState(), 2);
        }
    }
    EXPECT_TRUE(G()->GetPlayer(1).IsAlive());
    const double sudden = HeardAt(Pennet::kAnnounceSuddenDeath), slower = HeardAt(Pennet::kAnnounceMoveEvenSlower),
                 go = HeardAt(Pennet::kAnnounceGo);
    EXPECT_NEAR(sudden, 1.0, 0.05);
    EXPECT_NEAR(slower - sudden, 2.0, 0.05);
    EXPECT_NEAR(go - slower, 1.8, 0.05);
    EXPECT_NEAR(listenClock - go, 2.0, 0.05);
    EXPECT_EQ(messages, (std::vector<int>{11, 9, 10, 7}));
    EXPECT_EQ(audio.GetSpeed(), Pennet::Speed::kSlow);

    // Afterwards the shaking pad is judged again, once the respawn's twelve
    // steps have passed, and its only life is gone: the still pad wins.
    double shaken = 0.0;
    while (G()->GetPhaseIndex() == kPhaseMidRound && shaken < 3.0) {
        b.pushAccelerometer((frame / 4) % 2 ? 30.0f : -30.0f, 9.8f, 0.0f);
        Still(a);
        Frame(0.02);
        ++frame;
        shaken += 0.02;
    }
    EXPECT_GT(shaken, 0.96);
    ASSERT_EQ(G()->GetPhaseIndex(), kPhasePostRound);
    EXPECT_FALSE(G()->GetPlayer(1).IsAlive());
    EXPECT_EQ(G()->GetPlayer(1).GetLives(), 0);
    EXPECT_EQ(G()->GetPostRound().winner, G()->GetPlayer(0).GetPlayerColor());
}

TEST_F(PennetModule, TheConductorHoldsTheCountdownThenSetsTheTempo) {
    drawing = false;
    Options().conductor = 1;
    VirtualPad& conductorPad = Attach();
    VirtualPad& a = Attach();
    VirtualPad& b = Attach();
    auto still = [&] {
        Still(a);
        Still(b);
    };
    // The conductor's pad has no seat: the two players start the countdown.
    ASSERT_TRUE(BeginAndJoin({&a, &b}));
    Pennet::Phase::Registration& reg = G()->GetRegistration();
    ASSERT_TRUE(reg.started);
    EXPECT_FALSE(G()->GetPlayer(0).IsPlaying());

    // Announcer 0 waits at 5.25 s; a still conductor keeps the countdown there.
    for (int i = 0; i < 200 && !reg.waitingForConductor; ++i) {
        still();
        Still(conductorPad);
        ListenFrame(0.05);
    }
    ASSERT_TRUE(reg.waitingForConductor);
    for (int i = 0; i < 60; ++i) {
        still();
        Still(conductorPad);
        ListenFrame(0.05);
        EXPECT_EQ(reg.timer, 5.25f);
        const int banner = reg.GetBanner();
        EXPECT_TRUE(banner == 6 || banner == 7) << banner;
    }
    EXPECT_LT(HeardAt(Pennet::kAnnounceGo), 0.0);

    // Conducting gently (the pad moves, below the fast threshold) releases it.
    int frame = 0;
    for (; frame < 100 && reg.waitingForConductor; ++frame) {
        still();
        conductorPad.pushAccelerometer(frame % 2 ? 1.5f : -1.5f, 9.8f, 0.0f);
        Frame(0.05);
    }
    ASSERT_FALSE(reg.waitingForConductor);
    ASSERT_TRUE(RunUntilPhase(kPhaseMidRound, 3.0));
    Pennet::Audio& audio = G()->GetAudio();
    Pennet::Phase::MidRound& mid = G()->GetMidRound();

    // In the round the conductor alone sets the tempo, at once: still freezes
    // (with the freeze call), hard shaking turns fast after four steps.
    heard.clear();
    for (int i = 0; i < 20 && audio.GetSpeed() != Pennet::Speed::kFreeze; ++i) {
        still();
        Still(conductorPad);
        ListenFrame(0.05);
    }
    EXPECT_EQ(audio.GetSpeed(), Pennet::Speed::kFreeze);
    EXPECT_GE(HeardAt(Pennet::kAnnounceFreeze), 0.0);
    EXPECT_EQ(mid.GetMessage(), 8);
    int steps = 0;
    for (; steps < 30 && audio.GetSpeed() != Pennet::Speed::kFast; ++steps) {
        still();
        conductorPad.pushAccelerometer(steps % 2 ? 25.0f : -25.0f, 9.8f, 0.0f);
        Frame(0.1);  // at least one fixed step each frame
    }
    EXPECT_EQ(audio.GetSpeed(), Pennet::Speed::kFast);
    EXPECT_GE(steps, 4);
    EXPECT_LE(steps, 8);
    // The players held still throughout and are still in.
    EXPECT_TRUE(G()->GetPlayer(1).IsAlive());
    EXPECT_TRUE(G()->GetPlayer(2).IsAlive());
    EXPECT_EQ(G()->GetPhaseIndex(), kPhaseMidRound);
}

// Invincibility and resurrection on keyboard seats: I is the trigger, K forces
// a kill, so the shield and the way back are shown without any motion.
TEST_F(PennetModule, TheShieldHoldsWhileTheTriggerIsHeldAndStillnessResurrects) {
    drawing = false;
    Options().invincibility = 1;
    Options().resurrection = 1;
    Options().resurrectionDuration = 3.0f;
    Options().lives = 1.0f;
    Begin();
    ASSERT_TRUE(RunUntilPhase(kPhaseRegistration));
    JoinKeyboardSeats(3);
    ASSERT_TRUE(RunUntilPhase(kPhaseMidRound, 10.0));
    for (int i = 0; i < 10; ++i) Frame(0.05);
    Pennet::Player& p = G()->GetPlayer(0);

    // Held trigger: a forced kill does nothing for a second.
    Key(SDLK_1, true);
    Key(SDLK_i, true);
    Frame(0.05);
    Key(SDLK_k, true);
    for (int i = 0; i < 20; ++i) {
        Frame(0.05);
        ASSERT_TRUE(p.IsAlive()) << i;
        EXPECT_FALSE(p.ShouldDie()) << i;
    }
    EXPECT_LT(p.GetInvincibility().Level(), 1.0f);  // the charge drained
    // Released: the shield lasts a quarter of a second more, then the kill lands.
    Key(SDLK_i, false);
    double shielded = 0.0;
    while (!p.IsDeadNow() && shielded < 2.0) {
        Frame(0.02);
        shielded += 0.02;
    }
    EXPECT_TRUE(p.IsDeadNow());
    EXPECT_GE(shielded, 0.25);
    EXPECT_LT(shielded, 0.25 + 3 * 0.08 + 0.05);
    Key(SDLK_k, false);
    EXPECT_EQ(p.GetLives(), 0);
    EXPECT_FALSE(p.IsAlive());

    // After the death has played out, holding the trigger still for the
    // resurrection's three seconds brings the seat back with one life.
    for (int i = 0; i < 60; ++i) Frame(0.05);
    ASSERT_EQ(G()->GetPhaseIndex(), kPhaseMidRound);
    Key(SDLK_i, true);
    double held = 0.0;
    while (!p.IsAlive() && held < 6.0) {
        Frame(0.02);
        held += 0.02;
    }
    Key(SDLK_i, false);
    Key(SDLK_1, false);
    Frame(0.02);
    EXPECT_TRUE(p.IsAlive());
    EXPECT_GT(held, 2.95);
    EXPECT_LT(held, 3.2);
    EXPECT_EQ(p.GetLives(), 1);
}

}  // namespace pennettest
