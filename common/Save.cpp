#include "Save.h"

#include <iniparser.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "brisvel/file/File.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/util/LittleEndian.h"
#include "brisvel/util/String.h"
#include "platform/os/Filesystem.h"

namespace Common {
namespace Save {

#define NUMBER(key, lo, hi, step) {key, kKindNumber, lo, hi, step, 0, {}}
#define NUMBER_M1(key, lo, hi, step) {key, kKindNumber, lo, hi, step, 1, {}}
#define BOOLEAN(key) {key, kKindBoolean, 0.0f, 0.0f, 0.0f, 0, {}}
#define ANNOUNCERS {"Pulcet", "Quarn", "Dellow", "Ospel", "Random", "Tusko", "Wenla", "Kelvo", "Omblin", "Grevane"}

const SettingMeta kSettingMeta[kSettingCount] = {
    BOOLEAN("game:rumble"),
    NUMBER("menu:music_volume", 0.0f, 10.0f, 1.0f),
    BOOLEAN("menu:no_monkeys"),
    NUMBER("pennet:sensitivity", 1.0f, 10.0f, 1.0f),
    BOOLEAN("pennet:allowdualshock"),
    {"pennet:announcer", kKindEnumeration, 0.0f, 5.0f, 0.0f, 0, ANNOUNCERS},
    {"pennet:announcer", kKindEnumeration, 0.0f, 10.0f, 0.0f, 0, ANNOUNCERS},
    {"pennet:playlist", kKindEnumeration, 0.0f, 1.0f, 0.0f, 0, {"Default"}},
    BOOLEAN("pennet:usershuffle"),
    NUMBER("pennet:userpitch_slow", 40.0f, 180.0f, 5.0f),
    NUMBER("pennet:userpitch_fast", 40.0f, 180.0f, 5.0f),
    BOOLEAN("pennet:gameplaysounds"),
    BOOLEAN("pennet:speedups"),
    BOOLEAN("pennet:freezes"),
    {"pennet:tempochangefreq", kKindEnumeration, 0.0f, 3.0f, 0.0f, 0, {"Normal", "Often", "Seldom"}},
    BOOLEAN("pennet:conductor"),
    {"pennet:conductor_controls", kKindEnumeration, 0.0f, 2.0f, 0.0f, 0, {"Motion", "Buttons"}},
    NUMBER("pennet:conductor_sensitivity", 1.0f, 10.0f, 1.0f),
    {"pennet:teams", kKindEnumeration, 0.0f, 5.0f, 0.0f, 0, {"Off", "Manual", "TwoArmies", "Traitors", "Random"}},
    BOOLEAN("pennet:suddendeath"),
    NUMBER("pennet:suddendeath_time", 0.5f, 10.0f, 0.5f),
    NUMBER("pennet:suddendeath_sensitivity", 1.0f, 10.0f, 1.0f),
    BOOLEAN("pennet:allownowinners"),
    BOOLEAN("pennet:invincibility"),
    NUMBER("pennet:invincibility_drain", 1.0f, 10.0f, 0.5f),
    NUMBER("pennet:invincibility_charge", 1.0f, 20.0f, 0.5f),
    NUMBER_M1("pennet:lives", 1.0f, 9.0f, 1.0f),
    NUMBER("pennet:lives_respawntime", 1.0f, 30.0f, 1.0f),
    BOOLEAN("pennet:resurrection"),
    NUMBER_M1("pennet:resurrection_attempts", 1.0f, 5.0f, 1.0f),
    NUMBER("pennet:resurrection_duration", 4.0f, 20.0f, 1.0f),
    BOOLEAN("pennet:scoretally"),
    BOOLEAN("pennet:secretpassword"),
    NUMBER("skelvanti:scorelimit", 1.0f, 7.0f, 1.0f),
    NUMBER("skelvanti:duration", 1.0f, 5.0f, 1.0f),
    BOOLEAN("skelvanti:showIcons"),
    NUMBER("tamblo:screen_scale", 0.7f, 1.0f, 0.001f),
    NUMBER("tamblo:music_volume", 0.0f, 10.0f, 1.0f),
    BOOLEAN("tamblo:playertypes"),
    BOOLEAN("drx:choosespecials"),
    BOOLEAN("drx:choosejumps"),
    NUMBER("drx:goalvalue1v1", 1.0f, 6.0f, 1.0f),
    NUMBER("drx:ringoutpenalty1v1", 0.0f, 6.0f, 1.0f),
    NUMBER("drx:scorelimit1v1", 1.0f, 9.0f, 1.0f),
    NUMBER("drx:duration1v1", 1.0f, 12.0f, 1.0f),
    NUMBER("drx:goalvalue2v2", 1.0f, 6.0f, 1.0f),
    NUMBER("drx:ringoutpenalty2v2", 0.0f, 6.0f, 1.0f),
    NUMBER("drx:scorelimit2v2", 1.0f, 9.0f, 1.0f),
    NUMBER("drx:duration2v2", 1.0f, 12.0f, 1.0f),
};

#undef NUMBER
#undef NUMBER_M1
#undef BOOLEAN
#undef ANNOUNCERS

namespace {

enum { kPathSize = 260 };
// The body of save.dat: everything after the version word.
enum { kBodySize = kSaveFileSize - 4, kSlotBytes = int(sizeof(TambloArenaSlot)) };
// Arena cells are 20 units square on the 1280 x 720 field: x 0 to 63, y 0 to 35.
// The editor offers 24 icons; the hidden-arena countdown starts at 12.
enum { kGridWidth = 1280 / 20, kGridHeight = 720 / 20, kIconCount = 24, kMaxDrossifaxCounter = 12 };

Game _saveData;
const Game kDefaults;
char _configPath[kPathSize] = "";
char _savePath[kPathSize] = "";
int _state = kStateReady;
bool _loaded = true;
// A config.ini or save.dat that exists but was not loaded is moved aside
// (".bak") before the next write replaces it, so that nothing is lost. Until
// a load has read them, the stored files count as unread: a save that comes
// first keeps them rather than writing the defaults over them.
bool _keepConfig = true;
bool _keepSave = true;

// One config.ini entry: the row it is written through, the row it is read
// through, and the field of the record.
struct Binding {
    Settings row;
    Settings readRow;
    size_t offset;
};

#define BIND(row, field) {row, row, offsetof(Game, field)}
const Binding kBindings[] = {
    BIND(kGameRumble, gameRumble),
    BIND(kMenuMusicVolume, menuMusicVolume),
    BIND(kMenuNoMonkeys, menuNoMonkeys),
    BIND(kPennetSensitivity, pennet.sensitivity),
    BIND(kPennetAllowDualShock, pennet.allowDualShock),
    {kPennetAnnouncerAll, kPennetAnnouncer, offsetof(Game, pennet.announcer)},
    BIND(kPennetGameplaySounds, pennet.gameplaySounds),
    BIND(kPennetSpeedUps, pennet.speedUps),
    BIND(kPennetFreezes, pennet.freezes),
    BIND(kPennetTempoChangeFreq, pennet.tempoChangeFreq),
    BIND(kPennetConductor, pennet.conductor),
    BIND(kPennetConductorControls, pennet.conductorControls),
    BIND(kPennetConductorSensitivity, pennet.conductorSensitivity),
    BIND(kPennetTeams, pennet.teams),
    BIND(kPennetSuddenDeath, pennet.suddenDeath),
    BIND(kPennetSuddenDeathTime, pennet.suddenDeathTime),
    BIND(kPennetSuddenDeathSensitivity, pennet.suddenDeathSensitivity),
    BIND(kPennetAllowNoWinners, pennet.allowNoWinners),
    BIND(kPennetInvincibility, pennet.invincibility),
    BIND(kPennetInvincibilityDrain, pennet.invincibilityDrain),
    BIND(kPennetInvincibilityCharge, pennet.invincibilityCharge),
    BIND(kPennetResurrection, pennet.resurrection),
    BIND(kPennetResurrectionAttempts, pennet.resurrectionAttempts),
    BIND(kPennetResurrectionDuration, pennet.resurrectionDuration),
    BIND(kPennetLives, pennet.lives),
    BIND(kPennetLivesRespawnTime, pennet.livesRespawnTime),
    BIND(kPennetScoreTally, pennet.scoreTally),
    BIND(kPennetSecretPassword, pennet.secretPassword),
    BIND(kSkelvantiScoreLimit, skelvantiScoreLimit),
    BIND(kSkelvantiDuration, skelvantiDuration),
    BIND(kSkelvantiShowIcons, skelvantiShowIcons),
    BIND(kTambloScreenScale, tambloScreenScale),
    BIND(kTambloMusicVolume, tambloMusicVolume),
    BIND(kTambloPlayerTypes, tambloPlayerTypes),
    BIND(kDrxChooseSpecials, drxChooseSpecials),
    BIND(kDrxChooseJumps, drxChooseJumps),
    BIND(kDrxGoalValue1v1, drxGoalValue1v1),
    BIND(kDrxRingOutPenalty1v1, drxRingOutPenalty1v1),
    BIND(kDrxScoreLimit1v1, drxScoreLimit1v1),
    BIND(kDrxDuration1v1, drxDuration1v1),
    BIND(kDrxGoalValue2v2, drxGoalValue2v2),
    BIND(kDrxRingOutPenalty2v2, drxRingOutPenalty2v2),
    BIND(kDrxScoreLimit2v2, drxScoreLimit2v2),
    BIND(kDrxDuration2v2, drxDuration2v2),
};
#undef BIND

template <typename T>
T* FieldOf(Game& g, size_t offset) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(&g) + offset);
}
template <typename T>
T ValueOf(const Game& g, size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(&g) + offset, sizeof(T));
    return value;
}

