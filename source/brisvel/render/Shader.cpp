#include "brisvel/render/Shader.h"

#include <cstdlib>
#include <cstring>

#include "brisvel/memory/Memory.h"
#include "brisvel/util/String.h"

namespace brisvel {

ShaderSampler::ShaderSampler() {
    name[0] = '\0';
    usage[0] = '\0';
}

void ShaderSampler::initFromData(const u8* record) {
    // Names of the record are copied within their 32 bytes whatever their end.
    char text[33];
    std::memcpy(text, record, 32);
    text[32] = '\0';
    String_MustCopy(name, text, sizeof name);
    std::memcpy(text, record + 32, 32);
    text[32] = '\0';
    String_MustCopy(usage, text, sizeof usage);
    texCoordMatrixIndex = i32(i8(record[64]));
    sceneTextureIndex = -1;
    shadowIndex = -1;
    if (String_AreEqualWithin(usage, "scene", 5)) sceneTextureIndex = std::atoi(usage + 5);
    else if (String_AreEqualWithin(usage, "shadow", 6)) shadowIndex = std::atoi(usage + 6);
}

void ShaderVariant::initFromData(const ShaderVariantData* record) {
    char text[33];
    std::memcpy(text, record->name, 32);
    text[32] = '\0';
    String_Copy(name, text, sizeof name);
    numTexCoords = record->numTexCoords;
    numColors = record->numColors;
    numIndices = record->numIndices;
    flag = record->flag != 0;
    maxPointLights = record->maxPointLights;
    maxSpotLights = record->maxSpotLights;
    maxDirectionalLights = record->maxDirectionalLights;
}

ShaderBinding::ShaderBinding(ShaderVariant* v) : variant(v) {
    ShaderResource* shader = v ? v->getShader() : nullptr;
    numLocations = shader ? shader->getNumSamplers() : 0;
    if (numLocations > 0) {
        locations = static_cast<i32*>(Memory_Alloc(sizeof(i32) * size_t(numLocations), __FILE__, __LINE__));
        for (i32 i = 0; i < numLocations; ++i) locations[i] = -1;
    }
}

ShaderBinding::~ShaderBinding() { Memory_Free(locations); }

ShaderResource::~ShaderResource() {
    for (ShaderVariant* v : variants) delete v;
    delete[] samplers;
}

void ShaderResource::allocateSamplers(int n) {
    delete[] samplers;
    samplers = nullptr;
    numSamplers = 0;
    if (n > 0) {
        samplers = new ShaderSampler[size_t(n)];
        numSamplers = n;
    }
}

const ShaderSampler* ShaderResource::getSamplerForUsage(const char* usage) const {
    int i = getSamplerIndexForUsage(usage);
    return i < 0 ? nullptr : &samplers[i];
}

int ShaderResource::getSamplerIndexForUsage(const char* usage) const {
    for (i32 i = 0; i < numSamplers; ++i)
        if (String_AreEqual(samplers[i].usage, usage)) return i;
    return -1;
}

}  // namespace brisvel
