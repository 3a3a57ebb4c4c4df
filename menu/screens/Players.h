// The player and character set-up screen: a box per player in which they
// choose a character and, in Drossifax, a technique and a number of jumps, or
// in Skelvanti a luck value; once every player is ready the choices go to the
// session and the menu moves on.
#pragma once

#include <memory>

#include "common/Session.h"
#include "SelectGame.h"
#include "menu/Screen.h"
#include "menu/elements/ColorSelect.h"
#include "menu/elements/Elements.h"

namespace Menu {
namespace Players {

// The characters of the chosen game: Skelvanti 8, Tamblo 3, Drossifax 4; any
// other game is fatal ("Invalid game").
int NumCharacters();

class Box {
public:
    enum State : int { kCharacter = 0, kTechnique = 1, kJumps = 2, kReady = 3 };
    enum { kAnimationCount = 13 };

    Box();
    void Setup(int character, int controllerNumber, int jumps, int luck);
    // 1 when the player backs out of the screen, else 0.
    int Update(float dt, int characters, Common::Session::Player player, Sound* sound,
               Elements::ColorSelect* colors);
    void Draw(SpriteSheet* menuSheet, SpriteSheet* playerSheet, int place, int x, int y,
              Elements::ColorSelect* colors) const;
    int GetSelected() const { return selected; }
    int GetMove() const { return technique; }
    bool GetReady() const { return state == kReady; }
    int GetJumps() const { return jumps; }
    int GetLuck() const { return luck; }
    int GetState() const { return state; }
    bool GetHiddenUnlocked() const { return hiddenUnlocked; }
    float _GetJuice(int i) const;
    // Whether a state applies to the game and character.
    static bool _StateValid(int state, Main::SelectGame::Game game, bool randomCharacter);

private:
    int NextState(int from, int direction) const;

    int selected = 0, shown = 0;
    int technique = 0, shownTechnique = 0;
    int jumps = 7;
    float flip = 0.0f;
    float circlePhase = 0.0f;
    int state = kCharacter;
    float leftKick = 0.0f, rightKick = 0.0f, readyBurst = 0.0f;
    float idlePhase = 0.0f, spinPhase = 0.0f, textPhase = 0.0f, ringPhase = 0.0f;
    float excitement = 0.0f;
    int textLine = 0;
    bool hiddenUnlocked = false;
    int wraps = 0;
    int luck = 0;
    std::unique_ptr<Elements::Animation> animations[kAnimationCount];
    int controllerNumber = -1;
};

class Screen : public Menu::Screen::Screen {
public:
    Screen();
    ~Screen() override;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    void Enter() override;
    int Update(float dt, Sound* sound) override;
    void Draw(float fade, SpriteSheet* sheet) override;

    int GetBoxCount() const { return boxCount; }
    const Box& GetBox(int i) const { return boxes[i]; }
    int GetPlayerIndex(int i) const { return playerIndex[i]; }
    float GetReadyTimer() const { return readyTimer; }

private:
    SpriteSheet* sheet = nullptr;
    int boxCount = 0;
    Box boxes[4];
    int playerIndex[4] = {};
    float readyTimer = 1.0f;
    Elements::ColorSelect colors;
    float hintPhase = 0.0f;
    bool hintWanted = false, hintShown = false;
    float hintBlend = 0.0f;
};

}  // namespace Players
}  // namespace Menu
