// The Direct3D-9-style device of the engine, over the gpu layer: creation for a
// window, the main display, frames, loss and reset (RenderDeviceWinDX9), and the
// state flush that turns the cache's changes into device states, sampler states
// and shader constants in a fixed order (RenderDeviceDX9).
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/RenderDevice.h"
#include "platform/gpu/Gpu.h"

struct SDL_Window;

namespace brisvel {

class Window;
class RenderTargetDX9;
class DepthStencilTargetDX9;
class RenderDisplayWinDX9;
class PixelShaderDX9;
class TextureResource;

struct RenderDeviceDescriptionDX9 {
    i32 width = 0;   // full screen: back-buffer width, 0 or less the display's
    i32 height = 0;  // full screen: back-buffer height, 0 or less the display's
    TextureFormat colorFormat = kTextureFormatDisplayAlpha;
    TextureFormat depthFormat = kTextureFormatDepth24;  // 0: no depth buffer
    AntiAliasMode antiAliasMode = 0;
    bool vsync = true;
    bool borderless = false;
};

// Capability bits.
enum : u32 {
    kDeviceCapsNonPow2 = 1,
    kDeviceCapsINTZ = 2,
    kDeviceCapsNullTarget = 4,
    kDeviceCapsRESV = 8,
};

// The device format of an engine texture format; an unknown one is fatal.
u32 Render_GetSurfaceFormat(TextureFormat format);
u32 Render_GetDisplayFormat(TextureFormat format);
// The device usage the sRGB bit (128) of a format asks for: gpu::kUsageSrgb or 0.
u32 Render_GetSurfaceUsage(TextureFormat format);
// True when the table above knows the format (so that it is safe to ask).
bool Render_IsKnownTextureFormat(TextureFormat format);
// The engine format of a device format (0 for formats without one).
TextureFormat Render_GetTextureFormat(u32 deviceFormat);
// Bits per pixel of a device format (0 for unknown and unsized ones).
int Render_GetBitsPerPixel(u32 deviceFormat);
unsigned Render_GetSurfaceSize(int width, int height, TextureFormat format);
unsigned Render_GetTextureSize(int width, int height, TextureFormat format);
// AntiAliasMode 0..4 to a sample count; any other mode is fatal.
u32 Render_GetMultiSampleType(AntiAliasMode mode);
AntiAliasMode Render_GetAntiAliasMode(u32 multiSampleType);

class SamplerDX9 : public Sampler {
public:
    void setIndex(int i) { index = i; }
    int getIndex() const { return index; }
    // Drops the pending texture and binds the engine's null texture.
    void clear(gpu::Device* device);
    // Sends a changed sampler: texture, filter, address, mip bias, sRGB reads.
    void flushState(PixelShaderDX9* shader, gpu::Device* device);
    void notifyNewShader() {}

    i32 index = -1;
};

class RenderDeviceDX9 : public RenderDevice {
public:
    ~RenderDeviceDX9() override;

    gpu::Device* getDevice() const { return device; }

    void flushState();
    void invalidateState();
    void setRenderTarget(int slot, RenderTarget* target);
    void setDepthStencil(DepthStencilTarget* target);
    int getMaxRenderTargets() const { return numTargets; }
    RenderTarget* getRenderTargetAt(int slot) const;
    DepthStencilTarget* getDepthStencil() const;
    void setProjectionMatrix(const ProjectionMatrix& projection);
    void clear(RenderLayerMask mask);
    void addShadowSamplers(int first);
    int getNumSamplers() const { return numSamplers; }
    SamplerDX9* getSamplerAt(int i) { return &samplers[i]; }
    Sampler* getSamplerAtLocation(int location) { return location < 0 || location >= numSamplers ? nullptr : &samplers[location]; }
    void flushTextureMatrices();
    void flushRenderTargets();

    bool isValidSurfaceFormat(TextureFormat format, unsigned usage);
    void getDescription(char* buffer, int size);
    static const char* getErrorMessage(long code);
    // Logs "dx9 failure: <context>" and the error and stops the program.
    static void reportError(long code, const char* context);
    // The same report without stopping, for failures the caller survives.
    static void logError(long code, const char* context);

    void delayedRelease(gpu::Object* object);
    void delayedRelease(gpu::Resource* resource);
    void releaseDelayedResources();
    int getNumDelayedObjects() const { return delayedObjects.count; }
    int getNumDelayedResources() const { return delayedResources.count; }

    u32 getCaps() const { return caps; }
    bool isDepthReversed() const { return reversedDepth; }
    const Matrix& getDeviceProjection() const { return deviceProjection; }
    f32 getDepthRange() const { return depthRange; }

protected:
    RenderDeviceDX9(gpu::Device* device, TextureFormat displayFormat);

    void initCaps(TextureFormat displayFormat);
    void flushViewport();
    void flushMatrices(u32 dirty, bool changed);
    void flushLights();
    void flushMaterialColors();
    void flushFog();
    void flushBuffers();
    PixelShaderDX9* currentPixelShader();

    gpu::Device* device;  // owned
    RenderTargetDX9** targets = nullptr;
    i32 numTargets = 0;
    i32 maxTargets = 0;
    DepthStencilTargetDX9* depthTarget = nullptr;
    SamplerDX9* samplers = nullptr;
    i32 numSamplers = 0;
    i32 maxSamplers = 0;
    u32 caps = 0;
    bool reversedDepth = false;
    FlexArray<gpu::Object*> delayedObjects;
    FlexArray<gpu::Resource*> delayedResources;
    Matrix deviceProjection;
    f32 depthRange = 1.0f;
};

class RenderDeviceWinDX9 : public RenderDeviceDX9 {
public:
    // A windowed device; a failure stops the program.
    static RenderDeviceWinDX9* CreateWindowed(Window* window, const RenderDeviceDescriptionDX9& description);
    static RenderDeviceWinDX9* CreateWindowed(SDL_Window* window, const RenderDeviceDescriptionDX9& description);
    // A full-screen device, or null after logging why.
    static RenderDeviceWinDX9* CreateFullscreen(Window* window, const RenderDeviceDescriptionDX9& description);
    static RenderDeviceWinDX9* CreateFullscreen(SDL_Window* window, const RenderDeviceDescriptionDX9& description);
    // Forgets the driver (after the last device is gone), so that the next
    // creation asks gpu::CreateDriver again.
    static void ReleaseDriver();

    ~RenderDeviceWinDX9() override;

    bool beginFrame();
    void endFrame();
    bool enterFullscreen();
    bool exitFullscreen();
    void setLost();
    bool reset();
    bool isLost() const { return lost; }
    RenderDisplayWinDX9* getDisplay() const { return display; }

private:
    RenderDeviceWinDX9(gpu::Device* device, RenderDisplayWinDX9* display);
    static RenderDisplayWinDX9* CreateDisplay(gpu::Device* device, SDL_Window* window,
                                              const RenderDeviceDescriptionDX9& description);

    RenderDisplayWinDX9* display;  // owned
    bool lost = false;
};

// The driver in use (null before the first device) and the parameters the
// device was created with.
gpu::Driver* RenderDX9_GetDriver();
const gpu::PresentParameters& RenderDX9_GetPresentParameters();

}  // namespace brisvel
