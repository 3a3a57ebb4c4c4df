/*
 * Checks the SFMT generator: its parameter string and minimum array sizes, the first outputs for
 * seed 1234, the seeding recurrence and the period certification, and that array fills, single
 * 32-bit draws and 64-bit draws all follow one output stream. Draw32 seeds a fresh state and
 * returns its first n 32-bit outputs, the stream the other tests compare against. The death test
 * shows that fill sizes must be multiples of 4 (or of 2 for 64-bit values) and at least the state
 * size.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "SFMT.h"

namespace {

std::vector<uint32_t> Draw32(uint32_t seed, int n) {
    sfmt_t s;
    sfmt_init_gen_rand(&s, seed);
    std::vector<uint32_t> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out[size_t(i)] = sfmt_genrand_uint32(&s);
    return out;
}

}  // namespace

TEST(Sfmt, IdentifiesItsParameters) {
    EXPECT_STREQ(sfmt_get_idstring(), "SFMT-19937:122-18-1-11-1:dfffffef-ddfecb7f-bffaffff-bffffff6");
    EXPECT_EQ(sfmt_get_min_array_size32(), 624);
    EXPECT_EQ(sfmt_get_min_array_size64(), 312);
    // The state is 624 32-bit words held in 128-bit blocks, so word i is state[i / 4].u[i % 4].
    EXPECT_EQ(sizeof(sfmt_t::state), 624u * 4u);
}

TEST(Sfmt, FirstOutputsForSeed1234MatchTheReference) {
    const uint32_t expected[] = {3440181298u, 1564997079u, 1510669302u, 2930277156u, 1452439940u};
    std::vector<uint32_t> drawn = Draw32(1234, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(drawn[size_t(i)], expected[i]) << "output " << i;

    sfmt_t s;
    sfmt_init_gen_rand(&s, 1234);
    // An index of 624 after seeding means the first draw regenerates the whole state; a 624-word
    // fill uses exactly one regeneration and leaves the index at 624.
    EXPECT_EQ(s.idx, 624);
    std::vector<uint32_t> filled(624);
    sfmt_fill_array32(&s, filled.data(), 624);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(filled[size_t(i)], expected[i]);
    EXPECT_EQ(s.idx, 624);
}

TEST(Sfmt, SeedingFollowsTheInitialisationRecurrence) {
    sfmt_t s;
    sfmt_init_gen_rand(&s, 1234);
    uint32_t w = 1234;
    for (int i = 1; i < 624; ++i) {
        // Each word after the first is 1812433253 * (w ^ (w >> 30)) + i in 32-bit wrapping
        // arithmetic.
        w = 1812433253u * (w ^ (w >> 30)) + uint32_t(i);
        ASSERT_EQ(s.state[i / 4].u[i % 4], w) << "word " << i;
    }
    // The period certification leaves an odd parity of (words 0-3 & parity words).
    uint32_t inner = (s.state[0].u[0] & 1u) ^ (s.state[0].u[3] & 0x13c9e684u);
    int bits = __builtin_popcount(inner);
    EXPECT_EQ(bits % 2, 1);
}

TEST(Sfmt, FillArrayOf624EqualsOneRegeneration) {
    sfmt_t a, b;
    sfmt_init_gen_rand(&a, 4321);
    sfmt_init_gen_rand(&b, 4321);
    std::vector<uint32_t> filled(624);
    sfmt_fill_array32(&a, filled.data(), 624);
    sfmt_gen_rand_all(&b);
    // A fill of exactly 624 words gives the regenerated state word for word, and both states end
    // up the same.
    for (int i = 0; i < 624; ++i) ASSERT_EQ(filled[size_t(i)], b.state[i / 4].u[i % 4]) << "word " << i;
    EXPECT_EQ(std::memcmp(a.state, b.state, sizeof a.state), 0);
}

// Filling arrays of any allowed size continues the same stream as drawing one by one,
// and the state carries on from where the array ended.
TEST(Sfmt, FilledArraysContinueTheStream) {
    // Every size is a multiple of 4 and at least 624, as the fill requires.
    const int sizes[] = {624, 628, 1248, 2500};
    for (int size : sizes) {
        SCOPED_TRACE(size);
        std::vector<uint32_t> stream = Draw32(777, size + 700);
        sfmt_t s;
        sfmt_init_gen_rand(&s, 777);
        std::vector<uint32_t> filled(static_cast<size_t>(size));
        sfmt_fill_array32(&s, filled.data(), size);
        for (int i = 0; i < size; ++i) ASSERT_EQ(filled[size_t(i)], stream[size_t(i)]) << "word " << i;
        // The 700 draws after the fill must pick up where the array ended.
        for (int i = 0; i < 700; ++i) ASSERT_EQ(sfmt_genrand_uint32(&s), stream[size_t(size + i)]) << "after " << i;
    }
}

// A 64-bit output is two consecutive 32-bit words, the first the low half.
TEST(Sfmt, SixtyFourBitOutputsCombineTwoWords) {
    std::vector<uint32_t> words = Draw32(1234, 1300);
    auto combined = [&](int i) { return uint64_t(words[size_t(2 * i)]) | (uint64_t(words[size_t(2 * i + 1)]) << 32); };

    sfmt_t s;
    sfmt_init_gen_rand(&s, 1234);
    // 650 64-bit outputs use the first 1300 words.
    for (int i = 0; i < 650; ++i) ASSERT_EQ(sfmt_genrand_uint64(&s), combined(i)) << "output " << i;
    // The first one written out for the record: 1564997079 << 32 | 3440181298.
    EXPECT_EQ(combined(0), 6721611276080709682ull);

    sfmt_init_gen_rand(&s, 1234);
    std::vector<uint64_t> filled(314);
    // 314 64-bit values take 628 words, so the stream continues from word 628.
    sfmt_fill_array64(&s, filled.data(), 314);
    for (int i = 0; i < 314; ++i) ASSERT_EQ(filled[size_t(i)], combined(i)) << "output " << i;
    EXPECT_EQ(s.idx, 624);
    // The state continues after the 628 words the array took.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(sfmt_genrand_uint32(&s), words[size_t(628 + i)]);
}

TEST(SfmtDeathTest, ArraySizesAreAsserted) {
    sfmt_t s;
    sfmt_init_gen_rand(&s, 1);
    std::vector<uint32_t> a32(700);
    std::vector<uint64_t> a64(400);
    // 626 is not a multiple of 4, 620 is below 624, 313 is odd and 310 is below 312.
    EXPECT_DEATH(sfmt_fill_array32(&s, a32.data(), 626), "size % 4 == 0");
    EXPECT_DEATH(sfmt_fill_array32(&s, a32.data(), 620), "size >= SFMT_N32");
    EXPECT_DEATH(sfmt_fill_array64(&s, a64.data(), 313), "size % 2 == 0");
    EXPECT_DEATH(sfmt_fill_array64(&s, a64.data(), 310), "size >= SFMT_N64");
}