// --- Paths ------------------------------------------------------------------

void BuildPaths() {
    // The per-user save-data folder, made when the file module starts.
    const char* folder = brisvel::File_GetSaveDataDirectory();
    _configPath[0] = _savePath[0] = 0;
    if (!folder[0]) {
        brisvel::Kernel_Log("No save data folder: settings and progress are not stored");
        return;
    }
    if (!brisvel::String_Printf(_configPath, kPathSize, "%s/%s", folder, "config.ini") ||
        !brisvel::String_Printf(_savePath, kPathSize, "%s/%s", folder, "save.dat")) {
        brisvel::Kernel_Log("Save data folder %s: path too long; settings and progress are not stored", folder);
        _configPath[0] = _savePath[0] = 0;
    }
}

// Moves a file that was not loaded out of the way of the new one: to
// "<path>.bak", or the first free "<path>.bak.<n>" when that name is taken;
// nothing already kept is ever replaced. False when it stays where it is.
bool KeepAside(const char* path) {
    if (!brisvel::File_DoesLocalFileExist(path)) return true;
    char base[kPathSize + 16];
    char kept[kPathSize + 16];
    std::snprintf(base, sizeof(base), "%s.bak", path);
    if (!os::MoveToFreeName(path, base, kept, int(sizeof(kept)))) {
        brisvel::Kernel_Log("Could not keep the unread file %s aside (%s)", path, std::strerror(errno));
        return false;
    }
    brisvel::Kernel_Log("Kept the unread file %s as %s", path, kept);
    return true;
}

