// Placeholder until the sound layer lands.
#include "SoundDuck.h"

namespace Common {
namespace Sound {
void DuckVolume(bool) {}
}
}  // namespace Common
