// A model drawn lit by a point light on OpenGL: a model file written here, whose
// material names a shader file that lights it from the scene's point lights, is
// loaded through the resource system, placed in a render model and drawn
// rigidly and skinned through the engine's device; the frame is read back pixel
// by pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "LitModel.h"
#include "ModelTestUtil.h"
#include "TestSupport.h"
#include "brisvel/render/shader_file.h"
#include "brisvel/resource/ResourceTestData.h"
#include "brisvel/model/RenderModel.h"
#include "brisvel/render/RenderLight.h"
#include "brisvel/render/RenderMemoryManager.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"

using namespace brisvel;
using namespace modeltest;

namespace {

const int kW = 160, kH = 120;

class LitModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.start("model test", kW, kH)) << SDL_GetError();
        // The data folder: the lit shader and the model file.
        resourcetest::TocDir root;
        root.files = {"lit.qzshader", "quads.qzmodel"};
        std::string folder = resourcetest::MakeDataFolder("litmodel", root);
        std::vector<u8> shaderFile = LitShaderFile();
        testsupport::WriteFile(folder + "/lit.qzshader", std::string(shaderFile.begin(), shaderFile.end()));
        std::vector<u8> bytes = BuildQuads();
        testsupport::WriteFile(folder + "/quads.qzmodel", std::string(bytes.begin(), bytes.end()));
        ResourceConfig config;
        std::strcpy(config.baseDirectory, folder.c_str());
        Resource_Begin(config);
        const char* shaders[] = {"qzshader"};
        Resource_RegisterType(kResourceTypeShader, ShaderResource::CreateEmpty, shaders, 1);
        const char* models[] = {"qzmodel"};
        Resource_RegisterType(kResourceTypeModel, ModelResource::CreateEmpty, models, 1);
        Resource* loaded = Resource_LoadFromFile("quads.qzmodel");
        ASSERT_NE(loaded, nullptr);
        ASSERT_TRUE(loaded->isLoaded());
        resource = static_cast<ModelResource*>(loaded);
        ASSERT_EQ(resource->getNumMaterials(), 1);
        ASSERT_NE(resource->getMaterialAt(0), nullptr);
        model = RenderModel::CreateFromResource(resource);
    }
    void TearDown() override {
        delete model;
        if (resource) resource->release();
        Resource_End();
        gl.stop();
    }

    // One frame: a camera at (0, 0, -3) looking along +z, the lights given, the model drawn by `draw`.
    std::vector<u32> Frame(const std::vector<RenderLight*>& lights, const std::function<void()>& draw) {
        EXPECT_TRUE(gl.beginFrame());
        ProjectionMatrix projection;
        projection.setPerspective(1.0f, f32(kW) / f32(kH), 0.5f, 50.0f);
        scene.setProjection(projection);
        scene.setFlatAmbient({0.1f, 0.1f, 0.1f, 1.0f});
        scene.clearLights();
        for (RenderLight* light : lights) scene.addLight(light);
        TransformMatrix camera;
        camera.setTranslation(Vector3(0, 0, -3));
        scene.beginScene(camera);
        draw();
        scene.endScene();
        std::vector<u32> pixels;
        EXPECT_TRUE(gl.endFrame(&pixels)) << gpu::GetLastErrorText();
        scene.beginScene(camera);  // lets go of the queued meshes
        scene.clearLights();
        gRenderScene = nullptr;
        return pixels;
    }

    // The pixel where a world point lands (the scene of the last frame).
    u32 At(const std::vector<u32>& p, const Vector3& world) {
        Vector2 screen;
        EXPECT_TRUE(scene.worldToScreen(&screen, world));
        int x = int(screen.x), y = int(screen.y);
        EXPECT_TRUE(x >= 0 && x < kW && y >= 0 && y < kH);
        return p[size_t(y) * kW + size_t(x)] & 0xFFFFFF;
    }
    static int Red(u32 c) { return int((c >> 16) & 0xFF); }

    void Keep(const std::vector<u32>& p, const char* name) {
        const std::string shot = testsupport::MakeTempDir("model") + "/" + name;
        EXPECT_TRUE(gpu::WritePNG(shot.c_str(), p.data(), kW, kH));
        if (const char* keep = std::getenv("VELMORACK_SCREENSHOT")) gpu::WritePNG(keep, p.data(), kW, kH);
    }

    LitWindow gl;
    ModelResource* resource = nullptr;
    RenderModel* model = nullptr;
    RenderScene scene;
};