// Puts a finished replacement in place of the file, keeping the file it
// replaces aside first when it was never loaded. False (the temporary file
// removed) when the new file could not be finished or put in place; an unread
// file that cannot be kept aside is never written over.
bool ReplaceFile(os::FileReplacement* replacement, const char* path, bool keepOld) {
    if (!os::FileReplacement_Finish(replacement)) return false;
    if (keepOld && !KeepAside(path)) {
        os::FileReplacement_Abort(replacement);
        return false;
    }
    return os::FileReplacement_Commit(replacement);
}

// A settings file is a few kilobytes; the reader's time grows with the square
// of its key count, so a larger one is refused unread.
enum { kMaxConfigBytes = 1 << 20 };

// Whether a stored file can be read: it exists, is a regular file (a folder
// opens but never reads; a pipe could block the start) and is at most
// maxBytes long (0: any size). *exists says whether anything is at the path.
bool IsReadableFile(const char* path, uint64_t maxBytes, bool* exists) {
    os::FileStatus status;
    if (!os::GetFileStatus(path, &status)) {
        // Something that cannot even be queried is not taken for missing.
        *exists = errno != ENOENT;
        return false;
    }
    *exists = true;
    if (!status.isRegularFile) {
        brisvel::Kernel_Log("%s is not a regular file", path);
        return false;
    }
    if (maxBytes && status.size > maxBytes) {
        brisvel::Kernel_Log("%s is too large (%llu bytes)", path, static_cast<unsigned long long>(status.size));
        return false;
    }
    return true;
}

