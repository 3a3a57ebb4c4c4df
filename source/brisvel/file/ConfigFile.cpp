/*
 * Loads, edits and saves a small text settings file. LoadFromFile reads it line by line with
 * ReadLine and keeps only the lines ParseLine accepts, stored as fixed-size entries in file order.
 * find scans that array, so the first entry of a key wins. The typed setters turn values into text
 * and go through findOrAdd. writeToFile picks createFile for a new path and updateFile for an
 * existing one, and both write into a temporary replacement that is committed only when every
 * write, and every read of the old file, succeeded.
 */
#include "brisvel/file/ConfigFile.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "brisvel/file/File.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/util/String.h"
#include "platform/os/Filesystem.h"

namespace brisvel {

namespace {

// The length ParseLine checks includes the newline ReadLine keeps, so a line of 255 characters
// plus '\n' already counts 256 and is dropped whole, not cut short.
const int kMaxLineLength = 255;

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads one line including its '\n' (if any); false at the end of the file.
bool ReadLine(FILE* file, std::string* line) {
    line->clear();
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        line->push_back(char(c));
        if (c == '\n') break;
    }
    // A read error ends the loop just like end of file; callers tell the two apart with ferror
    // afterwards. A last line without '\n' still returns true.
    return !line->empty();
}

bool WriteEntry(FILE* file, const ConfigEntry& entry) { return std::fprintf(file, "%s = %s\n", entry.key, entry.value) > 0; }

// A new temporary file with a unique name beside path, which replaces path
// (keeping its permissions) when committed.
bool BeginReplacement(os::FileReplacement* replacement, const char* path) {
    return os::FileReplacement_Begin(replacement, path, ".config-", true);
}

// Moves the temporary file over path when everything was written; the
// temporary file never stays behind.
bool EndReplacement(os::FileReplacement* replacement, bool written) {
    if (written) return os::FileReplacement_Commit(replacement);
    os::FileReplacement_Abort(replacement);
    return false;
}

}  // namespace

// Example: "  volume = 80\n" (length 14) skips two blanks, takes the key "volume", needs the blank
// after it, finds '=', skips one blank and takes "80", stopping at '\n'. Blanks before the line
// end stay in the value, so "a = b  \n" gives "b  ".
bool ConfigFile::ParseLine(const char* line, int length, ConfigEntry* out) {
    if (length > kMaxLineLength) return false;
    int i = 0;
    while (i < length && IsSpace(line[i])) ++i;
    // Blank lines and '#' comments fail like malformed ones: LoadFromFile drops them, while
    // updateFile copies them unchanged.
    if (i >= length || line[i] == '#') return false;

    int keyStart = i;
    while (i < length && std::isalnum(static_cast<unsigned char>(line[i]))) ++i;
    int keyLength = i - keyStart;
    if (keyLength == 0 || keyLength > 31) return false;
    if (i >= length || !IsSpace(line[i])) return false;  // "key=value" does not count
    while (i < length && IsSpace(line[i])) ++i;
    if (i >= length || line[i] != '=') return false;
    ++i;
    while (i < length && (line[i] == ' ' || line[i] == '\t')) ++i;
    int valueStart = i;
    while (i < length && line[i] != '\n' && line[i] != '\r' && line[i] != '\0') ++i;
    int valueLength = i - valueStart;
    // The limits of 31 leave room for the terminator in the 32-byte key and value fields.
    if (valueLength > 31) return false;

    if (out) {
        std::memcpy(out->key, line + keyStart, size_t(keyLength));
        out->key[keyLength] = '\0';
        std::memcpy(out->value, line + valueStart, size_t(valueLength));
        out->value[valueLength] = '\0';
    }
    return true;
}

ConfigFile* ConfigFile::CreateEmpty() { return new ConfigFile(); }

ConfigFile* ConfigFile::LoadFromFile(const char* path) {
    FILE* file = os::OpenFile(path, "r");
    if (!file) {
        Kernel_Log("ConfigFile: could not open %s", path);
        return nullptr;
    }
    ConfigFile* config = new ConfigFile();
    std::string line;
    while (ReadLine(file, &line)) {
        ConfigEntry entry;
        // Every line of a duplicated key is stored, but find returns the first one, so a later
        // line for the same key never takes effect.
        if (ParseLine(line.c_str(), int(line.size()), &entry)) config->entries.append(entry);
    }
    // A read that stopped on an error (a folder, a failing disk) is no file
    // read whole: a part of it is not handed on as the settings.
    bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed) {
        Kernel_Log("ConfigFile: could not read %s", path);
        delete config;
        return nullptr;
    }
    return config;
}

const ConfigEntry* ConfigFile::find(const char* key) const {
    // Linear scan with an exact, case-sensitive comparison.
    for (const ConfigEntry& entry : entries)
        if (std::strcmp(entry.key, key) == 0) return &entry;
    return nullptr;
}

ConfigEntry* ConfigFile::find(const char* key) {
    return const_cast<ConfigEntry*>(static_cast<const ConfigFile*>(this)->find(key));
}

