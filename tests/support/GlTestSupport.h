// Shared set-up of the GL test programs: a hidden OpenGL window, the engine's
// render device over it (with the resource and render modules on the
// generated data when a test wants them), pixel read-back and screenshots.
#pragma once

#include <string>
#include <vector>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "platform/gpu/Gpu.h"

struct SDL_Window;

namespace brisvel {
class RenderMemoryManager;
class RenderScene;
class Texture;
}

namespace testsupport {

// Opens SDL's video subsystem and a hidden OpenGL window of w x h. Null, with
// SDL's reason in *why, when either fails.
SDL_Window* OpenGLWindow(const char* title, int w, int h, std::string* why);
// Destroys the window (null allowed). The video subsystem stays up: quitting
// it unloads the GL driver, whose remaining bookkeeping would then show up as
// leaks of an unknown module.
void CloseGLWindow(SDL_Window* window);

// w x h pixels of a surface from its top-left corner, 0xAARRGGBB each, row 0
// at the top. A failed read is a test failure.
std::vector<brisvel::u32> ReadPixels(gpu::Device* device, gpu::Surface* surface, int w, int h);

// Writes w x h pixels as a PNG named name into a fresh temporary folder named
// after tag, and into the folder VELMORACK_SCREENSHOT_DIR names when it is
// set; false when the first could not be written.
bool SaveScreenshot(const char* tag, const std::string& name, const std::vector<brisvel::u32>& pixels, int w, int h);
// Writes w x h pixels as a PNG to the file VELMORACK_SCREENSHOT names, when it
// is set.
void KeepScreenshot(const std::vector<brisvel::u32>& pixels, int w, int h);

// sRGB encoding of a linear value and decoding of an encoded one, both 0..255
// (unrounded): the standard sRGB curve, linear below 0.0031308 and a 2.4 power above.
double EncodeSrgb(double linear);
double DecodeSrgb(double encoded);

// An engine texture (A8R8G8B8, format 2, managed, one level) of w x h texels
// given by texel(x, y), sampled with the filter. Null, with a test failure,
// when the device cannot make it.
brisvel::Texture* MakeTexture(gpu::Device* device, int w, int h, brisvel::u32 (*texel)(int x, int y),
                              brisvel::TextureFilterMode filter);

// Gives the scene a projection onto the pixels of a w x h target (row 0 at the
// top, depth 0..100) and begins it with no camera.
void BeginPixelScene(brisvel::RenderScene& scene, int w, int h);

// The engine's render device on OpenGL over a hidden window of a fixed size.
class GLRenderDevice {
public:
    GLRenderDevice() = default;
    ~GLRenderDevice() { close(); }
    GLRenderDevice(const GLRenderDevice&) = delete;
    GLRenderDevice& operator=(const GLRenderDevice&) = delete;

    // Opens the window, starts the kernel with config and makes the device on
    // the real GL driver with the given display colour format. False, with
    // the reason in *why, when the window or the device cannot be made.
    bool open(const char* title, int w, int h, std::string* why,
              const brisvel::KernelConfig& config = brisvel::KernelConfig(), brisvel::TextureFormat colorFormat = 124);
    // Starts the resource module on the generated data folder.
    void startResources();
    // Starts the resources (unless started), then the render module on the
    // data's shaders (config's shaderDirectory is set here) with a basic
    // render memory manager of memoryBytes.
    void startRenderModule(brisvel::RenderConfig config, int memoryBytes);
    // Undoes whatever open and the starts did, in reverse order: the render
    // module and its memory manager, the resources, the device and its driver,
    // the kernel, the window. Safe to call again, and after a failed open.
    void close();

    // Draws into the window's back buffer and depth buffer, over all of it,
    // and clears both (colour to the given colour).
    void clearWindow(const brisvel::RealColor& color);

    // The pixels of a surface of the device.
    std::vector<brisvel::u32> read(gpu::Surface* surface, int w, int h) const;
    // The whole back buffer of the window.
    std::vector<brisvel::u32> readBackBuffer() const;

    int width = 0, height = 0;
    SDL_Window* window = nullptr;
    brisvel::RenderDeviceWinDX9* device = nullptr;
    brisvel::RenderMemoryManager* memory = nullptr;  // made by startRenderModule

private:
    std::string shaderDirectory;
    bool kernelStarted = false, resourcesStarted = false, renderStarted = false;
};

}  // namespace testsupport
