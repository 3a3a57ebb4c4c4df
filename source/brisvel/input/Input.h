// The input module: SDL's event queue, the gamepad slots, mouse state.
#pragma once

#include "brisvel/kernel/Kernel.h"

namespace brisvel {

void Input_Begin(const KernelConfig& config);
void Input_End();
void Input_Update();

}  // namespace brisvel
