// The Cracktro module is not built yet: it starts, draws nothing and never asks to
// be left, and names no successor.
#include "modules/Cracktro/Cracktro.h"

namespace Cracktro {
void Begin() {}
void End() {}
bool Update() { return false; }
void Draw() {}
void LoadComplete() {}
}  // namespace Cracktro
