// Particle systems, emitters and world effects on a seeded rand(): capacity,
// lifetimes, motion, colour blends and the quads they draw; emission rates,
// bursts, durations, positions inside each shape, and world effects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "EffectsTestUtil.h"
#include "brisvel/render/DrawList.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"

using namespace brisvel;
using namespace effectsfile;
using namespace effectstest;

namespace {

// 2 pi as a float; the rotation-wrap and circle-phase checks compare against it.
const f32 kTwoPi = 6.2831855f;

// Each test gets a scene with a perspective projection and a camera 20 units back along z, so
// particles near the origin count as visible. Any set a test loads into `set` is released in
// TearDown.
class Particles : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        startWith({});
        // Seeding before every test makes the random lifetimes, sizes, selectors, phases and shape
        // positions repeat on each run.
        brisvel::srand(1234);
        ProjectionMatrix projection;
        projection.setPerspective(1.0f, 1.0f, 0.5f, 100.0f);
        scene.setProjection(projection);
        camera.setTranslation(Vector3(0, 0, -20));
    }
    void TearDown() override {
        scene.beginScene(camera);  // lets go of queued meshes
        gRenderScene = nullptr;
        // Tests that build systems directly never load a set, so the pointer can still be null
        // here.
        if (set) set->release();
        EffectsFixture::TearDown();
    }

    // The meshes queued in the scene's lists since it began.
    std::vector<TextureRenderMesh*> queued() {
        std::vector<TextureRenderMesh*> meshes;
        for (int list = 0; list < RenderScene::kNumDrawLists; ++list) {
            DrawList* d = scene.getDrawList(list);
            for (int i = 0; i < d->getNumEntries(); ++i)
                meshes.push_back(static_cast<TextureRenderMesh*>(d->getEntryAt(i).mesh));
        }
        return meshes;
    }

    // A set of the emitters (each into a system of its own record made from
    // `system`), loaded.
    EffectsResource* loadEmitters(const std::vector<Emitter>& emitters, const System& system) {
        SetWriter w;
        for (size_t i = 0; i < emitters.size(); ++i) {
            System s = system;
            s.material = -1;
            w.systems.push_back(s);
            Emitter e = emitters[i];
            // A negative system index is kept, so an emitter can be written with no system at all,
            // as the idle emitter in DegenerateEmittersNeitherHangNorCrash is.
            if (e.system >= 0) e.system = i8(i);
            w.emitters.push_back(e);
        }
        w.worldEffects.push_back({"all", {}});
        for (size_t i = 0; i < emitters.size(); ++i) w.worldEffects[0].emitters.push_back(u32(i));
        set = Load(w.file());
        EXPECT_TRUE(set->isLoaded());
        return set;
    }

    RenderScene scene;
    TransformMatrix camera;
    EffectsResource* set = nullptr;
};

