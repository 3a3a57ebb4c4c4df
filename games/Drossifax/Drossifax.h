// The Drossifax module's entry points, reached through the game selector.
#pragma once

namespace brisvel {
class RenderScene;
}

namespace Drossifax {
struct Settings;

void Begin(Settings* settings);
void End();
bool Update();
void Draw();
void SystemPause(bool paused);
// True while a pop-up is open or the system has paused the module.
bool IsPaused();
}  // namespace Drossifax