// --- config.ini ---------------------------------------------------------------

// Whether the key has a value. A section header that names a key
// ("[game:rumble]") makes an entry without one, whose null text the library's
// number and boolean readers would read: such a key counts as missing.
bool HasValue(const dictionary* d, const char* key) { return iniparser_getstring(d, key, nullptr) != nullptr; }

f32 GetFloat(const dictionary* d, Settings row, f32 def) {
    const SettingMeta& meta = kSettingMeta[row];
    f32 value = HasValue(d, meta.key) ? f32(iniparser_getdouble(d, meta.key, double(def))) : def;
    if (!std::isfinite(value)) {
        brisvel::Kernel_Log("Invalid number in %s; using the default", meta.key);
        value = def;
    }
    if (meta.allowsMinusOne && value < -0.5f) return -1.0f;
    if (value < meta.min) value = meta.min;
    if (value > meta.max) value = meta.max;
    return std::floor(value / meta.step + 0.5f) * meta.step;
}

u32 GetEnumerator(const dictionary* d, Settings row, u32 def) {
    const SettingMeta& meta = kSettingMeta[row];
    const char* text = iniparser_getstring(d, meta.key, "");
    if (!text) text = "";
    for (u32 i = 0; i < 16 && meta.enumNames[i][0]; i++)
        if (brisvel::String_AreEqualWithin(text, meta.enumNames[i], 16)) return i;
    brisvel::Kernel_Log("Invalid enum value %s in %s save enumerator", text, meta.key);
    return def;
}

void SetBool(dictionary* d, Settings row, u8 value) {
    iniparser_set(d, kSettingMeta[row].key, value ? "True" : "False");
}

void SetFloat(dictionary* d, Settings row, f32 value) {
    const SettingMeta& meta = kSettingMeta[row];
    char text[128];
    double v = std::isfinite(value) ? double(value) : 0.0;
    if (meta.step >= 1.0f) {
        if (v > 2e9) v = 2e9;
        if (v < -2e9) v = -2e9;
        std::snprintf(text, sizeof(text), "%d", int(v));
    } else if (meta.step >= 0.1f) {
        std::snprintf(text, sizeof(text), "%.1f", v);
    } else if (meta.step >= 0.01f) {
        std::snprintf(text, sizeof(text), "%.2f", v);
    } else {
        std::snprintf(text, sizeof(text), "%.3f", v);
    }
    iniparser_set(d, meta.key, text);
}

void SetEnumerator(dictionary* d, Settings row, u32 index) {
    const SettingMeta& meta = kSettingMeta[row];
    u32 count = 0;
    while (count < 16 && meta.enumNames[count][0]) count++;
    if (index >= count) {
        brisvel::Kernel_Log("Could not find value %d in %s save enumerator", int(index), meta.key);
        return;
    }
    iniparser_set(d, meta.key, meta.enumNames[index]);
}

// The section part of a key ("pennet" of "pennet:lives").
void SectionOf(const char* key, char* out, int size) {
    brisvel::String_Copy(out, key, size);
    char* colon = std::strchr(out, ':');
    if (colon) *colon = 0;
}

