/*
 * Runs up to four SDL game controllers in static slots, each slot's index being its position in
 * the array. The free functions register mappings and open devices into the first free slot,
 * skipping any joystick instance id a connected slot already holds. Axis, button and sensor events
 * reach the slot holding that id. updateAxis only stores stick axes; update, called each frame,
 * turns them into stick positions and then sends pending rumble. Strengths from setMotorAt go out
 * as a haptic effect or as controller rumble and are renewed before the effect runs out.
 */
#include "brisvel/input/GamepadSDL.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"

namespace brisvel {

namespace {

// Slot numbers are derived by pointer difference from this array, so connect and disconnect work
// only on its elements.
GamepadSDL sGamepadList[kMaxGamepads];

// SDL's button order (A, B, X, Y, back, guide, start, left stick, right stick,
// left shoulder, right shoulder, d-pad up, down, left, right) to engine buttons.
const int kEngineButtonOfSDLButton[15] = {0, 1, 2, 3, 9, 10, 8, 6, 7, 4, 5, 11, 12, 13, 14};

enum { kLeftTriggerButton = 15, kRightTriggerButton = 16 };

// Mappings for pads that SDL may not know. The d-pads of hat-driven pads sit on
// hat positions 1 (up), 4 (down), 8 (left) and 2 (right); the Xbox 360 pads
// report their left trigger on axis 2 and the right stick on axes 3 and 4; the
// wireless receiver's d-pad is made of buttons 11 to 14.
const char* const kBuiltInMappings[] = {
    "030000005e0400008e02000014010000,Microsoft X-Box 360 pad,a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,"
    "rightshoulder:b5,back:b6,start:b7,guide:b8,leftstick:b9,rightstick:b10,dpup:h0.1,dpdown:h0.4,"
    "dpleft:h0.8,dpright:h0.2,lefttrigger:a2,righttrigger:a5,leftx:a0,lefty:a1,rightx:a3,righty:a4",
    "030000005e0400001907000000010000,Xbox 360 Wireless Receiver,a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,"
    "rightshoulder:b5,back:b6,start:b7,guide:b8,leftstick:b9,rightstick:b10,dpup:b13,dpdown:b14,"
    "dpleft:b11,dpright:b12,lefttrigger:a2,righttrigger:a5,leftx:a0,lefty:a1,rightx:a3,righty:a4",
    "030000004c0500006802000011010000,Sony PLAYSTATION(R)3 Controller,a:b14,b:b13,x:b15,y:b12,"
    "leftshoulder:b10,rightshoulder:b11,back:b0,start:b3,guide:b16,leftstick:b1,rightstick:b2,dpup:b4,"
    "dpdown:b6,dpleft:b7,dpright:b5,lefttrigger:b8,righttrigger:b9,leftx:a0,lefty:a1,rightx:a2,righty:a3",
    "030000004c050000c405000011010000,Sony Computer Entertainment Wireless Controller,a:b1,b:b2,x:b0,y:b3,"
    "leftshoulder:b4,rightshoulder:b5,back:b8,start:b9,guide:b12,leftstick:b10,rightstick:b11,dpup:h0.1,"
    "dpdown:h0.4,dpleft:h0.8,dpright:h0.2,lefttrigger:b6,righttrigger:b7,leftx:a0,lefty:a1,rightx:a2,righty:a3",
};
const int kBuiltInMappingCount = int(sizeof(kBuiltInMappings) / sizeof(kBuiltInMappings[0]));

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The GUID that begins a mapping string: 32 hexadecimal digits before the
// first comma. False for anything else.
bool ReadMappingGUID(const char* mapping, SDL_JoystickGUID* guid) {
    char text[33];
    int n = 0;
    while (mapping[n] && mapping[n] != ',') {
        if (n >= 32 || !IsHexDigit(mapping[n])) return false;
        text[n] = mapping[n];
        ++n;
    }
    if (n != 32 || mapping[n] != ',') return false;
    text[n] = 0;
    *guid = SDL_JoystickGetGUIDFromString(text);
    return true;
}

// A built-in mapping is added only for a pad SDL has no mapping of its own
// for: SDL's database follows the drivers of this system, ours would replace
// a working mapping by a guessed one.
void AddBuiltInMapping(int number, const char* mapping) {
    SDL_JoystickGUID guid;
    if (!ReadMappingGUID(mapping, &guid)) {
        Kernel_Log("input: failed to add controller mapping %d", number);
        return;
    }
    // SDL returns an allocated string when it knows the GUID; that string is freed and the
    // built-in mapping skipped.
    char* known = SDL_GameControllerMappingForGUID(guid);
    if (known) {
        SDL_free(known);
        return;
    }
    if (SDL_GameControllerAddMapping(mapping) == -1) Kernel_Log("input: failed to add controller mapping %d", number);
}

// Each non-empty line is handed to SDL as one mapping; a rejected line is logged and the rest
// still load.
void AddMappingFile(const char* path) {
    FILE* file = std::fopen(path, "r");
    if (!file) {
        Kernel_Log("input: could not open gamepad map file %s", path);
        return;
    }
    char line[512];
    while (std::fgets(line, int(sizeof(line)), file)) {
        // Cut at the line end (a file written with CR LF ends in both).
        line[std::strcspn(line, "\r\n")] = 0;
        if (!line[0]) continue;
        if (SDL_GameControllerAddMapping(line) == -1) Kernel_Log("input: failed to add gamepad mapping '%s'", line);
    }
    std::fclose(file);
}

float Clamp01(float v) {
    // NaN compares false with everything, so it lands here with the negatives.
    if (!(v > 0.0f)) return 0.0f;  // NaN too
    return v > 1.0f ? 1.0f : v;
}

// Strengths count as equal if they differ by under 2^-19, or if they share a sign and their bit
// patterns are at most 4 apart. setMotorAt uses this so an unchanged strength does not mark rumble
// for resending.
bool NearlyEqual(float a, float b) {
    float d = a - b;
    if (d < 1.0f / 524288.0f && d > -1.0f / 524288.0f) return true;
    u32 ba, bb;
    std::memcpy(&ba, &a, sizeof ba);
    std::memcpy(&bb, &b, sizeof bb);
    if ((ba ^ bb) & 0x80000000u) return false;
    u32 diff = ba > bb ? ba - bb : bb - ba;
    return diff <= 4;
}

}  // namespace

GamepadSDL::GamepadSDL()
    : controller(nullptr),
      joystickId(-1),
      haptic(nullptr),
      effectId(0),
      rumbleChanged(false),
      effectCreated(false),
      controllerRumble(false),
      rumbleIssuedAt(0),
      rumbleRequests(0) {
    for (f32& a : axis) a = 0.0f;
}

SDL_Joystick* GamepadSDL::getJoystick() const { return controller ? SDL_GameControllerGetJoystick(controller) : nullptr; }

void GamepadSDL::connect(SDL_GameController* gameController, GamepadType padType) {
    // Valid only because every GamepadSDL used is an element of sGamepadList.
    int slot = int(this - sGamepadList);
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(gameController);
    SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    const char* name = SDL_JoystickName(joystick);
    Kernel_Log("input: connecting gamepad %d: %s, id %d", slot, name ? name : "", int(id));

    char* mapping = SDL_GameControllerMapping(gameController);
    if (mapping) {
        Kernel_Log("input: found mapping for gamepad %d (%s): %s", slot, name ? name : "", mapping);
        SDL_free(mapping);
    } else {
        char guid[64];
        SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), guid, int(sizeof(guid)));
        Kernel_Log("input: connecting could not find mapping for gamepad %d (%s, GUID %s); using default", slot,
                   name ? name : "", guid);
    }

    // 17 buttons: SDL's 15 mapped ones plus the two triggers. The 0.1 dead zone applies to both
    // sticks.
    stickCount = 2;
    buttonCount = 17;
    sticks[0].deadzone = 0.1f;
    sticks[1].deadzone = 0.1f;
    joystickId = id;
    controller = gameController;

    haptic = nullptr;
    controllerRumble = false;
    effectCreated = false;
    rumbleChanged = false;
    rumbleRequests = 0;
    // Haptic rumble needs the device to open, to support rumble and to initialise it; motorCount
    // is then its axis count. Otherwise the device is closed, and the controller fallback below is
    // tried.
    if (SDL_JoystickIsHaptic(joystick) == 1) {
        haptic = SDL_HapticOpenFromJoystick(joystick);
        int supported = 0, initialised = -1;
        if (haptic) {
            supported = SDL_HapticRumbleSupported(haptic);
            initialised = SDL_HapticRumbleInit(haptic);
        }
        if (haptic && supported == 1 && initialised == 0) {
            int axes = SDL_HapticNumAxes(haptic);
            motorCount = axes > 0 ? axes : 0;
        } else {
            Kernel_Log("input: failed to init rumble: %s", SDL_GetError());
            if (haptic) SDL_HapticClose(haptic);
            haptic = nullptr;
        }
    }
    // Pads without a haptic device (among them SDL's virtual pads) rumble
    // through the controller's own two motors.
    if (!haptic && SDL_GameControllerHasRumble(gameController) == SDL_TRUE) {
        controllerRumble = true;
        motorCount = 2;
    }

    // Called after counts, id and rumble are set, so listeners of the connected event see a
    // complete pad, and FindByJoystickId already finds it.
    Gamepad::connect(slot, padType);

    // The accelerometer, where SDL offers one, reports from now on.
    if (SDL_GameControllerHasSensor(gameController, SDL_SENSOR_ACCEL) == SDL_TRUE) {
        if (SDL_GameControllerSetSensorEnabled(gameController, SDL_SENSOR_ACCEL, SDL_TRUE) == 0)
            accelerometer = true;
        else
            Kernel_Log("input: failed to enable the accelerometer of gamepad %d: %s", slot, SDL_GetError());
    }
}

