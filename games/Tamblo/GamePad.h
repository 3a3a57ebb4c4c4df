// Tamblo's pad layer: the four session players on four pad slots (slot s is
// player s + 1), each a whole pad or one half of a shared pad, read as one
// fixed record of named buttons, sticks and triggers; and rumble, with the two
// halves of a shared pad merged onto its two motors.
#pragma once

#include "games/Tamblo/Types.h"

namespace Tamblo {

struct GamePadState {
    enum Buttons {
        kA = 0, kB = 1, kBack = 2, kSpare = 3, kL1 = 4, kL3 = 5, kR1 = 6, kR3 = 7, kStart = 8, kX = 9, kY = 10,
        kPadDown = 11, kPadLeft = 12, kPadRight = 13, kPadUp = 14, kButtonCount = 15,
    };
    brisvel::u8 buttons[kButtonCount] = {};
    float leftX = 0.0f, leftY = 0.0f;  // y up
    float rightX = 0.0f, rightY = 0.0f;
    float leftTrigger = 0.0f, rightTrigger = 0.0f;
};

// One pad slot: engine gamepad, half (0 whole, 1 left, 2 right), the shared
// input's controller number and the character chosen in the menu.
struct PadAssignment {
    brisvel::i32 controller;
    brisvel::i32 half;
    brisvel::i32 controllerNumber;
    brisvel::i32 character;
};

extern PadAssignment assignment[4];
extern float vibrationState[4][2];

namespace GamePad {

void AssignControllers(bool editor);
GamePadState GetState(PlayerIndex slot);
void SetVibration(PlayerIndex slot, float left, float right);
// Controller number of player 1 to 4's slot, plus 1.
int GetPlayerCount(int player);
int GetControllerForPlayer(PlayerIndex slot);
int GetCharacter(int player);
// The motor values last sent to each engine pad, handed to the shared input
// once a frame so that its own rumble upkeep keeps them.
void ApplyVibration();
// Forgets every slot and motor value (module start).
void Reset();
// The motor values last sent to an engine pad (tests).
void LastMotors(int controller, float* motor0, float* motor1);

}  // namespace GamePad

}  // namespace Tamblo
