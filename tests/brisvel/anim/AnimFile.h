// Animation sets written by the tests and the fuzz targets (no test framework
// here, so every user can include it). A SetWriter collects curves and
// animations and writes them as one set into a Blob, at any place in it: an
// effects or scene file writes its own records into the same Blob and embeds
// the set by the header offset that write() returns. Offsets count from the
// Blob's first byte, as the reader expects.
//
//     animfile::Blob blob;
//     animfile::SetWriter set;
//     int curve = set.value(brisvel::kAnimCurveLinear, {{10, 0}, {12, 4}}, 0, 20);
//     set.floatAnim({"fade"}, curve);
//     animfile::Layout layout = set.write(&blob);
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../model/ModelFile.h"
#include "brisvel/anim/AnimData.h"

namespace animfile {

using namespace brisvel;

// Bytes being written; records go to 4-aligned offsets.
using Blob = modeltest::Writer;

// A scalar key: step and linear curves write frame and value; Hermite curves
// add `in` as the tangent; split and mixed curves add `in` and `out`.
struct Key {
    i32 frame;
    f32 value;
    f32 in = 0.0f;
    f32 out = 0.0f;
};

// An out-tangent whose low three bits choose a mixed curve's segment kind (1
// step, 3 or 4 Hermite, others linear).
inline f32 MixedTangent(f32 tangent, u32 mode) {
    u32 bits;
    std::memcpy(&bits, &tangent, 4);
    bits = (bits & ~7u) | (mode & 7u);
    std::memcpy(&tangent, &bits, 4);
    return tangent;
}

// A rotation key from a unit rotation.
inline AnimQuaternionKeyData QuatKey(i32 frame, f32 x, f32 y, f32 z, f32 w) {
    auto pack = [](f32 v) { return i16(v * 32767.0f + (v < 0 ? -0.5f : 0.5f)); };
    return AnimQuaternionKeyData{frame, pack(x), pack(y), pack(z), pack(w)};
}

// Value indices of a transform track (-1: none).
struct TransformTrack {
    i16 position[3] = {-1, -1, -1};
    i16 scale[3] = {-1, -1, -1};
    i16 euler[3] = {-1, -1, -1};
    i16 quaternion = -1;
    bool useEuler = false;
    u8 order = kAnimRotationXYZ;

    AnimTransformData record() const {
        AnimTransformData t;
        std::memset(&t, 0, sizeof t);
        for (int a = 0; a < 3; ++a) {
            t.position[a] = position[a];
            t.scale[a] = scale[a];
            t.euler[a] = euler[a];
        }
        t.quaternion = quaternion;
        t.useEuler = useEuler ? 1 : 0;
        t.rotationOrder = order;
        return t;
    }
};

struct Joint {
    TransformTrack track;
    u32 parent = kAnimNoParent;
    u32 flags = 0;
};

// The fields every animation record carries.
struct AnimSpec {
    std::string name;
    i32 start = 0;
    i32 end = 10;
    f32 fps = 30.0f;
    i16 flags = 0;
};

// Where the parts of a written set lie.
struct Layout {
    u32 header = 0, values = 0, quaternions = 0, anims = 0;
    std::vector<u32> keys;      // per value curve
    std::vector<u32> quatKeys;  // per rotation curve
    std::vector<u32> tracks;    // per animation: the track record (0 for a float animation)
    std::vector<u32> arrays;    // per animation: vector-set vectors, joints or raw frames (0 for none)
    std::vector<u32> rawValues; // per animation: raw value bytes (0 for none)

