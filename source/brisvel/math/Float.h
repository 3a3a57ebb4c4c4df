// Float comparisons shared by the maths, the state caches and the geometric tests.
// Two floats are nearly equal when their difference is below 2^-19 in magnitude,
// or when they have the same sign and their bit patterns are at most four units
// in the last place apart. A value is tiny (nearly zero) below 2^-19.
#pragma once

#include <cstring>

#include "brisvel/kernel/Types.h"

namespace brisvel {

// 2^-19: the magnitude below which a float counts as zero.
constexpr f32 kFloatTiny = 1.0f / 524288.0f;

inline u32 Float_GetBits(f32 v) {
    u32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

inline bool Float_IsTiny(f32 v) { return v < kFloatTiny && v > -kFloatTiny; }

inline bool Float_AreNearlyEqual(f32 a, f32 b) {
    if (Float_IsTiny(a - b)) return true;
    u32 ba = Float_GetBits(a), bb = Float_GetBits(b);
    if ((ba ^ bb) & 0x80000000u) return false;  // different signs
    u32 d = ba > bb ? ba - bb : bb - ba;
    return d <= 4;
}

// |v - 1| tiny, or v positive and within four units in the last place of 1.0.
inline bool Float_IsNearlyOne(f32 v) { return Float_AreNearlyEqual(v, 1.0f); }

}  // namespace brisvel
