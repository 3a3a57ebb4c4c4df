// The games' random numbers: a 15-bit generator (0 to 32767) in place of the C
// library's rand(), so that "rand() / 32767.0" fractions keep their range.
#pragma once

namespace brisvel {

enum { kRandMax = 32767 };

int rand();
void srand(unsigned seed);
// A fraction in [0, 1]: rand() / 32767.
float RandomFraction();

}  // namespace brisvel
