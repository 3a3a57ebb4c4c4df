/*
 * Tests the text and names resources by building their binary files in memory and loading them
 * with loadFromData, plus one load of the generated text file through the resource system.
 * TextFile writes a 12-byte header with the record count at offset 8, followed by 160-byte
 * records, each a 32-byte id field and then a 128-byte string field. Wrap copies those bytes into
 * a Data that the test releases once loading returns. Each test wraps its work in Kernel_Begin and
 * Kernel_End. The tests expect the following: a missing id comes back as the id pointer itself, a
 * null id panics, and a malformed file yields only the records it fully contains.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Localization.h"
#include "TestSupport.h"
#include "brisvel/file/Data.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/String.h"

using namespace brisvel;
using namespace Common;

namespace {

// A ".text" file: 8 unread bytes, the count, then 160-byte records.
std::string TextFile(std::initializer_list<std::pair<std::string, std::string>> records, int statedCount = -1) {
    // Bytes 0 to 7 stay zero and are never checked. For example, two records give 12 + 2 * 160 =
    // 332 bytes.
    std::string bytes(12, '\0');
    // The default of -1 writes the real record count. Any value of zero or more is written as
    // given, so a test can build a file whose header disagrees with its contents.
    uint32_t count = statedCount >= 0 ? uint32_t(statedCount) : uint32_t(records.size());
    // The count is copied in host byte order, which matches the order the loader reads it back in
    // the same process.
    std::memcpy(&bytes[8], &count, 4);
    for (const auto& r : records) {
        std::string record(160, '\0');
        // Ids longer than 32 bytes are cut off. A 32-byte id fills its field completely and leaves
        // no terminator.
        std::memcpy(&record[0], r.first.data(), std::min<size_t>(r.first.size(), 32));
        // Strings are capped at 128 bytes the same way. Shorter ones are followed by zero padding.
        std::memcpy(&record[32], r.second.data(), std::min<size_t>(r.second.size(), 128));
        bytes += record;
    }
    return bytes;
}

Data* Wrap(const std::string& bytes) {
    // The buffer is created with the full length, the bytes are copied in, and size is then set to
    // that length so the loader sees exactly the file. The empty case passes a length of zero.
    Data* data = Data::CreateEmpty(unsigned(bytes.size()));
    std::memcpy(data->bytes, bytes.data(), bytes.size());
    data->size = unsigned(bytes.size());
    return data;
}

}  // namespace

TEST(Localization, LookupByIdentifier) {
    KernelConfig config;
    Kernel_Begin(config);
    Localization::LocalizationResource text(0);
    // longA is 40 'a's and longB is 32 'a's plus a tail. Both are cut to the same 32 'a's in their
    // id fields, which gives the file two records with identical ids.
    std::string longA(40, 'a'), longB = std::string(32, 'a') + "different tail";
    Data* data = Wrap(TextFile({{"Paused", "Paused!"}, {longA, "first long"}, {longB, "second long"}}));
    text.loadFromData(data);
    // Every lookup below runs after this release.
    data->release();
    EXPECT_TRUE(text.areAllDependenciesLoaded());
    EXPECT_STREQ(text.GetString(Localization::kLanguageDefault, "Paused"), "Paused!");
    const char* missing = "NoSuchKey";
    // EXPECT_EQ compares pointers here, so the test requires the very pointer it passed in, not a
    // copy of the text.
    EXPECT_EQ(text.GetString(Localization::kLanguageDefault, missing), missing) << "the id itself stands in";
    // Both records store the same 32-byte id, so the lookup is expected to stop at the earlier
    // record, "first long".
    EXPECT_STREQ(text.GetString(Localization::kLanguageDefault, longB.c_str()), "first long")
        << "ids agreeing in 32 characters match the first record";
    std::string message;
    // CatchPanic reports whether the call panicked and fills in the panic message. A null id must
    // panic rather than return.
    EXPECT_TRUE(testsupport::CatchPanic([&] { text.GetString(Localization::kLanguageDefault, nullptr); }, &message));
    EXPECT_EQ(message, "Null string id.");
    Kernel_End();
}

TEST(Localization, MalformedFilesNeverReadPastTheirEnd) {
    KernelConfig config;
    Kernel_Begin(config);
    // The cases are: an empty file; a header alone; a stated count of 100000 with one real record;
    // a count of 0x7FFFFFFD with no records, whose byte size 0x7FFFFFFD * 160 does not fit in 32
    // bits; and 252 bytes, which is one whole record plus half of a second. Each expects only the
    // complete records.
    struct Case {
        const char* name;
        std::string bytes;
        int expectedCount;
    } cases[] = {
        {"empty", std::string(), 0},
        {"header only", std::string(12, '\0'), 0},
        {"count larger than the file", TextFile({{"A", "a"}}, 100000), 1},
        {"huge count", TextFile({}, -2 + 0x7FFFFFFF), 0},
        {"cut record", TextFile({{"A", "a"}, {"B", "b"}}).substr(0, 12 + 160 + 80), 1},
    };
    for (const Case& c : cases) {
        Localization::LocalizationResource text(0);
        Data* data = Wrap(c.bytes);
        text.loadFromData(data);
        data->release();
        // Count must equal the number of whole records the file actually holds, whatever the
        // header claims.
        EXPECT_EQ(text.Count(), c.expectedCount) << c.name;
    }
    // A record without terminators stays inside its fields.
    std::string unterminated = TextFile({{std::string(32, 'k'), std::string(128, 't')}});
    Localization::LocalizationResource text(0);
    Data* data = Wrap(unterminated);
    text.loadFromData(data);
    data->release();
    // The id field holds 32 'k's and the text field 128 't's, with no terminator in either. The
    // test expects a 127-character result, so the loader keeps the string inside its 128-byte
    // field with room for a terminator.
    EXPECT_EQ(std::strlen(text.GetString(Localization::kLanguageDefault, std::string(32, 'k').c_str())), 127u);
    Kernel_End();
}

TEST(Localization, LoadsTheGeneratedTextThroughTheResourceSystem) {
    KernelConfig config;
    Kernel_Begin(config);
    ResourceConfig resources;
    // String_Copy gets the destination size so the data directory path cannot overrun
    // baseDirectory.
    String_Copy(resources.baseDirectory, testsupport::DataDir().c_str(), int(sizeof(resources.baseDirectory)));
    Resource_Begin(resources);
    const char* textExtensions[] = {"text"};
    // Files with the single "text" extension are created through LocalizationResource::CreateEmpty
    // under the text resource type.
    Resource_RegisterType(ResourceType(kResourceTypeText), Localization::LocalizationResource::CreateEmpty,
                          textExtensions, 1);
    Localization::Init();
    // Before Resource_Sync nothing has loaded yet, so the lookup falls back to returning the id.
    EXPECT_STREQ(Localization::GetString("Paused"), "Paused") << "before loading, the id stands in";
    // Resource_Sync is expected to finish every pending load, which the next check confirms.
    Resource_Sync();
    EXPECT_FALSE(Resource_IsLoading());
    EXPECT_STREQ(Localization::GetString("GameOver"), "Game Over");
    // Teardown runs in the reverse order of setup.
    Localization::Shutdown();
    Resource_UnregisterType(ResourceType(kResourceTypeText));
    Resource_End();
    Kernel_End();
}

TEST(Names, ListsNamesAndBoundsIndexes) {
    KernelConfig config;
    Kernel_Begin(config);
    // The names file has an 8-byte header with its count at offset 4, in place of the text file's
    // 12 bytes with the count at offset 8.
    std::string bytes(8, '\0');
    uint32_t count = 2;
    std::memcpy(&bytes[4], &count, 4);
    // Each name sits in a 48-byte record: 3 + 45 and 5 + 43 bytes.
    bytes += std::string("Ada") + std::string(45, '\0') + std::string("Grace") + std::string(43, '\0');
    Names::NamesResource names(0);
    Data* data = Wrap(bytes);
    names.loadFromData(data);
    data->release();
    EXPECT_EQ(names.Length(), 2);
    EXPECT_STREQ(names.GetString(0), "Ada");
    EXPECT_STREQ(names.GetString(1), "Grace");
    // An index past the last name is expected to give an empty string rather than fail.
    EXPECT_STREQ(names.GetString(2), "");
    Kernel_End();
}