// Writes config.ini; a failure is logged.
void _SaveConfig() {
    if (!_configPath[0]) return;
    dictionary* d = dictionary_new(0);
    if (!d) {
        brisvel::Kernel_Log("Cannot open config file %s for save", _configPath);
        return;
    }
    char number[32];
    std::snprintf(number, sizeof(number), "%u", unsigned(_saveData.version));
    iniparser_set(d, "meta", nullptr);
    iniparser_set(d, "meta:version", number);
    char section[32] = "";
    for (const Binding& b : kBindings) {
        const SettingMeta& meta = kSettingMeta[b.row];
        char s[32];
        SectionOf(meta.key, s, sizeof(s));
        if (std::strcmp(s, section) != 0) {
            iniparser_set(d, s, nullptr);
            brisvel::String_Copy(section, s, sizeof(section));
        }
        switch (meta.kind) {
            case kKindBoolean: SetBool(d, b.row, ValueOf<u8>(_saveData, b.offset)); break;
            case kKindEnumeration: SetEnumerator(d, b.row, ValueOf<u32>(_saveData, b.offset)); break;
            default: SetFloat(d, b.row, ValueOf<f32>(_saveData, b.offset)); break;
        }
    }

    // A new file beside the old one ("config.ini.tmp"), renamed over it once
    // complete: a failure or a crash on the way leaves the old file as it was.
    os::FileReplacement replacement;
    if (!os::FileReplacement_Begin(&replacement, _configPath, nullptr, false)) {
        brisvel::Kernel_Log("Cannot open config file %s for save", _configPath);
        iniparser_freedict(d);
        return;
    }
    iniparser_dump_ini(d, replacement.file);
    iniparser_freedict(d);
    if (!ReplaceFile(&replacement, _configPath, _keepConfig)) {
        brisvel::Kernel_Log("Failed to write config file %s", _configPath);
        return;
    }
    _keepConfig = false;
    brisvel::Kernel_Log("Saved config to %s", _configPath);
}

// While config.ini is parsed, the ini library's messages (a syntax error, a
// line too long, each with its line number) go to the log rather than to
// standard error, under the file's own path rather than the name of the
// in-memory copy the library was given. The library's callback takes no
// context, so the copy's name is kept here for the length of one parse.
const char* _parsedName = nullptr;  // the in-memory copy's name; null while the real path is parsed

int LogIniMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
int LogIniMessage(const char* format, ...) {
    char message[2048];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    if (length < 0) return length;

    char named[sizeof(message) + kPathSize];
    const char* text = message;
    const char* at = _parsedName ? std::strstr(message, _parsedName) : nullptr;
    if (at) {
        std::snprintf(named, sizeof(named), "%.*s%s%s", int(at - message), message, _configPath,
                      at + std::strlen(_parsedName));
        text = named;
    }
    // The log ends each entry with its own line feed: one entry per line of
    // the message, none for the message's final line feed.
    while (*text) {
        const char* end = std::strchr(text, '\n');
        int size = end ? int(end - text) : int(std::strlen(text));
        if (size > 0) brisvel::Kernel_Log("%.*s", size, text);
        text += end ? size + 1 : size;
    }
    return length;
}

// Parses a named file with the library's messages logged as config.ini's.
dictionary* ParseConfig(const char* name) {
    _parsedName = std::strcmp(name, _configPath) != 0 ? name : nullptr;
    iniparser_set_error_callback(LogIniMessage);
    dictionary* d = iniparser_load(name);
    iniparser_set_error_callback(nullptr);  // back to standard error
    _parsedName = nullptr;
    return d;
}

