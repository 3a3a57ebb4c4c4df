// The device state cache: change bits, near-equality, locks, sources, lights
// and the sampler cache.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "RenderTestUtil.h"
#include "TestSupport.h"
#include "brisvel/render/RenderLight.h"

using namespace brisvel;

namespace {

// Each test gets a freshly constructed RenderDevice used as a state cache, inside a kernel begun
// in SetUp.
class StateCacheTest : public ::testing::Test {
protected:
    void SetUp() override { Kernel_Begin(KernelConfig()); }
    void TearDown() override { Kernel_End(); }
    RenderDevice cache;
};

// A default TransformMatrix with elements 12, 13 and 14 set to x, y and z.
TransformMatrix Translation(f32 x, f32 y, f32 z) {
    TransformMatrix m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// One row per setter: the change bits it must set and a call whose value differs from the device's
// starting state.
struct SetterCase {
    const char* name;
    u32 bits;
    std::function<void(RenderDevice&)> set;
};

}  // namespace

TEST_F(StateCacheTest, EverythingIsSentOnTheFirstFlush) {
    // All 32 change bits start set, so the first flush sends every state group.
    EXPECT_EQ(cache.changeMask, 0xFFFFFFFFu);
    EXPECT_EQ(cache.numLocalTransforms, 1);
    EXPECT_EQ(cache.faceCulling, 1);
    EXPECT_EQ(cache.colorWrite, 0xFu);
    EXPECT_TRUE(cache.depthWrite);
    EXPECT_FLOAT_EQ(cache.flatAmbient.r, 0.3f);
}

TEST_F(StateCacheTest, EachSetterMarksItsGroupOnceAndOnlyOnChange) {
    // Setting the world transform also marks the lights; winding and culling share one bit, and
    // the four material setters share another.
    const SetterCase cases[] = {
        {"world", kChangeWorld | kChangeLights, [](RenderDevice& d) { d.setWorldTransform(Translation(1, 2, 3)); }},
        {"local", kChangeLocal, [](RenderDevice& d) { d.setLocalTransform(Translation(4, 5, 6)); }},
        {"blend", kChangeBlend, [](RenderDevice& d) { d.setBlendMode(1); }},
        {"winding", kChangeCulling, [](RenderDevice& d) { d.setFaceWinding(1); }},
        {"culling", kChangeCulling, [](RenderDevice& d) { d.setFaceCulling(2); }},
        {"fill", kChangeFillMode, [](RenderDevice& d) { d.setFillMode(1); }},
        {"depth test", kChangeDepthTest, [](RenderDevice& d) { d.setDepthTest(2); }},
        {"depth write", kChangeDepthWrite, [](RenderDevice& d) { d.setDepthWrite(false); }},
        {"colour write", kChangeColorWrite, [](RenderDevice& d) { d.setColorWrite(3); }},
        {"alpha test", kChangeAlphaTest, [](RenderDevice& d) { d.setAlphaTest(5, 128); }},
        {"line width", kChangeLineWidth, [](RenderDevice& d) { d.setLineWidth(2.0f); }},
        {"depth bias", kChangeDepthBias, [](RenderDevice& d) { d.setDepthBias(1.0f, 0.5f); }},
        {"ambient", kChangeMaterial, [](RenderDevice& d) { d.setMaterialAmbient(0xFF102030); }},
        {"diffuse", kChangeMaterial, [](RenderDevice& d) { d.setMaterialDiffuse(0xFF102030); }},
        {"specular", kChangeMaterial, [](RenderDevice& d) { d.setMaterialSpecular(0xFF102030, 8.0f); }},
        {"alpha", kChangeMaterial, [](RenderDevice& d) { d.setMaterialAlpha(0.5f); }},
        {"light mask", kChangeLights, [](RenderDevice& d) { d.setLightMask(5); }},
        {"flat ambient", kChangeLights, [](RenderDevice& d) { d.setFlatAmbient({1, 0, 0, 1}); }},
        {"fog", kChangeFog, [](RenderDevice& d) { d.setFog(1); }},
        {"uv matrix", kChangeTexCoordMatrices, [](RenderDevice& d) { d.setTexCoordMatrixAt(1, Translation(1, 0, 0)); }},
        {"position scale", kChangeBuffers, [](RenderDevice& d) { d.setPositionScale(2.0f); }},
        {"uv scale", kChangeBuffers, [](RenderDevice& d) { d.setTexCoordScale(0, 2.0f); }},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The mask is cleared before each call so only that setter's bits are seen; the repeat
        // must set none because the value is already stored.
        cache.changeMask = 0;
        c.set(cache);
        EXPECT_EQ(cache.changeMask, c.bits);
        cache.changeMask = 0;
        c.set(cache);
        EXPECT_EQ(cache.changeMask, 0u) << "second identical set";
    }
}

TEST_F(StateCacheTest, NearlyEqualFloatsCountAsUnchanged) {
    cache.changeMask = 0;
    cache.setLineWidth(1.0000001f);  // within 4 units in the last place of 1.0
    cache.setMaterialAlpha(1.0f + 1e-7f);
    cache.setDepthBias(1e-7f, -1e-7f);  // below 2^-19 from 0
    EXPECT_EQ(cache.changeMask, 0u);
    // 1.001 lies far outside the tolerance, so only the line-width bit is set.
    cache.setLineWidth(1.001f);
    EXPECT_EQ(cache.changeMask, u32(kChangeLineWidth));
}

TEST_F(StateCacheTest, AlphaReferenceIsHeldToAByte) {
    // The reference is clamped to 0..255 before it is compared and stored: 300 stores 255 and -5
    // stores 0.
    cache.setAlphaTest(1, 300);
    EXPECT_EQ(cache.alphaReference, 255);
    cache.setAlphaTest(1, -5);
    EXPECT_EQ(cache.alphaReference, 0);
    cache.changeMask = 0;
    cache.setAlphaTest(1, -50);  // the same after clamping
    EXPECT_EQ(cache.changeMask, 0u);
}

TEST_F(StateCacheTest, FogRangeAndColourAreStoredSilentlyWhileFogIsOff) {
    cache.changeMask = 0;
    // While fog is off, range and colour are stored without setting a bit; once fog is on, a new
    // range sets kChangeFog.
    cache.setFogColor({1, 0.5f, 0, 1});
    cache.setFogRange(10, 20);
    EXPECT_EQ(cache.changeMask, 0u);
    EXPECT_FLOAT_EQ(cache.fogColor.g, 0.5f);
    EXPECT_FLOAT_EQ(cache.fogEnd, 20.0f);
    cache.setFog(1);
    cache.changeMask = 0;
    cache.setFogRange(10, 30);
    EXPECT_EQ(cache.changeMask, u32(kChangeFog));
}

TEST_F(StateCacheTest, LockedStatesIgnoreSettersUntilUnlocked) {
    // A lock stores its value and makes the matching setter ignore calls; unlocked states such as
    // the blend mode stay settable.
    cache.lockDepthTest(2);
    cache.setDepthTest(1);
    EXPECT_EQ(cache.depthTest, 2);
    cache.setBlendMode(3);  // not locked
    EXPECT_EQ(cache.blendMode, 3);

    cache.lockColorWrite(0);
    cache.setColorWrite(0xF);
    EXPECT_EQ(cache.colorWrite, 0u);
    // A second lock while locked stores nothing.
    cache.lockColorWrite(5);
    EXPECT_EQ(cache.colorWrite, 0u);

    cache.lockFaceCulling(2);
    cache.setFaceCulling(0);
    EXPECT_EQ(cache.faceCulling, 2);

    // Unlocking clears the lockMask bits only; the locked values stay until the next set.
    cache.unlockDepthTest();
    cache.unlockColorWrite();
    cache.unlockFaceCulling();
    EXPECT_EQ(cache.lockMask, 0u);
    EXPECT_EQ(cache.depthTest, 2) << "unlocking changes nothing else";
    cache.setDepthTest(1);
    cache.setColorWrite(0xF);
    cache.setFaceCulling(0);
    EXPECT_EQ(cache.depthTest, 1);
    EXPECT_EQ(cache.colorWrite, 0xFu);
    EXPECT_EQ(cache.faceCulling, 0);
}

TEST_F(StateCacheTest, ShaderHoldsItsResourceAndHonoursTheLock) {
    // Each new resource starts with one reference, dropped by the releases at the end.
    ShaderResource* a = new ShaderResource;
    ShaderResource* b = new ShaderResource;
    ShaderVariant* va = new ShaderVariant;
    ShaderVariant* vb = new ShaderVariant;
    va->shader = a;
    vb->shader = b;
    a->addVariant(va);
    b->addVariant(vb);

    cache.changeMask = 0;
    // The pending shader holds a reference on its resource: a goes from 1 to 2.
    cache.setShader(va);
    EXPECT_EQ(cache.changeMask, u32(kChangeShader));
    EXPECT_EQ(a->getReferenceCount(), 2);
    // lockShader replaces the pending va even though it was already set.
    cache.lockShader(vb);
    EXPECT_EQ(cache.pendingShader, vb);
    EXPECT_EQ(a->getReferenceCount(), 1) << "the replaced pending shader is given back";
    cache.setShader(va);
    EXPECT_EQ(cache.pendingShader, vb) << "locked";
    cache.unlockShader();
    cache.setShader(va);
    EXPECT_EQ(cache.pendingShader, va);

    // clearResources drops every held reference and leaves no current shader.
    cache.clearResources();
    EXPECT_EQ(a->getReferenceCount(), 1);
    EXPECT_EQ(b->getReferenceCount(), 1);
    EXPECT_EQ(cache.getCurrentShader(), nullptr);
    a->release();
    b->release();
}

TEST_F(StateCacheTest, VertexAndIndexSourcesSwitchOnlyWhenTheyChange) {
    static const u8 bytes[64] = {};
    cache.changeMask = 0;
    cache.setVertexData(bytes, 64);
    EXPECT_EQ(cache.changeMask, u32(kChangeBuffers));
    cache.changeMask = 0;
    cache.setVertexData(bytes, 32);  // same pointer, memory source: unchanged
    EXPECT_EQ(cache.changeMask, 0u);
    // The index source is compared separately and also marks kChangeBuffers.
    cache.setIndexData(bytes + 8, 12);
    EXPECT_EQ(cache.changeMask, u32(kChangeBuffers));
    EXPECT_FALSE(cache.vertexSourceIsBuffer);
    EXPECT_FALSE(cache.indexSourceIsBuffer);
    EXPECT_EQ(cache.indexData, bytes + 8);
}

TEST_F(StateCacheTest, LocalTransformPaletteRefusesMoreThanFortyEight) {
    std::vector<TransformMatrix> many(60);
    for (int i = 0; i < 60; ++i) many[size_t(i)] = Translation(f32(i), 0, 0);
    cache.changeMask = 0;
    // 49 is above the 48-matrix limit, so the call is ignored: the count stays 1 and nothing is
    // marked. A count of 0 is ignored likewise.
    cache.setLocalTransforms(many.data(), 49);
    EXPECT_EQ(cache.numLocalTransforms, 1);
    EXPECT_EQ(cache.changeMask, 0u);
    cache.setLocalTransforms(many.data(), 0);
    EXPECT_EQ(cache.changeMask, 0u);

    cache.setLocalTransforms(many.data(), 48);
    EXPECT_EQ(cache.numLocalTransforms, 48);
    EXPECT_FLOAT_EQ(cache.localTransforms[47].m[12], 47.0f);
    EXPECT_EQ(cache.changeMask, u32(kChangeLocal));
    // setLocalTransform goes back to one matrix.
    cache.setLocalTransform(Translation(0, 0, 0));
    // After a 48-matrix palette, setLocalTransform brings the count back to 1.
    EXPECT_EQ(cache.numLocalTransforms, 1);
}

TEST_F(StateCacheTest, DarkLightsAreIgnoredAndShadowedDirectionalLightsLead) {
    RenderStats stats = {};
    // addLight updates statistics through the global gRenderStats, so the test points it at a
    // local struct and resets it to null before that struct goes out of scope.
    gRenderStats = &stats;
    PointLight dark(Vector3(0, 0, 0), 10);
    dark.setIntensity(0.0f);
    cache.changeMask = 0;
    // With intensity 0 the light is not stored and marks nothing.
    cache.addLight(&dark);
    EXPECT_EQ(cache.pointLights.count, 0);
    EXPECT_EQ(cache.changeMask, 0u);

    DirectionalLight d1(Vector3(0, 0, 1)), d2(Vector3(1, 0, 0)), shadowed(Vector3(0, 1, 0));
    shadowed.shadowed = true;
    cache.addLight(&d1);
    cache.addLight(&d2);
    cache.addLight(&shadowed);
    ASSERT_EQ(cache.directionalLights.count, 3);
    // The shadowed light was added last but sits at index 0, which pushes d1 to index 1.
    EXPECT_EQ(cache.directionalLights[0], &shadowed);
    EXPECT_EQ(cache.directionalLights[1], &d1);
    EXPECT_EQ(stats.maxDirectionalLights, 3u);
    EXPECT_EQ(cache.changeMask, u32(kChangeLights));

    cache.clearLights();
    EXPECT_EQ(cache.directionalLights.count, 0);
    EXPECT_EQ(stats.maxDirectionalLights, 3u) << "the largest count of the frame stays";
    gRenderStats = nullptr;
}

TEST_F(StateCacheTest, SamplerQueuesChangesAndReplaysOnInvalidate) {
    TextureResource* t1 = new TextureResource;
    TextureResource* t2 = new TextureResource;
    {
        Sampler s;
        // setTexture makes t1 pending, takes a reference (count 2) and sets bit 0 of state.
        s.setTexture(t1);
        EXPECT_EQ(s.pending, t1);
        EXPECT_EQ(s.state & 1, 1);
        EXPECT_EQ(t1->getReferenceCount(), 2);
        EXPECT_TRUE(s.isUsingTexture(t1));

        // As the flush does: the pending texture becomes the applied one.
        s.applied = s.pending;
        s.pending = nullptr;
        s.state = 0;
        // Setting the texture already applied queues nothing.
        s.setTexture(t1);  // same as applied
        EXPECT_EQ(s.state, 0);

        s.lockTexture(t2);
        s.setTexture(t1);
        EXPECT_EQ(s.pending, t2) << "locked";
        s.unlockTexture();

        Sampler empty;
        empty.invalidateState();
        // With nothing applied, invalidateState sets state to -2.
        EXPECT_EQ(empty.state, -2) << "nothing bound";
        // These lines swap references by hand: applied keeps t1 with one reference, and the locked
        // pending t2 is released, leaving no pending texture.
        s.applied->release();
        s.applied = t1;
        t1->addReference();
        s.pending->release();
        s.pending = nullptr;
        // With a texture applied, invalidateState sets state to -1 and queues that texture again.
        s.invalidateState();
        EXPECT_EQ(s.state, -1);
        EXPECT_EQ(s.pending, t1) << "the applied texture is sent again";
    }
    // Once both samplers are destroyed, each texture keeps only the reference its creation gave
    // it.
    EXPECT_EQ(t1->getReferenceCount(), 1);
    EXPECT_EQ(t2->getReferenceCount(), 1);
    t1->release();
    t2->release();
}
