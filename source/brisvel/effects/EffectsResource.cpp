/*
 * Validates effects sets, loads them and gives indexed access to their records. InspectData runs
 * Checker over the raw bytes: it checks the header, that each record table lies inside the set,
 * and that every cross-reference names an existing record. initWithData then keeps a reference to
 * the Data, copies the header, and creates the embedded animation set and one Material per
 * material record. The get…At accessors return pointers straight into the kept bytes, bounded by
 * the header counts, so they are valid only while the resource holds its data. Effects_Begin and
 * Effects_End register and unregister the type for the qzefx extension.
 */
#include "brisvel/effects/EffectsResource.h"

#include <cstring>

#include "brisvel/anim/AnimBlob.h"
#include "brisvel/anim/AnimResource.h"
#include "brisvel/file/Data.h"
#include "brisvel/file/FilePath.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

const u32 kMaterialRecordSize = 124;

// The check of a set. Records the reader takes in place must be 4-aligned.
class Checker : public BlobChecker {
public:
    using BlobChecker::BlobChecker;

    // A table passes when its offset is 4-aligned and count records of recordSize bytes fit, as
    // judged by the base checker.
    bool table(u32 offset, u32 count, u64 recordSize) const { return offset % 4 == 0 && fits(offset, count, recordSize); }
    // True when a zero byte occurs within the first length bytes.
    static bool terminated(const char* text, size_t length) { return std::memchr(text, 0, length) != nullptr; }

    bool checkMaterial(u32 at) {
        const char* why = nullptr;
        // Material::CheckData validates the record against the whole buffer first, and its own
        // reason is passed on when it gives one.
        if (!Material::CheckData(reinterpret_cast<const MaterialData*>(base + at), base, size, &why))
            return fail(why ? why : "a material record is invalid");
        // Shaders are loaded by name through the packages, which read files by
        // their extension and hold no absolute names.
        char shaderName[64];
        std::memcpy(shaderName, base + at + offsetof(MaterialData, shaderName), sizeof shaderName);
        const char* extension = FilePath_GetExtension(shaderName);
        // Example: "fx/spark.QZSHADER" passes because the extension compare ignores case, while
        // "fx/spark.png" or a name without an extension fails.
        if (!extension || !String_AreEqualCI(extension, "qzshader")) return fail("a material names no shader file");
        if (FilePath_IsAbsolute(shaderName)) return fail("a material names a shader outside the data");
        return true;
    }

    bool checkSystem(u32 at, u32 numMaterials) {
        ParticleSystemData s = Blob_Read<ParticleSystemData>(base + at);
        if (!terminated(s.name, sizeof s.name)) return fail("a particle-system name is not terminated");
        if (s.capacity < 0) return fail("a particle system has a negative capacity");
        // A negative material index means the null material and needs no check; otherwise it must
        // be below the material count.
        if (s.material >= 0 && u32(s.material) >= numMaterials)
            return fail("a particle system names a material the set does not have");
        // At least one colour path is required; the paths are checked with fits alone, without
        // table's alignment rule.
        if (s.numColorPaths == 0) return fail("a particle system has no colour paths");
        if (!fits(s.colorPathsOffset, s.numColorPaths, sizeof(ColorPathData)))
            return fail("a particle system's colour paths lie outside the set");
        return true;
    }

    bool checkEmitter(u32 at, u32 numSystems) {
        EmitterData e = Blob_Read<EmitterData>(base + at);
        if (e.system >= 0 && u32(e.system) >= numSystems) return fail("an emitter names a particle system the set does not have");
        // An unknown shape goes to stops, not fail, and the check goes on; EffectsEmitter::emit
        // panics on such a shape.
        if (e.shape < kEmitterCircle || e.shape > kEmitterBox) stops("an emitter has an unknown shape");
        return true;
    }

    bool checkWorldEffect(u32 at, u32 numEmitters) {
        WorldEffectData w = Blob_Read<WorldEffectData>(base + at);
        if (!terminated(w.name, sizeof w.name)) return fail("a world-effect name is not terminated");
        if (!table(w.emittersOffset, w.numEmitters, sizeof(u32))) return fail("a world effect's emitter list lies outside the set");
        // Every listed index must be below numEmitters, so WorldEffect::CreateFromResource can
        // resolve each one.
        for (u32 i = 0; i < w.numEmitters; ++i)
            if (Blob_Read<u32>(base + w.emittersOffset + u64(i) * 4) >= numEmitters)
                return fail("a world effect names an emitter the set does not have");
        return true;
    }

