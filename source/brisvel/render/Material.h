// Materials: the shader, up to six texture slots bound to shader samplers by
// usage, the fixed-function render state, lighting colours, masks and named
// shader constants. bind() pushes all of it into the device's state cache.
//
// Material record (MaterialData, 124 bytes, little-endian; the offsets in it
// count from the start of the file that holds it):
//   0   12 bytes not read            96  u8 alpha-test mode (0..6)
//   12  char[64] shader file name    97  u8 alpha reference
//   76  Color32 ambient              98  2 bytes padding
//   80  Color32 diffuse (its top     100 u32 scene mask
//       byte also gives the alpha)   104 u32 light mask
//   84  Color32 specular             108 u32 offset of the texture-slot records
//   88  f32 specular power           112 i32 number of texture-slot records
//   92  u8 blend mode (0..6)         116 u32 offset of the shader-vector records
//   93  u8 face culling (0..2)       120 i32 number of shader-vector records
//   94  u8 depth test (0..6)
//   95  u8 depth write
// Texture-slot record (96 bytes): char usage[32], char file name[64].
// Shader-vector record (48 bytes): char name[32], f32 x, y, z, w.
// CheckData checks a record against its file; CreateFromData refuses (null,
// logged) a record that fails.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/ReferencedObject.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/RenderTypes.h"
#include "brisvel/render/ShaderStateBlock.h"

namespace brisvel {

class ShaderResource;
class ShaderBinding;
class VertexDeclaration;
class Texture;

struct MaterialData {
    u8 unused[12];
    char shaderName[64];
    u32 ambient;
    u32 diffuse;
    u32 specular;
    f32 specularPower;
    u8 blendMode;
    u8 faceCulling;
    u8 depthTest;
    u8 depthWrite;
    u8 alphaTest;
    u8 alphaReference;
    u8 padding[2];
    u32 sceneMask;
    u32 lightMask;
    u32 textureSlotOffset;
    i32 numTextureSlots;
    u32 shaderVectorOffset;
    i32 numShaderVectors;
};
static_assert(sizeof(MaterialData) == 124, "material records are 124 bytes");

struct TextureSlotData {
    char usage[32];
    char fileName[64];
};
static_assert(sizeof(TextureSlotData) == 96, "texture-slot records are 96 bytes");

struct ShaderVectorData {
    char name[32];
    f32 x, y, z, w;
};
static_assert(sizeof(ShaderVectorData) == 48, "shader-vector records are 48 bytes");

class TextureSlot {
public:
    TextureSlot();
    // Copies hold one more reference on the texture.
    TextureSlot(const TextureSlot& other);
    TextureSlot& operator=(const TextureSlot& other);

    void setUsage(const char* usage);
    // The new texture gains a reference before the old one is released.
    void setTexture(Texture* texture);
    void setTransform(const TransformMatrix& m) { transform = m; }
    Texture* getTexture() const { return texture; }
    const char* getUsage() const { return usage; }
    const TransformMatrix& getTransform() const { return transform; }
    // The record's texture file (Texture::LoadFromFile), or the null texture
    // when it names none or "NULL". The usage is not taken from the record.
    void initFromData(const TextureSlotData* record);

    char usage[32];
    Texture* texture;  // one reference held
    TransformMatrix transform;
};

class Material : public ReferencedObject {
public:
    enum { kMaxSlots = 6 };

    explicit Material(ShaderResource* shader);
    // Equal to the source in every field; the shader and each slot texture gain
    // a reference.
    explicit Material(const Material* source);
    ~Material() override;

    Material* createDuplicate() const { return new Material(this); }

    // A material for the shader with that blend mode and a slot (holding the
    // null texture) for each of the shader's samplers.
    static Material* CreateEmpty(ShaderResource* shader, FragmentBlendMode mode);
    // The same for a shader file, loaded asynchronously. While it loads the
    // shader has no samplers, so the material has no slots; callers add them.
    static Material* CreateEmpty(const char* shaderPath, FragmentBlendMode mode);
    // A material of the engine's texture shader whose first "color" slot holds the texture.
    static Material* CreateFromTexture(Texture* texture, FragmentBlendMode mode);
    // For a ".qztex", ".png" or ".tga" file (any case): a texture-shader
    // material with the texture in an appended "color" slot. Null for any
    // other extension.
    static Material* LoadFromFile(const char* path);
    // A material from a record inside the `size` bytes of its file at base: the
    // shader it names is loaded at once. Null (logged) when the record fails
    // CheckData or its shader file is not a shader.
    static Material* CreateFromData(const MaterialData* record, const unsigned char* base, unsigned size);
    // True when the record, its slot and vector records lie inside the file,
    // every name is terminated, the shader name is not empty and the blend,
    // culling, depth-test and alpha-test modes are in range.
    static bool CheckData(const MaterialData* record, const unsigned char* base, unsigned size, const char** reason);

