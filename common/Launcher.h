// The launcher: a text list of every module; confirming starts the chosen one.
#pragma once

namespace Launcher {

void Begin();
void End();
bool Update();
void Draw();
void setGame(int game);
int getGame();

}  // namespace Launcher
