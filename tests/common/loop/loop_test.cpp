// The main loop driven pass by pass with a scripted clock, a scripted host and
// scripted modules in the selector's table: pacing, loading passes, the one
// LoadComplete per module, module switches and refused frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainLoop.h"
#include "SelectGame.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Log.h"
#include "brisvel/kernel/Time.h"

using namespace brisvel;
using Main::SelectGame::Game;

namespace {

// The clock moves 250 us at every read, so the frame wait ends by itself.
i64 sNow = 0;
// Each clock read moves time forward 250 us and returns the new value. A loop that waits on the
// clock therefore always ends, and its overshoot stays under one step. The tests treat these
// values as microseconds, so 16000 means 16 ms.
i64 FakeClock() { return sNow += 250; }

struct Call {
    std::string what;
    i64 time;
};
// Every scripted host and module call is logged together with the clock value at the moment it
// ran.
std::vector<Call> sCalls;
void Record(const std::string& what) { sCalls.push_back(Call{what, sNow}); }

int Count(const std::string& what) {
    int n = 0;
    for (const Call& c : sCalls) n += c.what == what;
    return n;
}
std::vector<i64> TimesOf(const std::string& what) {
    std::vector<i64> times;
    for (const Call& c : sCalls)
        if (c.what == what) times.push_back(c.time);
    return times;
}
// Returns -1 when the entry is absent. The ordering checks below search from a known earlier
// index, so a missing entry shows up as an out-of-order value.
int IndexOf(const std::string& what, int from = 0) {
    for (int i = from; i < int(sCalls.size()); ++i)
        if (sCalls[size_t(i)].what == what) return i;
    return -1;
}

// What the scripted modules do.
struct Script {
    bool loading = false;         // resources load
    int loadingPassesLeft = 0;    // ... for this many more passes
    // While this is true, the loop sees a sound load in progress, independently of the resource
    // flag.
    bool soundLoading = false;
    // This is what BeginFrame returns. Setting it to false refuses the frame.
    bool beginFrame = true;
    bool shutdown = false;
    // This is what Zonq's ShouldRedraw returns.
    bool redraw = true;
    int zonqLeaveAtUpdate = -1;   // Zonq's Update returns true from this update on
    int zonqNext = -1;            // and names this module first
    int launcherLeaveAtUpdate = -1;
    bool loadInUpdate = false;    // Zonq's next Update starts a load
    // These count the Update calls each module has received, and the leave rules compare against
    // them.
    int zonqUpdates = 0;
    int launcherUpdates = 0;
} sScript;

class ScriptedHost : public Common::LoopHost {
public:
    bool HasShutdown() override { return sScript.shutdown; }
    // This imitates the resource system's per-pass service. While passes remain it keeps loading
    // set and counts down. At zero it clears loading once and parks the counter at -1, so later
    // passes leave the flag alone. For example, 3 gives three loading passes, and the fourth call
    // clears the flag.
    void UpdateServices() override {
        Record("services");
        if (sScript.loadingPassesLeft > 0) {
            sScript.loading = true;
            --sScript.loadingPassesLeft;
        } else if (sScript.loadingPassesLeft == 0) {
            sScript.loading = false;
            sScript.loadingPassesLeft = -1;
        }
    }
    bool IsResourceLoading() override { return sScript.loading; }
    bool IsSoundLoading() override { return sScript.soundLoading; }
    void PumpEvents() override { Record("pump"); }
    bool BeginFrame() override {
        Record("beginFrame");
        return sScript.beginFrame;
    }
    bool BeginOffscreen() override {
        Record("offscreen");
        return true;
    }
    void DrawLoadingScreen() override { Record("loadingScreen"); }
    void Present() override { Record("present"); }
    void ReleasePresentation() override { Record("releasePresentation"); }
    void SetupPresentation() override { Record("setupPresentation"); }
    void UpdateSocial() override { Record("social"); }
    // The wait is logged as "sleep<ms>" (the tests look for "sleep8") and moves the clock by that
    // many milliseconds.
    void Sleep(int ms) override {
        Record("sleep" + std::to_string(ms));
        sNow += i64(ms) * 1000;
    }
};

void ZonqBegin() { Record("Zonq.Begin"); }
void ZonqEnd() { Record("Zonq.End"); }
// An update can start a one-pass load, name the next module on every call, and return true once
// the update count reaches zonqLeaveAtUpdate. A leave value of 0 or less never leaves.
bool ZonqUpdate() {
    Record("Zonq.Update");
    ++sScript.zonqUpdates;
    if (sScript.loadInUpdate) {
        sScript.loadInUpdate = false;
        sScript.loading = true;
        sScript.loadingPassesLeft = 1;
    }
    if (sScript.zonqNext >= 0) Main::SelectGame::SelectNextGame(Game(sScript.zonqNext));
    return sScript.zonqLeaveAtUpdate > 0 && sScript.zonqUpdates >= sScript.zonqLeaveAtUpdate;
}
void ZonqDraw() { Record("Zonq.Draw"); }
void ZonqLoadComplete() { Record("Zonq.LoadComplete"); }
bool ZonqShouldRedraw() { return sScript.redraw; }

void LauncherBegin() { Record("Launcher.Begin"); }
void LauncherEnd() { Record("Launcher.End"); }
// Same leave rule as Zonq, but the Launcher never names a successor.
bool LauncherUpdate() {
    Record("Launcher.Update");
    ++sScript.launcherUpdates;
    return sScript.launcherLeaveAtUpdate > 0 && sScript.launcherUpdates >= sScript.launcherLeaveAtUpdate;
}
void LauncherDraw() { Record("Launcher.Draw"); }
void LauncherLoadComplete() { Record("Launcher.LoadComplete"); }

class MainLoopTest : public ::testing::Test {
protected:
    // Each test starts from a fresh clock at 1000000, an empty call log, a default script and a
    // reset selector. Only Zonq gets a redraw query, and the optional hooks in both entries are
    // otherwise null. The real Zonq and Launcher entries are saved so that TearDown can put them
    // back.
    void SetUp() override {
        Kernel_Begin(KernelConfig());
        sNow = 1000000;
        Time_SetSource(FakeClock);
        sCalls.clear();
        sScript = Script();
        Main::SelectGame::Reset();
        Main::SelectGame::Module zonq = {ZonqBegin, ZonqEnd, ZonqUpdate, ZonqDraw, ZonqLoadComplete,
                                         nullptr,   nullptr, ZonqShouldRedraw, nullptr, nullptr};
        Main::SelectGame::Module launcher = {LauncherBegin, LauncherEnd, LauncherUpdate, LauncherDraw,
                                             LauncherLoadComplete, nullptr, nullptr, nullptr, nullptr, nullptr};
        savedZonq = Main::SelectGame::SetModule(Main::SelectGame::Zonq, zonq);
        savedLauncher = Main::SelectGame::SetModule(Main::SelectGame::Launcher, launcher);
    }
    void TearDown() override {
        Main::SelectGame::SetModule(Main::SelectGame::Zonq, savedZonq);
        Main::SelectGame::SetModule(Main::SelectGame::Launcher, savedLauncher);
        Main::SelectGame::Reset();
        // This clears the scripted clock so that later tests do not run on it.
        Time_SetSource(nullptr);
        Kernel_End();
    }
    void Passes(int n) {
        // ASSERT inside this helper only returns from Passes. The calling test still runs its
        // later checks after a Pass returns false.
        for (int i = 0; i < n; ++i) ASSERT_TRUE(loop.Pass());
    }