    void setBlendMode(FragmentBlendMode mode) { blendMode = mode; }
    void setFaceCulling(FaceCullingMode mode) { faceCulling = mode; }
    void setColorWrite(ColorWriteMask mask) { colorWrite = mask; }
    void setDepthWrite(DepthWriteMode mode) { depthWrite = mode; }
    void setDepthTest(DepthTestMode mode) { depthTest = mode; }
    void setDepthBias(f32 slopeScale, f32 bias) {
        depthBias[0] = slopeScale;
        depthBias[1] = bias;
    }
    void setLineWidth(f32 width) { lineWidth = width; }
    void setAmbientColor(Color32 c) { ambient = c; }
    void setDiffuseColor(Color32 c) { diffuse = c; }
    void setSpecular(Color32 c, f32 power) {
        specular = c;
        specularPower = power;
    }
    void setAlpha(f32 a) { alpha = a; }
    void setAlphaTest(AlphaTestMode mode, int reference) {
        alphaTest = mode;
        alphaReference = reference;
    }
    void setSceneMask(u32 mask) { sceneMask = mask; }
    void setLightMask(u32 mask) { lightMask = mask; }
    void setShaderVector(const char* name, const Vector4& v) { shaderData.setVector(name, v); }
    void setShaderVectorList(const char* name, const Vector4* v, int count) { shaderData.setVectorList(name, v, count); }
    void setShaderMatrix(const char* name, const Matrix& m) { shaderData.setMatrix(name, m); }

    FragmentBlendMode getBlendMode() const { return blendMode; }
    FaceCullingMode getFaceCulling() const { return faceCulling; }
    ColorWriteMask getColorWrite() const { return colorWrite; }
    DepthWriteMode getDepthWrite() const { return depthWrite; }
    DepthTestMode getDepthTest() const { return depthTest; }
    AlphaTestMode getAlphaTest() const { return alphaTest; }
    int getAlphaReference() const { return alphaReference; }
    Color32 getAmbientColor() const { return ambient; }
    Color32 getDiffuseColor() const { return diffuse; }
    Color32 getSpecularColor() const { return specular; }
    f32 getSpecularPower() const { return specularPower; }
    f32 getAlpha() const { return alpha; }
    f32 getLineWidth() const { return lineWidth; }
    u32 getSceneMask() const { return sceneMask; }
    u32 getLightMask() const { return lightMask; }
    const ShaderStateBlock& getShaderData() const { return shaderData; }
    ShaderResource* getShader() const { return shader; }
    int getNumTextureSlots() const { return numSlots; }
    TextureSlot* getTextureSlotAt(int i) { return i >= 0 && i < numSlots ? &slots[i] : nullptr; }

    // Appends a slot and empties the binding cache. A seventh slot is refused:
    // null (logged), nothing written.
    TextureSlot* addTextureSlot(const char* usage);
    // The first of all six slots, used or not, whose usage equals the text.
    TextureSlot* getTextureSlotWithUsage(const char* usage);

    // True when the shader and its dependencies are loaded and so is every
    // slot texture's resource.
    bool isFullyLoaded() const;

    // The binding of the variant of `shader` (the material's own when null) that
    // fits the declaration best.
    ShaderBinding* getShaderBinding(ShaderResource* shader, VertexDeclaration* declaration) const;
    // For each slot, the index of the shader's sampler of the same usage, or -1.
    const i32* getTextureBinding(ShaderResource* shader);
    void bind(const ShaderBinding* binding);
    void bindTextures(const ShaderBinding* binding);

    // Slots from the shader's samplers, each holding the null texture.
    void initTexturesFromShader();
    // Slots from the shader's samplers, each filled from the first record of
    // the same usage (the null texture when none).
    void initTexturesFromData(const TextureSlotData* records, int count);
    // The record's colours, modes, masks, slots and shader vectors (the record
    // must have passed CheckData).
    void initFromData(const MaterialData* record, const unsigned char* base);

private:
    struct BindingCacheEntry {
        u32 shaderId;
        const ShaderResource* shader;
        i32 samplers[kMaxSlots];
    };

    ShaderResource* shader;
    ShaderStateBlock shaderData;
    TextureSlot slots[kMaxSlots];
    i32 numSlots = 0;
    FlexArray<BindingCacheEntry> bindingCache;
    BindingCacheEntry scratchBinding = {};  // for shaders still loading (never cached)
    Color32 ambient = 0xFFFFFFFFu;
    Color32 diffuse = 0xFFFFFFFFu;
    Color32 specular = 0xFFFFFFFFu;
    f32 specularPower = 1.0f;
    f32 alpha = 1.0f;
    FragmentBlendMode blendMode = 0;
    FaceCullingMode faceCulling = 1;
    ColorWriteMask colorWrite = 15;
    DepthWriteMode depthWrite = 0;
    DepthTestMode depthTest = 0;
    AlphaTestMode alphaTest = 0;
    i32 alphaReference = 0;
    f32 depthBias[2] = {0.0f, 0.0f};
    f32 lineWidth = 1.0f;
    u32 sceneMask = 0xFFFFFFFFu;
    u32 lightMask = 0xFFFFFFFFu;
};

}  // namespace brisvel
