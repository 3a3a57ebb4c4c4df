/*
 * Materials are built either from a shader, whose samplers each get a texture slot, or from a file
 * record that CheckData validates before any field is used. Slots tie textures to shader samplers
 * by usage text. getTextureBinding turns the slot list into sampler indices for a given shader and
 * caches the result; addTextureSlot empties that cache because the mapping changes. bind() pushes
 * colours, masks and render state to the device, and bindTextures then places each slot's texture
 * at its sampler's location. Every texture and shader pointer held here owns one reference.
 */
#include "brisvel/render/Material.h"

#include <cstdlib>
#include <cstring>

#include "brisvel/file/FilePath.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Shader.h"
#include "brisvel/render/Texture.h"
#include "brisvel/render/VertexDeclaration.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

// The shader a resource request gave, or null (reference dropped, logged) when
// the file is of another type.
ShaderResource* AsShader(Resource* resource, const char* path) {
    if (!resource) return nullptr;
    if (resource->getType() != kResourceTypeShader) {
        Kernel_Log("material: %s is not a shader file", path);
        resource->release();
        return nullptr;
    }
    return static_cast<ShaderResource*>(resource);
}

// Sums in 64 bits: with a count below 2^31 and records of 96 or 48 bytes, the product cannot wrap.
// For example, two slot records of 96 bytes at offset 200 end at 392, which must not exceed size.
bool FitsIn(u64 offset, u64 count, u64 recordSize, u64 size) { return offset + count * recordSize <= size; }

}  // namespace

// ---------------------------------------------------------------------------
// TextureSlot

TextureSlot::TextureSlot() : texture(nullptr) {
    usage[0] = '\0';
}

// The texture starts null, so setTexture takes a fresh reference rather than releasing one the new
// slot never held.
TextureSlot::TextureSlot(const TextureSlot& other) : texture(nullptr), transform(other.transform) {
    std::memcpy(usage, other.usage, sizeof usage);
    setTexture(other.texture);
}

TextureSlot& TextureSlot::operator=(const TextureSlot& other) {
    if (this == &other) return *this;
    std::memcpy(usage, other.usage, sizeof usage);
    setTexture(other.texture);
    transform = other.transform;
    return *this;
}

void TextureSlot::setUsage(const char* u) { String_MustCopy(usage, u ? u : "", sizeof usage); }

void TextureSlot::setTexture(Texture* t) {
    if (t == texture) return;
    if (t) t->addReference();
    if (texture) texture->release();
    texture = t;
}

void TextureSlot::initFromData(const TextureSlotData* record) {
    char file[65];
    // The 64-byte name need not be terminated in the record, so the code reads a copy with a 65th
    // byte for the terminator.
    std::memcpy(file, record->fileName, 64);
    file[64] = '\0';
    if (file[0] && !String_AreEqualCI(file, "NULL")) {
        Texture* t = Texture::LoadFromFile(file);
        setTexture(t);
        // The reference from LoadFromFile is dropped once the slot holds its own.
        if (t) t->release();
    } else {
        setTexture(gNullTexture);
    }
}

// ---------------------------------------------------------------------------
// Construction

Material::Material(ShaderResource* s) : shader(s) {
    if (shader) shader->addReference();
}

Material::Material(const Material* source) : shader(source->shader) {
    if (shader) shader->addReference();
    shaderData.copyFrom(source->shaderData);
    // Slots are copied through TextureSlot assignment, which adds a reference to each texture.
    for (int i = 0; i < kMaxSlots; ++i) slots[i] = source->slots[i];
    numSlots = source->numSlots;
    // The cached sampler mappings stay valid because the copy has the same slots and usages.
    for (const BindingCacheEntry& e : source->bindingCache) bindingCache.append(e);
    ambient = source->ambient;
    diffuse = source->diffuse;
    specular = source->specular;
    specularPower = source->specularPower;
    alpha = source->alpha;
    blendMode = source->blendMode;
    faceCulling = source->faceCulling;
    colorWrite = source->colorWrite;
    depthWrite = source->depthWrite;
    depthTest = source->depthTest;
    alphaTest = source->alphaTest;
    alphaReference = source->alphaReference;
    depthBias[0] = source->depthBias[0];
    depthBias[1] = source->depthBias[1];
    lineWidth = source->lineWidth;
    sceneMask = source->sceneMask;
    lightMask = source->lightMask;
}

Material::~Material() {
    // All six slots are cleared; unused ones hold null, so nothing is released for them.
    for (TextureSlot& slot : slots) slot.setTexture(nullptr);
    if (shader) shader->release();
}

