// The platform-neutral state of one gamepad: identity and type, analog sticks
// with dead zone, response curve and stick-to-button emulation, buttons with an
// analog value and a mask of the sources holding them down, and rumble motors.
// Changes become gamepad input events (connected, disconnected, button down,
// button up).
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"

namespace brisvel {

// The kind of pad. SDL game controllers are type 1; the shared input layer also
// knows the layouts 4, 5 (like 1) and 7, 8.
enum GamepadType {
    kGamepadTypeNone = 0,
    kGamepadTypeSDL = 1,
    kGamepadTypeFirstLayoutA = 4,
    kGamepadTypeFirstLayoutB = 5,
    kGamepadTypeSecondLayoutA = 7,
    kGamepadTypeSecondLayoutB = 8,
};

enum {
    kGamepadMaxSticks = 4,
    kGamepadMaxButtons = 18,
    kGamepadMaxMotors = 2,
};

// A button counts as down from this value on (setButtonState).
enum { kGamepadButtonDownThreshold = 81 };

class Gamepad {
public:
    struct Stick {
        f32 x;  // to the right, -1..1
        f32 y;  // upward, -1..1
        f32 z;  // kept zero for readers that take four floats
        f32 w;
        f32 deadzone;
        i32 emulatedButton[4];  // pressed by up, down, left, right; -1 none
        i32 currentEmulatedButton;
        f32 emulationAngle;  // half-width of each direction's window, radians
        bool emulationEnabled;
    };

    struct Button {
        u16 sourceMask;  // bit 0 physical; bits 4s+1.. stick s's emulation
        u8 value;        // 0..255
        u32 alias;
    };

    Gamepad();
    virtual ~Gamepad() = default;
    Gamepad(const Gamepad&) = delete;
    Gamepad& operator=(const Gamepad&) = delete;

    void reset();
    void connect(int index, GamepadType type);
    void disconnect();

    // A value of 81 or more is down.
    void setButtonState(int button, u8 value);
    void setButtonDown(int button, u16 mask);
    void setButtonUp(int button, u16 mask);
    void setButtonAlias(int button, unsigned alias);

    void setJoystickDeadzone(int stick, float deadzone);
    void setJoystickRamp(const float* points, int count);
    void setJoystickButtonEmulation(int stick, int up, int down, int left, int right);
    static u16 getEmulatedButtonMask(int stick, int direction);
    void enableJoystickButtonEmulation(int stick, bool enable, float angle);
    void setJoystickPosition(int stick, float x, float y);

    // Rumble strength 0..1 of motor 0 (large, low frequency) or 1 (small);
    // the platform's pad drives the motors, a plain state record has none.
    virtual void setMotorAt(int motorIndex, float strength);

    int getIndex() const { return index; }
    GamepadType getType() const { return type; }
    bool isConnected() const { return connected; }

    int getStickCount() const { return stickCount; }
    const Stick& getStick(int stick) const { return sticks[clampStick(stick)]; }
    float getStickX(int stick) const { return sticks[clampStick(stick)].x; }
    float getStickY(int stick) const { return sticks[clampStick(stick)].y; }

    int getButtonCount() const { return buttonCount; }
    bool isButtonDown(int button) const { return validButton(button) && buttons[button].sourceMask != 0; }
    u8 getButtonValue(int button) const { return validButton(button) ? buttons[button].value : 0; }
    u16 getButtonSourceMask(int button) const { return validButton(button) ? buttons[button].sourceMask : 0; }
    unsigned getButtonAlias(int button) const { return validButton(button) ? buttons[button].alias : 0; }

    int getMotorCount() const { return motorCount; }
    float getMotorAt(int m) const { return m >= 0 && m < kGamepadMaxMotors ? motor[m] : 0.0f; }

    Color32 getLightColor() const { return lightColor; }
    void setLightColor(Color32 color) { lightColor = color; }

    // The pad's accelerometer: whether it has one (enabled at connect, or seen
    // delivering samples) and its last sample in g (x, y, z).
    bool hasAccelerometer() const { return accelerometer; }
    float getAccelerometer(int axis) const { return axis >= 0 && axis < 3 ? acceleration[axis] : 0.0f; }
    // Stores a sample given in m/s^2 as g and marks the pad as having an
    // accelerometer.
    void setAcceleration(float x, float y, float z);

protected:
    static bool validButton(int button) { return button >= 0 && button < kGamepadMaxButtons; }
    static int clampStick(int stick) { return stick < 0 ? 0 : (stick >= kGamepadMaxSticks ? kGamepadMaxSticks - 1 : stick); }
    void dispatch(int type, int button) const;
    // Lets go of the button a stick's emulation holds.
    void releaseEmulatedButton(int stick);

    i32 index;
    GamepadType type;
    bool connected;
    Stick sticks[kGamepadMaxSticks];
    i32 stickCount;
    FlexArray<float> ramp;
    Button buttons[kGamepadMaxButtons];
    i32 buttonCount;
    f32 motor[kGamepadMaxMotors];
    i32 motorCount;
    Color32 lightColor;
    bool accelerometer;
    f32 acceleration[3];
};

}  // namespace brisvel
