/*
 * Runs the kernel through Kernel_Begin and Kernel_End and checks what it leaves behind: the log
 * file under XDG_DATA_HOME and the application name, the nesting of Begin and End, the shutdown
 * code, the panic path with its box, assertions, message boxes, and a nested Kernel_Update from
 * inside the SDL event pump. testsupport records each box and answers with whatever SetBoxAnswer
 * set. CatchPanic runs a call and reports whether it panicked, so fatal paths can be checked
 * in-process; only the death tests let a panic end a child process.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "brisvel/kernel/Event.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Log.h"

using namespace brisvel;

namespace {

// Every test uses "velmorack" unless it passes another name, and the log folder takes that name.
KernelConfig Config(const char* name = "velmorack") {
    KernelConfig config;
    config.applicationName = name;
    return config;
}

// The folder the kernel logs into for the default name, under the current XDG_DATA_HOME.
std::string UserFolder() { return std::string(std::getenv("XDG_DATA_HOME")) + "/velmorack"; }

}  // namespace

TEST(Kernel, FirstRunCreatesTheFolderAndLogsIntoIt) {
    std::string folder = testsupport::MakeTempDir("fresh-account");
    std::string previous = std::getenv("XDG_DATA_HOME");
    // A chain of several missing directories: Begin has to create all of them for the log to land
    // there.
    setenv("XDG_DATA_HOME", (folder + "/not/yet/there").c_str(), 1);
    Kernel_Begin(Config());
    Kernel_Log("hello %d", 42);
    std::string path = Kernel_GetLogPath();
    Kernel_End();
    // Restored before any check runs, so a failure still leaves the environment as it was for
    // later tests.
    setenv("XDG_DATA_HOME", previous.c_str(), 1);

    EXPECT_EQ(path, folder + "/not/yet/there/velmorack/log.txt");
    std::string log = testsupport::ReadFile(path);
    // The flags line reports this build's configuration, expected here as RELEASE 1 with every
    // other flag 0.
    EXPECT_NE(log.find("kernel flags: DEBUG 0, TEST 0, RELEASE 1, DEVELOPMENT 0, PROFILE 0, TOOL 0\n"), std::string::npos);
    EXPECT_NE(log.find("hello 42\n"), std::string::npos);
    // Lines of the modules that stop after the log manager are still in the file.
    EXPECT_NE(log.find("memory: END:"), std::string::npos);
}

// Each Begin opens the log afresh, so the line from the earlier run is gone.
TEST(Kernel, LogFileIsTruncatedAtEachStart) {
    Kernel_Begin(Config());
    Kernel_Log("first run line");
    Kernel_End();
    Kernel_Begin(Config());
    Kernel_Log("second run line");
    Kernel_End();
    std::string log = testsupport::ReadFile(UserFolder() + "/log.txt");
    EXPECT_EQ(log.find("first run line"), std::string::npos);
    EXPECT_NE(log.find("second run line"), std::string::npos);
}

// Without a name there is no folder to log into, so Kernel_GetLogPath is empty, yet lines still
// reach the log manager.
TEST(Kernel, NoApplicationNameMeansNoLogFile) {
    Kernel_Begin(Config(nullptr));
    EXPECT_STREQ(Kernel_GetLogPath(), "");
    Kernel_Log("still reaches stdout");
    EXPECT_STREQ(gLogManager->getLastLog(), "still reaches stdout");
    Kernel_End();
}

// Begin and End are counted. The inner End leaves everything up, the outer End sets gDefaultLog
// back to null, and the extra End leaves it null.
TEST(Kernel, BeginAndEndNest) {
    Kernel_Begin(Config());
    Kernel_Begin(Config());
    Kernel_End();
    EXPECT_NE(gDefaultLog, nullptr) << "inner End keeps the modules up";
    Kernel_End();
    EXPECT_EQ(gDefaultLog, nullptr);
    Kernel_End();  // unmatched End is harmless
}

// Guards that no earlier test left the kernel running; Kernel_Log with no default log must return
// quietly.
TEST(Kernel, LogBeforeBeginDoesNothing) {
    ASSERT_EQ(gDefaultLog, nullptr);
    Kernel_Log("nobody hears this");
    SUCCEED();
}

// Kernel_Shutdown records the request and its code, and the kernel still needs its own Kernel_End.
TEST(Kernel, ShutdownKeepsItsCode) {
    Kernel_Begin(Config());
    EXPECT_FALSE(Kernel_HasShutdown());
    Kernel_Shutdown(3);
    EXPECT_TRUE(Kernel_HasShutdown());
    EXPECT_EQ(Kernel_GetExitCode(), 3);
    Kernel_End();
}

// The formatted message goes to three places: CatchPanic's message, one error box titled "Fatal
// error", and the log file as the title line followed by the message.
TEST(Kernel, PanicLogsShowsItsBoxAndHalts) {
    Kernel_Begin(Config());
    testsupport::ClearBoxes();
    std::string message;
    bool panicked = testsupport::CatchPanic([] { Kernel_Panic("resource: failed to load required file %s", "a.tga"); }, &message);
    EXPECT_TRUE(panicked);
    EXPECT_EQ(message, "resource: failed to load required file a.tga");
    ASSERT_EQ(testsupport::Boxes().size(), 1u);
    EXPECT_EQ(testsupport::Boxes()[0].title, "Fatal error");
    EXPECT_EQ(testsupport::Boxes()[0].text, "resource: failed to load required file a.tga");
    EXPECT_EQ(testsupport::Boxes()[0].kind, os::kMessageBoxError);
    std::string path = Kernel_GetLogPath();
    Kernel_End();
    std::string log = testsupport::ReadFile(path);
    EXPECT_NE(log.find("Fatal error\nresource: failed to load required file a.tga\n"), std::string::npos);
}

// The threadsafe style runs the child in a fresh run of the test binary. Any end other than a
// normal exit with status 0, a signal included, counts as the panic stopping the process.
TEST(KernelDeathTest, PanicStopsTheProcessWithFailure) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Kernel_Begin(Config());
            Kernel_Panic("boom %d", 7);
        },
        [](int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }, "");
}

// Returns 1 and shows no box when no debugger is present.
TEST(Kernel, AssertionWithoutDebuggerGoesOn) {
    Kernel_Begin(Config());
    testsupport::ClearBoxes();
    EXPECT_EQ(Kernel_FailAssertion("x > 0", "a.cpp", 12), 1);
    EXPECT_TRUE(testsupport::Boxes().empty());
    Kernel_End();
}

// Boxes work without a kernel. A No answer makes the confirmation false and Yes makes it true. All
// three boxes are recorded: the message as information and the confirmations as yes/no.
TEST(Kernel, MessageAndConfirmationBoxes) {
    testsupport::ClearBoxes();
    Kernel_DisplayMessage("Velmorack", "hello");
    testsupport::SetBoxAnswer(os::kAnswerNo);
    EXPECT_FALSE(Kernel_DisplayConfirmation("Q", "sure?"));
    testsupport::SetBoxAnswer(os::kAnswerYes);
    EXPECT_TRUE(Kernel_DisplayConfirmation("Q", "sure?"));
    ASSERT_EQ(testsupport::Boxes().size(), 3u);
    EXPECT_EQ(testsupport::Boxes()[0].kind, os::kMessageBoxInformation);
    EXPECT_EQ(testsupport::Boxes()[1].kind, os::kMessageBoxYesNo);
    // Set back to Ok so later boxes get the usual answer.
    testsupport::SetBoxAnswer(os::kAnswerOk);
}

namespace {
// Counts entries into the hook, which tells a single nested panic apart from a recursive one.
int sPanickingBoxes = 0;
// A box that itself fails fatally, as one would whose allocation runs out.
os::MessageBoxAnswer PanickingBox(const char*, const char*, os::MessageBoxKind) {
    ++sPanickingBoxes;
    Kernel_Panic("out of memory!  requesting %d bytes", 64);
    return os::kAnswerOk;
}
}  // namespace

// The first panic's box hook panics again. The hook is entered only once, so the inner panic halts
// without showing another box. After the scope, boxes are recorded again, and the next panic takes
// the whole path, its one box included.
TEST(Kernel, AFatalErrorInsideThePanicPathHaltsInsteadOfRecursing) {
    Kernel_Begin(Config());
    sPanickingBoxes = 0;
    {
        testsupport::UnrecordedBoxes unrecorded;
        os::SetMessageBoxHook(PanickingBox);
        EXPECT_TRUE(testsupport::CatchPanic([] { Kernel_Panic("first %d", 1); }));
    }
    EXPECT_EQ(sPanickingBoxes, 1);
    // The next fatal error takes the whole path again, box included.
    testsupport::ClearBoxes();
    EXPECT_TRUE(testsupport::CatchPanic([] { Kernel_Panic("second"); }));
    ASSERT_EQ(testsupport::Boxes().size(), 1u);
    EXPECT_EQ(testsupport::Boxes()[0].text, "second");
    Kernel_End();
}

namespace {
// Answers the first quit request by queueing another and updating the kernel from
// inside the event pump, as a modal box's own message loop would.
struct ReentrantQuit : SystemEventDelegate {
    // depth is the current nesting of requestQuit and deepest is its maximum; a deepest of 1 means
    // the call never ran inside itself.
    int calls = 0, depth = 0, deepest = 0;
    void requestQuit() override {
        ++calls;
        deepest = std::max(deepest, ++depth);
        // Only the first call queues another quit and updates, so the chain stops after two
        // requests.
        if (calls == 1) {
            SDL_Event again;
            SDL_zero(again);
            again.type = SDL_QUIT;
            SDL_PushEvent(&again);
            Kernel_Update();
        }
        --depth;
    }
};
}  // namespace

// The nested Kernel_Update must not pump the queue again, because that would deliver the second
// quit inside the first and push deepest to 2.
TEST(Kernel, AnUpdateFromInsideTheEventPumpDoesNotPumpAgain) {
    ReentrantQuit delegate;
    KernelConfig config = Config();
    config.systemDelegate = &delegate;
    Kernel_Begin(config);
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    // SDL_PushEvent returns 1 when the event is queued.
    ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
    // The queued second request is taken by an outer pump (this one or, when the
    // first took over a millisecond, the next).
    for (int i = 0; i < 10 && delegate.calls < 2; ++i) Kernel_Update();
    EXPECT_EQ(delegate.calls, 2);
    EXPECT_EQ(delegate.deepest, 1);
    Kernel_End();
}
