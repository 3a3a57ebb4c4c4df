// The platform-neutral half of the render device: a cache of every piece of
// render state the engine can set. Each setter compares the new value with the
// cached one, stores it when it differs and sets a bit in the change mask; the
// platform half (render/dx9) sends exactly the changed parts before each draw
// and clears their bits. Shader, blend mode, face culling, depth test, colour
// write and fill mode can be locked so that materials cannot change them while a
// caller (a shadow or overlay pass) holds them.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/RenderTypes.h"
#include "brisvel/render/ShaderStateBlock.h"

namespace brisvel {

class VertexDeclaration;
class VertexBuffer;
class IndexBuffer;
class ShaderVariant;
class RenderLight;
class TextureResource;
class RenderTarget;
class DepthStencilTarget;
class RenderDisplay;

// Change bits.
enum : u32 {
    kChangeWorld = 0x1,
    kChangeLocal = 0x2,
    kChangeProjection = 0x4,
    kChangeShader = 0x8,
    kChangeBlend = 0x10,
    kChangeCulling = 0x20,
    kChangeBuffers = 0x40,
    kChangeLights = 0x80,
    kChangeLineWidth = 0x100,
    kChangeDepthTest = 0x200,
    kChangeDepthWrite = 0x400,
    kChangeColorWrite = 0x800,
    kChangeShaderData = 0x1000,
    kChangeDepthBias = 0x2000,
    kChangeMaterial = 0x4000,
    kChangeFog = 0x8000,
    kChangeAlphaTest = 0x10000,
    kChangeTargets = 0x20000,
    kChangeViewport = 0x40000,
    kChangeTexCoordMatrices = 0x80000,
    kChangeVertexFormat = 0x100000,
    kChangeFillMode = 0x200000,
};

enum { kMaxLocalTransforms = 48 };

// Two floats are nearly equal when |a - b| is below 2^-19 or they have the same
// sign and their bit patterns differ by at most 4.
bool Render_AreNearlyEqual(f32 a, f32 b);

// The cache for one texture stage.
class Sampler {
public:
    enum { kStateChanged = 1, kStateAll = -1, kStateNothingBound = -2 };

    Sampler() = default;
    ~Sampler();
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;

    bool isUsingTexture(const TextureResource* texture) const { return texture == pending || texture == applied; }
    void setTexture(TextureResource* texture);
    void lockTexture(TextureResource* texture);
    void unlockTexture() { locked = false; }
    void invalidateState();

    TextureResource* applied = nullptr;  // counted
    TextureResource* pending = nullptr;  // counted
    i32 state = 0;
    bool locked = false;
};

class RenderDevice {
public:
    RenderDevice();
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // Transforms.
    void setWorldTransform(const TransformMatrix& m);
    void setLocalTransform(const TransformMatrix& m);
    // 1 to 48 matrices; any other count is refused and changes nothing.
    void setLocalTransforms(const TransformMatrix* m, int count);
    void setTexCoordMatrixAt(int index, const TransformMatrix& m);

    // Fixed-function state.
    void setViewport(int x, int y, int width, int height);
    void setClearColor(const RealColor& color) { clearColor = color; }
    void setBlendMode(FragmentBlendMode mode);
    void setFaceWinding(FaceWindingDirection winding);
    void setFaceCulling(FaceCullingMode mode);
    void setFillMode(FaceFillMode mode);
    void setDepthTest(DepthTestMode mode);
    void setDepthBias(f32 slopeScale, f32 bias);
    void setDepthWrite(bool enable);
    void setColorWrite(ColorWriteMask mask);
    void setAlphaTest(AlphaTestMode mode, int reference);
    void setLineWidth(f32 width);

    // Shader and its constants.
    void setShader(ShaderVariant* variant);
    void setGlobalData(const ShaderStateBlock* block);
    void clearMaterialData();
    void setMaterialData(const ShaderStateBlock* block);

    // Vertex and index sources.
    void setVertexFormat(VertexDeclaration* declaration);
    void setVertexBuffer(VertexBuffer* buffer);
    void setVertexData(const void* data, int count);
    void setIndexBuffer(IndexBuffer* buffer);
    void setIndexData(const void* data, int count);
    void setPositionScale(f32 scale);
    void setTexCoordScale(int set, f32 scale);

    // Lighting, fog and material colours.
    void clearLights();
    void addLight(RenderLight* light);
    void setFlatAmbient(const RealColor& color);
    void setDirectionalAmbient(const RealColor& color);
    void setFog(FogType type);
    void setFogRange(f32 start, f32 end);
    void setFogColor(const RealColor& color);
    void setMaterialAmbient(Color32 color);
    void setMaterialDiffuse(Color32 color);
    void setMaterialSpecular(Color32 color, f32 power);
    void setMaterialAlpha(f32 alpha);
    void setLightMask(unsigned int mask);

