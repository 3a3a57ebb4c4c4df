/*
 * Runs a fixed pool of billboard particles. The constructor allocates the pool and takes a
 * material reference, emit fills the next free slot, update ages, moves and compacts the live
 * particles, and draw writes each live particle as a camera-facing quad into texture meshes of at
 * most kMaxParticlesPerMesh particles. Settings come from the setters, or from a set's
 * particle-system record through CreateFromResource and initFromData, which also read the record's
 * colour paths from the set's bytes. Live particles always fill slots 0 to liveCount - 1, and
 * emit, update, draw and getBounds all depend on that. Colours are worked out at draw time from
 * age and path index.
 */
#include "brisvel/effects/ParticleSystem.h"

#include <cmath>
#include <cstring>

#include "brisvel/effects/EffectsResource.h"
#include "brisvel/math/Float.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/util/Random.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

const f32 kTwoPi = 6.2831855f;

// 1 + (2r - 1) v: a factor that varies by up to v around 1.
f32 Variance(f32 v) { return 1.0f + (2.0f * RandomFraction() - 1.0f) * v; }

// A channel value of a blend, kept within a byte.
u32 ToByte(f32 v) {
    // The negated test also sends NaN to 0, because every comparison with NaN is false.
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255u : u32(v);
}

// Each byte of a colour path at age t: trunc((1 - t) start + t end).
u32 PathByte(Color32 start, Color32 end, int shift, f32 t) {
    // Example: a start byte of 16 and an end byte of 240 at t = 0.25 give 0.75 * 16 + 0.25 * 240 =
    // 72.
    const f32 a = f32((start >> shift) & 0xFFu), b = f32((end >> shift) & 0xFFu);
    return ToByte((1.0f - t) * a + t * b);
}

}  // namespace

ParticleSystem::ParticleSystem(const char* systemName, Material* m, int count) {
    // The name is copied into the 32-byte field with its size as the limit, and a null name
    // becomes empty.
    String_Copy(name, systemName ? systemName : "", int(sizeof name));
    // A zero or negative count leaves particles null and capacity 0, so emit refuses every
    // particle.
    capacity = count > 0 ? count : 0;
    if (capacity > 0) particles = new Particle[size_t(capacity)];
    material = m;
    // The reference taken here is released in the destructor, or swapped out by setMaterial.
    if (material) material->addReference();
}

ParticleSystem::~ParticleSystem() {
    if (material) material->release();
    delete[] particles;
}

ParticleSystem* ParticleSystem::CreateWithMaterial(Material* m, int count) { return new ParticleSystem("particles", m, count); }

ParticleSystem* ParticleSystem::CreateFromResource(EffectsResource* resource, int index) {
    const ParticleSystemData* at = resource ? resource->getParticleSystemAt(index) : nullptr;
    // A null resource or a null record returns before anything is allocated.
    if (!at) return nullptr;
    ParticleSystemData record;
    std::memcpy(&record, at, sizeof record);
    // An out-of-range material index falls back to gNullMaterial instead of failing.
    Material* m = record.material >= 0 && record.material < resource->getNumMaterials() ? resource->getMaterialAt(record.material)
                                                                                         : gNullMaterial;
    // The extra byte terminates the copy even when the record's name fills its whole field.
    char systemName[sizeof record.name + 1];
    std::memcpy(systemName, record.name, sizeof record.name);
    systemName[sizeof record.name] = 0;
    ParticleSystem* system = new ParticleSystem(systemName, m, record.capacity);
    // The in-place record is passed with the set's bytes as the base, because colorPathsOffset
    // counts from the start of the set.
    system->initFromData(at, resource->getBytes());
    return system;
}

void ParticleSystem::initFromData(const ParticleSystemData* at, const unsigned char* base) {
    ParticleSystemData r;
    std::memcpy(&r, at, sizeof r);
    lifetime = r.lifetime;
    lifetimeVariance = r.lifetimeVariance;
    startSize = Vector2(r.startSizeX, r.startSizeY);
    endSize = Vector2(r.endSizeX, r.endSizeY);
    sizeVarianceX = r.sizeVarianceX;
    sizeVarianceY = r.sizeVarianceY;
    alpha = r.alpha;
    drift = Vector3(r.drift[0], r.drift[1], r.drift[2]);
    drag = r.drag;
    acceleration = Vector3(r.acceleration[0], r.acceleration[1], r.acceleration[2]);
    flags = r.flags;
    // numColorPaths ColorPathData entries lie back to back at colorPathsOffset. They are appended
    // in order, after any paths already present.
    for (u32 i = 0; i < r.numColorPaths; ++i) {
        ColorPathData path;
        // The u64 product keeps i * sizeof from wrapping before it is added to the offset.
        std::memcpy(&path, base + r.colorPathsOffset + u64(i) * sizeof path, sizeof path);
        addColorPath(path.start, path.end);
    }
}

