// The platform-neutral gamepad state: button thresholds and sources, dead
// zone, ramp, stick-to-button emulation and disconnection.
#include <gtest/gtest.h>

#include <cmath>

#include "Recorder.h"
#include "brisvel/input/Gamepad.h"

using namespace brisvel;
using inputtest::PadRecorder;

namespace {

// Each test starts with pad index 2 connected and its events routed to the recorder. Recorded
// strings name the event, the pad index and the button, so "down 2 3" is button 3 of pad 2 going
// down.
class GamepadState : public ::testing::Test {
protected:
    void SetUp() override {
        Event_SetInputDelegate(&recorder);
        pad.connect(2, kGamepadTypeSDL);
        // Cleared after connect, so whatever connecting reported is not counted by the tests.
        recorder.calls.clear();
    }
    // Unhooked so that no later dispatch reaches this fixture's recorder once it is destroyed.
    void TearDown() override { Event_SetInputDelegate(nullptr); }

    // Sets up stick 0 as a connected pad's stick with d-pad emulation.
    void EmulateDpad(float angle) {
        // The button order is up, down, left, right: below, y 0.9 presses 11, y -0.9 presses 12, x
        // -0.9 presses 13 and x 0.9 presses 14.
        pad.setJoystickButtonEmulation(0, 11, 12, 13, 14);
        pad.enableJoystickButtonEmulation(0, true, angle);
    }

