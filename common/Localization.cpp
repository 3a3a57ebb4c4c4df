#include "Localization.h"

#include <cstring>

#include "brisvel/file/Data.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/util/String.h"

using namespace brisvel;

namespace Common {

namespace {

// Reads the record count at countOffset and copies the records that follow.
// A file shorter than its count says is cut to the whole records it holds, and
// every string is terminated inside its field, so nothing past the file or a
// field is ever read.
template <typename Record>
Record* CopyRecords(Data* data, unsigned countOffset, int* count, const char* what) {
    *count = 0;
    Record* records = nullptr;
    u32 stated = 0;
    if (data && data->size >= countOffset + 4) std::memcpy(&stated, data->bytes + countOffset, 4);
    u32 available = data && data->size > countOffset + 4 ? (data->size - countOffset - 4) / u32(sizeof(Record)) : 0;
    if (stated > available) {
        Kernel_Log("%s: file holds %u of %u records", what, available, stated);
        stated = available;
    }
    records = new Record[stated > 0 ? stated : 1];
    if (stated) std::memcpy(static_cast<void*>(records), data->bytes + countOffset + 4, size_t(stated) * sizeof(Record));
    *count = int(stated);
    return records;
}

}  // namespace

namespace Localization {

namespace {
LocalizationResource* sResource = nullptr;
Language sLanguage = kLanguageDefault;
}  // namespace

Resource* LocalizationResource::CreateEmpty(unsigned id) { return new LocalizationResource(id); }

LocalizationResource::~LocalizationResource() { delete[] records; }

void LocalizationResource::loadFromData(Data* data) {
    delete[] records;
    records = CopyRecords<TextRecord>(data, 8, &count, "Localization");
    // Identifiers are compared within their 32 characters; texts are returned
    // as strings, so each is terminated inside its field.
    for (int i = 0; i < count; ++i) records[i].text[sizeof(records[i].text) - 1] = 0;
    doneLoading();
}

const char* LocalizationResource::GetString(Language, const char* id) const {
    if (!id) Kernel_Panic("Null string id.");
    for (int i = 0; i < count; ++i)
        if (String_AreEqualWithin(records[i].id, id, 32)) return records[i].text;
    return id;
}

void Init() {
    sResource = static_cast<LocalizationResource*>(Resource_LoadFromFileAsync("Text/Text.text"));
}

void Shutdown() { SafeRelease(sResource); }

void SetLanguage(Language language) { sLanguage = language; }
Language GetLanguage() { return sLanguage; }

const char* GetString(const char* id) {
    if (!id) Kernel_Panic("Null string id.");
    if (!sResource) return id;
    return sResource->GetString(sLanguage, id);
}

}  // namespace Localization

namespace Names {

Resource* NamesResource::CreateEmpty(unsigned id) { return new NamesResource(id); }

NamesResource::~NamesResource() { delete[] records; }

void NamesResource::loadFromData(Data* data) {
    delete[] records;
    records = CopyRecords<NameRecord>(data, 4, &count, "Names");
    for (int i = 0; i < count; ++i) records[i].name[sizeof(records[i].name) - 1] = 0;
    doneLoading();
}

const char* NamesResource::GetString(int index) const {
    if (index < 0 || index >= count) return "";
    return records[index].name;
}

List::List(const char* path) : resource(static_cast<NamesResource*>(Resource_LoadFromFileAsync(path))) {}

List::~List() { SafeRelease(resource); }

int List::Length() const { return resource ? resource->Length() : 0; }

const char* List::Get(int index) const { return resource ? resource->GetString(index) : ""; }

}  // namespace Names

}  // namespace Common
