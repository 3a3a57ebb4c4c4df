// The sampled tracks behind animations: scalar key curves in five kinds,
// packed rotation curves, vectors and colours of up to four scalar curves,
// transform tracks and raw byte values. All are sampled by a frame number;
// the scalar and rotation curves cache their last result, so that sampling the
// same frame again is free.
//
// Tracks are built from records that AnimResource::CheckData has accepted: key
// arrays are not empty and their frames rise strictly, and every index names
// an entry of the set's lists.
#pragma once

#include "brisvel/anim/AnimData.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Quaternion.h"
#include "brisvel/math/Transform.h"
#include "brisvel/math/Vector.h"

namespace brisvel {

class AnimResource;

// The index of the last of `count` rising frames at or below `frame` (the
// frame is not below the first one).
int Anim_GetKeyframeIndex(const i32* frames, int stride, int count, i64 frame);

class AnimValue {
public:
    static AnimValue* CreateFromData(const AnimValueData* record, const unsigned char* base);
    ~AnimValue();
    AnimValue(const AnimValue&) = delete;
    AnimValue& operator=(const AnimValue&) = delete;

    f32 getValueAtFrame(f32 frame);

    int getSize() const;
    int getNumKeys() const { return numKeys; }
    int getCurveType() const { return curveType; }
    f32 getStartFrame() const { return startFrame; }
    f32 getEndFrame() const { return endFrame; }
    // The key size of a curve kind: 8, 12 or 16, 0 for an unknown kind.
    static int KeySize(int curveType);

private:
    AnimValue() = default;
    i32 frameAt(int i) const;
    f32 fieldAt(int i, int field) const;  // 1 value, 2 first tangent, 3 second tangent

    unsigned char* keys = nullptr;  // owned copy
    i32 numKeys = 0;
    f32 startFrame = 0.0f, endFrame = 0.0f;
    i8 curveType = 0;
    f32 cachedFrame = 3.4028235e38f;
    f32 cachedValue = -1.0f;
};

class AnimQuaternion {
public:
    static AnimQuaternion* CreateFromData(const AnimQuaternionData* record, const unsigned char* base);
    ~AnimQuaternion();
    AnimQuaternion(const AnimQuaternion&) = delete;
    AnimQuaternion& operator=(const AnimQuaternion&) = delete;

    Quaternion getValueAtFrame(f32 frame);
    int getSize() const { return 12 * numKeys; }
    int getNumKeys() const { return numKeys; }
    // A stored key as a unit rotation (four zeros for a zero-length key).
    static Quaternion Decode(const AnimQuaternionKeyData& key);

private:
    AnimQuaternion() = default;

    AnimQuaternionKeyData* keys = nullptr;  // owned copy
    i32 numKeys = 0;
    f32 startFrame = 0.0f, endFrame = 0.0f;
    f32 cachedFrame = 3.4028235e38f;
    Quaternion cachedValue;
    i32 pairIndex = -1;
    Quaternion pair[2];
};

// Up to four scalar curves of the set's value list (not owned).
class AnimVector {
public:
    static AnimVector* CreateFromResourceData(AnimResource* resource, const AnimVectorData* record);
    // Curve c's value for each component c below the count, 0 for the rest.
    Vector4 getVectorAtFrame(f32 frame) const;
    int getNumComponents() const { return count; }
    AnimValue* getComponent(int c) const { return values[c]; }

private:
    AnimVector() = default;
    AnimValue* values[4] = {};
    i32 count = 0;
};

// An owned list of vectors; it has no sampling of its own.
class AnimVectorSet {
public:
    static AnimVectorSet* CreateFromResourceData(AnimResource* resource, const AnimVectorSetData* record,
                                                 const unsigned char* base);
    ~AnimVectorSet();
    AnimVectorSet(const AnimVectorSet&) = delete;
    AnimVectorSet& operator=(const AnimVectorSet&) = delete;

    int getNumVectors() const { return count; }
    AnimVector* getVectorAt(int i) const { return vectors[i]; }

private:
    AnimVectorSet() = default;
    AnimVector** vectors = nullptr;
    i32 count = 0;
};

// Position, rotation (three Euler curves or a rotation curve) and scale curves,
// none owned; any may be missing.
class AnimTransform {
public:
    static AnimTransform* CreateFromResourceData(AnimResource* resource, const AnimTransformData* record);

    void getTransformAtFrame(Transform* out, f32 frame) const;
    bool hasPosition() const { return position[0] || position[1] || position[2]; }
    bool hasRotation() const { return euler[0] || euler[1] || euler[2] || rotation; }
    bool hasScale() const { return scale[0] != nullptr; }
    int getRotationOrder() const { return rotationOrder; }

private:
    AnimTransform() = default;
    AnimValue* position[3] = {};
    AnimValue* euler[3] = {};
    AnimQuaternion* rotation = nullptr;
    AnimValue* scale[3] = {};
    u8 rotationOrder = 0;
};

// Byte values by key frame, copied on reads.
class AnimRaw {
public:
    static AnimRaw* CreateFromResourceData(AnimResource* resource, const AnimRawData* record, const unsigned char* base);
    ~AnimRaw();
    AnimRaw(const AnimRaw&) = delete;
    AnimRaw& operator=(const AnimRaw&) = delete;

    int getValueIndexForFrame(int frame) const;
    // The whole frame a player's position falls on, within the track: a NaN
    // position reads as the start frame, one beyond either end as that end.
    int getFrameForPosition(f32 position) const;
    // Copies the value at the frame (clamped to the track) into the buffer of
    // `size` bytes: at most `size` bytes, and zeros where the value is shorter.
    void getValueAtFrame(unsigned char* buffer, int size, int frame) const;
    void getValueAtFrame(unsigned char* out, int frame) const;
    void getValueAtFrame(unsigned short* out, int frame) const;
    void getValueAtFrame(unsigned int* out, int frame) const;
    void getValueAtFrame(unsigned long long* out, int frame) const;

    int getNumKeys() const { return numKeys; }
    int getValueSize() const { return valueSize; }
    int getSize() const;

private:
    AnimRaw() = default;
    i32* frames = nullptr;         // owned
    unsigned char* values = nullptr;  // owned, numKeys x valueSize
    i32 numKeys = 0;
    i32 startFrame = 0, endFrame = 0;
    i32 valueSize = 0;
};

}  // namespace brisvel
