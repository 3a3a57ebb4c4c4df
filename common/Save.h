// Settings and save data: the one record of settings and progress, stored in
// config.ini (the settings, text the user may edit) and save.dat (progress) in
// the per-user folder, and the table that describes every named setting.
#pragma once

#include "brisvel/kernel/Types.h"

namespace brisvel {
struct SocialConfig;
}

namespace Common {
namespace Save {

using brisvel::f32;
using brisvel::u16;
using brisvel::u32;
using brisvel::u8;

enum SettingKind { kKindBoolean = 0, kKindEnumeration = 1, kKindNumber = 2 };

// One row of the settings table.
struct SettingMeta {
    char key[32];          // "section:name"
    brisvel::i32 kind;     // SettingKind
    f32 min, max;          // a number's range; an enumeration's max is the count the menu offers
    f32 step;              // a number's step, also its text form in config.ini
    u8 allowsMinusOne;     // -1 is valid besides the range
    char enumNames[16][16];  // an enumeration's value names, ended by the first empty one
};

// The rows of the settings table.
enum Settings {
    kGameRumble = 0,
    kMenuMusicVolume,
    kMenuNoMonkeys,
    kPennetSensitivity,
    kPennetAllowDualShock,
    kPennetAnnouncer,      // five announcers offered
    kPennetAnnouncerAll,   // all ten
    kPennetPlaylist,
    kPennetUserShuffle,
    kPennetUserPitchSlow,
    kPennetUserPitchFast,
    kPennetGameplaySounds,
    kPennetSpeedUps,
    kPennetFreezes,
    kPennetTempoChangeFreq,
    kPennetConductor,
    kPennetConductorControls,
    kPennetConductorSensitivity,
    kPennetTeams,
    kPennetSuddenDeath,
    kPennetSuddenDeathTime,
    kPennetSuddenDeathSensitivity,
    kPennetAllowNoWinners,
    kPennetInvincibility,
    kPennetInvincibilityDrain,
    kPennetInvincibilityCharge,
    kPennetLives,
    kPennetLivesRespawnTime,
    kPennetResurrection,
    kPennetResurrectionAttempts,
    kPennetResurrectionDuration,
    kPennetScoreTally,
    kPennetSecretPassword,
    kSkelvantiScoreLimit,
    kSkelvantiDuration,
    kSkelvantiShowIcons,
    kTambloScreenScale,
    kTambloMusicVolume,
    kTambloPlayerTypes,
    kDrxChooseSpecials,
    kDrxChooseJumps,
    kDrxGoalValue1v1,
    kDrxRingOutPenalty1v1,
    kDrxScoreLimit1v1,
    kDrxDuration1v1,
    kDrxGoalValue2v2,
    kDrxRingOutPenalty2v2,
    kDrxScoreLimit2v2,
    kDrxDuration2v2,
    kSettingCount
};

extern const SettingMeta kSettingMeta[kSettingCount];

enum {
    kArenaSlotCount = 54,
    kArenaCellCount = 2940,
    kSaveVersion = 20140711,
    kCheckWord = 0xFADE,
    kSaveFileSize = 477820,
};

// Object types of arena cells.
enum ArenaCellType { kCellUnused = 0, kCellGoalTeam1 = 3, kCellGoalTeam2 = 4, kCellObstacle = 5, kCellMarsh = 6 };

// A custom arena of the Tamblo arena editor, stored as bytes. A grid position
// is the x cell in its low byte and the y cell in its high byte.
struct TambloArenaSlot {
    char name[16];  // a first byte of 0 marks an empty slot
    u8 nameEnd;     // 0: ends a 16-character name
    u8 icon;
    u16 starts[5];  // the ball's start, then the four players'
    struct Cell {
        u8 type;    // ArenaCellType
        u8 position[2];  // low byte x, high byte y
    } cells[kArenaCellCount];
};
static_assert(sizeof(TambloArenaSlot) == 8848, "an arena slot is 8848 bytes");

// The options of the Pennet game, handed whole to its set-up.
struct Pennet {
    f32 sensitivity = 2.0f;
    u8 allowDualShock = 0;
    u32 userPlaylist = 0;  // the null id of the user-music list
    u8 userShuffle = 0;
    f32 userPitchSlow = 75.0f;
    f32 userPitchFast = 125.0f;
    u32 announcer = 0;
    u8 gameplaySounds = 1;
    u8 speedUps = 1;
    u8 freezes = 0;
    u32 tempoChangeFreq = 0;
    u8 conductor = 0;
    u32 conductorControls = 0;
    f32 conductorSensitivity = 8.0f;
    u32 teams = 0;
    u8 suddenDeath = 0;
    f32 suddenDeathTime = 2.0f;
    f32 suddenDeathSensitivity = 7.0f;
    u8 allowNoWinners = 0;
    u8 invincibility = 0;
    f32 invincibilityDrain = 3.0f;
    f32 invincibilityCharge = 5.0f;
    u8 resurrection = 0;
    f32 resurrectionAttempts = -1.0f;
    f32 resurrectionDuration = 8.0f;
    f32 lives = 1.0f;
    f32 livesRespawnTime = 5.0f;
    u8 scoreTally = 0;
    u8 secretPassword = 0;
};

// The settings and save record. Comments name the config.ini key of each
// setting; the fields without one are stored in save.dat or kept in memory.
struct Game {
    Pennet pennet;
    u8 pennetFlag = 0;
    u32 pennetWeekdays = 0;  // bit n: played on weekday n (Sunday 0)
    TambloArenaSlot arenaSlots[kArenaSlotCount] = {};
    f32 tambloScreenScale = 1.0f;   // "tamblo:screen_scale"
    f32 tambloMusicVolume = 10.0f;  // "tamblo:music_volume"
    u8 tambloPlayerTypes = 0;       // "tamblo:playertypes"
    u8 tambloFlagA = 1;
    u8 tambloFlagB = 0;
    u8 drxChooseSpecials = 1;         // "drx:choosespecials"
    u8 drxChooseJumps = 0;            // "drx:choosejumps"
    f32 drxGoalValue1v1 = 1.0f;       // "drx:goalvalue1v1"
    f32 drxRingOutPenalty1v1 = 1.0f;  // "drx:ringoutpenalty1v1"
    f32 drxDuration1v1 = 3.0f;        // "drx:duration1v1"
    f32 drxScoreLimit1v1 = 3.0f;      // "drx:scorelimit1v1"
    f32 drxGoalValue2v2 = 2.0f;       // "drx:goalvalue2v2"
    f32 drxRingOutPenalty2v2 = 1.0f;  // "drx:ringoutpenalty2v2"
    f32 drxScoreLimit2v2 = 5.0f;      // "drx:scorelimit2v2"
    f32 drxDuration2v2 = 3.0f;        // "drx:duration2v2"
    u32 drossifaxCounter = 12;
    f32 skelvantiScoreLimit = 3.0f;  // "skelvanti:scorelimit"
    f32 skelvantiDuration = 3.0f;    // "skelvanti:duration"
    u8 skelvantiLevel5Unlocked = 0;
    u8 skelvantiShowIcons = 1;     // "skelvanti:showIcons"
    f32 menuMusicVolume = 10.0f;   // "menu:music_volume"
    u8 menuNoMonkeys = 0;          // "menu:no_monkeys"
    u16 checkWord = kCheckWord;
    u8 gameRumble = 1;  // "game:rumble"
    u32 version = kSaveVersion;  // also written as "meta:version"
};

// The save system's state. kStateReady is the usual one; the others report
// that Load found a save.dat it could not use, so that the menu can ask whether
// to write over it. The next Save answers them. (A failed write is only
// logged: a state the menu cannot clear would keep it on its title screen.)
enum State {
    kStateReady = 3,
    kStateSaveCorrupt = 5,  // save.dat was rejected: short, another version or a bad check
    kStateLoadFailed = 7,   // save.dat exists but could not be read
};

void Init();
void Load();
void Save();
void Save(const Game& record);
Game* Get();
const SettingMeta* GetMeta(Settings setting);
// kStateReady, or the State of a save.dat that Load could not use, until the
// next Save.
int GetState();
// False after save.dat was rejected or could not be read, until a save
// succeeds; true otherwise.
bool HasLoaded();
// True when the last Save wrote save.dat; false before any Save and after one
// whose write failed (or that had no save folder).
bool LastSaveWritten();
bool AnySavedData();
void InitConfig(brisvel::SocialConfig* config);
void Update();
void Shutdown();

}  // namespace Save
}  // namespace Common