// A 100 s lifetime means no particle dies during the short emitter tests, so live counts equal the
// numbers emitted.
System LongLived(i16 capacity = 100) {
    System s;
    s.capacity = capacity;
    s.lifetime = 100.0f;
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Particle systems

TEST_F(Particles, CapacityAndLifetimes) {
    // A system built from a material and a capacity alone takes the name "particles".
    ParticleSystem* small = ParticleSystem::CreateWithMaterial(gNullMaterial, 2);
    EXPECT_STREQ(small->getName(), "particles");
    for (int i = 0; i < 3; ++i) small->emit(Vector3(), Vector3(), 0, 0, 0);
    EXPECT_EQ(small->getLiveCount(), 2) << "the third is dropped";
    delete small;

    // Lifetime 1 s: alive at half, gone on the update at which the age reaches 1 exactly.
    ParticleSystem system("life", gNullMaterial, 8);
    system.setLifetime(1.0f);
    system.emit(Vector3(), Vector3(), 0, 0, 0);
    system.update(0.5f);
    EXPECT_EQ(system.getLiveCount(), 1);
    system.update(0.5f);
    EXPECT_EQ(system.getLiveCount(), 0);

    // A lifetime below 1/60 s ages at 59.999996 a second: a little over 1/60 s.
    system.setLifetime(0.01f);
    system.emit(Vector3(), Vector3(), 0, 0, 0);
    // 1 / 0.01 would be 100 per second; the rate is held near 60 instead, so the particle lasts a
    // little over 1/60 s rather than 0.01 s.
    EXPECT_EQ(system.getParticle(0).ageRate, 59.999996f);
    // 0.0166 x 59.999996 is about 0.996, still below 1, so the particle lives.
    system.update(0.0166f);
    EXPECT_EQ(system.getLiveCount(), 1);
    // The age reaches about 0.0168 x 60 = 1.008, which is at least 1, so the particle is removed.
    system.update(0.0002f);
    EXPECT_EQ(system.getLiveCount(), 0);
    // Updating an empty system is expected to leave it empty.
    system.update(0.1f);
    EXPECT_EQ(system.getLiveCount(), 0);
}

// A system record with lifetime 2 and variance 0.5 should give lifetimes from 1 s to 3 s. Size
// variances 0.25 and 0.75 around a size of 1 should give x in [0.75, 1.25] and y in [0.25, 1.75].
TEST_F(Particles, VarianceStaysWithinItsBounds) {
    SetWriter w;
    System s;
    s.material = -1;
    s.capacity = 200;
    s.lifetime = 2.0f;
    s.lifetimeVariance = 0.5f;
    s.sizeVarianceX = 0.25f;
    s.sizeVarianceY = 0.75f;
    s.flags = kParticleSeparateSizeY;
    w.systems.push_back(s);
    set = Load(w.file());
    ParticleSystem* system = ParticleSystem::CreateFromResource(set, 0);
    for (int i = 0; i < 200; ++i) system->emit(Vector3(), Vector3(), 0, 0, 0);
    // The minimum starts high and the maximum at zero, so the first particle sets both.
    f32 lowest = 1e9f, highest = 0, sizes = 0;
    bool separate = false;
    for (int i = 0; i < system->getLiveCount(); ++i) {
        const ParticleSystem::Particle& p = system->getParticle(i);
        lowest = std::fmin(lowest, p.ageRate);
        highest = std::fmax(highest, p.ageRate);
        EXPECT_GE(p.sizeX, 0.75f);
        EXPECT_LE(p.sizeX, 1.25f);
        EXPECT_GE(p.sizeY, 0.25f);
        EXPECT_LE(p.sizeY, 1.75f);
        separate = separate || p.sizeX != p.sizeY;
        sizes += p.sizeX;
    }
    // Lifetimes from 1 s to 3 s.
    EXPECT_GE(lowest, 1.0f / 3.0f - 1e-6f);
    // ageRate is 1 / lifetime, so lifetimes of 1 to 3 s give rates from 1/3 to 1; the 1e-6 allows
    // for float rounding.
    EXPECT_LE(highest, 1.0f + 1e-6f);
    // These looser inner bounds check that 200 draws come near both ends of the range instead of
    // bunching in the middle.
    EXPECT_LT(lowest, 0.4f);
    EXPECT_GT(highest, 0.9f);
    EXPECT_TRUE(separate) << "flag bit 0 draws y its own factor";
    // A mean x size within 0.05 of 1 shows the variance is centred on the base size.
    EXPECT_NEAR(sizes / 200.0f, 1.0f, 0.05f);
    delete system;
}

TEST_F(Particles, MotionDragSpinAndDrift) {
    ParticleSystem system("motion", gNullMaterial, 8);
    system.setConstantAccel(Vector3(0, -10, 0));
    // The spin is -1. After 0.1 s the rotation is -0.1, which is expected to wrap to 2 pi - 0.1.
    system.emit(Vector3(), Vector3(1, 0, 0), 0.0f, -1.0f, 0);
    system.update(0.1f);
    const ParticleSystem::Particle& p = system.getParticle(0);
    EXPECT_NEAR(p.velocity.y, -1.0f, 1e-6f);
    EXPECT_NEAR(p.position.x, 0.1f, 1e-6f);
    // Position y is -0.1 and not 0, so the velocity is updated by the acceleration before it moves
    // the position: -10 x 0.1 = -1, then -1 x 0.1 = -0.1.
    EXPECT_NEAR(p.position.y, -0.1f, 1e-6f);
    EXPECT_NEAR(p.rotation, kTwoPi - 0.1f, 1e-5f) << "a negative rotation wraps into [0, 2 pi)";

    // Drag 2 over 0.5 s leaves nothing of the velocity and the spin.
    system.setConstantAccel(Vector3());
    system.setDrag(2.0f);
    // drag x dt = 2 x 0.5 = 1. The checks below are exact, so this must zero both values outright,
    // not just shrink them.
    system.update(0.5f);
    EXPECT_EQ(system.getParticle(0).velocity, Vector3(0, 0, 0));
    EXPECT_EQ(system.getParticle(0).spin, 0.0f);

    // Drift changes the velocity by at most drift x dt on each axis.
    system.setDrag(0.0f);
    // Drift bounds per update with dt 0.05: 4 x 0.05 = 0.2 on x, 2 x 0.05 = 0.1 on z, and nothing
    // on y.
    system.setDrift(Vector3(4, 0, 2));
    for (int i = 0; i < 20; ++i) {
        Vector3 before = system.getParticle(0).velocity;
        system.update(0.05f);
        Vector3 change = system.getParticle(0).velocity - before;
        EXPECT_LE(std::fabs(change.x), 0.2f + 1e-6f);
        EXPECT_EQ(change.y, 0.0f);
        EXPECT_LE(std::fabs(change.z), 0.1f + 1e-6f);
    }
    // The velocity was zero after the drag, so a nonzero x shows the 20 drift steps really moved
    // it.
    EXPECT_NE(system.getParticle(0).velocity.x, 0.0f);
}

TEST_F(Particles, ColourPathsBlendByAgeAndSelector) {
    ParticleSystem system("colours", gNullMaterial, 16);
    system.emit(Vector3(), Vector3(), 0, 0, 0);
    EXPECT_EQ(system.getParticleColor(system.getParticle(0)), 0xFFFFFFFFu) << "no paths: white";
    system.reset();
    // Three paths, each a start and end colour. Only path 2 changes over the life, and only in
    // alpha, from FF to 00.
    system.addColorPath(0xFFFF0000u, 0xFFFF0000u);
    system.addColorPath(0xFF00FF00u, 0xFF00FF00u);
    system.addColorPath(0xFF0000FFu, 0x000000FFu);
    struct Case {
        f32 selector;
        Color32 expected;
    };
    // The selector's whole part picks the lower path and its fraction weights the next one. A
    // selector past the last path takes the last path.
    const Case cases[] = {
        {1.25f, 0xFF00BF3Fu},  // paths 1 and 2 at 0.25: green 255 x 0.75, blue 255 x 0.25
        {2.0f, 0xFF0000FFu},   // path 2 alone
        {9.0f, 0xFF0000FFu},   // beyond the last path: the last
        {0.0f, 0xFFFF0000u},
    };
    for (const Case& c : cases) {
        system.reset();
        // The last emit argument is the colour selector.
        system.emit(Vector3(), Vector3(), 0, 0, c.selector);
        EXPECT_EQ(system.getParticleColor(system.getParticle(0)), c.expected) << c.selector;
    }
    // Path 2 fades its alpha over the life: half-way it is trunc(127.5).
    system.reset();
    system.setLifetime(1.0f);
    // With lifetime 1 and a 0.5 s update, the age is 0.5, half-way along path 2's alpha fade.
    system.emit(Vector3(), Vector3(), 0, 0, 2.0f);
    system.update(0.5f);
    EXPECT_EQ(system.getParticleColor(system.getParticle(0)), 0x7F0000FFu);
    // A random selector lies within the paths.
    for (int i = 0; i < 10; ++i) system.emit(Vector3(), Vector3(), 0, 0, -1.0f);
    for (int i = 1; i < system.getLiveCount(); ++i) {
        EXPECT_GE(system.getParticle(i).color, 0.0f);
        EXPECT_LE(system.getParticle(i).color, 2.0f);
    }
}

TEST_F(Particles, DrawingMakesCameraFacingQuads) {
    ParticleSystem system("quads", gNullMaterial, 4);
    // Alpha 0x80 in the path colour is expected to reach the vertices unchanged.
    system.addColorPath(0x80FF0000u, 0x80FF0000u);
    system.emit(Vector3(1, 2, 3), Vector3(), 0, 0, 0);
    scene.beginScene(camera);
    system.draw();
    std::vector<TextureRenderMesh*> meshes = queued();
    ASSERT_EQ(meshes.size(), 1u);
    ASSERT_EQ(meshes[0]->getNumVertices(), 4);
    ASSERT_EQ(meshes[0]->getNumIndices(), 6);
    const TextureVertex* v = meshes[0]->getVertices();
    // Half-extent 1 along the camera's right (x) and up (y) axes.
    const f32 expected[4][5] = {{0, 3, 3, 0, 0}, {2, 3, 3, 1, 0}, {0, 1, 3, 0, 1}, {2, 1, 3, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, expected[i][0]);
        EXPECT_EQ(v[i].y, expected[i][1]);
        EXPECT_EQ(v[i].z, expected[i][2]);
        EXPECT_EQ(v[i].u, expected[i][3]);
        EXPECT_EQ(v[i].v, expected[i][4]);
        EXPECT_EQ(v[i].color, 0x80FF0000u) << "the path's own alpha";
    }
    // Two triangles that share the edge from vertex 1 to vertex 2.
    const u16 indices[6] = {0, 1, 2, 1, 3, 2};
    EXPECT_EQ(std::memcmp(meshes[0]->getIndices(), indices, sizeof indices), 0);

    // Alpha below 1/255 draws nothing; 0.5 still draws.
    scene.beginScene(camera);
    system.setAlpha(0.001f);
    system.draw();
    EXPECT_TRUE(queued().empty());
    system.setAlpha(0.5f);
    system.draw();
    EXPECT_EQ(queued().size(), 1u);

    Box bounds;
    EXPECT_TRUE(system.getBounds(&bounds));
    // The expected minimum is the particle at (1,2,3) less 4 on every axis.
    EXPECT_EQ(bounds.minimum, Vector3(-3, -2, -1)) << "grown by twice the largest size";
    system.reset();
    // A system with no live particles reports no bounds.
    EXPECT_FALSE(system.getBounds(&bounds));
}

TEST_F(Particles, ManyParticlesDrawInMeshesThatFitTheirIndices) {
    // 20000 quads need 80000 vertices, more than 16-bit indices can address. The draw is expected
    // to split them into two meshes.
    ParticleSystem system("many", gNullMaterial, 20000);
    for (int i = 0; i < 20000; ++i) system.emit(Vector3(f32(i % 100), 0, 0), Vector3(), 0, 0, 0);
    EXPECT_EQ(system.getLiveCount(), 20000);
    scene.beginScene(camera);
    system.draw();
    std::vector<TextureRenderMesh*> meshes = queued();
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0]->getNumVertices() + meshes[1]->getNumVertices(), 80000);
    for (TextureRenderMesh* m : meshes) {
        EXPECT_LE(m->getNumVertices(), 65536);
        u16 highest = 0;
        for (int i = 0; i < m->getNumIndices(); ++i) highest = std::max(highest, m->getIndices()[i]);
        // A highest index equal to the vertex count minus one shows each mesh's indices fit in u16
        // and reach its last vertex.
        EXPECT_EQ(int(highest), m->getNumVertices() - 1);
    }
}

