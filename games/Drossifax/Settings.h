// The match settings, the team colours and the module state other parts read.
#pragma once

#include "brisvel/kernel/Types.h"

class SpriteSheet;
namespace brisvel {
class Material;
}

namespace Drossifax {

struct Settings {
    brisvel::i32 arena = 3;
    brisvel::i32 character[4] = {2, 1, -1, -1};  // -1: slot empty
    brisvel::u8 rerollArena = 0;
    brisvel::u8 rerollCharacter[4] = {0, 0, 0, 0};
    brisvel::i32 controller[4] = {0, 0, 0, 0};
    brisvel::i32 special[4] = {0, 0, 0, 0};
    brisvel::i32 maxJumps[4] = {8, 8, 8, 8};
    brisvel::i32 goalValue1v1 = 1, ringOutPenalty1v1 = 1, scoreLimit1v1 = 3, duration1v1 = 3;
    brisvel::i32 goalValue2v2 = 2, ringOutPenalty2v2 = 1, scoreLimit2v2 = 5, duration2v2 = 3;
};

extern Settings CurrentSettings;
extern int ScreenView[4];  // left, top, right, bottom of the visible world
extern SpriteSheet* DRXSpriteSheet;
extern SpriteSheet* DRXSpriteSheet2;
extern brisvel::Material* DRXSpriteSheetWhiteMaterial;
// The same flash for frames of the second sheet, drawn from that sheet's own texture.
extern brisvel::Material* DRXSpriteSheet2WhiteMaterial;

namespace Constants {
struct Blend {
    brisvel::Color32 main, shade;
};
extern const Blend PlayerBlend[6];
// Entry s + 1 is the PlayerBlend entry of slot s.
extern int BlendIndex[5];
}  // namespace Constants

// The colour of slot s in shade 0 (main) or 1.
brisvel::Color32 SlotBlend(int slot, int shade);

// More than two slots of the match settings hold a fighter: two against two.
bool TwoAgainstTwo();

}  // namespace Drossifax