    ScriptedHost host;
    // host is declared before loop, so it is constructed before loop takes its address.
    Common::MainLoop loop{&host};
    Main::SelectGame::Module savedZonq{}, savedLauncher{};
};

}  // namespace

TEST_F(MainLoopTest, UpdatesAndDrawsAtMostOncePerFrameInterval) {
    loop.Start();
    // Start is expected to build the presentation first (index 0) and then begin Zonq (index 1).
    EXPECT_EQ(IndexOf("setupPresentation"), 0) << "the presentation is built before the module begins";
    EXPECT_EQ(IndexOf("Zonq.Begin"), 1);
    Passes(40);
    std::vector<i64> updates = TimesOf("Zonq.Update"), draws = TimesOf("Zonq.Draw");
    ASSERT_EQ(updates.size(), 40u);
    ASSERT_EQ(draws.size(), 40u);
    for (size_t i = 1; i < updates.size(); ++i) {
        EXPECT_GE(updates[i] - updates[i - 1], 16000) << i;
        EXPECT_GE(draws[i] - draws[i - 1], 16000) << i;
        // The clock moves 250 us per read, so a wait that ends as soon as 16 ms have passed
        // overshoots by less than 1 ms.
        EXPECT_LT(draws[i] - draws[i - 1], 17000) << "the wait ends once 16 ms have passed";
    }
    // Within a pass: update, frame wait, frame, off-screen draw, present, social.
    int u = IndexOf("Zonq.Update", 2);
    // Each search starts at u, so all six events come from the pass that began with this update.
    int order[] = {u, IndexOf("beginFrame", u), IndexOf("offscreen", u), IndexOf("Zonq.Draw", u),
                   IndexOf("present", u), IndexOf("social", u)};
    for (int i = 1; i < 6; ++i) EXPECT_LT(order[i - 1], order[i]) << i;
    // Events are pumped during the wait, but only in its first 10 ms: never in
    // the last 6 ms before a frame begins.
    EXPECT_GT(Count("pump"), 40);
    // For each pump, f moves to the first frame that began at or after it. That frame must be more
    // than 5 ms away.
    std::vector<i64> pumps = TimesOf("pump"), frames = TimesOf("beginFrame");
    size_t f = 0;
    for (i64 p : pumps) {
        while (f < frames.size() && frames[f] < p) ++f;
        // Pumps after the last frame have no following frame and are not checked.
        if (f < frames.size()) {
            EXPECT_GT(frames[f] - p, 5000) << "pumped at " << p;
        }
    }
    // LoadComplete fires once even though no load was ever started.
    EXPECT_EQ(Count("Zonq.LoadComplete"), 1);
    EXPECT_EQ(Count("loadingScreen"), 0);
    // The 8 ms sleep occurs only in loading passes.
    EXPECT_EQ(Count("sleep8"), 0);
}