TEST_F(Particles, CopiesTakeTheSettingsNotTheParticles) {
    ParticleSystem system("source", gNullMaterial, 5);
    system.setLifetime(3.0f);
    system.setAlpha(0.25f);
    // 1 and 2 are arbitrary colours; only the path count is checked on the copy.
    system.addColorPath(1, 2);
    system.emit(Vector3(), Vector3(), 0, 0, 0);
    ParticleSystem* twin = system.createDuplicate();
    EXPECT_STREQ(twin->getName(), "source");
    EXPECT_EQ(twin->getCapacity(), 5);
    EXPECT_EQ(twin->getMaterial(), gNullMaterial);
    EXPECT_EQ(twin->getLifetime(), 3.0f);
    EXPECT_EQ(twin->getAlpha(), 0.25f);
    EXPECT_EQ(twin->getNumColorPaths(), 1);
    EXPECT_EQ(twin->getLiveCount(), 0);
    delete twin;
}

// ---------------------------------------------------------------------------
// Emitters

TEST_F(Particles, RateTenAtQuarterSecondsOnceSeen) {
    Emitter e;
    e.rate = 10.0f;
    e.duration = 100.0f;
    // Both emitters are identical, so emitter 0 can stay undrawn while emitter 1 is drawn and then
    // tested.
    loadEmitters({e, e}, LongLived());
    EffectsEmitter* unseen = EffectsEmitter::CreateFromResource(set, 0);
    unseen->update(Transform(), 0.25f);
    // Emitter 0 was never drawn, so it has no kVisible state and a rate emitter emits nothing.
    EXPECT_EQ(unseen->getParticleSystem()->getLiveCount(), 0) << "not drawn yet: not visible";
    delete unseen;

    EffectsEmitter* emitter = EffectsEmitter::CreateFromResource(set, 1);
    scene.beginScene(camera);
    // Drawing in a scene whose camera sees the emitter sets kVisible, which the rate emission
    // below needs.
    emitter->draw();
    EXPECT_TRUE(emitter->getState() & EffectsEmitter::kVisible);
    std::vector<int> counts;
    int before = 0;
    for (int i = 0; i < 6; ++i) {
        emitter->update(Transform(), 0.25f);
        int live = emitter->getParticleSystem()->getLiveCount();
        counts.push_back(live - before);
        before = live;
    }
    // 10 per second x 0.25 s = 2.5 per update. The whole part is emitted and the fraction carried:
    // 2.5 gives 2 and keeps 0.5, then 3.0 gives 3 and keeps 0, and so on.
    EXPECT_EQ(counts, (std::vector<int>{2, 3, 2, 3, 2, 3}));

    // Out of sight: the emissions are not carried over.
    TransformMatrix away;
    away.setTranslation(Vector3(0, 0, 500));
    scene.beginScene(away);
    emitter->draw();
    EXPECT_FALSE(emitter->getState() & EffectsEmitter::kVisible);
    // From z 500 the emitter is out of view, so this second neither emits nor adds 10 to the
    // accumulator.
    emitter->update(Transform(), 1.0f);
    EXPECT_EQ(emitter->getParticleSystem()->getLiveCount(), before);
    EXPECT_NEAR(emitter->getAccumulator(), 0.0f, 1e-5f);
    delete emitter;
}

