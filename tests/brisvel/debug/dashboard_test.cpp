// The dashboard list: registration and replacement by type, activation and its
// notices, the per-frame calls, drawing with and without a current scene, and
// the resource system's hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "RecordingCanvas.h"
#include "brisvel/debug/Debug.h"
#include "brisvel/debug/DebugDashboards.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Log.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/resource/ResourceTestData.h"

using namespace brisvel;
using namespace debugtest;

namespace {

// Everything the probes were told, in order ("A activate", "B deleted", ...).
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class Probe : public DebugDashboard {
public:
    Probe(const char* name, DebugDashboardType type) : DebugDashboard(type), name(name) {}
    ~Probe() override { Log().push_back(name + " deleted"); }
    void beginFrame() override { Log().push_back(name + " begin"); }
    void endFrame() override { Log().push_back(name + " end"); }
    void update(float t) override { Log().push_back(name + " update " + std::to_string(int(t * 1000))); }
    void drawWorld() override { Log().push_back(name + " world"); }
    void drawScreen() override {
        Log().push_back(name + " screen" + (Debug_GetCanvas()->isSceneCurrent() ? " in scene" : " no scene"));
    }
    void notifyDidActivate() override { Log().push_back(name + " activate"); }
    void notifyWillDeactivate() override { Log().push_back(name + " deactivate"); }
    std::string name;
};

class Dashboards : public testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        Kernel_Begin(KernelConfig());
        Debug_Begin();
    }
    void TearDown() override {
        Debug_End();
        Kernel_End();
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int i = 0; i < Debug_GetNumDashboards(); ++i)
            names.push_back(static_cast<Probe*>(Debug_GetDashboardAt(i))->name);
        return names;
    }
    static std::vector<std::string> TakeLog() {
        std::vector<std::string> log = Log();
        Log().clear();
        return log;
    }
};

typedef std::vector<std::string> Strings;

}  // namespace

TEST_F(Dashboards, RegistrationReplacesEarlierDashboardsOfTheSameTypeAndDeletesThem) {
    Probe* a = new Probe("A", kDebugDashboardRender);
    Probe* b = new Probe("B", kDebugDashboardResource);
    Probe* c = new Probe("C", kDebugDashboardRender);
    Debug_AddAndPassOwnershipOfDashboard(a);
    Debug_AddAndPassOwnershipOfDashboard(b);
    EXPECT_EQ(Names(), (Strings{"A", "B"}));
    EXPECT_EQ(Debug_GetDashboardByType(kDebugDashboardRender), a);

    // A second render dashboard takes the first one's place: the count stays.
    Debug_AddAndPassOwnershipOfDashboard(c);
    EXPECT_EQ(Names(), (Strings{"B", "C"}));
    EXPECT_EQ(Debug_GetDashboardByType(kDebugDashboardRender), c);
    EXPECT_EQ(TakeLog(), (Strings{"A deleted"}));

    // Several of one type: each gap is filled by the last element, which is
    // examined in turn, so all of them go.
    Debug_AddAndPassOwnershipOfDashboard(new Probe("D", kDebugDashboardMemory));
    Debug_AddAndPassOwnershipOfDashboard(new Probe("E", kDebugDashboardConsole));
    EXPECT_EQ(Names(), (Strings{"B", "C", "D", "E"}));
    Debug_AddAndPassOwnershipOfDashboard(new Probe("F", kDebugDashboardRender));
    EXPECT_EQ(Names(), (Strings{"B", "E", "D", "F"}));
    EXPECT_EQ(TakeLog(), (Strings{"C deleted"}));

    // Adding a dashboard the list already owns leaves it alone.
    Debug_AddAndPassOwnershipOfDashboard(Debug_GetDashboardAt(0));
    EXPECT_EQ(Names(), (Strings{"B", "E", "D", "F"}));
    EXPECT_TRUE(TakeLog().empty());

    // Queries.
    EXPECT_EQ(Debug_GetDashboardIndex(Debug_GetDashboardAt(2)), 2);
    Probe outside("X", kDebugDashboardProfiler);
    EXPECT_EQ(Debug_GetDashboardIndex(&outside), -1);
    EXPECT_EQ(Debug_GetDashboardIndex(nullptr), -1);
    EXPECT_EQ(Debug_GetDashboardAt(4), nullptr);
    EXPECT_EQ(Debug_GetDashboardAt(-1), nullptr);
    EXPECT_EQ(Debug_GetDashboardByType(kDebugDashboardProfiler), nullptr);

    Debug_AddAndPassOwnershipOfDashboard(nullptr);
    EXPECT_STREQ(gLogManager->getLastLog(), "debug: cannot add a null dashboard");
    EXPECT_EQ(Debug_GetNumDashboards(), 4);
}

