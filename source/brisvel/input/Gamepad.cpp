/*
 * Keeps one pad's state and turns its changes into gamepad events. Each button carries a source
 * mask: bit 0 is the physical press from setButtonState, and each stick's emulation owns its own
 * bits. A button therefore goes down when its mask leaves zero, and goes up only when every source
 * has let go. setJoystickPosition runs each axis through the stick's dead zone, an
 * outside-the-circle scale and the optional shared ramp; if emulation is on, it then presses the
 * button of the direction window the stick points into.
 */
#include "brisvel/input/Gamepad.h"

#include <cmath>
#include <cstring>

#include "brisvel/input/InputEvents.h"
#include "brisvel/kernel/Event.h"

namespace brisvel {

namespace {

const float kPi = 3.14159265358979323846f;
const float kTwoPi = 2.0f * kPi;
// Default half-width of each emulation window. With four directions 90 degrees apart, each window
// covers 30 degrees, and diagonals fall between windows and press nothing.
const float kDefaultEmulationAngle = 0.2617994f;  // pi / 12

// fmod keeps the sign of its input, so a negative remainder is shifted up one turn into [0, 2pi).
float WrapAngle(float a) {
    a = std::fmod(a, kTwoPi);
    if (a < 0.0f) a += kTwoPi;
    return a;
}

// The difference of two angles, wrapped into (-pi, pi].
float AngleDifference(float a, float b) {
    // Example: a = -3.0 (pointing left, just below the axis) and b = pi give 3.283 - 3.142 =
    // 0.142, a small offset rather than nearly a full turn.
    float d = WrapAngle(a) - WrapAngle(b);
    if (d > kPi) d -= kTwoPi;
    if (d <= -kPi) d += kTwoPi;
    return d;
}

// The dead band reads 0 and the rest stretches over 0..1, keeping the sign; NaN or infinite input
// reads 0. Example with deadzone 0.1: 0.55 gives (0.55 - 0.1) / 0.9 = 0.5, and 0.05 gives 0.
float ApplyDeadzone(float a, float deadzone) {
    if (!std::isfinite(a)) return 0.0f;
    float m;
    if (deadzone >= 1.0f) {
        m = 0.0f;  // the whole range is dead
    } else {
        m = std::fabs(a) - deadzone;
        if (m < 0.0f) m = 0.0f;
        m /= 1.0f - deadzone;
        if (m > 1.0f) m = 1.0f;
    }
    return std::copysign(m, a);
}

// The n points are spaced evenly over magnitudes 0..1, and the sign is restored afterwards.
// Example with 5 points: 0.5 gives s = 2, i0 = 2, f = 0, so ramp[2]; 1.0 gives s = 4 with i1
// clamped to 4, so ramp[4].
float ApplyRamp(float a, const FlexArray<float>& ramp) {
    int n = ramp.count;
    float s = std::fabs(a) * float(n - 1);
    int i0 = int(s);
    if (i0 > n - 1) i0 = n - 1;
    int i1 = i0 + 1 < n - 1 ? i0 + 1 : n - 1;
    float f = s - float(i0);
    return std::copysign((1.0f - f) * ramp[i0] + f * ramp[i1], a);
}

}  // namespace

// The memsets zero the fields reset leaves alone, such as each stick's dead zone and emulation
// angle.
Gamepad::Gamepad() : index(-1), type(kGamepadTypeNone), connected(false), stickCount(0), buttonCount(0), motorCount(0), lightColor(0), accelerometer(false) {
    acceleration[0] = acceleration[1] = acceleration[2] = 0.0f;
    std::memset(static_cast<void*>(sticks), 0, sizeof(sticks));
    std::memset(static_cast<void*>(buttons), 0, sizeof(buttons));
    motor[0] = motor[1] = 0.0f;
    reset();
}

// Sends no events. Dead zones, emulation angles, the ramp and the light color survive it; button
// aliases do not.
void Gamepad::reset() {
    index = -1;
    type = kGamepadTypeNone;
    connected = false;
    for (Stick& s : sticks) {
        s.x = s.y = s.z = s.w = 0.0f;
        for (i32& b : s.emulatedButton) b = -1;
        s.currentEmulatedButton = -1;
        s.emulationEnabled = false;
    }
    stickCount = 0;
    std::memset(static_cast<void*>(buttons), 0, sizeof(buttons));
    buttonCount = 0;
    motor[0] = motor[1] = 0.0f;
    motorCount = 0;
    accelerometer = false;
    acceleration[0] = acceleration[1] = acceleration[2] = 0.0f;
}

void Gamepad::setAcceleration(float x, float y, float z) {
    // Standard gravity: SDL reports m/s^2, the games read g.
    const float kStandardGravity = 9.80665f;
    const float v[3] = {x, y, z};
    // Non-finite components are stored as 0.
    for (int i = 0; i < 3; ++i) acceleration[i] = std::isfinite(v[i]) ? v[i] / kStandardGravity : 0.0f;
    accelerometer = true;
}

// Each event carries the current index, so disconnect must read it before reset sets it to -1.
void Gamepad::dispatch(int eventType, int button) const {
    GamepadEvent event;
    event.type = eventType;
    event.gamepad = index;
    event.button = button;
    Event_DispatchEvent(&event);
}

void Gamepad::connect(int slot, GamepadType padType) {
    index = slot;
    type = padType;
    connected = true;
    dispatch(kInputEventGamepadConnected, -1);
}

// The release mask covers all four bits of the stick; the button goes up only if no other source
// still holds it.
void Gamepad::releaseEmulatedButton(int stick) {
    Stick& s = sticks[stick];
    if (s.currentEmulatedButton == -1) return;
    setButtonUp(s.currentEmulatedButton, getEmulatedButtonMask(stick, -1));
    s.currentEmulatedButton = -1;
}

void Gamepad::disconnect() {
    // Emulated presses are let go first, then physical ones, so listeners see the buttons go up
    // before the disconnected event.
    for (int s = 0; s < stickCount && s < kGamepadMaxSticks; ++s) releaseEmulatedButton(s);
    for (int b = 0; b < buttonCount && b < kGamepadMaxButtons; ++b) {
        Button& button = buttons[b];
        if (button.value < 80) continue;
        u16 old = button.sourceMask;
        button.sourceMask = u16(old & ~1u);
        if (old == 1) dispatch(kInputEventGamepadButtonUp, b);
    }
    int oldIndex = index;
    reset();
    GamepadEvent event;
    event.type = kInputEventGamepadDisconnected;
    event.gamepad = oldIndex;
    event.button = -1;
    Event_DispatchEvent(&event);
}

// Only crossing the threshold changes the physical bit; the analog value is stored either way.
// Example: 255 then 100 sends nothing; 100 then 50 clears bit 0 and sends button-up only if no
// emulation bit is set.
void Gamepad::setButtonState(int button, u8 value) {
    if (!validButton(button)) return;
    Button& b = buttons[button];
    bool wasDown = b.value >= kGamepadButtonDownThreshold;
    bool isDown = value >= kGamepadButtonDownThreshold;
    if (wasDown && !isDown) {
        u16 old = b.sourceMask;
        b.sourceMask = u16(old & ~1u);
        if (old == 1) dispatch(kInputEventGamepadButtonUp, button);
    } else if (!wasDown && isDown) {
        u16 old = b.sourceMask;
        b.sourceMask = u16(old | 1u);
        if (old == 0) dispatch(kInputEventGamepadButtonDown, button);
    }
    b.value = value;
}

// A source pressing a button that another source already holds adds its bit without an event.
void Gamepad::setButtonDown(int button, u16 mask) {
    if (!validButton(button)) return;
    Button& b = buttons[button];
    u16 old = b.sourceMask;
    b.sourceMask = u16(old | mask);
    if (old == 0 && b.sourceMask != 0) dispatch(kInputEventGamepadButtonDown, button);
}

// Out-of-range buttons, including -1 for none, return unchanged.
void Gamepad::setButtonUp(int button, u16 mask) {
    if (!validButton(button)) return;
    Button& b = buttons[button];
    u16 old = b.sourceMask;
    b.sourceMask = u16(old & ~unsigned(mask));
    if (old != 0 && b.sourceMask == 0) dispatch(kInputEventGamepadButtonUp, button);
}

void Gamepad::setButtonAlias(int button, unsigned alias) {
    if (validButton(button)) buttons[button].alias = alias;
}

void Gamepad::setJoystickDeadzone(int stick, float deadzone) {
    if (stick >= 0 && stick < kGamepadMaxSticks) sticks[stick].deadzone = deadzone;
}

// The curve is shared by every stick, and the points are copied; a null or empty input returns
// right after clear.
void Gamepad::setJoystickRamp(const float* points, int count) {
    ramp.clear();
    if (!points || count <= 0) return;
    if (ramp.capacity < count) ramp.resize(count);
    for (int i = 0; i < count; ++i) ramp.items[i] = points[i];
    ramp.count = count;
}

// -1 means no button; indices are not checked here because setButtonDown and setButtonUp ignore
// invalid ones.
void Gamepad::setJoystickButtonEmulation(int stick, int up, int down, int left, int right) {
    if (stick < 0 || stick >= kGamepadMaxSticks) return;
    i32* b = sticks[stick].emulatedButton;
    b[0] = up;
    b[1] = down;
    b[2] = left;
    b[3] = right;
}

// Stick s owns bits 4s+1 to 4s+4. A press uses the lowest; a negative direction asks for all four,
// to release. Example: stick 1 gives 0x20 for a press and 0x1E0 for release.
u16 Gamepad::getEmulatedButtonMask(int stick, int direction) {
    if (stick < 0 || stick > 3) return 0;
    unsigned bits = direction >= 0 ? 1u : 15u;
    return u16(bits << (4 * stick + 1));
}

void Gamepad::enableJoystickButtonEmulation(int stick, bool enable, float angle) {
    if (stick < 0 || stick >= kGamepadMaxSticks) return;
    Stick& s = sticks[stick];
    // Repeating the current state returns here, so the angle cannot change while emulation stays
    // on.
    if (s.emulationEnabled == enable) return;
    if (!enable) releaseEmulatedButton(stick);
    s.emulationAngle = angle >= 0.0f ? angle : kDefaultEmulationAngle;
    s.emulationEnabled = enable;
}

void Gamepad::setJoystickPosition(int stick, float x, float y) {
    if (stick < 0 || stick >= kGamepadMaxSticks) return;
    Stick& s = sticks[stick];

    x = ApplyDeadzone(x, s.deadzone);
    y = ApplyDeadzone(y, s.deadzone);

    // Outside the unit circle both axes are divided by the sum of squares.
    float squared = x * x + y * y;
    // Example: (1, 1) has sum of squares 2 and becomes (0.5, 0.5).
    if (squared > 1.0f) {
        x /= squared;
        y /= squared;
    }

    if (ramp.count > 0) {
        x = ApplyRamp(x, ramp);
        y = ApplyRamp(y, ramp);
    }

    s.x = x;
    s.y = y;

    if (!s.emulationEnabled) return;
    // Within radius 0.5 no direction is pressed, and the held one is released.
    if (std::sqrt(x * x + y * y) <= 0.5f) {
        releaseEmulatedButton(stick);
        return;
    }
    const u16 bit = getEmulatedButtonMask(stick, 0);
    const float angle = std::atan2(y, x);
    // Up, down, left, right.
    const float directions[4] = {kPi * 0.5f, -kPi * 0.5f, kPi, 0.0f};
    // Windows are checked in the order up, down, left, right. If two overlap (half-widths over 45
    // degrees), the later one wins, because it releases the earlier press.
    for (int d = 0; d < 4; ++d) {
        int button = s.emulatedButton[d];
        bool within = std::fabs(AngleDifference(angle, directions[d])) <= s.emulationAngle;
        if (!within) {
            if (button == s.currentEmulatedButton) {
                setButtonUp(s.currentEmulatedButton, bit);
                s.currentEmulatedButton = -1;
            }
        } else if (button != s.currentEmulatedButton) {
            // Releasing -1 does nothing, so the first press needs no special case.
            setButtonUp(s.currentEmulatedButton, bit);
            setButtonDown(button, bit);
            s.currentEmulatedButton = button;
        }
    }
}

// The plain state record drives no motors; GamepadSDL overrides this.
void Gamepad::setMotorAt(int, float) {}

}  // namespace brisvel
