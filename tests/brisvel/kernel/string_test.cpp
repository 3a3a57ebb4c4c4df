/*
 * Checks the bounded string helpers and the fifteen-bit random generator. Copy, append and printf
 * cut the text to the buffer size and return false when it does not all fit, while the Must
 * variants panic instead. The comparison, set, URI scheme and duplicate helpers are checked
 * against small tables and single cases. Only MustTwinsPanic starts and ends the kernel around its
 * calls; the other tests use stack buffers alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TestSupport.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/util/Random.h"
#include "brisvel/util/String.h"

using namespace brisvel;

// The size argument counts the terminator: "abc" needs 4 bytes and fits in 4, while "abcd" needs 5
// and fails, yet the test expects dst still to hold the first three characters, terminated.
TEST(String, CopyCutsAndReports) {
    char dst[4];
    EXPECT_TRUE(String_Copy(dst, "abc", 4));
    EXPECT_STREQ(dst, "abc");
    EXPECT_FALSE(String_Copy(dst, "abcd", 4));
    EXPECT_STREQ(dst, "abc");
    char big[8] = "ab";
    // The size passed to String_Append is the whole buffer, not the space left: "ab" plus "cde"
    // needs 6 of the 8 bytes.
    EXPECT_TRUE(String_Append(big, "cde", 8));
    EXPECT_STREQ(big, "abcde");
    // "abcde" plus "fghij" would need 11 bytes; the append fills up to 7 characters plus the
    // terminator and still returns false.
    EXPECT_FALSE(String_Append(big, "fghij", 8));
    EXPECT_STREQ(big, "abcdefg");
}

TEST(String, MustTwinsPanic) {
    KernelConfig config;
    Kernel_Begin(config);
    char dst[4];
    std::string message;
    // testsupport::CatchPanic returns true when the lambda panicked and stores the panic text in
    // message.
    EXPECT_TRUE(testsupport::CatchPanic([&] { String_MustCopy(dst, "abcd", 4); }, &message));
    EXPECT_EQ(message, "string: failed to copy string 'abcd' (4 < 4)");
    // The printf panic quotes the format string, not the expanded text.
    EXPECT_TRUE(testsupport::CatchPanic([&] { String_MustPrintf(dst, 4, "%s", "long"); }, &message));
    EXPECT_EQ(message, "string: failed to copy formatted string '%s'");
    char path[8] = "a/b";
    // Only the panic itself is checked here: "a/b" plus "/cdefg" needs 10 bytes of 8.
    EXPECT_TRUE(testsupport::CatchPanic([&] { String_MustAppend(path, "/cdefg", 8); }, &message));
    // A copy that fits returns normally, so CatchPanic reports false; no message pointer is
    // passed.
    EXPECT_FALSE(testsupport::CatchPanic([&] { String_MustCopy(dst, "abc", 4); }));
    Kernel_End();
}

TEST(String, PrintfBoundary) {
    char dst[5];
    // "1234" needs five bytes with the terminator and fits exactly; "12345" needs six and fails,
    // leaving the cut "1234" behind.
    EXPECT_TRUE(String_Printf(dst, 5, "%d", 1234));
    EXPECT_FALSE(String_Printf(dst, 5, "%d", 12345));
    EXPECT_STREQ(dst, "1234");
}

TEST(String, Comparisons) {
    struct Case {
        const char *a, *b;
        int n;
        bool equal, equalCI, equalWithin, less, lessCI, more;
    } cases[] = {
        {"abc", "abc", 3, true, true, true, false, false, false},
        {"abc", "ABC", 3, false, true, false, false, false, true},
        {"abcd", "abce", 3, false, false, true, true, true, false},
        {"ab", "abc", 2, false, false, true, true, true, false},
        {"b", "A", 1, false, false, false, false, false, true},
    };
    // Each row holds the expected result of all six predicates for one pair, and n is the prefix
    // length given to String_AreEqualWithin. "ab" against "abc" is equal within 2 and orders first
    // because it is a prefix. "abc" against "ABC" is case-sensitively greater because lower-case
    // ASCII letters have higher codes than upper-case ones.
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the pair to every failure reported during this iteration.
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(String_AreEqual(c.a, c.b), c.equal);
        EXPECT_EQ(String_AreEqualCI(c.a, c.b), c.equalCI);
        EXPECT_EQ(String_AreEqualWithin(c.a, c.b, c.n), c.equalWithin);
        EXPECT_EQ(String_DictionaryLessThan(c.a, c.b), c.less);
        EXPECT_EQ(String_DictionaryLessThanCI(c.a, c.b), c.lessCI);
        EXPECT_EQ(String_DictionaryMoreThan(c.a, c.b), c.more);
    }
    EXPECT_TRUE(String_DictionaryMoreThanCI("b", "A"));
    EXPECT_LT(String_CompareCI("abc", "ABD"), 0);
    EXPECT_EQ(String_CompareCI("abc", "ABC"), 0);
    // The candidate lists end with nullptr; "TGA" matches "tga" only when case is ignored.
    EXPECT_TRUE(String_IsOneOfCI("TGA", "png", "tga", nullptr));
    EXPECT_FALSE(String_IsOneOf("TGA", "png", "tga", nullptr));
    // A list holding only the terminating nullptr matches nothing.
    EXPECT_FALSE(String_IsOneOf("x", nullptr));
}

TEST(String, SetsSchemesAndDuplicates) {
    char s[] = "a-b_c";
    // Every character found in the set is removed in place, and the rest close up.
    String_StripCharsInSet(s, "-_");
    EXPECT_STREQ(s, "abc");
    EXPECT_TRUE(String_ContainsAnyCharInSet("a/b", "\\/"));
    EXPECT_FALSE(String_ContainsAnyCharInSet("", "a"));
    char scheme[8];
    // The scheme is the text before the colon, copied into the bounded buffer.
    EXPECT_TRUE(String_GetUriScheme(scheme, 8, "dlc1:Textures/a.tga"));
    EXPECT_STREQ(scheme, "dlc1");
    // "abcdefgh" needs nine bytes with its terminator, so it fails in eight; the next input has no
    // colon at all.
    EXPECT_FALSE(String_GetUriScheme(scheme, 8, "abcdefgh:x"));
    EXPECT_FALSE(String_GetUriScheme(scheme, 8, "no scheme"));
    int size = 0;
    char* copy = String_CreateDuplicate("hello", &size);
    EXPECT_STREQ(copy, "hello");
    // The reported size counts the terminator, so "hello" gives 6; the test frees the copy with
    // delete[].
    EXPECT_EQ(size, 6);
    delete[] copy;
}

TEST(Random, FifteenBitGenerator) {
    brisvel::srand(1);
    // The classic generator's first outputs for seed 1.
    EXPECT_EQ(brisvel::rand(), 41);
    EXPECT_EQ(brisvel::rand(), 18467);
    EXPECT_EQ(brisvel::rand(), 6334);
    brisvel::srand(12345);
    // 100000 draws from seed 12345 are expected to reach both ends of the range, 0 and kRandMax
    // included.
    int lowest = kRandMax, highest = 0;
    for (int i = 0; i < 100000; ++i) {
        int r = brisvel::rand();
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, kRandMax);
    brisvel::srand(7);
    // RandomFraction is expected to lie in [0, 1], both ends allowed.
    float f = RandomFraction();
    EXPECT_GE(f, 0.0f);
    EXPECT_LE(f, 1.0f);
}
