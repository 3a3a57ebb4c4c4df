// A fixed pool of camera-facing textured quads. Particles are emitted with a
// position, velocity, rotation and spin, age over a lifetime, slow down by
// drag, wander by random drift, fall under a constant acceleration, grow or
// shrink between a start and an end size (half-extents) and take their colour
// from colour paths; the live ones are drawn into the current render scene.
// Random numbers are the engine's rand() / 32767.
#pragma once

#include "brisvel/effects/EffectsData.h"
#include "brisvel/kernel/FlexArray.h"
#include "brisvel/math/Box.h"
#include "brisvel/math/Vector.h"

namespace brisvel {

class EffectsResource;
class Material;

class ParticleSystem {
public:
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        f32 rotation;  // radians, in [0, 2 pi)
        f32 spin;      // radians per second
        f32 age;       // 0 at birth, dies at 1
        f32 ageRate;   // 1 / lifetime in seconds
        f32 sizeX, sizeY;
        f32 color;  // colour path index with a fractional blend to the next
    };

    struct ColorPath {
        Color32 start;
        Color32 end;
    };

    // Particles at most in one mesh: their vertices stay within 16-bit indices.
    enum { kMaxParticlesPerMesh = 16384 };

    // Holds a reference on the material (null draws nothing); a negative
    // capacity holds no particles.
    ParticleSystem(const char* name, Material* material, int capacity);
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // A system named "particles".
    static ParticleSystem* CreateWithMaterial(Material* material, int capacity);
    // From the set's particle-system record: its material (or the null
    // material), capacity and settings. Null for an index outside the records.
    static ParticleSystem* CreateFromResource(EffectsResource* resource, int index);
    void initFromData(const ParticleSystemData* record, const unsigned char* base);

    void setLifetime(f32 seconds) { lifetime = seconds; }
    void setSize(const Vector2& start, const Vector2& end) {
        startSize = start;
        endSize = end;
    }
    void setAlpha(f32 a) { alpha = a; }
    void setDrift(const Vector3& d) { drift = d; }
    void setDrag(f32 d) { drag = d; }
    void setConstantAccel(const Vector3& a) { acceleration = a; }
    void setMaterial(Material* material);
    void addColorPath(Color32 start, Color32 end);

    // A negative colour picks a path at random.
    void emit(const Vector3& position, const Vector3& velocity, f32 rotation, f32 spin, f32 color);
    void update(f32 seconds);
    void draw();
    void reset() { liveCount = 0; }
    // False without live particles.
    bool getBounds(Box* out) const;
    const char* getName() const { return name; }

    // Every setting and the colour paths, not the particles.
    void copy(const ParticleSystem* other);
    ParticleSystem* createDuplicate() const;

    int getLiveCount() const { return liveCount; }
    int getCapacity() const { return capacity; }
    bool isFull() const { return liveCount >= capacity; }
    const Particle& getParticle(int i) const { return particles[i]; }
    Material* getMaterial() const { return material; }
    int getNumColorPaths() const { return colorPaths.count; }
    f32 getLifetime() const { return lifetime; }
    f32 getAlpha() const { return alpha; }
    // The colour of a particle as it is drawn.
    Color32 getParticleColor(const Particle& p) const;

private:
    char name[32] = {};
    Particle* particles = nullptr;
    i32 liveCount = 0;
    i32 capacity = 0;
    Material* material = nullptr;
    f32 lifetime = 1.0f;
    f32 lifetimeVariance = 0.0f;
    Vector2 startSize{1.0f, 1.0f};
    Vector2 endSize{2.0f, 2.0f};
    f32 sizeVarianceX = 0.0f, sizeVarianceY = 0.0f;
    f32 alpha = 1.0f;
    Vector3 drift;
    Vector3 acceleration;
    f32 drag = 0.0f;
    u8 flags = 0;
    FlexArray<ColorPath> colorPaths;
};

}  // namespace brisvel
