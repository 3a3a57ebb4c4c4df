// A whole frame through the engine on OpenGL: the device over an SDL window,
// GLSL shaders compiled from their source, a scene with a coloured triangle list
// and a textured quad, read back pixel by pixel and kept as a screenshot.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "RenderTestUtil.h"
#include "TestSupport.h"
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
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("render test", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        Kernel_Begin(KernelConfig());
        gpu::SetDriverFactory(nullptr);
        RenderDeviceDescriptionDX9 description;
        description.colorFormat = 124;
        device = RenderDeviceWinDX9::CreateWindowed(window, description);
        rendertest::MakeVertexFormats();
        TextureResourceDX9* null = TextureResourceDX9::CreateNullTexture();
        gNullTexture = Texture::LoadFromResource(null, 0);
        null->release();
        shader = rendertest::MakeStandardShader();
        gTextureShader = shader;
        memory = RenderMemoryManager::CreateBasic(1 << 20, 4);
        Render_SetMemoryManager(memory);
    }
    void TearDown() override {
        Render_SetMemoryManager(nullptr);
        delete memory;
        device->clearResources();
        gTextureShader = nullptr;
        shader->release();
        SafeRelease(gNullTexture);
        rendertest::ReleaseVertexFormats();
        delete device;
        RenderDeviceWinDX9::ReleaseDriver();
        Kernel_End();
        SDL_DestroyWindow(window);
        // The video subsystem stays up: quitting it unloads the GL driver, whose
        // remaining bookkeeping would then show up as leaks of an unknown module.
    }

    std::vector<u32> readBackBuffer() {
        std::vector<u32> pixels(size_t(kW) * kH);
        gpu::Surface* surface = device->getDisplay()->getRenderTarget()->getSurface();
        EXPECT_EQ(device->getDevice()->readPixels(surface, 0, 0, kW, kH, pixels.data()), gpu::kOk)
            << gpu::GetLastErrorText();
        return pixels;
    }

    SDL_Window* window = nullptr;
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

    device->setRenderTarget(0, device->getDisplay()->getRenderTarget());
    device->setDepthStencil(device->getDisplay()->getDepthStencilTarget());
    device->setViewport(0, 0, kW, kH);
    device->setClearColor({0.2f, 0.4f, 0.6f, 1.0f});
    device->clear(kRenderLayerColor | kRenderLayerDepth);

    // A 4x4 texture of distinct texels, linearly filtered.
    gpu::Texture* deviceTexture = nullptr;
    ASSERT_EQ(device->getDevice()->createTexture(4, 4, 1, 0, gpu::kFormatA8R8G8B8, gpu::kPoolManaged, &deviceTexture),
              gpu::kOk);
    gpu::LockedRect locked;
    ASSERT_EQ(deviceTexture->lockRect(0, &locked, gpu::kLockDiscard), gpu::kOk);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) reinterpret_cast<u32*>(static_cast<u8*>(locked.bits) + y * locked.pitch)[x] = Texel(x, y);
    deviceTexture->unlockRect(0);
    TextureResourceDX9* resource = TextureResourceDX9::CreateFromRef(deviceTexture, 4, 4, 2, 1, 0);
    Texture* texture = Texture::LoadFromResource(resource, 0);
    resource->release();

    Material* flat = Material::CreateEmpty(shader, 0);
    Material* textured = Material::CreateFromTexture(texture, 0);

    RenderScene scene;
    ProjectionMatrix projection;
    projection.setOrthographic(0, kW, 0, kH, 0, 100);
    scene.setProjection(projection);
    scene.beginScene(gIdentityMatrix);

    // A red right triangle with its right angle at (10, 10).
    FlatRenderMesh* triangle = scene.getFlatMesh(flat, 3, 0, kPrimitiveTriangles);
    FlatVertex* v = triangle->getVertices();
    v[0] = {10 - 0.5f, 10 - 0.5f, 0, 0xFFFF0000};
    v[1] = {50 - 0.5f, 10 - 0.5f, 0, 0xFFFF0000};
    v[2] = {10 - 0.5f, 50 - 0.5f, 0, 0xFFFF0000};
    triangle->numVertices = 3;
    scene.releaseMesh(triangle);

    // The texture 1:1 on pixels (100..103, 20..23): corners at -0.5.
    TextureRenderMesh* quad = scene.getTextureMesh(textured, 4, 6, kPrimitiveIndexedTriangles);
    TextureVertex* q = quad->getVertices();
    q[0] = {100 - 0.5f, 20 - 0.5f, 0, 0xFFFFFFFF, 0, 0};
    q[1] = {104 - 0.5f, 20 - 0.5f, 0, 0xFFFFFFFF, 1, 0};
    q[2] = {100 - 0.5f, 24 - 0.5f, 0, 0xFFFFFFFF, 0, 1};
    q[3] = {104 - 0.5f, 24 - 0.5f, 0, 0xFFFFFFFF, 1, 1};
    const u16 indices[6] = {0, 1, 2, 1, 3, 2};
    quad->addIndices(indices, 6);
    quad->numVertices = 4;
    scene.releaseMesh(quad);
    scene.endScene();

    std::vector<u32> p = readBackBuffer();
    const std::string shot = testsupport::MakeTempDir("render") + "/frame.png";
    ASSERT_TRUE(gpu::WritePNG(shot.c_str(), p.data(), kW, kH));
    if (const char* keep = std::getenv("VELMORACK_SCREENSHOT")) gpu::WritePNG(keep, p.data(), kW, kH);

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