// The settings of config.ini, or null when it cannot be read to its end. The
// ini library reads only a named file and takes a read error for the end of
// it, so the file is read here, once and whole, and the library parses those
// bytes from an in-memory copy.
dictionary* ReadConfig() {
    std::vector<u8> bytes;
    if (!os::ReadWholeFile(_configPath, kMaxConfigBytes, &bytes)) {
        brisvel::Kernel_Log("Failed to read %s: %s", _configPath, std::strerror(errno));
        return nullptr;
    }
    char copy[64];
    int fd = os::MakeMemoryFile("config.ini", bytes.data(), bytes.size(), copy, int(sizeof(copy)));
    if (fd < 0) {
        // No in-memory file here (no procfs): the library reads the file again.
        brisvel::Kernel_Log("No in-memory copy of %s (%s)", _configPath, std::strerror(errno));
        return ParseConfig(_configPath);
    }
    dictionary* d = ParseConfig(copy);
    os::CloseFileDescriptor(fd);
    return d;
}

void _LoadConfig() {
    if (!_configPath[0]) return;
    bool exists = false;
    dictionary* d = IsReadableFile(_configPath, kMaxConfigBytes, &exists) ? ReadConfig() : nullptr;
    if (!d) {
        brisvel::Kernel_Log("Unsuccesful load of config file %s", _configPath);
        if (!exists) {
            _SaveConfig();
        } else {
            // It is there but could not be read: left as it is, and kept aside
            // when the settings are next written.
            _keepConfig = true;
        }
        return;
    }
    for (const Binding& b : kBindings) {
        const SettingMeta& meta = kSettingMeta[b.readRow];
        switch (meta.kind) {
            case kKindBoolean: {
                int def = ValueOf<u8>(kDefaults, b.offset);
                bool value = HasValue(d, meta.key) ? iniparser_getboolean(d, meta.key, def) != 0 : def != 0;
                *FieldOf<u8>(_saveData, b.offset) = value ? 1 : 0;
                break;
            }
            case kKindEnumeration:
                *FieldOf<u32>(_saveData, b.offset) = GetEnumerator(d, b.readRow, ValueOf<u32>(kDefaults, b.offset));
                break;
            default:
                *FieldOf<f32>(_saveData, b.offset) = GetFloat(d, b.readRow, ValueOf<f32>(kDefaults, b.offset));
                break;
        }
    }
    _keepConfig = false;
    brisvel::Kernel_Log("Loaded config from %s", _configPath);
    iniparser_freedict(d);
}

// --- save.dat -----------------------------------------------------------------

// Offsets in the body (the file less its 4-byte version).
enum {
    kBodyCheck = 0,
    kBodyPennetFlag = 4,
    kBodyWeekdays = 8,
    kBodyTambloFlagA = 12,
    kBodyTambloFlagB = 13,
    kBodySlots = 14,
    kBodyDrossifax = 477808,
    kBodySkelvanti = 477812,
};
static_assert(kBodySlots + kArenaSlotCount * kSlotBytes + 2 == kBodyDrossifax, "save.dat layout");
static_assert(kBodySkelvanti + 4 == kBodySize, "save.dat layout");

void BuildBody(u8* body) {
    std::memset(body, 0, kBodySize);
    brisvel::LittleEndian_WriteU32(body + kBodyCheck, u32(_saveData.checkWord));
    body[kBodyPennetFlag] = _saveData.pennetFlag;
    brisvel::LittleEndian_WriteU32(body + kBodyWeekdays, _saveData.pennetWeekdays);
    body[kBodyTambloFlagA] = _saveData.tambloFlagA;
    body[kBodyTambloFlagB] = _saveData.tambloFlagB;
    std::memcpy(body + kBodySlots, _saveData.arenaSlots, sizeof(_saveData.arenaSlots));
    brisvel::LittleEndian_WriteU32(body + kBodyDrossifax, _saveData.drossifaxCounter);
    body[kBodySkelvanti] = _saveData.skelvantiLevel5Unlocked;
}

bool IsOnGrid(u8 x, u8 y) { return x < kGridWidth && y < kGridHeight; }

// The start cells of a new arena: the ball's, then the four players'.
const u8 kDefaultStarts[5][2] = {{31, 17}, {13, 3}, {50, 3}, {13, 32}, {50, 32}};

