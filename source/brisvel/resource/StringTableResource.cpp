/*
 * Loads string tables that map names to texts and answers lookups by binary search. CheckData
 * validates a table's bytes before loadFromData keeps the Data and builds the strings array, one
 * entry per record in file order. addOverrideStrings later repoints single entries into another
 * validated table, whose Data is then held too. Each entry pairs a record with the start of the
 * file it came from, since text offsets count from that file's start. Lookups depend on the
 * entries staying in the descending name order that CheckData enforces.
 */
#include "brisvel/resource/StringTableResource.h"

#include <cstring>

#include "brisvel/file/Data.h"
#include "brisvel/file/FilePath.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/util/LittleEndian.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

// Returned by getStringWithName for a null or unknown name, so callers always get a printable
// string.
const char* const kMissingString = "MISSING STRING";

const char* RecordName(const u8* record) { return reinterpret_cast<const char*>(record); }

u32 RecordTextOffset(const u8* record) { return LittleEndian_ReadU32(record + 32); }

// The first record and the count of a checked table.
void GetRecords(const u8* base, const u8** first, u32* count) {
    // Reads the same fields that CheckData bounds-checks, but checks nothing itself, so it is
    // called only on tables that passed CheckData.
    u32 header = LittleEndian_ReadU32(base + 12);
    *first = base + LittleEndian_ReadU32(base + header + 8);
    *count = LittleEndian_ReadU32(base + header + 12);
}

[[noreturn]] void PanicInvalid(const char* name, const char* reason) {
    Kernel_Panic("StringTableResource: invalid string table %s: %s", name && name[0] ? name : "(unnamed)", reason);
}

}  // namespace

bool StringTableResource::CheckData(const u8* bytes, u32 size, const char** reason) {
    auto fail = [reason](const char* text) {
        if (reason) *reason = text;
        return false;
    };
    if (reason) *reason = nullptr;
    if (!bytes || size < 16) return fail("the file is shorter than its header");
    u32 header = LittleEndian_ReadU32(bytes + 12);
    // The whole 16-byte locale header must lie inside the file; the u64 sum keeps a header offset
    // near the u32 limit from wrapping around.
    if (u64(header) + 16 > size) return fail("the locale header lies outside the file");
    u32 recordOffset = LittleEndian_ReadU32(bytes + header + 8);
    u32 count = LittleEndian_ReadU32(bytes + header + 12);
    // Example: 3 records at offset 32 need a file of at least 32 + 3 * 36 = 140 bytes.
    if (u64(recordOffset) + u64(count) * kStringRecordSize > size) return fail("the string records lie outside the file");
    const u8* previous = nullptr;
    for (u32 i = 0; i < count; ++i) {
        const u8* record = bytes + recordOffset + u64(i) * kStringRecordSize;
        // The name must end within its 32-byte field, so strcmp and panic messages stop inside the
        // record.
        if (!std::memchr(record, 0, 32)) return fail("a string name is not terminated");
        u32 text = RecordTextOffset(record);
        if (text >= size || !std::memchr(bytes + text, 0, size - text)) return fail("a text lies outside the file");
        // Equal neighbouring names pass, so duplicates are accepted; a name greater than the one
        // before it fails.
        if (previous && std::strcmp(RecordName(previous), RecordName(record)) < 0)
            return fail("the records are not sorted by name");
        previous = record;
    }
    return true;
}

Resource* StringTableResource::CreateEmpty(unsigned id) { return new StringTableResource(id); }

bool StringTableResource::GetLanguageFileName(char* out, int size, const char* path, LanguageType language) {
    char extension[12] = "";
    const char* ext = FilePath_GetExtension(path);
    if (ext && !String_Copy(extension, ext, sizeof(extension))) return false;
    char stem[kFilePathMax];
    if (!String_Copy(stem, path, sizeof(stem))) return false;
    FilePath_RemoveExtension(stem);
    const char* code = Locale_GetLanguageCode(language);
    if (ext) return String_Printf(out, size, "%s_%s.%s", stem, code, extension);
    return String_Printf(out, size, "%s_%s", stem, code);
}

StringTableResource* StringTableResource::LoadFromFileAsync(const char* path, LanguageType language) {
    char name[kFilePathMax];
    if (!GetLanguageFileName(name, sizeof(name), path, language))
        Kernel_Panic("string: failed to copy formatted string '%s'", "%s_%s.%s");
    return static_cast<StringTableResource*>(Resource_LoadFromFileAsync(name));
}

StringTableResource::StringTableResource(unsigned id) : Resource(id), data(nullptr) {}

StringTableResource::~StringTableResource() {
    SafeRelease(data);
    for (Data* held : overrides) held->release();
}

void StringTableResource::loadFromData(Data* newData) {
    const char* reason = nullptr;
    if (!newData || !CheckData(newData->bytes, newData->size, &reason))
        PanicInvalid(getName(), reason ? reason : "no data");
    // The new reference is taken before the old data is released, so reloading the same Data
    // object keeps it held throughout.
    newData->addReference();
    SafeRelease(data);
    for (Data* held : overrides) held->release();
    // Override entries point into their own data, so the overrides are released and dropped
    // together with the strings array.
    overrides.clear();
    strings.clear();
    data = newData;
    addDefaultStrings(data->bytes);
    doneLoading();
}

void StringTableResource::addDefaultStrings(const u8* base) {
    const u8* first;
    u32 count;
    GetRecords(base, &first, &count);
    if (strings.capacity < strings.count + i32(count)) strings.resize(strings.count + i32(count));
    // Appending in file order keeps the array in the descending order that findIndex searches.
    for (u32 i = 0; i < count; ++i) strings.append(StringEntry{first + u64(i) * kStringRecordSize, base});
}

int StringTableResource::findIndex(const char* name) const {
    int low = 0, high = strings.count - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        int order = std::strcmp(name, RecordName(strings[middle].record));
        if (order == 0) return middle;
        // Because names descend, a greater name lies to the left. Example with "zeta", "mid",
        // "alpha": "alpha" compares below "mid" at index 1, so low becomes 2 and the search finds
        // it there.
        if (order > 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return -1;
}

void StringTableResource::addOverrideStrings(Data* overrideData) {
    const char* reason = nullptr;
    if (!overrideData || !CheckData(overrideData->bytes, overrideData->size, &reason))
        PanicInvalid(getName(), reason ? reason : "no override data");
    const u8* base = overrideData->bytes;
    const u8* first;
    u32 count;
    GetRecords(base, &first, &count);
    // Every name must exist before anything changes.
    for (u32 i = 0; i < count; ++i) {
        const char* name = RecordName(first + u64(i) * kStringRecordSize);
        if (findIndex(name) < 0) Kernel_Panic("StringTableResource: override names unknown string %s", name);
    }
    overrideData->addReference();
    overrides.append(overrideData);
    for (u32 i = 0; i < count; ++i) {
        const u8* record = first + u64(i) * kStringRecordSize;
        // The entry takes the override's record and base, so its text is read from the override
        // file; if the override lists a name twice, the later record wins.
        strings[findIndex(RecordName(record))] = StringEntry{record, base};
    }
}

const char* StringTableResource::getStringWithName(const char* name) const {
    int index = name ? findIndex(name) : -1;
    if (index < 0) return kMissingString;
    const StringEntry& entry = strings[index];
    return reinterpret_cast<const char*>(entry.base + RecordTextOffset(entry.record));
}

}  // namespace brisvel