TEST_F(Particles, BurstsDurationsAndDone) {
    Emitter burst;
    burst.rate = 0.0f;
    burst.perEmission = 5;
    // No rate and the burst flag: five particles at once, and no more.
    burst.flags = kEmitterBurst;
    Emitter brief;
    brief.rate = 4.0f;
    brief.duration = 1.0f;
    Emitter forever = brief;
    // Same rate and duration as the brief emitter; the continuous flag keeps it emitting past the
    // duration.
    forever.flags = kEmitterContinuous;
    System shortLived;
    shortLived.lifetime = 0.5f;
    loadEmitters({burst, brief, forever}, shortLived);

    // A burst goes off on the first update, seen or not, and once.
    EffectsEmitter* b = EffectsEmitter::CreateFromResource(set, 0);
    b->update(Transform(), 0.1f);
    EXPECT_EQ(b->getParticleSystem()->getLiveCount(), 5);
    b->update(Transform(), 0.1f);
    EXPECT_EQ(b->getParticleSystem()->getLiveCount(), 5);
    delete b;

    EffectsEmitter* once = EffectsEmitter::CreateFromResource(set, 1);
    EffectsEmitter* always = EffectsEmitter::CreateFromResource(set, 2);
    scene.beginScene(camera);
    once->draw();
    always->draw();
    // After 3 x 0.25 = 0.75 s the 1 s duration has not yet passed.
    for (int i = 0; i < 3; ++i) {
        once->update(Transform(), 0.25f);
        always->update(Transform(), 0.25f);
    }
    EXPECT_TRUE(once->getState() & EffectsEmitter::kEmitting);
    once->update(Transform(), 0.25f);
    always->update(Transform(), 0.25f);
    EXPECT_FALSE(once->getState() & EffectsEmitter::kEmitting) << "the duration has passed";
    EXPECT_TRUE(always->getState() & EffectsEmitter::kEmitting) << "continuous";
    once->resume();
    EXPECT_FALSE(once->getState() & EffectsEmitter::kEmitting) << "nothing left to resume";
    EXPECT_FALSE(once->isDone()) << "its particles still live";
    // 0.6 s is longer than the 0.5 s lifetime, so every remaining particle dies and the emitter is
    // done.
    once->update(Transform(), 0.6f);
    EXPECT_TRUE(once->isDone());
    always->stop();
    always->update(Transform(), 0.6f);
    EXPECT_TRUE(always->isDone());
    // Resuming a continuous emitter after stop starts it emitting again, unlike the spent brief
    // one.
    always->resume();
    EXPECT_TRUE(always->getState() & EffectsEmitter::kEmitting);
    delete once;
    delete always;
}

