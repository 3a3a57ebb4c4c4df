// The shared input layer with keyboard events and SDL's virtual game
// controllers: held, pressed and repeat flags, the button table, sticks and
// triggers, vibration and light colour reaching the pad, virtual controls.
#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "Input.h"
#include "Session.h"
#include "TestSupport.h"
#include "VirtualPad.h"
#include "brisvel/input/Gamepad.h"
#include "brisvel/input/Input.h"
#include "brisvel/input/InputEvents.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"

namespace In = Common::Input;
using brisvel::u32;

namespace {

const float kDt = 1.0f / 60.0f;
brisvel::i64 sNow = 1000000;
brisvel::i64 Clock() { return sNow; }

using testsupport::VirtualPad;

class SharedInput : public ::testing::Test {
protected:
    void SetUp() override {
        sNow = 1000000;
        brisvel::Time_SetSource(Clock);
        config.applicationName = "velmorack-shared-input-test";
        config.gamepadPollInterval = 0.0f;
        brisvel::Kernel_Begin(config);
        Common::Session::Init();
        In::Init();
    }
    void TearDown() override {
        In::Shutdown();
        for (VirtualPad& p : pads) p.detach();
        brisvel::Kernel_End();
        brisvel::Time_SetSource(nullptr);
    }

    void Key(bool down, u32 key) {
        brisvel::KeyEvent e;
        e.type = down ? brisvel::kInputEventKeyDown : brisvel::kInputEventKeyUp;
        e.key = key;
        brisvel::Event_DispatchEvent(&e);
    }
    void Frame(float dt = kDt) {
        sNow += brisvel::i64(dt * 1e6f);
        brisvel::Kernel_Update();
        In::Update(dt);
    }
    VirtualPad& Attach() {
        pads.emplace_back();
        pads.back().attach();
        return pads.back();
    }
    // The buttons held on a pad, in order.
    std::vector<int> Held(int pad) {
        std::vector<int> out;
        for (int b = 0; b < In::kButtonCount; b++)
            if (In::ButtonHeld(pad, In::Button(b))) out.push_back(b);
        return out;
    }

