// The fighter's state ids (the ball shares them). Id 18 has no name but is a state.
#pragma once

namespace Drossifax {
namespace Constants {

enum PlayerState : int {
    NONE = 0,
    HIT = 1,
    DEALDAMAGE = 2,
    LANDED = 3,
    DASHING = 4,
    AIRDASHING = 5,
    LEAPING = 6,
    JUMPING = 7,
    AIRJUMPING = 8,
    HELPLESS = 9,
    HITPAUSE = 10,
    TUMBLING = 11,
    HITSTUNNED = 12,
    BLOCKING = 16,
    FALLING = 19,
    FASTFALLING = 20,
    PREDASHING = 24,
    DUCKING = 30,
    PREJUMPING = 31,
    LEDGEHANGING = 33,
    STANDING = 34,
    HITLAGGED = 35,
    LANDEDHARD = 36,
    FALLINGHELPLESS = 37,
    WALLHUG = 38,
    RUNNING = 39,
    GETTINGUP = 40,
    ROLLING = 41,
    KNOCKED_DOWN = 42,
    CLASH = 44,
    HITPAUSED = 45,
    BLOCKSTUNNED = 99,
    ATTACK = 100,
    GRAB = 101,
    HELD = 102,
    RELEASED = 103,
    THROW = 104,
    GRABBED = 105,
    HOLDING = 106,
};

enum { kStateNameCount = 107 };

// The state's name for the debug overlay; "INVALID" for an id without a name.
const char* StateName(int state);

}  // namespace Constants
}  // namespace Drossifax
