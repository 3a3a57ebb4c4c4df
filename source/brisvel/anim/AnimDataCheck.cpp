// The check of an animation set before anything is built from it. Records are
// read by copying, so they may sit at any byte. Problems that make the set
// unsafe to read end the check at once; those that the reader answers by
// stopping the program (an unknown animation type, curve type or rotation
// order, an over-long name) are noted and the check goes on, so that a set
// holding both is still refused rather than built.
#include <cstring>

#include "brisvel/anim/AnimBlob.h"
#include "brisvel/anim/AnimResource.h"

namespace brisvel {

namespace {

// Checks one set inside a blob whose bounds BlobChecker holds. check walks the header, then every
// curve, rotation curve and animation, and each animation's track, and it reads only ranges that
// fits has already accepted.
class Checker : public BlobChecker {
public:
    using BlobChecker::BlobChecker;

    // Frames at `offset`, `stride` bytes apart, rise strictly.
    bool rising(u32 offset, u32 count, u32 stride) const {
        // Each frame is compared with the one before it, and equal frames fail too, so frames 0,
        // 5, 5 are refused at the third key. Offsets are widened to u64 so that a large count or
        // stride does not wrap. With fewer than two keys, the result is true.
        for (u32 i = 1; i < count; ++i)
            if (Blob_Read<i32>(base + offset + u64(i) * stride) <= Blob_Read<i32>(base + offset + u64(i - 1) * stride)) return false;
        return true;
    }

    bool checkValue(u32 at) {
        AnimValueData v = Blob_Read<AnimValueData>(base + at);
        int keySize = AnimValue::KeySize(v.curveType);
        // A size of 0 marks a curve type the reader does not know. It is noted with stops, and
        // true lets the other records still be checked, but no keys are read because their size is
        // unknown.
        if (keySize == 0) {
            stops("a curve is of an unknown type");
            return true;  // no keys are read from it
        }
        if (v.numKeys == 0) return fail("a curve has no keys");
        // The key range is checked before rising reads the frames inside it.
        if (!fits(v.keysOffset, v.numKeys, u64(keySize))) return fail("a curve's keys lie outside the file");
        if (!rising(v.keysOffset, v.numKeys, u32(keySize))) return fail("a curve's key frames do not rise");
        return true;
    }

    bool checkQuaternion(u32 at) {
        AnimQuaternionData q = Blob_Read<AnimQuaternionData>(base + at);
        // Same order as for scalar curves: no empty curve, keys inside the blob, then strictly
        // rising frames, with each key 12 bytes apart.
        if (q.numKeys == 0) return fail("a rotation curve has no keys");
        if (!fits(q.keysOffset, q.numKeys, sizeof(AnimQuaternionKeyData)))
            return fail("a rotation curve's keys lie outside the file");
        if (!rising(q.keysOffset, q.numKeys, sizeof(AnimQuaternionKeyData)))
            return fail("a rotation curve's key frames do not rise");
        return true;
    }

    // A negative index means no curve and passes. Any other index must be below numValues, which
    // check stores before any animation is checked.
    bool valueIndex(i16 index) const { return index < 0 || u32(index) < numValues; }

    bool checkVector(u64 at) {
        if (!fits(at, 1, sizeof(AnimVectorData))) return fail("a vector track lies outside the file");
        AnimVectorData v = Blob_Read<AnimVectorData>(base + at);
        // Only components up to the first negative index are checked. For indices 0, 2, -1, 7,
        // curves 0 and 2 are checked and 7 is ignored.
        for (int c = 0; c < 4 && v.values[c] >= 0; ++c)
            if (!valueIndex(v.values[c])) return fail("a vector names a curve the set does not have");
        return true;
    }

    bool checkTransform(u64 at) {
        if (!fits(at, 1, sizeof(AnimTransformData))) return fail("a transform track lies outside the file");
        AnimTransformData t = Blob_Read<AnimTransformData>(base + at);
        for (int a = 0; a < 3; ++a) {
            // Euler curve indices count only when useEuler is set. Position and scale are checked
            // either way.
            if (!valueIndex(t.position[a]) || !valueIndex(t.scale[a]) || (t.useEuler && !valueIndex(t.euler[a])))
                return fail("a transform names a curve the set does not have");
        }
        if (t.useEuler) {
            if (t.rotationOrder > kAnimRotationZXY) stops("a transform has an unknown rotation order");
        } else if (t.quaternion < 0 || u32(t.quaternion) >= numQuaternions) {
            return fail("a transform names a rotation curve the set does not have");
        }
        return true;
    }

    bool checkVectorSet(u32 at) {
        if (!fits(at, 1, sizeof(AnimVectorSetData))) return fail("a vector-set track lies outside the file");
        AnimVectorSetData s = Blob_Read<AnimVectorSetData>(base + at);
        // The whole array is checked at once, then each vector's indices are checked through
        // checkVector.
        if (!fits(s.vectorsOffset, s.numVectors, sizeof(AnimVectorData))) return fail("a vector set lies outside the file");
        for (u32 i = 0; i < s.numVectors; ++i)
            if (!checkVector(s.vectorsOffset + u64(i) * sizeof(AnimVectorData))) return false;
        return true;
    }

