// The state flush: before every draw, each changed group of the cache becomes
// device states, sampler states and shader constants, in a fixed order, and the
// change mask is cleared.
#include <cmath>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderLight.h"
#include "brisvel/render/Shader.h"
#include "brisvel/render/Texture.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/render/dx9/ShaderDX9.h"
#include "brisvel/render/dx9/TextureResourceDX9.h"
#include "brisvel/render/dx9/VertexBufferDX9.h"

namespace brisvel {

namespace {

// Resolves a texture resource to the device texture that setTexture takes. A null resource gives a
// null device texture, which unbinds the stage. A non-null resource is cast to TextureResourceDX9.
gpu::Texture* DeviceTextureOf(TextureResource* t) {
    return t ? static_cast<TextureResourceDX9*>(t)->getDeviceTexture() : nullptr;
}

// True only when a device exists, slot 0 holds a target, and that target's format carries the sRGB
// bit. Samplers, material colours and fog all follow this one test, so they decode gamma together.
bool SlotZeroIsSrgb() {
    RenderDeviceDX9* d = static_cast<RenderDeviceDX9*>(gRenderDevice);
    if (!d) return false;
    RenderTargetDX9* t = static_cast<RenderTargetDX9*>(d->getRenderTargetAt(0));
    return t && (t->format & kTextureFormatSrgb);
}

// Unpacks a packed colour into floats in 0..1. For example, 0x80FF0000 gives r=1, g=0, b=0 and
// a=128/255, about 0.502.
RealColor ColorOf(Color32 c, bool srgb) {
    // The word holds blue, green, red and alpha from its low byte up.
    RealColor r = {f32((c >> 16) & 0xFF) / 255.0f, f32((c >> 8) & 0xFF) / 255.0f, f32(c & 0xFF) / 255.0f,
                   f32((c >> 24) & 0xFF) / 255.0f};
    // Gamma 2.2 is applied to red, green and blue only, so alpha stays linear. For example, 0.5
    // becomes about 0.218.
    if (srgb) {
        r.r = std::pow(r.r, 2.2f);
        r.g = std::pow(r.g, 2.2f);
        r.b = std::pow(r.b, 2.2f);
    }
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// SamplerDX9

void SamplerDX9::clear(gpu::Device* device) {
    // The pending reference is dropped first, because clear binds the null texture instead of
    // whatever was waiting.
    if (pending) pending->release();
    pending = nullptr;
    // Without a global null texture the stage is simply unbound with a null device texture.
    TextureResource* null = gNullTexture ? gNullTexture->getResource() : nullptr;
    device->setTexture(u32(index), DeviceTextureOf(null));
    // The new reference is added before the old applied one is released. This keeps the null
    // texture alive when it is already the applied texture.
    if (null) null->addReference();
    if (applied) applied->release();
    applied = null;
}

void SamplerDX9::flushState(PixelShaderDX9* shader, gpu::Device* device) {
    (void)shader;
    // An unchanged sampler sends nothing, so the per-draw call over every sampler stays cheap.
    if (!(state & kStateChanged)) {
        state &= ~kStateChanged;
        return;
    }
    // A null pending texture unbinds the stage and skips every sampler state below.
    TextureResource* t = pending;
    u32 i = u32(index);
    device->setTexture(i, DeviceTextureOf(t));
    if (t) {
        u32 mag, min, mip;
        // Filter 0 is point everywhere, 2 is trilinear, and 3 is anisotropic minify and magnify
        // with a linear mip filter. Any other value, including 1, gives linear minify and magnify
        // with a point mip filter.
        switch (t->filter) {
        case 0: mag = min = gpu::kFilterPoint; mip = gpu::kFilterPoint; break;
        case 2: mag = min = mip = gpu::kFilterLinear; break;
        case 3: mag = min = gpu::kFilterAnisotropic; mip = gpu::kFilterLinear; break;
        default: mag = min = gpu::kFilterLinear; mip = gpu::kFilterPoint; break;
        }
        device->setSamplerState(i, gpu::kSampMagFilter, mag);
        device->setSamplerState(i, gpu::kSampMinFilter, min);
        device->setSamplerState(i, gpu::kSampMipFilter, mip);
        // Only wrap mode 1 repeats; every other value clamps. Only U and V are set.
        u32 address = t->wrap == 1 ? gpu::kAddressWrap : gpu::kAddressClamp;
        device->setSamplerState(i, gpu::kSampAddressU, address);
        device->setSamplerState(i, gpu::kSampAddressV, address);
        f32 bias = t->mipBias;
        // The bias is clamped to -16..15.96875 before being sent as raw float bits. For example, a
        // bias of 20 is sent as 15.96875.
        if (bias < -16.0f) bias = -16.0f;
        if (bias > 15.96875f) bias = 15.96875f;
        device->setSamplerState(i, gpu::kSampMipMapLodBias, gpu::FloatBits(bias));
        // Reads are decoded only when both the texture and render slot 0 are sRGB.
        // flushRenderTargets repeats this choice for sRGB textures that stay bound when slot 0
        // changes.
        bool srgb = (t->format & kTextureFormatSrgb) && SlotZeroIsSrgb();
        device->setSamplerState(i, gpu::kSampSrgbTexture, srgb ? 1 : 0);
    }
    // The pending reference moves into applied without a new addReference, and the old applied
    // reference is released.
    if (applied) applied->release();
    applied = pending;
    pending = nullptr;
    // Statistics count only indices 0 to 15.
    if (gRenderStats && index >= 0 && index < 16) ++gRenderStats->textureChanges[index];
    // Zeroing the whole state clears the changed bit together with every other bit.
    state = 0;
}

// ---------------------------------------------------------------------------
// RenderDeviceDX9 flush

void RenderDeviceDX9::flushRenderTargets() {
    // Every slot below numTargets is set, and empty slots get a null surface so that an old target
    // is not left bound.
    for (i32 i = 0; i < numTargets; ++i) device->setRenderTarget(u32(i), targets[i] ? targets[i]->surface : nullptr);
    device->setDepthStencilSurface(depthTarget ? depthTarget->surface : nullptr);
    // sRGB writes follow slot 0 alone, whatever the other slots hold.
    bool srgb = numTargets > 0 && targets[0] && (targets[0]->format & kTextureFormatSrgb);
    device->setRenderState(gpu::kRsSrgbWriteEnable, srgb ? 1 : 0);
    // An sRGB texture that stays bound (its sampler is not sent again) is read
    // as the new slot 0 asks: decoded only into an sRGB slot 0.
    for (i32 i = 0; i < numSamplers; ++i) {
        const SamplerDX9& s = samplers[i];
        // Changed samplers are skipped here because their own flushState, in step 6 of flushState,
        // sends the sRGB read state anyway.
        if (s.applied && (s.applied->format & kTextureFormatSrgb) && !(s.state & Sampler::kStateChanged))
            device->setSamplerState(u32(s.index), gpu::kSampSrgbTexture, srgb ? 1 : 0);
    }
    if (gRenderStats) ++gRenderStats->renderTargetChanges;
    // Marking the viewport makes the next viewport step, later in the same flushState call, send
    // the cached viewport again after the target change.
    changeMask |= kChangeViewport;
}

void RenderDeviceDX9::flushViewport() {
    // Rounds to the nearest integer, halves away from zero, and turns zero and negatives into 0.
    // For example, 10.5 becomes 11 and -3.4 becomes 0.
    auto round = [](f32 v) -> u32 {
        long r = std::lround(v);
        return r > 0 ? u32(r) : 0;
    };
    gpu::Viewport v;
    v.x = round(viewportX);
    v.y = round(viewportY);
    v.width = round(viewportWidth);
    v.height = round(viewportHeight);
    // With reversed depth the depth range is swapped, so the far plane maps to 0 and the near
    // plane to 1.
    v.minZ = reversedDepth ? 1.0f : 0.0f;
    v.maxZ = reversedDepth ? 0.0f : 1.0f;
    device->setViewport(v);
}

// The pixel shader is chosen per vertex format, so it is null only when no shader variant is
// current.
PixelShaderDX9* RenderDeviceDX9::currentPixelShader() {
    ShaderVariant* v = getCurrentShader();
    if (!v) return nullptr;
    return static_cast<ShaderVariantDX9*>(v)->getPixelShader(getCurrentVertexFormat());
}

void RenderDeviceDX9::flushState() {
    // Set only by a shader switch. It forces steps 15 to 21 to run even with their bits clear, so
    // a newly bound program receives every constant group.
    bool changed = false;
    // 1. Render targets (the viewport follows).
    if (changeMask & kChangeTargets) flushRenderTargets();
    // 2. Viewport.
    if (changeMask & kChangeViewport) flushViewport();
    // 3. Vertex format.
    if (changeMask & kChangeVertexFormat) {
        VertexDeclaration* d = getCurrentVertexFormat();
        device->setVertexDeclaration(d ? static_cast<VertexDeclarationDX9*>(d)->getDeviceDeclaration() : nullptr);
        // The applied declaration changes only when one is pending. The pending reference becomes
        // the applied one, and the old applied one is released.
        if (pendingVertexFormat) {
            if (appliedVertexFormat) appliedVertexFormat->release();
            appliedVertexFormat = pendingVertexFormat;
            pendingVertexFormat = nullptr;
        }
    }
    // 4. A shader that cannot serve the vertices is replaced by the invalid one.
    if (!verifyShaderVerts() && gInvalidShader && gInvalidShader->getNumVariants() > 0)
        setShader(gInvalidShader->getVariantAt(0));
    // 5. Shader.
    if (changeMask & kChangeShader) {
        ShaderVariant* v = getCurrentShader();
        // Without a variant or a binding for this vertex format, a null program is set.
        ShaderBindingDX9* binding = v ? static_cast<ShaderVariantDX9*>(v)->getBinding(getCurrentVertexFormat()) : nullptr;
        device->setProgram(binding ? binding->getProgram() : nullptr);
        if (pendingShader) {
            // The old applied shader is released through its getShader, and the pending one's
            // reference moves into applied.
            if (appliedShader && appliedShader->getShader()) appliedShader->getShader()->release();
            appliedShader = pendingShader;
            pendingShader = nullptr;
        }
        if (gRenderStats) ++gRenderStats->shaderChanges;
        changed = true;
    }
    // 6. Samplers, every time.
    PixelShaderDX9* ps = currentPixelShader();
    for (i32 i = 0; i < numSamplers; ++i) samplers[i].flushState(ps, device);
    // Steps 7 onward test this copy of the mask; it is only cleared at the end.
    const u32 d = changeMask;
    // 7. Blending.
    if (d & kChangeBlend) {
        // Each row holds the source factor, the destination factor and the blend enable. Mode 0 is
        // opaque with blending off, 1 is alpha blending, 2 is additive by alpha, 3 uses a source
        // factor of one against inverse source alpha, 4 and 5 both multiply by the source colour,
        // and 6 is one against inverse source colour.
        static const u32 kBlend[7][3] = {
            {gpu::kBlendOne, gpu::kBlendZero, 0},          {gpu::kBlendSrcAlpha, gpu::kBlendInvSrcAlpha, 1},
            {gpu::kBlendSrcAlpha, gpu::kBlendOne, 1},      {gpu::kBlendOne, gpu::kBlendInvSrcAlpha, 1},
            {gpu::kBlendZero, gpu::kBlendSrcColor, 1},     {gpu::kBlendZero, gpu::kBlendSrcColor, 1},
            {gpu::kBlendOne, gpu::kBlendInvSrcColor, 1},
        };
        // An out-of-range mode panics before the table is indexed.
        if (blendMode < 0 || blendMode > 6) Kernel_Panic("dx9: invalid blend mode %d", blendMode);
        device->setRenderState(gpu::kRsSrcBlend, kBlend[blendMode][0]);
        device->setRenderState(gpu::kRsDestBlend, kBlend[blendMode][1]);
        device->setRenderState(gpu::kRsAlphaBlendEnable, kBlend[blendMode][2]);
    }
    // 8. Culling, mirrored with the projection unless the winding says otherwise.
    if (d & kChangeCulling) {
        // Bit 0 of projectionFlags flips the winding, and any faceWinding other than 1 flips it
        // again. For example, flags 1 with winding 0 gives m=0, so mode 1 culls clockwise faces.
        u32 m = projectionFlags & 1u;
        if (faceWinding != 1) m ^= 1u;
        u32 cull;
        switch (faceCulling) {
        case 0: cull = gpu::kCullNone; break;
        case 1: cull = m == 0 ? gpu::kCullCW : gpu::kCullCCW; break;
        case 2: cull = m == 0 ? gpu::kCullCCW : gpu::kCullCW; break;
        default: Kernel_Panic("dx9: invalid cull mode %d", faceCulling);
        }
        device->setRenderState(gpu::kRsCullMode, cull);
    }
    // 9. Fill mode.
    if (d & kChangeFillMode) device->setRenderState(gpu::kRsFillMode, fillMode != 0 ? gpu::kFillWireframe : gpu::kFillSolid);
    // 10. Depth test (mirrored while depth is reversed).
    if (d & kChangeDepthTest) {
        // The reversed table swaps less and greater so that a mode keeps its meaning under
        // reversed depth. Mode 1 becomes Greater, while Always, Equal and NotEqual stay as they
        // are.
        static const u32 kNormal[7] = {gpu::kCmpAlways,    gpu::kCmpLess,         gpu::kCmpLessEqual, gpu::kCmpEqual,
                                       gpu::kCmpGreater,   gpu::kCmpGreaterEqual, gpu::kCmpNotEqual};
        static const u32 kReversed[7] = {gpu::kCmpAlways,  gpu::kCmpGreater,   gpu::kCmpGreaterEqual, gpu::kCmpEqual,
                                         gpu::kCmpLess,    gpu::kCmpLessEqual, gpu::kCmpNotEqual};
        // Out-of-range modes panic before indexing.
        if (depthTest < 0 || depthTest > 6) Kernel_Panic("dx9: invalid depth test %d", depthTest);
        device->setRenderState(gpu::kRsZFunc, reversedDepth ? kReversed[depthTest] : kNormal[depthTest]);
    }
    // 11. Alpha test.
    if (d & kChangeAlphaTest) {
        static const u32 kFunc[7] = {gpu::kCmpAlways,  gpu::kCmpLess,         gpu::kCmpLessEqual, gpu::kCmpEqual,
                                     gpu::kCmpGreater, gpu::kCmpGreaterEqual, gpu::kCmpNotEqual};
        if (alphaTestMode < 0 || alphaTestMode > 6) Kernel_Panic("dx9: invalid alpha test %d", alphaTestMode);
        device->setRenderState(gpu::kRsAlphaRef, u32(alphaReference));
        device->setRenderState(gpu::kRsAlphaFunc, kFunc[alphaTestMode]);
        // Reference and function are sent even when mode 0 turns the test off.
        device->setRenderState(gpu::kRsAlphaTestEnable, alphaTestMode != 0 ? 1 : 0);
    }
    // 12. Depth bias, in units of the depth range.
    if (d & kChangeDepthBias) {
        // Both biases are divided by depthRange, which defaults to 1. For example, a bias of 0.5
        // with a range of 1000 is sent as 0.0005.
        device->setRenderState(gpu::kRsSlopeScaleDepthBias, gpu::FloatBits(slopeScaleDepthBias / depthRange));
        device->setRenderState(gpu::kRsDepthBias, gpu::FloatBits(depthBias / depthRange));
    }
    // 13, 14. Depth and colour writes.
    if (d & kChangeDepthWrite) device->setRenderState(gpu::kRsZWriteEnable, depthWrite ? 1 : 0);
    // colorWrite is passed through unchanged as the device's write mask.
    if (d & kChangeColorWrite) device->setRenderState(gpu::kRsColorWriteEnable, colorWrite);
    // 15-21. Shader constants and buffers.
    if ((d & (kChangeWorld | kChangeLocal | kChangeProjection)) || changed) flushMatrices(d, changed);
    if ((d & kChangeLights) || changed) flushLights();
    if ((d & kChangeTexCoordMatrices) || changed) flushTextureMatrices();
    if ((d & kChangeMaterial) || changed) flushMaterialColors();
    // Global data goes to both stages before material data, so in any overlap the material data is
    // written last.
    if ((d & kChangeShaderData) || changed) {
        ShaderVariant* v = getCurrentShader();
        if (v) {
            ShaderBindingDX9* b = static_cast<ShaderVariantDX9*>(v)->getBinding(getCurrentVertexFormat());
            b->getVertexShader()->flushStateBlock(globalData);
            b->getPixelShader()->flushStateBlock(globalData);
            b->getVertexShader()->flushStateBlock(materialData);
            b->getPixelShader()->flushStateBlock(materialData);
        }
    }
    if ((d & kChangeFog) || changed) flushFog();
    if ((d & kChangeBuffers) || changed) flushBuffers();
    // 22.
    changeMask = 0;
}

// The local matrix list and the combined local-to-projection matrix are sent on every call. The
// other matrices are sent only when their bits or a shader switch ask for them.
void RenderDeviceDX9::flushMatrices(u32 d, bool changed) {
    ShaderVariant* v = getCurrentShader();
    if (!v) return;
    ShaderBindingDX9* b = static_cast<ShaderVariantDX9*>(v)->getBinding(getCurrentVertexFormat());
    VertexShaderDX9* vs = b->getVertexShader();
    vs->setMatrixList(kUniformLocalMatrixList, localTransforms, numLocalTransforms);
    // The camera position is elements 12 to 15 of the orthonormal inverse of the world transform.
    if ((d & kChangeWorld) || changed) {
        vs->setMatrix(kUniformWorldMatrix, worldTransform);
        Matrix inverse;
        Matrix_OrthonormalInverse(&inverse, worldTransform);
        b->getPixelShader()->setVector(kUniformCameraPosition,
                                       Vector4(inverse.m[12], inverse.m[13], inverse.m[14], inverse.m[15]));
    }
    if ((d & kChangeProjection) || changed) vs->setMatrix(kUniformProjectionMatrix, deviceProjection);
    // Only localTransforms[0] enters the combined matrix, as projection times (world times local).
    Matrix worldLocal, localToProj;
    Matrix_Mul3x4(&worldLocal, worldTransform, localTransforms[0]);
    Matrix_Mul4x4(&localToProj, deviceProjection, worldLocal);
    vs->setMatrix(kUniformLocalToProjMatrix, localToProj);
    if ((d & (kChangeWorld | kChangeProjection)) || changed) {
        Matrix worldToProj;
        Matrix_Mul4x4(&worldToProj, deviceProjection, worldTransform);
        vs->setMatrix(kUniformWorldToProjMatrix, worldToProj);
    }
}

void RenderDeviceDX9::flushLights() {
    PixelShaderDX9* ps = currentPixelShader();
    if (!ps) return;
    // At most 8 lights of each kind are taken, and at most 64 uniform slots are filled.
    enum { kMaxTaken = 8, kMaxSlots = 64 };
    struct Kind {
        FlexArray<RenderLight*>* list;
        ShaderUniformIndex first;  // position (or direction) list
        u8* tooMany;
    };
    // Without statistics, the overflow flags are written into these local bytes instead.
    u8 dummy[3] = {0, 0, 0};
    Kind kinds[3] = {
        {&pointLights, kUniformPointLightPosList, gRenderStats ? &gRenderStats->tooManyPointLights : &dummy[0]},
        {&spotLights, kUniformSpotLightPosList, gRenderStats ? &gRenderStats->tooManySpotLights : &dummy[1]},
        {&directionalLights, kUniformDirLightDirList, gRenderStats ? &gRenderStats->tooManyDirectionalLights : &dummy[2]},
    };
    for (int k = 0; k < 3; ++k) {
        Kind& kind = kinds[k];
        // A kind whose list uniform is absent from the shader is skipped entirely, including its
        // count uniform.
        int slots = ps->getUniformCount(kind.first);
        if (slots <= 0) continue;  // the shader has no lights of this kind
        if (slots > kMaxSlots) slots = kMaxSlots;
        // Overflow compares the whole list, not only the masked lights, against the slots.
        if (kind.list->count > slots) *kind.tooMany = 1;
        RenderLight* taken[kMaxTaken];
        int n = 0;
        // Lights are taken in list order when their mask shares a bit with lightMask, stopping at
        // 8.
        for (RenderLight* light : *kind.list) {
            if (n == kMaxTaken) break;
            if (light->mask & lightMask) taken[n++] = light;
        }
        // For example, 10 lights in the list, 6 matching the mask and 4 slots give taken=6,
        // sent=4, and the overflow flag set.
        int sent = n < slots ? n : slots;
        Vector4 a[kMaxSlots], b[kMaxSlots], c[kMaxSlots], e[kMaxSlots];
        // Unused slots are zeroed so stale lights vanish; specular alpha defaults to 1.
        for (int i = 0; i < slots; ++i) {
            a[i] = b[i] = e[i] = Vector4();
            c[i] = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
        }
        int shadowed = 0;
        RealColor shadowColor = {0, 0, 0, 0};
        for (int i = 0; i < sent; ++i) {
            RenderLight* l = taken[i];
            // Diffuse and specular colour are scaled by intensity, but specular alpha is not.
            f32 in = l->intensity;
            Vector3 diffuse = l->diffuse * in;
            c[i] = Vector4(l->specular.r * in, l->specular.g * in, l->specular.b * in, l->specular.a);
            const Vector3& p = l->getPosition();
            if (k == 0) {
                f32 r = static_cast<PointLight*>(l)->radius;
                // The w component carries 1/r², for example 0.0625 for radius 4. A zero radius
                // sends 0.
                a[i] = Vector4(p, r != 0.0f ? 1.0f / (r * r) : 0.0f);
                b[i] = Vector4(diffuse, in);
            } else if (k == 1) {
                SpotLight* s = static_cast<SpotLight*>(l);
                // For example, radius 30 and falloffRadius 20 give a spread of 10, sent as 0.1 in
                // the direction's w component. The diffuse w holds falloffRadius rather than
                // intensity.
                f32 spread = s->radius - s->falloffRadius;
                a[i] = Vector4(p, s->length != 0.0f ? 1.0f / s->length : 0.0f);
                e[i] = Vector4(l->direction, spread != 0.0f ? 1.0f / spread : 0.0f);
                b[i] = Vector4(diffuse, s->falloffRadius);
            } else {
                a[i] = Vector4(l->direction, 0.0f);
                b[i] = Vector4(diffuse, in);
                // Each shadowed light overwrites the shadow matrix and colour, so the last one in
                // order wins, while the counter counts them all.
                if (l->getShadowMap()) {
                    ps->setMatrix(kUniformShadowMatrix, l->shadowMatrix);
                    shadowColor = l->shadowColor;
                    ++shadowed;
                }
            }
        }
        // Every slot is sent, including the zeroed tail, together with the number actually filled.
        if (k == 0) {
            ps->setVectorList(kUniformPointLightPosList, a, slots);
            ps->setVectorList(kUniformPointLightDiffuseList, b, slots);
            ps->setVectorList(kUniformPointLightSpecList, c, slots);
            ps->setInt(kUniformNumPointLights, sent);
        } else if (k == 1) {
            ps->setVectorList(kUniformSpotLightPosList, a, slots);
            ps->setVectorList(kUniformSpotLightDirList, e, slots);
            ps->setVectorList(kUniformSpotLightDiffuseList, b, slots);
            ps->setVectorList(kUniformSpotLightSpecList, c, slots);
            ps->setInt(kUniformNumSpotLights, sent);
        } else {
            ps->setVectorList(kUniformDirLightDirList, a, slots);
            ps->setVectorList(kUniformDirLightDiffuseList, b, slots);
            ps->setVectorList(kUniformDirLightSpecList, c, slots);
            ps->setColor(kUniformShadowColor, shadowColor);
            ps->setInt(kUniformNumDirLights, sent);
            ps->setInt(kUniformNumShadowedDirLights, shadowed);
        }
    }
    // Both ambient colours are sent even when every kind was skipped.
    ps->setColor(kUniformGlobalAmbient, flatAmbient);
    ps->setColor(kUniformDirAmbientColor, directionalAmbient);
}

void RenderDeviceDX9::flushTextureMatrices() {
    PixelShaderDX9* ps = currentPixelShader();
    // Exactly two texture-coordinate matrices are sent.
    if (ps) ps->setMatrixList(kUniformUVTransformList, texCoordMatrices, 2);
}

void RenderDeviceDX9::flushMaterialColors() {
    PixelShaderDX9* ps = currentPixelShader();
    if (!ps) return;
    // The three material colours are decoded to linear when slot 0 is sRGB. The exponent and alpha
    // are sent as they are.
    bool srgb = SlotZeroIsSrgb();
    ps->setColor(kUniformAmbientColor, ColorOf(materialAmbient, srgb));
    ps->setColor(kUniformDiffuseColor, ColorOf(materialDiffuse, srgb));
    ps->setColor(kUniformSpecularColor, ColorOf(materialSpecular, srgb));
    ps->setFloat(kUniformSpecularExponent, specularPower);
    ps->setFloat(kUniformMaterialAlpha, materialAlpha);
}

void RenderDeviceDX9::flushFog() {
    PixelShaderDX9* ps = currentPixelShader();
    if (!ps) return;
    // With fog off, colour and parameters are zeroed. With fog on, the parameters are the start
    // and 1/(end-start). For example, start 10 and end 110 give (10, 0.01, 0, 0), and equal ends
    // send 0.
    if (fogType != 0) {
        RealColor c = fogColor;
        if (SlotZeroIsSrgb()) {
            c.r = std::pow(c.r, 2.2f);
            c.g = std::pow(c.g, 2.2f);
            c.b = std::pow(c.b, 2.2f);
        }
        f32 span = fogEnd - fogStart;
        ps->setColor(kUniformFogColor, c);
        ps->setVector(kUniformFogParams, Vector4(fogStart, span != 0.0f ? 1.0f / span : 0.0f, 0.0f, 0.0f));
    } else {
        ps->setVector(kUniformFogColor, Vector4());
        ps->setVector(kUniformFogParams, Vector4());
    }
}

// Stream 0 uses the stride of the current declaration, or 0 when there is none.
void RenderDeviceDX9::flushBuffers() {
    VertexDeclaration* decl = getCurrentVertexFormat();
    u32 stride = decl ? u32(decl->getStride()) : 0;
    if (vertexSourceIsBuffer) {
        // A pending buffer wins over the applied one and takes its place. A non-buffer source
        // unbinds the stream and releases the applied buffer.
        VertexBuffer* vb = pendingVertexBuffer ? pendingVertexBuffer : appliedVertexBuffer;
        device->setStreamSource(0, vb ? static_cast<VertexBufferDX9*>(vb)->getDeviceBuffer() : nullptr, 0, stride);
        if (pendingVertexBuffer) {
            if (appliedVertexBuffer) appliedVertexBuffer->release();
            appliedVertexBuffer = pendingVertexBuffer;
            pendingVertexBuffer = nullptr;
        }
    } else {
        device->setStreamSource(0, nullptr, 0, stride);
        if (appliedVertexBuffer) appliedVertexBuffer->release();
        appliedVertexBuffer = nullptr;
    }
    // Indices follow the same rules as the vertex stream: pending wins, and a non-buffer source
    // unbinds and releases.
    if (indexSourceIsBuffer) {
        IndexBuffer* ib = pendingIndexBuffer ? pendingIndexBuffer : appliedIndexBuffer;
        device->setIndices(ib ? static_cast<IndexBufferDX9*>(ib)->getDeviceBuffer() : nullptr);
        if (pendingIndexBuffer) {
            if (appliedIndexBuffer) appliedIndexBuffer->release();
            appliedIndexBuffer = pendingIndexBuffer;
            pendingIndexBuffer = nullptr;
        }
    } else {
        device->setIndices(nullptr);
        if (appliedIndexBuffer) appliedIndexBuffer->release();
        appliedIndexBuffer = nullptr;
    }
}

}  // namespace brisvel
