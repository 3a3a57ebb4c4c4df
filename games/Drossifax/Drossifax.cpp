// The Drossifax module: its object framework, sprite tables, draw manager and
// particles are in place; the match flow is not wired to the selector yet, so the
// module starts, draws nothing and never asks to be left.
#include "games/Drossifax/Drossifax.h"
#include "games/Drossifax/Module.h"

namespace Drossifax {
SpriteSheet* DRXSpriteSheet = nullptr;
SpriteSheet* DRXSpriteSheet2 = nullptr;
namespace {
bool systemPause = false;
}
void Begin(Settings*) { systemPause = false; }
void End() {}
bool Update() { return false; }
void Draw() {}
void SystemPause(bool paused) { systemPause = paused; }
bool IsPaused() { return systemPause; }
}  // namespace Drossifax
