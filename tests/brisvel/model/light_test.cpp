// Lights: their direction, the shadow-light list through shadowing, copies and
// duplicates, and the shadow pass.
#include <gtest/gtest.h>

#include <cmath>

#include "ModelTestUtil.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderLight.h"
#include "brisvel/model/RenderModel.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/render/Texture.h"

using namespace brisvel;

namespace {

// Compares by the length of the difference, to absorb the rounding from normalising and rotating.
bool Near(const Vector3& a, const Vector3& b) { return Vector3_Length(a - b) < 1e-5f; }

// Exposes the shadow pass's view of a light.
template <class Light>
struct ShadowProbe : Light {
    using Light::Light;
    using RenderLight::getShadowView;
};

// Linear scan of the global shadow-light list by pointer.
bool InList(const RenderLight* light) {
    for (int i = 0; i < Render_GetNumShadowLights(); ++i)
        if (Render_GetShadowLightAt(i) == light) return true;
    return false;
}

}  // namespace

TEST(LightTest, DirectionFollowsTheTransform) {
    // Built from a position, a point light has the identity orientation, so its direction is +z;
    // white diffuse, all mask bits set and a map width of 512 are its starting values.
    PointLight point(Vector3(1, 2, 3), 5);
    EXPECT_EQ(point.getType(), kLightPoint);
    EXPECT_EQ(point.getDirection(), Vector3(0, 0, 1));
    EXPECT_EQ(point.getPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(point.diffuse, Vector3(1, 1, 1));
    EXPECT_EQ(point.mask, 0xFFFFFFFFu);
    EXPECT_EQ(point.shadowMapWidth, 512);
    EXPECT_EQ(point.getShadowMap(), nullptr);

    Transform quarter;
    const f32 h = std::sqrt(0.5f);
    // Worked: a quarter turn about x takes +z to (0, -sin 90°, cos 90°) = (0, -1, 0).
    quarter.orientation = Quaternion(h, 0, 0, h);  // a quarter turn about x
    point.setTransform(quarter);
    EXPECT_TRUE(Near(point.getDirection(), Vector3(0, -1, 0)));
    // setPosition changes only the transform's translation.
    point.setPosition(Vector3(7, 7, 7));
    EXPECT_TRUE(Near(point.getDirection(), Vector3(0, -1, 0))) << "moving keeps the direction";
    EXPECT_EQ(point.getPosition(), Vector3(7, 7, 7));

    // The given vector is normalised: (0, 0, -3) becomes (0, 0, -1).
    DirectionalLight sun(Vector3(0, 0, -3));
    EXPECT_EQ(sun.getType(), kLightDirectional);
    EXPECT_TRUE(Near(sun.getDirection(), Vector3(0, 0, -1)));
    sun.setDirection(Vector3(1, 0, 0));
    EXPECT_TRUE(Near(sun.getDirection(), Vector3(1, 0, 0)));
}

TEST(LightTest, ShadowedLightsAreListedWhileShadowedAndAlive) {
    // Counts are compared with the size found here rather than with zero.
    int before = Render_GetNumShadowLights();
    SpotLight* spot = new SpotLight(Transform(), 10, 2);
    spot->setFalloffRadius(0.5f);
    spot->setShadowed(true);
    spot->setShadowed(true);
    EXPECT_EQ(Render_GetNumShadowLights(), before + 1) << "once only";
    EXPECT_TRUE(InList(spot));

    // The duplicate is a new heap light of the same type, deleted below. It takes the shadowed
    // flag and so joins the list itself. It has no shadow map, while the falloff radius and length
    // are copied.
    RenderLight* twin = spot->createDuplicate();
    EXPECT_EQ(twin->getType(), kLightSpot);
    EXPECT_TRUE(twin->isShadowed());
    EXPECT_TRUE(InList(twin)) << "a shadowed duplicate is listed itself";
    EXPECT_EQ(twin->getShadowMap(), nullptr);
    EXPECT_EQ(static_cast<SpotLight*>(twin)->falloffRadius, 0.5f);
    EXPECT_EQ(static_cast<SpotLight*>(twin)->length, 10.0f);

    // Copying an unshadowed light takes it off the list; the type stays.
    DirectionalLight plain(Vector3(0, 1, 0));
    plain.setIntensity(3);
    plain.setMask(4);
    plain.setShadowMapSize(256, 128);
    // copy takes settings from a light of another type: intensity, mask, map size, transform and
    // the unshadowed state, which removes the twin from the list, while its own type stays spot.
    twin->copy(plain);
    EXPECT_FALSE(twin->isShadowed());
    EXPECT_FALSE(InList(twin));
    EXPECT_EQ(twin->getType(), kLightSpot);
    EXPECT_EQ(twin->intensity, 3.0f);
    EXPECT_EQ(twin->mask, 4u);
    EXPECT_EQ(twin->shadowMapWidth, 256);
    EXPECT_TRUE(Near(twin->getDirection(), Vector3(0, 1, 0))) << "the direction comes with the transform";
    delete twin;

    // Deleting the shadowed spot brings the count back down; a point light shadowed and then
    // unshadowed leaves the count as it was.
    delete spot;
    EXPECT_EQ(Render_GetNumShadowLights(), before) << "a destroyed light leaves the list";
    PointLight point(Vector3(), 1);
    point.setShadowed(true);
    point.setShadowed(false);
    EXPECT_EQ(Render_GetNumShadowLights(), before);
}

TEST(LightTest, ADirectionalShadowViewFramesTheBox) {
    ShadowProbe<DirectionalLight> sun(Vector3(0, 0, 1));
    TransformMatrix camera;
    ProjectionMatrix projection;
    // Worked: with light along +z and box (-1, -2, -3)-(1, 2, 3), the camera sits at the centre's
    // x and y and at z = -3 - 1 = -4, with the world's axes. The orthographic bounds are the box's
    // half sizes 1 and 2. Near is the one unit of gap, and far is 1 + 6, the gap plus the box
    // depth.
    sun.getShadowView(&camera, &projection, Box(Vector3(-1, -2, -3), Vector3(1, 2, 3)));
    EXPECT_TRUE(Near(camera.getTranslation(), Vector3(0, 0, -4))) << "one unit before the box along the light";
    EXPECT_TRUE(Near(Vector3(camera.m[0], camera.m[1], camera.m[2]), Vector3(1, 0, 0)));
    EXPECT_TRUE(Near(Vector3(camera.m[4], camera.m[5], camera.m[6]), Vector3(0, 1, 0)));
    EXPECT_TRUE(Near(Vector3(camera.m[8], camera.m[9], camera.m[10]), Vector3(0, 0, 1)));
    EXPECT_EQ(projection.left, -1.0f);
    EXPECT_EQ(projection.right, 1.0f);
    EXPECT_EQ(projection.top, 2.0f);
    EXPECT_EQ(projection.bottom, -2.0f);
    EXPECT_EQ(projection.near, 1.0f);
    EXPECT_EQ(projection.far, 7.0f);

    // A light along x takes z as its helper axis; an off-centre box moves the camera sideways.
    ShadowProbe<DirectionalLight> side(Vector3(1, 0, 0));
    // Worked: box (0, 0, 0)-(2, 2, 2) seen along +x puts the camera at the centre's y and z, 1,
    // and at x = 0 - 1 = -1; far = 1 + 2 = 3.
    side.getShadowView(&camera, &projection, Box(Vector3(0, 0, 0), Vector3(2, 2, 2)));
    EXPECT_TRUE(Near(camera.getTranslation(), Vector3(-1, 1, 1)));
    EXPECT_EQ(projection.far, 3.0f);

    ShadowProbe<PointLight> lamp(Vector3(3, 4, 5), 2);
    // A point light's camera sits at the light's own position; this case passes an empty box.
    lamp.getShadowView(&camera, &projection, Box());
    EXPECT_EQ(camera.getTranslation(), Vector3(3, 4, 5));
    EXPECT_EQ(projection.fieldOfView, 0.5f);
    EXPECT_FLOAT_EQ(projection.near, 0.1f);
    EXPECT_EQ(projection.far, 10.0f);
}

// ---------------------------------------------------------------------------
// The shadow pass on the recording device

namespace {

// Reaches the device's capability bits (to take the null target away).
struct CapsAccess : RenderDeviceWinDX9 {
    // &CapsAccess::caps names a member declared in the base, so by C++ rules its type is a pointer
    // to a RenderDeviceDX9 member, which a test can apply to the device with ->*.
    static u32 RenderDeviceDX9::*Member() { return &CapsAccess::caps; }
};

// The fixture makes the standard shader the shadow-map shader and builds a model from the test
// model with the fixture's material on both sections, so both sections cast.
class ShadowPass : public modeltest::ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        gShadowMapShader = shader;
        resource = Load(modeltest::BuildTestModel().bytes);
        caster = RenderModel::CreateFromResource(resource);
        for (int i = 0; i < caster->getNumSections(); ++i) caster->getSectionAt(i)->setMaterial(material);
    }
    void TearDown() override {
        // The model is deleted before its resource is released, and the shadow targets are
        // destroyed before the shader global is cleared.
        delete caster;
        resource->release();
        Render_DestroyShadowTargets();
        gShadowMapShader = nullptr;
        ModelFixture::TearDown();
    }

    // p x m with the projective divide.
    static Vector3 Project(const Matrix& m, const Vector3& p) {
        f32 v[4];
        // Row vector times row-major matrix: column c sums x, y and z times rows 0 to 2, plus row
        // 3's m[12 + c]; x, y and z are then divided by w.
        for (int c = 0; c < 4; ++c) v[c] = p.x * m.m[c] + p.y * m.m[4 + c] + p.z * m.m[8 + c] + m.m[12 + c];
        return Vector3(v[0] / v[3], v[1] / v[3], v[2] / v[3]);
    }

    bool Created(const char* text) {
        // Searches the recorded lines that calls("Create") returns for the text.
        for (const std::string& line : calls("Create"))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    ModelResource* resource = nullptr;
    RenderModel* caster = nullptr;
};

}  // namespace

