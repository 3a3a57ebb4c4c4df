// Creation of the device and its display, frames, loss and reset, the format
// tables and error reporting. The state flush is in RenderFlushDX9.cpp.
#include "brisvel/render/dx9/RenderDeviceDX9.h"

#include <SDL.h>

#include <cstring>

#include "brisvel/kernel/Event.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderLight.h"
#include "brisvel/render/Texture.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/util/String.h"

#if __has_include("brisvel/window/Window.h")
#include "brisvel/window/Window.h"
#define BRISVEL_HAS_WINDOW 1
#endif

namespace brisvel {

namespace {

// The driver interface is module-wide and made once by CreateInterface. Every device creation and
// format check below goes through it, and ReleaseDriver drops it.
gpu::Driver* sD3D = nullptr;
// Holds the present parameters of the last successful device creation or windowed reset. reset and
// exitFullscreen start from this copy, so it must describe the device as it was made.
gpu::PresentParameters sPresentParams;

// Returns at once if the driver already exists, so both Create paths can call it. A failed driver
// is fatal, while failed adapter or display-mode queries are only logged.
void CreateInterface() {
    if (sD3D) return;
    sD3D = gpu::CreateDriver();
    if (!sD3D) Kernel_Panic("dx9: failed to create D3D");
    gpu::AdapterIdentifier id;
    if (!gpu::Failed(sD3D->getAdapterIdentifier(&id))) {
        Kernel_Log("dx9: device:  %s (%u.%u.%u)", id.deviceName, id.deviceId, id.subSysId, id.revision);
        Kernel_Log("     driver:  %s", id.driver);
        Kernel_Log("     version: %llu", id.driverVersion);
        Kernel_Log("     vendor:  %u", id.vendorId);
        Kernel_Log("     uid:     %u", id.deviceIdentifier[0]);
    } else {
        Kernel_Log("dx9: failed to get adapter info");
    }
    gpu::DisplayMode mode;
    if (!gpu::Failed(sD3D->getAdapterDisplayMode(&mode)))
        Kernel_Log("dx9: display size %dx%d, refresh %d, format 0x%x", int(mode.width), int(mode.height),
                   int(mode.refreshRate), mode.format);
}

void GetClientSize(SDL_Window* window, int* w, int* h) {
    *w = *h = 0;
    if (!window) return;
    // A window with the SDL OpenGL flag reports its drawable size, which can differ from its
    // window size on high-density displays. Any other window uses the window size.
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) SDL_GL_GetDrawableSize(window, w, h);
    else SDL_GetWindowSize(window, w, h);
}

// Starts from default parameters each time, so nothing from an earlier device survives. The back
// buffer takes the client size measured before any borderless resize, and negative sizes become 0.
void BuildPresentParameters(SDL_Window* window, const RenderDeviceDescriptionDX9& d) {
    sPresentParams = gpu::PresentParameters();
    int w = 0, h = 0;
    GetClientSize(window, &w, &h);
    if (d.borderless && window) {
        // Cover the client area without frame or caption.
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, 0, 0);
        SDL_SetWindowSize(window, w, h);
        SDL_ShowWindow(window);
    }
    gpu::PresentParameters& p = sPresentParams;
    p.backBufferWidth = u32(w > 0 ? w : 0);
    p.backBufferHeight = u32(h > 0 ? h : 0);
    // Both format lookups here panic on a colour, depth or anti-alias value their tables do not
    // list.
    p.backBufferFormat = Render_GetSurfaceFormat(d.colorFormat);
    p.backBufferCount = 1;
    p.multiSampleType = Render_GetMultiSampleType(d.antiAliasMode);
    p.multiSampleQuality = 0;
    p.swapEffect = 1;
    p.deviceWindow = window;
    // A depth format of 0 means no automatic depth buffer. With one, the flag lets the driver
    // discard depth contents after each present.
    if (d.depthFormat != 0) {
        p.enableAutoDepthStencil = true;
        p.autoDepthStencilFormat = Render_GetSurfaceFormat(d.depthFormat);
        p.flags = gpu::kPresentFlagDiscardDepthStencil;
    } else {
        p.enableAutoDepthStencil = false;
        p.flags = 0;
    }
    // With vsync, present waits for one vertical retrace; without it, present happens immediately.
    p.presentationInterval = d.vsync ? gpu::kPresentIntervalOne : gpu::kPresentIntervalImmediate;
}

// Sends a system event of the given type to the event listeners through Event_DispatchEvent.
void DispatchSystemEvent(i32 type) {
    SystemEvent e;
    e.type = type;
    Event_DispatchEvent(&e);
}

}  // namespace

