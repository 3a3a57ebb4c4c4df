/*
 * Caches the render device's state so later code can tell what changed between draws. Each setter
 * compares its argument with the cached value, using Render_AreNearlyEqual for floats. On a
 * difference it stores the value and sets a bit in changeMask, and bits in lockMask make the
 * matching setters ignore new values. Reference-counted objects (shader, vertex format, buffers,
 * sampler textures) are kept as a pending and an applied pointer. Setters reference the new
 * pending object and release the old pending one, leaving applied untouched. Lights are sorted
 * into three lists that also feed the frame statistics.
 */
#include "brisvel/render/RenderDevice.h"

#include <cmath>
#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/Float.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderLight.h"
#include "brisvel/render/Shader.h"
#include "brisvel/render/Texture.h"
#include "brisvel/render/VertexDeclaration.h"

namespace brisvel {

// Every float and colour comparison here goes through this, so all of them share
// Float_AreNearlyEqual's tolerance.
bool Render_AreNearlyEqual(f32 a, f32 b) { return Float_AreNearlyEqual(a, b); }

namespace {

bool ColorsNearlyEqual(const RealColor& a, const RealColor& b) {
    return Render_AreNearlyEqual(a.r, b.r) && Render_AreNearlyEqual(a.g, b.g) && Render_AreNearlyEqual(a.b, b.b) &&
           Render_AreNearlyEqual(a.a, b.a);
}

// Both helpers accept null, so setters can pass an empty slot without checking.
template <typename T>
void Hold(T* object) {
    if (object) object->addReference();
}

template <typename T>
void Drop(T* object) {
    if (object) object->release();
}

// The reference goes on the shader that owns the variant, not on the variant itself. A variant
// whose getShader is null is left alone.
void HoldShader(ShaderVariant* v) {
    if (v && v->getShader()) v->getShader()->addReference();
}

void DropShader(ShaderVariant* v) {
    if (v && v->getShader()) v->getShader()->release();
}

}  // namespace

// ---------------------------------------------------------------------------
// Sampler

Sampler::~Sampler() {
    // invalidateState can leave a reference in both slots, so both are released.
    Drop(applied);
    Drop(pending);
}

void Sampler::setTexture(TextureResource* texture) {
    // Compares against what will be bound next: the pending texture if one waits, else the applied
    // one. Example: with applied A and pending B, setTexture(A) replaces B with A as pending.
    TextureResource* current = pending ? pending : applied;
    // Once locked, every later set is ignored, including one with a different texture.
    if (texture == current || locked) return;
    Hold(texture);
    Drop(pending);
    pending = texture;
    state |= kStateChanged;
}

void Sampler::lockTexture(TextureResource* texture) {
    // The texture is set before the lock, so it takes effect. If the sampler was already locked,
    // the texture is ignored and the lock stays.
    setTexture(texture);
    locked = true;
}

// Marks all state as changed. If nothing is pending, the applied texture becomes pending with an
// extra reference, so each slot owns one and the destructor's two releases balance. With nothing
// bound at all, the state records that instead.
void Sampler::invalidateState() {
    state = kStateAll;
    if (!pending) {
        if (applied) {
            applied->addReference();
            pending = applied;
        } else {
            state = kStateNothingBound;
        }
    }
}

// ---------------------------------------------------------------------------
// RenderDevice

RenderDevice::RenderDevice() = default;

RenderDevice::~RenderDevice() = default;

void RenderDevice::setWorldTransform(const TransformMatrix& m) {
    // Compared byte for byte, so 0.0 and -0.0 differ. A world change also raises the lights bit.
    if (std::memcmp(&worldTransform, &m, sizeof m) == 0) return;
    worldTransform = m;
    changeMask |= kChangeWorld | kChangeLights;
}

void RenderDevice::setLocalTransform(const TransformMatrix& m) {
    // The shortcut holds only while exactly one matrix is in use. After a palette of several,
    // setting one matrix always flags a change.
    if (numLocalTransforms == 1 && std::memcmp(&localTransforms[0], &m, sizeof m) == 0) return;
    localTransforms[0] = m;
    numLocalTransforms = 1;
    changeMask |= kChangeLocal;
}

void RenderDevice::setLocalTransforms(const TransformMatrix* m, int count) {
    // The palette holds 48 matrices; a longer (or empty) list is refused whole.
    if (!m || count < 1 || count > kMaxLocalTransforms) {
        Kernel_Log("render: %d local transforms refused (1 to %d)", count, int(kMaxLocalTransforms));
        return;
    }
    std::memcpy(static_cast<void*>(localTransforms), m, sizeof(TransformMatrix) * size_t(count));
    // Matrices beyond count keep their old contents but are no longer counted.
    numLocalTransforms = count;
    changeMask |= kChangeLocal;
}

void RenderDevice::setTexCoordMatrixAt(int index, const TransformMatrix& m) {
    // Only indices 0 and 1 exist; any other index is ignored.
    if (index < 0 || index > 1) return;
    bool same = true;
    // Uses a per-element tolerance of kFloatTiny and stops at the first element that differs.
    for (int i = 0; i < 16 && same; ++i) same = std::fabs(texCoordMatrices[index].m[i] - m.m[i]) < kFloatTiny;
    if (same) return;
    texCoordMatrices[index] = m;
    changeMask |= kChangeTexCoordMatrices;
}

// No comparison is made, so every call flags the viewport even with unchanged values.
void RenderDevice::setViewport(int x, int y, int width, int height) {
    viewportX = f32(x);
    viewportY = f32(y);
    viewportWidth = f32(width);
    viewportHeight = f32(height);
    changeMask |= kChangeViewport;
}

void RenderDevice::setBlendMode(FragmentBlendMode mode) {
    if ((lockMask & kChangeBlend) || mode == blendMode) return;
    blendMode = mode;
    changeMask |= kChangeBlend;
}

// Winding shares kChangeCulling but has no lock check, so it still changes while culling is
// locked.
void RenderDevice::setFaceWinding(FaceWindingDirection winding) {
    if (winding == faceWinding) return;
    faceWinding = winding;
    changeMask |= kChangeCulling;
}

void RenderDevice::setFaceCulling(FaceCullingMode mode) {
    if ((lockMask & kChangeCulling) || mode == faceCulling) return;
    faceCulling = mode;
    changeMask |= kChangeCulling;
}

void RenderDevice::setFillMode(FaceFillMode mode) {
    if ((lockMask & kChangeFillMode) || mode == fillMode) return;
    fillMode = mode;
    changeMask |= kChangeFillMode;
}

void RenderDevice::setDepthTest(DepthTestMode mode) {
    if ((lockMask & kChangeDepthTest) || mode == depthTest) return;
    depthTest = mode;
    changeMask |= kChangeDepthTest;
}

// Not lockable, and neither is depth write. Both values must be nearly equal to skip the update.
void RenderDevice::setDepthBias(f32 slopeScale, f32 bias) {
    if (Render_AreNearlyEqual(slopeScale, slopeScaleDepthBias) && Render_AreNearlyEqual(bias, depthBias)) return;
    slopeScaleDepthBias = slopeScale;
    depthBias = bias;
    changeMask |= kChangeDepthBias;
}

void RenderDevice::setDepthWrite(bool enable) {
    if (enable == depthWrite) return;
    depthWrite = enable;
    changeMask |= kChangeDepthWrite;
}

void RenderDevice::setColorWrite(ColorWriteMask mask) {
    if ((lockMask & kChangeColorWrite) || mask == colorWrite) return;
    colorWrite = mask;
    changeMask |= kChangeColorWrite;
}

void RenderDevice::setAlphaTest(AlphaTestMode mode, int reference) {
    // Clamped before comparing, so 300 after 255 with the same mode is no change.
    if (reference < 0) reference = 0;
    if (reference > 255) reference = 255;
    if (mode == alphaTestMode && reference == alphaReference) return;
    alphaTestMode = mode;
    alphaReference = reference;
    changeMask |= kChangeAlphaTest;
}

void RenderDevice::setLineWidth(f32 width) {
    if (Render_AreNearlyEqual(width, lineWidth)) return;
    lineWidth = width;
    changeMask |= kChangeLineWidth;
}

void RenderDevice::setShader(ShaderVariant* variant) {
    // A locked shader ignores every call, whether the variant is the same or not.
    ShaderVariant* current = pendingShader ? pendingShader : appliedShader;
    if (variant == current || (lockMask & kChangeShader)) return;
    // Hold comes before drop, so when old and new variants share one shader its count never
    // reaches zero in between.
    HoldShader(variant);
    DropShader(pendingShader);
    pendingShader = variant;
    changeMask |= kChangeShader;
}

void RenderDevice::setGlobalData(const ShaderStateBlock* block) {
    // Always flags, even for identical values. A null block empties the global data.
    if (block) globalData.copyFrom(*block);
    else globalData.clear();
    changeMask |= kChangeShaderData;
}

void RenderDevice::clearMaterialData() {
    // Unlike setMaterialData, this raises no flag when the data was already empty.
    if (materialData.isEmpty()) return;
    materialData.clear();
    changeMask |= kChangeShaderData;
}

void RenderDevice::setMaterialData(const ShaderStateBlock* block) {
    if (block) materialData.copyFrom(*block);
    else materialData.clear();
    changeMask |= kChangeShaderData;
}

void RenderDevice::setVertexFormat(VertexDeclaration* declaration) {
    VertexDeclaration* current = pendingVertexFormat ? pendingVertexFormat : appliedVertexFormat;
    if (declaration == current) return;
    Hold(declaration);
    Drop(pendingVertexFormat);
    pendingVertexFormat = declaration;
    changeMask |= kChangeVertexFormat;
}

// The same buffer reselected after raw data was in use still switches the source back and flags
// it. Only the same buffer while already buffer-sourced returns early.
void RenderDevice::setVertexBuffer(VertexBuffer* buffer) {
    VertexBuffer* current = pendingVertexBuffer ? pendingVertexBuffer : appliedVertexBuffer;
    if (buffer != current) {
        Hold(buffer);
        Drop(pendingVertexBuffer);
        pendingVertexBuffer = buffer;
    } else if (vertexSourceIsBuffer) {
        return;
    }
    // Clearing the raw pointer makes a later setVertexData with the old pointer count as a change.
    vertexData = nullptr;
    vertexDataCount = 0;
    vertexSourceIsBuffer = true;
    changeMask |= kChangeBuffers;
}

void RenderDevice::setVertexData(const void* data, int count) {
    // The raw pointer is stored without a reference. Only the pending buffer is released; the
    // applied one stays until replaced.
    if (data == vertexData && !vertexSourceIsBuffer) return;
    Drop(pendingVertexBuffer);
    pendingVertexBuffer = nullptr;
    vertexData = data;
    vertexDataCount = count;
    vertexSourceIsBuffer = false;
    changeMask |= kChangeBuffers;
}

void RenderDevice::setIndexBuffer(IndexBuffer* buffer) {
    IndexBuffer* current = pendingIndexBuffer ? pendingIndexBuffer : appliedIndexBuffer;
    if (buffer != current) {
        Hold(buffer);
        Drop(pendingIndexBuffer);
        pendingIndexBuffer = buffer;
    } else if (indexSourceIsBuffer) {
        return;
    }
    indexData = nullptr;
    indexSourceIsBuffer = true;
    changeMask |= kChangeBuffers;
}

void RenderDevice::setIndexData(const void* data, int count) {
    (void)count;
    // Same rule as setVertexData, except that count is not stored.
    if (data == indexData && !indexSourceIsBuffer) return;
    Drop(pendingIndexBuffer);
    pendingIndexBuffer = nullptr;
    indexData = data;
    indexSourceIsBuffer = false;
    changeMask |= kChangeBuffers;
}

// Position and texture-coordinate scale share kChangeBuffers with the data sources.
void RenderDevice::setPositionScale(f32 scale) {
    if (Render_AreNearlyEqual(scale, positionScale)) return;
    positionScale = scale;
    changeMask |= kChangeBuffers;
}

void RenderDevice::setTexCoordScale(int set, f32 scale) {
    (void)set;  // one scale serves every coordinate set
    if (Render_AreNearlyEqual(scale, texCoordScale)) return;
    texCoordScale = scale;
    changeMask |= kChangeBuffers;
}

void RenderDevice::clearLights() {
    // addLight takes no reference, so clearing the lists releases nothing.
    pointLights.clear();
    spotLights.clear();
    directionalLights.clear();
    changeMask |= kChangeLights;
}

void RenderDevice::addLight(RenderLight* light) {
    if (!light) return;
    // A light is skipped when all six of its diffuse and specular components times intensity lie
    // within 1/255 of zero. Example: intensity 0.5 with every component 0.006 gives 0.003, under
    // 0.0039, so the light is dropped.
    const f32 kDark = 1.0f / 255.0f;
    const f32 i = light->intensity;
    f32 products[6] = {light->diffuse.x * i,  light->diffuse.y * i,  light->diffuse.z * i,
                       light->specular.r * i, light->specular.g * i, light->specular.b * i};
    bool dark = true;
    for (f32 p : products) dark = dark && std::fabs(p) <= kDark;
    if (dark) return;
    switch (light->type) {
    case kLightPoint: pointLights.append(light); break;
    case kLightSpot: spotLights.append(light); break;
    case kLightDirectional:
        // Shadowed directional lights go to the front, so they come first, with the latest one
        // added leading.
        if (light->shadowed) directionalLights.insert(0, light);
        else directionalLights.append(light);
        break;
    // A light of unknown type is not listed and no change is flagged.
    default: return;
    }
    // Records the largest count each list reached during the frame. Outside a frame gRenderStats
    // is null and nothing is recorded.
    if (gRenderStats) {
        if (u32(pointLights.count) > gRenderStats->maxPointLights) gRenderStats->maxPointLights = u32(pointLights.count);
        if (u32(spotLights.count) > gRenderStats->maxSpotLights) gRenderStats->maxSpotLights = u32(spotLights.count);
        if (u32(directionalLights.count) > gRenderStats->maxDirectionalLights)
            gRenderStats->maxDirectionalLights = u32(directionalLights.count);
    }
    changeMask |= kChangeLights;
}

void RenderDevice::setFlatAmbient(const RealColor& color) {
    if (ColorsNearlyEqual(color, flatAmbient)) return;
    flatAmbient = color;
    changeMask |= kChangeLights;
}

void RenderDevice::setDirectionalAmbient(const RealColor& color) {
    if (ColorsNearlyEqual(color, directionalAmbient)) return;
    directionalAmbient = color;
    changeMask |= kChangeLights;
}

void RenderDevice::setFog(FogType type) {
    if (type == fogType) return;
    fogType = type;
    changeMask |= kChangeFog;
}

void RenderDevice::setFogRange(f32 start, f32 end) {
    if (Render_AreNearlyEqual(start, fogStart) && Render_AreNearlyEqual(end, fogEnd)) return;
    fogStart = start;
    fogEnd = end;
    // Range and colour are stored even while fog type is 0, but they are flagged only when fog is
    // on. setFog raises kChangeFog itself when fog is turned on.
    if (fogType != 0) changeMask |= kChangeFog;
}

void RenderDevice::setFogColor(const RealColor& color) {
    if (ColorsNearlyEqual(color, fogColor)) return;
    fogColor = color;
    if (fogType != 0) changeMask |= kChangeFog;
}

void RenderDevice::setMaterialAmbient(Color32 color) {
    // Packed colours are compared exactly, unlike the float colours in setFlatAmbient.
    if (color == materialAmbient) return;
    materialAmbient = color;
    changeMask |= kChangeMaterial;
}

void RenderDevice::setMaterialDiffuse(Color32 color) {
    if (color == materialDiffuse) return;
    materialDiffuse = color;
    changeMask |= kChangeMaterial;
}

void RenderDevice::setMaterialSpecular(Color32 color, f32 power) {
    if (color == materialSpecular && Render_AreNearlyEqual(power, specularPower)) return;
    materialSpecular = color;
    specularPower = power;
    changeMask |= kChangeMaterial;
}

void RenderDevice::setMaterialAlpha(f32 alpha) {
    if (Render_AreNearlyEqual(alpha, materialAlpha)) return;
    materialAlpha = alpha;
    changeMask |= kChangeMaterial;
}

void RenderDevice::setLightMask(unsigned int mask) {
    if (mask == lightMask) return;
    lightMask = mask;
    changeMask |= kChangeLights;
}

void RenderDevice::lockShader(ShaderVariant* variant) {
    // If the shader is already locked, setShader ignores the new variant, but the lock stays.
    setShader(variant);
    lockMask |= kChangeShader;
}

void RenderDevice::lockDepthTest(DepthTestMode mode) {
    // The value changes only if not already locked, and either way the lock bit is set, so a
    // second lockDepthTest with another mode keeps the first.
    if (mode != depthTest && !(lockMask & kChangeDepthTest)) {
        depthTest = mode;
        changeMask |= kChangeDepthTest;
    }
    lockMask |= kChangeDepthTest;
}

void RenderDevice::lockColorWrite(ColorWriteMask mask) {
    if (mask != colorWrite && !(lockMask & kChangeColorWrite)) {
        colorWrite = mask;
        changeMask |= kChangeColorWrite;
    }
    lockMask |= kChangeColorWrite;
}

void RenderDevice::lockFaceCulling(FaceCullingMode mode) {
    if (mode != faceCulling && !(lockMask & kChangeCulling)) {
        faceCulling = mode;
        changeMask |= kChangeCulling;
    }
    lockMask |= kChangeCulling;
}

// Releases the pending and applied references and nulls them, so later setters start from nothing
// current. changeMask and lockMask are left as they are.
void RenderDevice::clearResources() {
    DropShader(pendingShader);
    DropShader(appliedShader);
    pendingShader = appliedShader = nullptr;
    Drop(pendingVertexFormat);
    Drop(appliedVertexFormat);
    pendingVertexFormat = appliedVertexFormat = nullptr;
    Drop(pendingVertexBuffer);
    Drop(appliedVertexBuffer);
    pendingVertexBuffer = appliedVertexBuffer = nullptr;
    Drop(pendingIndexBuffer);
    Drop(appliedIndexBuffer);
    pendingIndexBuffer = appliedIndexBuffer = nullptr;
    vertexData = nullptr;
    vertexDataCount = 0;
    indexData = nullptr;
}

}  // namespace brisvel