    u32 value(int i) const { return values + u32(i) * u32(sizeof(AnimValueData)); }
    u32 quaternion(int i) const { return quaternions + u32(i) * u32(sizeof(AnimQuaternionData)); }
    u32 anim(int i) const { return anims + u32(i) * u32(sizeof(AnimData)); }
};

class SetWriter {
public:
    // Each returns the index of what it added.
    int value(i8 curveType, std::vector<Key> keys, i32 start, i32 end) {
        values.push_back({curveType, std::move(keys), start, end});
        return int(values.size()) - 1;
    }
    int quaternion(std::vector<AnimQuaternionKeyData> keys, i32 start, i32 end) {
        quaternions.push_back({std::move(keys), start, end});
        return int(quaternions.size()) - 1;
    }
    int floatAnim(const AnimSpec& spec, int valueIndex) { return addAnim(spec, kAnimTypeFloat, u32(valueIndex)); }
    // A vector (type 2) or colour (type 9) of up to four value indices.
    int vectorAnim(const AnimSpec& spec, std::vector<i16> components, i16 type = kAnimTypeVector) {
        int a = addAnim(spec, type, 0);
        anims[size_t(a)].vectors.push_back(std::move(components));
        return a;
    }
    int transformAnim(const AnimSpec& spec, const TransformTrack& track) {
        int a = addAnim(spec, kAnimTypeTransform, 0);
        anims[size_t(a)].transform = track;
        return a;
    }
    int vectorSetAnim(const AnimSpec& spec, std::vector<std::vector<i16>> vectors) {
        int a = addAnim(spec, kAnimTypeVectorSet, 0);
        anims[size_t(a)].vectors = std::move(vectors);
        return a;
    }
    int skeletonAnim(const AnimSpec& spec, std::vector<Joint> joints, u8 flag = 0) {
        int a = addAnim(spec, kAnimTypeSkeleton, 0);
        anims[size_t(a)].joints = std::move(joints);
        anims[size_t(a)].skeletonFlag = flag;
        return a;
    }
    // Key frames and their values, valueSize bytes each.
    int rawAnim(const AnimSpec& spec, std::vector<i32> frames, u32 valueSize, std::vector<u8> bytes, i32 start, i32 end) {
        int a = addAnim(spec, kAnimTypeRaw, 0);
        Anim& anim = anims[size_t(a)];
        anim.rawFrames = std::move(frames);
        anim.rawSize = valueSize;
        anim.rawBytes = std::move(bytes);
        anim.rawStart = start;
        anim.rawEnd = end;
        return a;
    }
    // An animation of any type word whose track field holds `track` as given
    // (for types the reader does not know).
    int rawRecord(const AnimSpec& spec, i16 type, u32 track) { return addAnim(spec, type, track); }

