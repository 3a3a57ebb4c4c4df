// A scene file drawn on OpenGL by Scene::draw: a model of two quads lit by the
// scene's point lights, a point light node and a camera node whose projection
// and world matrix the render scene uses; the frame is read back pixel by pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../model/LitModel.h"
#include "../render/RenderTestUtil.h"
#include "../resource/ResourceTestData.h"
#include "GlTestSupport.h"
#include "SceneFile.h"
#include "TestSupport.h"
#include "brisvel/anim/AnimResource.h"
#include "brisvel/model/ModelResource.h"
#include "brisvel/render/RenderLight.h"
#include "brisvel/render/RenderMemoryManager.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Shader.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/scene/SceneLight.h"
#include "brisvel/scene/SceneNode.h"
#include "brisvel/scene/SceneResource.h"

using namespace brisvel;
using namespace scenefile;

namespace {

// kClear is the pixel value the test expects wherever nothing was drawn; it is compared with At's
// result, which keeps only the low 24 bits of a pixel.
const int kW = 160, kH = 120;
const u32 kClear = 0x00007F;

// Root; the quads model at the origin; a point light of radius 2 in front of
// the left quad; a camera 3 units in front looking along +z.
std::vector<u8> LitScene() {
    SceneWriter s;
    // With no animation set written, the scene's nodes carry no bindings to check.
    s.withAnims = false;
    // The embedded model is replaced by modeltest's two quads, the geometry that the pixel checks
    // below sample at x = ±0.55.
    s.writeModel = [](Blob& w) { return modeltest::WriteQuads(w); };
    s.add(Named("root"));
    Node model = Named("quads");
    model.type = kSceneObjectModel;
    model.parent = 0;
    s.add(model);
    Node lamp = Named("lamp");
    lamp.type = kSceneObjectLight;
    lamp.parent = 0;
    // The lamp shares the left quad's x of -0.55 and sits at z -0.6, between the camera at z -3
    // and the quads at z 0, within its radius of 2 of the left quad.
    lamp.transform = Translation(-0.55f, 0, -0.6f);
    lamp.light.radius = 2.0f;
    s.add(lamp);
    Node camera = Named("camera");
    camera.type = kSceneObjectCamera;
    camera.parent = 0;
    camera.transform = Translation(0, 0, -3);
    // The second value is the frame's width over height, 160 / 120 ≈ 1.33, so the camera's
    // projection has the same shape as the window it draws into.
    camera.camera = SceneCameraData{{1.0f, f32(kW) / f32(kH), 0, 0, 0, 0, 0.5f, 50.0f}, 1};
    s.add(camera);
    return s.write().bytes;
}

class SceneDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        // The GL window comes first; then the data folder, resource system, shader type, Anim and
        // Scene follow in the order that TearDown undoes in reverse.
        ASSERT_TRUE(gl.start("scene test", kW, kH)) << SDL_GetError();
        resourcetest::TocDir root;
        root.files = {"lit.qzshader", "lit.qzscn"};
        std::string folder = resourcetest::MakeDataFolder("litscene", root);
        std::vector<u8> shader = modeltest::LitShaderFile();
        testsupport::WriteFile(folder + "/lit.qzshader", std::string(shader.begin(), shader.end()));
        std::vector<u8> bytes = LitScene();
        testsupport::WriteFile(folder + "/lit.qzscn", std::string(bytes.begin(), bytes.end()));
        ResourceConfig config;
        std::strcpy(config.baseDirectory, folder.c_str());
        Resource_Begin(config);
        const char* shaders[] = {"qzshader"};
        Resource_RegisterType(kResourceTypeShader, ShaderResource::CreateEmpty, shaders, 1);
        Anim_Begin();
        Scene_Begin();
        resource = SceneResource::LoadFromFileAsync("lit.qzscn");
        ASSERT_NE(resource, nullptr);
        Resource_BlockUntilLoaded(resource);
        ASSERT_TRUE(resource->isLoaded());
        ASSERT_TRUE(resource->areAllDependenciesLoaded());
        // The node tree is built from the loaded resource's root. After addChild attaches it under
        // the scene root, release drops the reference held from creation.
        SceneNode* tree = SceneNode::CreateTreeFromResource(resource, resource->getRootNode());
        ASSERT_NE(tree, nullptr);
        scene.getRoot()->addChild(tree);
        tree->release();
    }
    void TearDown() override {
        // The scene's nodes are cleared before the resource they were built from is released, and
        // only then do the systems end.
        scene.clear();
        if (resource) resource->release();
        Scene_End();
        Anim_End();
        Resource_End();
        gl.stop();
    }

    // One frame drawn by Scene::draw through the camera node.
    std::vector<u32> Frame(const char* shot) {
        // An update with zero time refreshes world matrices from local positions, so a moved node
        // is drawn in its new place and the camera matrix read below is current.
        scene.update(0.0f);
        SceneCamera* camera = static_cast<SceneCamera*>(scene.getRoot()->getNodeWithName("camera"));
        EXPECT_NE(camera, nullptr);
        EXPECT_TRUE(gl.beginFrame());
        render.setProjection(camera->getProjection());
        render.setFlatAmbient({0.1f, 0.1f, 0.1f, 1.0f});
        // Lights are cleared before drawing, so the only lights in the frame are those that
        // scene.draw adds from light nodes.
        render.clearLights();
        render.beginScene(camera->getWorldMatrix());
        scene.draw();
        render.endScene();
        std::vector<u32> pixels;
        EXPECT_TRUE(gl.endFrame(&pixels)) << gpu::GetLastErrorText();
        render.beginScene(camera->getWorldMatrix());  // lets go of the queued meshes
        render.clearLights();
        gRenderScene = nullptr;
        testsupport::SaveScreenshot("scene", shot, pixels, kW, kH);
        return pixels;
    }

    // Projects a world point through the projection and view of the last beginScene and truncates
    // it to a pixel. The rows are kW wide, so screen (10, 20) reads index 20 * 160 + 10 = 3210.
    u32 At(const std::vector<u32>& p, const Vector3& world) {
        Vector2 screen;
        EXPECT_TRUE(render.worldToScreen(&screen, world));
        int x = int(screen.x), y = int(screen.y);
        EXPECT_TRUE(x >= 0 && x < kW && y >= 0 && y < kH);
        return p[size_t(y) * kW + size_t(x)] & 0xFFFFFF;
    }
    // Takes bits 16–23 of a masked pixel, the channel the tests compare against the lit threshold.
    static int Red(u32 c) { return int((c >> 16) & 0xFF); }

    modeltest::LitWindow gl;
    SceneResource* resource = nullptr;
    Scene scene;
    RenderScene render;
};

}  // namespace

