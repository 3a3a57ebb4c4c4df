// The SDL2 back end of Gamepad: four static slots, each of which can hold one
// opened SDL game controller. It registers the built-in controller mappings,
// opens controllers as SDL reports them, turns SDL controller axis and button
// events into gamepad state and drives rumble, through SDL's haptic interface
// where the pad offers it and else through the controller's own rumble.
#pragma once

#include <SDL.h>

#include "brisvel/input/Gamepad.h"

namespace brisvel {

struct KernelConfig;

enum { kMaxGamepads = 4 };

// Length of each rumble effect, and the age at which a steady rumble is renewed
// so that it lasts as long as its strength stays set.
enum { kRumbleEffectLengthMs = 5000, kRumbleRenewAfterMs = 4000 };

class GamepadSDL : public Gamepad {
public:
    GamepadSDL();

    SDL_GameController* getController() const { return controller; }
    SDL_Joystick* getJoystick() const;
    SDL_JoystickID getJoystickId() const { return joystickId; }

    void connect(SDL_GameController* controller, GamepadType type);
    void disconnect();
    void updateAxis(const SDL_ControllerAxisEvent* event);
    void updateButton(const SDL_ControllerButtonEvent* event);
    // An accelerometer sample (other sensors are ignored).
    void updateSensor(const SDL_ControllerSensorEvent* event);
    // Every frame: stick positions from the last axis values, then rumble.
    void update();
    void updateRumble();
    void setMotorAt(int motor, float strength) override;

    // Closes the controller without sending events (the input module's end).
    void release();

    bool hasHaptic() const { return haptic != nullptr; }
    // Rumble requests sent to the device since it connected (effects run or
    // controller rumble calls).
    int getRumbleRequestCount() const { return rumbleRequests; }
    float getAxis(int axisIndex) const { return axisIndex >= 0 && axisIndex < 4 ? axis[axisIndex] : 0.0f; }

private:
    bool canRumble() const { return (haptic != nullptr || controllerRumble) && motorCount > 0; }
    bool rumbleIsOn() const { return motor[0] > 0.0f || motor[1] > 0.0f; }

    SDL_GameController* controller;
    SDL_JoystickID joystickId;
    SDL_Haptic* haptic;
    int effectId;
    f32 axis[4];
    bool rumbleChanged;

    bool effectCreated;
    bool controllerRumble;  // no haptic device: SDL_GameControllerRumble
    i64 rumbleIssuedAt;     // high-resolution timer count of the last request
    int rumbleRequests;
};

// The slot's pad (0 to 3), connected or not; null outside the range.
GamepadSDL* GamepadSDL_GetSlot(int slot);
// The connected slot holding the controller with that joystick instance id.
GamepadSDL* GamepadSDL_FindByJoystickId(SDL_JoystickID id);

// The built-in mappings and the optional mapping file of the configuration.
void GamepadSDL_AddMappings(const char* mappingFile);
// The built-in mapping strings (4).
const char* const* GamepadSDL_GetBuiltInMappings(int* count);

// Opens the SDL device into the first free slot, unless a slot holds it already.
void GamepadSDL_ConnectController(int deviceIndex);
// Every device SDL lists; returns 0.
int Input_PollForConnectedGamepads();

}  // namespace brisvel