gpu::Driver* RenderDX9_GetDriver() { return sD3D; }

const gpu::PresentParameters& RenderDX9_GetPresentParameters() { return sPresentParams; }

// ---------------------------------------------------------------------------
// Formats

u32 Render_GetSurfaceFormat(TextureFormat format) {
    // Only the low 7 bits select the device format, so values that differ only in higher bits map
    // alike; sRGB usage is added separately by Render_GetSurfaceUsage. Formats 2 and 125 share
    // kFormatA8R8G8B8, and any unlisted value is fatal.
    switch (format & 127) {
    case 2:
    case 125: return gpu::kFormatA8R8G8B8;
    case 5: return gpu::kFormatR8G8B8;
    case 7: return gpu::kFormatR5G6B5;
    case 8: return gpu::kFormatA8;
    case 9: return gpu::kFormatL8;
    case 10: return gpu::kFormatA8L8;
    case 11: return gpu::kFormatR16F;
    case 12: return gpu::kFormatG16R16F;
    case 13: return gpu::kFormatA16B16G16R16F;
    case 14: return gpu::kFormatR32F;
    case 15: return gpu::kFormatG32R32F;
    case 16: return gpu::kFormatA32B32G32R32F;
    case 17: return gpu::kFormatDXT1;
    case 18: return gpu::kFormatDXT3;
    case 23: return gpu::kFormatD16;
    case 25: return gpu::kFormatD24X8;
    case 26: return gpu::kFormatD24S8;
    case 27: return gpu::kFormatD24FS8;
    case 29: return gpu::kFormatNull;
    case 30: return gpu::kFormatINTZ;
    case 31: return gpu::kFormatRESV;
    case 124: return gpu::kFormatX8R8G8B8;
    default: Kernel_Panic("dx9: unsupported texture format %d", format);
    }
}

// The display and surface tables are the same on this platform.
u32 Render_GetDisplayFormat(TextureFormat format) { return Render_GetSurfaceFormat(format); }

u32 Render_GetSurfaceUsage(TextureFormat format) { return (format & kTextureFormatSrgb) ? u32(gpu::kUsageSrgb) : 0; }

// Lists the same values as Render_GetSurfaceFormat, so a format accepted here never reaches that
// function's fatal default.
bool Render_IsKnownTextureFormat(TextureFormat format) {
    switch (format & 127) {
    case 2:
    case 5:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 23:
    case 25:
    case 26:
    case 27:
    case 29:
    case 30:
    case 31:
    case 124:
    case 125: return true;
    default: return false;
    }
}

// Maps a device format read back from the driver to a texture format. Any device format outside
// the list gives 0.
TextureFormat Render_GetTextureFormat(u32 f) {
    switch (f) {
    case gpu::kFormatR8G8B8: return 6;
    case gpu::kFormatA8R8G8B8: return 2;
    case gpu::kFormatR5G6B5: return 7;
    case gpu::kFormatA8: return 8;
    case gpu::kFormatA8B8G8R8: return 1;
    case gpu::kFormatL8: return 9;
    case gpu::kFormatA8L8: return 10;
    case gpu::kFormatD24S8: return 26;
    case gpu::kFormatD24X8: return 25;
    case gpu::kFormatD16: return 23;
    case gpu::kFormatD24FS8: return 27;
    case gpu::kFormatR16F: return 11;
    case gpu::kFormatG16R16F: return 12;
    case gpu::kFormatA16B16G16R16F: return 13;
    case gpu::kFormatR32F: return 14;
    case gpu::kFormatG32R32F: return 15;
    case gpu::kFormatA32B32G32R32F: return 16;
    case gpu::kFormatDXT1: return 17;
    case gpu::kFormatDXT3: return 18;
    case gpu::kFormatNull: return 29;
    case gpu::kFormatINTZ: return 30;
    case gpu::kFormatRESV: return 31;
    default: return 0;
    }
}

