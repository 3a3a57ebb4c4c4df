/*
 * Builds and samples animation tracks from records in a checked blob. Each create function copies
 * its record with Blob_Read and copies its key arrays out of the blob, so the built track no
 * longer reads the blob. Scalar and rotation curves clamp the frame to their range, find the key
 * at or before the truncated frame with Anim_GetKeyframeIndex, blend it with the next key, and
 * remember the last frame and result. Vectors and transforms hold curves taken from the resource's
 * lists and sample each one. Raw tracks copy the bytes of the key at or before a frame, and swap
 * the byte order of typed reads on some platforms.
 */
#include "brisvel/anim/AnimCurves.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "brisvel/anim/AnimBlob.h"
#include "brisvel/anim/AnimResource.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/Float.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/memory/Memory.h"

namespace brisvel {

namespace {

// f clamped into [lo, hi]; a NaN frame samples at lo.
f32 ClampFrame(f32 f, f32 lo, f32 hi) {
    // The negated test also catches NaN, because every comparison with NaN is false.
    if (!(f >= lo)) return lo;
    return f > hi ? hi : f;
}

// The Hermite blend of two values and their tangents at t.
f32 Hermite(f32 t, f32 v0, f32 m0, f32 m1, f32 v1) {
    // At t = 0 the weights are 1, 0, 0, 0, giving v0; at t = 1 they are 0, 0, 0, 1, giving v1. At
    // t = 0.5 they are 0.5, 0.125, -0.125, 0.5. The tangents enter unscaled by the length of the
    // segment.
    const f32 t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * v0 + (t3 - 2 * t2 + t) * m0 + (t3 - t2) * m1 + (-2 * t3 + 3 * t2) * v1;
}

unsigned char* CopyBytes(const unsigned char* from, u64 bytes) {
    // Zero bytes yields null rather than an empty array, so a track with no key bytes has null
    // keys.
    if (bytes == 0) return nullptr;
    unsigned char* to = new unsigned char[bytes];
    std::memcpy(to, from, bytes);
    return to;
}

}  // namespace

int Anim_GetKeyframeIndex(const i32* frames, int stride, int count, i64 frame) {
    int lo = 0, hi = count - 1;
    while (lo < hi) {
        // mid rounds up so that lo = mid always moves forward and the loop ends. For frames 0, 10,
        // 20 and frame 15: mid 1 (10 <= 15) sets lo to 1, then mid 2 (20 > 15) sets hi to 1, and 1
        // is returned. A count of 0 or 1 returns 0.
        int mid = lo + (hi - lo + 1) / 2;
        // Frames are read at `stride` bytes apart through Blob_Read, so the frame may be the first
        // field of a larger key at any alignment.
        i32 at = Blob_Read<i32>(reinterpret_cast<const unsigned char*>(frames) + size_t(mid) * size_t(stride));
        if (at <= frame) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

// ---------------------------------------------------------------------------
// Scalar curves

int AnimValue::KeySize(int curveType) {
    switch (curveType) {
    case kAnimCurveStep:
    // Every key starts with an i32 frame, followed by 4-byte floats: the value, then zero, one or
    // two tangents.
    case kAnimCurveLinear: return 8;
    case kAnimCurveHermite: return 12;
    case kAnimCurveSplitHermite:
    case kAnimCurveMixed: return 16;
    default: return 0;
    }
}

AnimValue* AnimValue::CreateFromData(const AnimValueData* recordPointer, const unsigned char* base) {
    // The record is copied out first because it may lie at any byte of the blob.
    const AnimValueData record = Blob_Read<AnimValueData>(reinterpret_cast<const unsigned char*>(recordPointer));
    AnimValue* value = new AnimValue;
    value->curveType = record.curveType;
    value->numKeys = i32(record.numKeys);
    value->startFrame = f32(record.startFrame);
    value->endFrame = f32(record.endFrame);
    // An unknown kind has no key size: nothing is copied, and sampling stops.
    value->keys = CopyBytes(base + record.keysOffset, u64(record.numKeys) * u64(KeySize(record.curveType)));
    return value;
}

AnimValue::~AnimValue() { delete[] keys; }

// Counts the object itself plus the copied key bytes.
int AnimValue::getSize() const { return int(sizeof(AnimValue)) + numKeys * KeySize(curveType); }

i32 AnimValue::frameAt(int i) const { return Blob_Read<i32>(keys + size_t(i) * size_t(KeySize(curveType))); }

f32 AnimValue::fieldAt(int i, int field) const {
    // Field f lies 4 x f bytes into the key; field 0 would be the frame.
    return Blob_Read<f32>(keys + size_t(i) * size_t(KeySize(curveType)) + 4 * size_t(field));
}

f32 AnimValue::getValueAtFrame(f32 frame) {
    // Clamping comes before the cache test, so all frames beyond one end share a single cache
    // entry.
    const f32 f = ClampFrame(frame, startFrame, endFrame);
    if (Float_AreNearlyEqual(f, cachedFrame)) return cachedValue;
    const int stride = KeySize(curveType);
    if (stride == 0 || !keys) Kernel_Panic("anim: invalid curve type %d", int(curveType));
    // The key search uses the whole frame, truncated toward zero, while t below keeps the
    // fraction.
    const i64 k = i64(std::trunc(f));
    f32 result;
    // Frames before the first key read the first key's value.
    if (k < frameAt(0)) {
        result = fieldAt(0, 1);
    } else {
        const int i = Anim_GetKeyframeIndex(reinterpret_cast<const i32*>(keys), stride, numKeys, k);
        // j is the next key, or i itself at the last key, where the curve holds its last value.
        const int j = i + 1 < numKeys ? i + 1 : numKeys - 1;
        const f32 vi = fieldAt(i, 1);
        if (i == j) {
            result = vi;
        } else {
            const i32 fi = frameAt(i), fj = frameAt(j);
            // Keys at 10 and 20 with f = 15.5 give t = 0.55. Both the difference and the division
            // are done in 64 bits.
            const f32 t = f32((f64(f) - f64(fi)) / f64(i64(fj) - i64(fi)));
            const f32 vj = fieldAt(j, 1);
            switch (curveType) {
            case kAnimCurveStep: result = vi; break;
            case kAnimCurveLinear: result = (1 - t) * vi + t * vj; break;
            case kAnimCurveHermite: result = Hermite(t, vi, fieldAt(i, 2), fieldAt(j, 2), vj); break;
            // The split kind blends key i's second (out) tangent with key j's first (in) tangent.
            case kAnimCurveSplitHermite: result = Hermite(t, vi, fieldAt(i, 3), fieldAt(j, 2), vj); break;
            default: {  // mixed: the out-tangent's low bits choose the segment's kind
                // Reads the raw bits of key i's second tangent at byte 12. Mode 1 steps, modes 3
                // and 4 use Hermite, and every other mode is linear.
                const u32 mode = Blob_Read<u32>(keys + size_t(i) * 16 + 12) & 7u;
                if (mode == 1) result = vi;
                else if (mode == 3 || mode == 4) result = Hermite(t, vi, fieldAt(i, 3), fieldAt(j, 2), vj);
                else result = (1 - t) * vi + t * vj;
                break;
            }
            }
        }
    }
    // Both Euler-free paths end here, so the next call for a nearly equal frame returns this
    // result without searching.
    cachedFrame = f;
    cachedValue = result;
    return result;
}

// ---------------------------------------------------------------------------
// Rotation curves

AnimQuaternion* AnimQuaternion::CreateFromData(const AnimQuaternionData* recordPointer, const unsigned char* base) {
    const AnimQuaternionData record = Blob_Read<AnimQuaternionData>(reinterpret_cast<const unsigned char*>(recordPointer));
    AnimQuaternion* q = new AnimQuaternion;
    q->numKeys = i32(record.numKeys);
    q->startFrame = f32(record.startFrame);
    q->endFrame = f32(record.endFrame);
    if (record.numKeys > 0) {
        q->keys = new AnimQuaternionKeyData[record.numKeys];
        // Keys are copied whole, so each key keeps its frame and its four packed components.
        std::memcpy(static_cast<void*>(q->keys), base + record.keysOffset, sizeof(AnimQuaternionKeyData) * record.numKeys);
    }
    return q;
}

AnimQuaternion::~AnimQuaternion() { delete[] keys; }

Quaternion AnimQuaternion::Decode(const AnimQuaternionKeyData& key) {
    // Dividing by 32767 maps the stored range of plus or minus 32767 to plus or minus 1 before the
    // key is normalised.
    const f32 x = f32(key.x) / 32767.0f, y = f32(key.y) / 32767.0f, z = f32(key.z) / 32767.0f,
              w = f32(key.w) / 32767.0f;
    const f32 length = std::sqrt(x * x + y * y + z * z + w * w);
    // Below a length of 0.0001 a fixed scale of 10000 is used instead of dividing by a near-zero
    // length.
    const f32 scale = length < 0.0001f ? 10000.0f : 1.0f / length;
    return Quaternion(x * scale, y * scale, z * scale, w * scale);
}

Quaternion AnimQuaternion::getValueAtFrame(f32 frame) {
    const f32 f = ClampFrame(frame, startFrame, endFrame);
    if (Float_AreNearlyEqual(f, cachedFrame)) return cachedValue;
    const i64 k = i64(std::trunc(f));
    Quaternion result;
    if (k < keys[0].frame) {
        result = Decode(keys[0]);
    } else {
        // The search runs over the frame field in place, with the key size as the stride.
        const int i = Anim_GetKeyframeIndex(&keys[0].frame, int(sizeof(AnimQuaternionKeyData)), numKeys, k);
        const int j = i + 1 < numKeys ? i + 1 : numKeys - 1;
        // The decoded pair is kept while sampling stays in one segment, so keys are decoded again
        // only when the segment changes.
        if (i != pairIndex) {
            pair[0] = Decode(keys[i]);
            pair[1] = Decode(keys[j]);
            pairIndex = i;
        }
        if (i == j) {
            result = pair[0];
        } else {
            const f32 t = f32((f64(f) - f64(keys[i].frame)) / f64(i64(keys[j].frame) - i64(keys[i].frame)));
            Quaternion_Interpolate(&result, pair[0], pair[1], t);
        }
    }
    cachedFrame = f;
    cachedValue = result;
    return result;
}

// ---------------------------------------------------------------------------
// Vectors

AnimVector* AnimVector::CreateFromResourceData(AnimResource* resource, const AnimVectorData* recordPointer) {
    const AnimVectorData record = Blob_Read<AnimVectorData>(reinterpret_cast<const unsigned char*>(recordPointer));
    AnimVector* vector = new AnimVector;
    // Reading stops at the first negative index, so components are packed from the front: indices
    // 3, 5, -1, 7 give a count of 2.
    for (int c = 0; c < 4 && record.values[c] >= 0; ++c) vector->values[vector->count++] = resource->getValueAt(record.values[c]);
    return vector;
}

Vector4 AnimVector::getVectorAtFrame(f32 frame) const {
    f32 v[4] = {0, 0, 0, 0};
    for (int c = 0; c < count; ++c) v[c] = values[c]->getValueAtFrame(frame);
    return Vector4(v[0], v[1], v[2], v[3]);
}

AnimVectorSet* AnimVectorSet::CreateFromResourceData(AnimResource* resource, const AnimVectorSetData* recordPointer,
                                                     const unsigned char* base) {
    const AnimVectorSetData record = Blob_Read<AnimVectorSetData>(reinterpret_cast<const unsigned char*>(recordPointer));
    AnimVectorSet* set = new AnimVectorSet;
    set->count = i32(record.numVectors);
    // With no vectors the array stays null, and the destructor's loop and delete[] do nothing.
    if (record.numVectors > 0) set->vectors = new AnimVector*[record.numVectors];
    for (u32 i = 0; i < record.numVectors; ++i)
        set->vectors[i] = AnimVector::CreateFromResourceData(
            resource, reinterpret_cast<const AnimVectorData*>(base + record.vectorsOffset + u64(i) * sizeof(AnimVectorData)));
    return set;
}

AnimVectorSet::~AnimVectorSet() {
    // The set owns its vectors but not the curves they point to.
    for (int i = 0; i < count; ++i) delete vectors[i];
    delete[] vectors;
}

// ---------------------------------------------------------------------------
// Transforms

AnimTransform* AnimTransform::CreateFromResourceData(AnimResource* resource, const AnimTransformData* recordPointer) {
    const AnimTransformData record = Blob_Read<AnimTransformData>(reinterpret_cast<const unsigned char*>(recordPointer));
    AnimTransform* t = new AnimTransform;
    // A negative index means the axis has no curve.
    auto value = [resource](i16 index) { return index >= 0 ? resource->getValueAt(index) : nullptr; };
    for (int a = 0; a < 3; ++a) {
        t->position[a] = value(record.position[a]);
        t->scale[a] = value(record.scale[a]);
        // Euler curves are taken only when useEuler is set; otherwise the rotation is one rotation
        // curve.
        if (record.useEuler) t->euler[a] = value(record.euler[a]);
    }
    if (!record.useEuler) t->rotation = resource->getQuaternionAt(record.quaternion);
    t->rotationOrder = record.rotationOrder;
    return t;
}

void AnimTransform::getTransformAtFrame(Transform* out, f32 frame) const {
    f32 p[3] = {0, 0, 0}, e[3] = {0, 0, 0}, s[3] = {1, 1, 1};
    for (int a = 0; a < 3; ++a) {
        if (position[a]) p[a] = position[a]->getValueAtFrame(frame);
        if (euler[a]) e[a] = euler[a]->getValueAtFrame(frame);
        // A missing y or z scale copies the axis before it, so a lone x curve of 2 scales by (2,
        // 2, 2); with no x curve the scale stays 1.
        if (scale[a]) s[a] = scale[a]->getValueAtFrame(frame);
        else if (a > 0) s[a] = s[a - 1];
    }
    out->setTranslation(Vector3(p[0], p[1], p[2]));
    out->setScale(Vector3(s[0], s[1], s[2]));
    // A rotation curve wins: the Euler values and the rotation order go unused.
    if (rotation) {
        out->setOrientation(rotation->getValueAtFrame(frame));
        return;
    }
    RotationMatrix m;
    switch (rotationOrder) {
    case kAnimRotationXYZ: m.buildEulerXYZ(e[0], e[1], e[2]); break;
    case kAnimRotationZYX: m.buildEulerZYX(e[0], e[1], e[2]); break;
    case kAnimRotationZXY: m.buildEulerZXY(e[0], e[1], e[2]); break;
    // An unknown order stops the program.
    default: Kernel_Panic("animation: invalid rotation order %d", int(rotationOrder));
    }
    Quaternion q;
    // The Euler matrix is turned into a quaternion, because the transform takes its orientation as
    // one.
    q.build(m);
    out->setOrientation(q);
}

// ---------------------------------------------------------------------------
// Raw values

AnimRaw* AnimRaw::CreateFromResourceData(AnimResource*, const AnimRawData* recordPointer, const unsigned char* base) {
    const AnimRawData record = Blob_Read<AnimRawData>(reinterpret_cast<const unsigned char*>(recordPointer));
    AnimRaw* raw = new AnimRaw;
    raw->numKeys = i32(record.numKeys);
    // Raw tracks keep their ends as whole frames.
    raw->startFrame = record.startFrame;
    raw->endFrame = record.endFrame;
    raw->valueSize = i32(record.valueSize);
    if (record.numKeys > 0) {
        raw->frames = new i32[record.numKeys];
        std::memcpy(raw->frames, base + record.framesOffset, sizeof(i32) * record.numKeys);
    }
    // The values form one block of numKeys x valueSize bytes.
    raw->values = CopyBytes(base + record.valuesOffset, u64(record.numKeys) * u64(record.valueSize));
    return raw;
}

AnimRaw::~AnimRaw() {
    delete[] frames;
    delete[] values;
}

// Each key costs a 4-byte frame plus its value.
int AnimRaw::getSize() const { return int(sizeof(AnimRaw)) + numKeys * (4 + valueSize); }

int AnimRaw::getValueIndexForFrame(int frame) const {
    // An empty track, or a frame before the first key, reads value 0.
    if (numKeys <= 0 || frame < frames[0]) return 0;
    return Anim_GetKeyframeIndex(frames, int(sizeof(i32)), numKeys, frame);
}

int AnimRaw::getFrameForPosition(f32 position) const {
    const f32 f = ClampFrame(position, f32(startFrame), f32(endFrame));
    // A frame number a float rounds beyond the int range is held at the
    // track's end it came from.
    const f64 whole = std::trunc(f64(f));
    // NaN fails this test and also returns the start frame.
    if (!(whole > f64(INT32_MIN))) return startFrame;
    if (whole >= f64(INT32_MAX)) return endFrame;
    return int(whole);
}

void AnimRaw::getValueAtFrame(unsigned char* buffer, int size, int frame) const {
    if (!buffer || size <= 0) return;
    // Clamping to the track's ends happens before the key is chosen.
    if (frame > endFrame) frame = endFrame;
    if (frame < startFrame) frame = startFrame;
    // Copies the shorter of the value and the buffer: a 4-byte value into a 2-byte buffer copies 2
    // bytes.
    const int copied = valueSize < size ? valueSize : size;
    if (numKeys > 0 && copied > 0)
        std::memcpy(buffer, values + size_t(getValueIndexForFrame(frame)) * size_t(valueSize), size_t(copied));
    // What the track's value does not fill reads as zeros.
    const int from = copied > 0 && numKeys > 0 ? copied : 0;
    if (from < size) std::memset(buffer + from, 0, size_t(size - from));
}

namespace {

// Values are stored little-endian; the platforms 5, 6 and 7 are big-endian.
bool Anim_SwapsBytes() {
    const int platform = Kernel_GetPlatform();
    return platform == 5 || platform == 6 || platform == 7;
}

template <class T>
void ReadTyped(const AnimRaw* raw, T* out, int frame) {
    // The bytes are read into a local buffer first, so a shorter value is zero-filled before any
    // swap.
    unsigned char bytes[sizeof(T)];
    raw->getValueAtFrame(bytes, int(sizeof(T)), frame);
    // Single bytes need no swap. On the swapping platforms the stored bytes 34 12 become 12 34, so
    // a u16 reads as 0x1234 there as well.
    if (sizeof(T) > 1 && Anim_SwapsBytes())
        for (size_t i = 0; i < sizeof(T) / 2; ++i) {
            unsigned char b = bytes[i];
            bytes[i] = bytes[sizeof(T) - 1 - i];
            bytes[sizeof(T) - 1 - i] = b;
        }
    std::memcpy(out, bytes, sizeof(T));
}

}  // namespace

// Each overload fixes T by its pointer type and reads exactly sizeof(T) bytes.
void AnimRaw::getValueAtFrame(unsigned char* out, int frame) const { ReadTyped(this, out, frame); }
void AnimRaw::getValueAtFrame(unsigned short* out, int frame) const { ReadTyped(this, out, frame); }
void AnimRaw::getValueAtFrame(unsigned int* out, int frame) const { ReadTyped(this, out, frame); }
void AnimRaw::getValueAtFrame(unsigned long long* out, int frame) const { ReadTyped(this, out, frame); }

}  // namespace brisvel
