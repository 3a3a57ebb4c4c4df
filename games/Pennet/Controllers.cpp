/*
 * Adapts each kind of device to the Controller interface, reading and driving it through the
 * engine's Common::Input and Common::Move layers keyed by controllerIndex. Motion controllers map
 * their own button bits and analogue trigger. DualShock pads use numbered buttons and let the
 * thumbsticks stand in for an accelerometer. DualShock 4 pads add a light bar, a real
 * accelerometer and periodic rumble resending. Keyboard seats answer only while their digit key is
 * held. Rumble pulsing depends on Update being called each frame to advance rumblePhase and the
 * resend timer.
 */
#include "games/Pennet/Controllers.h"

#include <cmath>

#include "Input.h"
#include "games/Pennet/Settings.h"

namespace Pennet {

namespace In = Common::Input;
namespace Mv = Common::Move;

namespace {

bool Held(int pad, int button) { return In::ButtonHeld(pad, In::Button(button)); }
bool Pressed(int pad, int button) { return In::ButtonPressed(pad, In::Button(button)); }
bool HeldAny(int button) { return In::ButtonHeldOnAny(In::Button(button)); }
bool PressedAny(int button) { return In::ButtonPressedOnAny(In::Button(button)); }
bool MoveHeld(int i, unsigned bit) { return Mv::GetButtonHeld(i, Mv::Button(bit)); }
bool MovePressed(int i, unsigned bit) { return Mv::GetButtonPressed(i, Mv::Button(bit)); }

// Maps 0..1 to 0..255 with rounding and clamping: 0.5 gives 128 from lround(127.5), and 1.2 gives
// 255.
int ToByte(float c) {
    long v = std::lround(c * 255.0f);
    return v < 0 ? 0 : (v > 255 ? 255 : int(v));
}

}  // namespace

// --- Motion controllers ---------------------------------------------------------

bool MoveController::Active() { return Mv::Active(controllerIndex); }
void MoveController::SetColor(float r, float g, float b) { Mv::SetColor(controllerIndex, r, g, b); }
void MoveController::SetColorFromCharge() { Mv::SetColorFromCharge(controllerIndex); }
void MoveController::SetRumble(float strength) { Mv::SetRumble(controllerIndex, strength); }
brisvel::Vector4 MoveController::GetAccelerometer() { return Mv::GetAccelerometer(controllerIndex); }

// Returns a registration slot from 0 to 6, or -1. When several inputs arrive in one frame, the
// first check listed wins.
int MoveController::ShouldRegister() {
    const int i = controllerIndex;
    if (MovePressed(i, 0x80)) return 5;
    if (MovePressed(i, 0x40)) return 0;
    if (MovePressed(i, 0x10)) return 1;
    if (MovePressed(i, 0x20)) return 4;
    if (MovePressed(i, 0x80000)) return 2;
    if (Mv::GetAnalogueT(i) > 0.5f) return 3;
    if (MovePressed(i, 0x100)) return 6;
    return -1;
}

bool MoveController::ForcingStart() {
    const int i = controllerIndex;
    // Uses the same inputs as ShouldRegister, but held rather than pressed.
    return MoveHeld(i, 0x80) || MoveHeld(i, 0x40) || MoveHeld(i, 0x10) || MoveHeld(i, 0x20) ||
           MoveHeld(i, 0x80000) || Mv::GetAnalogueT(i) > 0.5f || MoveHeld(i, 0x100);
}

bool MoveController::GetTrigger() { return Mv::GetAnalogueT(controllerIndex) > 0.5f; }
float MoveController::DeathDuration() { return Settings::DURATION_DEATH; }

int MoveController::ButtonSpeedChange() {
    const int i = controllerIndex;
    // Returns +1, -1 or 0; pressing one button from each group in the same frame cancels out to 0.
    return int(MovePressed(i, 0x10) || MovePressed(i, 0x80)) - int(MovePressed(i, 0x20) || MovePressed(i, 0x40));
}

int MoveController::GetTaunt() {
    const int i = controllerIndex;
    if (MoveHeld(i, 0x80)) return 0;
    if (MoveHeld(i, 0x40)) return 2;
    if (MoveHeld(i, 0x10)) return 1;
    if (MoveHeld(i, 0x20)) return 3;
    return -1;
}

bool MoveController::ShouldPause() { return Pressed(controllerIndex, 30); }

// --- DualShock --------------------------------------------------------------------

bool DualShockController::Active() { return In::Connected(controllerIndex); }

void DualShockController::SetRumble(float s) {
    // Strong rumble runs one motor steadily. Weaker nonzero rumble uses the other motor only while
    // rumblePhase is in its upper half, which makes it pulse.
    if (s > 0.9f)
        In::UpdateVibration(controllerIndex, 0.0f, 1.0f);
    else if (s > 0.0f && rumblePhase > 0.5f)
        In::UpdateVibration(controllerIndex, 1.0f, 0.0f);
    else
        In::UpdateVibration(controllerIndex, 0.0f, 0.0f);
}

brisvel::Vector4 DualShockController::GetAccelerometer() {
    // The thumbsticks stand in for motion: steady thumbs keep the player alive.
    const brisvel::Vector4 l = In::LeftStick(controllerIndex);
    const brisvel::Vector4 r = In::RightStick(controllerIndex);
    const float k = Settings::DUALSHOCK_MOTION_SCALE;
    return brisvel::Vector4(l.x * k, l.y * k, r.x * k, 0.0f);
}

int DualShockController::ShouldRegister() {
    // Buttons 50 to 56 map in order onto slots 0 to 6.
    for (int b = 50; b <= 56; ++b)
        if (Pressed(controllerIndex, b)) return b - 50;
    return -1;
}

bool DualShockController::ForcingStart() {
    for (int b = 50; b <= 56; ++b)
        if (Held(controllerIndex, b)) return true;
    return false;
}

// Any registering press also fires the trigger.
bool DualShockController::GetTrigger() { return ShouldRegister() != -1; }

void DualShockController::Update(float dt) {
    // The phase advances ten cycles a second and wraps into 0..1, so a weak rumble is on for about
    // 50 ms out of every 100.
    rumblePhase += 10.0f * dt;
    rumblePhase -= std::floor(rumblePhase);
}

float DualShockController::DeathDuration() { return Settings::DURATION_DEATH_DUALSHOCK; }

int DualShockController::ButtonSpeedChange() {
    return int(Pressed(controllerIndex, 57)) - int(Pressed(controllerIndex, 58));
}

int DualShockController::GetTaunt() {
    const int i = controllerIndex;
    if (Held(i, 50)) return 0;
    if (Held(i, 51)) return 1;
    if (Held(i, 54)) return 2;
    if (Held(i, 55)) return 3;
    return -1;
}

bool DualShockController::ShouldPause() { return Pressed(controllerIndex, 30); }

// --- DualShock 4 ------------------------------------------------------------------

void DS4Controller::SetColor(float r, float g, float b) {
    In::SetLightColor(controllerIndex, brisvel::Color32_Make(brisvel::u8(ToByte(r)), brisvel::u8(ToByte(g)),
                                                             brisvel::u8(ToByte(b)), 255));
}

void DS4Controller::SetRumble(float s) {
    if (s > 0.9f)
        In::UpdateVibration(controllerIndex, s, s);
    else if (s > 0.0f && rumblePhase > 0.5f)
        In::UpdateVibration(controllerIndex, s, 0.0f);
    else
        In::UpdateVibration(controllerIndex, 0.0f, 0.0f);
    lastStrength = s;
    if (s != 0.0f) {
        // The timer restarts only when resending begins, so repeated calls with a nonzero strength
        // do not push the next resend back.
        if (!resending) resendTimer = 0.0f;
        resending = true;
    } else {
        resending = false;
    }
}

brisvel::Vector4 DS4Controller::GetAccelerometer() {
    const brisvel::Vector4 a = In::Accelerometer(controllerIndex);
    const float k = Settings::DUALSHOCK4_MOTION_SCALE;
    return brisvel::Vector4(a.x * k, a.y * k, a.z * k, a.w * k);
}

bool DS4Controller::GetTrigger() { return Held(controllerIndex, 77) || Held(controllerIndex, 75); }

void DS4Controller::Update(float dt) {
    // Keeps the inherited rumble phase moving before the resend check.
    DualShockController::Update(dt);
    if (!resending) return;
    // While rumble is nonzero it is re-sent every 0.5 s, and each resend re-evaluates the pulse
    // against the current phase. At dt 0.2 the resend fires on the third frame, since 0.4 + 0.2
    // reaches 0.5.
    if (resendTimer + dt >= 0.5f) {
        resendTimer = 0.0f;
        SetRumble(lastStrength);
    } else {
        resendTimer += dt;
    }
}

float DS4Controller::DeathDuration() { return Settings::DURATION_DEATH_DUALSHOCK4; }

// --- Keyboard ---------------------------------------------------------------------

void KeyboardController::SetControllerIndex(int index) {
    controllerIndex = index;
    // Rebinding a seat disconnects it until it is switched on again.
    active = false;
}

// Every keyboard query below starts here, so a seat ignores all keys unless its own digit is held
// on its pad.
bool KeyboardController::IsThisPlayer() { return Held(controllerIndex, In::kButtonDigit); }

int KeyboardController::ShouldRegister() {
    if (!IsThisPlayer()) return -1;
    // Either of two keys gives slot 0, and keys 51 to 56 give slots 1 to 6.
    if (HeldAny(65) || HeldAny(50)) return 0;
    for (int b = 51; b <= 56; ++b)
        if (HeldAny(b)) return b - 50;
    return -1;
}

// Held, not pressed: the start is forced by a second of holding, and a key
// counts as pressed only on the frame it goes down.
bool KeyboardController::ForcingStart() {
    if (!IsThisPlayer()) return false;
    if (HeldAny(65)) return true;
    for (int b = 51; b <= 56; ++b)
        if (HeldAny(b)) return true;
    return false;
}

bool KeyboardController::GetTrigger() { return IsThisPlayer() && HeldAny(68); }

void KeyboardController::Update(float) {
    if (!IsThisPlayer()) return;
    // The checks run in this order, so holding both keys leaves the seat off.
    if (HeldAny(63)) active = true;
    if (HeldAny(64)) active = false;
}

float KeyboardController::DeathDuration() { return Settings::DURATION_DEATH; }
bool KeyboardController::ForceWarn() { return IsThisPlayer() && HeldAny(66); }
bool KeyboardController::ForceKill() { return IsThisPlayer() && HeldAny(67); }

int KeyboardController::ButtonSpeedChange() {
    if (!IsThisPlayer()) return 0;
    // Reads pressed rather than held, so each keystroke moves the speed one step.
    return int(PressedAny(57)) - int(PressedAny(58));
}

int KeyboardController::GetTaunt() {
    if (!IsThisPlayer()) return -1;
    // Letters are read on any input: letter keys arrive only on the keyboard's own pad (7), never on a seat's 0 to 6.
    if (HeldAny(50)) return 0;
    if (HeldAny(51)) return 1;
    if (HeldAny(54)) return 2;
    if (HeldAny(55)) return 3;
    return -1;
}

bool KeyboardController::ShouldPause() { return Pressed(controllerIndex, 30); }

}  // namespace Pennet
