#include "brisvel/util/Random.h"

namespace brisvel {

namespace {
unsigned sState = 1;
}

// The classic linear congruential generator with a 15-bit result.
int rand() {
    sState = sState * 214013u + 2531011u;
    return int((sState >> 16) & 0x7FFF);
}

void srand(unsigned seed) { sState = seed; }

float RandomFraction() { return float(rand()) / float(kRandMax); }

}  // namespace brisvel
