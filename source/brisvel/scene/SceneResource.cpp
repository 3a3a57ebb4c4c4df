/*
 * Checks a scene blob and builds a scene resource from it. InspectData walks every table and
 * record with SceneChecker so that initFromData and the accessors can later follow offsets without
 * bounds checks. initFromData copies or borrows the bytes, then creates render materials, starts
 * loading the referenced scenes, and gathers model and camera nodes, light masks, embedded models
 * and the animation set. The accessors return records read straight from those bytes.
 * dependenciesLoaded walks animations, models, references and materials, and breaks reference
 * cycles as it meets them.
 */
#include "brisvel/scene/SceneResource.h"

#include <cstdint>
#include <cstring>

#include "brisvel/anim/AnimBlob.h"
#include "brisvel/anim/AnimResource.h"
#include "brisvel/file/Data.h"
#include "brisvel/file/FilePath.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/TransformBlendMap.h"
#include "brisvel/memory/Memory.h"
#include "brisvel/model/ModelResource.h"
#include "brisvel/render/Material.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

// Whether a zero-terminated string starts at `offset` and ends inside the blob.
bool Terminated(const BlobChecker& c, u64 offset) {
    // The zero must lie before the end of the checked size. For example, with size 100 and offset
    // 96, a zero at byte 99 passes, but with no zero in bytes 96..99 the check fails.
    if (offset >= c.size) return false;
    return std::memchr(c.base + offset, 0, size_t(c.size - offset)) != nullptr;
}