ConfigEntry* ConfigFile::findOrAdd(const char* key) {
    if (ConfigEntry* entry = find(key)) return entry;
    ConfigEntry entry;
    String_Copy(entry.key, key, sizeof(entry.key));
    entry.value[0] = '\0';
    entries.append(entry);
    return &entries[entries.count - 1];
}

const char* ConfigFile::getValue(const char* key) const {
    const ConfigEntry* entry = find(key);
    return entry ? entry->value : nullptr;
}

// Only the exact text "yes" gives true. "true", "Yes" or "1" give false, and the call still
// returns true because the key exists.
bool ConfigFile::getBoolValue(bool* out, const char* key) const {
    const char* value = getValue(key);
    if (!value) return false;
    *out = std::strcmp(value, "yes") == 0;
    return true;
}

// atoi turns text that is not a number into 0, so "abc" and "0" read the same. Only a missing key
// returns false.
bool ConfigFile::getIntValue(int* out, const char* key) const {
    const char* value = getValue(key);
    if (!value) return false;
    *out = std::atoi(value);
    return true;
}

bool ConfigFile::getFloatValue(float* out, const char* key) const {
    const char* value = getValue(key);
    if (!value) return false;
    *out = float(std::atof(value));
    return true;
}

void ConfigFile::setBoolValue(const char* key, bool value) { setStringValue(key, value ? "yes" : "no"); }

void ConfigFile::setIntValue(const char* key, int value) {
    char text[32];
    String_Printf(text, sizeof(text), "%d", value);
    setStringValue(key, text);
}

// "%0.3f" keeps three decimals, so 1.23456 is stored as "1.235". A very large value prints more
// digits than the 31-character value holds, and setStringValue then logs its warning.
void ConfigFile::setFloatValue(const char* key, float value) {
    char text[64];
    String_Printf(text, sizeof(text), "%0.3f", double(value));
    setStringValue(key, text);
}

// The entry is created before the copy, so it exists even when the value is too long. A null value
// is stored as the empty string.
void ConfigFile::setStringValue(const char* key, const char* value) {
    ConfigEntry* entry = findOrAdd(key);
    if (!String_Copy(entry->value, value ? value : "", sizeof(entry->value)))
        Kernel_Log("ConfigFile: WARNING: exceeded value buffer");
}

bool ConfigFile::writeToFile(const char* path) const {
    // With no entries nothing is created or overwritten, not even an empty file.
    if (entries.count == 0) return true;
    if (File_DoesLocalFileExist(path)) return updateFile(path);
    return createFile(path);
}

bool ConfigFile::createFile(const char* path) const {
    os::FileReplacement replacement;
    if (!BeginReplacement(&replacement, path)) {
        Kernel_Log("ConfigFile: could not save to %s", path);
        return false;
    }
    bool written = true;
    // WriteEntry comes first in the expression, so every entry is still attempted after a failed
    // write, while written keeps the failure.
    for (const ConfigEntry& entry : entries) written = WriteEntry(replacement.file, entry) && written;
    bool ok = EndReplacement(&replacement, written);
    if (!ok) Kernel_Log("ConfigFile: could not save to %s", path);
    return ok;
}

bool ConfigFile::updateFile(const char* path) const {
    FILE* old = os::OpenFile(path, "r");
    if (!old) return createFile(path);
    os::FileReplacement replacement;
    if (!BeginReplacement(&replacement, path)) {
        Kernel_Log("ConfigFile: could not create temp file %s", path);
        std::fclose(old);
        return createFile(path);
    }
    FILE* temp = replacement.file;

    // One flag per entry, at the same index as in entries, marking the entries already written in
    // place of an old line.
    FlexArray<u8> written;
    for (i32 i = 0; i < entries.count; ++i) written.append(0);

    bool ok = true;
    bool endsWithNewline = true;
    std::string line;
    while (ReadLine(old, &line)) {
        ConfigEntry parsed;
        const ConfigEntry* entry = nullptr;
        // A line is replaced only when it parses and its key is known. Each old line of a
        // duplicated key is rewritten with the first entry's current value.
        if (ParseLine(line.c_str(), int(line.size()), &parsed)) entry = find(parsed.key);
        if (entry) {
            ok = WriteEntry(temp, *entry) && ok;
            written[i32(entry - entries.items)] = 1;
            endsWithNewline = true;
        } else {
            ok = std::fwrite(line.data(), 1, line.size(), temp) == line.size() && ok;
            // ReadLine never returns an empty line, so back() exists. Only the last copied line
            // decides whether a newline is needed before the appended entries.
            endsWithNewline = line.back() == '\n';
        }
    }
    bool readFailed = std::ferror(old) != 0;
    std::fclose(old);
    for (i32 i = 0; i < entries.count; ++i) {
        // Only the first entry of a key counts; later duplicates are not appended.
        if (written[i] || find(entries[i].key) != &entries[i]) continue;
        // A last line without its newline must not run into the first new one.
        if (!endsWithNewline) {
            ok = std::fputc('\n', temp) != EOF && ok;
            endsWithNewline = true;
        }
        ok = WriteEntry(temp, entries[i]) && ok;
    }
    // A read that stopped on an error would lose the rest of the old file, so the replacement is
    // aborted and the file stays as it was.
    if (readFailed) ok = false;
    return EndReplacement(&replacement, ok);
}

}  // namespace brisvel
