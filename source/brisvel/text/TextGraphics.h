// The render services that fonts and text build on, in one narrow place: the
// texture of a glyph page (made from the texture data block embedded in the
// font file), the page's material and whether it is ready to draw.
#pragma once

#include "brisvel/kernel/Types.h"

namespace brisvel {

class Material;
class Texture;

// The texture module's own checks of the texture data block at `offset` within
// the `size` bytes from `base` (beyond the offsets and counts the font reader
// checks itself). False and the reason when the texture would be refused.
bool TextGraphics_CheckTexture(const u8* base, u32 size, u32 offset, const char** reason);

// A texture on the texture data block at `offset` within the `size` bytes from
// `base` (its own offsets count from `base`). Returns a new reference: the
// invalid texture when no texture could be made from the data, null only when
// there is not even that.
Texture* TextGraphics_CreateTexture(const u8* base, u32 size, u32 offset);

// The material a glyph page draws with: the engine's texture shader with the
// texture in its "color" slot, blend mode 1, no face culling. A new reference.
Material* TextGraphics_CreatePageMaterial(Texture* texture);

// True when the material's shader and textures are loaded.
bool TextGraphics_IsMaterialLoaded(Material* material);

}  // namespace brisvel