// For fixed-size name fields, which must hold their terminator inside the field.
bool TerminatedField(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

// The animation kinds a property accepts.
bool AnimKindFits(int sceneAnimType, int animType) {
    // The same kind rules as SceneAnimController::AcceptsAnim, applied here to the type stored in
    // the raw animation record.
    switch (sceneAnimType) {
    case kSceneAnimTransform:
        return animType == kAnimTypeTransform;
    case kSceneAnimVisibility:
    case kSceneAnimSectionVisibility:
        return animType == kAnimTypeRaw;
    case kSceneAnimDiffuse:
    case kSceneAnimAmbient:
        return animType == kAnimTypeColor;
    case kSceneAnimAlpha:
        return animType == kAnimTypeFloat;
    case kSceneAnimSkeleton:
        return animType == kAnimTypeSkeleton;
    default:
        return sceneAnimType >= kSceneAnimTextureSlot0 && sceneAnimType < kSceneAnimTextureSlot0 + 4 &&
               animType == kAnimTypeTransform;
    }
}

// The properties each kind of record may animate (bit n for SceneAnimType n).
u32 SupportedAnims(int objectType) {
    // Transform and visibility are the default for every type not listed. A material gets the bits
    // kSceneAnimDiffuse through kSceneAnimDiffuse + 6 (two four-bit runs overlapping at +3), plus
    // alpha. A skeleton gets only its skeleton bit.
    const u32 node = 1u << kSceneAnimTransform | 1u << kSceneAnimVisibility;
    switch (objectType) {
    case kSceneObjectModel:
        return node | 1u << kSceneAnimSectionVisibility;
    case kSceneObjectSkeleton:
        return 1u << kSceneAnimSkeleton;
    case kSceneObjectMaterial:
        return 0xFu << kSceneAnimDiffuse | 0xFu << (kSceneAnimDiffuse + 3) | 1u << kSceneAnimAlpha;
    default:
        return node;
    }
}

// fail returns false and keeps a reason. stops keeps a reason but lets the walk go on. result
// turns run's outcome into what InspectData returns.
class SceneChecker : public BlobChecker {
public:
    SceneChecker(const unsigned char* b, u32 s) : BlobChecker(b, s) {}

    bool run() {
        if (size < sizeof(SceneData)) return fail("shorter than its header");
        h = Blob_Read<SceneData>(base);
        // A version mismatch does not end the walk here; initFromData panics on it separately.
        if (h.version != u32(SceneResource::kVersion)) stops("another version");
        if (h.size < sizeof(SceneData) || h.size > size) return fail("size word outside the data");
        // From here on, every fits check is against the declared size, so bytes past it are never
        // examined or used.
        size = h.size;
        if (!table(h.skeletonsOffset, h.numSkeletons, sizeof(SceneSkeletonData))) return fail("skeletons outside the data");
        if (!table(h.materialsOffset, h.numMaterials, sizeof(SceneMaterialData)))
            return fail("scene materials outside the data");
        if (!table(h.nodesOffset, h.numNodes, sizeof(SceneNodeData))) return fail("nodes outside the data");
        if (h.numNodes == 0) return fail("no nodes");
        // Caps the node count at 32767.
        if (h.numNodes > 0x7FFF) return fail("more nodes than parent indices reach");
        // Light sets and the model table are arrays of 4-byte words.
        if (!table(h.lightSetsOffset, h.numLightSets, 4)) return fail("light sets outside the data");
        if (!table(h.modelsOffset, h.numModels, 4)) return fail("model table outside the data");
        // Must come before the node and material checks, because object() needs numAnims and
        // animsOffset from the animation set.
        if (!animSet()) return false;
        for (u32 i = 0; i < h.numModels; ++i) {
            const u32 offset = Blob_Read<u32>(base + h.modelsOffset + 4 * i);
            const char* why = nullptr;
            // Each embedded model is checked at its own offset against the whole scene.
            if (!ModelResource::CheckData(base, size, offset, &why)) return fail(why ? why : "embedded model refused");
        }
        for (u32 i = 0; i < h.numSkeletons; ++i)
            if (!skeleton(h.skeletonsOffset + i * u32(sizeof(SceneSkeletonData)))) return false;
        for (u32 i = 0; i < h.numMaterials; ++i)
            if (!material(h.materialsOffset + i * u32(sizeof(SceneMaterialData)))) return false;
        for (u32 i = 0; i < h.numNodes; ++i)
            if (!node(i)) return false;
        return true;
    }

private:
    bool table(u32 offset, u32 count, u32 recordSize) {
        // An empty table may sit at an unaligned offset; a non-empty one must be 4-byte aligned
        // and lie within the data.
        return (count == 0 || offset % 4 == 0) && fits(offset, count, recordSize);
    }

    bool animSet() {
        // An offset of zero means the scene has no animation set.
        if (h.animSetOffset == 0) return true;
        const char* why = nullptr;
        const AnimResource::CheckResult r = AnimResource::InspectData(base, size, h.animSetOffset, &why);
        if (r == AnimResource::kCheckInvalid) return fail(why ? why : "animation set refused");
        // Noted, but the walk continues, so the set's counts are still read below.
        if (r == AnimResource::kCheckStops) stops(why ? why : "animation set stops the program");
        const AnimSetData set = Blob_Read<AnimSetData>(base + h.animSetOffset);
        numAnims = set.numAnims;
        animsOffset = set.animsOffset;
        return true;
    }

    // The name and binding list every object record starts with.
    bool object(u32 at, int objectType) {
        const SceneObjectData o = Blob_Read<SceneObjectData>(base + at);
        if (!TerminatedField(o.name, sizeof o.name)) return fail("name not terminated");
        if (o.numBindings == 0) return true;
        if (!table(o.bindingsOffset, o.numBindings, sizeof(SceneAnimBindingData)))
            return fail("animation bindings outside the data");
        for (u32 b = 0; b < o.numBindings; ++b) {
            const SceneAnimBindingData binding =
                Blob_Read<SceneAnimBindingData>(base + o.bindingsOffset + b * u32(sizeof(SceneAnimBindingData)));
            // Checked only once a binding exists, so objects without bindings are fine in a scene
            // that has no set.
            if (h.animSetOffset == 0) return fail("animation binding without an animation set");
            if (binding.animIndex < 0 || u32(binding.animIndex) >= numAnims) return fail("binding names a missing animation");
            // Type 0 and types at or past kSceneAnimTypeCount are refused, as is any property
            // missing from SupportedAnims. For example, a plain node bound to kSceneAnimAlpha
            // fails here.
            if (binding.animType <= 0 || binding.animType >= kSceneAnimTypeCount ||
                !(SupportedAnims(objectType) >> binding.animType & 1u))
                return fail("binding of a property the object does not have");
            const AnimData anim = Blob_Read<AnimData>(base + animsOffset + u32(binding.animIndex) * u32(sizeof(AnimData)));
            if (!AnimKindFits(binding.animType, anim.type)) return fail("binding of an animation of another kind");
        }
        return true;
    }

    bool skeleton(u32 at) {
        if (!object(at, kSceneObjectSkeleton)) return false;
        const SceneSkeletonData s = Blob_Read<SceneSkeletonData>(base + at);
        if (!table(s.jointsOffset, s.numJoints, sizeof(SceneJointData))) return fail("joints outside the data");
        for (u32 j = 0; j < s.numJoints; ++j) {
            const SceneJointData joint = Blob_Read<SceneJointData>(base + s.jointsOffset + j * u32(sizeof(SceneJointData)));
            // A parent must be -1 or an earlier joint. Joint 0 can only have -1; joint 3 may name
            // joints 0 to 2. This puts parents before children and rules out cycles.
            if (joint.parent < -1 || joint.parent >= i32(j)) return fail("joint parent is not an earlier joint");
        }
        return true;
    }

    bool material(u32 at) {
        if (!object(at, kSceneObjectMaterial)) return false;
        const SceneMaterialData m = Blob_Read<SceneMaterialData>(base + at);
        if (!table(m.materialOffset, 1, sizeof(MaterialData))) return fail("material record outside the data");
        const char* why = nullptr;
        // The full material record is checked before its shader name is read below.
        if (!Material::CheckData(reinterpret_cast<const MaterialData*>(base + m.materialOffset), base, size, &why))
            return fail(why ? why : "material refused");
        // The shader is loaded by its name: a file of no known type stops the program.
        const MaterialData record = Blob_Read<MaterialData>(base + m.materialOffset);
        const char* extension = FilePath_GetExtension(record.shaderName);
        if (!extension || !String_AreEqualCI(extension, "qzshader")) stops("material names a file that is not a shader");
        return true;
    }

    bool node(u32 index) {
        const u32 at = h.nodesOffset + index * u32(sizeof(SceneNodeData));
        const SceneNodeData n = Blob_Read<SceneNodeData>(base + at);
        if (!object(at, n.type)) return false;
        // Every parent chain ends at -1 within as many steps as there are nodes.
        i32 parent = n.parent;
        for (u32 steps = 0; parent != -1; ++steps) {
            if (parent < -1 || u32(parent) >= h.numNodes) return fail("parent outside the nodes");
            if (steps >= h.numNodes) return fail("parent chain loops");
            parent = Blob_Read<SceneNodeData>(base + h.nodesOffset + u32(parent) * u32(sizeof(SceneNodeData))).parent;
        }
        // Plain nodes carry no data block; the other types check the block at dataOffset.
        switch (n.type) {
        case kSceneObjectNode:
            return true;
        case kSceneObjectModel:
            return model(n.dataOffset);
        case kSceneObjectLight: {
            if (!table(n.dataOffset, 1, sizeof(SceneLightData))) return fail("light block outside the data");
            const SceneLightData light = Blob_Read<SceneLightData>(base + n.dataOffset);
            // A light kind outside 1..3 is noted as stopping the program, but the scene still
            // passes as checked here.
            if (light.kind < 1 || light.kind > 3) stops("light of an unknown kind");
            return true;
        }
        case kSceneObjectCamera:
            // fail returns false, so the expression is false with the reason kept.
            return table(n.dataOffset, 1, sizeof(SceneCameraData)) || fail("camera block outside the data");
        case kSceneObjectAtmosphere:
            return table(n.dataOffset, 1, sizeof(SceneAtmosphereData)) || fail("atmosphere block outside the data");
        case kSceneObjectReference: {
            // The path has no alignment rule; it must end inside the data and name a .qzscn file
            // (case-insensitive).
            if (!Terminated(*this, n.dataOffset)) return fail("reference path not terminated");
            const char* path = reinterpret_cast<const char*>(base + n.dataOffset);
            const char* extension = FilePath_GetExtension(path);
            if (!extension || !String_AreEqualCI(extension, "qzscn")) return fail("reference to a file that is not a scene");
            return true;
        }
        default:
            // An unknown type is noted, and the walk continues with the next node.
            stops("node of an unknown type");
            return true;
        }
    }

    bool model(u32 at) {
        if (!table(at, 1, sizeof(SceneModelData))) return fail("model block outside the data");
        const SceneModelData m = Blob_Read<SceneModelData>(base + at);
        if (m.modelIndex < 0 || u32(m.modelIndex) >= h.numModels) return fail("model index outside the model table");
        // Kept as i64 so the no-skeleton value -1 compares correctly against an unsigned joint
        // count. Without a skeleton, every anchor joint of 0 or more fails; a negative joint is
        // always accepted.
        i64 joints = -1;  // no skeleton
        if (m.skeletonIndex != -1) {
            if (m.skeletonIndex < 0 || u32(m.skeletonIndex) >= h.numSkeletons) return fail("skeleton index outside the skeletons");
            joints = Blob_Read<SceneSkeletonData>(base + h.skeletonsOffset + u32(m.skeletonIndex) * u32(sizeof(SceneSkeletonData)))
                         .numJoints;
        }
        if (m.numMaterialBindings > 0) {
            if (!table(m.materialBindingsOffset, m.numMaterialBindings, sizeof(SceneMaterialBindingData)))
                return fail("material bindings outside the data");
            for (u32 i = 0; i < m.numMaterialBindings; ++i) {
                // Only the first word of each binding record, the scene material index, is
                // checked.
                const u32 index = Blob_Read<u32>(base + m.materialBindingsOffset + i * u32(sizeof(SceneMaterialBindingData)));
                if (index >= h.numMaterials) return fail("material binding names a missing scene material");
            }
        }
        if (m.numAnchors > 0) {
            if (!table(m.anchorsOffset, m.numAnchors, sizeof(SceneAnchorData))) return fail("anchors outside the data");
            for (u32 i = 0; i < m.numAnchors; ++i) {
                const SceneAnchorData a = Blob_Read<SceneAnchorData>(base + m.anchorsOffset + i * u32(sizeof(SceneAnchorData)));
                if (!TerminatedField(a.name, sizeof a.name)) return fail("anchor name not terminated");
                if (a.joint >= 0 && i64(a.joint) >= joints) return fail("anchor joint outside the skeleton");
            }
        }
        if (m.blendMapOffset != 0) {
            if (!table(m.blendMapOffset, 1, sizeof(TransformBlendMapData))) return fail("blend map outside the data");
            // The map is fully built as its check and deleted at once.
            TransformBlendMap* map = TransformBlendMap::CreateFromData(
                reinterpret_cast<const TransformBlendMapData*>(base + m.blendMapOffset), base, size);
            if (!map) return fail("blend map refused");
            delete map;
        }
        return true;
    }

    // h is a copy of the header. numAnims and animsOffset come from the animation set and stay
    // zero when there is none.
    SceneData h = {};
    u32 numAnims = 0, animsOffset = 0;
};

}  // namespace