// Returns bits per pixel for size estimates. Block-compressed formats give their average per
// pixel, 4 for kFormatDXT1 and 8 for kFormatDXT3, and unknown formats give 0.
int Render_GetBitsPerPixel(u32 f) {
    switch (f) {
    case gpu::kFormatA8R8G8B8:
    case gpu::kFormatA8B8G8R8:
    case gpu::kFormatD24S8:
    case gpu::kFormatD24X8:
    case gpu::kFormatD24FS8:
    case gpu::kFormatR32F:
    case gpu::kFormatG16R16F:
    case gpu::kFormatINTZ:
    case gpu::kFormatRESV: return 32;
    case gpu::kFormatR5G6B5:
    case gpu::kFormatA8L8:
    case gpu::kFormatD16:
    case gpu::kFormatR16F: return 16;
    case gpu::kFormatA8:
    case gpu::kFormatL8: return 8;
    case gpu::kFormatA16B16G16R16F:
    case gpu::kFormatG32R32F: return 64;
    case gpu::kFormatA32B32G32R32F: return 128;
    case gpu::kFormatDXT1: return 4;
    case gpu::kFormatDXT3: return 8;
    default: return 0;
    }
}

// The width is widened to 64 bits before multiplying, so large surfaces cannot overflow before the
// division. For example, 256 x 256 in DXT1 gives 65536 * 4 / 8 = 32768 bytes.
// Render_GetTextureSize returns this same value, so mip levels are not counted.
unsigned Render_GetSurfaceSize(int width, int height, TextureFormat format) {
    return unsigned(u64(u32(width)) * u32(height) * u32(Render_GetBitsPerPixel(Render_GetSurfaceFormat(format))) / 8);
}

unsigned Render_GetTextureSize(int width, int height, TextureFormat format) {
    return Render_GetSurfaceSize(width, height, format);
}

// Modes 1 to 4 map to device multisample types 2, 4, 8 and 16; any other mode is fatal.
u32 Render_GetMultiSampleType(AntiAliasMode mode) {
    switch (mode) {
    case 0: return gpu::kMultiSampleNone;
    case 1: return 2;
    case 2: return 4;
    case 3: return 8;
    case 4: return 16;
    default: Kernel_Panic("render: unsupported MSAA mode %d", mode);
    }
}

// Every device multisample type reads back as mode 0.
AntiAliasMode Render_GetAntiAliasMode(u32) { return 0; }

// ---------------------------------------------------------------------------
// Errors

const char* RenderDeviceDX9::getErrorMessage(long code) {
    // Returns names for the common failure codes, and nullptr for others, which both callers print
    // in hex instead.
    switch (code) {
    case gpu::kErrDeviceLost: return "D3DERR_DEVICELOST";
    case gpu::kErrOutOfMemory: return "E_OUTOFMEMORY";
    case gpu::kErrOutOfVideoMemory: return "D3DERR_OUTOFVIDEOMEMORY";
    case gpu::kErrNotFound: return "D3DERR_NOTFOUND";
    case gpu::kErrNotAvailable: return "D3DERR_NOTAVAILABLE";
    case gpu::kErrInvalidDevice: return "D3DERR_INVALIDDEVICE";
    case gpu::kErrInvalidCall: return "D3DERR_INVALIDCALL";
    case gpu::kErrInvalidData: return "D3DXERR_INVALIDDATA";
    default: return nullptr;
    }
}

// Only logs. reportError below is the fatal variant with the same messages.
void RenderDeviceDX9::logError(long code, const char* context) {
    if (context) Kernel_Log("dx9 failure: %s", context);
    const char* name = getErrorMessage(code);
    if (name) Kernel_Log("dx9: received error: %s", name);
    else Kernel_Log("dx9: received error 0x%x", unsigned(code));
}

// Every code is fatal: a named code panics with its name, any other with its hex value.
void RenderDeviceDX9::reportError(long code, const char* context) {
    if (context) Kernel_Log("dx9 failure: %s", context);
    const char* name = getErrorMessage(code);
    if (name) Kernel_Panic("dx9: received error: %s", name);
    Kernel_Panic("dx9: received error 0x%x", unsigned(code));
}

// ---------------------------------------------------------------------------
// RenderDeviceDX9

RenderDeviceDX9::RenderDeviceDX9(gpu::Device* d, TextureFormat displayFormat) : device(d) {
    delayedObjects.resize(32);
    delayedResources.resize(512);
    // Runs after device is set in the initializer list. It fills targets and samplers, which the
    // rest of the class indexes by numTargets and numSamplers.
    initCaps(displayFormat);
}