    brisvel::KernelConfig config;
    std::deque<VirtualPad> pads;
};

using Buttons = std::vector<int>;

TEST_F(SharedInput, KeysHoldTheirRowsOnTheKeyboardPad) {
    const struct {
        u32 key;
        Buttons pad7;
        int digitPad;
    } cases[] = {
        {13, {16, 29}, -1},        // Enter
        {32, {16, 29}, -1},        // Space
        {38, {0, 29}, -1},         // Up
        {'W', {0, 29, 66}, -1},
        {'S', {2, 29, 58}, -1},
        {37, {3, 22, 29}, -1},     // Left
        {'D', {1, 23, 29, 64}, -1},
        {27, {19, 29, 30, 79}, -1},  // Escape
        {'Q', {29}, -1},
        {'3', {29}, 2},
        {'A' | brisvel::kKeyModifierShift, {29}, -1},  // with a modifier: no row
        {27 | brisvel::kKeyModifierControl, {29}, -1},
    };
    for (const auto& k : cases) {
        Key(true, k.key);
        Frame();
        EXPECT_EQ(Held(7), k.pad7) << k.key;
        if (k.digitPad >= 0) {
            EXPECT_EQ(Held(k.digitPad), Buttons{62}) << k.key;
        }
        Key(false, k.key);
        Frame();
        EXPECT_EQ(Held(7), Buttons{}) << k.key;
        for (int pad = 0; pad < 7; pad++) EXPECT_EQ(Held(pad), Buttons{}) << k.key;
    }
}

TEST_F(SharedInput, PressedOnTheFirstFrameAndRepeatSevenTimesASecond) {
    Key(true, 39);
    std::vector<int> repeats;
    for (int frame = 0; frame < 58; frame++) {
        Frame();
        EXPECT_TRUE(In::ButtonHeld(7, In::kButtonRight));
        EXPECT_EQ(In::ButtonPressed(7, In::kButtonRight), frame == 0);
        if (In::ButtonRepeat(7, In::kButtonRight)) repeats.push_back(frame);
    }
    // The first frame, then each frame on which trunc(timer x 7) changes after
    // half a second: at 4/7 s, 5/7 s and 6/7 s.
    EXPECT_EQ(repeats, (std::vector<int>{0, 34, 42, 51}));
    EXPECT_FALSE(In::ButtonPressedOnAny(In::kButtonAny));
    EXPECT_TRUE(In::ButtonHeldOnAny(In::kButtonNext));
    EXPECT_EQ(In::LeftStick(7).x, 1.0f);
    Key(true, 37);
    Frame();
    EXPECT_EQ(In::LeftStick(7).x, 0.0f);
    EXPECT_EQ(In::LeftStick(7).y, 0.0f);
    EXPECT_TRUE(In::ButtonPressedOrKeyboard(0, In::kButtonLeft));
}

TEST_F(SharedInput, ReleasingAKeyLeavesWhatOtherKeysHold) {
    Key(true, 37);   // Left: 3, 22, 29
    Key(true, 'A');  // A: 3, 22, 29
    Frame();
    Key(false, 'A');
    Frame();
    EXPECT_EQ(Held(7), (Buttons{3, 22, 29}));
    Key(false, 37);
    Frame();
    EXPECT_EQ(Held(7), Buttons{});

    // Released while shift is down: let go all the same.
    Key(true, 'S');
    Frame();
    Key(true, 16 | brisvel::kKeyModifierShift);  // shift itself
    Key(false, 'S' | brisvel::kKeyModifierShift);
    Frame();
    EXPECT_EQ(Held(7), Buttons{29});  // shift is still down
    Key(false, 16);
    Frame();
    EXPECT_EQ(Held(7), Buttons{});

    // The key's own auto-repeat sends more downs than ups.
    Key(true, 'W');
    Key(true, 'W');
    Key(true, 'W');
    Frame();
    Key(false, 'W');
    Frame();
    EXPECT_EQ(Held(7), Buttons{});
    Key(false, 'W');  // an up without a down changes nothing
    Frame();
    EXPECT_EQ(Held(7), Buttons{});
}

TEST_F(SharedInput, NothingMovesOutsideInitAndShutdown) {
    In::Shutdown();
    Key(true, 13);
    In::Update(kDt);
    EXPECT_FALSE(In::ButtonHeld(7, In::kButtonConfirm));
    In::Init();
    Key(true, 13);
    Frame();
    EXPECT_TRUE(In::ButtonHeld(7, In::kButtonConfirm));
    In::Init();  // clears the keys that are down
    Frame();
    EXPECT_FALSE(In::ButtonHeld(7, In::kButtonConfirm));
    Key(false, 13);
    Frame();
    EXPECT_FALSE(In::ButtonHeld(7, In::kButtonConfirm));
    // Pads out of range read as nothing.
    EXPECT_FALSE(In::ButtonHeld(8, In::kButtonConfirm));
    EXPECT_FALSE(In::ButtonHeld(-1, In::kButtonConfirm));
    EXPECT_EQ(In::LeftStick(9).x, 0.0f);
    EXPECT_EQ(In::GetLightColor(-1), 0u);
}

TEST_F(SharedInput, GamepadButtonsFollowTheTable) {
    VirtualPad& pad = Attach();
    Frame();
    ASSERT_TRUE(In::Connected(0));
    EXPECT_EQ(In::Type(0), 1);
    EXPECT_FALSE(In::Connected(1));
    EXPECT_FALSE(In::Connected(4));
    EXPECT_FALSE(In::Connected(-1));
    const struct {
        SDL_GameControllerButton button;
        Buttons held;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, {10, 16, 29, 34, 50, 57}},
        {SDL_CONTROLLER_BUTTON_B, {9, 19, 29, 54, 58}},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {0, 4, 24, 52}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {3, 7, 22, 52}},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {17, 22, 28, 29, 35, 52, 56, 78}},
        {SDL_CONTROLLER_BUTTON_START, {29, 30}},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, {29, 72}},
    };
    for (const auto& k : cases) {
        pad.button(k.button, true);
        Frame();
        EXPECT_EQ(Held(0), k.held) << k.button;
        EXPECT_TRUE(In::ButtonPressed(0, In::Button(k.held.front())));
        pad.button(k.button, false);
        Frame();
        EXPECT_EQ(Held(0), Buttons{}) << k.button;
    }
    // Two at once.
    pad.button(SDL_CONTROLLER_BUTTON_Y, true);
    pad.button(SDL_CONTROLLER_BUTTON_B, true);
    Frame();
    EXPECT_TRUE(In::ButtonHeld(0, In::Button(37)));
    pad.button(SDL_CONTROLLER_BUTTON_Y, false);
    pad.button(SDL_CONTROLLER_BUTTON_B, false);

    // A trigger pulled a little holds its buttons at once. (SDL maps the
    // virtual axis -32768..32767 onto the trigger's 0..32767.)
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32382);
    Frame();
    EXPECT_EQ(Held(0), (Buttons{20, 29, 53, 69, 77}));
    EXPECT_FLOAT_EQ(In::LeftTrigger(0), 1.0f / 255.0f);
    EXPECT_EQ(In::RightTrigger(0), 0.0f);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);

    // Sticks: far right, then far down.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Frame();
    EXPECT_EQ(Held(0), (Buttons{1, 23}));
    EXPECT_NEAR(In::LeftStick(0).x, 1.0f, 1e-4);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, 32767);  // SDL's y grows downward
    Frame();
    EXPECT_EQ(Held(0), (Buttons{14, 27, 47}));
    EXPECT_NEAR(In::RightStick(0).y, -1.0f, 1e-4);
    EXPECT_EQ(In::Accelerometer(0).x, 0.0f);
    EXPECT_FALSE(In::HasAccelerometer(0));

    // The pad's accelerometer reaches the pad record in g.
    pad.pushAccelerometer(4.903325f, 0.0f, -9.80665f);
    Frame();
    EXPECT_TRUE(In::HasAccelerometer(0));
    EXPECT_FALSE(In::HasAccelerometer(1));
    EXPECT_NEAR(In::Accelerometer(0).x, 0.5f, 1e-6f);
    EXPECT_NEAR(In::Accelerometer(0).z, -1.0f, 1e-6f);
    EXPECT_EQ(In::Accelerometer(0).w, 0.0f);
    EXPECT_EQ(In::Accelerometer(1).x, 0.0f);
}

