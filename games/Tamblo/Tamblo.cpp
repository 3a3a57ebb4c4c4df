// The Tamblo module is not built yet: it starts, draws nothing and never asks to
// be left, and names no successor.
#include "games/Tamblo/Tamblo.h"

namespace Tamblo {
void Begin() {}
void End() {}
bool Update() { return false; }
void Draw() {}
void SystemPause(bool) {}
void SafeAreaUpdate() {}
}  // namespace Tamblo
