// The render module on OpenGL with the generated data, the way the main loop
// uses it: Render_Begin on the data folder, a frame that draws a texture of
// the data, the invalid texture and a texture that failed to load through
// materials into the 1920x1080 off-screen target, then the target's texture
// into the window; both read back pixel by pixel and kept as a screenshot.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "TestSupport.h"
#include "brisvel/file/Data.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/RenderMemoryManager.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Texture.h"
#include "brisvel/render/TextureImage.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/render/dx9/TextureResourceDX9.h"
#include "brisvel/resource/Resource.h"

using namespace brisvel;

namespace {

const int kW = 1920, kH = 1080;

class RenderModuleGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(gl.open("render module test", kW, kH, &why)) << why;
        device = gl.device;
        RenderConfig config;
        config.nullTextureFile = "Textures/null.qztex";
        config.invalidTextureFile = "Textures/invalid.qztex";
        gl.startRenderModule(config, 4 << 20);
    }

    void TearDown() override { gl.close(); }

    std::vector<u32> read(gpu::Surface* surface, int w, int h) { return gl.read(surface, w, h); }

    // Draws the material's texture with its top-left texel on pixel (x, y), one
    // texel per pixel (corners on -0.5), over the used part of the texture.
    void drawAt(Material* material, Texture* texture, int x, int y, int w, int h) {
        (void)texture;
        Render_DrawRect(gIdentityMatrix, Rect(f32(x) - 0.5f, f32(y) - 0.5f, f32(w), f32(h)), material, 0xFFFFFFFFu);
    }

    testsupport::GLRenderDevice gl;
    RenderDeviceWinDX9* device = nullptr;
};

// The pixels of a ".qztex" file decoded on the CPU: the reference picture.
TextureImage DecodeFile(const std::string& path) {
    TextureImage image;
    Data* data = Data::CreateFromFile(path.c_str());
    EXPECT_NE(data, nullptr) << path;
    if (!data) return image;
    EXPECT_TRUE(data->Decompress());
    TextureData header = TextureData_Read(data->bytes);
    u32 at = 0, size = 0;
    std::memcpy(&at, data->bytes + header.locatorOffset, 4);
    std::memcpy(&size, data->bytes + header.locatorOffset + 4, 4);
    EXPECT_TRUE(Texture_DecodeTGA(data->bytes + at, size, &image));
    data->release();
    return image;
}

u32 Stripe(int x) { return (x & 2) ? 0xFF00FF00u : 0xFFFF00FFu; }

}  // namespace

