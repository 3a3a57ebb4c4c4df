// Message boxes of a headless run (CI set, SDL's dummy video driver, or no
// display at all): the box writes its title and text to stderr and answers
// with its first button at once, without asking SDL to show anything.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/os/Os.h"

namespace {

// Sets or removes environment variables; the old values are back at the end.
class Environment {
public:
    Environment() = default;
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    ~Environment() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->had)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
    }

    // A null value removes the variable.
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved.push_back(Saved{name, old != nullptr, old ? old : ""});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    struct Saved {
        std::string name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved;
};

struct Headless {
    const char* name;
    const char* ci;
    const char* videoDriver;
    const char* display;
    const char* waylandDisplay;
};

// A display that names no server: if a box ever went to SDL here, SDL would
// fail at once rather than wait for a click.
const char kNoServer[] = ":velmorack-none";

const Headless kHeadlessRuns[] = {
    {"CI set beside a display", "true", nullptr, kNoServer, nullptr},
    {"dummy video driver beside a display", nullptr, "dummy", kNoServer, nullptr},
    {"no display", nullptr, nullptr, nullptr, nullptr},
    {"empty display names", nullptr, nullptr, "", ""},
};

struct Box {
    os::MessageBoxKind kind;
    os::MessageBoxAnswer firstAnswer;
};

const Box kBoxes[] = {
    {os::kMessageBoxInformation, os::kAnswerOk},
    {os::kMessageBoxError, os::kAnswerOk},
    {os::kMessageBoxYesNo, os::kAnswerYes},
    {os::kMessageBoxAbortRetryIgnore, os::kAnswerAbort},
};

}  // namespace

TEST(HeadlessMessageBox, WritesToStderrAndAnswersTheFirstButton) {
    testsupport::ClearBoxes();
    for (const Headless& run : kHeadlessRuns) {
        SCOPED_TRACE(run.name);
        Environment environment;
        environment.set("CI", run.ci);
        environment.set("SDL_VIDEODRIVER", run.videoDriver);
        environment.set("DISPLAY", run.display);
        environment.set("WAYLAND_DISPLAY", run.waylandDisplay);
        testsupport::UnrecordedBoxes unrecorded;
        for (const Box& box : kBoxes) {
            SCOPED_TRACE(int(box.kind));
            const std::string text = "Box " + std::to_string(int(box.kind)) + " of a run without a screen";
            SDL_ClearError();
            ::testing::internal::CaptureStderr();
            const os::MessageBoxAnswer answer = os::ShowMessageBox("Velmorack", text.c_str(), box.kind);
            const std::string written = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(answer, box.firstAnswer);
            EXPECT_NE(written.find("Velmorack"), std::string::npos) << written;
            EXPECT_NE(written.find(text), std::string::npos) << written;
            EXPECT_EQ(written.find('\n'), written.size() - 1) << "one line: " << written;
            EXPECT_STREQ(SDL_GetError(), "") << "SDL was asked to show the box";
        }
    }
    EXPECT_TRUE(testsupport::Boxes().empty()) << "the recording hook was off";

    // The hook is back: the next box is recorded and nothing is written.
    ::testing::internal::CaptureStderr();
    os::ShowMessageBox("Velmorack", "recorded", os::kMessageBoxInformation);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(testsupport::Boxes().size(), 1u);
    EXPECT_EQ(testsupport::Boxes()[0].text, "recorded");
    testsupport::ClearBoxes();
}
