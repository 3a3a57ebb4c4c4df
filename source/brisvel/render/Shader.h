// Shader resources (type 12, ".qzshader"), their variants, samplers and
// bindings. A shader holds one compiled variant per vertex layout it serves and
// a list of samplers that material slots match by usage; each variant owns one
// binding that records at which hardware sampler each of the shader's samplers
// lives. The platform half (render/dx9/ShaderDX9.h) compiles the variants.
//
// File layout (integers little-endian; offsets count from the first byte of the
// file; records are packed and need not be aligned):
//   header, 28 bytes: u32 (not read), u32 version (9), u32 (not read),
//     u32 offset of the variant records, i32 variant count,
//     u32 offset of the sampler records, i32 sampler count
//   variant record, 120 bytes: see ShaderVariantData
//   sampler record, 65 bytes: char name[32], char usage[32], i8 texture
//     coordinate matrix index (-1 for none)
// A file whose version is not 9 stops the program ("ShaderResource: version
// mismatch (%d != %d)"). Every other offset, count, length and name is checked
// against the file before anything is read; a file that fails a check stops
// the program with "ShaderResource: invalid shader file %s: %s" and the reason.
//
// Every variant gets a program-wide shader key, a small integer the draw lists
// sort by. A resource id keeps its keys when its file is loaded again.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/memory/Memory.h"
#include "brisvel/resource/Resource.h"

namespace brisvel {

class Data;
class ShaderResource;
class ShaderBinding;
class VertexDeclaration;
class Material;

enum : u32 {
    kShaderFileVersion = 9,
    kShaderHeaderSize = 28,
    kShaderVariantRecordSize = 120,
    kShaderSamplerRecordSize = 65,
};

// One sampler of a shader: the name of its sampler uniform and the usage that
// material slots match ("color", "sceneN" for the scene's texture N, "shadowN").
struct ShaderSampler {
    char name[32];
    char usage[32];
    i32 texCoordMatrixIndex = -1;  // -1: no texture-coordinate matrix
    i32 sceneTextureIndex = -1;    // the N of "sceneN", else -1
    i32 shadowIndex = -1;          // the N of "shadowN", else -1

    ShaderSampler();
    // Reads one 65-byte record. Names must be NUL-terminated within 32 bytes
    // (ShaderResource::CheckData sees to it for files).
    void initFromData(const u8* record);
};

// A variant record of a shader file (120 bytes). Read through a copy: records
// in a file need not be aligned.
struct ShaderVariantData {
    char name[32];
    u32 sourceOffset;     // the effect source text (GLSL, see platform/gpu/GLSL.md)
    u32 sourceLength;     // in bytes
    char vertexEntry[40]; // at most 31 characters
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
static_assert(sizeof(ShaderVariantData) == kShaderVariantRecordSize, "variant records are 120 bytes");

class ShaderVariant {
public:
    virtual ~ShaderVariant() = default;

    // Builds the platform variant and compiles it; a source that cannot be
    // compiled stops the program with the compiler's text.
    static ShaderVariant* CreateFromData(ShaderResource* shader, unsigned key, const ShaderVariantData* record,
                                         const unsigned char* base);
    void initFromData(const ShaderVariantData* record);

    // The variant's binding (one per variant, whatever the declaration).
    ShaderBinding* getBinding(VertexDeclaration* declaration, const Material* material);
    ShaderBinding* preBind(VertexDeclaration* declaration, const Material* material) {
        return getBinding(declaration, material);
    }
    // 0 for video memory; otherwise 156 + 320 per binding.
    unsigned getMemoryUsage(MemoryRegion region) const;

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
    int getNumLocations() const { return numLocations; }

    ShaderVariant* variant;
    i32* locations = nullptr;  // one per sampler of the shader, -1 until filled
    i32 numLocations = 0;
};

class ShaderResource : public Resource {
public:
    // The factory registered for type 12: an empty resource.
    static Resource* CreateEmpty(unsigned id);

    explicit ShaderResource(unsigned id = 0);
    ~ShaderResource() override;

    // A shared read buffer will do: nothing of the file is kept after parsing.
    u32 getLoadFlags() override { return 1; }
    void loadFromData(Data* data) override;
    // Reads a whole shader file of `size` bytes in place: key, samplers,
    // compiled variants, then doneLoading. A version other than 9 or a file
    // that fails CheckData stops the program.
    void initFromData(const unsigned char* bytes, u32 size);

    // Checks a shader file without keeping anything: the header, the version,
    // the variant and sampler tables, every source text and the names that are
    // copied. False and the reason when a check fails.
    static bool CheckData(const u8* bytes, u32 size, const char** reason);

    int getNumVariants() const { return variants.count; }
    ShaderVariant* getVariantAt(int i) const { return i >= 0 && i < variants.count ? variants[i] : nullptr; }
    int getNumSamplers() const { return numSamplers; }
    const ShaderSampler* getSamplerAt(int i) const { return i >= 0 && i < numSamplers ? &samplers[i] : nullptr; }
    // The first sampler whose usage equals the text exactly, or null.
    const ShaderSampler* getSamplerForUsage(const char* usage) const;
    int getSamplerIndexForUsage(const char* usage) const;
    // The key of variant 0 (~0 until loaded).
    u32 getFirstKey() const { return firstKey; }

    // Takes over a variant (the resource deletes it).
    void addVariant(ShaderVariant* variant) { variants.append(variant); }
    // Makes room for n samplers (name and usage empty, indices -1).
    void allocateSamplers(int n);

    u32 firstKey = ~0u;
    FlexArray<ShaderVariant*> variants;
    ShaderSampler* samplers = nullptr;
    i32 numSamplers = 0;

private:
    // Deletes the variants and samplers of an earlier load.
    void clearContents();
    i32 contentMemory[2] = {0, 0};  // what the variants and samplers added
};

// The shader key registry: one entry per shader resource id that has been
// loaded, holding the first key of its variants and their number. It grows
// with the program's shaders. A resource loaded again under the same id keeps
// its first key, unless its file now has more variants than the range holds;
// then it gets a fresh range, so that no two shaders share a key. A resource
// outside the resource system (id 0) always gets a fresh range and no entry.
struct ShaderKeyEntry {
    u32 resourceId;
    u32 firstKey;
    u32 numVariants;
};
// The first key for a resource id with that many variants (entry made or reused).
u32 Shader_AcquireKeys(u32 resourceId, u32 numVariants);
int Shader_GetNumKeyEntries();
const ShaderKeyEntry* Shader_GetKeyEntryAt(int index);
// The next key a new shader would start at.
u32 Shader_GetNextKey();

}  // namespace brisvel