// The factory Scene_Begin registers for the scene resource type.
Resource* SceneResource::CreateEmpty(unsigned id) { return new SceneResource(id); }

// Memory accounting starts with the object itself; initFromData later adds copied bytes and
// materials.
SceneResource::SceneResource(unsigned id) : Resource(id) { addMemoryUsage(kMemoryRegionMain, int(sizeof(SceneResource))); }

SceneResource::~SceneResource() { clearContents(); }

SceneResource* SceneResource::LoadFromFileAsync(const char* path) {
    return Blob_LoadResourceOfType<SceneResource>(path, kResourceTypeScene, "a scene");
}

SceneResource::CheckResult SceneResource::InspectData(const unsigned char* base, u32 size, const char** reason) {
    SceneChecker c(base, size);
    return CheckResult(c.result(c.run(), reason));
}

// Only a fully valid result counts, so data that would stop the program is refused here.
bool SceneResource::CheckData(const unsigned char* base, u32 size, const char** reason) {
    return InspectData(base, size, reason) == kCheckValid;
}

namespace {

SceneResource* CreateEmbedded(const SceneData* header, const unsigned char* base, u32 size, bool copy) {
    // The header must sit at the very start of the given bytes.
    if (!header || !base || reinterpret_cast<const unsigned char*>(header) != base) {
        Kernel_Log("SceneResource: embedded scene outside its data");
        return nullptr;
    }
    AutoResourceID id("tmp", kResourceTypeScene, AutoResourceID::kEmbedded);
    Resource* existing = Resource_GetExisting(id);
    // If the registry already holds a loaded scene under this id, that scene is returned with a
    // new reference, and the given bytes are not read.
    if (existing && existing->isLoaded() && existing->getType() == kResourceTypeScene) {
        existing->addReference();
        return static_cast<SceneResource*>(existing);
    }
    SceneResource* scene = static_cast<SceneResource*>(SceneResource::CreateEmpty(id));
    if (!scene->initFromData(base, size, copy)) {
        // On failure the new resource is released, and the caller gets null.
        scene->release();
        return nullptr;
    }
    return scene;
}

}  // namespace