Material* Material::CreateEmpty(ShaderResource* s, FragmentBlendMode mode) {
    Material* m = new Material(s);
    m->setBlendMode(mode);
    m->initTexturesFromShader();
    return m;
}

Material* Material::CreateEmpty(const char* shaderPath, FragmentBlendMode mode) {
    ShaderResource* s = AsShader(Resource_LoadFromFileAsync(shaderPath), shaderPath);
    if (!s) {
        s = gInvalidShader;
        // The fallback shader gains a reference so that the release below balances either path.
        if (s) s->addReference();
    }
    Material* m = CreateEmpty(s, mode);
    if (s) s->release();  // the material holds its own
    return m;
}

Material* Material::CreateFromTexture(Texture* texture, FragmentBlendMode mode) {
    Material* m = CreateEmpty(gTextureShader, mode);
    // The texture shader's slots come from its samplers, so "color" is found only if the shader
    // has such a sampler.
    TextureSlot* slot = m->getTextureSlotWithUsage("color");
    if (slot) slot->setTexture(texture);
    else Kernel_Log("material: the texture shader has no \"color\" sampler");
    return m;
}

Material* Material::LoadFromFile(const char* path) {
    const char* extension = path ? FilePath_GetExtension(path) : nullptr;
    // The extension list ends with a null pointer.
    if (!extension || !String_IsOneOfCI(extension, "qztex", "png", "tga", nullptr)) return nullptr;
    Texture* texture = Texture::LoadFromFile(path);
    Material* m = CreateEmpty(gTextureShader, 0);
    // This slot comes after the shader's own, so bindTextures binds it after any earlier slot
    // mapped to the same sampler.
    TextureSlot* slot = m->addTextureSlot("color");
    // With every slot taken by the shader's own samplers, the shader's "color"
    // slot takes the texture: it maps to the same sampler.
    if (!slot) slot = m->getTextureSlotWithUsage("color");
    if (slot) slot->setTexture(texture);
    else Kernel_Log("material: no slot for the texture of %s", path);
    if (texture) texture->release();
    return m;
}

bool Material::CheckData(const MaterialData* record, const unsigned char* base, unsigned size, const char** reason) {
    auto fail = [reason](const char* text) {
        if (reason) *reason = text;
        return false;
    };
    if (reason) *reason = nullptr;
    const unsigned char* at = reinterpret_cast<const unsigned char*>(record);
    // The record must start at or after base and end within size bytes; the offset is widened to
    // 64 bits before the addition.
    if (!record || !base || at < base || u64(at - base) + sizeof(MaterialData) > size)
        return fail("the record lies outside the file");
    MaterialData r;
    // Fields are read from a copy, so the record may sit at any alignment.
    std::memcpy(&r, record, sizeof r);
    if (!std::memchr(r.shaderName, 0, sizeof r.shaderName)) return fail("the shader name is not terminated");
    if (!r.shaderName[0]) return fail("the record names no shader");
    // Each mode is unsigned, so only the upper limit needs checking.
    if (r.blendMode > 6) return fail("the blend mode is out of range");
    if (r.faceCulling > 2) return fail("the face culling mode is out of range");
    if (r.depthTest > 6) return fail("the depth test is out of range");
    if (r.alphaTest > 6) return fail("the alpha-test mode is out of range");
    // Negative counts are refused first, because widening them to u64 would turn them into huge
    // values. Zero counts skip the offset checks, so their offsets may hold anything.
    if (r.numTextureSlots < 0) return fail("the texture-slot count is negative");
    if (r.numShaderVectors < 0) return fail("the shader-vector count is negative");
    if (r.numTextureSlots > 0 && !FitsIn(r.textureSlotOffset, u64(r.numTextureSlots), sizeof(TextureSlotData), size))
        return fail("the texture-slot records lie outside the file");
    if (r.numShaderVectors > 0 &&
        !FitsIn(r.shaderVectorOffset, u64(r.numShaderVectors), sizeof(ShaderVectorData), size))
        return fail("the shader-vector records lie outside the file");
    for (i32 i = 0; i < r.numTextureSlots; ++i) {
        TextureSlotData s;
        std::memcpy(&s, base + r.textureSlotOffset + u64(i) * sizeof(TextureSlotData), sizeof s);
        if (!std::memchr(s.usage, 0, sizeof s.usage)) return fail("a slot usage is not terminated");
        if (!std::memchr(s.fileName, 0, sizeof s.fileName)) return fail("a slot file name is not terminated");
    }
    for (i32 i = 0; i < r.numShaderVectors; ++i) {
        ShaderVectorData v;
        std::memcpy(&v, base + r.shaderVectorOffset + u64(i) * sizeof(ShaderVectorData), sizeof v);
        if (!std::memchr(v.name, 0, sizeof v.name)) return fail("a shader-vector name is not terminated");
    }
    return true;
}