TEST_F(Particles, PositionsLieInsideEachShape) {
    std::vector<Emitter> shapes;
    // One emitter per shape, circle to box. Sizes 2, 3, 4 and inner radius 0.5 give round shapes
    // radii from 1 to 2.
    for (i8 shape = kEmitterCircle; shape <= kEmitterBox; ++shape) {
        Emitter e;
        e.shape = shape;
        e.perEmission = 50;
        e.size[0] = 2.0f;
        e.size[1] = 3.0f;
        e.size[2] = 4.0f;
        e.innerRadius = 0.5f;
        e.radialSpeed = 1.0f;
        shapes.push_back(e);
    }
    loadEmitters(shapes, LongLived());
    Transform at;
    at.setTranslation(Vector3(10, 0, 0));
    // The switch below compares s + 1 with the shape constants, so it relies on circle to box
    // being numbered 1 to 4.
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s + 1);
        EffectsEmitter* e = EffectsEmitter::CreateFromResource(set, s);
        // emit places perEmission particles at once around the given transform, whether or not the
        // emitter was drawn.
        e->emit(at);
        ParticleSystem* system = e->getParticleSystem();
        ASSERT_EQ(system->getLiveCount(), 50);
        for (int i = 0; i < 50; ++i) {
            const ParticleSystem::Particle& p = system->getParticle(i);
            // Positions are measured from the emitter's translation (10,0,0).
            const Vector3 q = p.position - at.translation;
            const f32 flat = std::sqrt(q.x * q.x + q.y * q.y);
            switch (s + 1) {
            case kEmitterCircle:
                EXPECT_EQ(q.z, 0.0f);
                EXPECT_GE(flat, 1.0f - 1e-5f);
                EXPECT_LE(flat, 2.0f + 1e-5f);
                break;
            case kEmitterSphere:
                EXPECT_GE(Vector3_Length(q), 1.0f - 1e-5f);
                EXPECT_LE(Vector3_Length(q), 2.0f + 1e-5f);
                break;
            case kEmitterCylinder:
                // Inside an ellipse with semi-axes 2 and 3, and within 2 of the centre along z.
                EXPECT_LE(q.x * q.x / 4.0f + q.y * q.y / 9.0f, 1.0f + 1e-5f);
                EXPECT_LE(std::fabs(q.z), 2.0f + 1e-5f);
                break;
            default:
                EXPECT_LE(std::fabs(q.x), 2.0f + 1e-5f);
                EXPECT_LE(std::fabs(q.y), 3.0f + 1e-5f);
                EXPECT_LE(std::fabs(q.z), 4.0f + 1e-5f);
                break;
            }
            // The radial speed points outwards: along the position for the round
            // shapes, along the signed axis of the largest random component for the box.
            if (s + 1 == kEmitterBox) {
                const Vector3& v = p.velocity;
                // An L1 length of exactly 1 means the whole speed lies on a single axis.
                EXPECT_NEAR(std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z), 1.0f, 1e-5f);
                EXPECT_GE(v.x * q.x + v.y * q.y + v.z * q.z, 0.0f);
            } else if (s + 1 != kEmitterCylinder) {
                EXPECT_NEAR(Vector3_Length(p.velocity), 1.0f, 1e-4f);
                EXPECT_GT(Vector3_Dot(p.velocity, q), 0.0f);
            }
        }
        delete e;
    }
}

