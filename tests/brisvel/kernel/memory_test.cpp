/*
 * Exercises the allocator behind Memory_Alloc and the replaced global operators: use during static
 * initialisation and from several threads, the counters of Memory_GetStats, and blocks at or above
 * kMemoryLargeBlockSize taken from the system. It also covers aligned blocks recorded in a sorted
 * MemoryTracker, the summary line written to the log, and fatal errors when a request cannot be
 * met. Stats are compared as differences or lower bounds, since other code allocates through the
 * same counters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Log.h"
#include "brisvel/memory/Memory.h"

using namespace brisvel;

namespace {
// Built while the program's statics are, before main: the replaced operators and
// the aligned tracker must already work.
struct alignas(256) EarlyWide {
    char bytes[256];
};
// Both are built by the replaced operators before main runs, and the test below deletes them.
std::vector<int>* const sEarlyVector = new std::vector<int>(1000, 7);
EarlyWide* const sEarlyWide = new EarlyWide();
}  // namespace

TEST(Memory, OperatorsWorkDuringStaticInitialisation) {
    ASSERT_NE(sEarlyVector, nullptr);
    EXPECT_EQ((*sEarlyVector)[999], 7);
    // The 256-byte alignment is honoured, and the block is recorded as aligned until it is
    // deleted.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sEarlyWide) % 256, 0u);
    EXPECT_TRUE(Memory_IsAlignedBlock(sEarlyWide));
    delete sEarlyWide;
    EXPECT_FALSE(Memory_IsAlignedBlock(sEarlyWide));
    delete sEarlyVector;
}

TEST(Memory, CountsFollowEveryBlock) {
    const MemoryStats before = *Memory_GetStats();
    void* small = Memory_Alloc(1000, __FILE__, __LINE__);
    void* aligned = Memory_AllocAligned(64, 1000, __FILE__, __LINE__);
    void* large = Memory_Alloc(kMemoryLargeBlockSize + 5, __FILE__, __LINE__);
    const MemoryStats during = *Memory_GetStats();
    // Each block counts once and only the large one counts as external. Bytes in use grow by at
    // least the requested 1000 + 1000 + kMemoryLargeBlockSize + 5.
    EXPECT_EQ(during.allocationCount, before.allocationCount + 3);
    EXPECT_EQ(during.externalCount, before.externalCount + 1);
    EXPECT_GE(during.bytesInUse, before.bytesInUse + 2000 + kMemoryLargeBlockSize + 5);
    EXPECT_GE(during.bytesAvailable, during.bytesInUse);
    Memory_Free(large);
    Memory_Free(aligned);
    Memory_Free(small);
    const MemoryStats after = *Memory_GetStats();
    // Freeing all three brings every counter back to its earlier value.
    EXPECT_EQ(after.allocationCount, before.allocationCount);
    EXPECT_EQ(after.externalCount, before.externalCount);
    EXPECT_EQ(after.bytesInUse, before.bytesInUse);
}

TEST(Memory, LargeBlocksComeFromTheSystemAndGoBack) {
    // One byte below the threshold stays a small block, while the threshold size itself is large.
    void* small = Memory_Alloc(kMemoryLargeBlockSize - 1, __FILE__, __LINE__);
    void* large = Memory_Alloc(kMemoryLargeBlockSize, __FILE__, __LINE__);
    EXPECT_FALSE(Memory_IsLargeBlock(small));
    EXPECT_TRUE(Memory_IsLargeBlock(large));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(large) % 16, 0u);
    // Written at the last byte to show the block spans its full requested size.
    static_cast<char*>(large)[kMemoryLargeBlockSize - 1] = 1;  // the whole block is usable
    size_t external = Memory_GetStats()->externalCount;
    EXPECT_GE(external, 1u);
    Memory_Free(large);
    // After Memory_Free the address is no longer known as large, and the external count drops by
    // exactly one.
    EXPECT_FALSE(Memory_IsLargeBlock(large));
    EXPECT_EQ(Memory_GetStats()->externalCount, external - 1);
    Memory_Free(small);
}

TEST(Memory, SizesAbove4GiBAreNotTruncated) {
    // A 32-bit size would wrap 4 GiB + 16 to 16 bytes; the block must really be large.
    size_t size = (size_t(1) << 32) + 16;
    char* p = static_cast<char*>(Memory_Alloc(size, __FILE__, __LINE__));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(Memory_IsLargeBlock(p));
    // The last byte, 4 GiB + 15 bytes in, must be writable.
    p[size - 1] = 7;
    Memory_Free(p);
}

TEST(Memory, AlignedBlocks) {
    void* a = Memory_AllocAligned(1, 10, __FILE__, __LINE__);
    // An alignment of 1 still gives an address that is a multiple of 4.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 4, 0u);
    void* b = Memory_AllocAligned(256, 100, __FILE__, __LINE__);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 256, 0u);
    EXPECT_TRUE(Memory_IsAlignedBlock(a));
    EXPECT_TRUE(Memory_IsAlignedBlock(b));
    Memory_Free(b);
    Memory_Free(a);
    EXPECT_FALSE(Memory_IsAlignedBlock(a));
    // Freeing null is accepted.
    Memory_Free(nullptr);
}

TEST(Memory, TrackerStaysSortedInAnyOrder) {
    // The tracker starts empty. add keeps items sorted by address and keeps duplicates, so 0x3000
    // appears twice and the count matches all 46 addresses.
    MemoryTracker tracker = {nullptr, 0, 0};
    std::vector<uintptr_t> addresses = {0x5000, 0x1000, 0x9000, 0x3000, 0x3000, 0x7000};
    // 7919 % 40 is 39, so (i * 7919) % 40 runs 0, 39, 38, ... 1: forty distinct addresses, added
    // in falling order after the first.
    for (int i = 0; i < 40; ++i) addresses.push_back(0x10000 + uintptr_t((i * 7919) % 40) * 16);
    for (uintptr_t a : addresses) tracker.add(reinterpret_cast<void*>(a));
    ASSERT_EQ(tracker.getCount(), int(addresses.size()));
    for (int i = 1; i < tracker.getCount(); ++i)
        EXPECT_LE(reinterpret_cast<uintptr_t>(tracker.getItem(i - 1)), reinterpret_cast<uintptr_t>(tracker.getItem(i)));
    int index = -1;
    ASSERT_TRUE(tracker.getIndex(&index, reinterpret_cast<void*>(0x9000)));
    // 0x9000 was added once, so it is not found after its removal; 0x4242 never was added.
    tracker.removeAt(index);
    EXPECT_FALSE(tracker.getIndex(&index, reinterpret_cast<void*>(0x9000)));
    EXPECT_FALSE(tracker.getIndex(&index, reinterpret_cast<void*>(0x4242)));
    // The item array is released by hand, since the tracker here is a bare struct.
    free(tracker.items);
}

// Four threads each allocate, in every one of 200 rounds, a vector, a 64-aligned object and, every
// 50th round, a large block, then free them. The test passes by finishing.
TEST(Memory, OperatorsFromManyThreads) {
    // Library threads (audio, GL) allocate through the replaced operators too.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) {
                std::vector<int>* v = new std::vector<int>(size_t(i + 1));
                char* big = (i % 50 == 0) ? new char[kMemoryLargeBlockSize] : nullptr;
                struct alignas(64) Wide {
                    char c[64];
                };
                Wide* w = new Wide();
                delete w;
                delete[] big;
                delete v;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    SUCCEED();
}

namespace {
struct Summary {
    int allocs = -1, external = -1, using_ = -1, available = -1, overhead = -1;
};
// Logs the summary line and reads its five numbers back.
bool PrintSummary(Summary* out) {
    Memory_PrintSummary();
    const char* line = gLogManager->getLastLog();
    bool read = sscanf(line, "memory: %d allocs (%d external), using %d / %d B, overhead %d B", &out->allocs,
                       &out->external, &out->using_, &out->available, &out->overhead) == 5;
    EXPECT_TRUE(read) << line;
    return read;
}
}  // namespace

TEST(Memory, SummaryLineHasRealCounts) {
    KernelConfig config;
    Kernel_Begin(config);
    std::vector<void*> blocks;
    for (int i = 0; i < 10; ++i) blocks.push_back(Memory_Alloc(1000, __FILE__, __LINE__));
    size_t count = Memory_GetStats()->allocationCount;
    size_t inUse = Memory_GetStats()->bytesInUse;
    EXPECT_GE(inUse, 10000u);
    Summary summary;
    ASSERT_TRUE(PrintSummary(&summary));
    // Only lower bounds can be checked, because other live blocks are counted too.
    EXPECT_GE(summary.allocs, 10);
    EXPECT_GE(summary.using_, 10000);
    EXPECT_GE(summary.available, summary.using_);
    size_t before = Memory_GetStats()->bytesInUse;
    for (void* b : blocks) Memory_Free(b);
    // Freeing the ten blocks drops bytes in use by at least their 10000 requested bytes.
    EXPECT_LE(Memory_GetStats()->bytesInUse + 10000, before);
    EXPECT_LT(Memory_GetStats()->allocationCount, count);
    Kernel_End();
}

// 3 GiB is 3221225472 bytes, more than an int holds, so both byte figures print as 2147483647.
TEST(Memory, SummaryOfMoreThanAnIntHoldsShowsTheLargestInt) {
    KernelConfig config;
    Kernel_Begin(config);
    // Mapped, never touched: no real memory is used.
    void* huge = Memory_Alloc(size_t(3) << 30, __FILE__, __LINE__);
    Summary summary;
    bool printed = PrintSummary(&summary);
    // Freed before the assertion, so a failed read still releases the block.
    Memory_Free(huge);
    ASSERT_TRUE(printed);
    EXPECT_EQ(summary.using_, 2147483647);
    EXPECT_EQ(summary.available, 2147483647);
    EXPECT_GE(summary.external, 1);
    Kernel_End();
}

// An alignment of 2^63 + 1 cannot be met, so the call must panic and report the requested 16 bytes
// rather than keep searching.
TEST(Memory, AnAlignmentNoBlockCanHaveIsFatalNotAHang) {
    KernelConfig config;
    Kernel_Begin(config);
    std::string message;
    EXPECT_TRUE(testsupport::CatchPanic([] { Memory_AllocAligned((size_t(1) << 63) + 1, 16, __FILE__, __LINE__); },
                                        &message));
    EXPECT_EQ(message, "out of memory!  requesting 16 bytes");
    Kernel_End();
}

// A 2^62-byte request cannot be met, so the child must not exit normally with status 0.
TEST(MemoryDeathTest, OutOfMemoryIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            KernelConfig config;
            Kernel_Begin(config);
            Memory_Alloc(size_t(1) << 62, __FILE__, __LINE__);
        },
        [](int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }, "");
}
