/*
 * Finds a generated sprite record by name with a linear search over all records, returning the
 * first whose first frame is named after it, or null.
 */
#include "games/Drossifax/SpriteLookup.h"

#include <cstring>

#include "DrxSprites.h"

namespace Drossifax {

const SpriteInfo* FindSprite(const char* name) {
    if (!name) return nullptr;
    const size_t n = std::strlen(name);
    // A record's frames are named NAME_0, NAME_1, ...
    for (int i = 0; i < Sprites::SpriteInfoCount; ++i) {
        const SpriteInfo* s = Sprites::SpriteInfoEntries[i];
        const char* first = s->frameNames[0];
        // The first frame must be exactly the name plus "_0". "sPulse" matches "sPulse_0" but
        // neither "sPulse_10" nor "sPulseBig_0".
        if (first && std::strncmp(first, name, n) == 0 && first[n] == '_' && first[n + 1] == '0' && first[n + 2] == 0)
            return s;
    }
    return nullptr;
}

}  // namespace Drossifax
