// The Drossifax module is not built yet: it starts, draws nothing and never asks to
// be left, and names no successor.
#include "games/Drossifax/Drossifax.h"

namespace Drossifax {
void Begin(Settings*) {}
void End() {}
bool Update() { return false; }
void Draw() {}
void SystemPause(bool) {}
}  // namespace Drossifax