void RenderDeviceDX9::initCaps(TextureFormat displayFormat) {
    gpu::Caps c;
    if (gpu::Failed(device->getDeviceCaps(&c))) {
        Kernel_Log("dx9: failed to get device caps");
    } else {
        // If neither power-of-two restriction flag is set, textures of any size are accepted.
        if (!(c.textureCaps & (gpu::kTextureCapsPow2 | gpu::kTextureCapsNonPow2Conditional))) {
            Kernel_Log("dx9: non-pow2 textures are supported");
            caps |= kDeviceCapsNonPow2;
        }
        vertexShaderMajor = i32(c.vertexShaderMajor);
        vertexShaderMinor = i32(c.vertexShaderMinor);
        pixelShaderMajor = i32(c.pixelShaderMajor);
        pixelShaderMinor = i32(c.pixelShaderMinor);
        Kernel_Log("dx9: vertex shader %d.%d, pixel shader %d.%d", vertexShaderMajor, vertexShaderMinor,
                   pixelShaderMajor, pixelShaderMinor);
        // Keeps at least one target slot even when the driver reports none; numTargets and
        // maxTargets start equal.
        numTargets = maxTargets = i32(c.numSimultaneousRTs > 0 ? c.numSimultaneousRTs : 1);
        targets = new RenderTargetDX9*[size_t(numTargets)];
        for (i32 i = 0; i < numTargets; ++i) targets[i] = nullptr;
        // Pixel shader model 2 or later gets 16 samplers, older models 4. Each sampler is told its
        // own slot index.
        numSamplers = maxSamplers = pixelShaderMajor >= 2 ? 16 : 4;
        samplers = new SamplerDX9[size_t(numSamplers)];
        for (i32 i = 0; i < numSamplers; ++i) samplers[i].setIndex(i);
        Kernel_Log("dx9: %d render targets, %d samplers", numTargets, numSamplers);
    }
    // The format checks use the adapter format of the display format and run even when the caps
    // query above failed.
    gpu::Driver* driver = device->getDriver();
    if (!driver) return;
    u32 adapterFormat = Render_GetDisplayFormat(displayFormat);
    if (!gpu::Failed(driver->checkDeviceFormat(adapterFormat, gpu::kUsageRenderTarget, gpu::kResourceSurface,
                                               gpu::kFormatNull))) {
        Kernel_Log("dx9: NULL surface support");
        caps |= kDeviceCapsNullTarget;
    }
    if (!gpu::Failed(driver->checkDeviceFormat(adapterFormat, gpu::kUsageDepthStencil, gpu::kResourceSurface,
                                               gpu::kFormatINTZ))) {
        Kernel_Log("dx9: INTZ surface support");
        caps |= kDeviceCapsINTZ;
    }
    if (!gpu::Failed(driver->checkDeviceFormat(adapterFormat, gpu::kUsageDepthStencil, gpu::kResourceSurface,
                                               gpu::kFormatRESV))) {
        Kernel_Log("dx9: RESV surface support");
        caps |= kDeviceCapsRESV;
    }
}

RenderDeviceDX9::~RenderDeviceDX9() {
    clearResources();
    // The samplers give their textures back; those may still hand device
    // objects to the delayed lists, which are emptied after.
    delete[] samplers;
    samplers = nullptr;
    numSamplers = 0;
    delete[] targets;
    targets = nullptr;
    numTargets = 0;
    releaseDelayedResources();
    // Clears the global only if it points at this device, so destroying another device leaves it
    // alone.
    if (gRenderDevice == this) gRenderDevice = nullptr;
    // The device reference is dropped last, after every queued device object has been released.
    device->release();
}

// Returns false before the driver exists. When the current display mode cannot be read,
// kFormatX8R8G8B8 is used as the adapter format.
bool RenderDeviceDX9::isValidSurfaceFormat(TextureFormat format, unsigned usage) {
    if (!sD3D) return false;
    gpu::DisplayMode mode;
    u32 adapterFormat = gpu::Failed(sD3D->getAdapterDisplayMode(&mode)) ? u32(gpu::kFormatX8R8G8B8) : mode.format;
    return !gpu::Failed(
        sD3D->checkDeviceFormat(adapterFormat, usage, gpu::kResourceSurface, Render_GetSurfaceFormat(format)));
}

// Always leaves a terminated string in a usable buffer; it stays empty when the adapter cannot be
// identified.
void RenderDeviceDX9::getDescription(char* buffer, int size) {
    if (!buffer || size <= 0) return;
    buffer[0] = '\0';
    gpu::AdapterIdentifier id;
    if (!sD3D || gpu::Failed(sD3D->getAdapterIdentifier(&id))) return;
    String_Printf(buffer, size, "%s (vendor 0x%x, device 0x%x), ID 0x%x, driver %s, VS %d.%d, FS %d.%d", id.deviceName,
                  id.vendorId, id.deviceId, id.deviceIdentifier[0], id.driver, vertexShaderMajor, vertexShaderMinor,
                  pixelShaderMajor, pixelShaderMinor);
}

