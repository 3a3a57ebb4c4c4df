// The session record: the choices the front-end menu makes for the next match
// (players, their controllers, teams and looks, each game's arena, launch
// flags), read by the games and the shared input layer. Kept in memory only.
#pragma once

#include "brisvel/kernel/Types.h"

namespace Common {
namespace Session {

using brisvel::i32;
using brisvel::u32;
using brisvel::u8;

// How a player holds a controller.
enum PlayerType : i32 {
    kPlayerWholeController = 0,
    kPlayerLeftHalf = 1,   // the first half of a controller shared by two
    kPlayerRightHalf = 2,  // the second half
};

// The player's team; kSideNone: the player does not take part.
enum Side : i32 { kSideLeft = -1, kSideNone = 0, kSideRight = 1 };

// One player: seven 32-bit words.
struct Player {
    PlayerType type = kPlayerWholeController;
    Side side = kSideNone;
    i32 controller = -1;  // -1: none
    i32 character = -1;   // 0 to 2, 3 for a random one; -1 none chosen
    i32 technique = 0;    // Drossifax: the special technique, 0 or 1
    i32 jumps = 7;        // Drossifax: the jumps allowed less one, 3 to 9
    i32 luck = 0;         // Skelvanti: the luck value
};
static_assert(sizeof(Player) == 28, "a player is seven words");

// The players and the six team-arrangement words: the 34-word block the
// menu's team screen stores in one piece.
struct Teams {
    Player players[4];
    u32 teamWords[6];
};
static_assert(sizeof(Teams) == 34 * 4, "the team block is 34 words");

// The session record.
struct Data {
    Player players[4];
    u32 teamWords[6] = {0, 1, 0, 1, 0, 0};
    u32 drossifaxArena = 0;
    u32 pennetArena = 0;
    u32 skelvantiArena = 3;
    i32 tambloLevel = 0;  // 0 to 7 the built-in arenas, above that a custom one
    u8 randomDrossifaxArena = 0;
    u8 randomPennetArena = 0;
    u8 randomSkelvantiArena = 0;
    u8 randomTambloArena = 0;
    u8 tambloEditorLaunch = 0;  // the Tamblo game opens its arena editor
    // The controller on which the arena screen's confirm went down (0 to 3):
    // the first word is cleared, then both are set to it.
    u32 confirmingController[2] = {0, 0};
    u8 randomGame = 0;  // the game was picked at random (and picks a random arena)
    u8 dualShock = 0;  // Pennet: the motion pads are allowed
    u8 tambloFontChoice = 0;  // non-zero: the Tamblo game uses its second font
};

Data* Get();
// Resets the record to its defaults.
void Init();
// The team block (the players and the team-arrangement words) as one piece.
Teams GetTeams();
void SetTeams(const Teams& teams);

}  // namespace Session
}  // namespace Common