TEST_F(MainLoopTest, LoadingPassesShowTheLoadingScreenAndLeaveTheModuleAlone) {
    loop.Start();
    sScript.loadingPassesLeft = 3;
    // Each of these passes shows the loading screen, sleeps 8 ms and presents, while Zonq gets no
    // calls at all.
    Passes(3);
    EXPECT_EQ(Count("Zonq.Update"), 0);
    EXPECT_EQ(Count("Zonq.Draw"), 0);
    EXPECT_EQ(Count("Zonq.LoadComplete"), 0);
    EXPECT_EQ(Count("loadingScreen"), 3);
    EXPECT_EQ(Count("sleep8"), 3);
    EXPECT_EQ(Count("present"), 3);

    // Sounds loading count as loading too.
    sScript.soundLoading = true;
    // The fourth service call clears the resource flag, but the sound flag keeps both passes
    // counted as loading.
    Passes(2);
    EXPECT_EQ(Count("Zonq.Update"), 0);
    EXPECT_EQ(Count("loadingScreen"), 5);
    sScript.soundLoading = false;

    sCalls.clear();
    Passes(1);
    // Adjacent indexes mean nothing runs between LoadComplete and the first Update.
    EXPECT_EQ(IndexOf("Zonq.LoadComplete") + 1, IndexOf("Zonq.Update")) << "LoadComplete comes right before Update";
    EXPECT_EQ(Count("Zonq.Draw"), 1);
    EXPECT_EQ(Count("loadingScreen"), 0);

    // A later load brings the loading screen back, but not LoadComplete.
    sScript.loadingPassesLeft = 2;
    // Two loading passes, then three normal ones. Adding the single update from the earlier pass
    // gives 4 updates. The log was cleared before, so only these 2 loading screens are counted.
    Passes(2);
    Passes(3);
    // LoadComplete stays at 1: a later load does not announce it again.
    EXPECT_EQ(Count("Zonq.LoadComplete"), 1);
    EXPECT_EQ(Count("Zonq.Update"), 4);
    EXPECT_EQ(Count("loadingScreen"), 2);
}

TEST_F(MainLoopTest, ModuleThatStartsNothingStillHearsLoadCompleteOnce) {
    loop.Start();
    Passes(5);
    EXPECT_EQ(Count("Zonq.LoadComplete"), 1);
    EXPECT_LT(IndexOf("Zonq.LoadComplete"), IndexOf("Zonq.Update"));
}

TEST_F(MainLoopTest, UpdateThatStartsALoadShowsTheLoadingScreenThatPass) {
    loop.Start();
    Passes(2);
    sCalls.clear();
    sScript.loadInUpdate = true;
    // ZonqUpdate starts a one-pass load during the update. The loop is expected to notice this in
    // the same pass, skip the draw, and show the loading screen instead.
    Passes(1);
    EXPECT_EQ(Count("Zonq.Update"), 1);
    EXPECT_EQ(Count("Zonq.Draw"), 0);
    EXPECT_EQ(Count("loadingScreen"), 1);
    EXPECT_EQ(Count("sleep8"), 1);
}

