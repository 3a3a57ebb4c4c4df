#include "Launcher.h"

namespace Launcher {

namespace {
int selectedGame = 1;
int buttonDelay = 0;
bool shouldExit = false;
}  // namespace

void Begin() {
    shouldExit = false;
    selectedGame = 1;
    buttonDelay = 10;
}

void End() {}

bool Update() {
    if (buttonDelay > 0) {
        --buttonDelay;
        return shouldExit;
    }
    return shouldExit;
}

void Draw() {}

void setGame(int game) {
    while (game < 0) game += 10;
    while (game > 9) game -= 10;
    selectedGame = game;
}

int getGame() { return selectedGame; }

}  // namespace Launcher
