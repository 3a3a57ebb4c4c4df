// Writes ".qzshader" files in memory for the shader and material tests: a
// 28-byte header, 120-byte variant records, 65-byte sampler records and the
// source text, laid out as the data generator lays them out. Tests then bend
// single fields to make malformed files.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace shaderfile {

struct Variant {
    std::string name;
    std::string vertexEntry;
    std::string pixelEntry;
    int texCoords = 1;
    int colors = 1;
    int indices = 0;
    int flag = 0;
    int pointLights = 0, spotLights = 0, dirLights = 0;
};

struct Sampler {
    std::string name;
    std::string usage;
    int texMatrix = -1;
};

struct File {
    std::vector<uint8_t> bytes;
    size_t variantAt = 0;  // offset of the first variant record
    size_t samplerAt = 0;  // offset of the first sampler record
    size_t sourceAt = 0;   // offset of the source text
    size_t sourceLength = 0;

    uint8_t* variant(size_t i) { return bytes.data() + variantAt + 120 * i; }
    uint8_t* sampler(size_t i) { return bytes.data() + samplerAt + 65 * i; }
    void putU32(size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + size_t(k)] = uint8_t(v >> (8 * k));
    }
    uint32_t u32At(size_t at) const {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    }
};

inline void PutName(std::vector<uint8_t>& b, const std::string& s, size_t size) {
    for (size_t i = 0; i < size; ++i) b.push_back(i < s.size() ? uint8_t(s[i]) : 0);
}

// The file; `gap` bytes of zeros between the header and the variant records
// (to place the records at an odd offset).
inline File Write(const std::string& source, const std::vector<Variant>& variants,
                  const std::vector<Sampler>& samplers, size_t gap = 0) {
    File f;
    std::vector<uint8_t>& b = f.bytes;
    f.variantAt = 28 + gap;
    f.samplerAt = f.variantAt + 120 * variants.size();
    f.sourceAt = f.samplerAt + 65 * samplers.size();
    f.sourceLength = source.size();
    b.resize(28 + gap, 0);
    std::memcpy(b.data(), "QZSH", 4);
    f.putU32(4, 9);
    f.putU32(12, uint32_t(f.variantAt));
    f.putU32(16, uint32_t(variants.size()));
    f.putU32(20, samplers.empty() ? 0 : uint32_t(f.samplerAt));
    f.putU32(24, uint32_t(samplers.size()));
    for (const Variant& v : variants) {
        PutName(b, v.name, 32);
        size_t at = b.size();
        b.resize(at + 8);
        f.putU32(at, uint32_t(f.sourceAt));
        f.putU32(at + 4, uint32_t(source.size()));
        PutName(b, v.vertexEntry, 40);
        PutName(b, v.pixelEntry, 32);
        for (int x : {v.texCoords, v.colors, v.indices, v.flag, v.pointLights, v.spotLights, v.dirLights, 0})
            b.push_back(uint8_t(int8_t(x)));
    }
    for (const Sampler& s : samplers) {
        PutName(b, s.name, 32);
        PutName(b, s.usage, 32);
        b.push_back(uint8_t(int8_t(s.texMatrix)));
    }
    b.insert(b.end(), source.begin(), source.end());
    b.push_back(0);
    while (b.size() % 4) b.push_back(0);
    f.putU32(8, uint32_t(b.size()));
    return f;
}

}  // namespace shaderfile