void GamepadSDL::disconnect() {
    Kernel_Log("input: disconnecting gamepad %d", int(this - sGamepadList));
    // The base class sends the release and disconnected events and resets, so release below skips
    // its own reset.
    Gamepad::disconnect();
    release();
}

// Sends no events: the base reset runs only if the pad is still marked connected, as when the
// input module ends.
void GamepadSDL::release() {
    if (haptic) SDL_HapticClose(haptic);
    haptic = nullptr;
    effectCreated = false;
    controllerRumble = false;
    rumbleChanged = false;
    if (controller) SDL_GameControllerClose(controller);
    controller = nullptr;
    joystickId = -1;
    for (f32& a : axis) a = 0.0f;
    if (connected) reset();
}

void GamepadSDL::updateAxis(const SDL_ControllerAxisEvent* event) {
    // Maps SDL's -32768..32767 onto -1..1: -32768 gives 0 / 65535 * 2 - 1 = -1, and 32767 gives 1.
    float v = (float(event->value) + 32768.0f) / 65535.0f * 2.0f - 1.0f;
    int a = event->axis;
    // SDL's first four axes are left x, left y, right x and right y; update turns them into stick
    // positions.
    if (a >= 0 && a < 4) {
        axis[a] = v;
    } else if (a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        // SDL triggers report 0..32767, so v runs from about 0 to 1. Example: 10000 gives v =
        // 0.305, then 77.8, truncated to 77, which is under the down threshold of 81.
        float scaled = std::trunc(v * 255.0f);
        int value = scaled < 0.0f ? 0 : (scaled > 255.0f ? 255 : int(scaled));
        setButtonState(a == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? kLeftTriggerButton : kRightTriggerButton, u8(value));
    }
}

