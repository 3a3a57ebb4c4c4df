#include "brisvel/input/Input.h"

#include <SDL.h>

#include <cmath>

#include "brisvel/input/GamepadSDL.h"
#include "brisvel/kernel/Event.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/math/Rect.h"
#include "brisvel/math/Vector.h"
#include "brisvel/window/Window.h"

namespace brisvel {

namespace {

bool sStarted = false;
f32 sPollTimer = 0.0f;
i64 sLastUpdateAt = 0;
f32 sPollInterval = 0.0f;
f32 sMousePos[4] = {0.0f, 0.0f, 0.0f, 0.0f};
f32 sRawMouseBounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // left, top, width, height
f32 sRawMouseSpeed = 1.0f;
bool sEnableRawMouseInput = false;
bool sCursorShown = true;

const Uint32 kSubsystems = SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC;

// SDL numbers its events in blocks of 0x100: joystick events from
// SDL_JOYAXISMOTION, controller events from SDL_CONTROLLERAXISMOTION, touch
// events from SDL_FINGERDOWN.
const Uint32 kFirstJoystickEvent = SDL_JOYAXISMOTION;
const Uint32 kLastJoystickEvent = SDL_CONTROLLERAXISMOTION - 1;
const Uint32 kFirstControllerEvent = SDL_CONTROLLERAXISMOTION;
const Uint32 kLastControllerEvent = SDL_FINGERDOWN - 1;

bool IsTiny(float v) { return v < 1.0f / 524288.0f && v > -1.0f / 524288.0f; }

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool ProcessControllerEvent(const SDL_Event* event) {
    switch (event->type) {
        case SDL_CONTROLLERAXISMOTION:
            if (GamepadSDL* pad = GamepadSDL_FindByJoystickId(event->caxis.which)) pad->updateAxis(&event->caxis);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (GamepadSDL* pad = GamepadSDL_FindByJoystickId(event->cbutton.which)) pad->updateButton(&event->cbutton);
            return true;
        case SDL_CONTROLLERSENSORUPDATE:
            if (GamepadSDL* pad = GamepadSDL_FindByJoystickId(event->csensor.which)) pad->updateSensor(&event->csensor);
            return true;
        case SDL_CONTROLLERDEVICEADDED:
            GamepadSDL_ConnectController(event->cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (GamepadSDL* pad = GamepadSDL_FindByJoystickId(event->cdevice.which)) pad->disconnect();
            return true;
        case SDL_CONTROLLERDEVICEREMAPPED:
            return true;
        default:
            return false;
    }
}

}  // namespace

void Input_Begin(const KernelConfig& config) {
    SDL_SetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        Kernel_Log("input: %s", SDL_GetError());
        Kernel_Panic("input: failed to initialize SDL");
    }
    GamepadSDL_AddMappings(config.gamepadMappingFile);
    if (SDL_GameControllerEventState(SDL_ENABLE) != 1) Kernel_Panic("input: failed to initialize controller events");
    sStarted = true;
    Input_PollForConnectedGamepads();

