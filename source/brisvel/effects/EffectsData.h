// The records of an effects set (".qzefx", resource type 8), little-endian.
// Offsets count in bytes from the first byte of the set.
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Transform.h"

namespace brisvel {

// The header (48 bytes).
struct EffectsSetData {
    u32 unused0;
    u32 version;  // 33
    u32 size;     // of the whole set in bytes
    u32 materialsOffset;  // MaterialData records, 124 bytes each
    u32 numMaterials;
    u32 systemsOffset;  // ParticleSystemData records
    u32 numSystems;
    u32 emittersOffset;  // EmitterData records
    u32 numEmitters;
    u32 worldEffectsOffset;  // WorldEffectData records
    u32 numWorldEffects;
    u32 animSetOffset;  // an embedded AnimSetData, 0 for none
};
static_assert(sizeof(EffectsSetData) == 48, "effects headers are 48 bytes");

// Particle-system flags.
enum : u8 { kParticleSeparateSizeY = 1 };

// A particle system (108 bytes).
struct ParticleSystemData {
    char name[32];  // zero-terminated
    i16 capacity;   // live particles at most
    i8 material;    // index into the set's materials; negative for the null material
    u8 flags;
    f32 lifetime;
    f32 lifetimeVariance;
    f32 startSizeX, endSizeX, sizeVarianceX;
    f32 startSizeY, endSizeY, sizeVarianceY;
    f32 alpha;
    f32 drift[3];
    f32 drag;
    f32 acceleration[3];
    u32 colorPathsOffset;  // ColorPathData records
    u32 numColorPaths;
};
static_assert(sizeof(ParticleSystemData) == 108, "particle-system records are 108 bytes");

// A colour path (8 bytes): colours 0xAARRGGBB at birth and at death.
struct ColorPathData {
    u32 start;
    u32 end;
};
static_assert(sizeof(ColorPathData) == 8, "colour paths are 8 bytes");

// Emitter shapes.
enum : i8 { kEmitterCircle = 1, kEmitterSphere = 2, kEmitterCylinder = 3, kEmitterBox = 4 };
// Emitter flags.
enum : u8 {
    kEmitterBurst = 1,           // emit once at the start
    kEmitterRandomPhase = 2,     // start the emission accumulator at a random fraction
    kEmitterRandomRotation = 4,  // particles start at a random rotation
    kEmitterContinuous = 8,      // keep emitting after the duration
};

// An emitter (136 bytes).
struct EmitterData {
    u8 unused[32];
    TransformData transform;
    i8 shape;
    i8 system;  // particle-system index; negative for none
    i8 perEmission;
    u8 flags;
    f32 size[3];
    f32 arcStart, arcEnd;
    f32 innerRadius;
    f32 rate;
    f32 duration;
    f32 radialSpeed;
    f32 velocity[3];
    f32 spinRange;
    f32 jitterSpeed;
    f32 radius;
};
static_assert(sizeof(EmitterData) == 136, "emitter records are 136 bytes");

// A world effect (40 bytes).
struct WorldEffectData {
    char name[32];  // zero-terminated
    u32 emittersOffset;  // u32 emitter indices
    u32 numEmitters;
};
static_assert(sizeof(WorldEffectData) == 40, "world-effect records are 40 bytes");

}  // namespace brisvel
