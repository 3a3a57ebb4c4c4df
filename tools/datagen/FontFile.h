// .qzfnt fonts: every requested size of one typeface, rendered with FreeType into
// one glyph page.
#pragma once

#include <cstdint>
#include <vector>

#include "Faces.h"
#include "Manifest.h"

namespace datagen {

// The characters every font carries: printable ASCII, Latin-1 and common typography.
std::vector<uint32_t> FontCharacters();

std::vector<uint8_t> WriteFont(const FontSpec& spec, Faces& faces);

}  // namespace datagen