    // Writes the set at the end of the blob.
    Layout write(Blob* blob) const {
        Layout l;
        l.header = blob->alloc(sizeof(AnimSetData));
        l.values = blob->alloc(sizeof(AnimValueData) * values.size());
        l.quaternions = blob->alloc(sizeof(AnimQuaternionData) * quaternions.size());
        l.anims = blob->alloc(sizeof(AnimData) * anims.size());
        AnimSetData h;
        std::memset(&h, 0, sizeof h);
        h.version = 16;
        h.valuesOffset = l.values;
        h.numValues = u32(values.size());
        h.quaternionsOffset = l.quaternions;
        h.numQuaternions = u32(quaternions.size());
        h.animsOffset = l.anims;
        h.numAnims = u32(anims.size());

        for (size_t i = 0; i < values.size(); ++i) {
            const Curve& c = values[i];
            u32 keys = writeKeys(blob, c);
            l.keys.push_back(keys);
            AnimValueData v;
            std::memset(&v, 0, sizeof v);
            v.keysOffset = keys;
            v.numKeys = u32(c.keys.size());
            v.startFrame = c.start;
            v.endFrame = c.end;
            v.curveType = c.type;
            blob->put(l.value(int(i)), v);
        }
        for (size_t i = 0; i < quaternions.size(); ++i) {
            const Rotation& r = quaternions[i];
            u32 keys = blob->add(r.keys);
            l.quatKeys.push_back(keys);
            blob->put(l.quaternion(int(i)), AnimQuaternionData{keys, u32(r.keys.size()), r.start, r.end});
        }
        for (size_t i = 0; i < anims.size(); ++i) {
            const Anim& a = anims[i];
            u32 track = a.track, array = 0, rawValues = 0;
            switch (a.type) {
            case kAnimTypeVector:
            case kAnimTypeColor:
                track = blob->alloc(sizeof(AnimVectorData));
                blob->put(track, vectorRecord(a.vectors.empty() ? std::vector<i16>() : a.vectors[0]));
                break;
            case kAnimTypeTransform:
                track = blob->alloc(sizeof(AnimTransformData));
                blob->put(track, a.transform.record());
                break;
            case kAnimTypeVectorSet: {
                track = blob->alloc(sizeof(AnimVectorSetData));
                array = blob->alloc(sizeof(AnimVectorData) * a.vectors.size());
                for (size_t v = 0; v < a.vectors.size(); ++v)
                    blob->put(array + u32(v * sizeof(AnimVectorData)), vectorRecord(a.vectors[v]));
                blob->put(track, AnimVectorSetData{array, u32(a.vectors.size())});
                break;
            }
            case kAnimTypeSkeleton: {
                track = blob->alloc(sizeof(AnimSkeletonData));
                array = blob->alloc(sizeof(AnimJointData) * a.joints.size());
                for (size_t j = 0; j < a.joints.size(); ++j) {
                    AnimJointData joint;
                    std::memset(&joint, 0, sizeof joint);
                    joint.transform = a.joints[j].track.record();
                    joint.parent = a.joints[j].parent;
                    joint.flags = a.joints[j].flags;
                    blob->put(array + u32(j * sizeof(AnimJointData)), joint);
                }
                AnimSkeletonData s;
                std::memset(&s, 0, sizeof s);
                s.jointsOffset = array;
                s.numJoints = u32(a.joints.size());
                s.flag = a.skeletonFlag;
                blob->put(track, s);
                break;
            }
            case kAnimTypeRaw: {
                track = blob->alloc(sizeof(AnimRawData));
                array = blob->add(a.rawFrames);
                rawValues = blob->add(a.rawBytes);
                blob->put(track, AnimRawData{array, rawValues, u32(a.rawFrames.size()), a.rawStart, a.rawEnd, a.rawSize});
                break;
            }
            default: break;
            }
            l.tracks.push_back(a.type == kAnimTypeFloat ? 0 : track);
            l.arrays.push_back(array);
            l.rawValues.push_back(rawValues);
            AnimData record;
            std::memset(&record, 0, sizeof record);
            std::memcpy(record.name, a.spec.name.data(), std::min(a.spec.name.size(), sizeof record.name));
            record.type = a.type;
            record.flags = a.spec.flags;
            record.track = track;
            record.startFrame = a.spec.start;
            record.endFrame = a.spec.end;
            record.fps = a.spec.fps;
            blob->put(l.anim(int(i)), record);
        }
        h.size = u32(blob->bytes.size() - l.header);
        blob->put(l.header, h);
        return l;
    }

    // The set alone, as a ".qzanim" file.
    std::vector<u8> file(Layout* layout = nullptr) const {
        Blob blob;
        Layout l = write(&blob);
        if (layout) *layout = l;
        return blob.bytes;
    }

private:
    struct Curve {
        i8 type;
        std::vector<Key> keys;
        i32 start, end;
    };
    struct Rotation {
        std::vector<AnimQuaternionKeyData> keys;
        i32 start, end;
    };
    struct Anim {
        AnimSpec spec;
        i16 type;
        u32 track;
        std::vector<std::vector<i16>> vectors;
        TransformTrack transform;
        std::vector<Joint> joints;
        u8 skeletonFlag = 0;
        std::vector<i32> rawFrames;
        u32 rawSize = 0;
        std::vector<u8> rawBytes;
        i32 rawStart = 0, rawEnd = 0;
    };

    int addAnim(const AnimSpec& spec, i16 type, u32 track) {
        Anim a;
        a.spec = spec;
        a.type = type;
        a.track = track;
        anims.push_back(std::move(a));
        return int(anims.size()) - 1;
    }

