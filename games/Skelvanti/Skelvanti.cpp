// The Skelvanti module is not built yet: it starts, draws nothing and never asks to
// be left, and names no successor.
#include "games/Skelvanti/Skelvanti.h"

namespace Skelvanti {
void Begin() {}
void End() {}
bool Update() { return false; }
void Draw() {}
void LoadComplete() {}
void SystemPause(bool) {}
bool ShouldRedraw() { return true; }
}  // namespace Skelvanti