// Queues device objects instead of releasing them. The queues are emptied by
// releaseDelayedResources after present, on loss and at destruction. Null is ignored.
void RenderDeviceDX9::delayedRelease(gpu::Object* object) {
    if (object) delayedObjects.append(object);
}

void RenderDeviceDX9::delayedRelease(gpu::Resource* resource) {
    if (resource) delayedResources.append(resource);
}

// Objects are released and cleared before resources, so anything a released resource appends to
// delayedObjects waits for the next call.
void RenderDeviceDX9::releaseDelayedResources() {
    // Releasing may hand further objects to the lists: take them as they come.
    for (i32 i = 0; i < delayedObjects.count; ++i) delayedObjects[i]->release();
    delayedObjects.clear();
    for (i32 i = 0; i < delayedResources.count; ++i) delayedResources[i]->release();
    delayedResources.clear();
}

RenderTarget* RenderDeviceDX9::getRenderTargetAt(int slot) const {
    return slot >= 0 && slot < numTargets ? targets[slot] : nullptr;
}

DepthStencilTarget* RenderDeviceDX9::getDepthStencil() const { return depthTarget; }

// Only records the target and marks kChangeTargets; the device sees it at the next flush or clear.
// Repeating the current target changes nothing, and out-of-range slots are ignored.
void RenderDeviceDX9::setRenderTarget(int slot, RenderTarget* target) {
    if (slot < 0 || slot >= numTargets) return;
    RenderTargetDX9* t = static_cast<RenderTargetDX9*>(target);
    if (targets[slot] == t) return;
    targets[slot] = t;
    changeMask |= kChangeTargets;
}

void RenderDeviceDX9::setDepthStencil(DepthStencilTarget* target) {
    DepthStencilTargetDX9* t = static_cast<DepthStencilTargetDX9*>(target);
    if (depthTarget == t) return;
    depthTarget = t;
    changeMask |= kChangeTargets;
    // The format that Render_GetSurfaceFormat maps to kFormatD24FS8 turns on reversed depth, which
    // makes the depth clear value 0 instead of 1. Viewport and depth test are flushed again only
    // when this flips.
    bool reversed = t && (t->format & 127) == 27;
    if (reversed != reversedDepth) {
        reversedDepth = reversed;
        changeMask |= kChangeViewport | kChangeDepthTest;
    }
}

// Marks every change bit and every sampler, so the next flush writes all state. reset and
// exitFullscreen need this because the device forgot its state.
void RenderDeviceDX9::invalidateState() {
    changeMask = 0xFFFFFFFFu;
    for (i32 i = 0; i < numSamplers; ++i) samplers[i].invalidateState();
}

// Copies the first two rows from p and builds the depth rows for the device, with zDirection s
// flipping depth.
void RenderDeviceDX9::setProjectionMatrix(const ProjectionMatrix& p) {
    projectionMatrix = p;
    Matrix m;
    for (int i = 0; i < 8; ++i) m.m[i] = p.m[i];
    // Equal near and far give r = 0 instead of a division by zero.
    f32 r = p.far != p.near ? 1.0f / (p.far - p.near) : 0.0f;
    f32 s = p.zDirection;
    // Perspective when fieldOfView is nonzero. With near 1, far 101 and s 1, r is 0.01, m[10] is
    // 1.01 and m[14] is -1.01, so depth 1 maps to 0 and depth 101 maps to 1.
    if (p.fieldOfView != 0.0f) {
        m.m[8] = 0.0f;
        m.m[9] = 0.0f;
        m.m[10] = s * p.far * r;
        m.m[11] = s;
        m.m[12] = 0.0f;
        m.m[13] = 0.0f;
        m.m[14] = -p.far * p.near * r;
        m.m[15] = 0.0f;
    } else {
        m.m[8] = 0.0f;
        m.m[9] = 0.0f;
        m.m[10] = s * r;
        m.m[11] = 0.0f;
        m.m[12] = p.m[12];
        m.m[13] = p.m[13];
        m.m[14] = -p.near * r;
        m.m[15] = 1.0f;
    }
    deviceProjection = m;
    f32 range = p.far - p.near;
    // depthRange has a floor of 0.1, so a reversed or tiny range never gives zero or a negative
    // value.
    depthRange = range > 0.1f ? range : 0.1f;
    // An odd number of negative axis directions mirrors the image and reverses triangle winding.
    // Culling is flushed again only when that parity changes.
    u32 mirrored = (p.xDirection * p.yDirection * p.zDirection) < 0.0f ? 1u : 0u;
    if (mirrored != (projectionFlags & 1u)) {
        projectionFlags = (projectionFlags & ~1u) | mirrored;
        changeMask |= kChangeCulling;
    }
    changeMask |= kChangeProjection;
}