const u32 kClear = 0x00007F;

}  // namespace

TEST_F(LitModelTest, APointLightLightsTheModelByDistanceAndAngle) {
    PointLight lamp(Vector3(-0.55f, 0, -0.6f), 2.0f);
    std::vector<u32> lit = Frame({&lamp}, [&] { model->draw(gIdentityMatrix); });
    Keep(lit, "lit.png");
    const Vector3 nearLamp(-0.55f, 0, 0), farSide(0.9f, 0, 0), innerSide(0.2f, 0, 0);
    // Right in front of the lamp: ambient 0.1 plus nearly all of the light.
    EXPECT_GT(Red(At(lit, nearLamp)), 220) << std::hex << At(lit, nearLamp);
    // Further away and at a slant: dimmer, and dimmer still at the far edge.
    EXPECT_LT(Red(At(lit, innerSide)), Red(At(lit, nearLamp)) - 60);
    EXPECT_LT(Red(At(lit, farSide)), Red(At(lit, innerSide)));
    EXPECT_GT(Red(At(lit, farSide)), 20);
    // Lit surfaces are grey: the light is white.
    EXPECT_EQ(At(lit, nearLamp) & 0xFF, u32(Red(At(lit, nearLamp))));
    // The gap between the quads and the space around them keep the clear colour.
    EXPECT_EQ(At(lit, Vector3(0, 0, 0)), kClear);
    EXPECT_EQ(At(lit, Vector3(-0.55f, 0.8f, 0)), kClear);

    // Without the lamp only the ambient light remains.
    std::vector<u32> dark = Frame({}, [&] { model->draw(gIdentityMatrix); });
    EXPECT_NEAR(Red(At(dark, nearLamp)), 26, 3);
    EXPECT_NEAR(Red(At(dark, farSide)), 26, 3);

    // A lamp whose radius does not reach the model adds nothing.
    PointLight faint(Vector3(-0.55f, 0, -0.6f), 0.3f);
    std::vector<u32> faintFrame = Frame({&faint}, [&] { model->draw(gIdentityMatrix); });
    EXPECT_NEAR(Red(At(faintFrame, nearLamp)), 26, 3);
}

TEST_F(LitModelTest, SkinnedDrawingMovesTheSectionsWithTheirJoints) {
    PointLight lamp(Vector3(0, 0, -2), 10.0f);
    // Joint 1 lifts the skinned quad by 0.8.
    TransformMatrix joints[2];
    joints[1].setTranslation(Vector3(0, 0.8f, 0));
    std::vector<u32> p = Frame({&lamp}, [&] { model->drawSkinned(joints, 2); });
    Keep(p, "skinned.png");
    EXPECT_NE(At(p, Vector3(-0.55f, 0, 0)), kClear) << "the rigid quad stays";
    EXPECT_NE(At(p, Vector3(0.55f, 1.0f, 0)), kClear) << "the skinned quad moved up";
    EXPECT_EQ(At(p, Vector3(0.55f, -0.4f, 0)), kClear) << "and left its place";

    // Culled: the model placed behind the camera draws nothing at all.
    TransformMatrix behind;
    behind.setTranslation(Vector3(0, 0, -10));
    std::vector<u32> none = Frame({&lamp}, [&] { model->draw(behind); });
    for (u32 c : none) ASSERT_EQ(c & 0xFFFFFF, kClear);
}
