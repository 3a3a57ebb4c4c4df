// Materials: the shader, up to six texture slots bound to shader samplers by
// usage, the fixed-function render state, lighting colours, masks and named
// shader constants. bind() pushes all of it into the device's state cache.
// (Loading materials from files comes with the material records.)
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

class TextureSlot {
public:
    TextureSlot();
    void setUsage(const char* usage);
    // The new texture gains a reference before the old one is released.
    void setTexture(Texture* texture);
    void setTransform(const TransformMatrix& m) { transform = m; }
    Texture* getTexture() const { return texture; }
    const char* getUsage() const { return usage; }

    char usage[32];
    Texture* texture;
    TransformMatrix transform;
};

class Material : public ReferencedObject {
public:
    enum { kMaxSlots = 6 };

    explicit Material(ShaderResource* shader);
    ~Material() override;

    static Material* CreateEmpty(ShaderResource* shader, FragmentBlendMode mode);
    // A material of the engine's texture shader whose first "color" slot holds the texture.
    static Material* CreateFromTexture(Texture* texture, FragmentBlendMode mode);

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
    AlphaTestMode getAlphaTest() const { return alphaTest; }
    u32 getSceneMask() const { return sceneMask; }
    ShaderResource* getShader() const { return shader; }
    int getNumTextureSlots() const { return numSlots; }
    TextureSlot* getTextureSlotAt(int i) { return &slots[i]; }

    // Appends a slot (null when all six are in use) and empties the binding cache.
    TextureSlot* addTextureSlot(const char* usage);
    TextureSlot* getTextureSlotWithUsage(const char* usage);

    // The binding of the variant of `shader` (the material's own when null) that
    // fits the declaration best.
    ShaderBinding* getShaderBinding(ShaderResource* shader, VertexDeclaration* declaration) const;
    // For each slot, the index of the shader's sampler of the same usage, or -1.
    const i32* getTextureBinding(ShaderResource* shader);
    void bind(const ShaderBinding* binding);
    void bindTextures(const ShaderBinding* binding);

    // Slots from the shader's samplers, each holding the null texture.
    void initTexturesFromShader();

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
