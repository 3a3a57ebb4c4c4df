// Device halves of render targets and depth-stencil targets, and the main
// display that wraps the window's back buffer and depth buffer. (Texture targets
// and shadow-map targets come with the render-target module.)
#pragma once

#include "brisvel/render/RenderTarget.h"
#include "platform/gpu/Gpu.h"

struct SDL_Window;

namespace brisvel {

class Texture;

class RenderTargetDX9 : public RenderTarget {
public:
    // Wraps an existing surface (the back buffer); takes over the caller's reference.
    static RenderTargetDX9* CreateWithRef(gpu::Surface* surface, TextureFormat format);
    ~RenderTargetDX9() override;

    // Releases the held surface and holds the given one (null allowed).
    void setRef(gpu::Surface* surface);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    TextureFormat getFormat() const { return format; }
    gpu::Surface* getSurface() const { return surface; }

    i32 width = 0, height = 0;
    TextureFormat format = 0;
    AntiAliasMode antiAliasMode = 0;
    Texture* texture = nullptr;       // counted, null for a plain surface
    gpu::Surface* surface = nullptr;  // owned; null while the device is lost
};

class DepthStencilTargetDX9 : public DepthStencilTarget {
public:
    // Wraps an existing depth surface; its format comes from the surface.
    static DepthStencilTargetDX9* CreateWithRef(gpu::Surface* surface);
    ~DepthStencilTargetDX9() override;

    void setRef(gpu::Surface* surface);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    TextureFormat getFormat() const { return format; }
    gpu::Surface* getSurface() const { return surface; }

    i32 width = 0, height = 0;
    TextureFormat format = 0;
    AntiAliasMode antiAliasMode = 0;
    Texture* texture = nullptr;
    gpu::Surface* surface = nullptr;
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
