// Display modes of the main display.
#pragma once

namespace brisvel {

// Restores the desktop display mode when a full-screen mode was set.
void Display_ExitModeOfMainDisplay();

}  // namespace brisvel
