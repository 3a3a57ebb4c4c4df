// The Zonq module is not built yet: it starts, draws nothing and never asks to
// be left, and names no successor.
#include "modules/Zonq/Zonq.h"

namespace Zonq {
void Begin() {}
void End() {}
bool Update() { return false; }
void Draw() {}
void LoadComplete() {}
void SystemPause(bool) {}
const char* ShaderPath() { return nullptr; }
void SetShaderParams(brisvel::RenderScene*) {}
}  // namespace Zonq
