// A small key-value settings file: one "key = value" per line, comment lines
// starting with '#'. Writing back to an existing file keeps its comments, the
// lines it does not understand and its order, replacing only the lines of known
// keys; the new text is written to a temporary file beside it that then
// replaces the file in one rename, so the file is never left half written.
//
// A line (at most 255 characters) reads: optional blanks, a key of letters and
// digits (at most 31), at least one blank, '=', optional blanks, the value up to
// the end of the line (at most 31 characters, may be empty). Written lines are
// "%s = %s\n".
#pragma once

#include "brisvel/kernel/FlexArray.h"

namespace brisvel {

struct ConfigEntry {
    char key[32];
    char value[32];
};

class ConfigFile {
public:
    static ConfigFile* CreateEmpty();
    // Null (and a log line) when the file cannot be opened.
    static ConfigFile* LoadFromFile(const char* path);

    const char* getValue(const char* key) const;
    ConfigEntry* find(const char* key);
    const ConfigEntry* find(const char* key) const;
    ConfigEntry* findOrAdd(const char* key);

    bool getBoolValue(bool* out, const char* key) const;  // true only for "yes"
    bool getIntValue(int* out, const char* key) const;
    bool getFloatValue(float* out, const char* key) const;
    void setBoolValue(const char* key, bool value);
    void setIntValue(const char* key, int value);
    void setFloatValue(const char* key, float value);
    void setStringValue(const char* key, const char* value);

    // No entries: true, the file is not touched. Otherwise the existing file is
    // updated, or a new one created.
    bool writeToFile(const char* path) const;
    bool createFile(const char* path) const;
    bool updateFile(const char* path) const;

    int getNumEntries() const { return entries.count; }
    const ConfigEntry& getEntryAt(int index) const { return entries[index]; }

    // Parses one line; false when it does not have the form of an entry.
    static bool ParseLine(const char* line, int length, ConfigEntry* out);

    FlexArray<ConfigEntry> entries;
};

}  // namespace brisvel
