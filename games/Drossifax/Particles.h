// A small particle engine for arena effects: a system of 500 particles drawn by the
// room by its depth, and emitters that burst particles of a type inside a region once
// or every step. No allocation happens while particles are born or die.
#pragma once

#include <vector>

#include "brisvel/kernel/Types.h"
#include "games/Drossifax/GameObject.h"

class SpriteFrame;

namespace Drossifax {

class Room;

namespace Particles {

enum { kMaxParticles = 500 };

enum ParticleImages { kParticleSquare = 0, kParticleCircle = 1, kParticleDisk = 2 };
enum Distribution { kDistributionLinear = 0 };

struct ParticleType {
    float sizeMin = 1, sizeMax = 1, sizeIncr = 0, sizeWiggle = 0;  // 1 = 56 pixels across
    float speedMin = 0, speedMax = 0, speedIncr = 0, speedWiggle = 0;
    float dirMin = 0, dirMax = 0, dirIncr = 0, dirWiggle = 0;  // degrees, 0 right, 90 up
    int lifeMin = 1, lifeMax = 1;                                // steps, both included
    brisvel::Color32 colour1 = 0xFFFFFFFFu, colour2 = 0xFFFFFFFFu;
    float alpha1 = 1, alpha2 = 1, alpha3 = 1;  // at birth, half life, death
    int shape = kParticleSquare;
    float gravityAmount = 0, gravityDir = 270;
};

struct Particle {
    float x, y, direction, speed, size;
    int lifeLeft, lifeTotal;
    brisvel::Color32 colour;
    const ParticleType* type;
};

class ParticleSystem;

class ParticleEmitter {
public:
    explicit ParticleEmitter(ParticleSystem* system);
    ParticleEmitter(ParticleSystem* system, float x1, float x2, float y1, float y2, Distribution d);
    void SetRegion(float x1, float x2, float y1, float y2, Distribution d);
    void Stream(const ParticleType* type, int count);  // every step from the next on; 0 stops
    // count > 0 makes count particles, 0 none, a negative count one with a chance of
    // 1 in |count|; stops early when the pool is full.
    void Burst(const ParticleType* type, int count);
    void Process();

    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Distribution distribution = kDistributionLinear;
    int streamCount = 0;
    const ParticleType* streamType = nullptr;

private:
    ParticleSystem* system;
};

class ParticleSystem : public Drawable {
public:
    explicit ParticleSystem(Room* room);
    ~ParticleSystem() override;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // The system owns types and emitters made through these.
    ParticleType* NewType();
    ParticleEmitter* NewEmitter();

    Particle* GetNewParticle();  // none when all 500 are active
    void Process();
    void Draw() override;

    int ActiveCount() const { return activeCount; }
    const Particle& Active(int i) const { return particles[active[i]]; }

private:
    Room* room;
    std::vector<ParticleType*> types;
    std::vector<ParticleEmitter*> emitters;
    int activeCount = 0;
    int active[kMaxParticles];
    int freeCount = kMaxParticles;
    int freePool[kMaxParticles];
    Particle particles[kMaxParticles];
    const SpriteFrame* shapes[3] = {nullptr, nullptr, nullptr};
};

// The engine's 15-bit generator as a fraction 0..1, and helpers on it.
float RandomFraction();

}  // namespace Particles
}  // namespace Drossifax
