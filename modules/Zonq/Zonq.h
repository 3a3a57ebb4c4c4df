// The Zonq module's entry points, reached through the game selector.
#pragma once

namespace brisvel {
class RenderScene;
}

namespace Zonq {

class ModuleState;

void Begin();
void End();
bool Update();
void Draw();
void LoadComplete();
void SystemPause(bool paused);
const char* ShaderPath();
void SetShaderParams(brisvel::RenderScene* scene);

// The module's run: its play state and fixed-step clock (tools and tests).
ModuleState& GetModuleState();

}  // namespace Zonq