Material* Material::CreateFromData(const MaterialData* record, const unsigned char* base, unsigned size) {
    const char* reason = nullptr;
    if (!CheckData(record, base, size, &reason)) {
        Kernel_Log("material: invalid material record: %s", reason);
        return nullptr;
    }
    // CheckData found a terminator within the 64 bytes, so this copy is a valid string.
    char shaderName[sizeof record->shaderName];
    std::memcpy(shaderName, record->shaderName, sizeof shaderName);
    ShaderResource* s = AsShader(Resource_LoadFromFile(shaderName), shaderName);
    if (!s) return nullptr;
    Material* m = new Material(s);
    s->release();  // the material holds its own
    m->initFromData(record, base);
    return m;
}

// ---------------------------------------------------------------------------
// Slots

void Material::initTexturesFromShader() {
    if (!shader) return;
    for (int i = 0; i < shader->getNumSamplers(); ++i) {
        // Slots follow sampler order. A shader with more than six samplers gets six slots; the
        // rest are left out and the refusal is logged.
        TextureSlot* slot = addTextureSlot(shader->getSamplerAt(i)->usage);
        if (!slot) break;
        slot->setTexture(gNullTexture);
    }
}

void Material::initTexturesFromData(const TextureSlotData* records, int count) {
    if (!shader) return;
    for (int i = 0; i < shader->getNumSamplers(); ++i) {
        const char* usage = shader->getSamplerAt(i)->usage;
        TextureSlot* slot = addTextureSlot(usage);
        if (!slot) break;
        const TextureSlotData* found = nullptr;
        // Records are scanned in order and the first with the same usage wins; records that match
        // no sampler are ignored. Each record is copied before it is read, and its usage must be
        // terminated, because this public method does not itself call CheckData.
        for (int k = 0; k < count && !found; ++k) {
            TextureSlotData record;
            std::memcpy(&record, &records[k], sizeof record);
            if (std::memchr(record.usage, 0, sizeof record.usage) && String_AreEqual(record.usage, usage))
                found = &records[k];
        }
        if (found) {
            TextureSlotData record;
            std::memcpy(&record, found, sizeof record);
            slot->initFromData(&record);
        } else {
            slot->setTexture(gNullTexture);
        }
    }
}

TextureSlot* Material::addTextureSlot(const char* usage) {
    if (numSlots >= kMaxSlots) {
        Kernel_Log("material: no room for a seventh texture slot (%s)", usage ? usage : "");
        return nullptr;
    }
    TextureSlot* slot = &slots[numSlots++];
    slot->setUsage(usage ? usage : "");
    // Each slot's sampler index depends on the slot list, so the cached mappings are discarded.
    bindingCache.clear();
    return slot;
}

TextureSlot* Material::getTextureSlotWithUsage(const char* usage) {
    if (!usage) return nullptr;
    // All six slots are scanned, unused ones too. An unused slot's usage is empty unless set, so
    // empty text can match an unused slot.
    for (TextureSlot& slot : slots)
        if (String_AreEqual(slot.usage, usage)) return &slot;
    return nullptr;
}

void Material::initFromData(const MaterialData* record, const unsigned char* base) {
    MaterialData r;
    std::memcpy(&r, record, sizeof r);
    ambient = r.ambient;
    diffuse = r.diffuse;
    // For example, a diffuse of 0x80FFFFFF gives an alpha of 128 / 255, about 0.50. Colour write,
    // depth bias and line width are not in the record and keep their current values.
    alpha = f32(r.diffuse >> 24) / 255.0f;
    specular = r.specular;
    specularPower = r.specularPower;
    blendMode = r.blendMode;
    faceCulling = r.faceCulling;
    depthTest = r.depthTest;
    depthWrite = r.depthWrite;
    alphaTest = r.alphaTest;
    alphaReference = r.alphaReference;
    sceneMask = r.sceneMask;
    lightMask = r.lightMask;
    initTexturesFromData(r.numTextureSlots > 0 ? reinterpret_cast<const TextureSlotData*>(base + r.textureSlotOffset)
                                               : nullptr,
                         r.numTextureSlots);
    for (i32 i = 0; i < r.numShaderVectors; ++i) {
        ShaderVectorData v;
        std::memcpy(&v, base + r.shaderVectorOffset + u64(i) * sizeof(ShaderVectorData), sizeof v);
        // Names get one extra byte, so a full 32-character name is still terminated.
        char name[sizeof v.name + 1];
        std::memcpy(name, v.name, sizeof v.name);
        name[sizeof v.name] = '\0';
        shaderData.setVector(name, Vector4(v.x, v.y, v.z, v.w));
    }
}

