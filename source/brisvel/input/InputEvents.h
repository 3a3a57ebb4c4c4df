// Event records of the input and window layers. Each begins with the type of
// its base record (InputEvent or SystemEvent), so Event_DispatchEvent can hand
// it on to the delegate unchanged.
#pragma once

#include "brisvel/kernel/Event.h"
#include "brisvel/kernel/Types.h"

namespace brisvel {

class Window;

// Modifier bits ORed into key codes and carried by mouse events.
enum : u32 {
    kKeyModifierShift = 0x20000,
    kKeyModifierControl = 0x40000,
    kKeyModifierAlt = 0x80000,
    kKeyModifierMask = kKeyModifierShift | kKeyModifierControl | kKeyModifierAlt,
};

// Mouse buttons of mouse events: left 0, right 1, middle 2; further buttons by
// number.
enum MouseButton {
    kMouseButtonLeft = 0,
    kMouseButtonRight = 1,
    kMouseButtonMiddle = 2,
};

// Types 1-6: button down, button up, wheel, dragged, moved, left the window.
struct MouseEvent : InputEvent {
    i32 button;       // 0 for motion and wheel
    f32 position[4];  // the mouse position (x, y, 0, 0)
    f32 delta[4];     // motion: (dx, dy, 0); wheel: (0, 0, amount); buttons: 0
    u32 modifiers;
};

// Types 7 (down) and 8 (up): the key code ORed with the modifier bits, and the
// virtual-key code it was made from (no modifiers; 0 when the sender has none).
// Once punctuation has become characters, a key code alone cannot tell the
// comma key from PrintScreen (44) or the quote key from Right (39); the virtual
// key can.
struct KeyEvent : InputEvent {
    u32 key;
    u32 virtualKey = 0;
};

// Types 9 connected, 10 disconnected (button -1), 11 button down, 12 button up.
struct GamepadEvent : InputEvent {
    i32 gamepad;  // the slot number
    i32 button;   // the engine button number, -1 for (dis)connection
};

// Types 13-16: touch began, moved, ended, cancelled.
struct TouchEvent : InputEvent {
    i32 touch;
    f32 position[4];
};

// System events 11-13 (window gained focus, will lose focus, resized).
struct WindowEvent : SystemEvent {
    Window* window;
};

}  // namespace brisvel
