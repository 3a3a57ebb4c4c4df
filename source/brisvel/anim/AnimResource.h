// Animation sets (".qzanim", resource type 7): named animations of float,
// vector, colour, transform, vector-set, skeleton and raw-value tracks, read in
// one pass into run-time objects. The same reader builds the sets that effects
// and scene files embed, whose offsets count from the enclosing file's start.
//
// Before anything is built the whole set is checked (CheckData): every table,
// key array, track record, vector-set, joint and raw array must lie inside the
// blob, key frames must rise strictly, every value and rotation index must name
// an entry, and a joint's parent must come before it. A set that fails is
// logged with the reason and refused: nothing is built and the resource stays
// unloaded. A version other than 16 stops the program; so do an animation type
// outside the table and an animation name longer than 31 characters, and a set
// holding an unknown curve type or rotation order loads but stops the program
// when that track is sampled. The check reports those too, so that callers who
// must not stop can skip such sets.
#pragma once

#include "brisvel/anim/AnimCurves.h"
#include "brisvel/anim/AnimData.h"
#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/resource/Resource.h"

namespace brisvel {

class AnimResource;
class AnimSkeleton;

class Animation {
public:
    // One animation from its record; an unknown type or an over-long name stops
    // the program. The record must lie in a set that passed the check.
    static Animation* CreateFromResourceData(AnimResource* resource, const AnimData* record, const unsigned char* base);
    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    const char* getName() const { return name; }
    int getType() const { return type; }
    i32 getFlags() const { return flags; }
    i32 getStartFrame() const { return startFrame; }
    i32 getEndFrame() const { return endFrame; }
    f32 getFPS() const { return fps; }
    AnimResource* getResource() const { return resource; }
    static int getSize() { return int(sizeof(Animation)); }

    // The track, or null when the animation is of another type.
    AnimValue* getValue() const { return type == kAnimTypeFloat ? static_cast<AnimValue*>(track) : nullptr; }
    AnimVector* getVector() const {
        return type == kAnimTypeVector || type == kAnimTypeColor ? static_cast<AnimVector*>(track) : nullptr;
    }
    AnimTransform* getTransform() const {
        return type == kAnimTypeTransform ? static_cast<AnimTransform*>(track) : nullptr;
    }
    AnimVectorSet* getVectorSet() const {
        return type == kAnimTypeVectorSet ? static_cast<AnimVectorSet*>(track) : nullptr;
    }
    AnimSkeleton* getSkeleton() const { return type == kAnimTypeSkeleton ? static_cast<AnimSkeleton*>(track) : nullptr; }
    AnimRaw* getRaw() const { return type == kAnimTypeRaw ? static_cast<AnimRaw*>(track) : nullptr; }

private:
    Animation() = default;
    char name[32] = {};
    i16 type = 0;
    i32 flags = 0;
    i32 startFrame = 0, endFrame = 0;
    f32 fps = 0.0f;
    AnimResource* resource = nullptr;
    void* track = nullptr;  // owned, except a float animation's value curve
};

class AnimResource : public Resource {
public:
    enum { kVersion = 16 };

    // What the check found.
    enum CheckResult {
        kCheckValid = 0,
        // Sound, but holding something that stops the program when it is read:
        // another version, an unknown animation type or curve type or rotation
        // order, an over-long name.
        kCheckStops = 1,
        // Something lies outside the blob or names what is not there.
        kCheckInvalid = 2,
    };

    // The factory of resource type 7: an empty resource.
    static Resource* CreateEmpty(unsigned id);
    static AnimResource* LoadFromFileAsync(const char* path);
    // A set embedded in the `size` bytes at `base` (header among them), named
    // after the enclosing resource and tied to the resource being loaded. An
    // existing loaded resource of that id gains a reference and is returned.
    // Null when the set is refused.
    static AnimResource* CreateFromData(const char* name, const AnimSetData* header, const unsigned char* base, u32 size);

    // The check of a set whose header lies `headerOffset` bytes into the `size`
    // bytes at `base`. `reason`, when given, receives a text for the log on a
    // result other than valid.
    static CheckResult InspectData(const unsigned char* base, u32 size, u32 headerOffset, const char** reason);
    // True when InspectData finds the set valid.
    static bool CheckData(const unsigned char* base, u32 size, u32 headerOffset, const char** reason);

    ~AnimResource() override;

    u32 getLoadFlags() override { return 1; }
    void loadFromData(Data* data) override;
    // Reads the set: false (logged, nothing built) when it is refused.
    bool initFromData(const AnimSetData* header, const unsigned char* base, u32 size);

    int getNumValues() const { return values.count; }
    AnimValue* getValueAt(int i) const { return values[i]; }
    int getNumQuaternions() const { return quaternions.count; }
    AnimQuaternion* getQuaternionAt(int i) const { return quaternions[i]; }
    int getNumAnimations() const { return animations.count; }
    Animation* getAnimationAt(int i) const { return animations[i]; }

protected:
    explicit AnimResource(unsigned id);

private:
    void clearContents();

    FlexArray<AnimValue*> values;
    FlexArray<AnimQuaternion*> quaternions;
    FlexArray<Animation*> animations;
};

// Register and unregister resource type 7 for "qzanim" files; Anim_Begin
// returns the type's manager.
ResourceTypeManager* Anim_Begin();
void Anim_End();

}  // namespace brisvel
