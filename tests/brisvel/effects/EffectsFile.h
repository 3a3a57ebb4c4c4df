// Effects sets written by the tests and the fuzz targets (no test framework
// here). A SetWriter collects materials, particle systems, emitters, world
// effects and an optional animation set (animfile::SetWriter) and writes them
// as one ".qzefx" set whose offsets count from its first byte.
//
//     effectsfile::SetWriter set;
//     set.materials.push_back({"texture.qzshader", "dot.tga"});
//     set.systems.push_back(effectsfile::System{"sparks"});
//     set.emitters.push_back(effectsfile::Emitter{});
//     set.worldEffects.push_back({"burst", {0}});
//     std::vector<brisvel::u8> bytes = set.file();
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "../anim/AnimFile.h"
#include "brisvel/effects/EffectsData.h"
#include "brisvel/render/Material.h"

namespace effectsfile {

using namespace brisvel;
using animfile::Blob;

// A material record of a shader with one "color" slot naming the texture file
// (none when empty).
struct MaterialSpec {
    std::string shader;
    std::string texture;
    u8 blendMode = 1;
    u32 diffuse = 0xFFFFFFFFu;
};

// One particle-system record as the tests want it. file() copies each field into a zeroed
// ParticleSystemData and writes paths as a separate array, whose offset and count go into the
// record.
struct System {
    std::string name = "particles";
    // Written unchanged as an i16; the reader refuses a negative capacity (see "negative capacity"
    // in the tests).
    i16 capacity = 64;
    // An index into the set's materials. -1 gives the null material, as "smoke" in TestEffects
    // shows, and an index past the materials is refused.
    i8 material = 0;
    u8 flags = 0;
    f32 lifetime = 1.0f, lifetimeVariance = 0.0f;
    f32 startSizeX = 1.0f, endSizeX = 2.0f, sizeVarianceX = 0.0f;
    f32 startSizeY = 1.0f, endSizeY = 2.0f, sizeVarianceY = 0.0f;
    f32 alpha = 1.0f;
    f32 drift[3] = {0, 0, 0};
    f32 drag = 0.0f;
    f32 acceleration[3] = {0, 0, 0};
    // Defaults to one white path. A record whose path count is 0 is refused by the reader, so keep
    // at least one entry.
    std::vector<ColorPathData> paths = {{0xFFFFFFFFu, 0xFFFFFFFFu}};
};

// One emitter record. Every field is copied into a zeroed EmitterData at its Layout::emitter slot.
struct Emitter {
    TransformData transform = {{0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}};
    // The reader accepts any shape value on load, but shape 5 stops the program once the emitter
    // emits.
    i8 shape = kEmitterCircle;
    // The index of the particle system it feeds. -1 means none, and such an emitter has no
    // particle system.
    i8 system = 0;
    i8 perEmission = 1;
    u8 flags = 0;
    f32 size[3] = {1, 1, 1};
    // The default arcEnd is 2π as an f32, so a default emitter spans the whole circle.
    f32 arcStart = 0.0f, arcEnd = 6.2831855f;
    f32 innerRadius = 0.0f;
    f32 rate = 10.0f;
    f32 duration = 1.0f;
    f32 radialSpeed = 0.0f;
    f32 velocity[3] = {0, 0, 0};
    f32 spinRange = 0.0f, jitterSpeed = 0.0f;
    f32 radius = 1.0f;
};

// One world effect: its name and the indices of its emitters. The indices are written as a u32
// array, and its offset and count go into the record.
struct WorldEffectSpec {
    std::string name;
    std::vector<u32> emitters;
};

// Where the parts of a written set lie.
struct Layout {
    // Offsets of the four record arrays, counted from the set's first byte.
    u32 materials = 0, systems = 0, emitters = 0, worldEffects = 0;
    std::vector<u32> slots;        // per material: its texture-slot record (0 for none)
    std::vector<u32> colorPaths;   // per system
    std::vector<u32> emitterLists; // per world effect
    animfile::Layout anim;         // when the set embeds one
    // The 124-byte stride must match the 124 used in file(). For example, material(2) is materials
    // + 248.
    u32 material(int i) const { return materials + u32(i) * 124u; }
    u32 system(int i) const { return systems + u32(i) * u32(sizeof(ParticleSystemData)); }
    u32 emitter(int i) const { return emitters + u32(i) * u32(sizeof(EmitterData)); }
    u32 worldEffect(int i) const { return worldEffects + u32(i) * u32(sizeof(WorldEffectData)); }
};

// Fill the public vectors, then call file(). Emitters and systems refer to each other, and to
// materials, only by index, so the indices must stay within the vectors.
class SetWriter {
public:
    std::vector<MaterialSpec> materials;
    std::vector<System> systems;
    std::vector<Emitter> emitters;
    std::vector<WorldEffectSpec> worldEffects;
    // When false, anim is ignored and the header's animSetOffset stays 0.
    bool embedAnim = false;
    animfile::SetWriter anim;

