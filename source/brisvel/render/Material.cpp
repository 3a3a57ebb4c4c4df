#include "brisvel/render/Material.h"

#include <cstring>
#include <cstdlib>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Shader.h"
#include "brisvel/render/Texture.h"
#include "brisvel/render/VertexDeclaration.h"
#include "brisvel/util/String.h"

namespace brisvel {

TextureSlot::TextureSlot() : texture(nullptr) { usage[0] = '\0'; }

void TextureSlot::setUsage(const char* u) { String_MustCopy(usage, u, sizeof usage); }

void TextureSlot::setTexture(Texture* t) {
    if (t == texture) return;
    if (t) t->addReference();
    if (texture) texture->release();
    texture = t;
}

Material::Material(ShaderResource* s) : shader(s) {
    if (shader) shader->addReference();
}

Material::~Material() {
    for (TextureSlot& slot : slots) slot.setTexture(nullptr);
    if (shader) shader->release();
}

Material* Material::CreateEmpty(ShaderResource* shader, FragmentBlendMode mode) {
    Material* m = new Material(shader);
    m->setBlendMode(mode);
    m->initTexturesFromShader();
    return m;
}

Material* Material::CreateFromTexture(Texture* texture, FragmentBlendMode mode) {
    Material* m = CreateEmpty(gTextureShader, mode);
    TextureSlot* slot = m->getTextureSlotWithUsage("color");
    if (slot) slot->setTexture(texture);
    else Kernel_Log("material: the texture shader has no \"color\" sampler");
    return m;
}

void Material::initTexturesFromShader() {
    if (!shader) return;
    for (int i = 0; i < shader->getNumSamplers(); ++i) {
        TextureSlot* slot = addTextureSlot(shader->getSamplerAt(i)->usage);
        if (!slot) break;
        slot->setTexture(gNullTexture);
    }
}

TextureSlot* Material::addTextureSlot(const char* usage) {
    if (numSlots >= kMaxSlots) {
        Kernel_Log("material: no room for a seventh texture slot (%s)", usage ? usage : "");
        return nullptr;
    }
    TextureSlot* slot = &slots[numSlots++];
    slot->setUsage(usage ? usage : "");
    bindingCache.clear();
    return slot;
}

TextureSlot* Material::getTextureSlotWithUsage(const char* usage) {
    for (TextureSlot& slot : slots)
        if (String_AreEqual(slot.usage, usage)) return &slot;
    return nullptr;
}

ShaderBinding* Material::getShaderBinding(ShaderResource* s, VertexDeclaration* declaration) const {
    if (!s) s = shader;
    if (!s || s->getNumVariants() == 0) return nullptr;
    ShaderVariant* best = s->getVariantAt(0);
    if (declaration && s->getNumVariants() >= 2) {
        int bestScore = -1;
        for (int i = 0; i < s->getNumVariants(); ++i) {
            ShaderVariant* v = s->getVariantAt(i);
            int score = std::abs(v->numIndices - declaration->getNumIndices()) * 1000 +
                        std::abs(v->numTexCoords - declaration->getNumTexCoords()) * 100 +
                        std::abs(v->numColors - declaration->getNumColors()) * 10;
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                best = v;
            }
        }
    }
    return best->getBinding(declaration, this);
}

const i32* Material::getTextureBinding(ShaderResource* s) {
    for (const BindingCacheEntry& e : bindingCache)
        if (e.shader == s) return e.samplers;
    BindingCacheEntry e;
    e.shaderId = s ? s->getID() : 0;
    e.shader = s;
    for (int i = 0; i < kMaxSlots; ++i)
        e.samplers[i] = (s && i < numSlots) ? s->getSamplerIndexForUsage(slots[i].usage) : -1;
    bindingCache.append(e);
    return bindingCache[bindingCache.count - 1].samplers;
}

void Material::bind(const ShaderBinding* binding) {
    RenderDevice* d = gRenderDevice;
    if (!d || !binding) return;
    d->setShader(binding->getVariant());
    d->setMaterialAmbient(ambient);
    d->setMaterialDiffuse(diffuse);
    d->setMaterialSpecular(specular, specularPower);
    d->setMaterialAlpha(alpha);
    d->setLightMask(lightMask);
    d->setBlendMode(blendMode);
    d->setColorWrite(colorWrite);
    d->setAlphaTest(alphaTest, alphaReference);
    bool write;
    if (depthWrite == 2) write = true;
    else if (depthWrite != 0) write = false;
    else if (blendMode == 0 || blendMode == 5) write = true;
    else write = alphaTest != 0;
    d->setDepthWrite(write);
    d->setDepthBias(depthBias[0], depthBias[1]);
    d->setFaceCulling(faceCulling);
    d->setDepthTest(depthTest);
    d->setLineWidth(lineWidth);
    if (shaderData.isEmpty()) d->clearMaterialData();
    else d->setMaterialData(&shaderData);
    bindTextures(binding);
}

void Material::bindTextures(const ShaderBinding* binding) {
    RenderDevice* d = gRenderDevice;
    if (!d || !binding || !binding->getVariant()) return;
    ShaderResource* s = binding->getVariant()->getShader();
    if (!s) return;
    const i32* entry = getTextureBinding(s);
    d->clearSamplers();
    for (int i = 0; i < numSlots; ++i) {
        int samplerIndex = entry[i];
        if (samplerIndex < 0 || samplerIndex >= s->getNumSamplers()) continue;
        int location = binding->getSamplerLocation(samplerIndex);
        if (location < 0) continue;
        const ShaderSampler* sampler = s->getSamplerAt(samplerIndex);
        Texture* texture = slots[i].texture;
        if (sampler->sceneTextureIndex >= 0 && gRenderScene) {
            Texture* sceneTexture = gRenderScene->getSceneTexture(sampler->sceneTextureIndex);
            if (sceneTexture) texture = sceneTexture;
        }
        if (texture) texture->bind(d->getSamplerAtLocation(location));
        if (sampler->texCoordMatrixIndex >= 0) d->setTexCoordMatrixAt(sampler->texCoordMatrixIndex, slots[i].transform);
    }
}

}  // namespace brisvel
