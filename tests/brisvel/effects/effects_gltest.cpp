// A world effect drawn on OpenGL: an effects set written here, whose material
// is the generated texture shader with the generated white texture, bursts a
// ring of red particles around the effect's world position; the frame is read
// back where each particle lands and where none does.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "EffectsFile.h"
#include "GlTestSupport.h"
#include "TestSupport.h"
#include "brisvel/effects/EffectsEmitter.h"
#include "brisvel/effects/EffectsResource.h"
#include "brisvel/effects/ParticleSystem.h"
#include "brisvel/render/RenderMemoryManager.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/util/Random.h"

using namespace brisvel;

namespace {

const int kW = 160, kH = 120;
// Masked pixels read red in the top byte and blue in the bottom, so the 0.25-blue clear reads 0x3F
// and a red particle reads 0xFF0000.
const u32 kClear = 0x00003F;  // 0.25 of 255

// A ring of eight red particles of half-extent 0.3 at radius 2, burst at the start.
std::vector<u8> RingSet() {
    effectsfile::SetWriter w;
    // The texture is the file set as the render module's null texture in SetUp.
    effectsfile::MaterialSpec material{"texture.qzshader", "Textures/null.qztex"};
    material.blendMode = 0;
    w.materials.push_back(material);
    effectsfile::System red;
    red.name = "red";
    red.capacity = 16;
    // A lifetime of 100 keeps the burst alive through the first frame; update(200) later ages
    // every particle out.
    red.lifetime = 100.0f;
    red.startSizeX = red.endSizeX = red.startSizeY = red.endSizeY = 0.3f;
    red.paths = {{0xFFFF0000u, 0xFFFF0000u}};
    w.systems.push_back(red);
    effectsfile::Emitter ring;
    ring.shape = kEmitterCircle;
    ring.perEmission = 8;
    // With a burst and a rate of 0, only the burst emits: 8 particles at once.
    ring.flags = kEmitterBurst;
    ring.rate = 0.0f;
    // The test expects every particle exactly 2 from the effect's position, the size[0] value,
    // even though innerRadius and radius are set otherwise.
    ring.size[0] = 2.0f;
    ring.innerRadius = 1.0f;
    ring.radius = 3.0f;
    w.emitters.push_back(ring);
    w.worldEffects.push_back({"ring", {0}});
    return w.file();
}

class EffectsGL : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // Without a GL window the test is skipped rather than failed.
        if (!gl.open("effects test", kW, kH, &why)) GTEST_SKIP() << why;
        RenderConfig config;
        config.nullTextureFile = "Textures/null.qztex";
        gl.startRenderModule(config, 1 << 20);
        Effects_Begin();
    }
    void TearDown() override {
        if (set) set->release();
        // Effects_End runs only when a device exists, because SetUp can skip before any module
        // started.
        if (gl.device) Effects_End();
        gl.close();
    }

    // Draws one frame of the effect and reads the back buffer before endFrame. The scene's
    // projection stays set afterwards, so At() can project points with it.
    std::vector<u32> Frame(WorldEffect* effect) {
        RenderDeviceWinDX9* device = gl.device;
        EXPECT_TRUE(device->beginFrame());
        gl.memory->beginFrame();
        device->setRenderTarget(0, device->getDisplay()->getRenderTarget());
        device->setDepthStencil(device->getDisplay()->getDepthStencilTarget());
        device->setViewport(0, 0, kW, kH);
        device->setClearColor({0.0f, 0.0f, 0.25f, 1.0f});
        device->clear(kRenderLayerColor | kRenderLayerDepth);
        ProjectionMatrix projection;
        projection.setPerspective(1.0f, f32(kW) / f32(kH), 0.5f, 50.0f);
        scene.setProjection(projection);
        camera.setTranslation(Vector3(0, 0, -10));
        scene.beginScene(camera);
        effect->draw();
        scene.endScene();
        std::vector<u32> pixels = gl.read(device->getDisplay()->getRenderTarget()->getSurface(), kW, kH);
        device->endFrame();
        gl.memory->endFrame();
        scene.beginScene(camera);  // lets go of the queued meshes
        gRenderScene = nullptr;
        return pixels;
    }

    // Projects a world point through the same scene and returns its masked pixel. An off-screen
    // point fails the test and returns 0, which matches neither colour.
    u32 At(const std::vector<u32>& p, const Vector3& world) {
        Vector2 screen;
        EXPECT_TRUE(scene.worldToScreen(&screen, world));
        int x = int(screen.x), y = int(screen.y);
        EXPECT_TRUE(x >= 0 && x < kW && y >= 0 && y < kH) << x << "," << y;
        if (x < 0 || x >= kW || y < 0 || y >= kH) return 0;
        // Pixels are row-major, kW per row.
        return p[size_t(y) * kW + size_t(x)] & 0xFFFFFF;
    }

    testsupport::GLRenderDevice gl;
    RenderScene scene;
    TransformMatrix camera;
    EffectsResource* set = nullptr;
};

}  // namespace

