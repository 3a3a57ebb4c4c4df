// The Pennet module is not built yet: it starts, draws nothing and never asks to
// be left, and names no successor.
#include "games/Pennet/Pennet.h"

namespace Pennet {
void Begin() {}
void End() {}
bool Update() { return false; }
void Draw() {}
void LoadComplete() {}
void SystemPause(bool) {}
}  // namespace Pennet
