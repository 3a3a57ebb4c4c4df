/*
 * Checks the byte layout and validation of the MetaSaveFile container, which is a 120-byte header
 * followed by the icon and then the save data. The header holds a version word, a 32-byte title, a
 * 64-byte description, icon and data offset/size pairs at 100 to 112, and an identifier at 116.
 * Helpers build containers through the real writer, and ReadExact feeds bytes back through the
 * reader. Malformed inputs are made by patching little-endian words of a good container with
 * Put32. Each refusal is checked against the captured log and against the state left by an earlier
 * successful read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SocialTestSupport.h"
#include "brisvel/social/MetaSaveFile.h"

using namespace brisvel;

namespace {

// Writes v little-endian into b[at] to b[at+3]. b must already hold those bytes, since indexing
// never grows the vector.
void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = (unsigned char)(v >> (8 * i));
}

// A null Data gives an empty vector, so an absent blob compares equal to an empty one.
std::vector<unsigned char> Bytes(const Data* d) {
    return d ? std::vector<unsigned char>(d->bytes, d->bytes + d->size) : std::vector<unsigned char>();
}

std::vector<unsigned char> Container(const char* title, const char* description, const std::string& icon,
                                     const std::string& data) {
    // Empty strings become null blobs; the bare-header test shows these are written with zero
    // offset and zero size.
    Data* iconData = icon.empty() ? nullptr : Data::CreateWithCopy(icon.data(), u32(icon.size()));
    Data* saveData = data.empty() ? nullptr : Data::CreateWithCopy(data.data(), u32(data.size()));
    MetaSaveFile file(title, description, iconData, saveData);
    SafeRelease(iconData);
    SafeRelease(saveData);
    // writeToMemory returns a Data the caller must release. A refused write returns null, which
    // Bytes turns into an empty vector.
    Data* out = file.writeToMemory();
    std::vector<unsigned char> bytes = Bytes(out);
    SafeRelease(out);
    return bytes;
}

// Reads from a heap block of exactly the given size, so that any read past it
// is caught by AddressSanitizer.
bool ReadExact(MetaSaveFile* file, const std::vector<unsigned char>& bytes) {
    std::vector<unsigned char> copy(bytes);
    copy.shrink_to_fit();
    // An empty input is passed as a null pointer with size zero, which takes the reader's
    // too-short path.
    return file->readFromMemory(copy.empty() ? nullptr : copy.data(), unsigned(copy.size()));
}

using SaveContainer = socialtest::Fixture;

}  // namespace

TEST_F(SaveContainer, EmptyContainerIsTheBareHeader) {
    std::vector<unsigned char> bytes = Container("", "", "", "");
    // With no text and no blobs the whole output is 120 bytes: version 2 in the first byte, zeros
    // for text, offsets and sizes, and the identifier in the last four.
    std::vector<unsigned char> expected(120, 0);
    expected[0] = 2;
    std::memcpy(&expected[116], "amsf", 4);
    EXPECT_EQ(bytes, expected);
}

TEST_F(SaveContainer, BlobsFollowTheHeaderIconFirst) {
    std::vector<unsigned char> bytes = Container("My title", "A description", "ICON", "payload!");
    ASSERT_EQ(bytes.size(), 120u + 4u + 8u);
    std::vector<unsigned char> header(120, 0);
    header[0] = 2;
    std::memcpy(&header[4], "My title", 8);
    std::memcpy(&header[36], "A description", 13);
    // The icon starts right after the header at 120 with size 4, so the data starts at 120 + 4 =
    // 124 with size 8, giving 132 bytes in all.
    Put32(header, 100, 120);
    Put32(header, 104, 4);
    Put32(header, 108, 124);
    Put32(header, 112, 8);
    std::memcpy(&header[116], "amsf", 4);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 120), header);
    EXPECT_EQ(std::string(bytes.begin() + 120, bytes.end()), "ICONpayload!");

    MetaSaveFile read;
    ASSERT_TRUE(ReadExact(&read, bytes));
    EXPECT_STREQ(read.getTitle(), "My title");
    EXPECT_STREQ(read.getDescription(), "A description");
    EXPECT_EQ(Bytes(read.getIconData()), std::vector<unsigned char>({'I', 'C', 'O', 'N'}));
    EXPECT_EQ(std::string((const char*)read.getSaveData()->bytes, read.getSaveData()->size), "payload!");
    // The reader logs version, offsets and sizes in hex: 0x78 is 120 and 0x7c is 124.
    EXPECT_TRUE(Logged("MSF 2 78 4 7c 8"));
}

TEST_F(SaveContainer, MalformedHeadersAreRefusedAndKeepTheBlobs) {
    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> mutate;
        const char* log;  // null: refused without a log line
    };
    // Every case patches a copy of the 128-byte good container, which has the icon at 120 and the
    // data at 124, each of size 4. An icon of size 9 ends at 129, past 128. Data at offset 125
    // also ends at 129. An offset of 0xFFFFFFF8 plus 16 wraps to 8 in 32 bits, so the wrapped sum
    // alone would look in range. Dropping the last byte leaves the data ending one past the
    // buffer. "huge sizes" logs a size error, not an offset error.
    const Case cases[] = {
        {"truncated to 119 bytes", [](std::vector<unsigned char>& b) { b.resize(119); }, nullptr},
        {"empty", [](std::vector<unsigned char>& b) { b.clear(); }, nullptr},
        {"version 3", [](std::vector<unsigned char>& b) { Put32(b, 0, 3); }, "SaveFile: invalid version"},
        {"version 0", [](std::vector<unsigned char>& b) { Put32(b, 0, 0); }, "SaveFile: invalid version"},
        {"bad identifier", [](std::vector<unsigned char>& b) { Put32(b, 116, 0x12345678); },
         "SaveFile: invalid identifier"},
        {"icon of 0x100000 bytes", [](std::vector<unsigned char>& b) { Put32(b, 104, 0x100000); },
         "SaveFile: invalid data size"},
        {"data of 0x2000000 bytes", [](std::vector<unsigned char>& b) { Put32(b, 112, 0x2000000); },
         "SaveFile: invalid data size"},
        {"huge sizes", [](std::vector<unsigned char>& b) { Put32(b, 104, 0xFFFFFFFF); Put32(b, 112, 0xFFFFFFFF); },
         "SaveFile: invalid data size"},
        {"icon past the end", [](std::vector<unsigned char>& b) { Put32(b, 104, 9); },
         "SaveFile: invalid data offset"},
        {"data past the end", [](std::vector<unsigned char>& b) { Put32(b, 108, 125); },
         "SaveFile: invalid data offset"},
        {"offset far past the end", [](std::vector<unsigned char>& b) { Put32(b, 100, 0x7FFFFFFF); },
         "SaveFile: invalid data offset"},
        {"offset plus size wraps", [](std::vector<unsigned char>& b) { Put32(b, 108, 0xFFFFFFF8); Put32(b, 112, 16); },
         "SaveFile: invalid data offset"},
        {"data cut short", [](std::vector<unsigned char>& b) { b.resize(b.size() - 1); },
         "SaveFile: invalid data offset"},
    };
    const std::vector<unsigned char> good = Container("t", "d", "ICON", "DATA");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MetaSaveFile file;
        // Loading an "old" container first lets each case show that a refused read leaves the
        // previous title and icon in place.
        ASSERT_TRUE(ReadExact(&file, Container("old", "old", "old-icon", "old-data")));
        std::vector<unsigned char> bad = good;
        c.mutate(bad);
        // The log is cleared just before the bad read, so the expected line must come from that
        // read alone, and cases with a null log must produce no line.
        testsupport::LogCapture::Lines().clear();
        EXPECT_FALSE(ReadExact(&file, bad));
        if (c.log)
            EXPECT_EQ(testsupport::LogCapture::Lines(), std::vector<std::string>({c.log}));
        else
            EXPECT_TRUE(testsupport::LogCapture::Lines().empty());
        EXPECT_STREQ(file.getTitle(), "old");
        const std::string oldIcon = "old-icon";
        EXPECT_EQ(Bytes(file.getIconData()), std::vector<unsigned char>(oldIcon.begin(), oldIcon.end()));
    }
}

TEST_F(SaveContainer, VersionOneSkipsTheIdentifierTest) {
    std::vector<unsigned char> bytes = Container("v1", "", "", "abc");
    // Version 1 with a garbage identifier still reads, so the identifier is not checked for
    // version 1.
    Put32(bytes, 0, 1);
    Put32(bytes, 116, 0xDEADBEEF);
    MetaSaveFile file;
    ASSERT_TRUE(ReadExact(&file, bytes));
    EXPECT_STREQ(file.getTitle(), "v1");
    EXPECT_EQ(file.getSaveData()->size, 3u);
}

TEST_F(SaveContainer, TextFieldsWithoutTerminatorAreCut) {
    std::vector<unsigned char> bytes = Container("", "", "", "");
    // These fill the whole 32-byte title and 64-byte description with no NUL, and the reader keeps
    // 31 and 63 characters.
    std::memset(&bytes[4], 'T', 32);
    std::memset(&bytes[36], 'D', 64);
    MetaSaveFile file;
    ASSERT_TRUE(ReadExact(&file, bytes));
    EXPECT_EQ(std::string(file.getTitle()), std::string(31, 'T'));
    EXPECT_EQ(std::string(file.getDescription()), std::string(63, 'D'));
}

TEST_F(SaveContainer, AFileWithoutBlobsClearsTheOldOnes) {
    MetaSaveFile file;
    ASSERT_TRUE(ReadExact(&file, Container("a", "b", "icon", "data")));
    // A container with zero-size blobs replaces the earlier icon and data with null rather than
    // keeping them.
    ASSERT_TRUE(ReadExact(&file, Container("c", "d", "", "")));
    EXPECT_EQ(file.getIconData(), nullptr);
    EXPECT_EQ(file.getSaveData(), nullptr);
}

TEST_F(SaveContainer, WriterRefusesBlobsTheReaderWouldRefuse) {
    // 0x100000 bytes is the icon size the reader refuses, and the writer applies the same limit
    // before producing any bytes.
    std::vector<unsigned char> big(0x100000, 7);
    Data* icon = Data::CreateWithCopy(big.data(), u32(big.size()));
    MetaSaveFile file("t", "d", icon, nullptr);
    icon->release();
    EXPECT_EQ(file.writeToMemory(), nullptr);
    EXPECT_TRUE(Logged("SaveFile: invalid data size"));
    std::string path = SavePath("big.sav");
    // Writing to a file is refused the same way and leaves nothing on disk.
    EXPECT_FALSE(file.writeToFile(path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SaveContainer, FilesRoundTripAndReplaceWhole) {
    std::string path = SavePath("slot.sav");
    Data* data = Data::CreateWithCopy("first", 5);
    MetaSaveFile file("title", "description", nullptr, data);
    data->release();
    ASSERT_TRUE(file.writeToFile(path.c_str()));
    // The size is a 120-byte header plus five data bytes with no icon, and no .tmp file remains
    // after a successful write.
    EXPECT_EQ(std::filesystem::file_size(path), 125u);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    MetaSaveFile read;
    ASSERT_TRUE(read.readFromFile(path.c_str()));
    EXPECT_STREQ(read.getTitle(), "title");
    EXPECT_EQ(read.getSaveData()->size, 5u);

    // A write that cannot finish leaves the old file as it was.
    std::filesystem::create_directory(path + ".tmp");
    // A directory occupying path + ".tmp" makes writeToFile fail. The reread then shows the
    // earlier title, so the target file was not touched.
    file.setTitle("second");
    EXPECT_FALSE(file.writeToFile(path.c_str()));
    ASSERT_TRUE(read.readFromFile(path.c_str()));
    EXPECT_STREQ(read.getTitle(), "title");
}

TEST_F(SaveContainer, ShortOrMissingFilesFail) {
    std::string path = SavePath("short.sav");
    // A 119-byte file is one byte short of the header and fails without a log line, like a
    // truncated buffer; a missing file also fails.
    testsupport::WriteFile(path, std::string(119, '\0'));
    MetaSaveFile file;
    EXPECT_FALSE(file.readFromFile(path.c_str()));
    EXPECT_TRUE(testsupport::LogCapture::Lines().empty());
    EXPECT_FALSE(file.readFromFile(SavePath("missing.sav").c_str()));
}
