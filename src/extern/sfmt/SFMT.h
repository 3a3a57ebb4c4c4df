/*
 * SFMT-19937: the SIMD-oriented Fast Mersenne Twister pseudo-random generator in
 * its 19937-bit period form, written here in plain portable C.
 *
 * The state is 156 blocks of 128 bits (624 32-bit words) and the position of the
 * next 32-bit output. Seed with sfmt_init_gen_rand, then either draw outputs one
 * by one or fill whole arrays (which must hold at least one state's worth).
 */
#ifndef VELMORACK_SFMT_H
#define VELMORACK_SFMT_H

#include <stdint.h>

#ifndef SFMT_MEXP
#define SFMT_MEXP 19937
#endif

#if SFMT_MEXP != 19937
#error "this SFMT build supports only the 19937-bit period"
#endif

#define SFMT_N (SFMT_MEXP / 128 + 1) /* 156 blocks of 128 bits */
#define SFMT_N32 (SFMT_N * 4)        /* 624 */
#define SFMT_N64 (SFMT_N * 2)        /* 312 */

#ifdef __cplusplus
extern "C" {
#endif

/* One 128-bit block as four 32-bit words, u[0] the least significant. */
typedef struct {
    uint32_t u[4];
} w128_t;

typedef struct {
    w128_t state[SFMT_N];
    int idx; /* index of the next 32-bit output in the state; SFMT_N32 when used up */
} sfmt_t;

/* "SFMT-19937:122-18-1-11-1:dfffffef-ddfecb7f-bffaffff-bffffff6" */
const char* sfmt_get_idstring(void);
/* The smallest array sizes sfmt_fill_array32/64 accept: 624 and 312. */
int sfmt_get_min_array_size32(void);
int sfmt_get_min_array_size64(void);

/* Seeds the state from one 32-bit word and certifies its period. */
void sfmt_init_gen_rand(sfmt_t* sfmt, uint32_t seed);
/* Regenerates all 156 blocks of the state. */
void sfmt_gen_rand_all(sfmt_t* sfmt);
/* The next output; the state is regenerated when used up. A 64-bit output is two
 * consecutive 32-bit words, the first the low half; it must start at an even
 * position (do not mix the two after an odd number of 32-bit draws). */
uint32_t sfmt_genrand_uint32(sfmt_t* sfmt);
uint64_t sfmt_genrand_uint64(sfmt_t* sfmt);
/* Fills the array with the next outputs of the recursion. size must be a multiple
 * of 4 (32-bit) or 2 (64-bit) and at least 624 (312); the state continues from the
 * last outputs written, with idx = 624. */
void sfmt_fill_array32(sfmt_t* sfmt, uint32_t* array, int size);
void sfmt_fill_array64(sfmt_t* sfmt, uint64_t* array, int size);

#ifdef __cplusplus
}
#endif

#endif /* VELMORACK_SFMT_H */
