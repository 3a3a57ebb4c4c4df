// The front-end menu's module entry points, reached through the game selector,
// and the module-wide state every screen reads: the chosen game, the screen on
// which the menu opens, the two menu fonts, each game's colour and title.
#pragma once

#include "SelectGame.h"
#include "brisvel/kernel/Types.h"

namespace brisvel {
class FontResource;
}

namespace Menu {

class Manager;

// The screen on which the menu opens next. Any other value behaves as 1.
enum StartScreen : brisvel::i32 {
    kStartQuote = 0,
    kStartGameSelection = 1,
    kStartGamePage = 2,
    kStartPlayerSelection = 3,  // arena selection for Tamblo
};

void Begin();
void End();
bool Update();
void Draw();
void SafeAreaUpdate();

void SetStartScreen(StartScreen screen);
StartScreen GetStartScreen();

Main::SelectGame::Game GetGame();
// Also names the game as the next module, so that leaving the menu starts it.
void SetGame(Main::SelectGame::Game game);

// The four main games' colours and titles; any other game is fatal.
brisvel::RealColor GetGameColor(Main::SelectGame::Game game);
const char* GetGameName(Main::SelectGame::Game game);
// GetGameColor as an opaque 32-bit colour, channels x 255 limited to 0..255.
brisvel::Color32 GetGameColor32(Main::SelectGame::Game game);
// The colour a game's screens are filled with: its own for one of the four
// main games, else white.
brisvel::RealColor GetScreenColor(Main::SelectGame::Game game);

brisvel::FontResource* GetFont();
brisvel::FontResource* GetBoldFont();

// The running manager; null outside Begin .. End (tools and tests).
Manager* GetManager();
// Back to the state of a fresh program run (tests).
void ResetModule();

}  // namespace Menu