    bool check() {
        if (size < sizeof(EffectsSetData)) return fail("the data is shorter than the set's header");
        EffectsSetData h = Blob_Read<EffectsSetData>(base);
        // A mismatch is reported through stops and checking continues; initWithData panics on it
        // before reaching here.
        if (h.version != u32(EffectsResource::kVersion)) stops("version mismatch");
        if (h.size < sizeof(EffectsSetData) || h.size > size) return fail("the set's size word does not fit its data");
        // From here on every table must fit the set's own size word, not merely the available
        // bytes: h.size 200 in 300 bytes leaves the last 100 outside.
        size = h.size;  // every record lies inside the set
        // Tables are bounded before their records are read, so each record read below stays inside
        // the set.
        if (!table(h.materialsOffset, h.numMaterials, kMaterialRecordSize)) return fail("the materials lie outside the set");
        if (!table(h.systemsOffset, h.numSystems, sizeof(ParticleSystemData)))
            return fail("the particle systems lie outside the set");
        if (!table(h.emittersOffset, h.numEmitters, sizeof(EmitterData))) return fail("the emitters lie outside the set");
        if (!table(h.worldEffectsOffset, h.numWorldEffects, sizeof(WorldEffectData)))
            return fail("the world effects lie outside the set");
        // Indices are signed bytes: no more records are reachable than these.
        for (u32 i = 0; i < h.numMaterials; ++i)
            if (!checkMaterial(u32(h.materialsOffset + u64(i) * kMaterialRecordSize))) return false;
        for (u32 i = 0; i < h.numSystems; ++i)
            if (!checkSystem(u32(h.systemsOffset + u64(i) * sizeof(ParticleSystemData)), h.numMaterials)) return false;
        for (u32 i = 0; i < h.numEmitters; ++i)
            if (!checkEmitter(u32(h.emittersOffset + u64(i) * sizeof(EmitterData)), h.numSystems)) return false;
        for (u32 i = 0; i < h.numWorldEffects; ++i)
            if (!checkWorldEffect(u32(h.worldEffectsOffset + u64(i) * sizeof(WorldEffectData)), h.numEmitters)) return false;
        // An offset of 0 means no embedded animation set; otherwise its own checker decides, and
        // an invalid or stops result is carried over.
        if (h.animSetOffset != 0) {
            const char* why = nullptr;
            AnimResource::CheckResult anim = AnimResource::InspectData(base, size, h.animSetOffset, &why);
            if (anim == AnimResource::kCheckInvalid) return fail(why);
            if (anim == AnimResource::kCheckStops) stops(why);
        }
        return true;
    }
};

}  // namespace

EffectsResource::CheckResult EffectsResource::InspectData(const unsigned char* base, u32 available, const char** reason) {
    Checker checker(base, available);
    const bool passed = checker.check();
    return CheckResult(checker.result(passed, reason));
}

bool EffectsResource::CheckData(const unsigned char* base, u32 available, const char** reason) {
    // Any result but kCheckValid gives false.
    return InspectData(base, available, reason) == kCheckValid;
}

// ---------------------------------------------------------------------------

Resource* EffectsResource::CreateEmpty(unsigned id) { return new EffectsResource(id); }

EffectsResource* EffectsResource::LoadFromFileAsync(const char* path) {
    return Blob_LoadResourceOfType<EffectsResource>(path, kResourceTypeEffects, "an effects set");
}

EffectsResource::EffectsResource(unsigned id) : Resource(id) {
    // Only the object's own size is counted here; data bytes are added when loaded.
    addMemoryUsage(kMemoryRegionMain, int(sizeof(EffectsResource)));
}

EffectsResource::~EffectsResource() { clearContents(); }

void EffectsResource::clearContents() {
    // Releases the animation set, the materials, then the data; bytes is cleared because it
    // pointed into that data, and the header is zeroed so every count reads 0.
    SafeRelease(anim);
    for (Material* m : materials) m->release();
    materials.clear();
    SafeRelease(data);
    bytes = nullptr;
    header = EffectsSetData();
}

EffectsResource* EffectsResource::CreateFromData(const EffectsSetData* h, const unsigned char* setBytes, u32 available) {
    // h must point at the first byte of setBytes, since the set's offsets count from its first
    // byte.
    if (!h || !setBytes || reinterpret_cast<const unsigned char*>(h) != setBytes || available < sizeof(EffectsSetData)) {
        Kernel_Log("EffectsResource: embedded set outside its data");
        return nullptr;
    }
    // The size word must cover at least a header and at most the available bytes.
    const u32 size = Blob_Read<u32>(setBytes + offsetof(EffectsSetData, size));
    if (size < sizeof(EffectsSetData) || size > available) {
        Kernel_Log("EffectsResource: embedded set of %u bytes in %u", size, available);
        return nullptr;
    }
    AutoResourceID id("auto", kResourceTypeEffects, AutoResourceID::kEmbedded);
    EffectsResource* set = new EffectsResource(id);
    // Exactly size bytes are copied, so the set does not depend on the outer buffer; initWithData
    // takes its own reference, so this one is dropped right after.
    Data* copy = Data::CreateWithCopy(setBytes, size);
    bool ok = set->initWithData(copy);
    copy->release();
    if (!ok) {
        set->release();
        return nullptr;
    }
    // Memory for the copy is counted only on success.
    set->addMemoryUsage(kMemoryRegionMain, int(size));
    return set;
}

