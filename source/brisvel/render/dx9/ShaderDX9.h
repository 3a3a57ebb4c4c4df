// Compiled shaders of a variant and the fast constant interface the device uses:
// every shader resolves the handles of 34 well-known uniforms once, by name,
// and the device then sets them by index. Material and scene constants are set
// by name. Both stages of a binding share one linked program of the gpu layer.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/math/Vector.h"
#include "brisvel/render/Shader.h"
#include "platform/gpu/Gpu.h"

namespace brisvel {

class ShaderStateBlock;
class ShaderVariantDX9;
class VertexDeclaration;

enum ShaderUniformIndex {
    kUniformLocalMatrixList,
    kUniformWorldMatrix,
    kUniformProjectionMatrix,
    kUniformLocalToProjMatrix,
    kUniformWorldToProjMatrix,
    kUniformCameraPosition,
    kUniformPositionScale,
    kUniformTexCoordScale0,
    kUniformPointLightPosList,
    kUniformPointLightDiffuseList,
    kUniformPointLightSpecList,
    kUniformNumPointLights,
    kUniformSpotLightPosList,
    kUniformSpotLightDirList,
    kUniformSpotLightDiffuseList,
    kUniformSpotLightSpecList,
    kUniformNumSpotLights,
    kUniformDirLightDirList,
    kUniformDirLightDiffuseList,
    kUniformDirLightSpecList,
    kUniformNumShadowedDirLights,
    kUniformNumDirLights,
    kUniformGlobalAmbient,
    kUniformDirAmbientColor,
    kUniformAmbientColor,
    kUniformDiffuseColor,
    kUniformSpecularColor,
    kUniformSpecularExponent,
    kUniformMaterialAlpha,
    kUniformFogColor,
    kUniformFogParams,
    kUniformUVTransformList,
    kUniformShadowMatrix,
    kUniformShadowColor,
    kNumShaderUniforms
};
extern const char* const kShaderUniformNames[kNumShaderUniforms];

class ShaderDX9 {
public:
    ShaderDX9(ShaderVariantDX9* variant, gpu::Program* program);
    ~ShaderDX9();
    ShaderDX9(const ShaderDX9&) = delete;
    ShaderDX9& operator=(const ShaderDX9&) = delete;

    gpu::Handle getUniformHandle(ShaderUniformIndex index) const { return handles[index]; }
    gpu::Handle getUniformHandle(const char* name) const;
    // Array size of a uniform (0 when the shader lacks it).
    int getUniformCount(ShaderUniformIndex index) const;
    gpu::Program* getProgram() const { return program; }
    ShaderVariantDX9* getVariant() const { return variant; }

    void setInt(ShaderUniformIndex index, int v);
    void setFloat(ShaderUniformIndex index, f32 v);
    void setVector(ShaderUniformIndex index, const Vector4& v);
    void setColor(ShaderUniformIndex index, const RealColor& c);
    void setVectorList(ShaderUniformIndex index, const Vector4* v, int count);
    void setColorList(ShaderUniformIndex index, const RealColor* c, int count);
    void setMatrix(ShaderUniformIndex index, const Matrix& m);
    void setMatrixList(ShaderUniformIndex index, const Matrix* m, int count);

    void setVector(const char* name, const Vector4& v);
    void setColor(const char* name, const RealColor& c);
    void setVectorList(const char* name, const Vector4* v, int count);
    void setMatrix(const char* name, const Matrix& m);
    void setMatrixList(const char* name, const Matrix* m, int count);
    void setVectorListAt(const char* name, const Vector4* v, int count);

    // The hardware sampler of a sampler uniform, or -1.
    int getSamplerIndex(const char* name) const;
    // Sends every entry of the block by name, in order.
    void flushStateBlock(const ShaderStateBlock& block);

private:
    ShaderVariantDX9* variant;
    gpu::Program* program;  // counted
    gpu::Handle handles[kNumShaderUniforms];
};

class VertexShaderDX9 : public ShaderDX9 {
public:
    using ShaderDX9::ShaderDX9;
};

class PixelShaderDX9 : public ShaderDX9 {
public:
    using ShaderDX9::ShaderDX9;
};

class ShaderBindingDX9 : public ShaderBinding {
public:
    // Compiles both stages of the variant, links them and finds the sampler locations.
    static ShaderBindingDX9* CreateDefault(ShaderVariantDX9* variant, VertexDeclaration* declaration);
    ~ShaderBindingDX9() override;

    // Null for the one binding a variant has.
    VertexDeclaration* getDeclaration() const { return declaration; }
    VertexShaderDX9* getVertexShader() const { return vertexShader; }
    PixelShaderDX9* getPixelShader() const { return pixelShader; }
    gpu::Program* getProgram() const { return program; }

private:
    ShaderBindingDX9(ShaderVariantDX9* variant, VertexDeclaration* declaration);

    VertexDeclaration* declaration;
    VertexShaderDX9* vertexShader = nullptr;
    PixelShaderDX9* pixelShader = nullptr;
    gpu::Program* program = nullptr;  // counted
};

class ShaderVariantDX9 : public ShaderVariant {
public:
    // Makes the effect compiler of the source text and compiles the binding; a
    // compiler or compile failure is fatal with the compiler's text.
    static ShaderVariantDX9* CreateFromData(ShaderResource* shader, unsigned key, const ShaderVariantData* record,
                                            const unsigned char* base);
    ~ShaderVariantDX9() override;

    ShaderBindingDX9* getBinding(VertexDeclaration* declaration);
    VertexShaderDX9* getVertexShader(VertexDeclaration* declaration) { return getBinding(declaration)->getVertexShader(); }
    PixelShaderDX9* getPixelShader(VertexDeclaration* declaration) { return getBinding(declaration)->getPixelShader(); }
    int getSamplerIndex(const char* name, VertexDeclaration* declaration) {
        return getPixelShader(declaration)->getSamplerIndex(name);
    }
    gpu::EffectCompiler* getCompiler() const { return compiler; }
    const char* getVertexEntry() const { return vertexEntry; }
    const char* getPixelEntry() const { return pixelEntry; }
    unsigned getMemoryUsage(MemoryRegion region) const;

private:
    ShaderVariantDX9(ShaderResource* shader, unsigned key, gpu::EffectCompiler* compiler,
                     const ShaderVariantData* record);

    FlexArray<ShaderBindingDX9*> bindings;
    gpu::EffectCompiler* compiler;  // counted
    char vertexEntry[32];
    char pixelEntry[32];
};

}  // namespace brisvel
