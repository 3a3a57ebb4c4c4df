/*
 * Tests for CommandLine, which splits a text line or an argv array into arguments and lets callers
 * take named options out of that list. Options match without regard to case, in either the "-name
 * value" form or the "-name=value" form. Any text left over can be rebuilt into one string with
 * convertToString. Input that does not fit the fixed buffer, or a value too long for the caller's
 * array, raises a panic from the string copy rather than being cut short. Each test builds its own
 * command lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "brisvel/file/CommandLine.h"

using namespace brisvel;

namespace {

// The buffer is kCommandLineBufferSize, the same bound the overflow test checks against.
std::string Joined(const CommandLine& c) {
    char out[kCommandLineBufferSize];
    c.convertToString(out, sizeof(out));
    return out;
}

}  // namespace

TEST(CommandLine, OptionsAreEatenInBothForms) {
    // Both the spaced and the '=' forms are tried, and the second writes the option name in upper
    // case.
    for (const char* text : {"game -resourceDir /srv/data -fast", "game -RESOURCEDIR=/srv/data -fast"}) {
        CommandLine c(text);
        char dir[64];
        ASSERT_TRUE(c.eatString(dir, sizeof(dir), "resourceDir")) << text;
        EXPECT_STREQ(dir, "/srv/data");
        EXPECT_EQ(Joined(c), "game -fast");
        // An option that has been eaten is gone from the list, so a second lookup fails.
        EXPECT_FALSE(c.eatString(dir, sizeof(dir), "resourceDir"));
        EXPECT_TRUE(c.eatSwitch("FAST"));
        EXPECT_EQ(Joined(c), "game");
    }
}

TEST(CommandLine, ValuesAndTheirEdges) {
    CommandLine c("-names x -name");
    char value[16];
    EXPECT_FALSE(c.eatString(value, sizeof(value), "name"));  // -names is another option; -name has no value
    // Failed lookups remove nothing: all three arguments remain.
    EXPECT_EQ(c.getNumArgs(), 3);

    CommandLine b("-fast=maybe -slow=YES -n 42 -f=2.5");
    bool flag = false;
    // "maybe" is not a bool, so this returns false, yet the option is still removed, as the final
    // count of 0 shows.
    EXPECT_FALSE(b.eatBool(&flag, "fast"));
    EXPECT_TRUE(b.eatBool(&flag, "slow"));
    EXPECT_TRUE(flag);
    int n = 0;
    EXPECT_TRUE(b.eatInt(&n, "n"));
    EXPECT_EQ(n, 42);
    float f = 0;
    EXPECT_TRUE(b.eatFloat(&f, "f"));
    EXPECT_FLOAT_EQ(f, 2.5f);
    EXPECT_EQ(b.getNumArgs(), 0);  // all used up, -fast=maybe included

    CommandLine small("-dir=/a/long/path");
    char tiny[4];
    std::string message;
    // A value longer than the destination array panics instead of being cut short.
    EXPECT_TRUE(testsupport::CatchPanic([&] { small.eatString(tiny, sizeof(tiny), "dir"); }, &message));
    EXPECT_NE(message.find("string: failed to copy string"), std::string::npos);
}

TEST(CommandLine, SplittingBuildingAndCopying) {
    CommandLine c;
    // Spaces, tabs, CR and LF all separate arguments, and a run of them makes no empty arguments.
    c.set("a  b\tc\r\nd");
    EXPECT_EQ(c.getNumArgs(), 4);
    EXPECT_STREQ(c.getArgAt(3), "d");

    const char* argv[] = {"prog", "-x", "1"};
    CommandLine fromArgs(3, argv);
    EXPECT_EQ(Joined(fromArgs), "prog -x 1");
    fromArgs.addArg("tail");
    fromArgs.addArgf("-n=%d", 7);
    EXPECT_EQ(Joined(fromArgs), "prog -x 1 tail -n=7");

    // The copy keeps its own arguments after the source is cleared.
    CommandLine copy(fromArgs);
    fromArgs.clear();
    EXPECT_EQ(Joined(copy), "prog -x 1 tail -n=7");
    int n = 0;
    EXPECT_TRUE(copy.eatInt(&n, "n"));
    EXPECT_EQ(n, 7);
    copy.eatArgs(-5, 100);  // clipped to the list
    EXPECT_EQ(copy.getNumArgs(), 0);
}

TEST(CommandLine, OverflowStopsTheProgram) {
    // 600 characters do not fit the buffer, so the constructor panics.
    std::string longText(600, 'a');
    std::string message;
    EXPECT_TRUE(testsupport::CatchPanic([&] { CommandLine c(longText.c_str()); }, &message));
    EXPECT_NE(message.find("string: failed to copy string"), std::string::npos);

    std::string half(300, 'b');
    const char* argv[] = {half.c_str(), half.c_str()};
    // Each argument alone is 300 characters, but together they overflow.
    EXPECT_TRUE(testsupport::CatchPanic([&] { CommandLine c(2, argv); }));

    CommandLine c("x");
    EXPECT_TRUE(testsupport::CatchPanic([&] {
        for (int i = 0; i < 100; ++i) c.addArg(half.substr(0, 10).c_str());
    }));
    // The panic comes before the length passes the buffer, which keeps room for the terminator.
    EXPECT_LE(c.getBufLen(), kCommandLineBufferSize - 1);
}
