/*
 * Maps the four player slots onto engine gamepads, reads each slot as a GamePadState, and turns
 * per-slot rumble requests into per-pad motor values. AssignControllers fills the assignment table
 * from the session, and GetState reads a slot's pad through fixed button tables chosen by pad type
 * and half. SetVibration records the slot's pair in vibrationState, merges it with the other half
 * sharing the pad, and stores the result in sMotors. ApplyVibration forwards each stored pad's
 * motors to the shared input once a frame, and Reset clears both tables.
 */
#include "games/Tamblo/GamePad.h"

#include "Input.h"
#include "Save.h"
#include "Session.h"
#include "brisvel/input/Gamepad.h"
#include "brisvel/input/Input.h"

namespace Tamblo {

// By default slot s reads engine pad s as a whole pad, with controller number s and character 0.
PadAssignment assignment[4] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 2, 0}, {3, 0, 3, 0}};
// The left and right strengths last requested per slot; a half-pad slot reads its partner's entry
// here when merging.
float vibrationState[4][2] = {};

namespace {

enum { kMaxControllers = 4 };
// Motor 0 and motor 1 last sent per engine pad; -1 when nothing was sent.
float sMotors[kMaxControllers][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};

bool ValidSlot(int s) { return s >= 0 && s < 4; }

// Pad types fall into two button layouts. A type in neither layout reads only its sticks as a
// whole pad, and reads nothing as a half.
bool IsFirstLayout(int type) { return type == 1 || type == 4 || type == 5; }
bool IsSecondLayout(int type) { return type == 7 || type == 8; }

// Engine buttons copied into each record button for a whole pad: first
// layout, second layout (-1 none).
const int kWholeFirst[GamePadState::kButtonCount] = {0, 1, 9, 10, 4, 6, 5, 7, 8, 2, 3, 12, 13, 14, 11};
const int kWholeSecond[GamePadState::kButtonCount] = {0, 1, -1, 17, 8, 12, 9, 13, 14, 2, 3, 5, 6, 7, 4};

// A half's buttons: A is any of four engine buttons; B, Back, L3, Start, X, Y
// one each (-1 none).
struct HalfMap {
    int a[4];
    int b, back, l3, start, x, y;
};
const HalfMap kLeftFirst = {{4, 12, 14, 15}, 13, 9, 6, 8, 6, 11};
const HalfMap kRightFirst = {{0, 2, 5, 16}, 1, 9, 6, 8, 7, 3};
const HalfMap kLeftSecond = {{5, 7, 8, 10}, 6, -1, 12, 14, 12, 4};
const HalfMap kRightSecond = {{0, 2, 9, 11}, 1, -1, 12, 14, 3, 13};

// A -1 entry reads as not pressed, so a button that a layout lacks stays 0.
brisvel::u8 Down(const brisvel::Gamepad* g, int button) { return button >= 0 && g->isButtonDown(button) ? 1 : 0; }

// The square dead zone zeroes both axes only when both lie inside ±0.3: (0.2, 0.5) passes
// unchanged, while (0.2, 0.1) becomes (0, 0).
void DeadZone(float& x, float& y) {
    if (x > -0.3f && x < 0.3f && y > -0.3f && y < 0.3f) x = y = 0.0f;
}

// Lifts weak nonzero strengths to 0.3: 0.1 becomes 0.3, while 0.05, 0 and 0.5 stay as they are.
float Raise(float v) { return v > 0.05f && v < 0.3f ? 0.3f : v; }

// Stores the motor values of a pad; ApplyVibration hands them to the shared
// input, which drives the motors once a frame.
void SendMotors(int controller, float left, float right) {
    if (controller < 0 || controller >= kMaxControllers) return;
    if (!brisvel::Input_IsGamepadConnectedAt(controller)) return;
    brisvel::Gamepad* g = brisvel::Input_GetGamepadAt(controller);
    if (!g) return;
    if (g->getMotorCount() == 1) {
        // The shared input drives a one-motor pad with the mean of its pair.
        sMotors[controller][0] = sMotors[controller][1] = (left + right) * 0.5f;
    } else {
        // On a two-motor pad the pair is stored swapped: motor 0 gets right and motor 1 gets left.
        sMotors[controller][0] = right;
        sMotors[controller][1] = left;
    }
}

}  // namespace