TEST_F(Particles, ACircleEmissionSpreadsEvenlyFromACommonPhase) {
    Emitter e;
    // Four particles on a ring of radius 1, a quarter turn apart from a random starting phase.
    e.perEmission = 4;
    e.innerRadius = 1.0f;
    loadEmitters({e}, LongLived());
    EffectsEmitter* emitter = EffectsEmitter::CreateFromResource(set, 0);
    // Five rounds draw five different phases, each checked to lie in the first quarter turn.
    for (int round = 0; round < 5; ++round) {
        emitter->getParticleSystem()->reset();
        emitter->emit(Transform());
        ASSERT_EQ(emitter->getParticleSystem()->getLiveCount(), 4);
        const Vector3 first = emitter->getParticleSystem()->getParticle(0).position;
        f32 phase = std::atan2(first.y, first.x);
        EXPECT_GE(phase, -1e-5f);
        EXPECT_LE(phase, kTwoPi / 4.0f + 1e-5f) << "within the first quarter";
        for (int k = 1; k < 4; ++k) {
            const Vector3 p = emitter->getParticleSystem()->getParticle(k).position;
            EXPECT_NEAR(p.x, std::cos(phase + f32(k) * kTwoPi / 4.0f), 1e-4f);
            EXPECT_NEAR(p.y, std::sin(phase + f32(k) * kTwoPi / 4.0f), 1e-4f);
        }
    }
    delete emitter;
}

