// Tamblo's arena numbers and the built-in arena table. An arena is a list of
// three-byte records {type, cell X, cell Y} on the 64 x 36 grid of 20-unit
// cells; the same form is kept in the save record's user arena slots.
#pragma once

#include "brisvel/kernel/Types.h"

namespace Tamblo {

// -1 clears the arena; 0 to 7 are built in; 8 to 61 the user arena of save
// slot (number - 8).
enum Levels : brisvel::i32 {
    kLevelNone = -1,
    kLevelNewYorkCity = 0,
    kLevelTokyo = 1,
    kLevelDallas = 2,
    kLevelLuanda = 3,
    kLevelCopenhagen = 4,
    kLevelMontreal = 5,
    kLevelRioDeJaneiro = 6,
    kLevelCairo = 7,
    kLevelFirstCustom = 8,
};

inline constexpr int kBuiltInLevelCount = 8;
inline constexpr int kCustomLevelSlots = 54;
inline constexpr int kLevelRecordCapacity = 160;

// Record types; any other type is skipped wherever records are read.
enum LevelRecordType : brisvel::u8 {
    kRecordEnd = 0,
    kRecordGoalTeam1 = 3,
    kRecordGoalTeam2 = 4,
    kRecordObstacle = 5,
    kRecordMarsh = 6,
};

struct LevelRecord {
    brisvel::u8 type;
    brisvel::u8 cellX;
    brisvel::u8 cellY;
};

// One built-in arena: the record count and room for 160 records (unused ones
// zero). The records run team 1 goals, team 2 goals, obstacles, marsh tiles.
struct LevelData {
    brisvel::i32 count;
    LevelRecord records[kLevelRecordCapacity];
};

extern const LevelData tambloLevels[kBuiltInLevelCount];
// The display names of the built-in arenas.
extern const char* const kLevelNames[kBuiltInLevelCount];

}  // namespace Tamblo
