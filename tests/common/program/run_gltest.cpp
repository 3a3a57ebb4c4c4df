// A whole run of the program on the Xvfb screen: command line, start-up, a
// scripted boot module that stops the kernel with an exit code of its own, and
// the shutdown, with what the run leaves in log.txt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Program.h"
#include "SelectGame.h"
#include "TestSupport.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/window/Window.h"

using namespace brisvel;

namespace {

std::vector<std::string> sCalls;
int sUpdates = 0;

void Begin() { sCalls.push_back(Window_GetMainWindow() ? "begin with window" : "begin without window"); }
void End() { sCalls.push_back("end"); }
void LoadComplete() { sCalls.push_back("loaded"); }
bool Update() {
    if (++sUpdates == 3) Kernel_Shutdown(5);
    return false;
}

// The position of a line holding the text, npos when none does.
size_t Find(const std::string& log, const std::string& text) { return log.find(text); }

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!workingDirectory.HasData()) GTEST_SKIP() << "no generated data at " << testsupport::DataDir();
        Main::SelectGame::Reset();
        Main::SelectGame::Module scripted = {};
        scripted.begin = Begin;
        scripted.end = End;
        scripted.update = Update;
        scripted.loadComplete = LoadComplete;
        saved = Main::SelectGame::SetModule(Main::SelectGame::Zonq, scripted);
        replaced = true;
        sCalls.clear();
        sUpdates = 0;
    }
    void TearDown() override {
        if (!replaced) return;
        Main::SelectGame::SetModule(Main::SelectGame::Zonq, saved);
        Main::SelectGame::Reset();
    }

    testsupport::DataWorkingDirectory workingDirectory;
    bool replaced = false;
    Main::SelectGame::Module saved = {};
};

TEST_F(ProgramRun, TheModulesExitCodeEndsTheRunInOrder) {
    testsupport::ClearBoxes();
    EXPECT_EQ(Program::Run("windowed resolution 640 360"), 5);
    EXPECT_TRUE(testsupport::Boxes().empty());
    EXPECT_EQ(sUpdates, 3);
    EXPECT_EQ(sCalls, (std::vector<std::string>{"begin with window", "loaded", "end"}));
    EXPECT_EQ(Window_GetMainWindow(), nullptr);

    // The whole run is in the per-user log, up to the kernel's own last lines:
    // the summary after the resources end, then the memory module's end.
    std::string log = testsupport::ReadFile(std::string(std::getenv("XDG_DATA_HOME")) + "/velmorack/log.txt");
    size_t flags = Find(log, "kernel flags: DEBUG 0, TEST 0, RELEASE 1");
    size_t summary = Find(log, "\nmemory: ");
    size_t end = Find(log, "\nmemory: END: ");
    ASSERT_NE(flags, std::string::npos) << log;
    ASSERT_NE(summary, std::string::npos) << log;
    ASSERT_NE(end, std::string::npos) << log;
    EXPECT_LT(flags, summary);
    EXPECT_LT(summary, end);
    EXPECT_NE(log.find(" allocs (", summary), std::string::npos);
    EXPECT_EQ(log.back(), '\n');

    // A second run starts a new log.
    sCalls.clear();
    sUpdates = 0;
    Main::SelectGame::Reset();
    EXPECT_EQ(Program::Run("windowed resolution 640 360"), 5);
    std::string second = testsupport::ReadFile(std::string(std::getenv("XDG_DATA_HOME")) + "/velmorack/log.txt");
    EXPECT_EQ(second.find("kernel flags"), second.rfind("kernel flags"));
}

}  // namespace
