// The Tamblo module's entry points, reached through the game selector.
#pragma once

namespace brisvel {
class RenderScene;
}

namespace Tamblo {
void Begin();
void End();
bool Update();
void Draw();
void SystemPause(bool paused);
void SafeAreaUpdate();
}  // namespace Tamblo
