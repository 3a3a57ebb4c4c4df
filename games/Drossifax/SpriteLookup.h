// Finds a sprite record by its name among the generated records, for sprites that
// another block of the art provides (none while that art is missing: drawing a
// missing sprite draws nothing).
#pragma once

#include "games/Drossifax/SpriteInfo.h"

namespace Drossifax {

const SpriteInfo* FindSprite(const char* name);

}  // namespace Drossifax
