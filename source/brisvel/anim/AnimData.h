// The records of an animation set (".qzanim", resource type 7), little-endian.
// Every offset counts in bytes from the first byte of the blob that holds the
// set: the file itself, or the effects or scene file that embeds it. Records
// are read by copying them out of the blob, so they may lie at any byte.
#pragma once

#include "brisvel/kernel/Types.h"

namespace brisvel {

// The header of a set (36 bytes).
struct AnimSetData {
    u32 unused0;
    u32 version;  // 16
    u32 size;     // not read
    u32 valuesOffset;
    u32 numValues;
    u32 quaternionsOffset;
    u32 numQuaternions;
    u32 animsOffset;
    u32 numAnims;
};
static_assert(sizeof(AnimSetData) == 36, "animation set headers are 36 bytes");

// Scalar curve kinds.
enum AnimCurveType : i8 {
    kAnimCurveStep = 1,
    kAnimCurveLinear = 2,
    kAnimCurveHermite = 3,
    kAnimCurveSplitHermite = 4,
    kAnimCurveMixed = 5,
};

// One scalar curve (20 bytes).
struct AnimValueData {
    u32 keysOffset;
    u32 numKeys;
    i32 startFrame;
    i32 endFrame;
    i8 curveType;
    u8 padding[3];
};
static_assert(sizeof(AnimValueData) == 20, "value records are 20 bytes");

// Keys of the scalar curves: step and linear curves, Hermite curves, split
// Hermite and mixed curves.
struct AnimLinearCurveData {
    i32 frame;
    f32 value;
};
struct AnimHermiteCurveData {
    i32 frame;
    f32 value;
    f32 tangent;
};
struct AnimSplitCurveData {
    i32 frame;
    f32 value;
    f32 inTangent;
    f32 outTangent;  // in a mixed curve, its low three bits choose the segment's kind
};
static_assert(sizeof(AnimLinearCurveData) == 8, "linear keys are 8 bytes");
static_assert(sizeof(AnimHermiteCurveData) == 12, "Hermite keys are 12 bytes");
static_assert(sizeof(AnimSplitCurveData) == 16, "split keys are 16 bytes");

// One rotation curve (16 bytes).
struct AnimQuaternionData {
    u32 keysOffset;
    u32 numKeys;
    i32 startFrame;
    i32 endFrame;
};
static_assert(sizeof(AnimQuaternionData) == 16, "quaternion records are 16 bytes");

// A rotation key (12 bytes): each component is the integer divided by 32767.
struct AnimQuaternionKeyData {
    i32 frame;
    i16 x, y, z, w;
};
static_assert(sizeof(AnimQuaternionKeyData) == 12, "rotation keys are 12 bytes");

enum AnimType : i16 {
    kAnimTypeFloat = 1,
    kAnimTypeVector = 2,
    kAnimTypeTransform = 3,
    kAnimTypeVectorSet = 4,
    kAnimTypeSkeleton = 5,
    kAnimTypeRaw = 6,
    kAnimTypeColor = 9,
};

// Animation flags.
enum : i32 { kAnimFlagLoop = 1, kAnimFlagAutoPlay = 2 };

// One animation (52 bytes).
struct AnimData {
    char name[32];  // zero-terminated, at most 31 characters
    i16 type;       // AnimType
    i16 flags;
    u32 track;  // type 1: index into the value list; otherwise the offset of the track record
    i32 startFrame;
    i32 endFrame;
    f32 fps;
};
static_assert(sizeof(AnimData) == 52, "animation records are 52 bytes");

// A vector or colour track (8 bytes): value indices, the first negative one ends the list.
struct AnimVectorData {
    i16 values[4];
};
static_assert(sizeof(AnimVectorData) == 8, "vector records are 8 bytes");

// A vector-set track (8 bytes).
struct AnimVectorSetData {
    u32 vectorsOffset;  // AnimVectorData records
    u32 numVectors;
};
static_assert(sizeof(AnimVectorSetData) == 8, "vector-set records are 8 bytes");

// Rotation orders of Euler transform tracks.
enum : u8 { kAnimRotationXYZ = 0, kAnimRotationZYX = 1, kAnimRotationZXY = 2 };

// A transform track (28 bytes); value indices are negative for none.
struct AnimTransformData {
    i16 position[3];
    u16 unused0;
    i16 scale[3];
    u16 unused1;
    i16 euler[3];
    u16 unused2;
    i16 quaternion;     // index into the rotation curves, used when `useEuler` is 0
    u8 useEuler;        // nonzero: the rotation comes from the three Euler curves
    u8 rotationOrder;   // kAnimRotation*
};
static_assert(sizeof(AnimTransformData) == 28, "transform records are 28 bytes");

// A skeleton track (12 bytes).
struct AnimSkeletonData {
    u32 jointsOffset;  // AnimJointData records
    u32 numJoints;
    u8 flag;
    u8 unused[3];
};
static_assert(sizeof(AnimSkeletonData) == 12, "skeleton records are 12 bytes");

enum : u32 { kAnimNoParent = 0xFFFFFFFFu };
// Joint flags.
enum : u32 { kAnimJointNoScaleInherit = 1 };

// One joint (40 bytes).
struct AnimJointData {
    AnimTransformData transform;
    u32 unused;
    u32 parent;  // kAnimNoParent for a root joint
    u32 flags;
};
static_assert(sizeof(AnimJointData) == 40, "joint records are 40 bytes");

// A raw-value track (24 bytes).
struct AnimRawData {
    u32 framesOffset;  // i32 key frames
    u32 valuesOffset;  // numKeys x valueSize bytes
    u32 numKeys;
    i32 startFrame;
    i32 endFrame;
    u32 valueSize;
};
static_assert(sizeof(AnimRawData) == 24, "raw-value records are 24 bytes");

}  // namespace brisvel
