// Paints a picture from its manifest operations (shapes with smooth edges, and text
// set with FreeType).
#pragma once

#include "Faces.h"
#include "Image.h"
#include "Manifest.h"

namespace datagen {

Canvas Paint(const PictureSpec& spec, Faces& faces);

// Parses "#RRGGBB" or "#RRGGBBAA".
Rgba ParseColor(const Line& at, const std::string& s);

}  // namespace datagen
