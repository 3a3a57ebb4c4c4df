// The Tamblo module's entry points, reached through the game selector.
#pragma once

namespace brisvel {
class RenderScene;
}

namespace Tamblo {

class TambloGame;

void Begin();
void End();
bool Update();
void Draw();
void SystemPause(bool paused);
void SafeAreaUpdate();

// The running game object, or null (tests and tools).
TambloGame* GetGame();

}  // namespace Tamblo