void ParticleSystem::setMaterial(Material* m) {
    if (m == material) return;
    // The new reference is taken before the old one is released.
    if (m) m->addReference();
    if (material) material->release();
    material = m;
}

void ParticleSystem::addColorPath(Color32 start, Color32 end) { colorPaths.append(ColorPath{start, end}); }

void ParticleSystem::emit(const Vector3& position, const Vector3& velocity, f32 rotation, f32 spin, f32 color) {
    // A full pool drops the new particle. No live slot is reused.
    if (liveCount >= capacity) return;
    const f32 life = lifetime * Variance(lifetimeVariance);
    Particle& p = particles[liveCount];
    p.position = position;
    p.velocity = velocity;
    p.rotation = rotation;
    p.spin = spin;
    p.age = 0.0f;
    // A life under 0.016666668 s, including a zero or negative one from the variance, gets the
    // fixed rate 59.999996, so the division never sees zero. Example: lifetime 2 with no variance
    // gives an ageRate of 0.5, so the particle lasts 2 seconds of update time.
    p.ageRate = life >= 0.016666668f ? 1.0f / life : 59.999996f;
    p.sizeX = Variance(sizeVarianceX);
    // Without kParticleSeparateSizeY the particle scales uniformly, reusing its X factor.
    p.sizeY = (flags & kParticleSeparateSizeY) ? Variance(sizeVarianceY) : p.sizeX;
    const f32 last = f32(colorPaths.count - 1);
    // A negative colour draws a random value in [0, count - 1], and a value above count - 1 is
    // clamped down; with 3 paths, 5 becomes 2. With no paths last is -1, and getParticleColor
    // returns white before it reads the value.
    p.color = color < 0.0f ? RandomFraction() * last : (color < last ? color : last);
    ++liveCount;
}

void ParticleSystem::update(f32 dt) {
    // Velocity and spin are scaled by 1 - drag * dt, floored at 0, so a large drag stops motion
    // instead of reversing it. Example: drag 2 and dt 0.1 give 0.8, while drag 20 gives 0.
    const f32 d = 1.0f - drag * dt;
    const f32 damping = d > 0.0f ? d : 0.0f;
    // This also resets a negative liveCount to 0.
    if (liveCount <= 0) {
        liveCount = 0;
        return;
    }
    // The three random draws per particle are skipped when every drift component times dt is tiny.
    const bool drifts = !Float_IsTiny(drift.x * dt) || !Float_IsTiny(drift.y * dt) || !Float_IsTiny(drift.z * dt);
    int kept = 0;
    for (int i = 0; i < liveCount; ++i) {
        // Each particle is copied, advanced and written back to slot kept. Dead particles are
        // squeezed out, and the survivors keep their order.
        Particle p = particles[i];
        const f32 age = p.age + p.ageRate * dt;
        // A particle whose age reaches 1 in this step is dropped without being moved.
        if (age >= 1.0f) continue;
        Vector3 wander;
        if (drifts) {
            const f32 x = (2.0f * RandomFraction() - 1.0f) * drift.x * dt;
            const f32 y = (2.0f * RandomFraction() - 1.0f) * drift.y * dt;
            const f32 z = (2.0f * RandomFraction() - 1.0f) * drift.z * dt;
            wander = Vector3(x, y, z);
        }
        // Velocity is damped and then gains the wander and the acceleration. Position then moves
        // with the new velocity.
        p.velocity = p.velocity * damping + wander + acceleration * dt;
        p.position += p.velocity * dt;
        p.spin *= damping;
        // fmod keeps the sign of its first operand, so a negative result is shifted up into [0, 2
        // pi).
        f32 r = std::fmod(p.rotation + p.spin * dt, kTwoPi);
        if (r < 0.0f) r += kTwoPi;
        p.rotation = r;
        p.age = age;
        particles[kept++] = p;
    }
    liveCount = kept;
}

Color32 ParticleSystem::getParticleColor(const Particle& p) const {
    // A system made in code without colour paths draws white.
    if (colorPaths.count == 0) return 0xFFFFFFFFu;
    const f32 t = p.age;
    // int() truncates toward zero, the index is clamped to the paths, and f is the share taken
    // from the next path. Example: 1.25 with 3 paths mixes 75% of path 1 with 25% of path 2.
    int i = int(p.color);
    if (i < 0) i = 0;
    if (i >= colorPaths.count) i = colorPaths.count - 1;
    const f32 f = p.color - f32(i);
    const ColorPath& a = colorPaths[i];
    Color32 c = 0;
    // Each of the four bytes is first interpolated along its path by age, then blended across the
    // two paths.
    for (int shift = 0; shift < 32; shift += 8) {
        u32 byte = PathByte(a.start, a.end, shift, t);
        // The last path has no neighbour and is used alone.
        if (i + 1 < colorPaths.count) {
            const ColorPath& b = colorPaths[i + 1];
            byte = ToByte(f * f32(PathByte(b.start, b.end, shift, t)) + (1.0f - f) * f32(byte));
        }
        c |= byte << shift;
    }
    return c;
}

