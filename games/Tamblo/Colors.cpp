/*
 * Holds the team colour and name tables and turns indices into colours and names, clamping any
 * out-of-range index to 0 instead of reading past a table. SetColors picks team 1's or team 2's
 * colour index, looks up its two shades and passes them to SC2, which writes them into teamColours
 * and sets that team's outline flag and name.
 */
#include "games/Tamblo/Colors.h"

namespace Tamblo {

const int kColors[kColorCount][2][3] = {
    {{70, 165, 51}, {97, 229, 71}},     // green
    {{158, 50, 166}, {243, 77, 255}},   // purple
    {{51, 68, 165}, {79, 105, 255}},    // blue
    {{165, 51, 60}, {255, 79, 90}},     // red
    {{165, 142, 51}, {255, 222, 79}},   // gold
    {{45, 145, 121}, {63, 204, 175}},   // aqua
    {{86, 86, 86}, {170, 170, 170}},    // gray
};

const char* const namesArray[kNameSetCount * kColorCount] = {
    "GREEN", "PURPLE", "BLUE", "RED", "GOLD", "AQUA", "GRAY",
    "NIGERIA", "BABYLONIA", "USA", "USSR", "BRAZIL", "ARGENTINA", "NEW ZEALAND",
    "MEXICO", "ROMAN EMPIRE", "JAPAN", "ANGOLA", "COLOMBIA", "BAHAMAS", "GERMANY",
    "LIMES", "EGGPLANTS", "BLUEBERRIES", "STRAWBERRIES", "BANANAS", "MINT", "BLACKBERRIES",
    "FROGS", "OCTOPUSES", "WHALES", "FOXES", "LIONS", "PARROTS", "WOLVES",
};

// Example: GetColor(3, 1) reads red's light shade (255, 79, 90) and returns it fully opaque;
// GetColor(9, 1) falls back to green's light shade.
brisvel::Color32 GetColor(int colour, int shade) {
    if (colour < 0 || colour >= kColorCount) colour = 0;
    if (shade < 0 || shade > 1) shade = 0;
    const int* c = kColors[colour][shade];
    return brisvel::Color32_Make(brisvel::u8(c[0]), brisvel::u8(c[1]), brisvel::u8(c[2]), 255);
}

// Names are stored set after set, so set 3, colour 4 reads entry 3 * 7 + 4 = 25, "BANANAS".
const char* GetName(int set, int colour) {
    if (set < 0 || set >= kNameSetCount) set = 0;
    if (colour < 0 || colour >= kColorCount) colour = 0;
    return namesArray[set * kColorCount + colour];
}

}  // namespace Tamblo

namespace Tamblo {

namespace {
brisvel::Color32 C(int r, int g, int b, int a) {
    return brisvel::Color32_Make(brisvel::u8(r), brisvel::u8(g), brisvel::u8(b), brisvel::u8(a));
}
}  // namespace

// The four teamColours start in the order Fill and GoalColour index: team 1 dark, team 2 dark,
// team 1 light, team 2 light.
Colors::Colors()
    : red100(C(255, 0, 0, 100)),
      red0(C(255, 0, 0, 0)),
      teamColours{C(114, 166, 50, 255), C(158, 50, 166, 255), C(176, 255, 77, 255), C(243, 77, 255, 255)},
      tieGrey(C(120, 120, 120, 255)),
      neutralOutline(C(235, 240, 245, 255)),
      glow(C(210, 222, 220, 15)),
      shadow(C(10, 10, 10, 255)),
      marsh(C(180, 180, 180, 255)),
      light240(C(240, 240, 240, 255)),
      grey180a180(C(180, 180, 180, 180)),
      grey200a100(C(200, 200, 200, 100)),
      grey230a100(C(230, 230, 230, 100)),
      dark73(C(73, 73, 73, 255)),
      slate(C(150, 150, 180, 255)),
      indigo(C(36, 13, 178, 255)) {}

void Colors::SetColors(int team) {
    // Any team other than 1 or 2 gets colour 0, and SC2 then changes nothing, since it only writes
    // teams 1 and 2.
    int colour = team == 1 ? team1Colour : team == 2 ? team2Colour : 0;
    if (team != 1 && team != 2) team = 0;
    if (colour < 0 || colour >= kColorCount) colour = 0;
    const int(*c)[3] = kColors[colour];
    SC2(team, team == 0 ? 0 : colour, false, c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2]);
}

// Team 1 writes slots 0 and 2 and team 2 writes slots 1 and 3; the name comes from that team's
// name set at the given colour.
void Colors::SC2(int team, int colour, bool outline, int r0, int g0, int b0, int r1, int g1, int b1) {
    if (team == 1) {
        teamColours[0] = C(r0, g0, b0, 255);
        teamColours[2] = C(r1, g1, b1, 255);
        team1Outline = outline;
        team1Name = GetName(team1NameSet, colour);
    } else if (team == 2) {
        teamColours[1] = C(r0, g0, b0, 255);
        teamColours[3] = C(r1, g1, b1, 255);
        team2Outline = outline;
        team2Name = GetName(team2NameSet, colour);
    }
}

}  // namespace Tamblo