    // The fourth field of the kernel configuration is the controller re-scan
    // interval in seconds (0 or less: no re-scan).
    sPollInterval = config.gamepadPollInterval;
    for (f32& v : sMousePos) v = 0.0f;
    for (f32& v : sRawMouseBounds) v = 0.0f;
    sRawMouseSpeed = 1.0f;
    sEnableRawMouseInput = false;
    sCursorShown = true;
    sPollTimer = 0.0f;
    sLastUpdateAt = Time_GetHighResTimer();
}

void Input_End() {
    if (!sCursorShown) Input_EnableMouseCursor(true);
    Input_EnableRawMouseInput(false);
    if (!sStarted) return;
    // The slots let go of their controllers before SDL closes them, so that a
    // later start begins with empty slots.
    for (int i = 0; i < kMaxGamepads; ++i) GamepadSDL_GetSlot(i)->release();
    SDL_QuitSubSystem(kSubsystems);
    sStarted = false;
}

void Input_Update() {
    if (!sStarted) return;
    SDL_PumpEvents();
    // Only controller events are taken here; the message pump takes the
    // window's. The joystick events that shadow the controller events are
    // read by nobody.
    SDL_FlushEvents(kFirstJoystickEvent, kLastJoystickEvent);
    // At most 32 controller events a frame; the rest wait. Axis motion and
    // sensor samples do not count, nor do the touchpad events: a pad
    // sends them with every input report (hundreds a second on Linux), and
    // four pads in play would queue more of them than 32 a frame can take, so
    // that every later button press would lag further behind. They are still
    // handled in order with the others (a trigger's axis presses its button).
    int counted = 0;
    SDL_Event event;
    while (counted < kInputEventsPerUpdate &&
           SDL_PeepEvents(&event, 1, SDL_GETEVENT, kFirstControllerEvent, kLastControllerEvent) == 1) {
        if (Input_ProcessEvent(&event) && event.type != SDL_CONTROLLERAXISMOTION &&
            event.type != SDL_CONTROLLERSENSORUPDATE)
            ++counted;
    }

    if (sPollInterval > 0.0f) {
        i64 now = Time_GetHighResTimer();
        sPollTimer += float(double(Time_GetMicroseconds(now - sLastUpdateAt)) / 1000000.0);
        if (sPollTimer > sPollInterval) {
            Input_PollForConnectedGamepads();
            sPollTimer = std::fmod(sPollTimer, sPollInterval);
        }
        sLastUpdateAt = now;
    }

    for (int i = 0; i < kMaxGamepads; ++i) {
        GamepadSDL* pad = GamepadSDL_GetSlot(i);
        if (pad->isConnected()) pad->update();
    }
}

bool Input_ProcessEvent(const SDL_Event* event) {
    if (!event) return false;
    if (event->type >= kFirstControllerEvent && event->type <= kLastControllerEvent) return ProcessControllerEvent(event);
    return Window_ProcessEvent(event);
}

// The message pump: every event except the controller and joystick events,
// which Input_Update takes, for at most a millisecond of handling.
void Event_ProcessEvents() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_PumpEvents();
    i64 start = Time_GetHighResTimer();
    SDL_Event event;
    for (;;) {
        if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, kFirstJoystickEvent - 1) != 1 &&
            SDL_PeepEvents(&event, 1, SDL_GETEVENT, kLastControllerEvent + 1, SDL_LASTEVENT) != 1)
            return;
        Input_ProcessEvent(&event);
        double elapsed = double(Time_GetMicroseconds(Time_GetHighResTimer() - start)) / 1000000.0;
        if (elapsed > 0.001) {
            Kernel_Log("LONG TIME IN EVENT %.5f", elapsed);
            return;
        }
    }
}

Vector4 Input_GetMousePosition() { return Vector4(sMousePos[0], sMousePos[1], sMousePos[2], sMousePos[3]); }

void Input_SetMousePosition(const Vector2& position) {
    float x = position.x, y = position.y;
    if (sEnableRawMouseInput && (!IsTiny(sRawMouseBounds[2]) || !IsTiny(sRawMouseBounds[3]))) {
        x = Clamp(x, sRawMouseBounds[0], sRawMouseBounds[0] + sRawMouseBounds[2]);
        y = Clamp(y, sRawMouseBounds[1], sRawMouseBounds[1] + sRawMouseBounds[3]);
    }
    sMousePos[0] = x;
    sMousePos[1] = y;
}

bool Input_IsMouseCursorEnabled() { return sCursorShown; }

void Input_EnableMouseCursor(bool enable) {
    if (enable == sCursorShown) return;
    sCursorShown = enable;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(enable ? SDL_ENABLE : SDL_DISABLE);
}

bool Input_IsRawMouseInputEnabled() { return sEnableRawMouseInput; }
void Input_EnableRawMouseInput(bool enable) { sEnableRawMouseInput = enable; }

void Input_SetRawMouseBounds(const Rect& bounds) {
    sRawMouseBounds[0] = bounds.x;
    sRawMouseBounds[1] = bounds.y;
    sRawMouseBounds[2] = bounds.width;
    sRawMouseBounds[3] = bounds.height;
}

float Input_GetRawMouseSpeed() { return sRawMouseSpeed; }
void Input_SetRawMouseSpeed(float speed) { sRawMouseSpeed = speed; }

int Input_GetMaxGamepads() { return kMaxGamepads; }

int Input_GetNumConnectedGamepads() {
    int n = 0;
    for (int i = 0; i < kMaxGamepads; ++i)
        if (GamepadSDL_GetSlot(i)->isConnected()) ++n;
    return n;
}

bool Input_IsGamepadConnectedAt(int index) {
    GamepadSDL* pad = GamepadSDL_GetSlot(index);
    return pad && pad->isConnected();
}

Gamepad* Input_GetGamepadAt(int index) {
    GamepadSDL* pad = GamepadSDL_GetSlot(index);
    return pad && pad->isConnected() ? pad : nullptr;
}

unsigned Input_GetGamepadMask() { return 0xFFFFFFFFu; }
void Input_SetGamepadMask(unsigned) {}
void Input_ClipMouseToWindow(Window*) {}
void Input_ClearMouseClip() {}
void Input_SetGamepadVibration(int, float, float) {}
void Input_PollAllDevices() {}

}  // namespace brisvel
