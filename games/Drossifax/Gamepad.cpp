/*
 * Each Step reads the controller's buttons into the raw snapshot and turns them into held, pressed
 * and released edges. It folds stick flicks into a one-step attack in a direction, then drives the
 * rumble and the light. Shakes queued by Shake add their strengths while they last and expire by
 * step count. Reset, which also runs on room start, drops them and clears all control state.
 */
#include "games/Drossifax/Gamepad.h"

#include "Input.h"
#include "Save.h"
#include "games/Drossifax/Settings.h"

namespace Drossifax {

// The table is indexed by ShakeType. Each entry gives the low and high motor strengths and the
// number of steps the shake lasts.
const Gamepad::ShakeState Gamepad::ShakeData[kShakeTypeCount] = {
    {0.42f, 0.42f, 25}, {0.6f, 0.6f, 34}, {0.85f, 0.85f, 52}, {0.8f, 0.45f, 26}, {0.5f, 0.85f, 12}, {0.97f, 0.9f, 12},
};

namespace {
// The buttons of the raw snapshot, in order: left, right, up, down, the shoulders,
// jump, attack, taunt, pause, and the four stick flicks (up, down, left, right).
const int kRawButtons[14] = {3, 1, 0, 2, 35, 36, 34, 33, 37, 30, 46, 47, 48, 49};
// These are indexes into raw, in the same order as kRawButtons. The four flick entries start at
// kFlick0.
enum { kLeft, kRight, kUp, kDown, kShoulder1, kShoulder2, kJump, kAttack, kTaunt, kControl30, kFlick0 };
}  // namespace

Gamepad::Gamepad() { Reset(); }

Gamepad::Gamepad(int s) : slot(s) {
    // An empty slot, with character -1, keeps controller at -1, so Step does nothing for it.
    if (s >= 0 && s < 4) controller = CurrentSettings.character[s] == -1 ? -1 : CurrentSettings.controller[s];
    Reset();
}

void Gamepad::Reset() {
    left = right = up = down = shoulder1 = shoulder2 = jump = jump2 = attack = control30 = Control();
    tauntHeld = 0;
    for (brisvel::u8& r : raw) r = 0;
    flickActive = 0;
    flickDirection = kFlickNone;
    shakes.clear();
}

bool Gamepad::GetAnyButtonPressed() const {
    return controller >= 0 && Common::Input::ButtonPressed(controller, static_cast<Common::Input::Button>(29));
}

void Gamepad::Shake(int type) {
    if (type >= 0 && type < kShakeTypeCount) shakes.push_back(ShakeData[type]);
}

void Gamepad::Step() {
    if (controller < 0) return;
    for (int i = 0; i < 14; ++i)
        raw[i] = Common::Input::ButtonHeld(controller, static_cast<Common::Input::Button>(kRawButtons[i])) ? 1 : 0;
    // When opposite directions are held together, left wins over right and up wins over down.
    if (raw[kLeft] && raw[kRight]) raw[kRight] = 0;
    if (raw[kUp] && raw[kDown]) raw[kDown] = 0;
    shoulder1.Update(raw[kShoulder1]);
    shoulder2.Update(raw[kShoulder2]);
    left.Update(raw[kLeft]);
    right.Update(raw[kRight]);
    down.Update(raw[kDown]);
    up.Update(raw[kUp]);
    jump.Update(raw[kJump]);
    jump2 = jump;
    attack.Update(raw[kAttack]);

    const bool anyFlick = raw[kFlick0] || raw[kFlick0 + 1] || raw[kFlick0 + 2] || raw[kFlick0 + 3];
    // Once a flick fires, no other fires until every flick button is released.
    if (flickActive) {
        if (!anyFlick) {
            flickActive = 0;
            flickDirection = kFlickNone;
        }
    } else {
        Control* dirs[4] = {&up, &down, &left, &right};
        const int flicks[4] = {kFlickUp, kFlickDown, kFlickLeft, kFlickRight};
        for (int i = 0; i < 4; ++i) {
            if (!raw[kFlick0 + i]) continue;
            // A flick sets press and release in the same step, for attack and for its direction.
            attack.pressed = attack.released = 1;
            dirs[i]->held = dirs[i]->pressed = dirs[i]->released = 1;
            flickActive = 1;
            flickDirection = flicks[i];
            // Only the first held flick counts, in the order up, down, left, right.
            break;
        }
    }
    tauntHeld = raw[kTaunt];
    control30.Update(raw[kControl30]);

    const Common::Save::Game* save = Common::Save::Get();
    // Without a save, rumble stays on.
    const bool rumble = !save || save->gameRumble != 0;
    if (!shakes.empty()) {
        float low = 0, high = 0;
        for (size_t i = 0; i < shakes.size();) {
            low += shakes[i].low;
            high += shakes[i].high;
            // Because of the post-decrement, a 12-step shake adds its strength on 12 steps and is
            // erased on the last one.
            if (shakes[i].frames-- == 1) shakes.erase(shakes.begin() + static_cast<long>(i));
            else ++i;
        }
        // Strengths are summed across shakes and capped at 1. Two shakes of 0.85 give 1.7, which
        // is sent as 1.
        if (rumble) Common::Input::UpdateVibration(controller, low > 1 ? 1.0f : low, high > 1 ? 1.0f : high);
    } else if (rumble) {
        // With no shakes left, the motors are zeroed on every step.
        Common::Input::UpdateVibration(controller, 0, 0);
    }
    Common::Input::SetLightColor(controller, color);
}

}  // namespace Drossifax