TEST_F(SceneDrawing, TheLightNodeLightsTheModelThroughTheCameraNode) {
    const Vector3 left(-0.55f, 0, 0), right(0.55f, 0, 0);
    std::vector<u32> lit = Frame("scene_lit_left.png");
    EXPECT_GT(Red(At(lit, left)), 150) << std::hex << At(lit, left);
    // The unlit quad must be at least 60 below the lit one, not merely darker.
    EXPECT_LT(Red(At(lit, right)), Red(At(lit, left)) - 60) << std::hex << At(lit, right);
    // Between and above the quads, nothing is drawn, so the exact clear value must show.
    EXPECT_EQ(At(lit, Vector3(0, 0, 0)), kClear) << "between the quads";
    EXPECT_EQ(At(lit, Vector3(-0.55f, 0.8f, 0)), kClear) << "above the quads";

    // The light node moved to the right quad: the lit side follows it.
    scene.getRoot()->getNodeWithName("lamp")->setLocalPosition(Vector3(1.1f, 0, 0));
    // Frame's update propagates the lamp's new local position before drawing, so the brighter side
    // must swap.
    std::vector<u32> moved = Frame("scene_lit_right.png");
    EXPECT_GT(Red(At(moved, right)), 150) << std::hex << At(moved, right);
    EXPECT_LT(Red(At(moved, left)), Red(At(moved, right)) - 60) << std::hex << At(moved, left);
}
