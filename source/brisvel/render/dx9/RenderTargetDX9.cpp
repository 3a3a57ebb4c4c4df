/*
 * Builds and tears down the DirectX 9 halves of colour and depth-stencil targets and the window
 * display that owns them. The factory methods check a request with CanAsk, then make the device
 * texture and the surface drawn into through CreateTextureTarget, and hand both references to a
 * target. The target's TargetSurfacesDX9 base wraps the texture as an engine Texture and releases
 * everything on destruction. Display and wrapped targets hold only a surface, while a multisampled
 * texture target draws into its own surface, which capture resolves into the texture's level 0.
 * Target destructors unbind themselves from the render device, so deleting a bound target leaves
 * no stale slot.
 */
#include "brisvel/render/dx9/RenderTargetDX9.h"

#include <SDL.h>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/Texture.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/TextureResourceDX9.h"

namespace brisvel {

namespace {

// Assumes the global render device is a RenderDeviceDX9, and returns null when no device exists.
RenderDeviceDX9* DX9() { return static_cast<RenderDeviceDX9*>(gRenderDevice); }

// Null when there is no render device, so callers can test for a device before any device call.
gpu::Device* Device() { return DX9() ? DX9()->getDevice() : nullptr; }

// The engine texture around a device texture made for a target (the resource
// keeps the device texture; the texture keeps the resource).
Texture* WrapTexture(gpu::Texture* deviceTexture, int width, int height, TextureFormat format,
                     TextureFilterMode filter) {
    TextureResourceDX9* resource = TextureResourceDX9::CreateFromRef(deviceTexture, width, height, format, filter, 0);
    Texture* texture = Texture::LoadFromResource(resource, 0);
    // The local resource reference is dropped once the texture has been made from it, which leaves
    // the texture as the holder of the resource.
    resource->release();
    return texture;
}

// Returns the level 0 surface with a reference the caller must release, as capture does after use.
// It returns null for a null texture or a failed call, and s is reset in case the failed call
// wrote to it.
gpu::Surface* LevelZero(gpu::Texture* deviceTexture) {
    gpu::Surface* s = nullptr;
    if (deviceTexture && gpu::Failed(deviceTexture->getSurfaceLevel(0, &s))) s = nullptr;
    return s;
}

// What every texture target checks before asking the device: a size, a format
// the device table knows and a multisample mode it knows.
bool CanAsk(const char* kind, int w, int h, TextureFormat format, AntiAliasMode aa) {
    if (!Device()) {
        Kernel_Log("dx9: no device for a %s (size %dx%d, format %d)", kind, w, h, format);
        return false;
    }
    // Non-positive sizes and anti-aliasing modes outside 0 to 4 are refused here, so
    // CreateTextureTarget can convert w and h to u32 without a negative value turning into a huge
    // size.
    if (w <= 0 || h <= 0 || !Render_IsKnownTextureFormat(format) || aa < 0 || aa > 4) {
        Kernel_Log("dx9: invalid %s (size %dx%d, format %d, aa %d)", kind, w, h, format, aa);
        return false;
    }
    return true;
}

// Makes a colour or depth-stencil surface (a colour one stored as sRGB when
// the format has the sRGB bit).
gpu::Result CreateSurface(gpu::Device* device, bool depth, u32 w, u32 h, TextureFormat format, AntiAliasMode aa,
                          gpu::Surface** s) {
    u32 deviceFormat = Render_GetSurfaceFormat(format);
    u32 multiSample = Render_GetMultiSampleType(aa);
    // A colour surface also gets the usage Render_GetSurfaceUsage gives for the format, which
    // carries the sRGB choice; a depth surface takes none.
    return depth ? device->createDepthStencilSurface(w, h, deviceFormat, multiSample, 0, false, s)
                 : device->createRenderTarget(w, h, deviceFormat, multiSample, 0, false, Render_GetSurfaceUsage(format),
                                              s);
}

// The surface of a display target; a failure stops the program.
gpu::Surface* CreateDisplaySurface(bool depth, int w, int h, TextureFormat format, AntiAliasMode aa) {
    gpu::Device* device = Device();
    u32 deviceFormat = Render_GetSurfaceFormat(format);
    gpu::Surface* s = nullptr;
    // Negative sizes are clamped to 0 before the u32 conversion, so -1 is requested as 0 rather
    // than as 4294967295.
    if (!device || gpu::Failed(CreateSurface(device, depth, u32(w > 0 ? w : 0), u32(h > 0 ? h : 0), format, aa,
                                             &s)) ||
        !s)
        Kernel_Panic("dx9: failed to create display surface (size %dx%d, format %d / %x, aa %d)", w, h, format,
                     deviceFormat, aa);
    return s;
}

// The device texture of a texture target and the surface drawn into: a
// multisampled one of its own, else the texture's level 0. False (logged, and
// nothing kept) when either cannot be made. kind names the target in messages.
bool CreateTextureTarget(const char* kind, bool depth, int w, int h, TextureFormat format, AntiAliasMode aa,
                         gpu::Texture** texture, gpu::Surface** surface) {
    // The device must be non-null here; both callers run CanAsk first, which logs and returns
    // false when there is no device.
    gpu::Device* device = Device();
    u32 deviceFormat = Render_GetSurfaceFormat(format);
    gpu::Surface* s = nullptr;
    // Mode 0 skips the separate surface. Any other mode makes a multisampled surface first, and
    // the single-level texture below then only receives resolved copies of it.
    if (aa != 0) {
        gpu::Result r = CreateSurface(device, depth, u32(w), u32(h), format, aa, &s);
        if (gpu::Failed(r) || !s) {
            Kernel_Log("dx9: failed to create %s surface (size %dx%d, format %d / %x, aa %d)", kind, w, h, format,
                       deviceFormat, aa);
            return false;
        }
    }
    gpu::Texture* t = nullptr;
    // A depth texture uses depth-stencil usage alone, while a colour texture adds render-target
    // usage to the format's surface usage.
    u32 usage = depth ? u32(gpu::kUsageDepthStencil) : gpu::kUsageRenderTarget | Render_GetSurfaceUsage(format);
    gpu::Result r = device->createTexture(u32(w), u32(h), 1, usage, deviceFormat, gpu::kPoolDefault, &t);
    // Level 0 becomes the draw surface only when no multisampled surface was made. If level 0
    // cannot be fetched, the texture is released and the branch below reports the texture as
    // failed.
    if (!gpu::Failed(r) && t && !s) {
        s = LevelZero(t);
        if (!s) {
            t->release();
            t = nullptr;
        }
    }
    if (gpu::Failed(r) || !t) {
        Kernel_Log("dx9: failed to create %s texture (size %dx%d, format %d / %x)", kind, w, h, format, deviceFormat);
        // A multisampled surface made above is released here, so a failure keeps no reference.
        if (s) s->release();
        return false;
    }
    *texture = t;
    *surface = s;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The generic classes

RenderTarget* RenderTarget::CreateForTexture(int w, int h, TextureFormat format, AntiAliasMode aa) {
    return RenderTargetDX9::CreateForTexture(w, h, format, aa);
}

// Every RenderTarget on this platform must be a RenderTargetDX9, because the static_cast does no
// check.
Texture* RenderTarget::captureToTexture() { return static_cast<RenderTargetDX9*>(this)->captureToTexture(); }

Image* RenderTarget::captureToImage() { return static_cast<RenderTargetDX9*>(this)->captureToImage(); }

DepthStencilTarget* DepthStencilTarget::CreateForTexture(int w, int h, TextureFormat format, AntiAliasMode aa) {
    return DepthStencilTargetDX9::CreateForTexture(w, h, format, aa);
}

Texture* DepthStencilTarget::captureToTexture() {
    return static_cast<DepthStencilTargetDX9*>(this)->captureToTexture();
}

Image* DepthStencilTarget::captureToImage() { return static_cast<DepthStencilTargetDX9*>(this)->captureToImage(); }

// ---------------------------------------------------------------------------
// TargetSurfacesDX9

TargetSurfacesDX9::TargetSurfacesDX9(gpu::Texture* t, gpu::Surface* s, int w, int h, TextureFormat f,
                                     AntiAliasMode aa, TextureFilterMode filter)
    : width(w), height(h), format(f), antiAliasMode(aa), surface(s) {
    // Surface-only targets (display, wrapped and null-format shadow map) pass no texture, so
    // texture stays null. A texture target gets its texture wrapped with the given filter, and
    // level 0 is fetched only when the caller gave no surface.
    if (t) {
        texture = WrapTexture(t, w, h, f, filter);
        if (!surface) surface = LevelZero(t);
    }
}

TargetSurfacesDX9::~TargetSurfacesDX9() {
    if (surface) surface->release();
    surface = nullptr;
    // SafeRelease drops the counted Texture reference, which is null for surface-only targets.
    SafeRelease(texture);
}

void TargetSurfacesDX9::setRef(gpu::Surface* s) {
    // The old surface is released before the new pointer is stored. The new one is taken over
    // without an added reference, so the caller must pass a reference it owns.
    if (surface) surface->release();
    surface = s;
}

Texture* TargetSurfacesDX9::capture() {
    if (!texture) return nullptr;
    // Only a multisampled target with a surface needs a resolve, since its drawing lives in its
    // own surface; stretchRect copies it into the texture's level 0 with point filtering. With
    // mode 0 the surface already is level 0.
    if (antiAliasMode != 0 && surface) {
        gpu::Texture* t = static_cast<TextureResourceDX9*>(texture->getResource())->getDeviceTexture();
        gpu::Surface* level = LevelZero(t);
        if (level) {
            gpu::Result r = Device()->stretchRect(surface, level, gpu::kFilterPoint);
            // A failed resolve is only logged, and the texture is still returned with its older
            // contents.
            if (gpu::Failed(r)) RenderDeviceDX9::logError(r, "captureToTexture");
            level->release();
        }
    }
    // The caller receives a reference of its own and must release it.
    texture->addReference();
    return texture;
}

// ---------------------------------------------------------------------------
// RenderTargetDX9

RenderTargetDX9::RenderTargetDX9(gpu::Texture* t, gpu::Surface* s, int w, int h, TextureFormat f, AntiAliasMode aa)
    : TargetSurfacesDX9(t, s, w, h, f, aa, 1) {}

// Every slot from 0 to getMaxRenderTargets()-1 is checked, because the same target may be bound in
// more than one slot.
RenderTargetDX9::~RenderTargetDX9() {
    // The device must not keep a target that is gone.
    if (RenderDeviceDX9* d = DX9())
        for (int i = 0; i < d->getMaxRenderTargets(); ++i)
            if (d->getRenderTargetAt(i) == this) d->setRenderTarget(i, nullptr);
}

bool RenderTargetDX9::IsValidFormat(TextureFormat format) {
    // Masking with 127 ignores the higher bits, so 130 becomes 2 and is accepted; the checks below
    // use the unmasked value.
    switch (format & 127) {
    case 2:
    case 124:
    case 125: return true;
    default: break;
    }
    // Format 29 is accepted only with the null-target capability, and this test comes before the
    // known-format test.
    if (format == 29 && DX9() && (DX9()->getCaps() & kDeviceCapsNullTarget)) return true;
    if (!DX9() || !Render_IsKnownTextureFormat(format)) return false;
    return DX9()->isValidSurfaceFormat(format, gpu::kUsageRenderTarget);
}

RenderTargetDX9* RenderTargetDX9::CreateForDisplay(int w, int h, TextureFormat format, AntiAliasMode aa) {
    // There is no CanAsk here, because a display surface that cannot be made stops the program
    // inside CreateDisplaySurface.
    return new RenderTargetDX9(nullptr, CreateDisplaySurface(false, w, h, format, aa), w, h, format, aa);
}

RenderTargetDX9* RenderTargetDX9::CreateForTexture(int w, int h, TextureFormat format, AntiAliasMode aa) {
    if (!CanAsk("render target", w, h, format, aa)) return nullptr;
    gpu::Texture* t = nullptr;
    gpu::Surface* s = nullptr;
    if (!CreateTextureTarget("render target", false, w, h, format, aa, &t, &s)) return nullptr;
    return new RenderTargetDX9(t, s, w, h, format, aa);
}

RenderTargetDX9* RenderTargetDX9::CreateForShadowMap(int w, int h) {
    // With null targets, the shadow pass gets a format 29 surface with no texture and mode 0.
    // CanAsk still checks the size and that a device exists.
    if (DX9() && (DX9()->getCaps() & kDeviceCapsNullTarget)) {
        // The null format is a surface format only: no texture is ever made of
        // it, so the target is a bare surface (the pass keeps only its depth).
        if (!CanAsk("shadow map", w, h, 29, 0)) return nullptr;
        gpu::Surface* s = nullptr;
        gpu::Result r =
            Device()->createRenderTarget(u32(w), u32(h), gpu::kFormatNull, gpu::kMultiSampleNone, 0, false, 0, &s);
        if (gpu::Failed(r) || !s) {
            Kernel_Log("dx9: failed to create render target surface (size %dx%d, format %d / %x, aa %d)", w, h, 29,
                       unsigned(gpu::kFormatNull), 0);
            return nullptr;
        }
        return new RenderTargetDX9(nullptr, s, w, h, 29, 0);
    }
    // Formats are tried in the order 9, 7, 124, and the first one accepted is used even if
    // creating it then fails. For example, with 9 rejected and 7 accepted, a format 7 texture is
    // attempted and 124 is never reached.
    for (TextureFormat format : {9, 7, 124})
        if (IsValidFormat(format)) return CreateForTexture(w, h, format, 0);
    Kernel_Log("dx9: no colour format for a shadow map (size %dx%d)", w, h);
    return nullptr;
}

RenderTargetDX9* RenderTargetDX9::CreateWithRef(gpu::Surface* s, TextureFormat format) {
    gpu::SurfaceDesc d;
    // Width, height and anti-aliasing mode come from the surface description; only the format
    // comes from the caller.
    if (s) s->getDesc(&d);
    return new RenderTargetDX9(nullptr, s, i32(d.width), i32(d.height), format,
                               Render_GetAntiAliasMode(d.multiSampleType));
}

Image* RenderTargetDX9::captureToImage() { Kernel_Panic("not implemented"); }

// ---------------------------------------------------------------------------
// DepthStencilTargetDX9

DepthStencilTargetDX9::DepthStencilTargetDX9(gpu::Texture* t, gpu::Surface* s, int w, int h, TextureFormat f,
                                             AntiAliasMode aa)
    : TargetSurfacesDX9(t, s, w, h, f, aa, 0) {}

DepthStencilTargetDX9::~DepthStencilTargetDX9() {
    // The device has a single depth-stencil binding, so one comparison is enough.
    if (RenderDeviceDX9* d = DX9())
        if (d->getDepthStencil() == this) d->setDepthStencil(nullptr);
}

bool DepthStencilTargetDX9::IsValidFormat(TextureFormat format) {
    // Format 23 is accepted without asking the device, and CreateForShadowMap relies on it.
    if (format == 23) return true;
    u32 caps = DX9() ? DX9()->getCaps() : 0;
    // Formats 30 and 31 depend on device capabilities, which are checked before the known-format
    // test.
    if (format == 30 && (caps & kDeviceCapsINTZ)) return true;
    if (format == 31 && (caps & kDeviceCapsRESV)) return true;
    if (!DX9() || !Render_IsKnownTextureFormat(format)) return false;
    return DX9()->isValidSurfaceFormat(format, gpu::kUsageDepthStencil);
}

DepthStencilTargetDX9* DepthStencilTargetDX9::CreateForDisplay(int w, int h, TextureFormat format, AntiAliasMode aa) {
    return new DepthStencilTargetDX9(nullptr, CreateDisplaySurface(true, w, h, format, aa), w, h, format, aa);
}

DepthStencilTargetDX9* DepthStencilTargetDX9::CreateForTexture(int w, int h, TextureFormat format, AntiAliasMode aa) {
    if (!CanAsk("depth stencil target", w, h, format, aa)) return nullptr;
    gpu::Texture* t = nullptr;
    gpu::Surface* s = nullptr;
    if (!CreateTextureTarget("depth stencil", true, w, h, format, aa, &t, &s)) return nullptr;
    return new DepthStencilTargetDX9(t, s, w, h, format, aa);
}

// There is no fallback format, so a failure gives null from CreateForTexture after it logs.
DepthStencilTargetDX9* DepthStencilTargetDX9::CreateForShadowMap(int w, int h) { return CreateForTexture(w, h, 23, 0); }

DepthStencilTargetDX9* DepthStencilTargetDX9::CreateWithRef(gpu::Surface* s) {
    gpu::SurfaceDesc d;
    if (s) s->getDesc(&d);
    // Unlike the colour version, this takes the format from the surface's own device format.
    return new DepthStencilTargetDX9(nullptr, s, i32(d.width), i32(d.height), Render_GetTextureFormat(d.format),
                                     Render_GetAntiAliasMode(d.multiSampleType));
}

Image* DepthStencilTargetDX9::captureToImage() { Kernel_Panic("not implemented"); }

// ---------------------------------------------------------------------------
// RenderDisplayWinDX9

RenderDisplayWinDX9* RenderDisplayWinDX9::CreateDefault(SDL_Window* window, RenderTargetDX9* target,
                                                        DepthStencilTargetDX9* depth) {
    RenderDisplayWinDX9* d = new RenderDisplayWinDX9;
    // Without a window, the size comes from the target, and it is 0 when there is no target
    // either.
    int w = target ? target->width : 0, h = target ? target->height : 0;
    if (window) {
        // A window flagged for OpenGL reports its drawable size; any other window reports its
        // window size.
        if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) SDL_GL_GetDrawableSize(window, &w, &h);
        else SDL_GetWindowSize(window, &w, &h);
    }
    d->width = w;
    d->height = h;
    d->format = target ? target->format : 0;
    d->window = window;
    d->target = target;
    d->depth = depth;
    return d;
}

RenderDisplayWinDX9::~RenderDisplayWinDX9() {
    // The display owns both targets, and their destructors unbind them from the render device
    // before their surfaces are released.
    delete target;
    delete depth;
}

}  // namespace brisvel
