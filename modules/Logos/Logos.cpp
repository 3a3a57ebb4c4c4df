// The Logos module is not built yet: it starts, draws nothing and never asks to
// be left, and names no successor.
#include "modules/Logos/Logos.h"

namespace Logos {
void Begin() {}
void End() {}
bool Update() { return false; }
void Draw() {}
void LoadComplete() {}
}  // namespace Logos