// Binds each directional light's shadow map, in list order, to the one sampler at location first.
// It stops at the first light without a map and does nothing when no sampler is there.
void RenderDeviceDX9::addShadowSamplers(int first) {
    Sampler* sampler = getSamplerAtLocation(first);
    if (!sampler) return;
    for (RenderLight* light : directionalLights) {
        Texture* map = light->getShadowMap();
        if (!map) break;
        map->bind(sampler);
    }
}

// Targets and viewport must reach the device before the clear, because the clear acts on the bound
// surfaces. Other pending state waits for flushState.
void RenderDeviceDX9::clear(RenderLayerMask mask) {
    if (changeMask & kChangeTargets) {
        flushRenderTargets();
        changeMask &= ~u32(kChangeTargets);
    }
    if (changeMask & kChangeViewport) {
        flushViewport();
        changeMask &= ~u32(kChangeViewport);
    }
    u32 flags = 0;
    if ((mask & kRenderLayerColor) && numTargets > 0 && targets[0]) flags |= gpu::kClearTarget;
    if ((mask & kRenderLayerDepth) && depthTarget) flags |= gpu::kClearZBuffer;
    // Nothing is cleared when none of the requested layers has a bound target.
    if (!flags) return;
    // Converts a channel to 0..255 by truncation: 0.5 gives 127 and values of 1 or more give 255.
    // Negative or NaN values give 0 because !(v > 0) holds for them.
    auto channel = [](f32 c) -> u32 {
        f32 v = c * 255.0f;
        if (!(v > 0.0f)) return 0;
        if (v >= 255.0f) return 255;
        return u32(v);
    };
    u32 color = (channel(clearColor.a) << 24) | (channel(clearColor.r) << 16) | (channel(clearColor.g) << 8) |
                channel(clearColor.b);
    // Stencil is never cleared here. Depth clears to the far value: 0 with reversed depth and 1
    // otherwise.
    device->clear(flags, color, reversedDepth ? 0.0f : 1.0f, 0);
}

// ---------------------------------------------------------------------------
// RenderDeviceWinDX9

RenderDeviceWinDX9::RenderDeviceWinDX9(gpu::Device* d, RenderDisplayWinDX9* disp)
    : RenderDeviceDX9(d, disp->format), display(disp) {
    // Starts on the display's own back buffer and depth surface, and makes this the global device.
    lost = false;
    setRenderTarget(0, display->target);
    setDepthStencil(display->depth);
    gRenderDevice = this;
}

RenderDeviceWinDX9::~RenderDeviceWinDX9() {
    // The cache forgets the display's targets before they go.
    for (i32 i = 0; i < numTargets; ++i) targets[i] = nullptr;
    depthTarget = nullptr;
    // The display is deleted after the slots are emptied, so the base destructor never sees its
    // targets.
    delete display;
    display = nullptr;
}

// Releases the module-wide driver. A later Create call makes a new one through CreateInterface.
void RenderDeviceWinDX9::ReleaseDriver() {
    if (sD3D) sD3D->release();
    sD3D = nullptr;
}

// Wraps the device's back buffer in a target, plus its depth surface when the description has a
// depth format. Failing to get either surface is fatal.
RenderDisplayWinDX9* RenderDeviceWinDX9::CreateDisplay(gpu::Device* device, SDL_Window* window,
                                                       const RenderDeviceDescriptionDX9& description) {
    gpu::Surface* surface = nullptr;
    gpu::Result r = device->getBackBuffer(0, &surface);
    if (gpu::Failed(r) || !surface) Kernel_Panic("dx9: could not get render surface (0x%x)", unsigned(r));
    RenderTargetDX9* target = RenderTargetDX9::CreateWithRef(surface, description.colorFormat);
    DepthStencilTargetDX9* depth = nullptr;
    if (description.depthFormat != 0) {
        gpu::Surface* depthSurface = nullptr;
        r = device->getDepthStencilSurface(&depthSurface);
        if (gpu::Failed(r) || !depthSurface) Kernel_Panic("dx9: could not get depth surface (0x%x)", unsigned(r));
        depth = DepthStencilTargetDX9::CreateWithRef(depthSurface);
    }
    return RenderDisplayWinDX9::CreateDefault(window, target, depth);
}