void GamepadSDL::updateButton(const SDL_ControllerButtonEvent* event) {
    int b = event->button;
    // SDL buttons beyond the table are ignored.
    if (b < 0 || b >= int(sizeof(kEngineButtonOfSDLButton) / sizeof(int))) return;
    // 255 and 0 lie on either side of the down threshold, so each SDL press or release toggles the
    // physical bit.
    setButtonState(kEngineButtonOfSDLButton[b], event->state == SDL_PRESSED ? 255 : 0);
}

void GamepadSDL::updateSensor(const SDL_ControllerSensorEvent* event) {
    if (event->sensor == SDL_SENSOR_ACCEL) setAcceleration(event->data[0], event->data[1], event->data[2]);
}

void GamepadSDL::update() {
    // SDL's y axes grow downward while Stick.y grows upward, hence the negation.
    if (stickCount >= 1) setJoystickPosition(0, axis[0], -axis[1]);
    if (stickCount >= 2) setJoystickPosition(1, axis[2], -axis[3]);
    if (!canRumble()) return;
    // An effect runs for a limited time; a strength held longer is renewed
    // before the effect ends.
    if (!rumbleChanged && rumbleIsOn() && effectCreated) {
        // Milliseconds since the last request. At 4000 the request is repeated, 1000 ms before a
        // 5000 ms effect would end.
        i64 age = Time_GetMicroseconds(Time_GetHighResTimer() - rumbleIssuedAt) / 1000;
        if (age >= kRumbleRenewAfterMs) rumbleChanged = true;
    }
    if (rumbleChanged) updateRumble();
}

void GamepadSDL::setMotorAt(int motorIndex, float strength) {
    // Nothing is sent here; update sends the change on the next frame.
    if (!canRumble() || motorIndex < 0 || motorIndex >= kGamepadMaxMotors) return;
    strength = Clamp01(strength);
    if (NearlyEqual(strength, motor[motorIndex])) return;
    motor[motorIndex] = strength;
    rumbleChanged = true;
}

