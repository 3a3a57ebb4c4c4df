// The game selection screen: the four games and, below them, the extras (a
// random game, the options, the backers, the credits), with each game's
// screenshots and two hidden button sequences that start the hidden games.
#pragma once

#include "menu/Screen.h"

namespace Menu {
namespace Elements {
class Animation;
}

namespace SelectGame {

enum ItemID : int {
    kItemDrossifax = 0,
    kItemPennet = 1,
    kItemSkelvanti = 2,
    kItemTamblo = 3,
    kItemRandomGame = 4,
    kItemOptions = 5,
    kItemBackers = 6,
    kItemCredits = 7,
    kItemCount = 8,
};

enum { kSequenceLength = 9 };
extern const int _trelkaSequence[kSequenceLength];
extern const int _vombruSequence[kSequenceLength];

// The title text of an item (mainLine) or the small line above it (null when
// it has none); any other item is fatal.
const char* _GetText(int item, bool mainLine);

class Screen : public Menu::Screen::Screen {
public:
    Screen();
    ~Screen() override;
    void Enter() override;
    int Update(float dt, Sound* sound) override;
    void Draw(float fade, SpriteSheet* sheet) override;

    int GetCursor() const { return cursor; }
    float GetExtrasSlide() const { return extrasSlide; }
    int GetTrelkaProgress() const { return trelkaProgress; }
    int GetVombruProgress() const { return vombruProgress; }
    bool SecretStarted() const { return secretStarted; }
    float GetSecretGame() const { return secretGame; }
    float GetShake() const { return shake; }
    int GetShot() const { return shot; }

private:
    struct Pan {
        float startX = 0.0f, startY = 0.0f, endX = 0.0f, endY = 0.0f;
    };
    // Steps one hidden sequence's counter; true when the whole sequence was entered.
    static bool StepSequence(const int* sequence, int* progress);
    void DrawShot(SpriteSheet* menuSheet, const char* prefix, int number, const Pan& pan, float p, float alpha,
                  float x, float y);
    void _DrawExtrasBox(float fade, SpriteSheet* menuSheet, float o);

    SpriteSheet* sheet;
    Elements::Animation* animations[5];
    int cursor = 0;
    float extrasSlide = 0.0f;
    float phases[2] = {0.0f, 0.0f};
    int trelkaProgress = -1;
    int vombruProgress = -1;
    bool secretStarted = false;
    float secretFade = 0.0f;
    float secretGame = 0.0f;
    float shotPhase = 1.0f;
    Pan pan;
    int shot = 0;
    Pan previousPan;
    int previousShot = 0;
    float explain = 0.0f;
    float shake = 0.0f;
};

}  // namespace SelectGame
}  // namespace Menu
