#include "brisvel/render/dx9/RenderTargetDX9.h"

#include <SDL.h>

#include "brisvel/render/Texture.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"

namespace brisvel {

RenderTargetDX9* RenderTargetDX9::CreateWithRef(gpu::Surface* surface, TextureFormat format) {
    RenderTargetDX9* t = new RenderTargetDX9;
    gpu::SurfaceDesc d;
    if (surface) surface->getDesc(&d);
    t->width = i32(d.width);
    t->height = i32(d.height);
    t->format = format;
    t->antiAliasMode = Render_GetAntiAliasMode(d.multiSampleType);
    t->surface = surface;
    return t;
}

RenderTargetDX9::~RenderTargetDX9() {
    if (surface) surface->release();
    surface = nullptr;
    if (texture) texture->release();
    texture = nullptr;
}

void RenderTargetDX9::setRef(gpu::Surface* s) {
    if (surface) surface->release();
    surface = s;
}

DepthStencilTargetDX9* DepthStencilTargetDX9::CreateWithRef(gpu::Surface* surface) {
    DepthStencilTargetDX9* t = new DepthStencilTargetDX9;
    gpu::SurfaceDesc d;
    if (surface) surface->getDesc(&d);
    t->width = i32(d.width);
    t->height = i32(d.height);
    t->format = Render_GetTextureFormat(d.format);
    t->antiAliasMode = Render_GetAntiAliasMode(d.multiSampleType);
    t->surface = surface;
    return t;
}

DepthStencilTargetDX9::~DepthStencilTargetDX9() {
    if (surface) surface->release();
    surface = nullptr;
    if (texture) texture->release();
    texture = nullptr;
}

void DepthStencilTargetDX9::setRef(gpu::Surface* s) {
    if (surface) surface->release();
    surface = s;
}

RenderDisplayWinDX9* RenderDisplayWinDX9::CreateDefault(SDL_Window* window, RenderTargetDX9* target,
                                                        DepthStencilTargetDX9* depth) {
    RenderDisplayWinDX9* d = new RenderDisplayWinDX9;
    int w = target ? target->width : 0, h = target ? target->height : 0;
    if (window) {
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
    delete target;
    delete depth;
}

}  // namespace brisvel