TEST_F(SharedInput, VibrationAndLightReachThePad) {
    VirtualPad& pad = Attach();
    Frame();
    brisvel::Gamepad* g = brisvel::Input_GetGamepadAt(0);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->getMotorCount(), 2);
    In::UpdateVibration(0, 0.5f, 0.25f);
    In::SetLightColor(0, 0xFF102030u);
    Frame();
    EXPECT_EQ(g->getMotorAt(0), 0.5f);
    EXPECT_EQ(g->getMotorAt(1), 0.25f);
    EXPECT_EQ(g->getLightColor(), 0xFF102030u);
    Frame();  // the rumble reaches the device on the pad's next update
    ASSERT_FALSE(pad.rumble.empty());
    EXPECT_GT(pad.rumble.back().first, 0);
    // Asked for once, it lasts one frame.
    Frame();
    EXPECT_EQ(g->getMotorAt(0), 0.0f);
    EXPECT_EQ(g->getMotorAt(1), 0.0f);
    Frame();
    EXPECT_EQ(pad.rumble.back(), (std::pair<int, int>{0, 0}));

    In::UpdateVibration(0, 1.0f, 1.0f);
    Frame();
    EXPECT_EQ(g->getMotorAt(0), 1.0f);
    In::CancelAllVibration();
    EXPECT_EQ(g->getMotorAt(0), 0.0f);

    // Halves of a shared pad.
    Common::Session::Player left;
    left.type = Common::Session::kPlayerLeftHalf;
    left.controller = 0;
    Common::Session::Player right = left;
    right.type = Common::Session::kPlayerRightHalf;
    In::VirtualUpdateVibration(0.2f, 0.6f, left);
    In::VirtualUpdateVibration(0.9f, 0.7f, right);
    EXPECT_EQ(In::GetPad(0).vibrationHigh, 0.6f);
    EXPECT_EQ(In::GetPad(0).vibrationLow, 1.0f);
}

TEST_F(SharedInput, LightColours) {
    In::SetLightColorAll(0xFFC86432u);  // (200, 100, 50)
    In::SetLightColor(5, 0xFF808080u);
    In::SaturateLightColorAll();
    brisvel::Color32 c = In::GetLightColor(2);
    EXPECT_NEAR(int((c >> 16) & 0xFF), 200, 1);
    EXPECT_NEAR(int((c >> 8) & 0xFF), 66, 1);
    EXPECT_EQ(int(c & 0xFF), 0);
    EXPECT_EQ(c >> 24, 0xFFu);
    EXPECT_EQ(In::GetLightColor(5), 0xFF808080u);  // pads 4 to 7 are not touched
    In::SetLightColor(1, 0x80808080u);  // a grey stays grey
    In::SaturateLightColorAll();
    EXPECT_NEAR(int((In::GetLightColor(1) >> 16) & 0xFF), 128, 1);
    EXPECT_EQ((In::GetLightColor(1) >> 16) & 0xFF, In::GetLightColor(1) & 0xFF);
    In::SetLightColor(3, 0xFF3080FFu);  // blue largest: hue 216.8
    In::SaturateLightColorAll();
    EXPECT_NEAR(int((In::GetLightColor(3) >> 8) & 0xFF), 98, 1);
    EXPECT_EQ((In::GetLightColor(3) >> 16) & 0xFF, 0u);

    In::SetLightColor(0, 0x7F1E0F05u);  // (30, 15, 5): the largest drops to 14
    In::DimLightColor(0);
    EXPECT_EQ(In::GetLightColor(0), 0x7F0E0000u);
    In::SetLightColor(0, 0x7F0E0A00u);
    In::DimLightColor(0);
    EXPECT_EQ(In::GetLightColor(0), 0x7F0E0A00u);
}

