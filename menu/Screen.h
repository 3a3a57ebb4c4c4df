// The common interface of the menu's screens. A screen never switches itself:
// its Update answers a result code and the manager alone changes screens.
#pragma once

class SpriteSheet;

namespace Menu {

class Sound;

// Screen ids (0 to 15) and the further result codes of a screen's Update.
enum ScreenId : int {
    kScreenQuote = 0,
    kScreenTitle = 1,
    kScreenSelectGame = 2,
    kScreenCarousel = 3,
    kScreenSettings = 4,
    kScreenTeams = 5,
    kScreenArena = 6,
    kScreenEditorList = 7,
    kScreenPlayers = 8,
    kScreenHowToPlay = 9,
    kScreenCalibrate = 10,
    kScreenCalibrateEditor = 11,
    kScreenCredits = 12,
    kScreenBackers = 13,
    kScreenDualshocks = 14,
    kScreenNoRumble = 15,
    kScreenCount = 16,
    kResultNone = 16,        // names no screen: stay
    kResultStay = 17,
    kResultBaseStay = 18,    // the base class's answer: stay
    kResultReenter = 19,     // fade out, Enter again, fade in
    kResultStartGame = 20,   // fade out and leave the menu for the chosen game
};

namespace Screen {

class Screen {
public:
    virtual ~Screen() = default;
    // Each time the screen becomes current, and at menu start for the start screen.
    virtual void Enter() {}
    // One frame of the screen's logic while it is fully visible; a result code.
    virtual int Update(float dt, Sound* sound);
    // Draws with the manager's cover level (0 visible, 1 covered) and the menu sheet.
    virtual void Draw(float fade, SpriteSheet* sheet);
};

}  // namespace Screen
}  // namespace Menu
