// Pennet over several rounds through the selector: the weekday trophy and the
// unlock achievement, the announcer's calls that depend on earlier rounds, a
// seat that dies and comes back while it has lives, and the light and rumble
// a seat's pad shows through a round.
#include <cmath>
#include <functional>
#include <set>
#include <utility>

#include "../../support/SoundLog.h"
#include "PennetHarness.h"
#include "Social.h"

namespace pennettest {

using Pennet::kPhaseMidRound;
using Pennet::kPhasePostRound;
using Pennet::kPhaseRegistration;
namespace A = Common::Achievements;

namespace {

struct Unlock {
    int id, controller, phase;
};
std::vector<Unlock> unlocks;

void Hear(A::Achievements id, int controller) {
    Pennet::Game* g = Pennet::GetGame();
    unlocks.push_back({int(id), controller, g ? g->GetPhaseIndex() : -1});
}

int weekday = 0;
bool FixedWeekday(int* day) {
    *day = weekday;
    return true;
}

}  // namespace

class PennetProgress : public PennetModule {
protected:
    void SetUp() override {
        PennetModule::SetUp();
        unlocks.clear();
        A::SetUnlockListener(&Hear);
    }
    void TearDown() override {
        A::SetUnlockListener(nullptr);
        PennetModule::TearDown();
    }
    // From registration: two keyboard seats join, seat `loser` falls, and the
    // game is left at the first frame of the post-round.
    void PlayRoundOfTwo(int loser) {
        ASSERT_TRUE(RunUntilPhase(kPhaseRegistration));
        JoinKeyboardSeats(2);
        ASSERT_TRUE(RunUntilPhase(kPhaseMidRound, 10.0));
        KillKeyboardSeats({loser});
        ASSERT_TRUE(RunUntilPhase(kPhasePostRound, 2.0));
    }
};

// Each countdown that completes marks its day in the saved weekdays; the day
// that completes the week unlocks its achievement. The save's unlock flag
// unlocks achievement 5 as the round begins.
TEST_F(PennetProgress, TheSeventhWeekdayAndTheUnlockFlagUnlockTheirAchievements) {
    drawing = false;
    Pennet::Game::SetWeekdaySource(&FixedWeekday);
    const struct {
        const char* what;
        int day;  // 0 Sunday to 6 Saturday
        unsigned before, after;
        int flag;
        bool week;     // achievement 7
        bool flagged;  // achievement 5
    } cases[] = {
        {"a Sunday completes the week", 0, 0x7Eu, 0x7Fu, 0, true, false},
        {"a Saturday completes the week", 6, 0x3Fu, 0x7Fu, 0, true, false},
        {"a Saturday with Sunday still missing", 6, 0x3Eu, 0x7Eu, 0, false, false},
        {"a Sunday of a week already played", 0, 0x7Fu, 0x7Fu, 0, true, false},
        {"the unlock flag on a first Sunday", 0, 0u, 0x01u, 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unlocks.clear();
        weekday = c.day;
        Common::Save::Get()->pennetWeekdays = c.before;
        Common::Save::Get()->pennetFlag = static_cast<unsigned char>(c.flag);
        Begin();
        ASSERT_TRUE(RunUntilPhase(kPhaseRegistration));
        JoinKeyboardSeats(2);
        ASSERT_TRUE(G()->GetRegistration().started);
        EXPECT_TRUE(unlocks.empty());
        ASSERT_TRUE(RunUntilPhase(kPhaseMidRound, 10.0));
        Frame(0.05);

        EXPECT_EQ(Common::Save::Get()->pennetWeekdays, c.after);
        // The mark is on disk.
        Common::Save::Get()->pennetWeekdays = 0;
        Common::Save::Load();
        EXPECT_EQ(Common::Save::Get()->pennetWeekdays, c.after);

        std::multiset<int> ids;
        std::set<int> controllers;
        for (const Unlock& u : unlocks) {
            ids.insert(u.id);
            controllers.insert(u.controller);
            // The week's at the end of the countdown, the flag's as the round begins.
            EXPECT_EQ(u.phase, u.id == A::kAchievement5 ? kPhaseMidRound : kPhaseRegistration) << u.id;
        }
        EXPECT_EQ(ids.count(A::kAchievementPennetEveryWeekday), c.week ? 7u : 0u);
        EXPECT_EQ(ids.count(A::kAchievement5), c.flagged ? 7u : 0u);
        EXPECT_EQ(ids.size(), (c.week ? 7u : 0u) + (c.flagged ? 7u : 0u));
        if (!unlocks.empty()) {
            EXPECT_EQ(controllers, (std::set<int>{0, 1}));  // the keyboard seats (and the empty seats, 0)
        }
        End();
        *Common::Save::Get() = Common::Save::Game();
    }
}

// The colour that won the last round winning again is called with the
// once-again announcement and named at its later cue; another colour is not.
TEST_F(PennetProgress, TheSameWinnerTwiceIsAnnouncedOnceAgain) {
    drawing = false;
    Begin();
    const struct {
        int loser;
        int call;      // at 1.4 s
        double named;  // announcer 0's cue for the winner's name
        int name;
    } rounds[] = {
        {1, Pennet::kAnnounceWinnerIs, 3.3, Pennet::kAnnouncePlayerBlue},
        {1, Pennet::kAnnounceOnceAgain, 4.0, Pennet::kAnnouncePlayerBlue},
        {0, Pennet::kAnnounceWinnerIs, 3.3, Pennet::kAnnouncePlayerBlue + 1},  // green
    };
    int n = 0;
    for (const auto& r : rounds) {
        SCOPED_TRACE(n++);
        PlayRoundOfTwo(r.loser);
        heard.clear();
        listenClock = 0.0;
        while (G()->GetPhaseIndex() == kPhasePostRound && listenClock < 20.0) ListenFrame(0.05);
        ASSERT_GE(heard.size(), 2u);
        EXPECT_EQ(heard[0].id, r.call);
        EXPECT_NEAR(heard[0].at, 1.4 + 0.025, 0.03);
        EXPECT_EQ(heard[1].id, r.name);
        EXPECT_NEAR(heard[1].at, r.named + 0.025, 0.03);
        EXPECT_EQ(HeardAt(r.call == Pennet::kAnnounceWinnerIs ? Pennet::kAnnounceOnceAgain : Pennet::kAnnounceWinnerIs),
                  -1.0);
    }
}

// Announcer 9 calls the eleventh countdown "you folks don't quit" in place of
// get-ready, with that clip's own later cues; the count then starts over.
TEST_F(PennetProgress, AnnouncerNinesEleventhCountdownIsCalledOnceDifferently) {
    drawing = false;
    Options().announcer = Pennet::kAnnouncerGrevane;
    Begin();
    ASSERT_EQ(G()->GetAudio().GetAnnouncerID(), Pennet::kAnnouncerGrevane);
    for (int round = 1; round <= 12; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(RunUntilPhase(kPhaseRegistration));
        JoinKeyboardSeats(2);
        Pennet::Phase::Registration& reg = G()->GetRegistration();
        ASSERT_TRUE(reg.started);
        heard.clear();
        listenClock = reg.timer;
        while (G()->GetPhaseIndex() == kPhaseRegistration && listenClock < 10.0) ListenFrame(0.05);
        ASSERT_EQ(G()->GetPhaseIndex(), kPhaseMidRound);
        const bool special = round == 11;
        const double call = HeardAt(special ? Pennet::kAnnounceYouFolksDontQuit : Pennet::kAnnounceGetReady);
        EXPECT_NEAR(call, 2.8 + 0.025, 0.03);
        EXPECT_EQ(HeardAt(special ? Pennet::kAnnounceGetReady : Pennet::kAnnounceYouFolksDontQuit), -1.0);
        // Its own go cue, at 5.45 s (the get-ready clips' are at 4.95 or 6.2 s).
        const double go = HeardAt(Pennet::kAnnounceGo);
        if (special)
            EXPECT_NEAR(go, 5.45 + 0.025, 0.03);
        else
            EXPECT_TRUE(std::fabs(go - 4.95 - 0.025) < 0.03 || std::fabs(go - 6.2 - 0.025) < 0.03) << go;
        KillKeyboardSeats({1});
        ASSERT_TRUE(RunUntilPhase(kPhasePostRound, 2.0));
    }
}

// With three lives a fallen seat comes back twice, each time after its death
// has played out and the respawn time has run, with its join sound, and is
// then spared for the twelve steps of a fresh start; the third death is final:
// the two other seats play on, and it stays out for good.
TEST_F(PennetProgress, ASeatWithLivesLeftComesBackUntilTheLastIsGone) {
    drawing = false;
    Options().lives = 3.0f;
    Options().livesRespawnTime = 2.0f;
    Begin();
    ASSERT_TRUE(RunUntilPhase(kPhaseRegistration));
    JoinKeyboardSeats(3);
    ASSERT_TRUE(RunUntilPhase(kPhaseMidRound, 10.0));
    Pennet::Player& p = G()->GetPlayer(1);
    ASSERT_EQ(p.GetLives(), 3);

    testsupport::SoundLog log;
    // Seat 1 is forced to die at every step it is judged.
    Key(SDLK_2, true);
    Key(SDLK_k, true);
    struct Event {
        double at;
        bool died;
        int lives;
        int joinSounds;
        bool respawningOnScreen;
    };
    std::vector<Event> events;
    bool wasDead = false, sawRespawning = false;
    const double dt = 0.02;
    double t = 0.0;
    while (G()->GetPhaseIndex() == kPhaseMidRound && events.size() < 5 && t < 20.0) {
        Frame(dt);
        t += dt;
        if (G()->GetState().seats[1].state == Pennet::Graphics::kRespawning) sawRespawning = true;
        if (p.IsDeadNow() != wasDead) {
            wasDead = p.IsDeadNow();
            events.push_back({t, wasDead, p.GetLives(), log.Count("join2.ogg"), sawRespawning});
            sawRespawning = false;
        }
    }
    Key(SDLK_k, false);
    Key(SDLK_2, false);
    Frame(dt);

    // Died, back, died, back, died for good.
    ASSERT_EQ(events.size(), 5u);
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        const Event& e = events[i];
        EXPECT_EQ(e.died, i % 2 == 0);
        EXPECT_EQ(e.lives, 2 - int(i / 2));
        EXPECT_EQ(e.joinSounds, int((i + 1) / 2));
        if (i == 0) continue;
        const double gap = e.at - events[i - 1].at;
        if (e.died) {
            // Twelve steps skipped, one to be judged, one to fall.
            EXPECT_GE(gap, 13 * 0.08 - dt);
            EXPECT_LE(gap, 14 * 0.08 + dt);
        } else {
            // Two seconds of death, then the two-second respawn.
            EXPECT_TRUE(e.respawningOnScreen);
            EXPECT_NEAR(gap, 4.0, 0.05);
        }
    }
    EXPECT_FALSE(p.IsAlive());
    EXPECT_EQ(p.GetLives(), 0);

    // The round goes on without it, well past its death and a respawn time.
    for (double out = 0.0; out < 6.0; out += dt) {
        SCOPED_TRACE(out);
        Frame(dt);
        ASSERT_EQ(G()->GetPhaseIndex(), kPhaseMidRound);
        ASSERT_TRUE(p.IsDeadNow());
        ASSERT_FALSE(p.IsAlive());
        ASSERT_EQ(G()->GetState().seats[1].state, Pennet::Graphics::kDead);
    }
    EXPECT_EQ(p.GetLives(), 0);
    EXPECT_EQ(log.Count("join2.ogg"), 2);
    EXPECT_TRUE(G()->GetPlayer(0).IsAlive());
    EXPECT_TRUE(G()->GetPlayer(2).IsAlive());
    // The third seat falls until its lives are gone too: the first is the only
    // one left and scores.
    Key(SDLK_3, true);
    Key(SDLK_k, true);
    ASSERT_TRUE(RunUntilPhase(kPhasePostRound, 20.0));
    Key(SDLK_k, false);
    Key(SDLK_3, false);
    EXPECT_EQ(G()->GetPlayer(0).GetScore(), 1);
    EXPECT_EQ(G()->GetPlayer(1).GetScore(), 0);
    EXPECT_EQ(G()->GetPlayer(2).GetScore(), 0);
}

// What seat 1's pad shows through a round: its colour, white for the call and
// its short rumble, its colour strobing while warned (with a light rumble at
// first), red
// with full rumble once it falls and dark when its death has played out.
TEST_F(PennetProgress, APadsLightAndRumbleFollowItsSeat) {
    drawing = false;
    VirtualPad& a = Attach();
    VirtualPad& b = Attach();
    VirtualPad& c = Attach();
    Still(a);
    Still(b);
    Still(c);
    Begin();
    ASSERT_TRUE(RunUntilPhase(kPhaseRegistration));
    Tap(a, SDL_CONTROLLER_BUTTON_A);
    Tap(b, SDL_CONTROLLER_BUTTON_A);
    Tap(c, SDL_CONTROLLER_BUTTON_A);
    Pennet::Phase::Registration& reg = G()->GetRegistration();
    ASSERT_TRUE(reg.started);
    Pennet::Player& p = G()->GetPlayer(1);
    ASSERT_EQ(p.GetController()->Type(), Pennet::kTypeDualShock4);

    using Colour = brisvel::Color32;
    auto rgb = [](int r, int g, int b) { return brisvel::Color32_Make(brisvel::u8(r), brisvel::u8(g), brisvel::u8(b), 255); };
    const Colour green = rgb(0, 255, 0), dimGreen = rgb(0, 3, 0), white = rgb(255, 255, 255), red = rgb(255, 0, 0),
                 off = rgb(0, 0, 0);
    using Rumble = std::pair<int, int>;  // motors in 255ths
    struct Seen {
        std::set<Colour> lights;
        std::set<Rumble> rumbles;
    };
    int frame = 0;
    // Frames of dt until done() or `seconds` have passed; pad 1 moves by `shake`
    // (m/s^2, flipping each frame) and the others hold still.
    auto watch = [&](double seconds, double dt, float shake, const std::function<bool()>& done) {
        Seen s;
        const int flipEvery = dt < 0.05 ? 2 : 1;
        for (double t = 0.0; t < seconds && !(done && done()); t += dt, ++frame) {
            Still(a);
            Still(c);
            if (shake > 0.0f)
                b.pushAccelerometer((frame / flipEvery) % 2 ? shake : -shake, 9.8f, 0.0f);
            else
                Still(b);
            Frame(dt);
            const Common::Input::PadState& pad = Common::Input::GetPad(1);
            s.lights.insert(Common::Input::GetLightColor(1));
            s.rumbles.insert({int(std::lround(pad.vibrationLow * 255.0f)), int(std::lround(pad.vibrationHigh * 255.0f))});
        }
        return s;
    };

    const float c1 = 2.8f;
    const Seen joined = watch(3.0, 0.02, 0.0f, [&] { return reg.timer + 0.02f >= c1; });
    const Seen called = watch(0.36, 0.02, 0.0f, nullptr);
    ASSERT_TRUE(RunUntilPhase(kPhaseMidRound, 6.0));
    const Seen playing = watch(1.0, 0.02, 0.0f, nullptr);
    // Moved between the warning and the kill threshold at every step (a step
    // every second frame, the sign flipping every second frame).
    watch(3.0, 0.04, 1.2f, [&] { return p.IsWarning(); });
    ASSERT_TRUE(p.IsWarning());
    const Seen warned = watch(0.28, 0.04, 1.2f, nullptr);
    watch(0.04, 0.04, 1.2f, nullptr);  // the rumble's last 0.04 s, give or take a rounding
    const Seen warnedLater = watch(0.36, 0.04, 1.2f, nullptr);
    ASSERT_TRUE(p.IsAlive());
    watch(2.0, 0.08, 30.0f, [&] { return p.IsDeadNow(); });
    ASSERT_TRUE(p.IsDeadNow());
    const Seen fallen = watch(4.5, 0.05, 0.0f, nullptr);
    watch(0.7, 0.05, 0.0f, nullptr);  // a DualShock 4's death lasts five seconds
    const Seen out = watch(1.0, 0.05, 0.0f, nullptr);
    ASSERT_EQ(G()->GetPhaseIndex(), kPhaseMidRound);

    const struct {
        const char* what;
        const Seen& seen;
        std::set<Colour> lights;
        std::set<Rumble> rumbles;
    } cases[] = {
        {"joined", joined, {green}, {{0, 0}}},
        // 120/255 pulsed on the left motor ten times a second.
        {"called to get ready", called, {white}, {{120, 0}, {0, 0}}},
        {"playing still", playing, {green}, {{0, 0}}},
        {"warned", warned, {green, dimGreen}, {{70, 0}, {0, 0}}},
        {"still warned, the rumble over", warnedLater, {green, dimGreen}, {{0, 0}}},
        {"fallen", fallen, {red}, {{255, 255}}},
        {"out for good", out, {off}, {{0, 0}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(k.seen.lights, k.lights);
        EXPECT_EQ(k.seen.rumbles, k.rumbles);
    }
}

}  // namespace pennettest