TEST_F(MainLoopTest, LeavingSwitchesModulesThroughTheSelector) {
    sScript.zonqLeaveAtUpdate = 3;
    sScript.zonqNext = Main::SelectGame::Launcher;
    loop.Start();
    Passes(2);
    EXPECT_EQ(Main::SelectGame::GetCurrentGame(), Main::SelectGame::Zonq);
    // Zonq named the Launcher on every update, but the switch waits for the update that returns
    // true.
    EXPECT_EQ(Main::SelectGame::GetNextGame(), Main::SelectGame::Launcher);
    sCalls.clear();
    Passes(1);

    // The switch happens after present and before social. The old module ends, the presentation is
    // rebuilt, and then the new module begins.
    const char* expected[] = {"Zonq.Update", "present", "Zonq.End", "releasePresentation", "setupPresentation",
                              "Launcher.Begin", "social"};
    int at = 0;
    for (const char* what : expected) {
        int found = IndexOf(what, at);
        // found >= at also fails on -1, so every entry must be present and in order.
        ASSERT_GE(found, at) << what;
        at = found;
    }
    EXPECT_EQ(Main::SelectGame::GetCurrentGame(), Main::SelectGame::Launcher);
    // After the switch the selector falls back to Zonq as the next module.
    EXPECT_EQ(Main::SelectGame::GetNextGame(), Main::SelectGame::Zonq) << "the one after falls back to Zonq";
    char recent[kLogRingEntries * kLogEntrySize];
    // The switch is expected to log a memory report, which the two substring checks look for in
    // the recent log.
    gLogManager->getRecentActivity(recent, sizeof recent);
    EXPECT_NE(std::string(recent).find("memory: "), std::string::npos) << recent;
    EXPECT_NE(std::string(recent).find(" allocs ("), std::string::npos) << recent;

    // The new module hears LoadComplete once, then updates; leaving without
    // naming a successor starts Zonq again.
    sScript.launcherLeaveAtUpdate = 2;
    sCalls.clear();
    // The Launcher leaves at its second update without naming a successor, so the loop begins Zonq
    // again at the end of the second pass.
    Passes(2);
    EXPECT_EQ(Count("Launcher.LoadComplete"), 1);
    EXPECT_EQ(Count("Launcher.Update"), 2);
    EXPECT_EQ(Count("Launcher.End"), 1);
    EXPECT_EQ(Count("Zonq.Begin"), 1);
    EXPECT_EQ(Main::SelectGame::GetCurrentGame(), Main::SelectGame::Zonq);
    // Zonq's update count is already 3. Without this reset, Zonq would leave again on its very
    // next update.
    sScript.zonqLeaveAtUpdate = -1;
    sCalls.clear();
    Passes(2);
    EXPECT_EQ(Count("Zonq.LoadComplete"), 1) << "a module begun again hears LoadComplete again";
}

TEST_F(MainLoopTest, RefusedFrameDrawsNothingAndDropsTheRequestToLeave) {
    // The leave rule fires from update 2 on, which here is the pass with the refused frame.
    sScript.zonqLeaveAtUpdate = 2;
    loop.Start();
    Passes(1);
    sCalls.clear();
    sScript.beginFrame = false;
    // The update still runs and asks to leave, but with no frame the loop draws nothing, presents
    // nothing and skips the switch.
    Passes(1);
    EXPECT_EQ(Count("Zonq.Update"), 1);
    EXPECT_EQ(Count("Zonq.Draw"), 0);
    EXPECT_EQ(Count("present"), 0);
    EXPECT_EQ(Count("social"), 0);
    EXPECT_EQ(Count("Zonq.End"), 0) << "no switch in a pass without a frame";
    sScript.beginFrame = true;
    Passes(1);
    // Update 3 still meets the leave rule, so the switch happens now. No successor was named, so
    // Zonq ends and begins again.
    EXPECT_EQ(Count("Zonq.End"), 1) << "the module asked again";
    EXPECT_EQ(Count("Zonq.Begin"), 1);
}

TEST_F(MainLoopTest, ModuleThatDeclinesRedrawKeepsThePreviousPicture) {
    loop.Start();
    sScript.redraw = false;
    // Zonq updates each pass but is never drawn. The off-screen pass is skipped, while present
    // still runs every pass.
    Passes(3);
    EXPECT_EQ(Count("Zonq.Update"), 3);
    EXPECT_EQ(Count("Zonq.Draw"), 0);
    EXPECT_EQ(Count("offscreen"), 0);
    EXPECT_EQ(Count("present"), 3) << "the display still gets the canvas every pass";
}

TEST_F(MainLoopTest, ShutdownEndsTheLoopBeforeAnythingElse) {
    loop.Start();
    sCalls.clear();
    sScript.shutdown = true;
    // With shutdown set, Pass returns false before making any host or module call, not even the
    // service update.
    EXPECT_FALSE(loop.Pass());
    EXPECT_TRUE(sCalls.empty());
}