TEST_F(Particles, DegenerateEmittersNeitherHangNorCrash) {
    Emitter flood;
    // A huge rate with capacity 10 is expected to stop when the system fills rather than loop
    // toward 1e30 emissions.
    flood.rate = 1e30f;
    Emitter none = flood;
    none.perEmission = 0;
    Emitter idle = flood;
    // No system at all: getParticleSystem returns null, and calls on this emitter and its copy
    // must still succeed.
    idle.system = -1;
    loadEmitters({flood, none, idle}, LongLived(10));
    scene.beginScene(camera);
    for (int i = 0; i < 3; ++i) {
        EffectsEmitter* e = EffectsEmitter::CreateFromResource(set, i);
        e->draw();
        e->update(Transform(), 1.0f);
        e->update(Transform(), 1.0f);
        if (i == 0) {
            EXPECT_EQ(e->getParticleSystem()->getLiveCount(), 10) << "stops once the system is full";
        } else if (i == 1) {
            EXPECT_EQ(e->getParticleSystem()->getLiveCount(), 0) << "no particles per emission";
        }
        EffectsEmitter* twin = e->createDuplicate();
        EXPECT_EQ(twin->getParticleSystem() == nullptr, i == 2);
        if (i == 0) {
            EXPECT_EQ(twin->getParticleSystem()->getLiveCount(), 0) << "a copy's system starts empty";
        }
        // Emitting into and resetting the copy must also work when it has no system.
        twin->emit(Transform());
        twin->reset();
        delete twin;
        e->stop();
        if (i == 2) {
            // With no system there are no particles, so stopping makes the emitter done at once.
            EXPECT_TRUE(e->isDone());
        }
        delete e;
    }
}

