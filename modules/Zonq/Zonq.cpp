// The Zonq module's entry points. The game itself and its fixed-step clock live
// in ModuleState and PlayState; these functions connect them to the shared
// frame clock, input, sound and loading screen, and to the renderer, and stay
// inert until those services are part of the program.
#include "modules/Zonq/Zonq.h"

namespace Zonq {
void Begin() {}
void End() {}
bool Update() { return false; }
void Draw() {}
void LoadComplete() {}
void SystemPause(bool) {}
const char* ShaderPath() { return "Shaders/zonq.qzshader"; }
void SetShaderParams(brisvel::RenderScene*) {}
}  // namespace Zonq
