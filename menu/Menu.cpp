// The Menu module is not built yet: it starts, draws nothing and never asks to
// be left, and names no successor.
#include "menu/Menu.h"

namespace Menu {
namespace {
StartScreen sStartScreen = kStartQuote;
}

void Begin() {}
void End() {}
bool Update() { return false; }
void Draw() {}
void SafeAreaUpdate() {}
void SetStartScreen(StartScreen screen) { sStartScreen = screen; }
StartScreen GetStartScreen() { return sStartScreen; }
}  // namespace Menu