TEST_F(Dashboards, ReplacingTheActiveDashboardDeactivatesItBeforeDeletingIt) {
    Probe* a = new Probe("A", kDebugDashboardConsole);
    Debug_AddAndPassOwnershipOfDashboard(a);
    Debug_SetActiveDashboard(a);
    TakeLog();
    Debug_AddAndPassOwnershipOfDashboard(new Probe("B", kDebugDashboardConsole));
    EXPECT_EQ(TakeLog(), (Strings{"A deactivate", "A deleted"}));
    EXPECT_EQ(Debug_GetActiveDashboard(), nullptr);
    // Nothing is left pointing at the deleted dashboard.
    Debug_DrawScreen();
    Debug_DrawWorld();
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(Dashboards, ActivationNotifiesOnlyOnChangeAndOnlyRegisteredDashboards) {
    Probe* a = new Probe("A", kDebugDashboardRender);
    Probe* b = new Probe("B", kDebugDashboardMemory);
    Debug_AddAndPassOwnershipOfDashboard(a);
    Debug_AddAndPassOwnershipOfDashboard(b);

    Debug_SetActiveDashboard(a);
    Debug_SetActiveDashboard(a);  // no change, no notice
    Debug_SetActiveDashboard(b);
    Debug_SetActiveDashboard(nullptr);
    Debug_SetActiveDashboard(nullptr);
    EXPECT_EQ(TakeLog(), (Strings{"A activate", "A deactivate", "B activate", "B deactivate"}));

    Probe outside("X", kDebugDashboardProfiler);
    Debug_SetActiveDashboard(b);
    TakeLog();
    Debug_SetActiveDashboard(&outside);
    EXPECT_EQ(Debug_GetActiveDashboard(), b);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_STREQ(gLogManager->getLastLog(), "debug: cannot activate a dashboard that is not registered");
}

TEST_F(Dashboards, FrameCallsReachEveryDashboardAndDrawingOnlyTheActiveOne) {
    RecordingCanvas canvas;
    Probe* a = new Probe("A", kDebugDashboardRender);
    Probe* b = new Probe("B", kDebugDashboardMemory);
    Debug_AddAndPassOwnershipOfDashboard(a);
    Debug_AddAndPassOwnershipOfDashboard(b);

    // Nothing active: updates reach both, nothing draws.
    Debug_BeginFrame();
    Debug_Update(0.016f);
    Debug_DrawWorld();
    Debug_DrawScreen();
    Debug_EndFrame();
    EXPECT_EQ(TakeLog(), (Strings{"A begin", "B begin", "A update 16", "B update 16", "A end", "B end"}));
    EXPECT_TRUE(canvas.events.empty());

    Debug_SetActiveDashboard(b);
    TakeLog();
    Debug_Update(0.5f);
    Debug_DrawWorld();
    // Without a current scene the layer opens one of its own around the page.
    Debug_DrawScreen();
    EXPECT_EQ(TakeLog(), (Strings{"A update 500", "B update 500", "B world", "B screen in scene"}));
    EXPECT_EQ(canvas.events, (Strings{"begin scene", "end scene"}));

    // With a current scene the page draws into it.
    canvas.reset();
    canvas.sceneCurrent = true;
    Debug_DrawScreen();
    EXPECT_EQ(TakeLog(), (Strings{"B screen in scene"}));
    EXPECT_TRUE(canvas.events.empty());

    // Without a render device there is nowhere to draw.
    canvas.sceneCurrent = false;
    canvas.width = 0;
    Debug_DrawScreen();
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(Dashboards, EndDeletesEveryDashboardAndClearsTheActiveOne) {
    Debug_End();  // empty list: only the state is cleared
    EXPECT_EQ(Debug_GetNumDashboards(), 0);
    Debug_Begin();

    Probe* a = new Probe("A", kDebugDashboardRender);
    Debug_AddAndPassOwnershipOfDashboard(a);
    Debug_AddAndPassOwnershipOfDashboard(new Probe("B", kDebugDashboardMemory));
    Debug_SetActiveDashboard(a);
    TakeLog();
    Debug_End();
    Strings log = TakeLog();
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (Strings{"A deleted", "B deleted"}));
    EXPECT_EQ(Debug_GetNumDashboards(), 0);
    EXPECT_EQ(Debug_GetActiveDashboard(), nullptr);
    Debug_Begin();
}

TEST_F(Dashboards, ResourceSystemRegistersItsDashboardWhileTheLayerRuns) {
    resourcetest::TocDir root;
    root.files = {"x.tst"};
    std::string folder = resourcetest::MakeDataFolder("debug", root);
    ResourceConfig config;
    std::strcpy(config.baseDirectory, folder.c_str());

    Resource_Begin(config);
    DebugDashboard* first = Debug_GetDashboardByType(kDebugDashboardResource);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<ResourceDashboard*>(first), nullptr);
    Resource_End();

    // A second start replaces the page; the count stays one.
    Resource_Begin(config);
    EXPECT_EQ(Debug_GetNumDashboards(), 1);
    Resource_End();

    // Once the layer has ended, the resource system no longer calls into it.
    Debug_End();
    Resource_Begin(config);
    EXPECT_EQ(Debug_GetNumDashboards(), 0);
    Resource_End();
    Debug_Begin();
}