SceneResource* SceneResource::CreateFromData(const SceneData* header, const unsigned char* base, u32 size) {
    return CreateEmbedded(header, base, size, true);
}

SceneResource* SceneResource::CreateFromDataWithoutCopying(const SceneData* header, const unsigned char* base, u32 size) {
    return CreateEmbedded(header, base, size, false);
}

void SceneResource::loadFromData(Data* data) {
    if (!data || !data->bytes) {
        Kernel_Log("SceneResource: %s: no data", getName());
        return;
    }
    // Always copies, so the resource keeps its own copy of the bytes.
    initFromData(data->bytes, data->size, true);
}

void SceneResource::clearContents() {
    // Releases every reference this resource holds and empties each list. A null entry is skipped.
    for (ModelResource* m : models)
        if (m) m->release();
    models.clear();
    if (anim) anim->release();
    anim = nullptr;
    for (SceneResource* r : references)
        if (r) r->release();
    references.clear();
    for (Material* m : materials)
        if (m) m->release();
    materials.clear();
    modelNodes.clear();
    cameraNodes.clear();
    lightMasks.clear();
    // Borrowed bytes are left to their owner. With bytes null, every accessor returns null.
    if (ownsBytes) Memory_Free(bytes);
    bytes = nullptr;
    ownsBytes = false;
    header = SceneData{};
}

