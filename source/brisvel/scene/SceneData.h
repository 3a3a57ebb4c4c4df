// File records of scene files (".qzscn"). Little-endian; offsets are unsigned
// byte offsets from the first byte of the scene blob, indices are signed.
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Transform.h"

namespace brisvel {

// The header: fifteen 32-bit words.
struct SceneData {
    u32 unused0;
    u32 version;  // 106
    u32 unused2;
    u32 size;  // of the whole blob
    u32 skeletonsOffset, numSkeletons;
    u32 materialsOffset, numMaterials;
    u32 nodesOffset, numNodes;  // node 0 is the root
    u32 lightSetsOffset, numLightSets;
    u32 modelsOffset, numModels;  // each an offset of an embedded ModelData
    u32 animSetOffset;           // an embedded AnimSetData, 0 for none
};
static_assert(sizeof(SceneData) == 60, "scene headers are 60 bytes");

// The animated property of a binding and of a controller.
enum SceneAnimType {
    kSceneAnimNone = 0,
    kSceneAnimTransform = 1,
    kSceneAnimVisibility = 2,
    kSceneAnimDiffuse = 3,
    kSceneAnimAmbient = 4,
    kSceneAnimAlpha = 5,
    kSceneAnimTextureSlot0 = 6,  // to 9: texture slots 0 to 3
    kSceneAnimSectionVisibility = 10,
    kSceneAnimSkeleton = 11,
    kSceneAnimTypeCount = 12,
};

// The start of node, skeleton and scene material records.
struct SceneObjectData {
    char name[48];
    u32 bindingsOffset;
    u32 numBindings;
};
static_assert(sizeof(SceneObjectData) == 56, "object records start with 56 bytes");

struct SceneAnimBindingData {
    i16 animIndex;  // into the scene's embedded animation set
    i16 animType;   // SceneAnimType
};
static_assert(sizeof(SceneAnimBindingData) == 4, "bindings are 4 bytes");

// Object types of node records (and of scene objects).
enum SceneObjectType {
    kSceneObjectNode = 1,
    kSceneObjectModel = 2,
    kSceneObjectLight = 3,
    kSceneObjectCamera = 4,
    kSceneObjectAtmosphere = 5,
    kSceneObjectReference = 6,
    kSceneObjectSkeleton = 7,
    kSceneObjectMaterial = 8,
};

struct SceneNodeData {
    SceneObjectData object;
    i16 type;
    i16 unused0;
    i16 parent;  // -1 for the root
    i16 unused1;
    u32 flags;
    TransformData transform;
    u32 dataOffset;  // types 2 to 6
};
static_assert(sizeof(SceneNodeData) == 112, "node records are 112 bytes");

struct SceneModelData {
    i16 modelIndex;
    i16 skeletonIndex;  // -1 (0xFFFF) for none
    u32 materialBindingsOffset, numMaterialBindings;
    u32 anchorsOffset, numAnchors;
    u32 blendMapOffset;  // 0 for none
};
static_assert(sizeof(SceneModelData) == 24, "model blocks are 24 bytes");

struct SceneMaterialBindingData {
    u32 materialIndex;
    u8 sectionMask[64];  // bit i for section i, least significant bit first
};
static_assert(sizeof(SceneMaterialBindingData) == 68, "material bindings are 68 bytes");

struct SceneAnchorData {
    char name[64];
    i32 joint;  // negative: the model node itself
    f32 position[3];
    f32 orientation[4];
};
static_assert(sizeof(SceneAnchorData) == 96, "anchors are 96 bytes");

struct SceneLightData {
    u32 diffuse, specular, shadow;  // 0xAARRGGBB
    f32 intensity, radius, cone, falloffRadius;
    i8 kind;  // 1 point, 2 spot, 3 directional
    u8 shadowed;
    u8 unused[2];
    u32 mask;
};
static_assert(sizeof(SceneLightData) == 36, "light blocks are 36 bytes");

struct SceneCameraData {
    f32 values[8];
    u32 perspective;
};
static_assert(sizeof(SceneCameraData) == 36, "camera blocks are 36 bytes");

struct SceneAtmosphereData {
    u32 ambient, fog;
    f32 fogNear, fogFar;
};
static_assert(sizeof(SceneAtmosphereData) == 16, "atmosphere blocks are 16 bytes");

struct SceneSkeletonData {
    SceneObjectData object;
    u32 jointsOffset, numJoints;
};
static_assert(sizeof(SceneSkeletonData) == 64, "skeleton records are 64 bytes");

struct SceneJointData {
    TransformData transform;
    i32 parent;  // -1 for a root joint, else an earlier joint
};
static_assert(sizeof(SceneJointData) == 44, "joint records are 44 bytes");

struct SceneMaterialData {
    SceneObjectData object;
    u32 materialOffset;  // a MaterialData
    u32 lightSet;        // 0xFFFFFFFF for none
};
static_assert(sizeof(SceneMaterialData) == 64, "scene material records are 64 bytes");

}  // namespace brisvel
