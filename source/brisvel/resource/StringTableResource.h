// String tables (resource type 16, extension "qzstring"): string names mapped
// to texts for one language, looked up by binary search. A second table of the
// same kind can override texts of a loaded one.
//
// File layout (all words u32 little-endian; offsets count from the first byte
// of the file):
//   bytes 0-11   not read (writers put 0)
//   bytes 12-15  offset of the locale header
//   locale header (16 bytes): two words not read (writers put 0), the offset
//                of the first string record, the number of records
//   string record (36 bytes each, consecutive): char name[32], NUL-terminated;
//                u32 offset of the text, a NUL-terminated string
//   The records are sorted by name in descending byte order (strcmp).
// Every offset, count and string is checked against the file's size before
// use; a table that fails a check, or whose records are not in that order,
// stops the program with "StringTableResource: invalid string table %s: %s".
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/resource/Resource.h"

namespace brisvel {

class Data;

// The locale header of a string table file.
struct StringLocaleData {
    u32 reserved[2];
    u32 recordOffset;
    u32 recordCount;
};

// One string record.
struct StringRecord {
    char name[32];
    u32 textOffset;
};

enum { kStringRecordSize = 36 };

class StringTableResource : public Resource {
public:
    // Factory registered for type 16: an empty table.
    static Resource* CreateEmpty(unsigned id);
    // Requests the language's variant of a file: "menu.qzstring" in French is
    // "menu_fr.qzstring" in the same folder.
    static StringTableResource* LoadFromFileAsync(const char* path, LanguageType language);
    // The variant's name ("%s_%s.%s"); false when it does not fit.
    static bool GetLanguageFileName(char* out, int size, const char* path, LanguageType language);

    explicit StringTableResource(unsigned id);
    ~StringTableResource() override;

    u32 getLoadFlags() override { return 0; }
    // Checks the table, holds the data and adds its records.
    void loadFromData(Data* data) override;

    // Replaces the texts of the names the override's records carry; the
    // override's data is held for as long as the table lives. A name the table
    // lacks stops the program (and nothing is replaced).
    void addOverrideStrings(Data* overrideData);
    // The text for a name, or "MISSING STRING".
    const char* getStringWithName(const char* name) const;
    int getNumStrings() const { return strings.count; }

    // Checks a table file without keeping anything: true when every offset,
    // count and string lies inside it and the records are sorted; otherwise
    // false and the reason.
    static bool CheckData(const u8* bytes, u32 size, const char** reason);

    // One lookup entry: the record and the data its text offset counts from.
    struct StringEntry {
        const u8* record;
        const u8* base;
    };

    Data* data;
    FlexArray<StringEntry> strings;
    FlexArray<Data*> overrides;  // data of applied overrides, held

private:
    void addDefaultStrings(const u8* base);
    int findIndex(const char* name) const;
};

}  // namespace brisvel
