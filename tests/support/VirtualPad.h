// One virtual game controller on SDL's virtual joysticks: every button and
// axis of a game controller, its rumble requests recorded; and key presses
// queued as SDL events.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace testsupport {

// Queues a key press or release for the next message pump.
inline void PushKey(SDL_Keycode key, bool down) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

struct VirtualPad {
    VirtualPad() = default;
    // SDL keeps a pointer to `rumble`: a pad never moves (keep pads in a
    // std::deque, not a std::vector).
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    int deviceIndex = -1;
    SDL_JoystickID id = -1;
    SDL_Joystick* joystick = nullptr;
    // (low, high) motor speeds of every rumble request, in order.
    std::vector<std::pair<int, int>> rumble;

    static int SDLCALL RecordRumble(void* userdata, Uint16 low, Uint16 high) {
        static_cast<std::vector<std::pair<int, int>>*>(userdata)->push_back({int(low), int(high)});
        return 0;
    }

    void attach() {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Virtual pad";
        desc.userdata = &rumble;
        desc.Rumble = RecordRumble;
        deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(deviceIndex, 0) << SDL_GetError();
        id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        joystick = SDL_JoystickOpen(deviceIndex);
        ASSERT_NE(joystick, nullptr);
    }
    void detach() {
        if (!joystick) return;
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
    }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); }
    void axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick, a, v); }

    // Queue this pad's controller events directly, as many between two frames
    // as a test wants (the pad's own state reports only its latest values).
    void pushButton(SDL_GameControllerButton b, bool down) const {
        SDL_Event e;
        SDL_zero(e);
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = id;
        e.cbutton.button = Uint8(b);
        e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    void pushAxis(SDL_GameControllerAxis a, Sint16 v) const {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = id;
        e.caxis.axis = Uint8(a);
        e.caxis.value = v;
        SDL_PushEvent(&e);
    }
    // SDL's virtual pads carry no sensors: queues an accelerometer sample in
    // m/s^2 as the pad's sensor would report it.
    void pushAccelerometer(float x, float y, float z) const {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_CONTROLLERSENSORUPDATE;
        e.csensor.which = id;
        e.csensor.sensor = SDL_SENSOR_ACCEL;
        e.csensor.data[0] = x;
        e.csensor.data[1] = y;
        e.csensor.data[2] = z;
        SDL_PushEvent(&e);
    }
};

}  // namespace testsupport