    Gamepad pad;
    PadRecorder recorder;
};

using Calls = std::vector<std::string>;

// A value of 81 or more counts as pressed and 80 or less as released, and events come only when a
// value crosses that line. So 200, 255 and 81 after 81 stay silent, while 80 releases. The raw
// value is stored on every call, event or not.
TEST_F(GamepadState, ButtonValueCrossesTheThresholdAt81) {
    struct Step {
        u8 value;
        const char* event;  // expected event, or null
    };
    const Step steps[] = {{80, nullptr}, {81, "down 2 3"}, {200, nullptr}, {255, nullptr}, {81, nullptr},
                          {80, "up 2 3"},  {0, nullptr},   {255, "down 2 3"}, {0, "up 2 3"}};
    for (const Step& s : steps) {
        recorder.calls.clear();
        pad.setButtonState(3, s.value);
        SCOPED_TRACE(int(s.value));
        if (s.event)
            EXPECT_EQ(recorder.calls, Calls{s.event});
        else
            EXPECT_TRUE(recorder.calls.empty());
        EXPECT_EQ(pad.getButtonValue(3), s.value);
    }
}

// The analog state and the emulation mask are separate sources of one button. It stays down while
// any source holds it, so only the first press and the last release send events.
TEST_F(GamepadState, ButtonHeldBySeveralSourcesSendsOneDownAndOneUp) {
    pad.setButtonState(5, 255);
    pad.setButtonDown(5, Gamepad::getEmulatedButtonMask(1, 0));
    // The analog source lets go, but the emulated source still holds the button, so no event is
    // sent.
    pad.setButtonState(5, 0);
    EXPECT_TRUE(pad.isButtonDown(5));
    pad.setButtonUp(5, Gamepad::getEmulatedButtonMask(1, 0));
    EXPECT_FALSE(pad.isButtonDown(5));
    EXPECT_EQ(recorder.calls, (Calls{"down 2 5", "up 2 5"}));
}

// Index 18 and negative indices reach neither the state nor the recorder, for every setter
// including the alias.
TEST_F(GamepadState, ButtonsOutsideTheTableAreIgnored) {
    pad.setButtonState(18, 255);
    pad.setButtonState(-1, 255);
    pad.setButtonDown(100, 1);
    pad.setButtonUp(-5, 1);
    pad.setButtonAlias(18, 3);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_FALSE(pad.isButtonDown(18));
}

// A second argument of -1 sets several bits at once (0x1E is bits 1 to 4), and a first argument of
// 4 yields no bits at all.
TEST_F(GamepadState, EmulationMasks) {
    EXPECT_EQ(Gamepad::getEmulatedButtonMask(0, 0), 0x2);
    EXPECT_EQ(Gamepad::getEmulatedButtonMask(0, -1), 0x1E);
    EXPECT_EQ(Gamepad::getEmulatedButtonMask(2, 3), 1 << 9);
    EXPECT_EQ(Gamepad::getEmulatedButtonMask(4, 0), 0);
}

// With a dead zone of 0.1 the output is (|in| - 0.1) / 0.9 with the input's sign. So 0.55 gives
// 0.45 / 0.9 = 0.5, 1.0 stays 1.0, and anything of 0.1 or less gives 0.
TEST_F(GamepadState, DeadZoneScalesTheRestOfTheRange) {
    pad.setJoystickDeadzone(0, 0.1f);
    struct Case {
        float in, out;
    };
    const Case cases[] = {{0.1f, 0.0f}, {0.05f, 0.0f}, {0.55f, 0.5f}, {-0.55f, -0.5f}, {1.0f, 1.0f}, {-1.0f, -1.0f}};
    for (const Case& c : cases) {
        pad.setJoystickPosition(0, c.in, 0.0f);
        EXPECT_NEAR(pad.getStickX(0), c.out, 1e-6f) << c.in;
    }
    // A negative zero keeps its sign.
    pad.setJoystickPosition(0, -0.05f, 0.0f);
    // -0.05 lies inside the dead zone and comes out as -0.0, not +0.0.
    EXPECT_TRUE(std::signbit(pad.getStickX(0)));
}

// (1, 1) has a sum of squares of 2, so each axis becomes 1 / 2 = 0.5.
TEST_F(GamepadState, OutsideTheUnitCircleBothAxesAreDividedByTheSumOfSquares) {
    pad.setJoystickPosition(1, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(pad.getStickX(1), 0.5f);
    EXPECT_FLOAT_EQ(pad.getStickY(1), 0.5f);
}

// A dead zone of 1.0 leaves a range of 1 - 1 = 0 to scale by, and both axes come out as 0. A NaN
// input also reads back as 0.
TEST_F(GamepadState, ADeadZoneOfTheWholeRangeGivesZeroNotNaN) {
    pad.setJoystickDeadzone(0, 1.0f);
    pad.setJoystickPosition(0, 1.0f, -0.5f);
    EXPECT_EQ(pad.getStickX(0), 0.0f);
    EXPECT_EQ(pad.getStickY(0), 0.0f);
    pad.setJoystickDeadzone(0, 0.0f);
    pad.setJoystickPosition(0, NAN, 0.5f);
    EXPECT_EQ(pad.getStickX(0), 0.0f);
}

// The three points sit evenly over the input range, at 0, 0.5 and 1. The magnitude is interpolated
// linearly between neighbours and the sign is applied afterwards.
TEST_F(GamepadState, RampInterpolatesBetweenPoints) {
    const float points[] = {0.0f, 0.2f, 1.0f};
    pad.setJoystickRamp(points, 3);
    pad.setJoystickPosition(0, 0.25f, -0.75f);
    EXPECT_FLOAT_EQ(pad.getStickX(0), 0.1f);   // halfway between 0 and 0.2
    EXPECT_FLOAT_EQ(pad.getStickY(0), -0.6f);  // halfway between 0.2 and 1, sign kept
    pad.setJoystickPosition(0, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(pad.getStickX(0), 1.0f);
    // A null ramp with no points removes the ramp, so 0.25 passes through unchanged.
    pad.setJoystickRamp(nullptr, 0);
    pad.setJoystickPosition(0, 0.25f, 0.0f);
    EXPECT_FLOAT_EQ(pad.getStickX(0), 0.25f);
}

// Only a negative angle picks the default and 0 is kept as given. Enabling again while emulation
// is on leaves the stored angle alone.
TEST_F(GamepadState, EmulationAngleDefaultsOnlyWhenNegative) {
    pad.enableJoystickButtonEmulation(0, true, -1.0f);
    EXPECT_FLOAT_EQ(pad.getStick(0).emulationAngle, 0.2617994f);
    pad.enableJoystickButtonEmulation(0, true, 0.7f);  // already on: nothing changes
    EXPECT_FLOAT_EQ(pad.getStick(0).emulationAngle, 0.2617994f);
    pad.enableJoystickButtonEmulation(1, true, 0.0f);
    EXPECT_EQ(pad.getStick(1).emulationAngle, 0.0f);
}

// Each move releases the held button before pressing the new one, in that order. Positions outside
// every direction window, whether diagonal or near the centre, hold nothing.
TEST_F(GamepadState, StickPressesTheButtonOfItsDirection) {
    EmulateDpad(-1.0f);
    struct Step {
        float x, y;
        Calls events;
    };
    const std::vector<Step> steps = {
        {0.0f, 0.9f, {"down 2 11"}},              // up
        {0.0f, 1.0f, {}},                         // still up
        {0.3f, 0.3f, {"up 2 11"}},                // diagonal, outside every window
        {0.9f, 0.0f, {"down 2 14"}},              // right
        {-0.9f, 0.0f, {"up 2 14", "down 2 13"}},  // straight to left
        {0.0f, -0.3f, {"up 2 13"}},               // back inside the centre
        {0.0f, -0.9f, {"down 2 12"}},             // down
    };
    for (const Step& s : steps) {
        recorder.calls.clear();
        pad.setJoystickPosition(0, s.x, s.y);
        EXPECT_EQ(recorder.calls, s.events) << s.x << "," << s.y;
    }
    // The held button is recorded on the stick, and the button's source mask is stick 0's
    // emulation source.
    EXPECT_EQ(pad.getStick(0).currentEmulatedButton, 12);
    EXPECT_EQ(pad.getButtonSourceMask(12), Gamepad::getEmulatedButtonMask(0, 0));
    // Turning emulation off lets go of the button.
    recorder.calls.clear();
    pad.enableJoystickButtonEmulation(0, false, 0.0f);
    EXPECT_EQ(recorder.calls, Calls{"up 2 12"});
}

// With -1 for up, down and right, only left presses anything. Moving from left to up releases 13
// and presses nothing.
TEST_F(GamepadState, EmulationWithoutButtonsForSomeDirectionsIsSafe) {
    pad.setJoystickButtonEmulation(0, -1, -1, 13, -1);
    pad.enableJoystickButtonEmulation(0, true, -1.0f);
    pad.setJoystickPosition(0, 0.0f, 1.0f);
    pad.setJoystickPosition(0, -1.0f, 0.0f);
    pad.setJoystickPosition(0, 0.0f, 1.0f);
    EXPECT_EQ(recorder.calls, (Calls{"down 2 13", "up 2 13"}));
}

// A pad with the stick and button counts of a connected SDL controller.
struct CountedPad : Gamepad {
    // Gives the pad the counts of a connected SDL controller; after disconnect, getButtonCount
    // reads 0 again.
    void setCounts(int sticksUsed, int buttonsUsed) {
        stickCount = sticksUsed;
        buttonCount = buttonsUsed;
    }
};

// Disconnect sends up for buttons 0 and 11 in ascending order, and for 11 only once, though both
// the stick and the d-pad hold it. Button 15 at 80 was never down and sends nothing. Button 16,
// held only by source 0x8000, sends no up yet reads as up afterwards. Last comes the disconnected
// event with the old index 1, after which the pad reports index -1.
TEST_F(GamepadState, DisconnectReleasesHeldButtonsThenReportsTheOldIndex) {
    CountedPad counted;
    counted.connect(1, kGamepadTypeSDL);
    counted.setCounts(2, 17);
    counted.setJoystickButtonEmulation(0, 11, 12, 13, 14);
    counted.enableJoystickButtonEmulation(0, true, -1.0f);
    counted.setJoystickPosition(0, 0.0f, 1.0f);  // stick holds 11
    counted.setButtonState(11, 255);              // and so does the d-pad
    counted.setButtonState(0, 255);
    counted.setButtonState(15, 80);  // resting just below the threshold
    counted.setButtonDown(16, 0x8000);  // held by another source: stays
    recorder.calls.clear();
    counted.disconnect();
    EXPECT_EQ(recorder.calls, (Calls{"up 1 0", "up 1 11", "disconnected 1 -1"}));
    EXPECT_EQ(counted.getIndex(), -1);
    EXPECT_FALSE(counted.isConnected());
    EXPECT_EQ(counted.getButtonCount(), 0);
    EXPECT_FALSE(counted.isButtonDown(16));
}

}  // namespace
