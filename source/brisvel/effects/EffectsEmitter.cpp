/*
 * Runs emitters and the world effects that group them. initFromResource builds an emitter from a
 * set's emitter record and gives it its own particle system. Each update puts the parent transform
 * over the local one and advances that system. On the first update after a reset it fires a
 * one-off burst, then turns rate times elapsed time into whole emissions, each placing perEmission
 * particles on the emitter's shape. draw renders the system and records whether the emitter's
 * bounding sphere was visible, and that bit gates the next update's rate emissions. A WorldEffect
 * owns its emitters and forwards update, draw, reset and stop to each in list order.
 */
#include "brisvel/effects/EffectsEmitter.h"

#include <cmath>
#include <cstring>

#include "brisvel/effects/EffectsResource.h"
#include "brisvel/effects/ParticleSystem.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/Float.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/util/Random.h"

namespace brisvel {

namespace {

const f32 kTwoPi = 6.2831855f;
const f32 kPi = 3.1415927f;

// Linear blend: r = 0 gives a, r = 1 gives b.
f32 Lerp(f32 a, f32 b, f32 r) { return (1.0f - r) * a + r * b; }
// Maps a random fraction in [0,1] to [-1,1].
f32 Signed() { return 2.0f * RandomFraction() - 1.0f; }
// Zero counts as positive, so Sign(0) is 1.
f32 Sign(f32 v) { return v < 0.0f ? -1.0f : 1.0f; }

// v turned by the transform's orientation alone.
Vector3 Turn(const Transform& t, const Vector3& v) {
    // Only the orientation is copied, so the scale and translation of t play no part in the
    // result.
    Transform turn;
    turn.orientation = t.orientation;
    Vector3 out;
    turn.rotate(&out, v);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Emitters

EffectsEmitter::~EffectsEmitter() { delete system; }

EffectsEmitter* EffectsEmitter::CreateFromResource(EffectsResource* resource, int index) {
    // Checked before allocating, so a bad index yields null rather than an emitter left at its
    // defaults.
    if (!resource || !resource->getEmitterAt(index)) return nullptr;
    EffectsEmitter* emitter = new EffectsEmitter;
    emitter->initFromResource(resource, index);
    return emitter;
}

void EffectsEmitter::initFromResource(EffectsResource* resource, int index) {
    // A null resource or an index outside the records returns with every field unchanged.
    const EmitterData* at = resource ? resource->getEmitterAt(index) : nullptr;
    if (!at) return;
    EmitterData r;
    std::memcpy(&r, at, sizeof r);
    local.buildFromData(&r.transform);
    shape = r.shape;
    size = Vector3(r.size[0], r.size[1], r.size[2]);
    arcStart = r.arcStart;
    arcEnd = r.arcEnd;
    innerRadius = r.innerRadius;
    rate = r.rate;
    perEmission = r.perEmission;
    duration = r.duration;
    radialSpeed = r.radialSpeed;
    velocity = Vector3(r.velocity[0], r.velocity[1], r.velocity[2]);
    spinRange = r.spinRange;
    jitterSpeed = r.jitterSpeed;
    radius = r.radius;
    flags = r.flags;
    // Any previous system is freed first; a negative record index leaves the emitter with none,
    // and then emit and the rate loop do nothing.
    delete system;
    system = r.system >= 0 ? ParticleSystem::CreateFromResource(resource, r.system) : nullptr;
    reset();
}

void EffectsEmitter::update(const Transform& parent, f32 dt) {
    Transform placed;
    // Placed is parent times local; it is stored in world only at the end, so draw's visibility
    // test uses this update's placement.
    Transform_Mul(&placed, parent, local);
    if (system) system->update(dt);
    if (state & kEmitting) {
        // The burst fires only while elapsed is still about zero, that is on the first update
        // after reset, and clearing the pending bit keeps it to one burst.
        if ((state & kBurstPending) && Float_IsTiny(elapsed) && (flags & kEmitterBurst)) {
            emit(placed);
            state &= ~u32(kBurstPending);
        }
        // Example: rate 10 and dt 0.25 add 2.5; n is 2 and 0.5 carries over to the next update.
        accumulator += rate * dt;
        const f32 n = std::trunc(accumulator);
        // Emissions stop once the system is full: a huge count would only drop particles.
        if ((state & kVisible) && n >= 1.0f && system && perEmission > 0)
            for (f64 k = 0; k < n && !system->isFull(); k += 1) emit(placed);
        // The whole count is removed even when nothing was emitted, because the emitter was unseen
        // or the system filled, so missed emissions are dropped rather than saved up.
        accumulator -= n;
        elapsed = elapsed + dt < duration ? elapsed + dt : duration;
        // The small tolerance keeps float rounding from leaving elapsed just under duration;
        // continuous emitters keep emitting past it.
        if (elapsed >= duration - 0.0001f && !(flags & kEmitterContinuous)) state &= ~u32(kEmitting);
    }
    world = placed;
}

void EffectsEmitter::draw() {
    if (system) system->draw();
    // Without a render scene the emitter counts as unseen, and its rate emissions stop until a
    // scene sees it.
    const bool seen = gRenderScene && gRenderScene->isSphereVisible(world.translation, radius);
    if (seen) state |= kVisible;
    else state &= ~u32(kVisible);
}

void EffectsEmitter::emit(const Transform& at) {
    if (!system) return;
    // Panics on a shape outside 1 to 4 before any particle is made.
    if (shape < kEmitterCircle || shape > kEmitterBox) Kernel_Panic("EffectsEmitter: invalid shape %d", int(shape));
    const int n = perEmission;
    if (n <= 0) return;
    // Scale and translation come from the placed transform; its orientation is applied through
    // Turn.
    const Vector3& s = at.scale;
    const Vector3& t = at.translation;
    // The circle spreads one emission evenly from a common random phase.
    f32 angle = shape == kEmitterCircle ? Lerp(arcStart, arcEnd, RandomFraction()) / f32(n) : 0.0f;
    const f32 step = (arcEnd - arcStart) / f32(n);
    for (int k = 0; k < n; ++k) {
        const f32 rotation = (flags & kEmitterRandomRotation) ? RandomFraction() * kTwoPi : 0.0f;
        // Spin lies in [-spinRange, spinRange]; rotation and spin are drawn anew for each
        // particle.
        const f32 spin = Signed() * spinRange;
        Vector3 position, direction;
        bool flat = false;
        switch (shape) {
        case kEmitterCircle: {
            // Only size.x and scale.x set the radius; innerRadius is a fraction of it, so 0.5
            // places particles in the outer half of the ring.
            const f32 outer = size.x * s.x, inner = outer * innerRadius;
            direction = Turn(at, Vector3(std::cos(angle), std::sin(angle), 0.0f));
            position = t + direction * Lerp(inner, outer, RandomFraction());
            angle += step;
            // Flat zeroes the z of the jitter below, keeping the circle's jitter in the x-y plane.
            flat = true;
            break;
        }
        case kEmitterSphere: {
            const f32 outer = size.x * s.x, inner = outer * innerRadius;
            const f32 polar = RandomFraction() * kPi;
            const f32 azimuth = Lerp(arcStart, arcEnd, RandomFraction());
            direction = Turn(at, Vector3(std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth),
                                         std::cos(polar)));
            position = t + direction * Lerp(inner, outer, RandomFraction());
            break;
        }
        case kEmitterCylinder: {
            // Separate x and y radii give an elliptic cross-section; the height runs along
            // untransformed z, centred on t, so z spans [-height/2, height/2].
            const f32 rx = size.x * s.x, ry = size.y * s.y, height = size.z * s.z;
            const f32 a = Lerp(arcStart, arcEnd, RandomFraction());
            direction = Turn(at, Vector3(std::cos(a), std::sin(a), 0.0f));
            const f32 x = t.x + direction.x * rx * Lerp(innerRadius, 1.0f, RandomFraction());
            const f32 y = t.y + direction.y * ry * Lerp(innerRadius, 1.0f, RandomFraction());
            const f32 z = t.z + Lerp(-height, height, RandomFraction()) * 0.5f;
            position = Vector3(x, y, z);
            break;
        }
        default: {  // box
            const f32 hx = size.x * s.x, hy = size.y * s.y, hz = size.z * s.z;
            // Each of a, b and c lies in [-1,1]; its sign picks the side, and its magnitude places
            // the coordinate between innerRadius times the half-extent and the full half-extent.
            const f32 a = Signed(), b = Signed(), c = Signed();
            const Vector3 point(Sign(a) * hx * Lerp(innerRadius, 1.0f, std::fabs(a)),
                                Sign(b) * hy * Lerp(innerRadius, 1.0f, std::fabs(b)),
                                Sign(c) * hz * Lerp(innerRadius, 1.0f, std::fabs(c)));
            position = t + Turn(at, point);  // turned and moved only: the half-extents already hold the scale
            Vector3 axis;
            // Direction is the axis of the largest of |a|, |b| and |c|: a = 0.2, b = -0.9, c = 0.5
            // gives (0, -1, 0).
            if (std::fabs(b) > std::fabs(c)) axis = std::fabs(a) > std::fabs(b) ? Vector3(Sign(a), 0, 0) : Vector3(0, Sign(b), 0);
            else axis = std::fabs(a) > std::fabs(c) ? Vector3(Sign(a), 0, 0) : Vector3(0, 0, Sign(c));
            direction = Turn(at, axis);
            break;
        }
        }
        const f32 jx = Signed(), jy = Signed(), jz = flat ? 0.0f : Signed();
        // The random direction is normalized, then scaled by a random fraction of jitterSpeed.
        const Vector3 jitter = Vector3_Normalize(Vector3(jx, jy, jz));
        // The record's velocity is added as given, not turned by the transform.
        const Vector3 v = direction * radialSpeed + velocity + jitter * (RandomFraction() * jitterSpeed);
        system->emit(position, v, rotation, spin, -1.0f);
    }
}

void EffectsEmitter::reset() {
    // A random phase starts the accumulator partway, so emitters reset together need not emit on
    // the same update.
    accumulator = (flags & kEmitterRandomPhase) ? RandomFraction() : 0.0f;
    elapsed = 0.0f;
    // Visible is cleared, so after a reset no rate emissions happen until a draw has seen the
    // emitter; the burst does not need it.
    state = kEmitting | kBurstPending;
    if (system) system->reset();
}

void EffectsEmitter::resume() {
    // Emission resumes only while time remains or for continuous emitters; a finished one-shot
    // emitter stays stopped.
    if (elapsed < duration - 0.0001f || (flags & kEmitterContinuous)) state |= kEmitting;
}

bool EffectsEmitter::isDone() const {
    if (state & kEmitting) return false;
    // Done needs both: emission stopped, and either no system or no live particles.
    return !system || system->getLiveCount() == 0;
}

void EffectsEmitter::copy(const EffectsEmitter* other) {
    // Null and self are ignored; copying from self would free the system before duplicating it.
    if (!other || other == this) return;
    local = other->local;
    world = other->world;
    shape = other->shape;
    size = other->size;
    arcStart = other->arcStart;
    arcEnd = other->arcEnd;
    innerRadius = other->innerRadius;
    rate = other->rate;
    perEmission = other->perEmission;
    duration = other->duration;
    radialSpeed = other->radialSpeed;
    velocity = other->velocity;
    spinRange = other->spinRange;
    jitterSpeed = other->jitterSpeed;
    radius = other->radius;
    flags = other->flags;
    accumulator = other->accumulator;
    elapsed = other->elapsed;
    state = other->state;
    delete system;
    // Each emitter owns its system, so the source's system is duplicated rather than shared.
    system = other->system ? other->system->createDuplicate() : nullptr;
}

EffectsEmitter* EffectsEmitter::createDuplicate() const {
    EffectsEmitter* twin = new EffectsEmitter;
    twin->copy(this);
    return twin;
}

// ---------------------------------------------------------------------------
// World effects

WorldEffect::~WorldEffect() {
    for (EffectsEmitter* e : emitters) delete e;
}

WorldEffect* WorldEffect::CreateFromResource(EffectsResource* resource, int recordIndex) {
    const WorldEffectData* at = resource ? resource->getWorldEffectAt(recordIndex) : nullptr;
    if (!at) return nullptr;
    WorldEffectData record;
    std::memcpy(&record, at, sizeof record);
    WorldEffect* effect = new WorldEffect;
    std::memcpy(effect->name, record.name, sizeof effect->name);
    // The last byte is forced to zero, so the name is always terminated.
    effect->name[sizeof effect->name - 1] = 0;
    effect->index = recordIndex;
    effect->emitters.resize(i32(record.numEmitters));
    for (u32 i = 0; i < record.numEmitters; ++i) {
        u32 emitter;
        // Entry i is a u32 emitter index at emittersOffset + 4i; an index the resource cannot
        // resolve is skipped, so the effect may hold fewer emitters than the record lists.
        std::memcpy(&emitter, resource->getBytes() + record.emittersOffset + u64(i) * 4, 4);
        if (EffectsEmitter* e = EffectsEmitter::CreateFromResource(resource, int(emitter))) effect->emitters.append(e);
    }
    return effect;
}

void WorldEffect::setMountTransform(const Transform& m) {
    Transform inverse, relative;
    // World becomes m times inverse(old mount) times world. Example with translations only: mount
    // (10,0,0) and world (12,0,0) give relative (2,0,0), and a new mount (0,5,0) moves world to
    // (2,5,0).
    Transform_Inverse(&inverse, mount);
    Transform_Mul(&relative, inverse, world);
    Transform_Mul(&world, m, relative);
    mount = m;
}

void WorldEffect::update(f32 dt) {
    for (EffectsEmitter* e : emitters) e->update(world, dt);
}

void WorldEffect::draw() {
    for (EffectsEmitter* e : emitters) e->draw();
}

void WorldEffect::reset() {
    for (EffectsEmitter* e : emitters) e->reset();
}

void WorldEffect::stop() {
    for (EffectsEmitter* e : emitters) e->stop();
}

bool WorldEffect::isDone() const {
    // An effect with no emitters counts as done at once.
    for (EffectsEmitter* e : emitters)
        if (!e->isDone()) return false;
    return true;
}

}  // namespace brisvel
