// The Cracktro module's entry points, reached through the game selector.
#pragma once

namespace brisvel {
class RenderScene;
}

namespace Cracktro {
void Begin();
void End();
bool Update();
void Draw();
void LoadComplete();
}  // namespace Cracktro
