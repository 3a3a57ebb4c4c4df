// Emitters spawn particles into their own particle system from a circle,
// sphere, cylinder or box, at a rate, for a duration (or for ever when
// continuous), while the last draw saw them. A world effect is a named group
// of emitters from one world-effect record of an effects set, placed by a
// mount transform and a world transform; it is done when every emitter has
// stopped emitting and its particles are gone. Random numbers are the
// engine's rand() / 32767.
#pragma once

#include "brisvel/effects/EffectsData.h"
#include "brisvel/kernel/FlexArray.h"
#include "brisvel/math/Transform.h"
#include "brisvel/math/Vector.h"

namespace brisvel {

class EffectsResource;
class ParticleSystem;

class EffectsEmitter {
public:
    // State bits.
    enum : u32 { kEmitting = 1, kVisible = 2, kBurstPending = 4 };

    EffectsEmitter() = default;
    ~EffectsEmitter();
    EffectsEmitter(const EffectsEmitter&) = delete;
    EffectsEmitter& operator=(const EffectsEmitter&) = delete;

    // From the set's emitter record (with its own particle system when the
    // record names one). Null for an index outside the records.
    static EffectsEmitter* CreateFromResource(EffectsResource* resource, int index);
    void initFromResource(EffectsResource* resource, int index);

    void setLocalTransform(const Transform& t) { local = t; }
    void setSize(const Vector3& s) { size = s; }

    void update(const Transform& parent, f32 seconds);
    void draw();
    // One emission of particles-per-emission particles from the shape under `world`.
    void emit(const Transform& world);
    void reset();
    void stop() { state &= ~u32(kEmitting); }
    void resume();
    bool isDone() const;

    // Every field, with a duplicate of the source's particle system.
    void copy(const EffectsEmitter* other);
    EffectsEmitter* createDuplicate() const;

    ParticleSystem* getParticleSystem() const { return system; }
    const Transform& getWorldTransform() const { return world; }
    u32 getState() const { return state; }
    f32 getElapsed() const { return elapsed; }
    f32 getAccumulator() const { return accumulator; }

private:
    Transform local;
    Transform world;
    i32 shape = 0;
    Vector3 size;
    f32 arcStart = 0.0f, arcEnd = 6.2831855f;
    f32 innerRadius = 0.0f;
    f32 rate = 0.0f;
    i32 perEmission = 1;
    f32 duration = 1.0f;
    f32 radialSpeed = 0.0f;
    Vector3 velocity;
    f32 spinRange = 0.0f;
    f32 jitterSpeed = 0.0f;
    f32 radius = 0.0f;
    u32 flags = 0;
    ParticleSystem* system = nullptr;  // owned
    f32 accumulator = 0.0f;
    f32 elapsed = 0.0f;
    u32 state = kEmitting | kVisible | kBurstPending;
};

class WorldEffect {
public:
    WorldEffect() = default;
    ~WorldEffect();
    WorldEffect(const WorldEffect&) = delete;
    WorldEffect& operator=(const WorldEffect&) = delete;

    // The world effect of the record with one emitter per index of its list,
    // in order. Null for an index outside the records (such as the -1 of a
    // failed name look-up).
    static WorldEffect* CreateFromResource(EffectsResource* resource, int index);

    // Keeps the world transform's part relative to the mount.
    void setMountTransform(const Transform& mount);
    void setWorldTransform(const Transform& t) { world = t; }
    void setWorldPosition(const Vector3& p) { world.translation = p; }

    void update(f32 seconds);
    void draw();
    void reset();
    void stop();
    bool isDone() const;

    const char* getName() const { return name; }
    int getIndex() const { return index; }
    int getNumEmitters() const { return emitters.count; }
    EffectsEmitter* getEmitterAt(int i) const { return emitters[i]; }
    const Transform& getWorldTransform() const { return world; }
    const Transform& getMountTransform() const { return mount; }

private:
    Transform mount;
    Transform world;
    char name[32] = {};
    i32 index = -1;
    FlexArray<EffectsEmitter*> emitters;  // owned
};

}  // namespace brisvel