void ParticleSystem::draw() {
    // Nothing is drawn without live particles, with an alpha below the threshold, or without a
    // render scene or a material.
    if (liveCount <= 0 || alpha < 0.003921569f || !gRenderScene || !material) return;
    const TransformMatrix& camera = gRenderScene->getCamera();
    // Elements 0-2 and 4-6 of the camera matrix are taken as the right and up axes, so every quad
    // lies in the camera's plane.
    const Vector3 right(camera.m[0], camera.m[1], camera.m[2]);
    const Vector3 up(camera.m[4], camera.m[5], camera.m[6]);
    // Example: 16384 particles make 65536 vertices, whose last index, 65535, still fits in a u16.
    for (int first = 0; first < liveCount; first += kMaxParticlesPerMesh) {
        const int n = liveCount - first < kMaxParticlesPerMesh ? liveCount - first : kMaxParticlesPerMesh;
        TextureRenderMesh* mesh = gRenderScene->getTextureMesh(material, 4 * n, 6 * n, kPrimitiveIndexedTriangles);
        // A mesh without vertex or index storage ends the whole draw, and later batches are not
        // tried.
        if (!mesh || !mesh->getVertices() || !mesh->getIndices()) {
            if (mesh) gRenderScene->releaseMesh(mesh);
            return;
        }
        TextureVertex* v = mesh->getVertices();
        u16* index = mesh->getIndices();
        for (int k = 0; k < n; ++k) {
            const Particle& p = particles[first + k];
            const f32 c = std::cos(p.rotation), s = std::sin(p.rotation), t = p.age;
            // The size is interpolated by age, then scaled by the particle's own factor. w and h
            // are half-extents.
            const f32 w = ((1.0f - t) * startSize.x + t * endSize.x) * p.sizeX;
            const f32 h = ((1.0f - t) * startSize.y + t * endSize.y) * p.sizeY;
            // a and b are the quad's half axes, rotated in the camera plane by the particle's
            // rotation.
            const Vector3 a = (right * c + up * s) * w;
            const Vector3 b = (up * c - right * s) * h;
            const Color32 color = getParticleColor(p);
            const Vector3 corners[4] = {p.position - a + b, p.position + a + b, p.position - a - b, p.position + a - b};
            const f32 uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
            for (int q = 0; q < 4; ++q)
                v[4 * k + q] = TextureVertex{corners[q].x, corners[q].y, corners[q].z, color, uv[q][0], uv[q][1]};
            const u16 b0 = u16(4 * k);
            // Two triangles, (0,1,2) and (1,3,2), share corners 1 and 2.
            const u16 quad[6] = {b0, u16(b0 + 1), u16(b0 + 2), u16(b0 + 1), u16(b0 + 3), u16(b0 + 2)};
            std::memcpy(index + 6 * k, quad, sizeof quad);
        }
        mesh->numVertices = 4 * n;
        mesh->numIndices = 6 * n;
        gRenderScene->releaseMesh(mesh);
    }
}

bool ParticleSystem::getBounds(Box* out) const {
    if (liveCount <= 0) return false;
    Vector3 lo = particles[0].position, hi = lo;
    for (int i = 1; i < liveCount; ++i) {
        const Vector3& p = particles[i].position;
        lo = Vector3(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
        hi = Vector3(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
    }
    // Every side grows by twice the largest start or end size. The per-particle size factors are
    // not included.
    const f32 grow = 2.0f * std::fmax(std::fmax(startSize.x, endSize.x), std::fmax(startSize.y, endSize.y));
    out->minimum = lo - Vector3(grow, grow, grow);
    out->maximum = hi + Vector3(grow, grow, grow);
    return true;
}

void ParticleSystem::copy(const ParticleSystem* other) {
    // Without the self check, clear would empty the very paths being copied.
    if (!other || other == this) return;
    lifetime = other->lifetime;
    lifetimeVariance = other->lifetimeVariance;
    startSize = other->startSize;
    endSize = other->endSize;
    sizeVarianceX = other->sizeVarianceX;
    sizeVarianceY = other->sizeVarianceY;
    alpha = other->alpha;
    drift = other->drift;
    acceleration = other->acceleration;
    drag = other->drag;
    flags = other->flags;
    colorPaths.clear();
    for (const ColorPath& path : other->colorPaths) colorPaths.append(path);
}

ParticleSystem* ParticleSystem::createDuplicate() const {
    // The twin takes its own reference on the same material and the same capacity, and starts with
    // no live particles.
    ParticleSystem* twin = new ParticleSystem(name, material, capacity);
    twin->copy(this);
    return twin;
}

}  // namespace brisvel
