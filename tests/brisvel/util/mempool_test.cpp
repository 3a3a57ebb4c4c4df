#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TestSupport.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Log.h"
#include "brisvel/util/IndexSet.h"
#include "brisvel/util/MemPool.h"

using namespace brisvel;

namespace {

class UtilFixture : public ::testing::Test {
protected:
    void SetUp() override { Kernel_Begin(KernelConfig()); }
    void TearDown() override { Kernel_End(); }
};

IndexSet MakeSet(unsigned count, std::initializer_list<unsigned> indices) {
    IndexSet s(count);
    for (unsigned i : indices) s.set(i);
    return s;
}

}  // namespace

using MemPoolTest = UtilFixture;
using IndexSetTest = UtilFixture;

TEST_F(MemPoolTest, AlignsTheCursorAndStopsWhenFull) {
    MemPool pool(100);
    EXPECT_TRUE(pool.owns);
    unsigned char* base = pool.block;
    EXPECT_EQ(pool.alloc(10, 16), base);
    EXPECT_EQ(pool.alloc(10, 16), base + 16);
    EXPECT_EQ(pool.used, 26u);
    std::string message;
    // The cursor 26 is raised to 28, and 28 + 80 > 100.
    EXPECT_TRUE(testsupport::CatchPanic([&] { pool.alloc(80, 4); }, &message));
    EXPECT_EQ(message, "MemPool: out of space!");
    EXPECT_EQ(pool.used, 26u);
    // Exactly filling the pool succeeds; then one byte more stops the program.
    EXPECT_EQ(pool.alloc(72, 4), base + 28);
    EXPECT_EQ(pool.used, 100u);
    EXPECT_TRUE(testsupport::CatchPanic([&] { pool.alloc(1, 1); }, &message));
    pool.reset();
    EXPECT_EQ(pool.alloc(10, 4), base);
    EXPECT_EQ(pool.alloc(3, 0), base + 10);  // alignment 0 counts as 1
}

TEST_F(MemPoolTest, HugeRequestsDoNotWrapAround) {
    MemPool pool(64);
    pool.alloc(8, 4);
    EXPECT_TRUE(testsupport::CatchPanic([&] { pool.alloc(0xFFFFFFFFu, 4); }));
    EXPECT_TRUE(testsupport::CatchPanic([&] { pool.alloc(4, 0x80000000u); }));
    EXPECT_EQ(pool.used, 8u);
}

TEST_F(MemPoolTest, AdoptedBlocks) {
    unsigned char buffer[32];
    {
        MemPool pool(buffer, sizeof buffer, false);  // not owned: left alone at the end
        EXPECT_EQ(pool.alloc(32, 4), buffer);
    }
    MemPool owned(new unsigned char[16], 16, true);  // owned: deleted with the pool
    EXPECT_EQ(owned.alloc(16, 1), owned.block);
}

TEST_F(IndexSetTest, CountsAndBounds) {
    IndexSet empty(33);
    EXPECT_EQ(empty.wordCount, 2u);
    EXPECT_EQ(empty.getMinIndex(), -1);
    EXPECT_EQ(empty.getMaxIndex(), 0);
    EXPECT_FALSE(empty.areAnySet());
    EXPECT_EQ(empty.getNumSet(), 0u);
    unsigned clear = 99;
    EXPECT_TRUE(empty.getClearIndex(&clear));
    EXPECT_EQ(clear, 0u);

    IndexSet all(33);
    all.setAll();
    EXPECT_EQ(all.getNumSet(), 33u);
    EXPECT_FALSE(all.getClearIndex(&clear));
    EXPECT_EQ(all.getMinIndex(), 0);
    EXPECT_EQ(all.getMaxIndex(), 32);  // not a bit past the count
    EXPECT_EQ(all, MakeSet(33, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32}));
    all.clearAll();
    EXPECT_FALSE(all.areAnySet());

    // The free bits of the last word are not indices: a full set has no clear index.
    IndexSet five = MakeSet(5, {0, 1, 2, 3, 4});
    EXPECT_FALSE(five.getClearIndex(&clear));
    IndexSet sixtyFour(64);
    sixtyFour.setAll();
    EXPECT_FALSE(sixtyFour.getClearIndex(&clear));
    sixtyFour.clear(40);
    EXPECT_TRUE(sixtyFour.getClearIndex(&clear));
    EXPECT_EQ(clear, 40u);
    IndexSet partly = MakeSet(40, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11});
    EXPECT_TRUE(partly.getClearIndex(&clear));
    EXPECT_EQ(clear, 10u);
    EXPECT_EQ(partly.getMinIndex(), 0);
    EXPECT_EQ(partly.getMaxIndex(), 11);

    // Single indices past the count are never set.
    IndexSet small(3);
    small.set(3);
    small.set(100);
    EXPECT_FALSE(small.areAnySet());
    EXPECT_FALSE(small.isSet(100));
}

