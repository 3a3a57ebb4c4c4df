// Pictures on their way into device textures: a plain pixel view of what a
// texture is made from (the layout of the engine's images: rows top first,
// colour formats 0 grey [+ alpha], 1 5:6:5, 2 bytes B, G, R, A), and the
// decoders of the image files that texture data and texture files carry.
#pragma once

#include "brisvel/kernel/Types.h"

namespace brisvel {

struct TextureImage {
    u8* pixels = nullptr;  // rows top first, width * bytesPerPixel bytes each
    i32 bytesPerPixel = 0;
    i32 width = 0;
    i32 height = 0;
    bool hasAlpha = false;
    i32 colorFormat = -1;  // 0 grey (+ alpha), 1 5:6:5, 2 B, G, R, A
    bool owned = false;    // the pixels were allocated by a decoder
};

// Decodes a TGA file, plain or run-length encoded, top row first: true colour
// (24 or 32 bits) into colour format 2, with alpha when the descriptor has
// alpha bits (else alpha 255); grey (8 bits, or 16 with alpha) into colour
// format 0. Colour-mapped files, other types and depths, sizes beyond
// kTextureMaxSize and files that do not hold every pixel they announce are
// refused. False (with a log line) on any failure; *out is then empty.
bool Texture_DecodeTGA(const void* bytes, unsigned size, TextureImage* out);
// Decodes a PNG or JPG file into colour format 2 (alpha from the file); sizes
// beyond kTextureMaxSize are refused before decoding.
bool Texture_DecodePNGOrJPG(const void* bytes, unsigned size, TextureImage* out);
// Decodes an image file of any of those kinds, told apart by their contents
// (PNG and JPG by their signatures, TGA otherwise).
bool Texture_DecodeImageFile(const void* bytes, unsigned size, TextureImage* out);
// Frees the pixels of a decoded picture and empties it.
void Texture_FreeImage(TextureImage* image);

}  // namespace brisvel