    static AnimVectorData vectorRecord(const std::vector<i16>& components) {
        AnimVectorData v = {{-1, -1, -1, -1}};
        for (size_t c = 0; c < components.size() && c < 4; ++c) v.values[c] = components[c];
        return v;
    }

    static u32 writeKeys(Blob* blob, const Curve& c) {
        std::vector<u8> bytes;
        auto push = [&bytes](const void* p, size_t n) {
            const u8* b = static_cast<const u8*>(p);
            bytes.insert(bytes.end(), b, b + n);
        };
        for (const Key& k : c.keys) {
            push(&k.frame, 4);
            push(&k.value, 4);
            if (c.type == kAnimCurveHermite) push(&k.in, 4);
            if (c.type == kAnimCurveSplitHermite || c.type == kAnimCurveMixed) {
                push(&k.in, 4);
                push(&k.out, 4);
            }
        }
        return blob->add(bytes);
    }

    std::vector<Curve> values;
    std::vector<Rotation> quaternions;
    std::vector<Anim> anims;
};

// The standard test set, with a track of every type:
//   curves 0 linear (10, 0) (12, 4) over 0..20; 1 step (0, 1) (10, 5) over
//          0..20; 2 Hermite (0, 0, tangent 1) (10, 10, tangent 0) over 0..10;
//          3 constant 2; 4 constant 3; 5 linear (0, 0) (10, 1.5707964) over 0..10;
//   rotation curve 0: identity at 0, a quarter turn about z at 10;
//   animations 0 "float" (curve 0), 1 "vector" (curves 0, 1, 2), 2 "color"
//          (curves 1, 3, 4, 3; type 9), 3 "transform" (position x curve 0,
//          scale x curve 3, rotation curve 0), 4 "set" (two vectors), 5
//          "skeleton" (three joints: a root, its child and a grandchild that
//          keeps its own scale), 6 "raw" (frames 0, 5, 10, 4-byte values
//          0x11111111, 0x22222222, 0x33333333 over 0..10).
inline SetWriter TestSet() {
    SetWriter s;
    s.value(kAnimCurveLinear, {{10, 0.0f}, {12, 4.0f}}, 0, 20);
    s.value(kAnimCurveStep, {{0, 1.0f}, {10, 5.0f}}, 0, 20);
    s.value(kAnimCurveHermite, {{0, 0.0f, 1.0f}, {10, 10.0f, 0.0f}}, 0, 10);
    s.value(kAnimCurveLinear, {{0, 2.0f}}, 0, 10);
    s.value(kAnimCurveLinear, {{0, 3.0f}}, 0, 10);
    s.value(kAnimCurveLinear, {{0, 0.0f}, {10, 1.5707964f}}, 0, 10);
    s.quaternion({QuatKey(0, 0, 0, 0, 1), QuatKey(10, 0, 0, 0.70710677f, 0.70710677f)}, 0, 10);
    s.floatAnim({"float", 0, 20, 10.0f, kAnimFlagLoop}, 0);
    s.vectorAnim({"vector"}, {0, 1, 2});
    s.vectorAnim({"color"}, {1, 3, 4, 3}, kAnimTypeColor);
    TransformTrack moving;
    moving.position[0] = 0;
    moving.scale[0] = 3;
    moving.quaternion = 0;
    s.transformAnim({"transform"}, moving);
    s.vectorSetAnim({"set"}, {{0, 1}, {2}});
    Joint root, child, grandchild;
    root.track.scale[0] = 3;
    root.track.quaternion = 0;
    child.track.position[0] = 3;
    child.track.quaternion = 0;
    child.parent = 0;
    grandchild.track.position[1] = 4;
    grandchild.track.euler[2] = 5;
    grandchild.track.useEuler = true;
    grandchild.parent = 1;
    grandchild.flags = kAnimJointNoScaleInherit;
    s.skeletonAnim({"skeleton"}, {root, child, grandchild}, 1);
    s.rawAnim({"raw"}, {0, 5, 10}, 4, {0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22, 0x33, 0x33, 0x33, 0x33}, 0, 10);
    return s;
}

}  // namespace animfile
