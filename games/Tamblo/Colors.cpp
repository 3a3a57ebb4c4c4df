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

brisvel::Color32 GetColor(int colour, int shade) {
    if (colour < 0 || colour >= kColorCount) colour = 0;
    if (shade < 0 || shade > 1) shade = 0;
    const int* c = kColors[colour][shade];
    return brisvel::Color32_Make(brisvel::u8(c[0]), brisvel::u8(c[1]), brisvel::u8(c[2]), 255);
}

const char* GetName(int set, int colour) {
    if (set < 0 || set >= kNameSetCount) set = 0;
    if (colour < 0 || colour >= kColorCount) colour = 0;
    return namesArray[set * kColorCount + colour];
}

}  // namespace Tamblo
