// Placeholder display module: replaced by the SDL display modes.
#include "brisvel/window/Display.h"

namespace brisvel {

void Display_ExitModeOfMainDisplay() {}

}  // namespace brisvel
