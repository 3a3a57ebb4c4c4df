// Render targets: the surfaces the device draws into. A colour target may show
// its contents as an engine Texture (the 1920x1080 off-screen target into which
// every module draws); a depth-stencil target may too (shadow maps). The
// window's back buffer and depth buffer are targets without textures, held by
// the main display (RenderDevice::getMainDisplay).
//
// The generic classes have only their destructors; their factories and
// captureToTexture forward to the device halves (render/dx9/RenderTargetDX9.h).
// Targets are bound with RenderDevice::setRenderTarget / setDepthStencil and
// deleted by their owner. Texture targets do not survive a device reset: the
// owner deletes them when the device is lost and makes them again when it is
// regained.
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/render/RenderTypes.h"

namespace brisvel {

class Texture;
class Image;

class RenderTarget {
public:
    virtual ~RenderTarget() = default;

    // A colour target of that size and format whose contents show through
    // captureToTexture; antiAliasMode above 0 draws into a separate
    // multisampled surface. Null (logged) when the device cannot make it.
    static RenderTarget* CreateForTexture(int width, int height, TextureFormat format, AntiAliasMode antiAliasMode);
    // The texture showing the target, with one more reference for the caller
    // (a multisampled target is resolved into it first); null for a target
    // without a texture.
    Texture* captureToTexture();
    // Not available: stops the program.
    Image* captureToImage();
};

class DepthStencilTarget {
public:
    virtual ~DepthStencilTarget() = default;

    static DepthStencilTarget* CreateForTexture(int width, int height, TextureFormat format,
                                                AntiAliasMode antiAliasMode);
    Texture* captureToTexture();
    Image* captureToImage();
};

class RenderDisplay {
public:
    virtual ~RenderDisplay() = default;
};

}  // namespace brisvel