TEST_F(IndexSetTest, MaskInRange) {
    IndexSet s = MakeSet(70, {1, 3, 31, 32, 33, 65, 69});
    const struct {
        unsigned lo, hi;
        u32 mask;
    } cases[] = {
        {0, 3, 0xAu},
        {30, 34, 0xEu},          // across a word boundary
        {1, 32, 0xC0000005u},    // 32 indices
        {64, 69, 0x22u},
        {60, 90, 0x220u},        // indices past the count are clear
        {5, 4, 0u},              // lo > hi
        {0, 100, 0x8000000Au},   // at most 32 indices from lo
    };
    for (const auto& c : cases) EXPECT_EQ(s.getMaskInRange(c.lo, c.hi), c.mask) << c.lo << ".." << c.hi;
}

TEST_F(IndexSetTest, RawFormIsLittleEndianWords) {
    IndexSet s = MakeSet(40, {0, 9, 31, 39});
    unsigned char raw[8];
    std::memset(raw, 0xEE, sizeof raw);
    ASSERT_TRUE(s.getRawData(raw, sizeof raw));
    const unsigned char expected[8] = {0x01, 0x02, 0x00, 0x80, 0x80, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(raw, expected, 8), 0);

    // A buffer too small for the words is refused, and nothing is written past it.
    unsigned char small[6];
    std::memset(small, 0xEE, sizeof small);
    EXPECT_FALSE(s.getRawData(small, sizeof small));
    for (unsigned char b : small) EXPECT_EQ(b, 0xEE);

    IndexSet back(40);
    back.setFromRawData(raw, sizeof raw);
    EXPECT_EQ(back, s);
    EXPECT_TRUE(back.isSet(39));

    // Bit i from byte i / 8, least significant bit first; bytes past the storage are
    // ignored and bits past the count are dropped.
    const unsigned char bytes[12] = {0x81, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0xAA, 0xAA, 0xAA};
    IndexSet read(36);
    read.setFromRawData(bytes, sizeof bytes);
    EXPECT_TRUE(read.isSet(0));
    EXPECT_TRUE(read.isSet(7));
    EXPECT_FALSE(read.isSet(8));
    EXPECT_EQ(read.getNumSet(), 2u + 4u);
    EXPECT_EQ(read.getMaxIndex(), 35);
    EXPECT_NE(std::string(gLogManager->getLastLog()).find("ignored"), std::string::npos);
}

TEST_F(IndexSetTest, CopiesAndCombinations) {
    IndexSet a = MakeSet(40, {1, 5, 33});
    IndexSet copy(a);
    EXPECT_EQ(copy, a);
    copy.set(2);
    EXPECT_NE(copy, a);

    // Assignment between sets of different sizes makes a full copy.
    IndexSet small(3);
    small = a;
    EXPECT_EQ(small.count, 40u);
    EXPECT_EQ(small, a);
    IndexSet big = MakeSet(200, {150});
    big = MakeSet(10, {9});
    EXPECT_EQ(big.count, 10u);
    EXPECT_EQ(big.wordCount, 1u);
    EXPECT_TRUE(big.isSet(9));
    big = big;
    EXPECT_TRUE(big.isSet(9));

    IndexSet b = MakeSet(40, {5, 6, 33, 39});
    IndexSet both(40);
    IndexSet::GetIntersection(&both, a, b);
    EXPECT_EQ(both, MakeSet(40, {5, 33}));
    a |= b;
    EXPECT_EQ(a, MakeSet(40, {1, 5, 6, 33, 39}));

    // Sets of other sizes combine over the indices they share.
    IndexSet wide = MakeSet(100, {5, 39, 70});
    IndexSet narrow(40);
    IndexSet::GetIntersection(&narrow, wide, b);
    EXPECT_EQ(narrow, MakeSet(40, {5, 39}));
    IndexSet ten(10);
    ten |= wide;
    EXPECT_EQ(ten, MakeSet(10, {5}));
    IndexSet::GetIntersection(&wide, wide, ten);
    EXPECT_EQ(wide, MakeSet(100, {5}));
}

TEST_F(IndexSetTest, PrintLogsTheBitsUpToTheHighest) {
    MakeSet(20, {0, 3, 5}).print("sections");
    EXPECT_STREQ(gLogManager->getLastLog(), "sections: 100101");
    IndexSet(8).print("none");
    EXPECT_STREQ(gLogManager->getLastLog(), "none: 0");
}
