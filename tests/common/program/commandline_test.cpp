/*
 * Checks command-line parsing against a table: for each line, the returned status, the screen
 * type, the window size, and the texts of the message boxes recorded by the test support, every
 * box titled "Velmorack". With no arguments the result is fake fullscreen at 1280 x 720, and
 * keywords are matched case-sensitively with the last screen keyword winning. A bad width or
 * height is still stored and each is reported, while a resolution lacking two values reports the
 * missing message and keeps the default size. Run is checked to return 1 with the parser's single
 * box when an argument is unknown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Program.h"
#include "TestSupport.h"

namespace {

// One expected outcome: status 0 when nothing is reported and 1 otherwise, with the box texts in
// the order they are shown.
struct Case {
    const char* commandLine;
    int status;
    int screenType;
    int width, height;
    std::vector<std::string> boxes;
};

}  // namespace

TEST(CommandLine, Table) {
    // Shared by every case where resolution is followed by fewer than two values.
    const std::string missing = "Error: missing resolution argument, width and height required";
    const Case cases[] = {
        {"", 0, Program::kScreenFakeFullscreen, 1280, 720, {}},
        {"   ", 0, Program::kScreenFakeFullscreen, 1280, 720, {}},
        {"windowed", 0, Program::kScreenWindowed, 1280, 720, {}},
        {"fullscreen", 0, Program::kScreenFullscreen, 1280, 720, {}},
        {"windowed  fakefullscreen", 0, Program::kScreenFakeFullscreen, 1280, 720, {}},
        {"windowed resolution 800 600", 0, Program::kScreenWindowed, 800, 600, {}},
        {"resolution 0 600", 1, Program::kScreenFakeFullscreen, 0, 600, {"Error: resolution width invalid"}},
        {"resolution -5 0", 1, Program::kScreenFakeFullscreen, -5, 0,
         {"Error: resolution width invalid", "Error: resolution height invalid"}},
        {"resolution abc 600", 1, Program::kScreenFakeFullscreen, 0, 600, {"Error: resolution width invalid"}},
        {"resolution 800", 1, Program::kScreenFakeFullscreen, 1280, 720, {missing}},
        {"resolution", 1, Program::kScreenFakeFullscreen, 1280, 720, {missing}},
        // Bad tokens are each reported; a missing resolution stops at once.
        {"bogus windowed other resolution 800", 1, Program::kScreenWindowed, 1280, 720,
         {"Error: Invalid argument \"bogus\"", "Error: Invalid argument \"other\"", missing}},
        {"windowed nope", 1, Program::kScreenWindowed, 1280, 720, {"Error: Invalid argument \"nope\""}},
        {"Windowed", 1, Program::kScreenFakeFullscreen, 1280, 720, {"Error: Invalid argument \"Windowed\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("command line: '") + c.commandLine + "'");
        // Boxes are cleared before each parse, so only this line's messages are compared.
        testsupport::ClearBoxes();
        // A fresh options object per case, so the 1280 x 720 fake fullscreen defaults come from
        // its construction.
        Program::CommandLine options;
        EXPECT_EQ(Program::ParseCommandLine(c.commandLine, &options), c.status);
        EXPECT_EQ(options.screenType, c.screenType);
        EXPECT_EQ(options.windowWidth, c.width);
        EXPECT_EQ(options.windowHeight, c.height);
        std::vector<std::string> texts;
        for (const testsupport::RecordedBox& box : testsupport::Boxes()) {
            EXPECT_EQ(box.title, "Velmorack");
            texts.push_back(box.text);
        }
        EXPECT_EQ(texts, c.boxes);
    }
}

// On an unknown argument Run returns 1, and the parser's box is the only one shown.
TEST(CommandLine, RunStopsBeforeStartingOnBadArguments) {
    testsupport::ClearBoxes();
    EXPECT_EQ(Program::Run("windowed bogus"), 1);
    ASSERT_EQ(testsupport::Boxes().size(), 1u);
    EXPECT_EQ(testsupport::Boxes()[0].text, "Error: Invalid argument \"bogus\"");
}