TEST_F(RenderModuleGLTest, DataTexturesGoThroughTheOffscreenTargetToTheWindow) {
    RenderTargetDX9* target = RenderTargetDX9::CreateForTexture(kW, kH, kTextureFormatDisplayAlpha, 0);
    ASSERT_NE(target, nullptr);

    Texture* numbers = Texture::LoadFromFile("Textures/zonq/numbers.qztex");
    Resource_BlockUntilLoaded(numbers->getResource());
    ASSERT_TRUE(numbers->getResource()->isLoaded());
    TextureResource* nr = numbers->getResource();
    Vector4 maxUV = numbers->getMaxUV();
    int usedW = int(maxUV.x * f32(nr->width) + 0.5f), usedH = int(maxUV.y * f32(nr->height) + 0.5f);
    ASSERT_GT(usedW, 16);
    ASSERT_GT(usedH, 16);

    Texture* missing = Texture::LoadFromFile("Textures/no-such-picture.qztex");
    EXPECT_EQ(missing, gInvalidTexture);

    TextureResourceDX9* brokenResource = new TextureResourceDX9;
    Data* garbage = Data::CreateFromMemoryWithoutCopying("not compressed texture data at all", 34);
    brokenResource->loadFromData(garbage);
    garbage->release();
    ASSERT_TRUE(brokenResource->hasFailedToLoad());
    Texture* broken = Texture::LoadFromResource(brokenResource, 0);
    brokenResource->release();

    Material* numbersMaterial = Material::CreateFromTexture(numbers, 0);
    Material* numbersBlended = Material::CreateFromTexture(numbers, 1);
    Material* missingMaterial = Material::CreateFromTexture(missing, 0);
    Material* brokenMaterial = Material::CreateFromTexture(broken, 0);

    ASSERT_TRUE(Render_BeginFrame());
    // The module's pass: into the off-screen target, cleared to opaque black.
    device->setRenderTarget(0, target);
    device->setDepthStencil(nullptr);
    device->setViewport(0, 0, kW, kH);
    device->setClearColor(RealColor{0.0f, 0.0f, 0.0f, 1.0f});
    device->clear(kRenderLayerColor);
    {
        RenderScene scene;
        testsupport::BeginPixelScene(scene, kW, kH);
        drawAt(numbersMaterial, numbers, 100, 200, usedW, usedH);
        drawAt(numbersBlended, numbers, 300, 200, usedW, usedH);
        drawAt(missingMaterial, missing, 600, 200, 32, 32);
        drawAt(brokenMaterial, broken, 700, 200, 32, 32);
        // The stripes repeated one to one over a large area (the invalid
        // texture wraps), so that the window shows them plainly.
        TextureRenderMesh* tiles = scene.getTextureMesh(missingMaterial, 4, 6, kPrimitiveIndexedTriangles);
        TextureVertex* v = tiles->getVertices();
        v[0] = {99.5f, 499.5f, 0, 0xFFFFFFFFu, 0, 0};
        v[1] = {419.5f, 499.5f, 0, 0xFFFFFFFFu, 10, 0};
        v[2] = {99.5f, 819.5f, 0, 0xFFFFFFFFu, 0, 10};
        v[3] = {419.5f, 819.5f, 0, 0xFFFFFFFFu, 10, 10};
        tiles->numVertices = 4;
        const u16 indices[6] = {0, 1, 2, 1, 3, 2};
        tiles->addIndices(indices, 6);
        scene.releaseMesh(tiles);
        scene.endScene();
    }
    std::vector<u32> canvas = read(target->getSurface(), kW, kH);

    // The presentation pass: the target's texture into the window, one to one.
    Texture* canvasTexture = target->captureToTexture();
    ASSERT_NE(canvasTexture, nullptr);
    Material* screen = Material::CreateFromTexture(canvasTexture, 0);
    canvasTexture->release();
    RenderTargetDX9* backBuffer = device->getDisplay()->getRenderTarget();
    device->setRenderTarget(0, backBuffer);
    device->setViewport(0, 0, kW, kH);
    device->setClearColor(RealColor{0.5f, 0.5f, 0.5f, 0.5f});
    device->clear(kRenderLayerColor);
    {
        RenderScene scene;
        testsupport::BeginPixelScene(scene, kW, kH);
        Render_DrawRect(gIdentityMatrix, Rect(-0.5f, -0.5f, f32(kW), f32(kH)), screen, 0xFFFFFFFFu);
        scene.endScene();
    }
    std::vector<u32> window = read(backBuffer->getSurface(), kW, kH);
    device->sendToDisplay(backBuffer, device->getDisplay());
    Render_EndFrame();

    ASSERT_TRUE(testsupport::SaveScreenshot("render_module", "window.png", window, kW, kH));
    testsupport::KeepScreenshot(window, kW, kH);

    // The data texture, texel for texel, alpha included (blending off).
    TextureImage reference = DecodeFile(testsupport::DataDir() + "/Textures/zonq/numbers.qztex");
    ASSERT_NE(reference.pixels, nullptr);
    ASSERT_EQ(reference.width, nr->width);
    int wrong = 0;
    bool lit = false;
    for (int y = 0; y < usedH; ++y)
        for (int x = 0; x < usedW; ++x) {
            u32 expected;
            std::memcpy(&expected, reference.pixels + (size_t(y) * size_t(reference.width) + size_t(x)) * 4, 4);
            u32 got = canvas[size_t(200 + y) * kW + size_t(100 + x)];
            if (got != expected && ++wrong <= 5) ADD_FAILURE() << "texel " << x << "," << y << std::hex << ": " << got << " != " << expected;
            // Alpha-blended over black: opaque texels as they are, clear ones black.
            u32 blended = canvas[size_t(200 + y) * kW + size_t(300 + x)] & 0xFFFFFFu;
            u32 alpha = expected >> 24;
            if (alpha == 255 && blended != (expected & 0xFFFFFFu) && ++wrong <= 5) ADD_FAILURE() << "opaque " << x << "," << y;
            if (alpha == 0 && blended != 0 && ++wrong <= 5) ADD_FAILURE() << "clear " << x << "," << y;
            if ((expected & 0xFF000000u) == 0xFF000000u && (expected & 0xFFFFFFu) != 0) lit = true;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(lit) << "the digits are there";
    Texture_FreeImage(&reference);

    // The invalid texture, and the texture whose data failed, as stripes.
    for (int left : {600, 700})
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(canvas[size_t(200 + y) * kW + size_t(left + x)], Stripe(x)) << left << ": " << x << "," << y;
    EXPECT_EQ(canvas[size_t(100) * kW + 50], 0xFF000000u) << "the rest is the clear colour";
    EXPECT_EQ(canvas[size_t(199) * kW + 600], 0xFF000000u) << "nothing above the quad";

    // The window shows the target, pixel for pixel (the back buffer has no alpha).
    int different = 0;
    for (size_t i = 0; i < canvas.size(); ++i)
        if ((window[i] & 0xFFFFFFu) != (canvas[i] & 0xFFFFFFu)) ++different;
    EXPECT_EQ(different, 0);
    for (int y = 0; y < 320; y += 7)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(window[size_t(500 + y) * kW + size_t(100 + x)] & 0xFFFFFF, Stripe(x) & 0xFFFFFF) << x << "," << y;

    // The frame was counted, and is the last frame once the next begins.
    ASSERT_TRUE(Render_BeginFrame());
    RenderStats* last = Render_GetLastFrameStats();
    EXPECT_EQ(last->drawCalls, 6u);
    EXPECT_EQ(last->triangles, 12u);
    EXPECT_GE(last->renderTargetChanges, 2u);
    EXPECT_EQ(last->scenesDrawn, 2u);
    Render_EndFrame();

    screen->release();
    numbersMaterial->release();
    numbersBlended->release();
    missingMaterial->release();
    brokenMaterial->release();
    numbers->release();
    missing->release();
    broken->release();
    delete target;
}

TEST_F(RenderModuleGLTest, AMultisampledTargetShowsItsDrawingAfterTheCapture) {
    RenderTargetDX9* target = RenderTargetDX9::CreateForTexture(64, 32, kTextureFormatDisplayAlpha, 1);
    ASSERT_NE(target, nullptr);
    gpu::Surface* level = nullptr;
    gpu::Texture* deviceTexture = static_cast<TextureResourceDX9*>(target->getTexture()->getResource())->getDeviceTexture();
    ASSERT_EQ(deviceTexture->getSurfaceLevel(0, &level), gpu::kOk);

    ASSERT_TRUE(Render_BeginFrame());
    device->setRenderTarget(0, target);
    device->setDepthStencil(nullptr);
    device->setViewport(0, 0, 64, 32);
    device->setClearColor(RealColor{1.0f, 0.0f, 0.0f, 1.0f});
    device->clear(kRenderLayerColor);
    device->setRenderTarget(0, device->getDisplay()->getRenderTarget());
    device->clear(kRenderLayerColor);  // the targets change now
    EXPECT_NE(read(level, 64, 32)[0], 0xFFFF0000u) << "not resolved yet";
    Texture* texture = target->captureToTexture();
    std::vector<u32> resolved = read(level, 64, 32);
    EXPECT_EQ(resolved[0], 0xFFFF0000u);
    EXPECT_EQ(resolved[64 * 32 - 1], 0xFFFF0000u);
    Render_EndFrame();

    texture->release();
    level->release();
    delete target;
}
