// The Logos module's entry points, reached through the game selector.
#pragma once

namespace brisvel {
class RenderScene;
}

namespace Logos {
void Begin();
void End();
bool Update();
void Draw();
void LoadComplete();
}  // namespace Logos
