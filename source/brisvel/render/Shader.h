// Shader resources, their variants, samplers and bindings. A shader holds one
// compiled variant per vertex layout it serves and a list of samplers that
// material slots match by usage; each variant owns one binding that records at
// which hardware sampler each of the shader's samplers lives. The platform half
// (render/dx9/ShaderDX9.h) compiles the variants.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/ReferencedObject.h"
#include "brisvel/kernel/Types.h"

namespace brisvel {

class ShaderResource;
class ShaderBinding;
class VertexDeclaration;
class Material;

// A sampler record of a shader file (65 bytes, packed): name, usage, matrix index.
struct ShaderSampler {
    char name[32];   // the sampler's name in the shader source
    char usage[32];  // what material slots match ("color", "sceneN", "shadowN")
    i32 texCoordMatrixIndex = -1;
    i32 sceneTextureIndex = -1;
    i32 shadowIndex = -1;

    ShaderSampler();
    void initFromData(const u8* record);
};

// A variant record of a shader file (120 bytes).
struct ShaderVariantData {
    char name[32];
    u32 sourceOffset;
    u32 sourceLength;
    char vertexEntry[40];
    char pixelEntry[32];
    i8 numTexCoords;
    i8 numColors;
    i8 numIndices;
    u8 flag;
    i8 maxPointLights;
    i8 maxSpotLights;
    i8 maxDirectionalLights;
    u8 padding;
};
static_assert(sizeof(ShaderVariantData) == 120, "variant records are 120 bytes");

class ShaderVariant {
public:
    virtual ~ShaderVariant() = default;

    // Builds the platform variant (compiles it); null when it cannot be made.
    static ShaderVariant* CreateFromData(ShaderResource* shader, unsigned key, const ShaderVariantData* record,
                                         const unsigned char* base);
    void initFromData(const ShaderVariantData* record);

    // The variant's binding (one per variant, whatever the declaration).
    ShaderBinding* getBinding(VertexDeclaration* declaration, const Material* material);
    ShaderBinding* preBind(VertexDeclaration* declaration, const Material* material) {
        return getBinding(declaration, material);
    }

    ShaderResource* getShader() const { return shader; }
    u32 getKey() const { return key; }
    const char* getName() const { return name; }

    ShaderResource* shader = nullptr;  // not counted: the resource owns its variants
    u32 key = 0;
    char name[32] = {};
    i32 numTexCoords = 0;
    i32 numColors = 0;
    i32 numIndices = 0;
    bool flag = false;
    i32 maxPointLights = 0;
    i32 maxSpotLights = 0;
    i32 maxDirectionalLights = 0;
};

class ShaderBinding {
public:
    explicit ShaderBinding(ShaderVariant* variant);
    virtual ~ShaderBinding();
    ShaderBinding(const ShaderBinding&) = delete;
    ShaderBinding& operator=(const ShaderBinding&) = delete;

    ShaderVariant* getVariant() const { return variant; }
    // The hardware sampler of the shader's sampler s, or -1.
    int getSamplerLocation(int s) const { return s >= 0 && s < numLocations ? locations[s] : -1; }

    ShaderVariant* variant;
    i32* locations = nullptr;
    i32 numLocations = 0;
};

// A shader file's contents. (Loading from ".qzshader" files and the shader key
// registry come with the resource system.)
class ShaderResource : public ReferencedObject {
public:
    ShaderResource() = default;
    ~ShaderResource() override;

    int getNumVariants() const { return variants.count; }
    ShaderVariant* getVariantAt(int i) const { return variants[i]; }
    int getNumSamplers() const { return numSamplers; }
    const ShaderSampler* getSamplerAt(int i) const { return &samplers[i]; }
    const ShaderSampler* getSamplerForUsage(const char* usage) const;
    int getSamplerIndexForUsage(const char* usage) const;
    unsigned getID() const { return id; }
    bool isLoaded() const { return loaded; }
    void doneLoading() { loaded = true; }

    // Takes over a variant (the resource deletes it).
    void addVariant(ShaderVariant* variant) { variants.append(variant); }
    // Makes room for n samplers (name and usage empty, indices -1).
    void allocateSamplers(int n);

    u32 id = 0;
    bool loaded = false;
    u32 firstKey = ~0u;
    FlexArray<ShaderVariant*> variants;
    ShaderSampler* samplers = nullptr;
    i32 numSamplers = 0;
};

}  // namespace brisvel
