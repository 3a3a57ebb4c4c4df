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

namespace Tamblo {

// The match's colour record: the two teams' colour indices and name sets,
// their four colours and the fixed drawing colours; filled from the session
// on entering a match.
struct Colors {
    Colors();
    // Team 1 uses team1Colour, team 2 team2Colour; any other team colour 0.
    void SetColors(int team);
    void SC2(int team, int colour, bool outline, int r0, int g0, int b0, int r1, int g1, int b1);

    int team1Colour = 1, team2Colour = 2;
    int colourCount = kColorCount;
    brisvel::Color32 red100, red0;
    int team1NameSet = 0, team2NameSet = 0;
    // Team 1 dark, team 2 dark, team 1 light, team 2 light.
    brisvel::Color32 teamColours[4];
    brisvel::Color32 tieGrey;          // (120, 120, 120): the wave after a tie
    brisvel::Color32 neutralOutline;   // (235, 240, 245): player outlines
    brisvel::Color32 glow;             // (210, 222, 220, 15): the floor's random glow
    brisvel::Color32 shadow;           // (10, 10, 10): shadows, ball markers, obstacles
    brisvel::Color32 marsh;            // (180, 180, 180): marsh tiles
    brisvel::Color32 light240;
    brisvel::Color32 grey180a180;
    brisvel::Color32 grey200a100;
    brisvel::Color32 grey230a100;
    brisvel::Color32 dark73;
    brisvel::Color32 slate;
    brisvel::Color32 indigo;
    // Kept beside the record by the match: outline flags and team names.
    bool team1Outline = false, team2Outline = false;
    const char* team1Name = "GREEN";
    const char* team2Name = "PURPLE";

    // The fill (dark) and goal (light) colour of team 1 or 2.
    brisvel::Color32& Fill(int team) { return teamColours[team == 1 ? 0 : 1]; }
    brisvel::Color32& GoalColour(int team) { return teamColours[team == 1 ? 2 : 3]; }
};

}  // namespace Tamblo