// Checks one arena slot read from the file and mends what cannot be used, so
// that nothing off the arena grid reaches the game or the editor. A slot is
// used while its first record has a type; a free slot may hold stale bytes,
// which nothing reads. Returns the number of mended fields.
int CheckSlot(TambloArenaSlot& slot) {
    int mended = 0;
    if (slot.nameEnd != 0) {
        slot.nameEnd = 0;  // the name stays within its 16 characters
        mended++;
    }
    if (slot.icon >= kIconCount) {
        slot.icon = 0;
        mended++;
    }
    if (slot.cells[0].type == kCellUnused) return mended;
    for (int i = 0; i < 5; i++) {
        u16 start = slot.starts[i];
        if (IsOnGrid(u8(start & 0xFF), u8(start >> 8))) continue;
        slot.starts[i] = u16(kDefaultStarts[i][0] | (kDefaultStarts[i][1] << 8));
        mended++;
    }
    // The records up to the first of type 0. An object off the grid is taken
    // out of the list; a record of an unknown type stays (every reader skips
    // it).
    int kept = 0;
    int end = 0;
    while (end < kArenaCellCount && slot.cells[end].type != kCellUnused) end++;
    for (int i = 0; i < end; i++) {
        const TambloArenaSlot::Cell cell = slot.cells[i];
        bool object = cell.type == kCellGoalTeam1 || cell.type == kCellGoalTeam2 || cell.type == kCellObstacle ||
                      cell.type == kCellMarsh;
        if (object && !IsOnGrid(cell.position[0], cell.position[1])) {
            mended++;
            continue;
        }
        slot.cells[kept++] = cell;
    }
    for (int i = kept; i < end; i++) slot.cells[i].type = kCellUnused;
    return mended;
}

// A flag byte is 0 or 1.
u8 Flag(u8 byte) { return byte ? 1 : 0; }

// True when the last Save wrote save.dat.
bool _lastWritten = false;

// Writes save.dat; a failure is logged. True when the file now holds the
// record.
bool _SaveSecret() {
    if (!_savePath[0]) return false;
    // Nothing is written for a record of another version: the file on disk
    // stays as it is.
    if (_saveData.version != u32(kSaveVersion)) {
        brisvel::Kernel_Log("Trying to save invalid version %d", int(_saveData.version));
        return false;
    }
    std::vector<u8> body(kBodySize);
    BuildBody(body.data());
    u8 version[4];
    brisvel::LittleEndian_WriteU32(version, _saveData.version);

    // Written as a whole through "save.dat.tmp", as config.ini is.
    os::FileReplacement replacement;
    if (!os::FileReplacement_Begin(&replacement, _savePath, nullptr, false)) {
        brisvel::Kernel_Log("Cannot open %s for save", _savePath);
        return false;
    }
    if (!os::FileReplacement_Write(&replacement, version, 4)) {
        brisvel::Kernel_Log("Failed to write version to %s", _savePath);
        os::FileReplacement_Abort(&replacement);
        return false;
    }
    bool ok = os::FileReplacement_Write(&replacement, body.data(), body.size());
    if (!ok) os::FileReplacement_Abort(&replacement);
    if (!ok || !ReplaceFile(&replacement, _savePath, _keepSave)) {
        brisvel::Kernel_Log("Failed to write save data to %s", _savePath);
        return false;
    }
    // The file on disk now holds the record.
    _keepSave = false;
    _loaded = true;
    brisvel::Kernel_Log("Saved data to %s", _savePath);
    return true;
}

// A save.dat that is there but could not be used: the record keeps its
// progress fields, the file stays as it is (kept aside at the next save), and
// the state says what happened.
void Reject(int state) {
    _state = state;
    _loaded = false;
    _keepSave = true;
}

// Reads the next size bytes of save.dat; false (the file rejected) when it
// ends first or cannot be read.
bool ReadPart(FILE* f, void* out, size_t size, const char* what) {
    if (std::fread(out, 1, size, f) == size) return true;
    brisvel::Kernel_Log("Failed to read %s from %s", what, _savePath);
    Reject(std::ferror(f) ? kStateLoadFailed : kStateSaveCorrupt);
    return false;
}

