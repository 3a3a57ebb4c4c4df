/*
 * Tests a reference-counted byte buffer, covering construction from copies, borrowed memory, files
 * and aligned storage, plain and compressed writes, and Decompress. A compressed file is a 4-byte
 * size word, least significant byte first, followed by a zlib stream. Decompress swaps in the
 * inflated bytes only when the stream checks out and inflates to exactly the stated size. Word and
 * Deflate build such inputs by hand so malformed variants can be fed straight to Decompress, and
 * every buffer made here is ended with release.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "brisvel/file/Data.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Log.h"

using namespace brisvel;

namespace {

// Emits v least significant byte first, so Word(0x00100000) gives the bytes 00 00 10 00 that the
// zero-filled test expects.
std::string Word(u32 v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char((v >> (8 * i)) & 0xFF);
    return s;
}

// length starts as compressBound's worst case, and compress2 lowers it to the bytes actually
// written; only those bytes are returned, so the result is header, deflate data and Adler-32
// checksum with no padding.
std::string Deflate(const std::string& text) {
    uLongf length = compressBound(uLong(text.size()));
    std::vector<Bytef> out(length);
    compress2(out.data(), &length, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), Z_DEFAULT_COMPRESSION);
    return std::string(reinterpret_cast<char*>(out.data()), length);
}

// A buffer holding a copy of the bytes.
Data* Make(const std::string& bytes) { return Data::CreateWithCopy(bytes.data(), unsigned(bytes.size())); }

}  // namespace

TEST(Data, CompressedFileRoundTrip) {
    std::string dir = testsupport::MakeTempDir("data");
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\n";
    Data* d = Make(text);
    std::string path = dir + "/a.bin";
    ASSERT_TRUE(d->writeToFileCompressed(path.c_str()));
    d->release();

    std::string file = testsupport::ReadFile(path);
    ASSERT_GE(file.size(), 6u);
    EXPECT_EQ(file.substr(0, 4), Word(u32(text.size())));
    // 0x78 is the usual first zlib header byte for a 32 KB window, so the stream starts right
    // after the 4-byte size word.
    EXPECT_EQ(u8(file[4]), 0x78);  // a zlib header follows the size word

    Data* loaded = Data::CreateFromFile(path.c_str());
    ASSERT_NE(loaded, nullptr);
    // GetDecompressedSize reads the size word without inflating, so it already matches the text
    // while bytes still hold the compressed file.
    EXPECT_EQ(loaded->GetDecompressedSize(), text.size());
    ASSERT_TRUE(loaded->Decompress());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(loaded->bytes), loaded->size), text);
    loaded->release();
}

TEST(Data, EmptyAndZeroFilledBuffers) {
    std::string dir = testsupport::MakeTempDir("data-empty");
    Data* empty = Data::CreateEmpty(0);
    std::string path = dir + "/empty.bin";
    ASSERT_TRUE(empty->writeToFileCompressed(path.c_str()));
    empty->release();
    Data* back = Data::CreateFromFile(path.c_str());
    ASSERT_NE(back, nullptr);
    // Compressing zero bytes still writes a size word of 0 and a stream, and decompressing it
    // gives size 0.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back->bytes), 4), Word(0));
    ASSERT_TRUE(back->Decompress());
    EXPECT_EQ(back->size, 0u);
    back->release();

    // CreateEmpty(n) reserves capacity n with size 0, so size is set by hand after filling. 1 <<
    // 20 is 0x00100000, which gives the size word checked below.
    Data* zeros = Data::CreateEmpty(1 << 20);
    std::memset(zeros->bytes, 0, 1 << 20);
    zeros->size = 1 << 20;
    std::string zpath = dir + "/zeros.bin";
    ASSERT_TRUE(zeros->writeToFileCompressed(zpath.c_str()));
    zeros->release();
    std::string file = testsupport::ReadFile(zpath);
    EXPECT_EQ(file.substr(0, 4), std::string("\x00\x00\x10\x00", 4));
}

// Each malformed buffer is refused and left as it was: never a crash, never a
// success with missing or extra bytes.
TEST(Data, MalformedCompressedDataIsRefused) {
    const std::string text = "the quick brown fox jumps over the lazy dog, again and again and again";
    const std::string stream = Deflate(text);
    // Flipping a middle byte damages the deflate data. Flipping the last byte touches only the
    // Adler-32 checksum, so inflation itself succeeds and only the checksum check can refuse it.
    std::string corrupt = stream;
    corrupt[corrupt.size() / 2] ^= 0x55;
    std::string badChecksum = stream;
    badChecksum[badChecksum.size() - 1] ^= 0x01;
    // The last two rows state sizes far above what the short stream inflates to; 0xFFFFFFFF, the
    // largest possible word, must be refused like any other mismatch.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"shorter than the size word", "\x05\x00"},
        {"size word only", Word(10)},
        {"stated size above the stream", Word(u32(text.size() + 1)) + stream},
        {"stated size below the stream", Word(u32(text.size() - 1)) + stream},
        {"truncated stream", Word(u32(text.size())) + stream.substr(0, stream.size() / 2)},
        {"corrupt stream", Word(u32(text.size())) + corrupt},
        {"bad checksum", Word(u32(text.size())) + badChecksum},
        {"not a zlib stream", Word(4) + "abcdefgh"},
        {"huge stated size", Word(0xFFFFFFFFu) + stream},
        {"more than deflate can pack", Word(0x00800000u) + stream},
    };
    // After each refusal the pointer and size must be exactly as before, so nothing is freed or
    // swapped in until every check has passed.
    for (const Case& c : cases) {
        Data* d = Make(c.bytes);
        u8* before = d->bytes;
        EXPECT_FALSE(d->Decompress()) << c.what;
        EXPECT_EQ(d->bytes, before) << c.what;
        EXPECT_EQ(d->size, c.bytes.size()) << c.what;
        d->release();
    }
}

TEST(Data, BytesAfterTheStreamEndAreIgnored) {
    const std::string text = "payload";
    // Bytes after the zlib stream's end are not counted against the stated size; only the 7 bytes
    // of "payload" are kept.
    Data* d = Make(Word(u32(text.size())) + Deflate(text) + "trailing");
    ASSERT_TRUE(d->Decompress());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d->bytes), d->size), text);
    d->release();
}

TEST(Data, BuffersFilesAndDuplicates) {
    std::string dir = testsupport::MakeTempDir("data-files");
    KernelConfig config;
    // The kernel runs only around the failed load so a log manager exists to record the message
    // checked next.
    Kernel_Begin(config);
    Data* missing = Data::CreateFromFile((dir + "/nope.bin").c_str());
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(std::string(gLogManager->getLastLog()), "data: file does not exist: '" + dir + "/nope.bin'");
    Kernel_End();

    Data* d = Data::CreateEmpty(100);
    std::memcpy(d->bytes, "0123456789", 10);
    d->size = 10;
    // createDuplicate copies capacity as well as size into new storage. expand then raises
    // capacity to the given value while keeping the first size bytes.
    Data* copy = d->createDuplicate();
    EXPECT_EQ(copy->capacity, 100u);
    EXPECT_EQ(copy->size, 10u);
    EXPECT_NE(copy->bytes, d->bytes);
    EXPECT_EQ(std::memcmp(copy->bytes, "0123456789", 10), 0);
    copy->expand(1000);
    EXPECT_EQ(copy->capacity, 1000u);
    EXPECT_EQ(std::memcmp(copy->bytes, "0123456789", 10), 0);

    std::string path = dir + "/plain.bin";
    ASSERT_TRUE(d->writeToFile(path.c_str()));
    EXPECT_EQ(testsupport::ReadFile(path), "0123456789");
    EXPECT_FALSE(d->writeToFile((dir + "/no/such/dir/x").c_str()));
    // A backslash before the name is accepted as a separator when reading.
    Data* read = Data::CreateFromFile((dir + "\\plain.bin").c_str());  // either separator
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->size, 10u);

    static const char kStatic[] = "abc";
    // owns records whether the storage belongs to the buffer: 0 for wrapped memory that keeps the
    // caller's pointer, 1 for a copy that points elsewhere.
    Data* wrapped = Data::CreateFromMemoryWithoutCopying(kStatic, 3);
    EXPECT_EQ(wrapped->bytes, reinterpret_cast<const u8*>(kStatic));
    EXPECT_EQ(wrapped->owns, 0);

    Data* copied = Data::CreateWithCopy(kStatic, 3);
    EXPECT_NE(copied->bytes, reinterpret_cast<const u8*>(kStatic));
    EXPECT_EQ(copied->owns, 1);
    EXPECT_EQ(copied->size, 3u);
    EXPECT_EQ(std::memcmp(copied->bytes, kStatic, 3), 0);
    // A null source with a length still reserves that capacity but copies nothing, leaving size 0.
    Data* noBytes = Data::CreateWithCopy(nullptr, 8);
    EXPECT_EQ(noBytes->size, 0u);
    EXPECT_EQ(noBytes->capacity, 8u);

    // The storage address must be a multiple of 4096.
    Data* aligned = Data::CreateAligned(4096, 10);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned->bytes) % 4096, 0u);
    for (Data* x : {d, copy, read, wrapped, copied, noBytes, aligned}) x->release();
}