TEST_F(SharedInput, VirtualControlsOfSharedPads) {
    VirtualPad& pad = Attach();
    Frame();
    Common::Session::Player whole;
    whole.type = Common::Session::kPlayerWholeController;
    whole.controller = 0;
    Common::Session::Player left = whole;
    left.type = Common::Session::kPlayerLeftHalf;
    Common::Session::Player right = whole;
    right.type = Common::Session::kPlayerRightHalf;

    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);  // the left half's stick
    pad.button(SDL_CONTROLLER_BUTTON_Y, true);           // the right half's up
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -16384);         // half up
    Frame();
    EXPECT_EQ(In::VirtualLeftStick(left).x, 1.0f);
    EXPECT_EQ(In::VirtualLeftStick(left).y, 0.0f);
    EXPECT_EQ(In::VirtualLeftStick(right).x, 0.0f);
    EXPECT_EQ(In::VirtualLeftStick(right).y, 1.0f);
    brisvel::Vector4 w = In::VirtualLeftStick(whole);
    EXPECT_EQ(w.x, 1.0f);  // the d-pad is stronger across
    EXPECT_GT(w.y, 0.3f);  // the stick is stronger upward
    EXPECT_LT(w.y, 0.6f);
    EXPECT_NEAR(In::VirtualRightStick(left).y, w.y, 1e-6);

    pad.button(SDL_CONTROLLER_BUTTON_LEFTSTICK, true);
    Frame();
    EXPECT_TRUE(In::VirtualKVTaunt(left));
    EXPECT_FALSE(In::VirtualKVTaunt(right));

    // Luck: with Y held, the right shoulder steps up and the right trigger down.
    pad.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    Frame();
    EXPECT_EQ(In::VirtualLuck(whole), 1);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Frame();
    EXPECT_EQ(In::VirtualLuck(whole), -1);
    EXPECT_EQ(In::VirtualRightTrigger(whole), 1.0f);
    EXPECT_EQ(In::VirtualLeftTrigger(right), 1.0f);
    Frame();
    EXPECT_EQ(In::VirtualLuck(whole), 0);  // not pressed this frame
    Common::Session::Player none = whole;
    none.controller = 5;
    EXPECT_EQ(In::VirtualLuck(none), 0);
    none.controller = -1;
    EXPECT_EQ(In::VirtualLeftStick(none).x, 0.0f);
}

TEST_F(SharedInput, ControllerNumbersOfSharedPads) {
    using namespace Common::Session;
    auto set = [](int i, PlayerType type, Side side, int controller) {
        Player& p = Get()->players[i];
        p.type = type;
        p.side = side;
        p.controller = controller;
    };
    set(0, kPlayerWholeController, kSideLeft, 2);
    EXPECT_EQ(In::GetControllerNum(0), 2);
    // A right half without a partner: its own controller.
    set(1, kPlayerRightHalf, kSideRight, 1);
    EXPECT_EQ(In::GetControllerNum(1), 1);
    // A partner that does not take part does not count.
    set(2, kPlayerLeftHalf, kSideNone, 1);
    EXPECT_EQ(In::GetControllerNum(1), 1);
    // With a partner: 7, unless the other two share one controller as halves.
    set(2, kPlayerLeftHalf, kSideLeft, 1);
    EXPECT_EQ(In::GetControllerNum(1), 7);
    set(0, kPlayerLeftHalf, kSideLeft, 0);
    set(3, kPlayerRightHalf, kSideRight, 0);
    EXPECT_EQ(In::GetControllerNum(1), 8);  // its controller 1 >= theirs
    set(1, kPlayerRightHalf, kSideRight, 0);
    set(2, kPlayerLeftHalf, kSideLeft, 0);
    set(0, kPlayerLeftHalf, kSideLeft, 3);
    set(3, kPlayerRightHalf, kSideRight, 3);
    EXPECT_EQ(In::GetControllerNum(1), 7);  // 0 < 3
    EXPECT_EQ(In::GetControllerNum(4), -1);
}

}  // namespace
