// Placeholder input module: replaced by the SDL input module.
#include "brisvel/input/Input.h"
#include "brisvel/kernel/Event.h"

namespace brisvel {

void Input_Begin(const KernelConfig&) {}
void Input_End() {}
void Input_Update() {}
void Event_ProcessEvents() {}

}  // namespace brisvel