bool SceneResource::initFromData(const unsigned char* data, u32 available, bool copy) {
    const char* name = getName()[0] ? getName() : "(unnamed)";
    // Read before the full check and only when at least 8 bytes exist; a mismatch panics instead
    // of being refused.
    if (data && available >= 8) {
        const u32 version = Blob_Read<u32>(data + 4);
        if (version != u32(kVersion)) Kernel_Panic("SceneResource: version mismatch (%d != %d)", int(version), int(kVersion));
    }
    const char* reason = nullptr;
    // Only invalid data is refused; data whose check only noted a stopping case goes on to load.
    if (InspectData(data, available, &reason) == kCheckInvalid) {
        Kernel_Log("SceneResource: invalid scene %s: %s", name, reason);
        return false;
    }
    // Cleared only after the check passes, so refused data leaves the previous contents in place.
    clearContents();
    header = Blob_Read<SceneData>(data);
    if (copy) {
        // Copies header.size bytes rather than all available bytes, so anything past the declared
        // size is dropped.
        bytes = static_cast<unsigned char*>(Memory_Alloc(header.size, __FILE__, __LINE__));
        std::memcpy(bytes, data, header.size);
        ownsBytes = true;
        addMemoryUsage(kMemoryRegionMain, int(header.size));
    } else {
        // Borrowed: the caller's buffer is read in place and never freed here.
        bytes = const_cast<unsigned char*>(data);
    }

    // Render materials first, so that their textures load.
    materials.resize(i32(header.numMaterials));
    // One render material per scene material record, in the same order, so getRenderMaterialAt(i)
    // matches getSceneMaterialAt(i).
    for (u32 i = 0; i < header.numMaterials; ++i) {
        const SceneMaterialData* record = getSceneMaterialAt(int(i));
        materials.append(
            Material::CreateFromData(reinterpret_cast<const MaterialData*>(bytes + record->materialOffset), bytes, header.size));
        addMemoryUsage(kMemoryRegionMain, int(sizeof(Material)));
    }
    // Referenced scenes, in node order.
    for (u32 i = 0; i < header.numNodes; ++i) {
        const SceneNodeData* node = getNodeAt(int(i));
        if (node->type != kSceneObjectReference) continue;
        const char* path = reinterpret_cast<const char*>(bytes + node->dataOffset);
        SceneResource* reference = nullptr;
        if (String_AreEqualCI(path, getName())) Kernel_Log("SceneResource: %s references itself", name);
        else reference = LoadFromFileAsync(path);
        references.append(reference);
    }
    // Model and camera node lists keep file order.
    for (u32 i = 0; i < header.numNodes; ++i) {
        const SceneNodeData* node = getNodeAt(int(i));
        if (node->type == kSceneObjectModel) modelNodes.append(node);
        else if (node->type == kSceneObjectCamera) cameraNodes.append(node);
    }
    for (u32 i = 0; i < header.numLightSets; ++i) lightMasks.append(Blob_Read<u32>(bytes + header.lightSetsOffset + 4 * i));
    for (u32 i = 0; i < header.numModels; ++i) {
        const u32 offset = Blob_Read<u32>(bytes + header.modelsOffset + 4 * i);
        models.append(ModelResource::CreateFromData(reinterpret_cast<const ModelData*>(bytes + offset), bytes, header.size));
    }
    // The animation set takes the scene's name.
    if (header.animSetOffset != 0)
        anim = AnimResource::CreateFromData(getName(), reinterpret_cast<const AnimSetData*>(bytes + header.animSetOffset),
                                            bytes, header.size);
    // Marks the scene itself as loaded. Referenced scenes, models and textures may still be
    // loading; areAllDependenciesLoaded reports on those.
    doneLoading();
    return true;
}

