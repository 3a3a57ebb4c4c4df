/*
 * Builds animation set resources from a blob. Each set is first checked with InspectData. Then its
 * scalar curves, rotation curves and animations are created in that order, and each is counted in
 * the resource's memory usage. A float animation points at a curve held by the set, while every
 * other animation owns a track built from a record at a byte offset into the same blob. Sets
 * embedded in other files go through CreateFromData, which can hand back an already loaded set
 * under the same embedded id; files go through the registered type and loadFromData.
 */
#include "brisvel/anim/AnimResource.h"

#include <cstdint>
#include <cstring>

#include "brisvel/anim/AnimBlob.h"
#include "brisvel/anim/AnimSkeleton.h"
#include "brisvel/file/Data.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/util/String.h"

namespace brisvel {

// ---------------------------------------------------------------------------
// Animations

Animation* Animation::CreateFromResourceData(AnimResource* resource, const AnimData* recordPointer,
                                             const unsigned char* base) {
    // The record is copied out because it may lie at any byte of the blob.
    const AnimData record = Blob_Read<AnimData>(reinterpret_cast<const unsigned char*>(recordPointer));
    // The name is read within its 32 bytes; one without room for its end stops
    // the program as an over-long name does.
    char name[sizeof record.name + 1];
    // The extra 33rd byte gives String_MustCopy a terminated source even when all 32 bytes are
    // characters.
    std::memcpy(name, record.name, sizeof record.name);
    name[sizeof record.name] = 0;
    char kept[sizeof record.name];
    String_MustCopy(kept, name, int(sizeof kept));
    Animation* a = new Animation;
    std::memcpy(a->name, kept, sizeof kept);
    a->type = record.type;
    a->resource = resource;
    switch (record.type) {
    // This is only an index into the set's curves. initFromData builds all curves before any
    // animation, so the index can be resolved here.
    case kAnimTypeFloat: a->track = resource->getValueAt(i32(record.track)); break;
    case kAnimTypeVector:
    case kAnimTypeColor:
        a->track = AnimVector::CreateFromResourceData(resource, reinterpret_cast<const AnimVectorData*>(base + record.track));
        break;
    case kAnimTypeTransform:
        a->track =
            AnimTransform::CreateFromResourceData(resource, reinterpret_cast<const AnimTransformData*>(base + record.track));
        break;
    case kAnimTypeVectorSet:
        a->track = AnimVectorSet::CreateFromResourceData(
            resource, reinterpret_cast<const AnimVectorSetData*>(base + record.track), base);
        break;
    case kAnimTypeSkeleton:
        a->track = AnimSkeleton::CreateFromResourceData(
            resource, reinterpret_cast<const AnimSkeletonData*>(base + record.track), base);
        break;
    case kAnimTypeRaw:
        a->track = AnimRaw::CreateFromResourceData(resource, reinterpret_cast<const AnimRawData*>(base + record.track), base);
        break;
    default:
        delete a;
        Kernel_Panic("animation: invalid anim type %d", int(record.type));
    }
    a->flags = record.flags;  // sign-extended
    a->startFrame = record.startFrame;
    a->endFrame = record.endFrame;
    a->fps = record.fps;
    return a;
}

Animation::~Animation() {
    switch (type) {
    case kAnimTypeVector:
    case kAnimTypeColor: delete static_cast<AnimVector*>(track); break;
    case kAnimTypeTransform: delete static_cast<AnimTransform*>(track); break;
    case kAnimTypeVectorSet: delete static_cast<AnimVectorSet*>(track); break;
    case kAnimTypeSkeleton: delete static_cast<AnimSkeleton*>(track); break;
    case kAnimTypeRaw: delete static_cast<AnimRaw*>(track); break;
    default: break;  // a float animation's curve belongs to the set
    }
}

// ---------------------------------------------------------------------------
// The resource

Resource* AnimResource::CreateEmpty(unsigned id) { return new AnimResource(id); }

AnimResource* AnimResource::LoadFromFileAsync(const char* path) {
    return Blob_LoadResourceOfType<AnimResource>(path, kResourceTypeAnim, "an animation set");
}

AnimResource::AnimResource(unsigned id) : Resource(id) { addMemoryUsage(kMemoryRegionMain, int(sizeof(AnimResource))); }

AnimResource::~AnimResource() { clearContents(); }

void AnimResource::clearContents() {
    // Animations are deleted before the curves, so no float animation outlives the curve it points
    // at.
    for (Animation* a : animations) delete a;
    animations.clear();
    for (AnimQuaternion* q : quaternions) delete q;
    quaternions.clear();
    for (AnimValue* v : values) delete v;
    values.clear();
}

AnimResource* AnimResource::CreateFromData(const char* name, const AnimSetData* header, const unsigned char* base,
                                           u32 size) {
    uintptr_t start = reinterpret_cast<uintptr_t>(base);
    uintptr_t at = reinterpret_cast<uintptr_t>(header);
    // The header must lie within the blob: at or after base, and no more than size bytes in.
    if (!base || !header || at < start || at - start > size) {
        Kernel_Log("AnimResource: embedded set outside its data");
        return nullptr;
    }
    const u32 headerOffset = u32(at - start);
    const char* reason = nullptr;
    CheckResult result = InspectData(base, size, headerOffset, &reason);
    // Only an invalid verdict refuses the set here; any other result carries on.
    if (result == kCheckInvalid) {
        Kernel_Log("AnimResource: invalid embedded set %s: %s", name ? name : "(unnamed)", reason);
        return nullptr;
    }
    AutoResourceID id(name ? name : "", kResourceTypeAnim, AutoResourceID::kEmbedded);
    Resource* existing = Resource_GetExisting(id);
    // An animation resource already loaded under this embedded id is handed back with one more
    // reference instead of being built again.
    if (existing && existing->isLoaded() && existing->getType() == kResourceTypeAnim) {
        existing->addReference();
        return static_cast<AnimResource*>(existing);
    }
    AnimResource* set = new AnimResource(id);
    set->initFromData(header, base, size);
    return set;
}

void AnimResource::loadFromData(Data* data) {
    if (!data || !data->bytes) {
        Kernel_Log("AnimResource: %s: no data", getName());
        return;
    }
    // Data from a file starts with the header, so the header and base are the same pointer.
    initFromData(reinterpret_cast<const AnimSetData*>(data->bytes), data->bytes, data->size);
}

bool AnimResource::initFromData(const AnimSetData* headerPointer, const unsigned char* base, u32 size) {
    uintptr_t start = reinterpret_cast<uintptr_t>(base);
    uintptr_t at = reinterpret_cast<uintptr_t>(headerPointer);
    if (!base || !headerPointer || at < start || at - start > size) {
        Kernel_Log("AnimResource: %s: header outside its data", getName());
        return false;
    }
    const u32 headerOffset = u32(at - start);
    // Byte 4 of the header is the version field. It is read only when at least 8 bytes remain, and
    // a mismatch stops the program before the check runs.
    if (size - headerOffset >= 8) {
        u32 version = Blob_Read<u32>(base + headerOffset + 4);
        if (version != u32(kVersion)) Kernel_Panic("AnimResource: version mismatch (%d != %d)", int(version), int(kVersion));
    }
    const char* reason = nullptr;
    // Only kCheckInvalid refuses the set. For any other result the set is built, and the builders
    // stop the program on problems the check merely noted, as Animation::CreateFromResourceData
    // does for an unknown type.
    if (InspectData(base, size, headerOffset, &reason) == kCheckInvalid) {
        Kernel_Log("AnimResource: invalid animation set %s: %s", getName()[0] ? getName() : "(unnamed)", reason);
        return false;
    }
    // Earlier contents are freed only after the new data has passed the check, so a refused reload
    // keeps the old set.
    clearContents();
    const AnimSetData header = Blob_Read<AnimSetData>(base + headerOffset);

    // Curves come first, then rotation curves, then animations, because float animations look up
    // their curve in values while they are created.
    values.resize(i32(header.numValues));
    for (u32 i = 0; i < header.numValues; ++i) {
        AnimValue* v = AnimValue::CreateFromData(
            reinterpret_cast<const AnimValueData*>(base + header.valuesOffset + u64(i) * sizeof(AnimValueData)), base);
        values.append(v);
        addMemoryUsage(kMemoryRegionMain, v->getSize());
    }
    quaternions.resize(i32(header.numQuaternions));
    for (u32 i = 0; i < header.numQuaternions; ++i) {
        AnimQuaternion* q = AnimQuaternion::CreateFromData(
            reinterpret_cast<const AnimQuaternionData*>(base + header.quaternionsOffset + u64(i) * sizeof(AnimQuaternionData)),
            base);
        quaternions.append(q);
        addMemoryUsage(kMemoryRegionMain, q->getSize());
    }
    animations.resize(i32(header.numAnims));
    for (u32 i = 0; i < header.numAnims; ++i) {
        Animation* a = Animation::CreateFromResourceData(
            this, reinterpret_cast<const AnimData*>(base + header.animsOffset + u64(i) * sizeof(AnimData)), base);
        animations.append(a);
        addMemoryUsage(kMemoryRegionMain, Animation::getSize());
    }
    doneLoading();
    return true;
}

// ---------------------------------------------------------------------------

ResourceTypeManager* Anim_Begin() {
    // Registers one extension, qzanim, with CreateEmpty as the type's factory.
    const char* extensions[] = {"qzanim"};
    return Resource_RegisterType(kResourceTypeAnim, AnimResource::CreateEmpty, extensions, 1);
}

void Anim_End() { Resource_UnregisterType(kResourceTypeAnim); }

}  // namespace brisvel
