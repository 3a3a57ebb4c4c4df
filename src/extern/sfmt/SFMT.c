/*
 * SFMT-19937 in portable C.
 *
 * Each new 128-bit block is
 *     r = a ^ (a << 8 bits, as one 128-bit number)
 *           ^ ((b >> SR1 per 32-bit word) & MSK)
 *           ^ (c >> 8 bits, as one 128-bit number)
 *           ^ (d << SL1 per 32-bit word)
 * where a is the block N places back, b the block N - POS1 places back, and c and
 * d the two blocks generated just before.
 */
#include "SFMT.h"

#include <assert.h>
#include <string.h>

enum {
    kPos1 = 122,
    kSl1 = 18,
    kSl2 = 1, /* bytes */
    kSr1 = 11,
    kSr2 = 1 /* bytes */
};

static const uint32_t kMask[4] = {0xdfffffefU, 0xddfecb7fU, 0xbffaffffU, 0xbffffff6U};
static const uint32_t kParity[4] = {0x00000001U, 0x00000000U, 0x00000000U, 0x13c9e684U};

/* The 128-bit block as (high, low) 64-bit halves, shifted left by `bytes` bytes. */
static void shift_left_128(w128_t* out, const w128_t* in, int bytes) {
    uint64_t hi = ((uint64_t)in->u[3] << 32) | in->u[2];
    uint64_t lo = ((uint64_t)in->u[1] << 32) | in->u[0];
    int bits = bytes * 8;
    uint64_t oh = (hi << bits) | (lo >> (64 - bits));
    uint64_t ol = lo << bits;
    out->u[0] = (uint32_t)ol;
    out->u[1] = (uint32_t)(ol >> 32);
    out->u[2] = (uint32_t)oh;
    out->u[3] = (uint32_t)(oh >> 32);
}

static void shift_right_128(w128_t* out, const w128_t* in, int bytes) {
    uint64_t hi = ((uint64_t)in->u[3] << 32) | in->u[2];
    uint64_t lo = ((uint64_t)in->u[1] << 32) | in->u[0];
    int bits = bytes * 8;
    uint64_t ol = (lo >> bits) | (hi << (64 - bits));
    uint64_t oh = hi >> bits;
    out->u[0] = (uint32_t)ol;
    out->u[1] = (uint32_t)(ol >> 32);
    out->u[2] = (uint32_t)oh;
    out->u[3] = (uint32_t)(oh >> 32);
}

static void recursion(w128_t* r, const w128_t* a, const w128_t* b, const w128_t* c, const w128_t* d) {
    w128_t x, y;
    int i;
    shift_left_128(&x, a, kSl2);
    shift_right_128(&y, c, kSr2);
    for (i = 0; i < 4; ++i) r->u[i] = a->u[i] ^ x.u[i] ^ ((b->u[i] >> kSr1) & kMask[i]) ^ y.u[i] ^ (d->u[i] << kSl1);
}

/*
 * The stream of blocks: x[0..N-1] is the state, x[N + k] the k-th new block. A
 * generator writes `count` new blocks (count >= N) through `put` and reads back
 * the blocks it needs through `get`; blocks below N come from the state.
 */
typedef struct {
    sfmt_t* sfmt;
    void* array;
    int is64;
} block_sink;

static void sink_get(const block_sink* s, int k, w128_t* out) {
    if (k < SFMT_N) {
        *out = s->sfmt->state[k];
    } else if (s->is64) {
        const uint64_t* p = (const uint64_t*)s->array + 2 * (k - SFMT_N);
        out->u[0] = (uint32_t)p[0];
        out->u[1] = (uint32_t)(p[0] >> 32);
        out->u[2] = (uint32_t)p[1];
        out->u[3] = (uint32_t)(p[1] >> 32);
    } else {
        memcpy(out->u, (const uint32_t*)s->array + 4 * (k - SFMT_N), sizeof out->u);
    }
}

static void sink_put(const block_sink* s, int k, const w128_t* in) {
    if (s->is64) {
        uint64_t* p = (uint64_t*)s->array + 2 * k;
        p[0] = (uint64_t)in->u[0] | ((uint64_t)in->u[1] << 32);
        p[1] = (uint64_t)in->u[2] | ((uint64_t)in->u[3] << 32);
    } else {
        memcpy((uint32_t*)s->array + 4 * k, in->u, sizeof in->u);
    }
}