void _LoadSecret() {
    if (!_savePath[0]) return;
    bool exists = false;
    FILE* f = IsReadableFile(_savePath, 0, &exists) ? std::fopen(_savePath, "rb") : nullptr;
    if (!f) {
        brisvel::Kernel_Log("Cannot open %s for load", _savePath);
        if (!exists)
            _SaveSecret();  // a first run: the file is made
        else
            Reject(kStateLoadFailed);
        return;
    }
    u8 version[4];
    bool ok = ReadPart(f, version, 4, "version");
    if (ok && brisvel::LittleEndian_ReadU32(version) != u32(kSaveVersion)) {
        brisvel::Kernel_Log("Invalid save version in %s", _savePath);
        Reject(kStateSaveCorrupt);
        ok = false;
    }
    std::vector<u8> body(kBodySize);
    ok = ok && ReadPart(f, body.data(), body.size(), "save data");
    std::fclose(f);
    if (!ok) return;
    if (brisvel::LittleEndian_ReadU32(body.data() + kBodyCheck) != u32(_saveData.checkWord)) {
        brisvel::Kernel_Log("Save file check invalid in %s", _savePath);
        Reject(kStateSaveCorrupt);
        return;
    }

    // Every field is checked before it reaches the record.
    _saveData.pennetFlag = Flag(body[kBodyPennetFlag]);
    _saveData.pennetWeekdays = brisvel::LittleEndian_ReadU32(body.data() + kBodyWeekdays) & 0x7F;
    _saveData.tambloFlagA = Flag(body[kBodyTambloFlagA]);
    _saveData.tambloFlagB = Flag(body[kBodyTambloFlagB]);
    std::memcpy(_saveData.arenaSlots, body.data() + kBodySlots, sizeof(_saveData.arenaSlots));
    for (int i = 0; i < kArenaSlotCount; i++) {
        if (int mended = CheckSlot(_saveData.arenaSlots[i]))
            brisvel::Kernel_Log("Invalid arena in slot %d of %s: %d fields mended", i, _savePath, mended);
    }
    u32 counter = brisvel::LittleEndian_ReadU32(body.data() + kBodyDrossifax);
    _saveData.drossifaxCounter = counter > u32(kMaxDrossifaxCounter) ? u32(kMaxDrossifaxCounter) : counter;
    _saveData.skelvantiLevel5Unlocked = Flag(body[kBodySkelvanti]);
    _state = kStateReady;
    _loaded = true;
    _keepSave = false;
    brisvel::Kernel_Log("Loaded save game from %s", _savePath);
}

}  // namespace

void Init() {
    BuildPaths();
    _saveData = kDefaults;
    _state = kStateReady;
    _loaded = true;
    _keepConfig = _keepSave = true;  // nothing read yet
}

void Load() {
    if (!_configPath[0]) BuildPaths();
    _LoadConfig();
    _LoadSecret();
}

// A save answers a rejected save.dat: the record is written over it (the old
// file kept aside), and the menu goes on whether or not the write succeeds
// (a failed write is logged; HasLoaded stays false until one succeeds).
void Save() {
    if (!_configPath[0]) BuildPaths();
    _SaveConfig();
    _lastWritten = _SaveSecret();
    _state = kStateReady;
}

void Save(const Game& record) {
    if (&record != &_saveData) _saveData = record;
    Save();
}

Game* Get() { return &_saveData; }
const SettingMeta* GetMeta(Settings setting) { return &kSettingMeta[setting]; }
int GetState() { return _state; }
bool HasLoaded() { return _loaded; }
bool LastSaveWritten() { return _lastWritten; }
bool AnySavedData() { return true; }
void InitConfig(brisvel::SocialConfig*) {}
void Update() {}
void Shutdown() {}

}  // namespace Save
}  // namespace Common