namespace GamePad {

// Also marks every pad as never sent (-1), so ApplyVibration skips each one until SetVibration
// stores a value for it.
void Reset() {
    for (int s = 0; s < 4; ++s) {
        assignment[s] = PadAssignment{s, 0, s, 0};
        vibrationState[s][0] = vibrationState[s][1] = 0.0f;
    }
    for (auto& m : sMotors) m[0] = m[1] = -1.0f;
}

// In the editor each slot takes its own pad whole, and controllerNumber and character keep their
// previous values.
void AssignControllers(bool editor) {
    if (editor) {
        for (int s = 0; s < 4; ++s) {
            assignment[s].controller = s;
            assignment[s].half = 0;
        }
        return;
    }
    // Rumble values from the previous layout are dropped before the slots are refilled.
    for (auto& v : vibrationState) v[0] = v[1] = 0.0f;
    // A slot that no session player fills reads no pad (it would otherwise
    // keep the pad of an earlier match and share it with another player).
    for (PadAssignment& a : assignment) a = PadAssignment{-1, 0, -1, -1};
    const Common::Session::Data* session = Common::Session::Get();
    // Left-side players take slots 0 and then 1, and right-side players take slots 2 and then 3,
    // in session order.
    bool firstLeft = true, firstRight = true;
    for (int p = 0; p < 4; ++p) {
        const Common::Session::Player& player = session->players[p];
        // A record that does not take part (the team screen leaves unused
        // records at side 0) must not overwrite a playing one's slot.
        if (player.side == Common::Session::kSideNone) continue;
        int slot;
        if (player.side == Common::Session::kSideLeft) {
            slot = firstLeft ? 0 : 1;
            firstLeft = false;
        } else {
            slot = firstRight ? 2 : 3;
            firstRight = false;
        }
        assignment[slot].controller = player.controller;
        // The session player's type becomes the half: 0 whole pad, 1 left half, 2 right half, as
        // GetState and SetVibration read it.
        assignment[slot].half = player.type;
        // The controller number is looked up by session index p, not by slot.
        assignment[slot].controllerNumber = Common::Input::GetControllerNum(p);
        assignment[slot].character = player.character;
    }
}

GamePadState GetState(PlayerIndex slot) {
    GamePadState s;
    if (!ValidSlot(slot)) return s;
    const PadAssignment& a = assignment[slot];
    // An unassigned slot (-1) or a disconnected pad reads as an all-zero state.
    if (a.controller < 0 || !brisvel::Input_IsGamepadConnectedAt(a.controller)) return s;
    const brisvel::Gamepad* g = brisvel::Input_GetGamepadAt(a.controller);
    if (!g) return s;
    int type = int(g->getType());
    // A whole pad maps all fifteen record buttons through its layout table and reads both sticks.
    // Its triggers are digital: 1 or 0 from an engine button that depends on the layout.
    if (a.half == 0) {
        const int* map = IsFirstLayout(type) ? kWholeFirst : IsSecondLayout(type) ? kWholeSecond : nullptr;
        if (map) {
            for (int b = 0; b < GamePadState::kButtonCount; ++b) s.buttons[b] = Down(g, map[b]);
            int lt = IsFirstLayout(type) ? 15 : 10, rt = IsFirstLayout(type) ? 16 : 11;
            s.leftTrigger = Down(g, lt) ? 1.0f : 0.0f;
            s.rightTrigger = Down(g, rt) ? 1.0f : 0.0f;
        }
        s.leftX = g->getStickX(0);
        s.leftY = g->getStickY(0);
        s.rightX = g->getStickX(1);
        s.rightY = g->getStickY(1);
    } else if (a.half == 1 || a.half == 2) {
        const HalfMap* m = nullptr;
        if (IsFirstLayout(type)) m = a.half == 1 ? &kLeftFirst : &kRightFirst;
        if (IsSecondLayout(type)) m = a.half == 1 ? &kLeftSecond : &kRightSecond;
        if (!m) return s;
        s.buttons[GamePadState::kA] = Down(g, m->a[0]) | Down(g, m->a[1]) | Down(g, m->a[2]) | Down(g, m->a[3]);
        s.buttons[GamePadState::kB] = Down(g, m->b);
        s.buttons[GamePadState::kBack] = Down(g, m->back);
        s.buttons[GamePadState::kL3] = Down(g, m->l3);
        s.buttons[GamePadState::kStart] = Down(g, m->start);
        s.buttons[GamePadState::kX] = Down(g, m->x);
        s.buttons[GamePadState::kY] = Down(g, m->y);
        // The left half reads engine stick 0 and the right half reads stick 1.
        int stick = a.half == 1 ? 0 : 1;
        s.leftX = g->getStickX(stick);
        s.leftY = g->getStickY(stick);
    }
    DeadZone(s.leftX, s.leftY);
    DeadZone(s.rightX, s.rightY);
    return s;
}

void SetVibration(PlayerIndex slot, float left, float right) {
    if (!ValidSlot(slot)) return;
    const PadAssignment& a = assignment[slot];
    // With rumble turned off in the save, the pad's motors are set to 0 rather than left alone, so
    // any running rumble stops. With no save, rumble stays on.
    const Common::Save::Game* save = Common::Save::Get();
    if (save && !save->gameRumble) {
        SendMotors(a.controller, 0.0f, 0.0f);
        return;
    }
    if (a.half == 0) {
        left = Raise(left);
        right = Raise(right);
        vibrationState[slot][0] = left;
        vibrationState[slot][1] = right;
    } else {
        // Each half drives one motor of a shared pad. The right strength is doubled and capped at
        // 1: 0.4 becomes 0.8, and 0.7 becomes 1. A capped value skips Raise.
        right *= 2.0f;
        bool capped = right > 1.0f;
        if (capped) right = 1.0f;
        left = Raise(left);
        if (!capped) right = Raise(right);
        vibrationState[slot][0] = left;
        vibrationState[slot][1] = right;
        // A left half keeps its own left value and takes the partner's right value. A right half
        // keeps its right value and takes the partner's left value. This way each half owns one
        // motor.
        for (int o = 0; o < 4; ++o) {
            if (o == slot || assignment[o].controller != a.controller) continue;
            if (a.half == 1) right = vibrationState[o][1];
            else left = vibrationState[o][0];
        }
    }
    SendMotors(a.controller, left, right);
}

void ApplyVibration() {
    for (int c = 0; c < kMaxControllers; ++c) {
        // -1 means nothing was sent to this pad since Reset, so the shared input's own rumble is
        // left alone.
        if (sMotors[c][0] < 0.0f) continue;
        Common::Input::UpdateVibration(c, sMotors[c][0], sMotors[c][1]);
    }
}

// An engine pad outside 0 to 3 reports -1 for both motors, as if nothing had been sent.
void LastMotors(int controller, float* motor0, float* motor1) {
    bool known = controller >= 0 && controller < kMaxControllers;
    *motor0 = known ? sMotors[controller][0] : -1.0f;
    *motor1 = known ? sMotors[controller][1] : -1.0f;
}

// Players count from 1 and slots from 0. An invalid player gives 0, and a valid one gives its
// controllerNumber + 1.
int GetPlayerCount(int player) { return ValidSlot(player - 1) ? assignment[player - 1].controllerNumber + 1 : 0; }
int GetControllerForPlayer(PlayerIndex slot) { return ValidSlot(slot) ? assignment[slot].controller : -1; }
int GetCharacter(int player) { return ValidSlot(player - 1) ? assignment[player - 1].character : 0; }

}  // namespace GamePad

}  // namespace Tamblo
