// Ducking of the sound volume while the program is paused by the system.
#pragma once

namespace Common {
namespace Sound {
void DuckVolume(bool duck);
}
}  // namespace Common
