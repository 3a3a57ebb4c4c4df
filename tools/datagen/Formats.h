// Writers of the engine's file formats. Every layout is little-endian; offsets count
// from the first byte of the file (or of the decompressed buffer for .qztex).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Bytes.h"
#include "Image.h"

namespace datagen {

// The compressed data buffer: u32 uncompressed size, then one zlib stream.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& raw);

// A named rectangle of an atlas texture.
struct Section {
    std::string name;
    int x, y, width, height;
};

struct TextureParams {
    int format = 2;  // A8R8G8B8
    int filter = 1;  // linear
    int wrap = 0;    // clamp
    int mipLevels = 1;
};

// Appends a texture data block (header, image locator, sections sorted by name
// ignoring case, the image file) at the end of `out`, 4-byte aligned; its offsets
// count from the start of `out`. Returns the block's offset.
size_t AppendTextureData(Bytes& out, int width, int height, const TextureParams& p,
                         std::vector<Section> sections, const std::vector<uint8_t>& imageFile);

// .qztex: a compressed texture data block holding an uncompressed TGA.
std::vector<uint8_t> WriteQzTex(const Image& img, const TextureParams& p, const std::vector<Section>& sections);

struct SheetFrame {
    std::string name;
    int x, y, width, height, offsetX, offsetY;
};
std::vector<uint8_t> WriteSpriteSheet(const std::string& textureName, const std::vector<SheetFrame>& frames);

std::vector<uint8_t> WriteLocalisation(const std::vector<std::pair<std::string, std::string>>& entries);
std::vector<uint8_t> WriteNames(const std::vector<std::string>& names);
std::vector<uint8_t> WriteStringTable(std::vector<std::pair<std::string, std::string>> entries);

struct ShaderVariant {
    std::string name, vertexEntry, pixelEntry;
    int texCoords, colors, blendIndices, flag, pointLights, spotLights, dirLights;
};
struct ShaderSampler {
    std::string name, usage;
    int texMatrix;
};
std::vector<uint8_t> WriteShader(const std::string& source, const std::vector<ShaderVariant>& variants,
                                 const std::vector<ShaderSampler>& samplers);

// package.toc over the given files (paths relative to the data folder, '/'-separated).
std::vector<uint8_t> WritePackageToc(const std::vector<std::string>& files);

// Case-insensitive ASCII comparison (as the engine's name lookups compare).
int CompareNoCase(const std::string& a, const std::string& b);

}  // namespace datagen
