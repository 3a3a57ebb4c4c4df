/*
 * Device-side texture resources: each factory picks or validates a texture format, gets a resource
 * under a dynamic id, and fills it through one of three init paths (texture data, a decoded image
 * file, or a picture in memory). All three init paths meet in createAndUpload, which makes the
 * managed device texture, copies the picture into level 0 row by row and lets the device build the
 * other levels. After the upload, takeSizeFromDevice reads the final size and format back from
 * level 0, memory usage is added, the failed flag is cleared and the resource is marked loaded.
 * Invalid data or a device refusal is logged through markFailed, while an impossible format or
 * version stops the program.
 */
#include "brisvel/render/dx9/TextureResourceDX9.h"

#include <cstring>

#include "brisvel/file/Data.h"
#include "brisvel/file/FilePath.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/util/String.h"

#ifdef BRISVEL_TEXTURE_HAS_IMAGE
#include "brisvel/image/Image.h"
#endif

namespace brisvel {

namespace {

// Null while no render device exists; createAndUpload turns that into a logged failure instead of
// a crash.
gpu::Device* Device() {
    RenderDeviceDX9* d = static_cast<RenderDeviceDX9*>(gRenderDevice);
    return d ? d->getDevice() : nullptr;
}

// Makes a resource under a dynamic id of that name (id 0 while the resource
// system is not running, as in tests of the device alone).
template <typename Make>
TextureResourceDX9* MakeWithAutoID(const char* name, Make make) {
    if (!Resource_GetDatabase()) return make(0u);
    AutoResourceID id(name, kResourceTypeTexture, AutoResourceID::kDynamic);
    return make(unsigned(id));
}

// The image colour format a texture format accepts, and whether with alpha
// (-1: either); a format that accepts no image stops the program.
void CheckImageFits(TextureFormat format, const TextureImage& image) {
    // Example: format 7 with colorFormat 1 and no alpha fits, but the same picture with alpha
    // stops the program.
    bool fits;
    switch (format) {
    case 2:
    case 4:
    case 6: fits = image.colorFormat == 2; break;
    case 7: fits = image.colorFormat == 1 && !image.hasAlpha; break;
    case 8:
    case 9: fits = image.colorFormat == 0 && !image.hasAlpha; break;
    case 10: fits = image.colorFormat == 0 && image.hasAlpha; break;
    default: Kernel_Panic("TextureResource: invalid texture format %d", format);
    }
    if (!fits)
        Kernel_Panic("TextureResource: incompatible formats: texture %d, image %d/%d", format, image.colorFormat,
                     int(image.hasAlpha));
}

// The format a picture is made in: 126 chosen from the picture; a format that
// does not fit it stops the program.
TextureFormat ResolveFormat(const TextureImage& image, TextureFormat requested) {
    // Example: colorFormat 0 with alpha becomes 10, and without alpha 9. A format that is already
    // given is kept and only checked.
    TextureFormat f = requested;
    if (f == kTextureFormatFromImage) {
        if (image.colorFormat == 2) f = 2;
        else if (image.colorFormat == 1) f = 7;
        else f = image.hasAlpha ? 10 : 9;
    }
    CheckImageFits(f, image);
    return f;
}

// The device format a decoded image file becomes (the format of the file).
u32 DeviceFormatOf(const TextureImage& image) {
    // Grey pictures keep one or two bytes per pixel, so the device format here always matches the
    // decoded bytesPerPixel check in createAndUpload.
    if (image.colorFormat == 0) return image.hasAlpha ? u32(gpu::kFormatA8L8) : u32(gpu::kFormatL8);
    if (image.colorFormat == 1) return gpu::kFormatR5G6B5;
    return gpu::kFormatA8R8G8B8;
}

}  // namespace

// ---------------------------------------------------------------------------
// The generic factories

Resource* TextureResource::CreateEmpty(unsigned id) { return TextureResourceDX9::CreateEmpty(id); }

TextureResource* TextureResource::CreateNullTexture() { return TextureResourceDX9::CreateNullTexture(); }

TextureResource* TextureResource::CreateFromData(const TextureData* data, const unsigned char* base, unsigned size) {
    return TextureResourceDX9::CreateFromData(data, base, size);
}

#ifdef BRISVEL_TEXTURE_HAS_IMAGE
TextureResource* TextureResource::CreateFromImage(Image* image, const char* name, TextureFormat format) {
    return TextureResourceDX9::CreateFromImage(image, name, format);
}

TextureResourceDX9* TextureResourceDX9::CreateFromImage(Image* image, const char* name, TextureFormat format) {
    // A null image stops the program rather than returning null, unlike a device failure further
    // on.
    if (!image) Kernel_Panic("TextureResource: no image for %s", name ? name : "(null)");
    TextureImage view;
    // Only the pixel pointer is taken, so the Image must stay alive until CreateFromPixels
    // returns.
    view.pixels = image->pixels;
    view.bytesPerPixel = image->bytesPerPixel;
    view.width = image->width;
    view.height = image->height;
    view.hasAlpha = image->hasAlpha;
    view.colorFormat = int(image->format);
    return CreateFromPixels(view, name, format);
}

Texture* Texture::CreateFromImage(Image* image) {
    // Null when the device texture cannot be made; then no Texture is created.
    TextureResource* resource = TextureResource::CreateFromImage(image, "auto", kTextureFormatFromImage);
    if (!resource) return nullptr;
    Texture* texture = new Texture(resource, 0);
    // Drops the creation reference once the Texture has been made around the resource.
    resource->release();
    return texture;
}
#endif

// ---------------------------------------------------------------------------
// TextureResourceDX9

TextureResourceDX9::TextureResourceDX9(unsigned resourceId) : TextureResource(resourceId) {
    // Counts the object itself; texture bytes are added separately by each init path once the
    // upload succeeds.
    addMemoryUsage(kMemoryRegionMain, int(sizeof(TextureResourceDX9)));
}

TextureResourceDX9::~TextureResourceDX9() {
    if (!texture) return;
    // With a device, the release is deferred, since the texture may still be bound in a frame in
    // flight; without one it is released at once.
    RenderDeviceDX9* d = static_cast<RenderDeviceDX9*>(gRenderDevice);
    if (d) d->delayedRelease(static_cast<gpu::Resource*>(texture));
    else texture->release();
    texture = nullptr;
}

Resource* TextureResourceDX9::CreateEmpty(unsigned id) { return new TextureResourceDX9(id); }

TextureResourceDX9* TextureResourceDX9::CreateNullTexture() {
    TextureResourceDX9* r = MakeWithAutoID("null", [](unsigned id) { return new TextureResourceDX9(id); });
    r->doneLoading();
    return r;
}

TextureResourceDX9* TextureResourceDX9::CreateFromRef(gpu::Texture* t, int width, int height, TextureFormat format,
                                                      TextureFilterMode filter, TextureWrapMode wrap) {
    TextureResourceDX9* r = MakeWithAutoID("ref", [](unsigned id) { return new TextureResourceDX9(id); });
    // Takes over the caller's reference; the destructor releases it.
    r->texture = t;
    if (t) {
        // Sets width and height from level 0. imageWidth, imageHeight and format are then
        // overwritten by the arguments just below.
        r->takeSizeFromDevice();
        r->mipLevels = i32(t->getLevelCount());
    }
    r->imageWidth = width;
    r->imageHeight = height;
    r->format = format;
    r->filter = filter;
    r->wrap = wrap;
    // Memory is counted only for formats the renderer knows; otherwise the texture adds nothing
    // beyond the object's own size.
    if (Render_IsKnownTextureFormat(format))
        r->addMemoryUsage(kMemoryRegionMain, int(Render_GetTextureSize(width, height, format)));
    r->doneLoading();
    return r;
}

TextureResourceDX9* TextureResourceDX9::CreateFromData(const TextureData* data, const unsigned char* base,
                                                       unsigned size) {
    const u8* at = reinterpret_cast<const u8*>(data);
    // Requires the header to lie wholly inside the buffer. The offset is widened to 64 bits so
    // that adding the header size cannot wrap. Example: an offset of 100 with size 120 fails if
    // kTextureDataHeaderSize exceeds 20.
    if (!at || !base || at < base || u64(at - base) + kTextureDataHeaderSize > size) {
        Kernel_Log("TextureResource: texture data outside its buffer");
        return nullptr;
    }
    TextureData header = TextureData_Read(at);
    // A wrong version is fatal, while every later fault in the data only fails the load.
    if (header.version != i32(kTextureDataVersion))
        Kernel_Panic("TextureResource: version mismatch (%d != %d)", header.version, int(kTextureDataVersion));
    TextureResourceDX9* r = MakeWithAutoID("auto", [](unsigned id) { return new TextureResourceDX9(id); });
    // The header is passed as an offset from base, so initFromData checks it against the whole
    // buffer.
    if (!r->initFromData(base, size, unsigned(at - base))) {
        r->release();
        return nullptr;
    }
    return r;
}

TextureResourceDX9* TextureResourceDX9::CreateFromPixels(const TextureImage& image, const char* name,
                                                         TextureFormat format) {
    // initFromImage resolves again, but it receives a concrete format here, so the second pass
    // only re-checks it.
    TextureFormat f = ResolveFormat(image, format);  // before anything is made: it may stop the program
    TextureResourceDX9* r = MakeWithAutoID(name ? name : "auto", [](unsigned id) { return new TextureResourceDX9(id); });
    if (!r->initFromImage(image, f)) {
        r->release();
        return nullptr;
    }
    return r;
}

void TextureResourceDX9::markFailed(const char* what, const char* why) {
    const char* name = getName();
    // An empty or missing name is logged as "(unnamed)".
    Kernel_Log("TextureResource: %s %s: %s", what, name && name[0] ? name : "(unnamed)", why);
    failed = true;
}

void TextureResourceDX9::takeSizeFromDevice() {
    gpu::SurfaceDesc d;
    // Leaves every field unchanged when there is no texture or level 0 cannot be described.
    if (!texture || gpu::Failed(texture->getLevelDesc(0, &d))) return;
    width = imageWidth = i32(d.width);
    height = imageHeight = i32(d.height);
    format = Render_GetTextureFormat(d.format);
}

bool TextureResourceDX9::createAndUpload(const TextureImage& image, u32 deviceFormat, TextureFormat engineFormat,
                                         int levels) {
    gpu::Device* device = Device();
    if (!device) {
        markFailed("cannot create", "no render device");
        return false;
    }
    // The picture's bytes per pixel must equal the device format's, because the row copy below
    // does no conversion.
    if (!image.pixels || image.width <= 0 || image.height <= 0 ||
        u32(image.bytesPerPixel) != gpu::FormatBytesPerPixel(deviceFormat)) {
        markFailed("cannot create", "the picture does not fit the device format");
        return false;
    }
    gpu::Texture* created = nullptr;
    gpu::Result result = device->createTexture(u32(image.width), u32(image.height), u32(levels),
                                               Render_GetSurfaceUsage(engineFormat), deviceFormat, gpu::kPoolManaged,
                                               &created);
    if (gpu::Failed(result) || !created) {
        // Logs the device's own error text next to the size and format, before the generic failure
        // reason.
        Kernel_Log("TextureResource: failed to create a %dx%d %s texture (0x%x) %s", image.width, image.height,
                   gpu::FormatName(deviceFormat), unsigned(result), gpu::GetLastErrorText());
        markFailed("cannot create", "the device refused the texture");
        return false;
    }
    gpu::LockedRect locked;
    // On a failed lock, the new texture is released and any previous texture is kept.
    if (gpu::Failed(created->lockRect(0, &locked, 0)) || !locked.bits) {
        created->release();
        markFailed("cannot create", "the device texture cannot be written");
        return false;
    }
    // Device rows are locked.pitch bytes apart, which can exceed the packed source row. Example:
    // width 100 at 4 bytes per pixel copies 400 bytes per row, each at y × pitch.
    size_t row = size_t(image.width) * size_t(image.bytesPerPixel);
    for (i32 y = 0; y < image.height; ++y)
        std::memcpy(static_cast<u8*>(locked.bits) + size_t(y) * size_t(locked.pitch),
                    image.pixels + size_t(y) * row, row);
    created->unlockRect(0);
    // Only level 0 was written; the other levels are derived from it.
    if (created->getLevelCount() > 1) created->generateMipSubLevels();
    if (texture) {
        // A reload: the old texture may still be bound in the frame being built.
        RenderDeviceDX9* d = static_cast<RenderDeviceDX9*>(gRenderDevice);
        d->delayedRelease(static_cast<gpu::Resource*>(texture));
    }
    texture = created;
    return true;
}

bool TextureResourceDX9::initFromData(const unsigned char* base, unsigned size, unsigned header) {
    const char* reason = nullptr;
    // The locator and section offsets below are read only after TextureData_Check has accepted the
    // block.
    if (!TextureData_Check(base, size, header, &reason)) {
        markFailed("invalid texture data in", reason);
        return false;
    }
    TextureData d = TextureData_Read(base + header);
    initCommon(&d);
    u32 imageOffset, imageSize;
    // The locator holds two 4-byte values, the image file's offset from base and its length,
    // copied bytewise to avoid unaligned reads.
    std::memcpy(&imageOffset, base + d.locatorOffset, 4);
    std::memcpy(&imageSize, base + d.locatorOffset + 4, 4);
    TextureImage image;
    if (!Texture_DecodeImageFile(base + imageOffset, imageSize, &image)) {
        markFailed("cannot decode the image of", "not a readable TGA, PNG or JPG file");
        return false;
    }
    // A size mismatch frees the decoded image before failing, as does the success path after the
    // upload.
    if (image.width != d.width || image.height != d.height) {
        Kernel_Log("TextureResource: image %dx%d, header %dx%d", image.width, image.height, d.width, d.height);
        Texture_FreeImage(&image);
        markFailed("invalid texture data in", "the image size differs from the header");
        return false;
    }
    bool created = createAndUpload(image, DeviceFormatOf(image), d.format, d.mipLevels);
    Texture_FreeImage(&image);
    if (!created) return false;
    takeSizeFromDevice();
    format = d.format;  // the header's format stands (its sRGB bit in particular)
    setSections(reinterpret_cast<const AtlasSectionData*>(base + d.sectionOffset), d.numSections);
    addMemoryUsage(kMemoryRegionMain, int(Render_GetTextureSize(imageWidth, imageHeight, format)));
    // Clears a failure left by an earlier attempt on the same resource.
    failed = false;
    doneLoading();
    return true;
}

bool TextureResourceDX9::initFromImage(const TextureImage& image, TextureFormat requested) {
    TextureFormat f = ResolveFormat(image, requested);
    initCommon(image.width, image.height, 1, f, 1, 1);
    // Formats 4 and 6 hold the same four bytes per pixel as 2 but have no
    // device format of their own: they are made as 2.
    u32 deviceFormat = (f == 4 || f == 6) ? u32(gpu::kFormatA8R8G8B8) : Render_GetSurfaceFormat(f);
    // createAndUpload then requires the picture's bytes per pixel to equal that of A8B8G8R8.
    if (deviceFormat == gpu::kFormatR8G8B8) deviceFormat = gpu::kFormatA8B8G8R8;
    if (!createAndUpload(image, deviceFormat, f, 1)) return false;
    takeSizeFromDevice();
    addMemoryUsage(kMemoryRegionMain, int(Render_GetTextureSize(imageWidth, imageHeight, format)));
    failed = false;
    doneLoading();
    return true;
}

bool TextureResourceDX9::initFromFileInMemory(const void* bytes, unsigned size) {
    TextureImage image;
    if (!Texture_DecodeImageFile(bytes, size, &image)) {
        markFailed("cannot decode", "not a readable TGA, PNG or JPG file");
        return false;
    }
    // Engine format 0 only selects the surface usage; the resource's format then comes from the
    // device texture.
    bool created = createAndUpload(image, DeviceFormatOf(image), 0, 1);
    Texture_FreeImage(&image);
    if (!created) return false;
    takeSizeFromDevice();
    mipLevels = 1;
    addMemoryUsage(kMemoryRegionMain, int(Render_GetTextureSize(imageWidth, imageHeight, format)));
    failed = false;
    doneLoading();
    return true;
}

void TextureResourceDX9::loadFromData(Data* data) {
    // Without data the resource stays unloaded and is marked failed.
    if (!data || !data->bytes) {
        markFailed("no data for", "the file is empty");
        return;
    }
    // The extension alone chooses the path, compared without regard to case.
    const char* extension = FilePath_GetExtension(getName());
    if (extension && (String_AreEqualCI(extension, "tga") || String_AreEqualCI(extension, "png") ||
                      String_AreEqualCI(extension, "jpg"))) {
        // Image files carry no settings of their own: linear filter, clamped.
        filter = 1;
        wrap = 0;
        initFromFileInMemory(data->bytes, data->size);
        return;
    }
    // The file's buffer may be a shared read buffer: it is inflated into a
    // block of its own and left as it is.
    Data* packed = Data::CreateFromMemoryWithoutCopying(data->bytes, data->size);
    if (!packed->Decompress()) {
        packed->release();
        markFailed("cannot decompress", "the compressed data is damaged");
        return;
    }
    // The decompressed block starts with the header itself, hence offset 0.
    initFromData(packed->bytes, packed->size, 0);
    // Released after initFromData, which keeps no pointer into the block beyond what it copies.
    packed->release();
}

}  // namespace brisvel
