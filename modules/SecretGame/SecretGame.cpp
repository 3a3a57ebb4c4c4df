// The SecretGame module is not built yet: it starts, draws nothing and never asks to
// be left, and names no successor. Its frame is presented through its bloom shader,
// whose glow timer stays at 0 until the game exists.
#include "modules/SecretGame/SecretGame.h"

#include "brisvel/math/Vector.h"
#include "brisvel/render/RenderScene.h"

namespace SecretGame {
void Begin() {}
void End() {}
bool Update() { return false; }
void Draw() {}
void SystemPause(bool) {}
const char* ShaderPath() { return "Shaders/bloom.qzshader"; }
void SetShaderParams(brisvel::RenderScene* scene) {
    if (scene) scene->setShaderVector("time", brisvel::Vector4(0.0f, 0.0f, 0.0f, 0.0f));
}
}  // namespace SecretGame
