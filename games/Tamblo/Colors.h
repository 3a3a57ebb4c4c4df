// The seven team colours of Tamblo (a dark and a light shade each) and the
// team names, which depend on the colour and on the name set a team picked.
#pragma once

#include "brisvel/kernel/Types.h"

namespace Tamblo {

inline constexpr int kColorCount = 7;
inline constexpr int kNameSetCount = 5;

// Red, green and blue of each colour's dark (shade 0) and light (shade 1) shade.
extern const int kColors[kColorCount][2][3];
// The team names, set after set: entry = set * 7 + colour.
extern const char* const namesArray[kNameSetCount * kColorCount];

// The colour as 0xFFRRGGBB. A colour outside 0 to 6 reads colour 0, a shade
// other than 0 or 1 reads shade 0.
brisvel::Color32 GetColor(int colour, int shade);
// The team name of a colour in a name set. A set outside 0 to 4 reads set 0, a
// colour outside 0 to 6 reads colour 0.
const char* GetName(int set, int colour);

}  // namespace Tamblo
