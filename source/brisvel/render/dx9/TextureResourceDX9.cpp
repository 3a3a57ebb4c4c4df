#include "brisvel/render/dx9/TextureResourceDX9.h"

#include "brisvel/render/Render.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/util/String.h"

namespace brisvel {

TextureResourceDX9* TextureResourceDX9::CreateFromRef(gpu::Texture* t, int width, int height, TextureFormat format,
                                                      TextureFilterMode filter, TextureWrapMode wrap) {
    TextureResourceDX9* r = new TextureResourceDX9;
    String_Copy(r->name, "ref", sizeof r->name);
    r->texture = t;
    gpu::SurfaceDesc d;
    if (t && !gpu::Failed(t->getLevelDesc(0, &d))) {
        r->width = r->imageWidth = i32(d.width);
        r->height = r->imageHeight = i32(d.height);
        r->format = Render_GetTextureFormat(d.format);
        r->mipLevels = i32(t->getLevelCount());
    }
    r->imageWidth = width;
    r->imageHeight = height;
    r->format = format;
    r->filter = filter;
    r->wrap = wrap;
    r->doneLoading();
    return r;
}

TextureResourceDX9* TextureResourceDX9::CreateNullTexture() {
    TextureResourceDX9* r = new TextureResourceDX9;
    String_Copy(r->name, "null", sizeof r->name);
    r->doneLoading();
    return r;
}

TextureResourceDX9::~TextureResourceDX9() {
    if (!texture) return;
    RenderDeviceDX9* d = static_cast<RenderDeviceDX9*>(gRenderDevice);
    if (d) d->delayedRelease(static_cast<gpu::Resource*>(texture));
    else texture->release();
    texture = nullptr;
}

}  // namespace brisvel
