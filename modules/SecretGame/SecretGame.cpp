// The SecretGame module is not built yet: it starts, draws nothing and never asks to
// be left, and names no successor.
#include "modules/SecretGame/SecretGame.h"

namespace SecretGame {
void Begin() {}
void End() {}
bool Update() { return false; }
void Draw() {}
void SystemPause(bool) {}
const char* ShaderPath() { return nullptr; }
void SetShaderParams(brisvel::RenderScene*) {}
}  // namespace SecretGame