// ---------------------------------------------------------------------------
// World effects

TEST_F(Particles, WorldEffectsPlaceTheirEmittersAndFinish) {
    Emitter e;
    e.rate = 10.0f;
    // Rate 10 for 0.5 s, with particles that live 0.25 s, so everything is gone by about 0.75 s.
    e.duration = 0.5f;
    System shortLived;
    shortLived.lifetime = 0.25f;
    loadEmitters({e, e}, shortLived);

    WorldEffect* effect = WorldEffect::CreateFromResource(set, 0);
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->getNumEmitters(), 2);
    effect->setWorldPosition(Vector3(1, 0, 0));
    Transform mount;
    mount.setTranslation(Vector3(0, 5, 0));
    effect->setMountTransform(mount);
    // The world position (1,0,0) plus the mount (0,5,0) gives (1,5,0).
    EXPECT_EQ(effect->getWorldTransform().translation, Vector3(1, 5, 0)) << "the part under the mount stays";
    mount.setTranslation(Vector3(0, -5, 0));
    // A new mount replaces the old one rather than adding to it: (1,0,0) + (0,-5,0).
    effect->setMountTransform(mount);
    EXPECT_EQ(effect->getWorldTransform().translation, Vector3(1, -5, 0));

    scene.beginScene(camera);
    effect->draw();
    effect->update(0.25f);
    // The update passes the effect's world transform down to each emitter.
    EXPECT_EQ(effect->getEmitterAt(1)->getWorldTransform().translation, Vector3(1, -5, 0));
    ASSERT_GT(effect->getEmitterAt(0)->getParticleSystem()->getLiveCount(), 0);
    const Vector3 emitted = effect->getEmitterAt(0)->getParticleSystem()->getParticle(0).position;
    EXPECT_LE(Vector3_Length(emitted - Vector3(1, -5, 0)), 1.0f + 1e-5f) << "emitted around the world position";
    EXPECT_FALSE(effect->isDone());
    // 1.25 s in all: emitting ends at 0.5 s, and the last particles die 0.25 s later.
    for (int i = 0; i < 4; ++i) effect->update(0.25f);
    EXPECT_TRUE(effect->isDone()) << "emitting over and every particle gone";
    effect->reset();
    EXPECT_FALSE(effect->isDone());
    effect->stop();
    // After stop, 0.5 s is longer than the 0.25 s lifetime, so nothing remains.
    effect->update(0.5f);
    EXPECT_TRUE(effect->isDone());
    delete effect;

    SetWriter empty;
    empty.worldEffects.push_back({"nothing", {}});
    // This second set is not held by the fixture, so it is released here.
    EffectsResource* bare = Load(empty.file());
    WorldEffect* none = WorldEffect::CreateFromResource(bare, 0);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isDone()) << "no emitters: done at once";
    delete none;
    bare->release();
}