void EffectsResource::loadFromData(Data* loaded) {
    if (!loaded || !loaded->bytes) {
        Kernel_Log("EffectsResource: %s: no data", getName());
        return;
    }
    // The loaded size is counted before initWithData runs, whatever its result.
    addMemoryUsage(kMemoryRegionMain, int(loaded->size));
    initWithData(loaded);
}

bool EffectsResource::initWithData(Data* loaded) {
    const char* name = getName()[0] ? getName() : "(unnamed)";
    if (!loaded || !loaded->bytes) return false;
    // Data of 8 bytes or more has a version word at offset 4; a mismatch panics here, where the
    // checker would only report it.
    if (loaded->size >= 8) {
        u32 version = Blob_Read<u32>(loaded->bytes + 4);
        if (version != u32(kVersion)) Kernel_Panic("EffectsResource: version mismatch (%d != %d)", int(version), int(kVersion));
    }
    const char* reason = nullptr;
    // Only kCheckInvalid is refused, so a set the checker merely stops on still loads.
    if (InspectData(loaded->bytes, loaded->size, &reason) == kCheckInvalid) {
        Kernel_Log("EffectsResource: invalid effects set %s: %s", name, reason);
        return false;
    }
    // Old contents are cleared only after the new data passed, so a rejected reload leaves the
    // previous set in use.
    clearContents();
    loaded->addReference();
    data = loaded;
    bytes = loaded->bytes;
    header = Blob_Read<EffectsSetData>(bytes);

    if (header.animSetOffset != 0) {
        // The embedded animation set is given the whole set's bytes, bounded by the set's size.
        anim = AnimResource::CreateFromData(getName(), reinterpret_cast<const AnimSetData*>(bytes + header.animSetOffset),
                                            bytes, header.size);
    }
    materials.resize(i32(header.numMaterials));
    for (u32 i = 0; i < header.numMaterials; ++i) {
        const MaterialData* record =
            reinterpret_cast<const MaterialData*>(bytes + header.materialsOffset + u64(i) * kMaterialRecordSize);
        Material* m = Material::CreateFromData(record, bytes, header.size);
        // One failed material discards the whole set, including materials already made.
        if (!m) {
            // The shader it names is no shader: the set cannot be drawn.
            Kernel_Log("EffectsResource: invalid effects set %s: material %u cannot be made", name, i);
            clearContents();
            return false;
        }
        // The shader binding for gTextureVertexFormat is requested at load time.
        m->getShaderBinding(m->getShader(), gTextureVertexFormat);
        materials.append(m);
    }
    addMemoryUsage(kMemoryRegionMain, int(sizeof(Material)) * materials.count);
    doneLoading();
    return true;
}

bool EffectsResource::areAllDependenciesLoaded() {
    for (Material* m : materials)
        if (!m->isFullyLoaded()) return false;
    return true;
}

const ParticleSystemData* EffectsResource::getParticleSystemAt(int i) const {
    // Null before loading, for a negative index, or for an index at or beyond the count.
    if (!bytes || i < 0 || u32(i) >= header.numSystems) return nullptr;
    return reinterpret_cast<const ParticleSystemData*>(bytes + header.systemsOffset + u64(i) * sizeof(ParticleSystemData));
}

const EmitterData* EffectsResource::getEmitterAt(int i) const {
    if (!bytes || i < 0 || u32(i) >= header.numEmitters) return nullptr;
    return reinterpret_cast<const EmitterData*>(bytes + header.emittersOffset + u64(i) * sizeof(EmitterData));
}

const WorldEffectData* EffectsResource::getWorldEffectAt(int i) const {
    if (!bytes || i < 0 || u32(i) >= header.numWorldEffects) return nullptr;
    return reinterpret_cast<const WorldEffectData*>(bytes + header.worldEffectsOffset + u64(i) * sizeof(WorldEffectData));
}

int EffectsResource::getSize() const { return data ? int(data->size) : 0; }

int EffectsResource::getWorldEffectIndexWithName(const char* name) const {
    if (!name) return -1;
    for (int i = 0; i < getNumWorldEffects(); ++i) {
        const WorldEffectData* w = getWorldEffectAt(i);
        // The first matching record wins; the length test also refuses names of 32 or more
        // characters.
        if (std::strncmp(w->name, name, sizeof w->name) == 0 && std::strlen(name) < sizeof w->name) return i;
    }
    // -1 is out of range for WorldEffect::CreateFromResource, which then returns null.
    return -1;
}

ResourceTypeManager* Effects_Begin() {
    const char* extensions[] = {"qzefx"};
    // Files ending in qzefx are created empty through CreateEmpty and filled by loading.
    return Resource_RegisterType(kResourceTypeEffects, EffectsResource::CreateEmpty, extensions, 1);
}

void Effects_End() { Resource_UnregisterType(kResourceTypeEffects); }

}  // namespace brisvel