    bool checkSkeleton(u32 at) {
        if (!fits(at, 1, sizeof(AnimSkeletonData))) return fail("a skeleton track lies outside the file");
        AnimSkeletonData s = Blob_Read<AnimSkeletonData>(base + at);
        if (!fits(s.jointsOffset, s.numJoints, sizeof(AnimJointData))) return fail("a skeleton's joints lie outside the file");
        for (u32 j = 0; j < s.numJoints; ++j) {
            // A joint begins with its AnimTransformData, so checkTransform at the joint's offset
            // covers the joint's transform.
            u64 joint = s.jointsOffset + u64(j) * sizeof(AnimJointData);
            if (!checkTransform(joint)) return false;
            u32 parent = Blob_Read<u32>(base + joint + offsetof(AnimJointData, parent));
            // A parent must have a lower index. Joint 3 may name joint 2, but not itself or joint
            // 5, and this rules out cycles.
            if (parent != kAnimNoParent && parent >= j) return fail("a joint's parent does not come before it");
        }
        return true;
    }

    bool checkRaw(u32 at) {
        if (!fits(at, 1, sizeof(AnimRawData))) return fail("a raw track lies outside the file");
        AnimRawData r = Blob_Read<AnimRawData>(base + at);
        if (r.numKeys == 0) return fail("a raw track has no keys");
        // Frames and values are separate arrays, each with numKeys entries; each value takes
        // valueSize bytes.
        if (!fits(r.framesOffset, r.numKeys, sizeof(i32))) return fail("a raw track's frames lie outside the file");
        if (!fits(r.valuesOffset, r.numKeys, r.valueSize)) return fail("a raw track's values lie outside the file");
        if (!rising(r.framesOffset, r.numKeys, sizeof(i32))) return fail("a raw track's key frames do not rise");
        return true;
    }

    bool checkAnimation(u64 at) {
        AnimData a = Blob_Read<AnimData>(base + at);
        // A name without a terminator is only noted, since reading its 32 bytes stays within the
        // record.
        if (!std::memchr(a.name, 0, sizeof a.name)) stops("an animation name is longer than 31 characters");
        switch (a.type) {
        // For a float animation, track is an index into the curves. For every other known type, it
        // is the byte offset of a track record.
        case kAnimTypeFloat:
            if (a.track >= numValues) return fail("a float animation names a curve the set does not have");
            return true;
        case kAnimTypeVector:
        case kAnimTypeColor: return checkVector(a.track);
        case kAnimTypeTransform: return checkTransform(a.track);
        case kAnimTypeVectorSet: return checkVectorSet(a.track);
        case kAnimTypeSkeleton: return checkSkeleton(a.track);
        case kAnimTypeRaw: return checkRaw(a.track);
        // An unknown type is noted, its track is not read, and the check moves on to the next
        // animation.
        default: stops("an animation is of an unknown type"); return true;
        }
    }

    bool check(u32 headerOffset) {
        if (!fits(headerOffset, 1, sizeof(AnimSetData))) return fail("the set is shorter than its header");
        AnimSetData h = Blob_Read<AnimSetData>(base + headerOffset);
        // A wrong version is only noted; the layout checks below still run.
        if (h.version != u32(AnimResource::kVersion)) stops("version mismatch");
        if (!fits(h.valuesOffset, h.numValues, sizeof(AnimValueData))) return fail("the curves lie outside the file");
        if (!fits(h.quaternionsOffset, h.numQuaternions, sizeof(AnimQuaternionData)))
            return fail("the rotation curves lie outside the file");
        if (!fits(h.animsOffset, h.numAnims, sizeof(AnimData))) return fail("the animations lie outside the file");
        // These counts are stored before any animation is checked, since valueIndex and
        // checkTransform compare track indices against them.
        numValues = h.numValues;
        numQuaternions = h.numQuaternions;
        // Curves, rotation curves and animations are checked in that order, and the first failure
        // ends the check.
        for (u32 i = 0; i < h.numValues; ++i)
            if (!checkValue(u32(h.valuesOffset + u64(i) * sizeof(AnimValueData)))) return false;
        for (u32 i = 0; i < h.numQuaternions; ++i)
            if (!checkQuaternion(u32(h.quaternionsOffset + u64(i) * sizeof(AnimQuaternionData)))) return false;
        for (u32 i = 0; i < h.numAnims; ++i)
            if (!checkAnimation(h.animsOffset + u64(i) * sizeof(AnimData))) return false;
        return true;
    }

    u32 numValues = 0, numQuaternions = 0;
};

}  // namespace

// Runs the check on the set whose header lies headerOffset bytes into base, and turns the
// checker's verdict into a CheckResult.
AnimResource::CheckResult AnimResource::InspectData(const unsigned char* base, u32 size, u32 headerOffset,
                                                    const char** reason) {
    Checker checker(base, size);
    const bool passed = checker.check(headerOffset);
    return CheckResult(checker.result(passed, reason));
}

bool AnimResource::CheckData(const unsigned char* base, u32 size, u32 headerOffset, const char** reason) {
    // Only kCheckValid counts as passing; any other result of InspectData gives false.
    return InspectData(base, size, headerOffset, reason) == kCheckValid;
}

}  // namespace brisvel