// Without the window module, a null SDL window is passed and the window argument is unused.
RenderDeviceWinDX9* RenderDeviceWinDX9::CreateWindowed(Window* window, const RenderDeviceDescriptionDX9& description) {
#ifdef BRISVEL_HAS_WINDOW
    return CreateWindowed(window ? window->getSDLWindow() : nullptr, description);
#else
    (void)window;
    return CreateWindowed(static_cast<SDL_Window*>(nullptr), description);
#endif
}

RenderDeviceWinDX9* RenderDeviceWinDX9::CreateFullscreen(Window* window,
                                                         const RenderDeviceDescriptionDX9& description) {
#ifdef BRISVEL_HAS_WINDOW
    return CreateFullscreen(window ? window->getSDLWindow() : nullptr, description);
#else
    (void)window;
    return CreateFullscreen(static_cast<SDL_Window*>(nullptr), description);
#endif
}

RenderDeviceWinDX9* RenderDeviceWinDX9::CreateWindowed(SDL_Window* window,
                                                       const RenderDeviceDescriptionDX9& description) {
    // Tries a pure device with hardware vertex processing first, then the same without pure. Only
    // the second failure is fatal.
    CreateInterface();
    BuildPresentParameters(window, description);
    sPresentParams.windowed = true;
    sPresentParams.refreshRate = 0;
    // createDevice receives a copy, which is refilled from sPresentParams before the retry. The
    // copy from the successful call becomes sPresentParams for later resets.
    gpu::PresentParameters params = sPresentParams;
    gpu::Device* device = nullptr;
    gpu::Result r = sD3D->createDevice(window, gpu::kCreateHardwareVertexProcessing | gpu::kCreatePureDevice, &params,
                                       &device);
    if (gpu::Failed(r) || !device) {
        Kernel_Log("dx9: failed to create windowed device (0x%x), dropping pure device", unsigned(r));
        params = sPresentParams;
        r = sD3D->createDevice(window, gpu::kCreateHardwareVertexProcessing, &params, &device);
        if (gpu::Failed(r) || !device) Kernel_Panic("dx9: failed to create windowed device (0x%x)", unsigned(r));
    }
    sPresentParams = params;
    RenderDisplayWinDX9* display = CreateDisplay(device, window, description);
    return new RenderDeviceWinDX9(device, display);
}

RenderDeviceWinDX9* RenderDeviceWinDX9::CreateFullscreen(SDL_Window* window,
                                                         const RenderDeviceDescriptionDX9& description) {
    CreateInterface();
    gpu::DisplayMode mode;
    u32 displayFormat = gpu::kFormatX8R8G8B8;
    gpu::Result r = sD3D->getAdapterDisplayMode(&mode);
    if (gpu::Failed(r)) Kernel_Log("dx9: failed to get adapter display format (0x%x)", unsigned(r));
    else displayFormat = mode.format;
    // Format 2 is checked as kFormatX8R8G8B8 instead of the kFormatA8R8G8B8 the table gives. An
    // unsupported combination returns nullptr rather than panicking.
    u32 checked = description.colorFormat == 2 ? u32(gpu::kFormatX8R8G8B8) : Render_GetSurfaceFormat(description.colorFormat);
    r = sD3D->checkDeviceType(displayFormat, checked, false);
    if (gpu::Failed(r)) {
        Kernel_Log("ERROR dx9: unsupported fullscreen mode %d / 0x%x, 0x%x (0x%x)", description.colorFormat, checked,
                   displayFormat, unsigned(r));
        return nullptr;
    }
    BuildPresentParameters(window, description);
    // The main display's size unless the description gives one.
    gpu::DisplayMode main;
    bool haveMain = !gpu::Failed(sD3D->getAdapterDisplayMode(&main));
    // A zero or negative size in the description means the size of the current display mode, or 0
    // when that cannot be read.
    sPresentParams.backBufferWidth = description.width > 0 ? u32(description.width) : haveMain ? main.width : 0;
    sPresentParams.backBufferHeight = description.height > 0 ? u32(description.height) : haveMain ? main.height : 0;
    sPresentParams.windowed = false;
    gpu::PresentParameters params = sPresentParams;
    gpu::Device* device = nullptr;
    // Unlike the windowed path, there is no retry without a pure device, and failure returns
    // nullptr.
    r = sD3D->createDevice(window, gpu::kCreateHardwareVertexProcessing | gpu::kCreatePureDevice, &params, &device);
    if (gpu::Failed(r) || !device) {
        Kernel_Log("ERROR dx9: failed to create fullscreen device (0x%x)", unsigned(r));
        return nullptr;
    }
    sPresentParams = params;
    RenderDisplayWinDX9* display = CreateDisplay(device, window, description);
    return new RenderDeviceWinDX9(device, display);
}

