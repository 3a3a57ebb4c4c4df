// The Menu module's entry points, reached through the game selector.
#pragma once

namespace brisvel {
class RenderScene;
}

namespace Menu {
enum StartScreen { kStartQuote = 0, kStartGameSelection = 1, kStartGamePage = 2, kStartPlayerSelection = 3 };

void Begin();
void End();
bool Update();
void Draw();
void SafeAreaUpdate();
void SetStartScreen(StartScreen screen);
StartScreen GetStartScreen();
}  // namespace Menu
