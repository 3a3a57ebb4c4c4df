/*
 * Keeps the two installed delegates in file statics and turns event records into calls on them.
 * Event_Begin takes the system delegate from the config and leaves the input delegate null until
 * Event_SetInputDelegate installs one; Event_End clears both. Each Event_DispatchEvent overload
 * reads the record's type field, reinterprets the record as the matching typed record, and calls
 * the one delegate operation for that type. A missing delegate, a null event or an unlisted type
 * drops the event without a call. Event_Update only runs the message pump, which feeds these
 * dispatchers.
 */
#include "brisvel/kernel/Event.h"

#include "brisvel/kernel/Kernel.h"

namespace brisvel {

namespace {
SystemEventDelegate* sSystemDelegate = nullptr;
InputEventDelegate* sInputDelegate = nullptr;
}  // namespace

void Event_Begin(const KernelConfig& config) {
    // The config never supplies an input delegate, so input events are dropped until
    // Event_SetInputDelegate is called after this.
    sInputDelegate = nullptr;
    sSystemDelegate = config.systemDelegate;
}

void Event_End() {
    sInputDelegate = nullptr;
    sSystemDelegate = nullptr;
}

void Event_SetInputDelegate(InputEventDelegate* delegate) { sInputDelegate = delegate; }
InputEventDelegate* Event_GetInputDelegate() { return sInputDelegate; }
SystemEventDelegate* Event_GetSystemDelegate() { return sSystemDelegate; }

void Event_Update() { Event_ProcessEvents(); }

void Event_DispatchEvent(const SystemEvent* event) {
    // The delegate is read once, so the null check and the call below use the same pointer.
    SystemEventDelegate* d = sSystemDelegate;
    if (!d || !event) return;
    // The cast is computed for every type but only passed on in the cases for types 11-13, whose
    // records are WindowEvents; other system events are plain SystemEvent records and never reach
    // a window operation.
    const WindowEvent* window = reinterpret_cast<const WindowEvent*>(event);
    switch (event->type) {
        case kSystemEventRequestQuit: d->requestQuit(); break;
        case kSystemEventApplicationDidGainFocus: d->applicationDidGainFocus(); break;
        case kSystemEventApplicationWillLoseFocus: d->applicationWillLoseFocus(); break;
        case kSystemEventSystemWillSleep: d->systemWillSleep(); break;
        case kSystemEventSystemDidWake: d->systemDidWake(); break;
        case kSystemEventRenderDeviceLost: d->renderDeviceLost(); break;
        case kSystemEventRenderDeviceGained: d->renderDeviceGained(); break;
        case kSystemEventOverlayDidActivate: d->overlayDidActivate(); break;
        case kSystemEventOverlayDidDeactivate: d->overlayDidDeactivate(); break;
        case kSystemEventSafeAreaUpdate: d->safeAreaUpdate(); break;
        case kSystemEventWindowDidGainFocus: d->windowDidGainFocus(window); break;
        case kSystemEventWindowWillLoseFocus: d->windowWillLoseFocus(window); break;
        case kSystemEventWindowDidResize: d->windowDidResize(window); break;
        // Types outside 1-13 fall through here, and no type reaches the delegate's home-menu
        // operations.
        default: break;
    }
}

void Event_DispatchEvent(const InputEvent* event) {
    InputEventDelegate* d = sInputDelegate;
    if (!d || !event) return;
    // Only the pointer matching the type's range is passed on: 1-6 mouse, 7-8 key, 9-12 gamepad,
    // 13-16 touch. A delegate may read only the fields of the record type it receives.
    const MouseEvent* mouse = reinterpret_cast<const MouseEvent*>(event);
    const KeyEvent* key = reinterpret_cast<const KeyEvent*>(event);
    const GamepadEvent* pad = reinterpret_cast<const GamepadEvent*>(event);
    const TouchEvent* touch = reinterpret_cast<const TouchEvent*>(event);
    switch (event->type) {
        case kInputEventMouseButtonDown: d->mouseButtonDown(mouse); break;
        case kInputEventMouseButtonUp: d->mouseButtonUp(mouse); break;
        case kInputEventMouseWheelMoved: d->mouseWheelMoved(mouse); break;
        case kInputEventMouseDragged: d->mouseDragged(mouse); break;
        case kInputEventMouseMoved: d->mouseMoved(mouse); break;
        case kInputEventMouseLeftWindow: d->mouseLeftWindow(mouse); break;
        case kInputEventKeyDown: d->keyDown(key); break;
        case kInputEventKeyUp: d->keyUp(key); break;
        case kInputEventGamepadConnected: d->gamepadConnected(pad); break;
        case kInputEventGamepadDisconnected: d->gamepadDisconnected(pad); break;
        case kInputEventGamepadButtonDown: d->gamepadButtonDown(pad); break;
        case kInputEventGamepadButtonUp: d->gamepadButtonUp(pad); break;
        case kInputEventTouchBegan: d->touchBegan(touch); break;
        case kInputEventTouchMoved: d->touchMoved(touch); break;
        case kInputEventTouchEnded: d->touchEnded(touch); break;
        case kInputEventTouchCancelled: d->touchCancelled(touch); break;
        // Unlisted input types are dropped silently.
        default: break;
    }
}

}  // namespace brisvel