static void generate_blocks(const block_sink* s, int count) {
    w128_t a, b, c, d, r;
    int k;
    for (k = 0; k < count; ++k) {
        sink_get(s, k, &a);
        sink_get(s, k + kPos1, &b);
        sink_get(s, k + SFMT_N - 2, &c);
        sink_get(s, k + SFMT_N - 1, &d);
        recursion(&r, &a, &b, &c, &d);
        sink_put(s, k, &r);
    }
    /* The state continues from the last N blocks written. */
    for (k = 0; k < SFMT_N; ++k) sink_get(s, count + k, &s->sfmt->state[k]);
    s->sfmt->idx = SFMT_N32;
}

static void period_certification(sfmt_t* sfmt) {
    uint32_t inner = 0;
    int i, j;
    for (i = 0; i < 4; ++i) inner ^= sfmt->state[0].u[i] & kParity[i];
    for (i = 16; i > 0; i >>= 1) inner ^= inner >> i;
    if (inner & 1) return;
    /* Flip the lowest parity bit (bit 0 of word 0 for these parameters). */
    for (i = 0; i < 4; ++i) {
        uint32_t work = 1;
        for (j = 0; j < 32; ++j, work <<= 1) {
            if (work & kParity[i]) {
                sfmt->state[0].u[i] ^= work;
                return;
            }
        }
    }
}

const char* sfmt_get_idstring(void) { return "SFMT-19937:122-18-1-11-1:dfffffef-ddfecb7f-bffaffff-bffffff6"; }

int sfmt_get_min_array_size32(void) { return SFMT_N32; }

int sfmt_get_min_array_size64(void) { return SFMT_N64; }

void sfmt_init_gen_rand(sfmt_t* sfmt, uint32_t seed) {
    uint32_t prev = seed;
    int i;
    sfmt->state[0].u[0] = seed;
    for (i = 1; i < SFMT_N32; ++i) {
        prev = 1812433253U * (prev ^ (prev >> 30)) + (uint32_t)i;
        sfmt->state[i / 4].u[i % 4] = prev;
    }
    sfmt->idx = SFMT_N32;
    period_certification(sfmt);
}

void sfmt_gen_rand_all(sfmt_t* sfmt) {
    /* In place: block k is read as "N places back" only by the new block k, so it
     * is replaced at once; blocks k + POS1 past the end wrap to blocks already
     * renewed, which is what the stream asks for. */
    w128_t r;
    const w128_t* c = &sfmt->state[SFMT_N - 2];
    const w128_t* d = &sfmt->state[SFMT_N - 1];
    int k;
    for (k = 0; k < SFMT_N; ++k) {
        const w128_t* b = &sfmt->state[(k + kPos1) % SFMT_N];
        recursion(&r, &sfmt->state[k], b, c, d);
        sfmt->state[k] = r;
        c = d;
        d = &sfmt->state[k];
    }
}

uint32_t sfmt_genrand_uint32(sfmt_t* sfmt) {
    uint32_t r;
    if (sfmt->idx >= SFMT_N32) {
        sfmt_gen_rand_all(sfmt);
        sfmt->idx = 0;
    }
    r = sfmt->state[sfmt->idx / 4].u[sfmt->idx % 4];
    sfmt->idx++;
    return r;
}

uint64_t sfmt_genrand_uint64(sfmt_t* sfmt) {
    uint64_t r;
    assert(sfmt->idx % 2 == 0);
    if (sfmt->idx >= SFMT_N32) {
        sfmt_gen_rand_all(sfmt);
        sfmt->idx = 0;
    }
    r = (uint64_t)sfmt->state[sfmt->idx / 4].u[sfmt->idx % 4] |
        ((uint64_t)sfmt->state[sfmt->idx / 4].u[sfmt->idx % 4 + 1] << 32);
    sfmt->idx += 2;
    return r;
}

void sfmt_fill_array32(sfmt_t* sfmt, uint32_t* array, int size) {
    block_sink s;
    assert(size % 4 == 0);
    assert(size >= SFMT_N32);
    if (size % 4 != 0 || size < SFMT_N32) return; /* only reached with assertions off */
    s.sfmt = sfmt;
    s.array = array;
    s.is64 = 0;
    generate_blocks(&s, size / 4);
}

void sfmt_fill_array64(sfmt_t* sfmt, uint64_t* array, int size) {
    block_sink s;
    assert(size % 2 == 0);
    assert(size >= SFMT_N64);
    if (size % 2 != 0 || size < SFMT_N64) return; /* only reached with assertions off */
    s.sfmt = sfmt;
    s.array = array;
    s.is64 = 1;
    generate_blocks(&s, size / 2);
}