TEST_F(ShadowPass, CastersAreDrawnFromTheLightAndTheDepthBecomesTheShadowMap) {
    DirectionalLight sun(Vector3(0, 0, 1));
    sun.setShadowed(true);
    sun.setShadowMapSize(256, 128);
    RenderScene mainScene;
    // A main scene is current and the viewport is 640 by 360 before the pass, so the end of the
    // pass can be checked against them.
    mainScene.beginScene(gIdentityMatrix);
    device->setViewport(0, 0, 640, 360);
    RenderTarget* mainColor = device->getRenderTargetAt(0);
    DepthStencilTarget* mainDepth = device->getDepthStencil();
    mark();

    const Box box(Vector3(-3, -3, -3), Vector3(3, 3, 3));
    // Beginning the pass makes the shadow scene current, sets a 256 by 128 viewport from the map
    // size, turns colour writes off with culling 2 and locks both states so that scene materials
    // cannot change them.
    ASSERT_TRUE(sun.beginShadowScene(box));
    RenderScene* shadow = Render_GetShadowScene();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(gRenderScene, shadow);
    EXPECT_EQ(shadow->getLockedShader(), shader) << "everything draws with the shadow-map shader";
    EXPECT_EQ(shadow->getDrawList(2)->getSceneMask(), 0u) << "blended geometry casts no shadow";
    EXPECT_EQ(shadow->getDrawList(0)->getSceneMask(), 0xFFFFFFFFu);
    EXPECT_EQ(device->viewportWidth, 256.0f);
    EXPECT_EQ(device->viewportHeight, 128.0f);
    EXPECT_EQ(device->colorWrite, 0u);
    EXPECT_EQ(device->faceCulling, 2);
    EXPECT_EQ(device->lockMask & (kChangeColorWrite | kChangeCulling), kChangeColorWrite | kChangeCulling);
    // The device has null targets: the colour target is a bare surface of that format.
    RenderTargetDX9* color = static_cast<RenderTargetDX9*>(device->getRenderTargetAt(0));
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->getFormat(), 29);
    EXPECT_EQ(color->getTexture(), nullptr);
    DepthStencilTargetDX9* depth = static_cast<DepthStencilTargetDX9*>(device->getDepthStencil());
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->getFormat(), 23);
    EXPECT_EQ(depth->getWidth(), 256);
    EXPECT_FALSE(Created("CreateTexture(256x128, 1, RENDERTARGET, NULL")) << "no texture of the null format";
    EXPECT_FALSE(calls("Clear(").empty());

    // The shadow matrix takes the box's centre to the middle of the map.
    Vector3 centre = Project(sun.getShadowMatrix(), Vector3(0, 0, 0));
    EXPECT_NEAR(centre.x, 0.5f + 0.5f / 256, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f + 0.5f / 128, 1e-5f);
    Vector3 corner = Project(sun.getShadowMatrix(), Vector3(-3, 3, 0));
    EXPECT_NEAR(corner.x, 0.0f + 0.5f / 256, 1e-5f);
    EXPECT_NEAR(corner.y, 0.0f + 0.5f / 128, 1e-5f) << "the top of the box is row 0";

    // Casters go into the shadow scene; a second pass cannot start meanwhile.
    caster->draw(gIdentityMatrix);
    EXPECT_EQ(shadow->getDrawList(0)->getNumEntries(), 2);
    PointLight other(Vector3(), 1);
    EXPECT_FALSE(other.beginShadowScene(box));
    mark();
    // Ending the pass draws the casters, makes the earlier scene current again, unlocks the two
    // states, restores the targets and viewport, and keeps the depth texture as the sun's shadow
    // map.
    sun.endShadowScene();
    EXPECT_FALSE(calls("DrawIndexedPrimitive(").empty()) << "the casters were drawn";
    EXPECT_EQ(Render_GetShadowScene(), nullptr);
    EXPECT_EQ(gRenderScene, &mainScene) << "the scene current before the pass is current again";
    EXPECT_EQ(device->lockMask & (kChangeColorWrite | kChangeCulling), 0u);
    ASSERT_NE(sun.getShadowMap(), nullptr);
    EXPECT_EQ(sun.getShadowMap(), depth->getTexture());
    EXPECT_EQ(sun.getShadowMap()->getResource()->getFormat(), 23);
    // The main scene draws where it drew before the pass.
    EXPECT_EQ(device->getRenderTargetAt(0), mainColor);
    EXPECT_EQ(device->getDepthStencil(), mainDepth);
    EXPECT_EQ(device->viewportWidth, 640.0f);
    EXPECT_EQ(device->viewportHeight, 360.0f);

    // The next pass drops the old map first; a light that goes off keeps none.
    EXPECT_TRUE(sun.beginShadowScene(box));
    EXPECT_EQ(sun.getShadowMap(), nullptr);
    // The second end yields a new map; the later end after setShadowed(false) has no pass to end.
    sun.endShadowScene();
    EXPECT_NE(sun.getShadowMap(), nullptr);
    sun.setShadowed(false);
    EXPECT_EQ(sun.getShadowMap(), nullptr);
    sun.endShadowScene();  // no pass: nothing happens

    // A light that goes away in the middle of its pass gives the device back too.
    {
        // The lamp's destructor runs while its pass is still begun and ends that pass, so the
        // checks below find the main scene, targets and viewport back.
        PointLight lamp(Vector3(0, 0, -5), 10);
        lamp.setShadowed(true);
        ASSERT_TRUE(lamp.beginShadowScene(box));
        EXPECT_NE(device->getDepthStencil(), mainDepth);
    }
    EXPECT_EQ(Render_GetShadowScene(), nullptr);
    EXPECT_EQ(gRenderScene, &mainScene);
    EXPECT_EQ(device->getRenderTargetAt(0), mainColor);
    EXPECT_EQ(device->getDepthStencil(), mainDepth);
    EXPECT_EQ(device->viewportWidth, 640.0f);
    mainScene.endScene();
}