// The previous frame is presented here, before the new scene begins. When the device is lost, a
// reset must succeed first or the frame is skipped.
bool RenderDeviceWinDX9::beginFrame() {
    if (lost && !reset()) return false;
    gpu::Result r = device->present();
    // A device lost at present goes through setLost and the frame is skipped; the next beginFrame
    // tries a reset.
    if (r == gpu::kErrDeviceLost) {
        setLost();
        return false;
    }
    // Objects queued during the previous frame are released only after that frame has been
    // presented.
    releaseDelayedResources();
    r = device->beginScene();
    if (r == gpu::kErrDeviceLost && !lost) setLost();
    // inFrame is true only when beginScene succeeded.
    inFrame = !gpu::Failed(r);
    return inFrame;
}

void RenderDeviceWinDX9::endFrame() {
    device->endScene();
    inFrame = false;
    // Samplers drop their bound textures at the end of each frame, so every frame binds its own.
    for (i32 i = 0; i < numSamplers; ++i) samplers[i].clear(device);
}

// Always fails; a fullscreen device comes only from CreateFullscreen.
bool RenderDeviceWinDX9::enterFullscreen() {
    Kernel_Log("RenderDevice: enterFullscreen not supported");
    return false;
}

// Resets with windowed parameters. On success these become sPresentParams, so later resets stay
// windowed.
bool RenderDeviceWinDX9::exitFullscreen() {
    gpu::PresentParameters params = sPresentParams;
    params.windowed = true;
    gpu::Result r = device->reset(&params);
    if (gpu::Failed(r)) {
        // Reported, not fatal: the device goes lost and the caller learns of it.
        logError(r, "exitFullscreen");
        if (!lost) setLost();
        return false;
    }
    Kernel_Log("RenderDevice: exited fullscreen");
    sPresentParams = params;
    // The reset made new display surfaces and set every device state back.
    gpu::Surface* surface = nullptr;
    if (!gpu::Failed(device->getBackBuffer(0, &surface))) display->target->setRef(surface);
    if (display->depth) {
        gpu::Surface* depthSurface = nullptr;
        if (!gpu::Failed(device->getDepthStencilSurface(&depthSurface))) display->depth->setRef(depthSurface);
    }
    invalidateState();
    return true;
}

// Does nothing while already lost. Otherwise the display targets go back to slot 0 and the depth
// slot, and the other slots are emptied and flushed so the device holds only display surfaces.
// Then their references are dropped along with sampler textures, shadow maps and shadow targets.
// Listeners are told before the delayed lists are emptied, so whatever they queue is released too.
void RenderDeviceWinDX9::setLost() {
    if (lost) return;
    Kernel_Log("RenderDevice: device lost");
    setRenderTarget(0, display->target);
    setDepthStencil(display->depth);
    for (i32 i = 1; i < numTargets; ++i) setRenderTarget(i, nullptr);
    flushRenderTargets();
    display->target->setRef(nullptr);
    if (display->depth) display->depth->setRef(nullptr);
    for (i32 i = 0; i < numSamplers; ++i) samplers[i].clear(device);
    for (int i = 0; i < Render_GetNumShadowLights(); ++i) Render_GetShadowLightAt(i)->destroyShadowMap();
    Render_DestroyShadowTargets();
    DispatchSystemEvent(kSystemEventRenderDeviceLost);
    releaseDelayedResources();
    lost = true;
}

// Returns false while the device is still lost, leaving lost set so the next beginFrame tries
// again. On success it rewraps the new display surfaces, tells listeners and forces a full state
// flush.
bool RenderDeviceWinDX9::reset() {
    // Resets only once testCooperativeLevel no longer reports the device as lost.
    if (device->testCooperativeLevel() == gpu::kErrDeviceLost) return false;
    gpu::PresentParameters params = sPresentParams;
    if (gpu::Failed(device->reset(&params))) return false;
    Kernel_Log("RenderDevice: device reset");
    gpu::Surface* surface = nullptr;
    if (!gpu::Failed(device->getBackBuffer(0, &surface))) display->target->setRef(surface);
    if (display->depth) {
        gpu::Surface* depthSurface = nullptr;
        if (!gpu::Failed(device->getDepthStencilSurface(&depthSurface))) display->depth->setRef(depthSurface);
    }
    changeMask |= kChangeTargets;
    DispatchSystemEvent(kSystemEventRenderDeviceGained);
    invalidateState();
    lost = false;
    return true;
}

}  // namespace brisvel