    // Allocates the header and the four fixed-size record arrays first, back to back. Each
    // record's variable data (texture slot, colour paths, emitter list) is appended after them as
    // the record is written, and the embedded animation set after that. The header is filled in
    // last, when the total size and every offset are known.
    std::vector<u8> file(Layout* layout = nullptr) const {
        Blob b;
        Layout l;
        const u32 header = b.alloc(sizeof(EffectsSetData));
        // The material count times 124, the same stride that Layout::material uses.
        l.materials = b.alloc(124 * materials.size());
        l.systems = b.alloc(sizeof(ParticleSystemData) * systems.size());
        l.emitters = b.alloc(sizeof(EmitterData) * emitters.size());
        l.worldEffects = b.alloc(sizeof(WorldEffectData) * worldEffects.size());
        for (size_t i = 0; i < materials.size(); ++i) {
            const MaterialSpec& spec = materials[i];
            MaterialData m;
            // Zeroing first makes every field not set below 0 and ensures the shader name ends in
            // a zero byte.
            std::memset(&m, 0, sizeof m);
            // Copying at most size-1 bytes keeps the final zero, so an over-long shader name is
            // cut short rather than left unterminated.
            std::strncpy(m.shaderName, spec.shader.c_str(), sizeof m.shaderName - 1);
            m.ambient = m.specular = 0xFFFFFFFFu;
            m.diffuse = spec.diffuse;
            m.specularPower = 1.0f;
            m.blendMode = spec.blendMode;
            m.faceCulling = 0;
            m.sceneMask = m.lightMask = 0xFFFFFFFFu;
            // An offset of 0 marks "no slot"; numTextureSlots then stays 0 from the memset.
            u32 slot = 0;
            if (!spec.texture.empty()) {
                // The slot record is appended after the record arrays. Its offset is kept in
                // Layout::slots so tests can reach it.
                slot = b.alloc(sizeof(TextureSlotData));
                TextureSlotData t;
                std::memset(&t, 0, sizeof t);
                std::strcpy(t.usage, "color");
                std::strncpy(t.fileName, spec.texture.c_str(), sizeof t.fileName - 1);
                b.put(slot, t);
                m.textureSlotOffset = slot;
                m.numTextureSlots = 1;
            }
            l.slots.push_back(slot);
            b.put(l.material(int(i)), m);
        }
        for (size_t i = 0; i < systems.size(); ++i) {
            const System& s = systems[i];
            // The colour-path array is appended now, and its returned offset is stored in both the
            // record and the Layout.
            const u32 paths = b.add(s.paths);
            l.colorPaths.push_back(paths);
            ParticleSystemData r;
            std::memset(&r, 0, sizeof r);
            std::strncpy(r.name, s.name.c_str(), sizeof r.name - 1);
            r.capacity = s.capacity;
            r.material = s.material;
            r.flags = s.flags;
            r.lifetime = s.lifetime;
            r.lifetimeVariance = s.lifetimeVariance;
            r.startSizeX = s.startSizeX;
            r.endSizeX = s.endSizeX;
            r.sizeVarianceX = s.sizeVarianceX;
            r.startSizeY = s.startSizeY;
            r.endSizeY = s.endSizeY;
            r.sizeVarianceY = s.sizeVarianceY;
            r.alpha = s.alpha;
            std::memcpy(r.drift, s.drift, sizeof r.drift);
            r.drag = s.drag;
            std::memcpy(r.acceleration, s.acceleration, sizeof r.acceleration);
            r.colorPathsOffset = paths;
            r.numColorPaths = u32(s.paths.size());
            b.put(l.system(int(i)), r);
        }
        for (size_t i = 0; i < emitters.size(); ++i) {
            const Emitter& e = emitters[i];
            EmitterData r;
            std::memset(&r, 0, sizeof r);
            r.transform = e.transform;
            r.shape = e.shape;
            r.system = e.system;
            r.perEmission = e.perEmission;
            r.flags = e.flags;
            std::memcpy(r.size, e.size, sizeof r.size);
            r.arcStart = e.arcStart;
            r.arcEnd = e.arcEnd;
            r.innerRadius = e.innerRadius;
            r.rate = e.rate;
            r.duration = e.duration;
            r.radialSpeed = e.radialSpeed;
            std::memcpy(r.velocity, e.velocity, sizeof r.velocity);
            r.spinRange = e.spinRange;
            r.jitterSpeed = e.jitterSpeed;
            r.radius = e.radius;
            b.put(l.emitter(int(i)), r);
        }
        for (size_t i = 0; i < worldEffects.size(); ++i) {
            const WorldEffectSpec& w = worldEffects[i];
            // The emitter indices are appended as they stand and are not checked here. An empty
            // list, as in "empty", gets a count of 0.
            const u32 list = b.add(w.emitters);
            l.emitterLists.push_back(list);
            WorldEffectData r;
            std::memset(&r, 0, sizeof r);
            std::strncpy(r.name, w.name.c_str(), sizeof r.name - 1);
            r.emittersOffset = list;
            r.numEmitters = u32(w.emitters.size());
            b.put(l.worldEffect(int(i)), r);
        }
        u32 animOffset = 0;
        if (embedAnim) {
            // The animation set is written into the same Blob, so its offsets also count from this
            // set's first byte. Its header offset becomes animSetOffset.
            l.anim = anim.write(&b);
            animOffset = l.anim.header;
        }
        EffectsSetData h;
        std::memset(&h, 0, sizeof h);
        // The reader accepts only 33; writing 32 makes it stop the program with a version
        // mismatch.
        h.version = 33;
        // Taken after every part, the embedded animation included, has been appended, so the size
        // word covers the whole set.
        h.size = u32(b.bytes.size());
        h.materialsOffset = l.materials;
        h.numMaterials = u32(materials.size());
        h.systemsOffset = l.systems;
        h.numSystems = u32(systems.size());
        h.emittersOffset = l.emitters;
        h.numEmitters = u32(emitters.size());
        h.worldEffectsOffset = l.worldEffects;
        h.numWorldEffects = u32(worldEffects.size());
        h.animSetOffset = animOffset;
        // Written last because the header needs the final size and every offset.
        b.put(header, h);
        if (layout) *layout = l;
        return b.bytes;
    }
};

// The standard test set: one material of the shader with the texture in its
// "color" slot; systems 0 "sparks" (material 0, three colour paths red, green,
// blue, capacity 100) and 1 "smoke" (the null material, one grey path);
// emitters 0-3 a circle, sphere, cylinder and box into "sparks", emitter 4
// without a system; world effects 0 "fountain" (emitters 0, 1), 1 "all"
// (0 to 4), 2 "fountain" again (emitter 2), 3 "empty" (none); the embedded
// animation test set.
inline SetWriter TestEffects(const char* shader = "texture.qzshader", const char* texture = "") {
    SetWriter s;
    // With the default empty texture, the material gets no texture slot.
    s.materials.push_back({shader, texture});
    System sparks;
    sparks.name = "sparks";
    sparks.capacity = 100;
    sparks.paths = {{0xFFFF0000u, 0xFFFF0000u}, {0xFF00FF00u, 0xFF00FF00u}, {0xFF0000FFu, 0xFF0000FFu}};
    s.systems.push_back(sparks);
    System smoke;
    smoke.name = "smoke";
    // -1 selects the null material.
    smoke.material = -1;
    smoke.paths = {{0xFF808080u, 0x00808080u}};
    s.systems.push_back(smoke);
    // One emitter for each shape value from kEmitterCircle through kEmitterBox. All four feed
    // system 0 through the Emitter default.
    for (i8 shape = kEmitterCircle; shape <= kEmitterBox; ++shape) {
        Emitter e;
        e.shape = shape;
        e.size[0] = 2.0f;
        e.size[1] = 3.0f;
        e.size[2] = 4.0f;
        s.emitters.push_back(e);
    }
    Emitter idle;
    // Emitter 4 feeds no system.
    idle.system = -1;
    s.emitters.push_back(idle);
    // Two effects are named "fountain", so a name lookup must return the first one, index 0.
    s.worldEffects = {{"fountain", {0, 1}}, {"all", {0, 1, 2, 3, 4}}, {"fountain", {2}}, {"empty", {}}};
    s.embedAnim = true;
    s.anim = animfile::TestSet();
    return s;
}

}  // namespace effectsfile