    // Locks.
    void lockShader(ShaderVariant* variant);
    void unlockShader() { lockMask &= ~u32(kChangeShader); }
    void lockDepthTest(DepthTestMode mode);
    void unlockDepthTest() { lockMask &= ~u32(kChangeDepthTest); }
    void lockColorWrite(ColorWriteMask mask);
    void unlockColorWrite() { lockMask &= ~u32(kChangeColorWrite); }
    void lockFaceCulling(FaceCullingMode mode);
    void unlockFaceCulling() { lockMask &= ~u32(kChangeCulling); }

    // Queries.
    int getTargetWidth();
    int getTargetHeight();
    bool verifyShaderVerts() { return true; }
    ShaderVariant* getCurrentShader() const { return pendingShader ? pendingShader : appliedShader; }
    VertexDeclaration* getCurrentVertexFormat() const { return pendingVertexFormat ? pendingVertexFormat : appliedVertexFormat; }
    bool isInFrame() const { return inFrame; }

    // Drops the references held for shaders, declarations and buffers.
    void clearResources();

    // Bound to the platform half (render/dx9).
    bool beginFrame();
    void endFrame();
    void sendToDisplay(RenderTarget* target, RenderDisplay* display);
    void waitForVSync();
    RenderDisplay* getMainDisplay();
    void setRenderTarget(int slot, RenderTarget* target);
    void setDepthStencil(DepthStencilTarget* target);
    int getMaxRenderTargets();
    RenderTarget* getRenderTargetAt(int slot);
    DepthStencilTarget* getDepthStencil();
    void clear(RenderLayerMask mask);
    void flushState();
    void invalidateState();
    void setProjectionMatrix(const ProjectionMatrix& projection);
    void addShadowSamplers(int first);
    int getNumSamplers();
    Sampler* getSamplerAtLocation(int location);
    void clearSamplers() {}

    // The cache (read by the platform flush; tests read it too).
    TransformMatrix worldTransform;
    TransformMatrix localTransforms[kMaxLocalTransforms];
    i32 numLocalTransforms = 1;
    Matrix projectionMatrix;
    VertexDeclaration* appliedVertexFormat = nullptr;
    VertexDeclaration* pendingVertexFormat = nullptr;
    VertexBuffer* appliedVertexBuffer = nullptr;
    VertexBuffer* pendingVertexBuffer = nullptr;
    const void* vertexData = nullptr;
    i32 vertexDataCount = 0;
    bool vertexSourceIsBuffer = false;
    IndexBuffer* appliedIndexBuffer = nullptr;
    IndexBuffer* pendingIndexBuffer = nullptr;
    const void* indexData = nullptr;
    bool indexSourceIsBuffer = false;
    f32 positionScale = 1.0f;
    f32 texCoordScale = 1.0f;
    TransformMatrix texCoordMatrices[2];
    FlexArray<RenderLight*> pointLights;
    FlexArray<RenderLight*> spotLights;
    FlexArray<RenderLight*> directionalLights;
    ShaderVariant* appliedShader = nullptr;
    ShaderVariant* pendingShader = nullptr;
    ShaderStateBlock globalData;
    ShaderStateBlock materialData;
    RealColor flatAmbient = {0.3f, 0.3f, 0.3f, 1.0f};
    RealColor directionalAmbient = {0, 0, 0, 0};
    FogType fogType = 0;
    f32 fogStart = 0.0f, fogEnd = 0.0f;
    RealColor fogColor = {0, 0, 0, 0};
    RealColor clearColor = {0, 0, 0, 0};
    Color32 materialAmbient = 0xFFFFFFFFu;
    Color32 materialDiffuse = 0xFFFFFFFFu;
    Color32 materialSpecular = 0xFFFFFFFFu;
    f32 specularPower = 1.0f;
    f32 materialAlpha = 1.0f;
    u32 lightMask = 0xFFFFFFFFu;
    FragmentBlendMode blendMode = 0;
    FaceWindingDirection faceWinding = 0;
    u32 projectionFlags = 0;  // bit 0: the projection mirrors (odd number of negative directions)
    FaceCullingMode faceCulling = 1;
    FaceFillMode fillMode = 0;
    DepthTestMode depthTest = 0;
    ColorWriteMask colorWrite = 0xF;
    AlphaTestMode alphaTestMode = 0;
    i32 alphaReference = 0;
    f32 slopeScaleDepthBias = 0.0f, depthBias = 0.0f;
    f32 unusedFloat = 0.0f;
    f32 lineWidth = 1.0f;
    bool depthWrite = true;
    u32 changeMask = 0xFFFFFFFFu;
    u32 lockMask = 0;
    f32 viewportX = 0.0f, viewportY = 0.0f, viewportWidth = 0.0f, viewportHeight = 0.0f;
    bool inFrame = false;
    i32 vertexShaderMajor = 0, vertexShaderMinor = 0, pixelShaderMajor = 0, pixelShaderMinor = 0;
};

}  // namespace brisvel
