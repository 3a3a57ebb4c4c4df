// Localisation texts (".text", resource type 101) looked up by identifier, and
// plain name lists (".names", resource type 102) for the credits.
#pragma once

#include "brisvel/resource/Resource.h"

namespace Common {

enum { kResourceTypeText = 101, kResourceTypeNames = 102 };

namespace Localization {

enum Language { kLanguageDefault = 0 };

// A record of the ".text" file: an identifier and its text.
struct TextRecord {
    char id[32];
    char text[128];
};

class LocalizationResource : public brisvel::Resource {
public:
    static brisvel::Resource* CreateEmpty(unsigned id);
    explicit LocalizationResource(unsigned id) : Resource(id) {}
    ~LocalizationResource() override;
    void loadFromData(brisvel::Data* data) override;
    bool areAllDependenciesLoaded() override { return records != nullptr; }
    // The text of the first record whose identifier matches in its first 32
    // characters; the identifier itself when none does.
    const char* GetString(Language language, const char* id) const;
    int Count() const { return count; }

private:
    TextRecord* records = nullptr;
    int count = 0;
};

void Init();
void Shutdown();
void SetLanguage(Language language);
Language GetLanguage();
const char* GetString(const char* id);

}  // namespace Localization

namespace Names {

struct NameRecord {
    char name[48];
};

class NamesResource : public brisvel::Resource {
public:
    static brisvel::Resource* CreateEmpty(unsigned id);
    explicit NamesResource(unsigned id) : Resource(id) {}
    ~NamesResource() override;
    void loadFromData(brisvel::Data* data) override;
    bool areAllDependenciesLoaded() override { return records != nullptr; }
    const char* GetString(int index) const;
    int Length() const { return count; }

private:
    NameRecord* records = nullptr;
    int count = 0;
};

// A counted reference to a name list resource.
class List {
public:
    explicit List(const char* path);
    ~List();
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    int Length() const;
    // Name i; callers stay below Length().
    const char* Get(int index) const;

private:
    NamesResource* resource;
};

}  // namespace Names

}  // namespace Common