// ---------------------------------------------------------------------------
// Queries and binding

bool Material::isFullyLoaded() const {
    if (!shader || !shader->isLoaded() || !shader->areAllDependenciesLoaded()) return false;
    for (int i = 0; i < numSlots; ++i) {
        Texture* t = slots[i].texture;
        // A slot without a texture does not hold up loading, but a texture with no resource does.
        if (!t) continue;
        TextureResource* r = t->getResource();
        if (!r || !r->isLoaded() || !r->areAllDependenciesLoaded()) return false;
    }
    return true;
}

ShaderBinding* Material::getShaderBinding(ShaderResource* s, VertexDeclaration* declaration) const {
    if (!s) s = shader;
    if (!s || s->getNumVariants() == 0) return nullptr;
    ShaderVariant* best = s->getVariantAt(0);
    // With one variant or no declaration, variant 0 is used unchanged.
    if (declaration && s->getNumVariants() >= 2) {
        int bestScore = -1;
        for (int i = 0; i < s->getNumVariants(); ++i) {
            ShaderVariant* v = s->getVariantAt(i);
            // Index-count differences weigh 1000, texture-coordinate differences 100 and colour
            // differences 10. For example, a variant with 2 indices, 1 texture coordinate and 0
            // colours, against a declaration with 1, 2 and 0, scores 1000 + 100 = 1100. On a tie
            // the earlier variant stays, because only a strictly lower score replaces it.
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
    // A null shader uses ID 0. A cached mapping is reused only when both the pointer and the
    // shader's current ID match.
    u32 id = s ? s->getID() : 0;
    for (const BindingCacheEntry& e : bindingCache)
        if (e.shader == s && e.shaderId == id) return e.samplers;
    BindingCacheEntry e;
    e.shaderId = id;
    e.shader = s;
    for (int i = 0; i < kMaxSlots; ++i)
        e.samplers[i] = (s && i < numSlots) ? s->getSamplerIndexForUsage(slots[i].usage) : -1;
    // A shader still loading has no samplers yet: its answer is not kept.
    if (!s || !s->isLoaded()) {
        // The returned pointer stays valid only until the next uncached call for a loading shader,
        // which overwrites the scratch mapping.
        scratchBinding = e;
        return scratchBinding.samplers;
    }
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
    // A value of 2 forces depth writes on, and any other non-zero value forces them off. With 0,
    // writes are on for blend modes 0 and 5 and otherwise only when alpha testing is on; for
    // example, blend mode 1 without an alpha test writes no depth.
    if (depthWrite == 2) write = true;
    else if (depthWrite != 0) write = false;
    else if (blendMode == 0 || blendMode == 5) write = true;
    else write = alphaTest != 0;
    d->setDepthWrite(write);
    d->setDepthBias(depthBias[0], depthBias[1]);
    d->setFaceCulling(faceCulling);
    d->setDepthTest(depthTest);
    d->setLineWidth(lineWidth);
    // An empty constant block is not passed; the device's material data is cleared instead.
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
    // Samplers are cleared before any slot binds, and then only slots with a valid sampler index
    // and location are bound.
    d->clearSamplers();
    for (int i = 0; i < numSlots; ++i) {
        int samplerIndex = entry[i];
        // The indices come from getTextureBinding, where -1 means the shader has no sampler of
        // that usage.
        if (samplerIndex < 0 || samplerIndex >= s->getNumSamplers()) continue;
        int location = binding->getSamplerLocation(samplerIndex);
        if (location < 0) continue;
        const ShaderSampler* sampler = s->getSamplerAt(samplerIndex);
        Texture* texture = slots[i].texture;
        // A sampler tied to a scene texture uses that texture instead of the slot's when the scene
        // supplies one; a null scene texture leaves the slot's texture in place.
        if (sampler->sceneTextureIndex >= 0 && gRenderScene) {
            Texture* sceneTexture = gRenderScene->getSceneTexture(sampler->sceneTextureIndex);
            if (sceneTexture) texture = sceneTexture;
        }
        if (texture) texture->bind(d->getSamplerAtLocation(location));
        // The coordinate matrix comes from the slot, even when a scene texture has replaced the
        // slot's texture.
        if (sampler->texCoordMatrixIndex >= 0) d->setTexCoordMatrixAt(sampler->texCoordMatrixIndex, slots[i].transform);
    }
}

}  // namespace brisvel
