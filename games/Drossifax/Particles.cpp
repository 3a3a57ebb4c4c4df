/*
 * Keeps a fixed pool of 500 particles as two index arrays: a stack of free slots and an ordered
 * list of live ones. Emitters are made and owned by the system; their Burst claims slots through
 * GetNewParticle and seeds each one from a ParticleType's ranges, and Stream makes an emitter's
 * Process repeat that burst every step. ParticleSystem::Process runs each emitter first, then
 * ages, moves, recolours and retires the live particles. Draw then renders each live particle with
 * one of three shape frames looked up once from the first sprite sheet. The system adds itself to
 * its room when built and removes itself when destroyed.
 */
#include "games/Drossifax/Particles.h"

#include <cmath>
#include <cstdlib>

#include "brisvel/util/Random.h"
#include "common/SpriteSheet.h"
#include "common/TextureDraw.h"
#include "games/Drossifax/Settings.h"
#include "games/Drossifax/Room.h"

namespace Drossifax {
namespace Particles {

namespace {
const float kDegToRad = 3.14159265f / 180.0f;
// Indexed by ParticleType::shape in the order of ParticleImages, so 0 is the square, 1 the circle
// and 2 the disk.
const char* const kShapeNames[3] = {"ParticleSquare", "ParticleCircle", "ParticleDisk"};

float Between(float a, float b) {
    float t = RandomFraction();
    return (1 - t) * a + t * b;
}
// A uniform offset in [-w, w]; with w = 0 it is always 0, so a zero wiggle adds no jitter.
float Wiggle(float w) { return (2 * RandomFraction() - 1) * w; }
}  // namespace

// Both ends are reachable: a draw of 0 gives 0 and a draw of 32767 gives exactly 1.
float RandomFraction() { return static_cast<float>(brisvel::rand()) / 32767.0f; }

ParticleEmitter::ParticleEmitter(ParticleSystem* s) : system(s) {}

ParticleEmitter::ParticleEmitter(ParticleSystem* s, float ax1, float ax2, float ay1, float ay2, Distribution)
    : x1(ax1), x2(ax2), y1(ay1), y2(ay2), system(s) {}

void ParticleEmitter::SetRegion(float ax1, float ax2, float ay1, float ay2, Distribution d) {
    x1 = ax1;
    x2 = ax2;
    y1 = ay1;
    y2 = ay2;
    distribution = d;
}

// This only records the type and count; the bursts happen in each later Process, and a negative
// count streams as a per-step chance.
void ParticleEmitter::Stream(const ParticleType* type, int count) {
    streamType = type;
    streamCount = count;
}

void ParticleEmitter::Burst(const ParticleType* type, int count) {
    if (!type || !system) return;
    if (count < 0) {
        // With count = -4 the burst goes ahead only when the draw is a multiple of 4, so about one
        // step in four makes one particle.
        if (brisvel::rand() % -count != 0) return;
        count = 1;
    }
    for (int i = 0; i < count; ++i) {
        Particle* p = system->GetNewParticle();
        if (!p) return;
        p->x = Between(x1, x2);
        p->y = Between(y1, y2);
        p->speed = Between(type->speedMin, type->speedMax);
        p->direction = Between(type->dirMin, type->dirMax);
        p->size = Between(type->sizeMin, type->sizeMax);
        // The lifetime includes both ends: with lifeMin 10 and lifeMax 14 it is 10 + a draw mod 5,
        // so 10 to 14; a max at or below the min gives lifeMin.
        p->lifeTotal = type->lifeMax > type->lifeMin
                           ? type->lifeMin + brisvel::rand() % (type->lifeMax - type->lifeMin + 1)
                           : type->lifeMin;
        p->lifeLeft = p->lifeTotal;
        // This colour is provisional; the next Process replaces it with the blended colour and its
        // alpha byte.
        p->colour = type->colour1;
        p->type = type;
    }
}

void ParticleEmitter::Process() {
    if (streamCount != 0) Burst(streamType, streamCount);
}

ParticleSystem::ParticleSystem(Room* r) : room(r) {
    for (int i = 0; i < kMaxParticles; ++i) freePool[i] = kMaxParticles - 1 - i;  // pops 0 first
    if (room) room->AddParticles(this);
    // A missing sheet leaves the frames null, and Draw then skips every particle.
    for (int s = 0; s < 3; ++s) shapes[s] = DRXSpriteSheet ? DRXSpriteSheet->GetSpriteFrame(kShapeNames[s]) : nullptr;
}

ParticleSystem::~ParticleSystem() {
    for (ParticleEmitter* e : emitters) delete e;
    for (ParticleType* t : types) delete t;
    if (room) room->RemoveParticles(this);
}

ParticleType* ParticleSystem::NewType() {
    types.push_back(new ParticleType());
    return types.back();
}

ParticleEmitter* ParticleSystem::NewEmitter() {
    emitters.push_back(new ParticleEmitter(this));
    return emitters.back();
}

// Popping from the free stack and appending to the live list are both constant time; new particles
// go last, so they are drawn after older ones.
Particle* ParticleSystem::GetNewParticle() {
    if (freeCount == 0) return nullptr;
    int index = freePool[--freeCount];
    active[activeCount++] = index;
    return &particles[index];
}

// Emitters run first, so a particle born this step is aged this step too. With lifeTotal 1 it
// drops to 0 and is drawn once, then reaches -1 and is freed on the next step.
void ParticleSystem::Process() {
    for (ParticleEmitter* e : emitters) e->Process();
    for (int i = 0; i < activeCount;) {
        Particle& p = particles[active[i]];
        const ParticleType& t = *p.type;
        if (--p.lifeLeft < 0) {
            freePool[freeCount++] = active[i];
            // Removal shifts the later entries left to keep birth order; i is not advanced because
            // the next entry now sits at i.
            for (int j = i + 1; j < activeCount; ++j) active[j - 1] = active[j];
            --activeCount;
            continue;
        }
        p.direction += t.dirIncr + Wiggle(t.dirWiggle);
        p.speed += t.speedIncr + Wiggle(t.speedWiggle);
        p.x += std::cos(p.direction * kDegToRad) * p.speed;
        // The y subtraction makes 90 degrees move up the screen, where y grows downward.
        p.y -= std::sin(p.direction * kDegToRad) * p.speed;
        const float age = static_cast<float>(p.lifeTotal - p.lifeLeft);
        // The gravity step grows with age. The default 270 degrees gives a cosine near 0 and a
        // minus sine of 1, so the pull is straight down: an amount of 0.5 at age 3 moves the
        // particle 1.5 pixels that step.
        p.x += std::cos(t.gravityDir * kDegToRad) * t.gravityAmount * age;
        p.y -= std::sin(t.gravityDir * kDegToRad) * t.gravityAmount * age;
        p.size += t.sizeIncr + Wiggle(t.sizeWiggle);
        // f falls from 1 at birth to 0 at death, so each colour moves from colour1 towards
        // colour2.
        const float f = p.lifeTotal > 0 ? static_cast<float>(p.lifeLeft) / p.lifeTotal : 0.0f;
        brisvel::Color32 c = 0;
        // Only the three low bytes are blended: with c1 = 200, c2 = 100 and f = 0.25 the channel
        // is 75 + 50 = 125. The top byte is rebuilt from alpha below.
        for (int shift = 0; shift <= 16; shift += 8) {
            const float c1 = static_cast<float>((t.colour1 >> shift) & 0xFF), c2 = static_cast<float>((t.colour2 >> shift) & 0xFF);
            brisvel::u32 v = static_cast<brisvel::u32>(c2 * (1 - f)) + static_cast<brisvel::u32>(c1 * f);
            c |= (v > 255 ? 255u : v) << shift;
        }
        const float h = p.lifeTotal / 2.0f;
        float a;
        // lifeTotal 0 or less gives alpha3 and avoids dividing by zero. With lifeTotal 10 (h = 5),
        // lifeLeft 8 blends 0.6 of alpha1 with 0.4 of alpha2, and lifeLeft 2 blends 0.4 of alpha2
        // with 0.6 of alpha3.
        if (h <= 0) {
            a = t.alpha3;
        } else if (p.lifeLeft > p.lifeTotal / 2) {
            const float s = (p.lifeLeft - h) / h;
            a = (1 - s) * t.alpha2 + s * t.alpha1;
        } else {
            const float s = p.lifeLeft / h;
            a = (1 - s) * t.alpha3 + s * t.alpha2;
        }
        a = a < 0 ? 0 : a > 1 ? 1 : a;
        p.colour = c | (static_cast<brisvel::u32>(a * 255) << 24);
        ++i;
    }
}

void ParticleSystem::Draw() {
    for (int i = 0; i < activeCount; ++i) {
        const Particle& p = particles[active[i]];
        // A shape outside 0..2 falls back to the square.
        const int shape = p.type->shape >= 0 && p.type->shape < 3 ? p.type->shape : 0;
        const SpriteFrame* f = shapes[shape];
        if (!f || !f->record) continue;
        // The square is 56 pixels per unit of size and is centred on the particle, then moved by
        // the frame's offset.
        const float side = 56.0f * p.size;
        TextureDraw::DrawOptions o{};
        o.srcX = static_cast<float>(f->record->x);
        o.srcY = static_cast<float>(f->record->y);
        o.srcWidth = static_cast<float>(f->record->width);
        o.srcHeight = static_cast<float>(f->record->height);
        o.destX = p.x - side / 2 + f->record->offsetX;
        o.destY = p.y - side / 2 + f->record->offsetY;
        o.destWidth = side;
        o.destHeight = side;
        o.color = p.colour;
        o.srcWidthScale = 1;
        o.srcHeightScale = 1;
        o.frame = f;
        TextureDraw::Draw(&o);
    }
}

}  // namespace Particles
}  // namespace Drossifax
