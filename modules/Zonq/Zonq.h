// The Zonq module's entry points, reached through the game selector.
#pragma once

namespace brisvel {
class RenderScene;
}

namespace Zonq {
void Begin();
void End();
bool Update();
void Draw();
void LoadComplete();
void SystemPause(bool paused);
const char* ShaderPath();
void SetShaderParams(brisvel::RenderScene* scene);
}  // namespace Zonq
