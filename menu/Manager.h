// The menu's screen manager: owns every screen for as long as the menu runs,
// runs one at a time, fades between them through the shared loading screen,
// swaps the sprite sheet for the screens that have one of their own, chooses
// the music for the current screen and tints the loading screen in the colour
// of the chosen game.
#pragma once

#include "menu/MenuSound.h"
#include "menu/Screen.h"

class SpriteSheet;

namespace Menu {

class Manager {
public:
    Manager();
    virtual ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // One frame; true when the menu is to be left.
    virtual bool Update(float dt);
    virtual void Draw();

    // The sheet a screen draws with.
    static const char* SheetPath(int screen);
    // The music of a screen while the given game is chosen.
    static Music MusicFor(int screen, int game);
    // The screen the menu opens on for a start screen, game and random-game flag.
    static int StartScreenFor(int start, int game, bool randomGame);

    int GetCurrent() const { return current; }
    int GetTarget() const { return target; }
    float GetFade() const { return fade; }
    bool SwapsSheet() const { return swapSheet; }
    Sound* GetSound() { return sound; }
    SpriteSheet* GetSheet() { return sheet; }
    // The file the current sheet was loaded from.
    const char* GetSheetPath() const { return sheetPath; }
    Screen::Screen* GetScreen(int id) { return id >= 0 && id < kScreenCount ? screens[id] : nullptr; }
    // Puts another screen in a slot and hands back the one it held (tools and tests).
    Screen::Screen* ReplaceScreen(int id, Screen::Screen* screen);

private:
    void SwitchSheet(int screen);

    SpriteSheet* sheet = nullptr;
    int current = 0;
    int target = 0;
    Screen::Screen* screens[kScreenCount] = {};
    float fade = 1.0f;
    Sound* sound = nullptr;
    bool swapSheet = false;
    const char* sheetPath = nullptr;
};

}  // namespace Menu
