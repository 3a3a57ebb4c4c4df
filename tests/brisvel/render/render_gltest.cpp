// A whole frame through the engine on OpenGL: the device over an SDL window,
// GLSL shaders compiled from their source, a scene with a coloured triangle list
// and a textured quad, read back pixel by pixel and kept as a screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "RenderTestUtil.h"
#include "TestSupport.h"
#include "texture_fixture.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/RenderMemoryManager.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"

using namespace brisvel;

namespace {

const int kW = 160, kH = 120;

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(gl.open("render test", kW, kH, &why)) << why;
        device = gl.device;
        rendertest::MakeDrawBasics();
        shader = rendertest::MakeStandardShader();
        gTextureShader = shader;
        memory = RenderMemoryManager::CreateBasic(1 << 20, 4);
        Render_SetMemoryManager(memory);
    }
    void TearDown() override {
        if (!device) return;
        Render_SetMemoryManager(nullptr);
        delete memory;
        device->clearResources();
        gTextureShader = nullptr;
        shader->release();
        rendertest::ReleaseDrawBasics();
        gl.close();
    }

    testsupport::GLRenderDevice gl;
    RenderDeviceWinDX9* device = nullptr;
    ShaderResource* shader = nullptr;
    RenderMemoryManager* memory = nullptr;
};

u32 At(const std::vector<u32>& p, int x, int y) { return p[size_t(y) * kW + size_t(x)] & 0xFFFFFF; }

u32 Texel(int x, int y) { return 0xFF000000u | u32(40 + x * 60) << 16 | u32(30 + y * 70) << 8 | u32(200 - 40 * x); }

}  // namespace

TEST_F(FrameTest, ClearsDrawsATriangleListAndAOneToOneTexturedQuad) {
    RenderStats stats = {};
    gRenderStats = &stats;
    ASSERT_TRUE(device->beginFrame());
    memory->beginFrame();

    gl.clearWindow({0.2f, 0.4f, 0.6f, 1.0f});

    // A 4x4 texture of distinct texels, linearly filtered.
    Texture* texture = testsupport::MakeTexture(device->getDevice(), 4, 4, Texel, 1);
    ASSERT_NE(texture, nullptr);

    Material* flat = Material::CreateEmpty(shader, 0);
    Material* textured = Material::CreateFromTexture(texture, 0);

    RenderScene scene;
    testsupport::BeginPixelScene(scene, kW, kH);

    // A red right triangle with its right angle at (10, 10).
    FlatRenderMesh* triangle = scene.getFlatMesh(flat, 3, 0, kPrimitiveTriangles);
    FlatVertex* v = triangle->getVertices();
    v[0] = {10 - 0.5f, 10 - 0.5f, 0, 0xFFFF0000};
    v[1] = {50 - 0.5f, 10 - 0.5f, 0, 0xFFFF0000};
    v[2] = {10 - 0.5f, 50 - 0.5f, 0, 0xFFFF0000};
    triangle->numVertices = 3;
    scene.releaseMesh(triangle);

    // The texture 1:1 on pixels (100..103, 20..23): corners at -0.5.
    rendertest::AddPixelQuad(scene, textured, 100, 20, 4, 4);
    scene.endScene();

    std::vector<u32> p = gl.readBackBuffer();
    ASSERT_TRUE(testsupport::SaveScreenshot("render", "frame.png", p, kW, kH));
    testsupport::KeepScreenshot(p, kW, kH);

    const u32 clear = 0x336699;
    EXPECT_EQ(At(p, 0, 0), clear) << "row 0 is the top";
    EXPECT_EQ(At(p, kW - 1, kH - 1), clear);
    // The triangle covers whole pixels from (10, 10): its corner pixel and edges.
    EXPECT_EQ(At(p, 10, 10), 0xFF0000u);
    EXPECT_EQ(At(p, 48, 10), 0xFF0000u);
    EXPECT_EQ(At(p, 10, 48), 0xFF0000u);
    EXPECT_EQ(At(p, 9, 10), clear);
    EXPECT_EQ(At(p, 10, 9), clear);
    EXPECT_EQ(At(p, 40, 40), clear) << "beyond the hypotenuse";
    // Every texel lands on its pixel unblurred; nothing spills around the quad.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(p, 100 + x, 20 + y), Texel(x, y) & 0xFFFFFF) << x << "," << y;
    for (int i = -1; i <= 4; ++i) {
        EXPECT_EQ(At(p, 99, 20 + std::max(i, 0)), clear);
        EXPECT_EQ(At(p, 104, 20 + std::max(i, 0)), clear);
        EXPECT_EQ(At(p, 100 + std::max(i, 0), 19), clear);
        EXPECT_EQ(At(p, 100 + std::max(i, 0), 24), clear);
    }

    EXPECT_EQ(stats.scenesDrawn, 1u);
    EXPECT_EQ(stats.drawCalls, 2u);
    EXPECT_EQ(stats.triangles, 3u);
    EXPECT_EQ(stats.vertices, 7u);
    EXPECT_EQ(stats.shaderChanges, 2u);

    device->endFrame();
    memory->endFrame();
    EXPECT_TRUE(device->beginFrame()) << "the next frame presents this one";
    device->endFrame();
    gRenderStats = nullptr;
    scene.beginScene(gIdentityMatrix);  // lets go of the meshes
    gRenderScene = nullptr;
    textured->release();
    flat->release();
    texture->release();
}

