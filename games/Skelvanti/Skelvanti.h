// The Skelvanti module's entry points, reached through the game selector.
#pragma once

namespace brisvel {
class RenderScene;
}

namespace Skelvanti {
void Begin();
void End();
bool Update();
void Draw();
void LoadComplete();
void SystemPause(bool paused);
bool ShouldRedraw();
}  // namespace Skelvanti
