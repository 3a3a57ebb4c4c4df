// Event dispatch: platform layers build an event record and call
// Event_DispatchEvent, which calls the matching operation of the installed
// system or input delegate.
#pragma once

#include "brisvel/kernel/Types.h"

namespace brisvel {

// Forward declarations only; the typed records are defined with the input layer, so this header
// needs no input include.
struct KernelConfig;
struct WindowEvent;
struct MouseEvent;
struct KeyEvent;
struct GamepadEvent;
struct TouchEvent;

// These values are the keys of the switch in the system Event_DispatchEvent; a new type needs a
// case there, or it is dropped.
enum SystemEventType {
    kSystemEventRequestQuit = 1,
    kSystemEventApplicationDidGainFocus = 2,
    kSystemEventApplicationWillLoseFocus = 3,
    kSystemEventSystemWillSleep = 4,
    kSystemEventSystemDidWake = 5,
    kSystemEventRenderDeviceLost = 6,
    kSystemEventRenderDeviceGained = 7,
    kSystemEventOverlayDidActivate = 8,
    kSystemEventOverlayDidDeactivate = 9,
    kSystemEventSafeAreaUpdate = 10,
    kSystemEventWindowDidGainFocus = 11,
    kSystemEventWindowWillLoseFocus = 12,
    kSystemEventWindowDidResize = 13,
};

// Ranges by record type: 1-6 MouseEvent, 7-8 KeyEvent, 9-12 GamepadEvent, 13-16 TouchEvent. The
// input Event_DispatchEvent casts by these ranges, so a type must stay inside the range of the
// record it is sent with.
enum InputEventType {
    kInputEventMouseButtonDown = 1,
    kInputEventMouseButtonUp = 2,
    kInputEventMouseWheelMoved = 3,
    kInputEventMouseDragged = 4,
    kInputEventMouseMoved = 5,
    kInputEventMouseLeftWindow = 6,
    kInputEventKeyDown = 7,
    kInputEventKeyUp = 8,
    kInputEventGamepadConnected = 9,
    kInputEventGamepadDisconnected = 10,
    kInputEventGamepadButtonDown = 11,
    kInputEventGamepadButtonUp = 12,
    kInputEventTouchBegan = 13,
    kInputEventTouchMoved = 14,
    kInputEventTouchEnded = 15,
    kInputEventTouchCancelled = 16,
};

// Every system event record begins with its type; types 11-13 are WindowEvents.
struct SystemEvent {
    i32 type;
};

// Every input event record begins with its type; the typed records (MouseEvent,
// KeyEvent, GamepadEvent, TouchEvent) start with this one.
struct InputEvent {
    i32 type;
};

// Every operation has an empty default, so a subclass overrides only what it needs. The installed
// instance comes from KernelConfig::systemDelegate and is held, not owned, by the event module.
class SystemEventDelegate {
public:
    virtual ~SystemEventDelegate() = default;
    virtual void requestQuit() {}
    virtual void applicationDidGainFocus() {}
    virtual void applicationWillLoseFocus() {}
    virtual void systemWillSleep() {}
    virtual void systemDidWake() {}
    virtual void renderDeviceLost() {}
    virtual void renderDeviceGained() {}
    virtual void overlayDidActivate() {}
    virtual void overlayDidDeactivate() {}
    virtual void safeAreaUpdate() {}
    // The window operations get the WindowEvent record itself; the window is its window field.
    virtual void windowDidGainFocus(const WindowEvent*) {}
    virtual void windowWillLoseFocus(const WindowEvent*) {}
    virtual void windowDidResize(const WindowEvent*) {}
    // No system event type maps to these three, so Event_DispatchEvent never calls them.
    virtual void homeMenuWillActivate() {}
    virtual void homeMenuDidDeactivate() {}
    virtual void homeMenuDenied() {}
};

// One operation per input event type, each with an empty default. Unlike the system delegate, it
// is installed at run time through Event_SetInputDelegate.
class InputEventDelegate {
public:
    virtual ~InputEventDelegate() = default;
    // Mouse operations all receive a MouseEvent; which of button and delta are filled depends on
    // the type.
    virtual void mouseButtonDown(const MouseEvent*) {}
    virtual void mouseButtonUp(const MouseEvent*) {}
    virtual void mouseWheelMoved(const MouseEvent*) {}
    virtual void mouseDragged(const MouseEvent*) {}
    virtual void mouseMoved(const MouseEvent*) {}
    virtual void mouseLeftWindow(const MouseEvent*) {}
    virtual void keyDown(const KeyEvent*) {}
    virtual void keyUp(const KeyEvent*) {}
    // Connection and disconnection records carry button -1; only button events carry an engine
    // button number.
    virtual void gamepadConnected(const GamepadEvent*) {}
    virtual void gamepadDisconnected(const GamepadEvent*) {}
    virtual void gamepadButtonDown(const GamepadEvent*) {}
    virtual void gamepadButtonUp(const GamepadEvent*) {}
    virtual void touchBegan(const TouchEvent*) {}
    virtual void touchMoved(const TouchEvent*) {}
    virtual void touchEnded(const TouchEvent*) {}
    virtual void touchCancelled(const TouchEvent*) {}
};

// Called from Kernel_Begin; it reads only config.systemDelegate and resets the input delegate to
// null.
void Event_Begin(const KernelConfig& config);
void Event_End();
// May be called at any time; passing null stops input dispatch. Event_Begin and Event_End both
// reset it to null.
void Event_SetInputDelegate(InputEventDelegate* delegate);
InputEventDelegate* Event_GetInputDelegate();
SystemEventDelegate* Event_GetSystemDelegate();
// Runs the message pump once; Kernel_Update calls it right after Input_Update.
void Event_Update();
// The overload is chosen by the pointer's static type, so a WindowEvent pointer goes to the system
// dispatcher and a MouseEvent, KeyEvent, GamepadEvent or TouchEvent pointer goes to the input
// dispatcher.
void Event_DispatchEvent(const SystemEvent* event);
void Event_DispatchEvent(const InputEvent* event);

// The platform message pump (built by the input module).
void Event_ProcessEvents();

}  // namespace brisvel