TEST_F(ShadowPass, NoShadowMapWithoutATargetTheDeviceAccepts) {
    PointLight lamp(Vector3(0, 0, -5), 10);
    lamp.setShadowed(true);
    // With the null-target capability bit cleared and the three colour formats refused, no colour
    // target can be made.
    device->*CapsAccess::Member() &= ~u32(kDeviceCapsNullTarget);
    // Neither L8 nor R5G6B5, and no X8R8G8B8 texture can be made either.
    driver->unsupportedFormats = {gpu::kFormatL8, gpu::kFormatR5G6B5, gpu::kFormatX8R8G8B8};
    device->setViewport(0, 0, 640, 480);
    mark();
    // A failed begin makes nothing current and clears nothing, so the checks below find the device
    // as it was.
    EXPECT_FALSE(lamp.beginShadowScene(Box(Vector3(-1, -1, -1), Vector3(1, 1, 1))));
    EXPECT_EQ(Render_GetShadowScene(), nullptr);
    EXPECT_EQ(gRenderScene, nullptr);
    EXPECT_EQ(lamp.getShadowMap(), nullptr);
    EXPECT_EQ(device->viewportWidth, 640.0f) << "the device is left as it was";
    EXPECT_EQ(device->lockMask & (kChangeColorWrite | kChangeCulling), 0u);
    EXPECT_FALSE(Created("NULL")) << "nothing of the null format is made";
    EXPECT_TRUE(calls("Clear(").empty());

    // With colour targets possible again, a depth format the device refuses stops the pass too.
    driver->unsupportedFormats = {gpu::kFormatD16};
    EXPECT_FALSE(lamp.beginShadowScene(Box(Vector3(-1, -1, -1), Vector3(1, 1, 1))));
    EXPECT_EQ(lamp.getShadowMap(), nullptr);
    // With no format refused, the same lamp's pass begins, and ending it leaves a shadow map.
    driver->unsupportedFormats.clear();
    EXPECT_TRUE(lamp.beginShadowScene(Box(Vector3(-1, -1, -1), Vector3(1, 1, 1))));
    lamp.endShadowScene();
    EXPECT_NE(lamp.getShadowMap(), nullptr);
}