const SceneNodeData* SceneResource::getNodeAt(int i) const {
    // Null when no bytes are held or the index is outside 0..numNodes-1.
    if (!bytes || i < 0 || u32(i) >= header.numNodes) return nullptr;
    return reinterpret_cast<const SceneNodeData*>(bytes + header.nodesOffset + u32(i) * u32(sizeof(SceneNodeData)));
}

int SceneResource::getNodeIndex(const SceneNodeData* node) const {
    const SceneNodeData* first = getNodeAt(0);
    // A pointer outside the node table gives -1. For example, the record at first + 3 gives 3.
    if (!first || node < first || node >= first + header.numNodes) return -1;
    return int(node - first);
}

const SceneMaterialData* SceneResource::getSceneMaterialAt(int i) const {
    if (!bytes || i < 0 || u32(i) >= header.numMaterials) return nullptr;
    return reinterpret_cast<const SceneMaterialData*>(bytes + header.materialsOffset + u32(i) * u32(sizeof(SceneMaterialData)));
}

Material* SceneResource::getRenderMaterialAt(int i) const { return i >= 0 && i < materials.count ? materials[i] : nullptr; }

const SceneSkeletonData* SceneResource::getSkeletonAt(int i) const {
    if (!bytes || i < 0 || u32(i) >= header.numSkeletons) return nullptr;
    return reinterpret_cast<const SceneSkeletonData*>(bytes + header.skeletonsOffset + u32(i) * u32(sizeof(SceneSkeletonData)));
}

const SceneAnimBindingData* SceneResource::getBindings(const SceneObjectData* object) const {
    if (!object || object->numBindings == 0) return nullptr;
    // Uses the offset as stored; the checker has already validated it.
    return reinterpret_cast<const SceneAnimBindingData*>(bytes + object->bindingsOffset);
}

bool SceneResource::areAllDependenciesLoaded() { return dependenciesLoaded(); }

bool SceneResource::dependenciesLoaded() {
    // visiting marks every scene on the current walk. Meeting one again returns true, so the walk
    // ends.
    if (visiting) return true;  // met again on this walk: a reference cycle
    visiting = true;
    bool loaded = true;
    // Each loop stops at the first unfinished item, so when the animation set is still loading,
    // the references are not visited and no cycle is seen on this walk.
    if (anim && !(anim->isLoaded() && anim->areAllDependenciesLoaded())) loaded = false;
    for (int i = 0; loaded && i < models.count; ++i)
        if (models[i] && !(models[i]->isLoaded() && models[i]->areAllDependenciesLoaded())) loaded = false;
    for (int i = 0; loaded && i < references.count; ++i) {
        SceneResource* r = references[i];
        if (!r) continue;
        // Example: A references B and B references A. The walk from A marks A and enters B. B
        // finds A visiting, releases it and nulls its entry, so later walks skip it.
        if (r->visiting) {
            // A reference back into the walk: the scenes would hold each other
            // for ever. The back reference is dropped; its node stays empty.
            Kernel_Log("SceneResource: %s: reference cycle through %s", getName(), r->getName());
            r->release();
            references[i] = nullptr;
            continue;
        }
        if (!(r->isLoaded() && r->dependenciesLoaded())) loaded = false;
    }
    for (int i = 0; loaded && i < materials.count; ++i)
        if (materials[i] && !materials[i]->isFullyLoaded()) loaded = false;
    // Cleared before the single return, so the next walk starts fresh.
    visiting = false;
    return loaded;
}

ResourceTypeManager* Scene_Begin() {
    const char* extensions[] = {"qzscn"};
    // Registers the factory for files with the qzscn extension.
    return Resource_RegisterType(kResourceTypeScene, SceneResource::CreateEmpty, extensions, 1);
}

// Undoes the registration made by Scene_Begin.
void Scene_End() { Resource_UnregisterType(kResourceTypeScene); }

}  // namespace brisvel
