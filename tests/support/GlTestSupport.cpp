/*
 * Test helpers for drawing through the engine on a hidden SDL OpenGL window and checking the
 * pixels that come back. GLRenderDevice::open makes the window, starts the kernel and builds the
 * render device. startRenderModule then starts the resource module if needed, followed by the
 * render module. close undoes these steps in reverse, and its started flags let it undo only what
 * actually came up. Read-back goes through ReadPixels, and screenshots and textures go through the
 * gpu layer's PNG writer and texture locking.
 */
#include "GlTestSupport.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "TestSupport.h"
#include "brisvel/render/RenderMemoryManager.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Texture.h"
#include "brisvel/render/dx9/TextureResourceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/String.h"

namespace testsupport {

using namespace brisvel;

SDL_Window* OpenGLWindow(const char* title, int w, int h, std::string* why) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *why = SDL_GetError();
        return nullptr;
    }
    gpu::PrepareGLWindowFormat();
    SDL_Window* window = SDL_CreateWindow(title, 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) *why = SDL_GetError();
    return window;
}

void CloseGLWindow(SDL_Window* window) {
    if (window) SDL_DestroyWindow(window);
}

std::vector<u32> ReadPixels(gpu::Device* device, gpu::Surface* surface, int w, int h) {
    // Both sizes are widened before multiplying, so large images do not overflow int.
    std::vector<u32> pixels(size_t(w) * size_t(h));
    EXPECT_EQ(device->readPixels(surface, 0, 0, u32(w), u32(h), pixels.data()), gpu::kOk) << gpu::GetLastErrorText();
    return pixels;
}

bool SaveScreenshot(const char* tag, const std::string& name, const std::vector<u32>& pixels, int w, int h) {
    const std::string path = MakeTempDir(tag) + "/" + name;
    // Only this first write decides the result; a failed copy to VELMORACK_SCREENSHOT_DIR goes
    // unreported.
    const bool written = gpu::WritePNG(path.c_str(), pixels.data(), u32(w), u32(h));
    if (const char* dir = std::getenv("VELMORACK_SCREENSHOT_DIR"))
        gpu::WritePNG((std::string(dir) + "/" + name).c_str(), pixels.data(), u32(w), u32(h));
    return written;
}

void KeepScreenshot(const std::vector<u32>& pixels, int w, int h) {
    if (const char* keep = std::getenv("VELMORACK_SCREENSHOT")) gpu::WritePNG(keep, pixels.data(), u32(w), u32(h));
}

// Example: linear 128 gives c ≈ 0.502, then 1.055 · 0.502^(1/2.4) − 0.055 ≈ 0.737, which is about
// 188 encoded.
double EncodeSrgb(double linear) {
    double c = linear / 255.0;
    return 255.0 * (c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055);
}

// Decoding is the inverse of EncodeSrgb, so 188 comes back as roughly 128.
double DecodeSrgb(double encoded) {
    double s = encoded / 255.0;
    return 255.0 * (s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4));
}

Texture* MakeTexture(gpu::Device* device, int w, int h, u32 (*texel)(int x, int y), TextureFilterMode filter) {
    gpu::Texture* t = nullptr;
    EXPECT_EQ(device->createTexture(u32(w), u32(h), 1, 0, gpu::kFormatA8R8G8B8, gpu::kPoolManaged, &t), gpu::kOk);
    if (!t) return nullptr;
    gpu::LockedRect locked;
    const gpu::Result locking = t->lockRect(0, &locked, gpu::kLockDiscard);
    EXPECT_EQ(locking, gpu::kOk);
    if (locking != gpu::kOk) {
        t->release();
        return nullptr;
    }
    // Each row starts locked.pitch bytes after the previous one, and a row may be wider than w
    // texels, so the address is taken in bytes before indexing texels.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<u32*>(static_cast<u8*>(locked.bits) + y * locked.pitch)[x] = texel(x, y);
    t->unlockRect(0);
    TextureResourceDX9* resource = TextureResourceDX9::CreateFromRef(t, w, h, 2, filter, 0);
    Texture* texture = Texture::LoadFromResource(resource, 0);
    // Drops the reference this function holds once the texture has been loaded from the resource.
    resource->release();
    return texture;
}

void BeginPixelScene(RenderScene& scene, int w, int h) {
    ProjectionMatrix projection;
    projection.setOrthographic(0, f32(w), 0, f32(h), 0, 100);
    scene.setProjection(projection);
    scene.beginScene(gIdentityMatrix);
}

bool GLRenderDevice::open(const char* title, int w, int h, std::string* why, const KernelConfig& config,
                          TextureFormat colorFormat) {
    width = w;
    height = h;
    window = OpenGLWindow(title, w, h, why);
    if (!window) return false;
    Kernel_Begin(config);
    kernelStarted = true;
    // Clears any installed factory, such as the recording driver a module fixture sets, so the
    // device uses the real GL driver.
    gpu::SetDriverFactory(nullptr);
    RenderDeviceDescriptionDX9 description;
    description.colorFormat = colorFormat;
    device = RenderDeviceWinDX9::CreateWindowed(window, description);
    // The kernel and window stay up on this failure; close (or the destructor) ends them through
    // the flags.
    if (!device) {
        *why = "no render device";
        return false;
    }
    return true;
}

void GLRenderDevice::startResources() {
    ResourceConfig resources;
    String_Copy(resources.baseDirectory, DataDir().c_str(), sizeof resources.baseDirectory);
    Resource_Begin(resources);
    resourcesStarted = true;
}

void GLRenderDevice::startRenderModule(RenderConfig config, int memoryBytes) {
    if (!resourcesStarted) startResources();
    // The path is held in a member because config keeps only its c_str pointer, which must outlive
    // this call.
    shaderDirectory = DataDir() + "/Shaders";
    config.shaderDirectory = shaderDirectory.c_str();
    Render_Begin(config);
    renderStarted = true;
    memory = RenderMemoryManager::CreateBasic(memoryBytes, 4);
    Render_SetMemoryManager(memory);
}

void GLRenderDevice::close() {
    // Each flag is cleared after its module ends, so a second close skips everything, and deleting
    // a null memory manager is harmless.
    if (renderStarted) Render_End();
    renderStarted = false;
    delete memory;
    memory = nullptr;
    if (resourcesStarted) Resource_End();
    resourcesStarted = false;
    if (device) {
        // Device resources are cleared before the device is deleted, and the driver is released
        // only after that.
        device->clearResources();
        delete device;
        device = nullptr;
        RenderDeviceWinDX9::ReleaseDriver();
    }
    if (kernelStarted) Kernel_End();
    kernelStarted = false;
    CloseGLWindow(window);
    window = nullptr;
}

void GLRenderDevice::clearWindow(const RealColor& color) {
    // Rebinds the display's own targets and viewport first, so the clear reaches the window even
    // if a test left another target bound.
    device->setRenderTarget(0, device->getDisplay()->getRenderTarget());
    device->setDepthStencil(device->getDisplay()->getDepthStencilTarget());
    device->setViewport(0, 0, width, height);
    device->setClearColor(color);
    device->clear(kRenderLayerColor | kRenderLayerDepth);
}

std::vector<u32> GLRenderDevice::read(gpu::Surface* surface, int w, int h) const {
    // Needs a successful open, since it goes through device without a null check.
    return ReadPixels(device->getDevice(), surface, w, h);
}

std::vector<u32> GLRenderDevice::readBackBuffer() const {
    return read(device->getDisplay()->getRenderTarget()->getSurface(), width, height);
}

}  // namespace testsupport
