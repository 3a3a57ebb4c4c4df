/*
 * Tests StringTableResource on tables built by BuildStringTable: lookups in tables of 37 entries,
 * one entry and none, override data that replaces texts and is kept by the table, and malformed
 * tables refused with a reason by both CheckData and loadFromData. Cases are made by patching
 * single u32 fields of a good table with PutU32. The last test builds per-language file names and
 * loads a French variant through the normal resource path.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ResourceFixture.h"
#include "brisvel/resource/StringTableResource.h"

using namespace brisvel;
using namespace resourcetest;

namespace {

// Make wraps a copy of the bytes in new Data. The caller holds one reference and releases it after
// loading.
Data* Make(const std::string& bytes) { return Data::CreateWithCopy(bytes.data(), unsigned(bytes.size())); }

class StringTables : public ResourceFixture {};

}  // namespace

TEST_F(StringTables, LookupsHitEveryRecord) {
    std::vector<std::pair<std::string, std::string>> strings;
    // The keys run key0, key7 up to key252, and every key must find its own text.
    for (int i = 0; i < 37; ++i) strings.push_back({"key" + std::to_string(i * 7), "text " + std::to_string(i)});
    StringTableResource table(0);
    Data* data = Make(BuildStringTable(strings));
    table.loadFromData(data);
    data->release();
    EXPECT_TRUE(table.isLoaded());
    EXPECT_EQ(table.getNumStrings(), 37);
    for (const auto& s : strings) EXPECT_STREQ(table.getStringWithName(s.first.c_str()), s.second.c_str()) << s.first;
    // Unknown and empty names return the fixed text "MISSING STRING" instead of null.
    EXPECT_STREQ(table.getStringWithName("nope"), "MISSING STRING");
    EXPECT_STREQ(table.getStringWithName(""), "MISSING STRING");

    StringTableResource one(0);
    Data* single = Make(BuildStringTable({{"only", "the one"}}));
    one.loadFromData(single);
    single->release();
    EXPECT_STREQ(one.getStringWithName("only"), "the one");

    StringTableResource empty(0);
    // A table that was never loaded answers with the same placeholder.
    EXPECT_STREQ(empty.getStringWithName("x"), "MISSING STRING");
}

TEST_F(StringTables, OverridesResolveAgainstTheirOwnDataAndAreHeld) {
    StringTableResource table(0);
    Data* base = Make(BuildStringTable({{"title", "Title"}, {"quit", "Quit"}, {"play", "Play"}}));
    table.loadFromData(base);
    base->release();

    // The override's text offset counts from the override's own first byte;
    // read against the base table it would land in the base's records.
    Data* over = Make(BuildStringTable({{"quit", "Leave the game now, please, right this minute"}}));
    table.addOverrideStrings(over);
    // The reference count of 2 is the caller's plus the one the table takes.
    EXPECT_EQ(over->getReferenceCount(), 2);
    over->release();  // the table keeps it alive
    EXPECT_STREQ(table.getStringWithName("quit"), "Leave the game now, please, right this minute");
    EXPECT_STREQ(table.getStringWithName("play"), "Play");

    // An override naming a string the base lacks is refused as a whole. play keeps its text, and
    // no reference to the rejected data is kept.
    Data* unknown = Make(BuildStringTable({{"play", "Go"}, {"nosuch", "?"}}));
    std::string message;
    EXPECT_TRUE(testsupport::CatchPanic([&] { table.addOverrideStrings(unknown); }, &message));
    EXPECT_EQ(message, "StringTableResource: override names unknown string nosuch");
    EXPECT_STREQ(table.getStringWithName("play"), "Play") << "nothing changed";
    EXPECT_EQ(unknown->getReferenceCount(), 1);
    unknown->release();
}

TEST_F(StringTables, MalformedTablesAreRefused) {
    const std::string good = BuildStringTable({{"b", "bee"}, {"a", "ay"}});
    // good: header at 16, records at 32 (b then a), texts at 104.
    auto with = [&](size_t at, uint32_t value) {
        std::string s = good;
        PutU32(&s, at, value);
        return s;
    };
    std::string unterminatedName = good;
    // Fills 32 bytes of the first record with 'n', so its name has no terminating NUL inside the
    // data.
    std::memset(&unterminatedName[32], 'n', 32);
    // Dropping the last byte removes the final text's terminating NUL.
    std::string unterminatedText = good.substr(0, good.size() - 1);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"shorter than the header", good.substr(0, 15)},
        {"locale header past the end", with(12, uint32_t(good.size()))},
        {"locale header offset wrapping", with(12, 0xFFFFFFF8u)},
        {"records past the end", with(16 + 8, uint32_t(good.size()) - 10)},
        {"huge count", with(16 + 12, 0x7FFFFFFFu)},
        {"text offset past the end", with(32 + 32, uint32_t(good.size()) + 5)},
        {"name not terminated", unterminatedName},
        {"text not terminated", unterminatedText},
        {"records not sorted", BuildStringTable({{"a", "ay"}, {"b", "bee"}}, false)},
    };
    // For each case CheckData must fail and give a reason. loadFromData must panic with that same
    // reason, leave the table unloaded and keep no reference to the data.
    for (const Case& c : cases) {
        const char* reason = nullptr;
        EXPECT_FALSE(StringTableResource::CheckData(reinterpret_cast<const u8*>(c.bytes.data()), u32(c.bytes.size()), &reason))
            << c.what;
        StringTableResource table(0);
        Data* data = Make(c.bytes);
        std::string message;
        EXPECT_TRUE(testsupport::CatchPanic([&] { table.loadFromData(data); }, &message)) << c.what;
        EXPECT_EQ(message, std::string("StringTableResource: invalid string table (unnamed): ") + reason) << c.what;
        EXPECT_FALSE(table.isLoaded());
        EXPECT_EQ(data->getReferenceCount(), 1) << "a refused table holds nothing";
        data->release();
    }
}

TEST_F(StringTables, LanguageVariantsLoadThroughTheRoad) {
    char name[kFilePathMax];
    // The language suffix goes before the extension. In "v1.2/menu" the dot sits in a directory,
    // so the suffix goes at the end.
    ASSERT_TRUE(StringTableResource::GetLanguageFileName(name, sizeof(name), "Text/menu.qzstring", kLanguageFrench));
    EXPECT_STREQ(name, "Text/menu_fr.qzstring");
    ASSERT_TRUE(StringTableResource::GetLanguageFileName(name, sizeof(name), "v1.2/menu", kLanguageGerman));
    EXPECT_STREQ(name, "v1.2/menu_de");

    // The TOC lists only the French file. The lowercase request text/menu.qzstring still resolves
    // to it, and the resource takes the TOC's spelling as its name.
    Start(TocDir{"", {TocDir{"Text", {}, {"menu_fr.qzstring"}}}, {}});
    testsupport::WriteFile(folder + "/Text/menu_fr.qzstring", BuildStringTable({{"play", "Jouer"}}));
    const char* ext[] = {"qzstring"};
    Resource_RegisterType(kResourceTypeStringTable, StringTableResource::CreateEmpty, ext, 1);
    StringTableResource* table = StringTableResource::LoadFromFileAsync("text/menu.qzstring", kLanguageFrench);
    Resource_BlockUntilLoaded(table);
    EXPECT_STREQ(table->getStringWithName("play"), "Jouer");
    EXPECT_STREQ(table->getName(), "menu_fr.qzstring");
    table->release();
}
