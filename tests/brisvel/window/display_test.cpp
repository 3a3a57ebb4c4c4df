// Display modes: listing, the closest mode, and modes as text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brisvel/window/Display.h"

using namespace brisvel;

namespace {

// The modes the fake source reports. Each test fills the list and the fixture empties it
// afterwards.
std::vector<DisplayMode> sModes;

// Copies at most max modes from sModes into out and returns how many it copied.
int ModeSource(DisplayMode* out, int max) {
    int n = 0;
    for (const DisplayMode& m : sModes) {
        if (n == max) break;
        out[n++] = m;
    }
    return n;
}

// Builds a mode from size, depth, rate and flags, with the fifth field left at 0.
DisplayMode Mode(int w, int h, int bits = 32, int rate = 60, DisplayModeFlags flags = 0) {
    return DisplayMode{w, h, bits, rate, 0, flags};
}

class Modes : public ::testing::Test {
protected:
    // Makes the display list sModes during each test. TearDown removes the source and empties the
    // list, so later tests do not see it.
    void SetUp() override { Display_SetModeSource(ModeSource); }
    void TearDown() override {
        Display_SetModeSource(nullptr);
        sModes.clear();
    }
    // Lists the supported modes for the given flags and turns each into text, so the expectations
    // compare strings.
    std::vector<std::string> Listed(DisplayModeFlags flags) {
        FlexArray<DisplayMode> out;
        Display_GetMainDisplay()->getSupportedModes(&out, flags);
        std::vector<std::string> names;
        for (const DisplayMode& m : out) {
            char text[64];
            Display_DescribeMode(text, sizeof(text), m);
            names.push_back(text);
        }
        return names;
    }
    std::string Closest(const DisplayMode& wanted) {
        DisplayMode out{};
        if (!Display_GetMainDisplay()->getClosestMode(&out, wanted)) return "none";
        char text[64];
        Display_DescribeMode(text, sizeof(text), out);
        return text;
    }
};

using Names = std::vector<std::string>;

TEST_F(Modes, ListsSortedWithoutRepeatsOrEightBitModes) {
    sModes = {Mode(1280, 720, 32, 75), Mode(800, 600, 8, 60), Mode(1024, 768, 16, 60),
              Mode(1280, 720, 32, 60), Mode(1024, 768, 32, 60), Mode(640, 480, 32, 60)};
    // Without flags, modes of one size count once whatever their depth or rate, and the list runs
    // from small to large. The 8-bit 800x600 is left out. The depth flag keeps both 1024x768
    // depths, and the rate flag keeps both 1280x720 rates.
    EXPECT_EQ(Listed(0), (Names{"640x480", "1024x768", "1280x720"}));
    EXPECT_EQ(Listed(kDisplayModeHasBitsPerPixel), (Names{"640x480x32", "1024x768x16", "1024x768x32", "1280x720x32"}));
    EXPECT_EQ(Listed(kDisplayModeHasRefreshRate), (Names{"640x480 @ 60Hz", "1024x768 @ 60Hz", "1280x720 @ 60Hz", "1280x720 @ 75Hz"}));
    sModes = {Mode(800, 600, 8, 60)};
    FlexArray<DisplayMode> out;
    // A list with only 8-bit modes leaves nothing, so getSupportedModes reports false.
    EXPECT_FALSE(Display_GetMainDisplay()->getSupportedModes(&out, 0));
}

TEST_F(Modes, ClosestModeHoldsTheWantedSizeOrComesNearest) {
    sModes = {Mode(800, 600), Mode(1024, 768), Mode(1280, 720)};
    // 1024x768 is the smallest mode that holds 1000x700. No mode holds 2000x2000, so the largest
    // comes back, and 100x100 gets the smallest.
    EXPECT_EQ(Closest(Mode(1000, 700)), "1024x768");
    EXPECT_EQ(Closest(Mode(2000, 2000)), "1280x720");
    EXPECT_EQ(Closest(Mode(800, 600)), "800x600");
    EXPECT_EQ(Closest(Mode(100, 100)), "800x600");
    // As wide but lower is the smaller fit.
    sModes = {Mode(1280, 1024), Mode(1280, 720)};
    // Both modes hold 1200x700, and 1280x720 is the smaller of the two.
    EXPECT_EQ(Closest(Mode(1200, 700)), "1280x720");
    sModes.clear();
    EXPECT_EQ(Closest(Mode(640, 480)), "none");
}

TEST_F(Modes, UnknownRateFallsBackToAnyRateAndDepth) {
    sModes = {Mode(1024, 768, 32, 60), Mode(1280, 720, 32, 60), Mode(1280, 720, 32, 75)};
    EXPECT_EQ(Closest(Mode(1280, 720, 32, 75, 3)), "1280x720x32 @ 75Hz");
    // No 144 Hz mode exists, so only the size is matched, and the result is described without
    // depth or rate.
    EXPECT_EQ(Closest(Mode(1280, 720, 32, 144, 3)), "1280x720");
    EXPECT_EQ(Closest(Mode(1024, 768, 24, 60, 1)), "1024x768");
    EXPECT_TRUE(Display_GetMainDisplay()->supportsMode(Mode(1280, 720, 32, 75, 2)));
    EXPECT_FALSE(Display_GetMainDisplay()->supportsMode(Mode(1280, 720, 32, 144, 2)));
    // With flags 0 the depth 0 and the rate 144 are not compared, so the size alone decides.
    EXPECT_TRUE(Display_GetMainDisplay()->supportsMode(Mode(1280, 720, 0, 144, 0)));
    EXPECT_FALSE(Display_GetMainDisplay()->supportsMode(Mode(1920, 1080)));
}

TEST(DisplayText, ParseModes) {
    struct Case {
        const char* text;
        bool ok;
        int width, height, bits, rate;
        DisplayModeFlags flags;
    };
    const Case cases[] = {
        {"1280 x 720", true, 1280, 720, -1, -1, 0},
        {"1280x720x32 @ 60Hz", true, 1280, 720, 32, 60, 3},
        {"  1920 x 1080 x 16  ", true, 1920, 1080, 16, -1, 1},
        {"1280x720 @ 60Hz", true, 1280, 720, -1, -1, 0},
        {"32x32", false, 0, 0, 0, 0, 0},
        {"640x63", false, 0, 0, 0, 0, 0},
        {"1280", false, 0, 0, 0, 0, 0},
        {"wide", false, 0, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Every field starts at -1 and the flags at 99, so the test can see that a failed parse
        // leaves the mode as it was.
        DisplayMode m{-1, -1, -1, -1, 0, 99};
        ASSERT_EQ(Display_ParseMode(&m, c.text), c.ok);
        if (!c.ok) {
            EXPECT_EQ(m.flags, 99u);  // untouched
            continue;
        }
        EXPECT_EQ(m.width, c.width);
        EXPECT_EQ(m.height, c.height);
        EXPECT_EQ(m.bitsPerPixel, c.bits);
        EXPECT_EQ(m.refreshRate, c.rate);
        EXPECT_EQ(m.flags, c.flags);
    }
    DisplayMode m{};
    EXPECT_FALSE(Display_ParseMode(&m, nullptr));
}

TEST(DisplayText, DescribeModesByFlags) {
    const char* expected[] = {"1280x720", "1280x720x32", "1280x720 @ 60Hz", "1280x720x32 @ 60Hz"};
    // The low flag bit adds the depth and the next bit adds the rate, which gives the four forms
    // in order.
    for (u32 flags = 0; flags < 4; ++flags) {
        char text[64];
        EXPECT_TRUE(Display_DescribeMode(text, sizeof(text), Mode(1280, 720, 32, 60, flags)));
        EXPECT_STREQ(text, expected[flags]);
    }
    char small[6];
    EXPECT_FALSE(Display_DescribeMode(small, sizeof(small), Mode(1280, 720)));
    // Six bytes hold five characters and the terminator, so the text is cut to "1280x" and false
    // is returned.
    EXPECT_STREQ(small, "1280x");
}

TEST(DisplayDevice, ReportsTheScreenAndNeverChangesItsMode) {
    Display* display = Display_GetMainDisplay();
    EXPECT_GT(display->getWidth(), 0);
    EXPECT_GT(display->getHeight(), 0);
    EXPECT_GE(display->getBitsPerPixel(), 16);
    FlexArray<DisplayMode> modes;
    EXPECT_TRUE(display->getSupportedModes(&modes, 0));
    // The real display reports its size and modes but refuses to enter another mode. exitMode
    // still returns true.
    EXPECT_FALSE(display->enterMode(Mode(640, 480)));
    EXPECT_TRUE(display->exitMode());
    Display_ExitModeOfMainDisplay();
}

}  // namespace
