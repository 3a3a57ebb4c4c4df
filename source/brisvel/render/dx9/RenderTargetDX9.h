// Device halves of render targets and depth-stencil targets, and the main
// display that wraps the window's back buffer and depth buffer.
//
// A texture target holds a device texture made for rendering and shows it as
// an engine Texture; it draws into the texture's level 0, or, when
// multisampled, into a surface of its own that captureToTexture resolves into
// the texture. Display targets wrap surfaces the device owns (the back buffer),
// which the device exchanges through setRef on loss and reset.
#pragma once

#include "brisvel/render/RenderTarget.h"
#include "platform/gpu/Gpu.h"

struct SDL_Window;

namespace brisvel {

class Texture;

// What colour and depth-stencil targets share: the size and format, the
// engine texture showing the target and the surface it draws into.
class TargetSurfacesDX9 {
public:
    // Releases the held surface and holds the given one (null allowed).
    void setRef(gpu::Surface* surface);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    TextureFormat getFormat() const { return format; }
    AntiAliasMode getAntiAliasMode() const { return antiAliasMode; }
    gpu::Surface* getSurface() const { return surface; }
    Texture* getTexture() const { return texture; }

    i32 width = 0, height = 0;
    TextureFormat format = 0;
    AntiAliasMode antiAliasMode = 0;
    Texture* texture = nullptr;       // counted, null for a plain surface
    gpu::Surface* surface = nullptr;  // owned; null while the device is lost

protected:
    TargetSurfacesDX9() = default;
    // Takes over the given references; the texture is shown with the given
    // filter and, without a surface of its own, drawn into at its level 0.
    TargetSurfacesDX9(gpu::Texture* texture, gpu::Surface* surface, int width, int height, TextureFormat format,
                      AntiAliasMode antiAliasMode, TextureFilterMode filter);
    // Releases the surface and the texture.
    ~TargetSurfacesDX9();
    // The texture (one more reference), resolved first when multisampled.
    Texture* capture();
};

class RenderTargetDX9 : public RenderTarget, public TargetSurfacesDX9 {
public:
    // The target around a surface, a texture, or both (see the construction in
    // the source); takes over the given references.
    RenderTargetDX9(gpu::Texture* texture, gpu::Surface* surface, int width, int height, TextureFormat format,
                    AntiAliasMode antiAliasMode);
    RenderTargetDX9() = default;
    // Releases the surface at once and the texture; a target still bound on
    // the render device is unbound first.
    ~RenderTargetDX9() override;

    // True for formats 2, 124 and 125 (any sRGB bit), for 29 when the device
    // has null targets, else as the device says for render-target surfaces.
    static bool IsValidFormat(TextureFormat format);
    // A surface without texture; a failure stops the program.
    static RenderTargetDX9* CreateForDisplay(int width, int height, TextureFormat format, AntiAliasMode antiAliasMode);
    // A texture target, or null (logged) when it cannot be made.
    static RenderTargetDX9* CreateForTexture(int width, int height, TextureFormat format, AntiAliasMode antiAliasMode);
    // A colour target for a shadow pass: where the device has null targets, a
    // bare surface of the null format (a texture of it is never accepted);
    // else a texture target of the first of 9, 7 and 124 that IsValidFormat
    // accepts. Null (logged) when none is accepted or it cannot be made.
    static RenderTargetDX9* CreateForShadowMap(int width, int height);
    // Wraps an existing surface (the back buffer); takes over the caller's reference.
    static RenderTargetDX9* CreateWithRef(gpu::Surface* surface, TextureFormat format);

    // The texture showing the target (one more reference), resolved first when
    // multisampled; null for a target without texture.
    Texture* captureToTexture() { return capture(); }
    // Not available: stops the program.
    Image* captureToImage();
};

class DepthStencilTargetDX9 : public DepthStencilTarget, public TargetSurfacesDX9 {
public:
    DepthStencilTargetDX9(gpu::Texture* texture, gpu::Surface* surface, int width, int height, TextureFormat format,
                          AntiAliasMode antiAliasMode);
    DepthStencilTargetDX9() = default;
    ~DepthStencilTargetDX9() override;

    // True for 23, for 30 and 31 when the device has them, else as the device
    // says for depth-stencil surfaces.
    static bool IsValidFormat(TextureFormat format);
    static DepthStencilTargetDX9* CreateForDisplay(int width, int height, TextureFormat format,
                                                   AntiAliasMode antiAliasMode);
    static DepthStencilTargetDX9* CreateForTexture(int width, int height, TextureFormat format,
                                                   AntiAliasMode antiAliasMode);
    // A 16-bit depth texture target, or null (logged).
    static DepthStencilTargetDX9* CreateForShadowMap(int width, int height);
    // Wraps an existing depth surface; its format comes from the surface.
    static DepthStencilTargetDX9* CreateWithRef(gpu::Surface* surface);

    Texture* captureToTexture() { return capture(); }
    Image* captureToImage();
};

class RenderDisplayWinDX9 : public RenderDisplay {
public:
    // Width and height from the window's client area, the format from the target.
    static RenderDisplayWinDX9* CreateDefault(SDL_Window* window, RenderTargetDX9* target,
                                              DepthStencilTargetDX9* depth);
    ~RenderDisplayWinDX9() override;

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    RenderTargetDX9* getRenderTarget() const { return target; }
    DepthStencilTargetDX9* getDepthStencilTarget() const { return depth; }

    i32 width = 0, height = 0;
    TextureFormat format = 0;
    SDL_Window* window = nullptr;
    RenderTargetDX9* target = nullptr;       // owned
    DepthStencilTargetDX9* depth = nullptr;  // owned, null without a depth buffer
};

}  // namespace brisvel
