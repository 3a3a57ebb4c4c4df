// The colours the two sides pick on the set-up screens, and the random pick of
// a game that the connected controllers can play, which fills the session so
// that the game can start at once.
#pragma once

#include "brisvel/kernel/Types.h"

namespace Menu {

class Sound;

namespace Elements {

// 0 moves left (-1), any other value right (+1).
enum Direction : int { kDirectionLeft = 0, kDirectionRight = 1 };

// The Drossifax colours: six, each in two shades (red, green, blue).
extern const brisvel::u8 kDRXColors[6][2][3];

class ColorSelect {
public:
    void Init();
    void UpdateColor(int side, Direction direction, Sound* sound);
    void UpdateSet(Direction direction, Sound* sound, int side);
    void Store() const;
    int GetColorIndex(int side) const { return color[side & 1]; }
    int GetSet(int side) const { return set[side & 1]; }
    brisvel::Color32 GetColor(int side, int shade) const;
    brisvel::Color32 GetCreateArenaColor(int colour, int shade) const;
    int GetColorCount() const { return colorCount; }
    int GetWraps() const { return wraps; }

private:
    int colorCount = 0;
    int hiddenColor = 0;
    int setCount = 0;
    int color[2] = {0, 0};
    int set[2] = {0, 0};
    int wraps = 0;
};

// True when a game was chosen and prepared; false when no game can be played
// with the controllers present.
bool PickRandomGame();

}  // namespace Elements
}  // namespace Menu