TEST_F(EffectsGL, AWorldEffectDrawsItsParticlesWhereTheyAre) {
    std::vector<u8> bytes = RingSet();
    {
        // The dynamic id lives only for this block, the same span as the creation call.
        AutoResourceID owner("ring.qzefx", kResourceTypeEffects, AutoResourceID::kDynamic);
        set = EffectsResource::CreateFromData(reinterpret_cast<const EffectsSetData*>(bytes.data()), bytes.data(),
                                              u32(bytes.size()));
    }
    ASSERT_NE(set, nullptr);
    // Loads the shader and texture the material names; the set is not ready to draw until they
    // are.
    Resource_Sync();
    ASSERT_TRUE(set->areAllDependenciesLoaded());

    // A fixed seed makes the burst's particle placement repeat from run to run.
    brisvel::srand(99);
    WorldEffect* effect = WorldEffect::CreateFromResource(set, set->getWorldEffectIndexWithName("ring"));
    ASSERT_NE(effect, nullptr);
    effect->setWorldPosition(Vector3(1, 0.5f, 0));
    effect->update(0.01f);  // the burst
    ParticleSystem* system = effect->getEmitterAt(0)->getParticleSystem();
    ASSERT_EQ(system->getLiveCount(), 8);

    std::vector<u32> pixels = Frame(effect);
    testsupport::SaveScreenshot("effects", "effects_ring.png", pixels, kW, kH);
    for (int i = 0; i < system->getLiveCount(); ++i) {
        const Vector3 p = system->getParticle(i).position;
        // Each particle must lie at distance 2 from the world position, within 1e-4.
        EXPECT_NEAR(Vector3_Length(p - Vector3(1, 0.5f, 0)), 2.0f, 1e-4f);
        EXPECT_EQ(At(pixels, p), 0xFF0000u) << "particle " << i;
    }
    // Inside the ring, outside it and at the corners: the clear colour.
    EXPECT_EQ(At(pixels, Vector3(1, 0.5f, 0)), kClear);
    EXPECT_EQ(At(pixels, Vector3(1, 3.5f, 0)), kClear);
    EXPECT_EQ(At(pixels, Vector3(-2.5f, 0.5f, 0)), kClear);
    // Pixel 0 and the last pixel are opposite corners of the frame.
    EXPECT_EQ(pixels[0] & 0xFFFFFF, kClear);
    EXPECT_EQ(pixels[size_t(kW) * kH - 1] & 0xFFFFFF, kClear);
    int red = 0;
    for (u32 c : pixels) red += (c & 0xFFFFFF) == 0xFF0000u;
    // With eight quads, more than 20 red pixels each on average is required, and fewer than 120
    // each on average.
    EXPECT_GT(red, 8 * 20) << "eight quads of several pixels each";
    EXPECT_LT(red, 8 * 120);

    // Stopped and aged out, the effect is done and draws nothing.
    effect->stop();
    // 200 is past the 100 lifetime, so every particle expires.
    effect->update(200.0f);
    EXPECT_TRUE(effect->isDone());
    std::vector<u32> empty = Frame(effect);
    for (u32 c : empty) ASSERT_EQ(c & 0xFFFFFF, kClear);
    delete effect;
}