void GamepadSDL::updateRumble() {
    if (controllerRumble) {
        // 0..1 scales to 0..32767. effectCreated marks a running rumble, so update renews it.
        Uint16 large = Uint16(std::trunc(motor[0] * 32767.0f));
        Uint16 small = Uint16(std::trunc(motor[1] * 32767.0f));
        if (SDL_GameControllerRumble(controller, large, small, kRumbleEffectLengthMs) != 0)
            Kernel_Log("input: failed to rumble: %s", SDL_GetError());
        effectCreated = true;
        rumbleIssuedAt = Time_GetHighResTimer();
        ++rumbleRequests;
        rumbleChanged = false;
        return;
    }
    if (!haptic) return;

    // Each change replaces the effect: the old one is destroyed before a new one is made.
    if (effectCreated) SDL_HapticDestroyEffect(haptic, effectId);
    effectCreated = false;

    SDL_HapticEffect effect;
    std::memset(&effect, 0, sizeof(effect));
    effect.type = SDL_HAPTIC_LEFTRIGHT;
    // A left-right effect drives the two motors directly; a sine effect is the fallback.
    if (SDL_HapticEffectSupported(haptic, &effect) == SDL_TRUE) {
        effect.leftright.length = kRumbleEffectLengthMs;
        effect.leftright.large_magnitude = Uint16(std::trunc(motor[0] * 32767.0f));
        effect.leftright.small_magnitude = Uint16(std::trunc(motor[1] * 32767.0f));
    } else {
        std::memset(&effect, 0, sizeof(effect));
        effect.type = SDL_HAPTIC_SINE;
        // Leaving rumbleChanged set makes every update try again.
        if (SDL_HapticEffectSupported(haptic, &effect) != SDL_TRUE) return;  // the change stays pending
        effect.periodic.length = kRumbleEffectLengthMs;
        effect.periodic.period = 16000;
        effect.periodic.phase = 9000;
        effect.periodic.direction.type = SDL_HAPTIC_POLAR;
        int axes = SDL_HapticNumAxes(haptic);
        if (axes == 1) {
            // Polar directions are in hundredths of a degree, so 18000 is 180 degrees.
            effect.periodic.direction.dir[0] = 18000;
            effect.periodic.magnitude = Sint16(std::trunc(motor[0] * 32767.0f));
        } else {
            // Two axes, and any other count alike: the balance of the motors
            // turns the direction, their mean gives the strength.
            effect.periodic.direction.dir[0] = 18000 + Sint32(std::trunc((motor[0] - motor[1]) * 9000.0f));
            effect.periodic.magnitude = Sint16(std::trunc((motor[0] + motor[1]) * 0.5f * 32767.0f));
        }
    }

    effectId = SDL_HapticNewEffect(haptic, &effect);
    // On failure effectCreated stays false, so no id that was never made is destroyed, and update
    // does not renew it.
    if (effectId < 0) {
        Kernel_Log("input: failed to create rumble effect: %s", SDL_GetError());
        effectId = 0;
    } else {
        effectCreated = true;
        if (SDL_HapticRunEffect(haptic, effectId, 1) != 0) Kernel_Log("input: failed to run rumble effect: %s", SDL_GetError());
        ++rumbleRequests;
    }
    // Set even on failure, with rumbleChanged cleared, so a failed effect is retried only when a
    // strength changes.
    rumbleIssuedAt = Time_GetHighResTimer();
    rumbleChanged = false;
}

GamepadSDL* GamepadSDL_GetSlot(int slot) {
    if (slot < 0 || slot >= kMaxGamepads) return nullptr;
    return &sGamepadList[slot];
}

// Only connected slots match, so the -1 id of empty slots never matches.
GamepadSDL* GamepadSDL_FindByJoystickId(SDL_JoystickID id) {
    for (GamepadSDL& pad : sGamepadList)
        if (pad.isConnected() && pad.getJoystickId() == id) return &pad;
    return nullptr;
}

void GamepadSDL_AddMappings(const char* mappingFile) {
    for (int i = 0; i < kBuiltInMappingCount; ++i) AddBuiltInMapping(i, kBuiltInMappings[i]);
    if (mappingFile) AddMappingFile(mappingFile);
}

const char* const* GamepadSDL_GetBuiltInMappings(int* count) {
    if (count) *count = kBuiltInMappingCount;
    return kBuiltInMappings;
}

void GamepadSDL_ConnectController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // Look for the device in the slots before opening it: every open takes a
    // reference that only a close gives back.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A device a slot already holds is skipped before opening, so polling again opens nothing
    // twice.
    if (id < 0 || GamepadSDL_FindByJoystickId(id)) return;
    GamepadSDL* slot = nullptr;
    for (GamepadSDL& pad : sGamepadList) {
        if (!pad.isConnected()) {
            slot = &pad;
            break;
        }
    }
    // With all four slots taken the device stays unopened; a later poll can still pick it up.
    if (!slot) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        Kernel_Log("input: failed to open gamepad %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    slot->connect(controller, kGamepadTypeSDL);
}

// Always returns 0.
int Input_PollForConnectedGamepads() {
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) GamepadSDL_ConnectController(i);
    return 0;
}

}  // namespace brisvel