// An sRGB texture from texture data, drawn through the engine's flush with a
// half-grey vertex colour into an sRGB and a linear target: into the sRGB one
// it is decoded, multiplied and encoded again; into the linear one multiplied
// as stored. (Without the vertex colour decoding and encoding would cancel.)
TEST_F(FrameTest, AnSrgbTextureIsDecodedIntoAnSrgbTargetOnly) {
    const int stored = 0xBC;
    const double half = 128.0 / 255.0;
    texturetest::Block block;
    block.format = 2 | kTextureFormatSrgb;
    block.image = texturetest::Tga32(4, 4, std::vector<uint32_t>(16, 0xFF000000u | u32(stored) * 0x010101u));
    std::string bytes = block.build();
    TextureResource* resource = TextureResource::CreateFromData(
        reinterpret_cast<const TextureData*>(bytes.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
        unsigned(bytes.size()));
    ASSERT_NE(resource, nullptr);
    Texture* texture = Texture::LoadFromResource(resource, 0);
    resource->release();
    Material* material = Material::CreateFromTexture(texture, 0);

    struct Case {
        const char* what;
        TextureFormat format;
        double want;
    };
    const Case cases[] = {{"sRGB target", 2 | kTextureFormatSrgb,
                           testsupport::EncodeSrgb(testsupport::DecodeSrgb(stored) * half)},
                          {"linear target", 2, stored * half}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderTargetDX9* target = RenderTargetDX9::CreateForTexture(8, 8, c.format, 0);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(device->beginFrame());
        memory->beginFrame();
        device->setRenderTarget(0, target);
        device->setViewport(0, 0, 8, 8);
        RenderScene scene;
        testsupport::BeginPixelScene(scene, 8, 8);
        TextureRenderMesh* quad = scene.getTextureMesh(material, 4, 6, kPrimitiveIndexedTriangles);
        TextureVertex* q = quad->getVertices();
        q[0] = {-0.5f, -0.5f, 0, 0xFF808080, 0, 0};
        q[1] = {3.5f, -0.5f, 0, 0xFF808080, 1, 0};
        q[2] = {-0.5f, 3.5f, 0, 0xFF808080, 0, 1};
        q[3] = {3.5f, 3.5f, 0, 0xFF808080, 1, 1};
        const u16 indices[6] = {0, 1, 2, 1, 3, 2};
        quad->addIndices(indices, 6);
        quad->numVertices = 4;
        scene.releaseMesh(quad);
        scene.endScene();
        std::vector<u32> p = testsupport::ReadPixels(device->getDevice(), target->getSurface(), 8, 8);
        EXPECT_NEAR(double((p[9] >> 16) & 0xFF), c.want, 1.5);
        EXPECT_NEAR(double(p[9] & 0xFF), c.want, 1.5);
        device->setRenderTarget(0, device->getDisplay()->getRenderTarget());
        device->endFrame();
        memory->endFrame();
        scene.beginScene(gIdentityMatrix);  // lets go of the meshes
        gRenderScene = nullptr;
        delete target;
    }
    material->release();
    texture->release();
}
