// The SecretGame module's entry points, reached through the game selector.
#pragma once

namespace brisvel {
class RenderScene;
}

namespace SecretGame {
void Begin();
void End();
bool Update();
void Draw();
void SystemPause(bool paused);
const char* ShaderPath();
void SetShaderParams(brisvel::RenderScene* scene);
}  // namespace SecretGame
