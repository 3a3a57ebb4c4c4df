/*
 * Reads and checks the little-endian texture data header, keeps the platform-neutral half of a
 * texture resource, and implements the counted Texture handle. TextureData_Read does no bounds
 * checks, so a buffer should pass TextureData_Check before its header is read or passed to
 * initCommon. A Texture adds a reference to its resource when made and drops it when destroyed.
 * LoadFromFile and bind fall back to the shared gInvalidTexture when a file is missing or not a
 * texture, or when the resource is not loaded.
 */
#include "brisvel/render/Texture.h"

#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/memory/Memory.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/util/String.h"

#if __has_include("brisvel/render/Atlas.h")
#include "brisvel/render/Atlas.h"
// Defined only when the atlas header exists; LoadFromFile then asks the atlases for a file before
// the resource system.
#define BRISVEL_TEXTURE_HAS_ATLAS 1
#endif

namespace brisvel {

// Both start null; LoadFromFile and bind test them before use.
Texture* gInvalidTexture = nullptr;
TextureResource* gInvalidTextureResource = nullptr;

// ---------------------------------------------------------------------------
// Texture data

namespace {

// Values are built byte by byte, lowest byte first, so the little-endian layout reads the same on
// any host and at unaligned offsets.
u32 ReadU32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }
i16 ReadI16(const u8* p) { return i16(u16(p[0]) | (u16(p[1]) << 8)); }

// True when [offset, offset + length) lies within size bytes.
bool Within(u64 offset, u64 length, u32 size) { return offset <= size && length <= size - offset; }

}  // namespace

TextureData TextureData_Read(const u8* at) {
    TextureData d;
    d.unused0 = ReadU32(at + 0);
    d.version = i32(ReadU32(at + 4));
    d.unused8 = ReadU32(at + 8);
    d.format = ReadI16(at + 12);
    d.unused14 = ReadI16(at + 14);
    d.width = ReadI16(at + 16);
    d.height = ReadI16(at + 18);
    d.filter = ReadI16(at + 20);
    d.wrap = ReadI16(at + 22);
    u32 bias = ReadU32(at + 24);
    // The bias is stored as the bit pattern of an f32; memcpy moves those bits into the float
    // without a numeric conversion.
    std::memcpy(&d.mipBias, &bias, sizeof bias);
    d.unused28 = ReadU32(at + 28);
    d.mipLevels = i32(ReadU32(at + 32));
    d.sectionOffset = ReadU32(at + 36);
    d.numSections = i32(ReadU32(at + 40));
    d.locatorOffset = ReadU32(at + 44);
    return d;
}

bool TextureData_Check(const u8* base, u32 size, u32 header, const char** reason) {
    auto fail = [reason](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    if (!base) return fail("no data");
    // Within checks offset <= size before it compares length with size - offset, so no sum can
    // wrap. For example, size 100, offset 60 and length 48 fail because 48 > 40.
    if (!Within(header, kTextureDataHeaderSize, size)) return fail("header outside the data");
    TextureData d = TextureData_Read(base + header);
    if (d.width <= 0 || d.height <= 0 || u32(d.width) > kTextureMaxSize || u32(d.height) > kTextureMaxSize)
        return fail("texture size out of range");
    // 0 is allowed and means a chain down to 1x1, so the range is 0 to 15.
    if (d.mipLevels < 0 || d.mipLevels > 15) return fail("mip level count out of range");
    if (!Render_IsKnownTextureFormat(d.format)) return fail("unknown texture format");
    if (d.numSections < 0) return fail("negative section count");
    if (d.numSections > 0) {
        // The table size is computed in 64 bits, so a huge count cannot wrap to a small size that
        // passes.
        if (!Within(d.sectionOffset, u64(d.numSections) * sizeof(AtlasSectionData), size))
            return fail("section table outside the data");
        const char* previous = nullptr;
        for (i32 i = 0; i < d.numSections; ++i) {
            const u8* record = base + d.sectionOffset + u64(i) * sizeof(AtlasSectionData);
            const char* name = reinterpret_cast<const char*>(record);
            // Each name must end inside its 32 bytes, so the case-insensitive compares below stay
            // inside the record.
            if (!std::memchr(name, 0, 32)) return fail("section name not terminated");
            i32 x = i32(ReadU32(record + 32)), y = i32(ReadU32(record + 36));
            i32 w = i32(ReadU32(record + 40)), h = i32(ReadU32(record + 44));
            // The sums are widened to 64 bits. A rectangle may touch the far edge: x 96 with width
            // 32 fits a texture 128 wide.
            if (x < 0 || y < 0 || w < 0 || h < 0 || i64(x) + w > d.width || i64(y) + h > d.height)
                return fail("section outside the texture");
            // Names must rise strictly, ignoring case, so two names that differ only in case are
            // refused. findSectionForFile's binary search relies on this order.
            if (previous && String_CompareCI(previous, name) >= 0) return fail("sections not sorted by name");
            previous = name;
        }
    }
    if (!Within(d.locatorOffset, kTextureDataLocatorSize, size)) return fail("image locator outside the data");
    u32 imageOffset = ReadU32(base + d.locatorOffset);
    u32 imageSize = ReadU32(base + d.locatorOffset + 4);
    // An empty image is refused before the range test; Within alone would accept a size of 0.
    if (imageSize == 0) return fail("empty image");
    if (!Within(imageOffset, imageSize, size)) return fail("image outside the data");
    return true;
}

// ---------------------------------------------------------------------------
// TextureResource

TextureResource::TextureResource(unsigned resourceId) : Resource(resourceId) {}

TextureResource::~TextureResource() { Memory_Free(sections); }

// The resource is always marked failed, so every Texture on it binds the invalid texture.
void TextureResource::loadFromData(Data*) {
    Kernel_Log("TextureResource: %s has no device half; not loaded", getName());
    failed = true;
}

void TextureResource::initCommon(int w, int h, int levels, TextureFormat f, TextureFilterMode fm, TextureWrapMode wm) {
    width = imageWidth = w;
    height = imageHeight = h;
    mipLevels = levels;
    format = f;
    filter = fm;
    wrap = wm;
}

void TextureResource::initCommon(const TextureData* d) {
    format = d->format;
    width = imageWidth = d->width;
    height = imageHeight = d->height;
    filter = d->filter;
    wrap = d->wrap;
    mipBias = d->mipBias;
    mipLevels = d->mipLevels;
}

void TextureResource::setSections(const AtlasSectionData* records, int count) {
    // The old records are freed first, so a call with no records or a count of 0 or less leaves
    // the resource without sections.
    Memory_Free(sections);
    sections = nullptr;
    numSections = 0;
    if (!records || count <= 0) return;
    sections = static_cast<AtlasSectionData*>(Memory_Alloc(sizeof(AtlasSectionData) * size_t(count), __FILE__, __LINE__));
    std::memcpy(sections, records, sizeof(AtlasSectionData) * size_t(count));
    numSections = count;
}

int TextureResource::findSectionForFile(const char* name) const {
    if (!name) return -1;
    // Without sections the whole texture acts as one section named after the resource, at index 0.
    if (numSections <= 0) return String_AreEqualCI(getName(), name) ? 0 : -1;
    int low = 0, high = numSections - 1;
    while (low <= high) {
        // Binary search over the name-sorted records. With "a", "c", "e" and a search for "C", the
        // first middle is 1, which compares equal, so 1 is returned.
        int middle = (low + high) / 2;
        int c = String_CompareCI(sections[middle].name, name);
        if (c == 0) return middle;
        if (c > 0) high = middle - 1;
        else low = middle + 1;
    }
    return -1;
}

TextureResource* TextureResource::CreateFromAtlasImage(Image*, const AtlasSectionData*, int) {
    Kernel_Panic("TextureResource: not supported");
}

// ---------------------------------------------------------------------------
// Texture

Texture::Texture(TextureResource* r, int unused) : resource(r) {
    (void)unused;
    // This is matched by the release in the destructor, so the resource lives at least as long as
    // the handle.
    if (resource) resource->addReference();
}

Texture::~Texture() {
    if (resource) resource->release();
}

Texture* Texture::LoadFromFile(const char* path) {
#ifdef BRISVEL_TEXTURE_HAS_ATLAS
    int index = 0;
    // The section index found is not used; the texture covers the whole atlas resource.
    if (Atlas* atlas = Atlas_FindFile(path, &index)) return new Texture(atlas->getResource(), 0);
#endif
    Resource* loaded = Resource_LoadFromFileAsync(path);
    // A file that cannot be loaded yields the invalid resource. The shared invalid texture is then
    // returned with one more reference instead of a new handle.
    if (gInvalidTextureResource && loaded == gInvalidTextureResource && gInvalidTexture) {
        loaded->release();
        gInvalidTexture->addReference();
        return gInvalidTexture;
    }
    if (loaded->getType() != kResourceTypeTexture) {
        Kernel_Log("Texture: %s is not a texture file", path);
        loaded->release();
        if (!gInvalidTexture) return nullptr;
        gInvalidTexture->addReference();
        return gInvalidTexture;
    }
    Texture* texture = new Texture(static_cast<TextureResource*>(loaded), 0);
    // The new Texture added its own reference, so the reference from the load is dropped here.
    loaded->release();
    return texture;
}

bool Texture::hasAlpha() const {
    if (!resource) return false;
    switch (resource->format) {
    case 1:
    case 2:
    case 8:
    case 10:
    case 18: return true;
    default: return false;
    }
}

Vector4 Texture::getMaxUV() const {
    if (!resource || !resource->isLoaded() || resource->width <= 0 || resource->height <= 0)
        return Vector4(1.0f, 1.0f, 0.0f, 0.0f);
    // Only section 0 is used. A section at (0, 0) of size 100x50 in a 128x64 texture gives
    // (0.78125, 0.78125, 0, 0).
    if (resource->numSections > 0) {
        const AtlasSectionData& s = resource->sections[0];
        return Vector4(f32(s.x + s.width) / f32(resource->width), f32(s.y + s.height) / f32(resource->height), 0.0f,
                       0.0f);
    }
    // A 200x100 image padded to 256x128 gives (0.78125, 0.78125, 0, 0).
    return Vector4(f32(resource->imageWidth) / f32(resource->width), f32(resource->imageHeight) / f32(resource->height),
                   0.0f, 0.0f);
}

void Texture::bind(Sampler* sampler) {
    if (!sampler) return;
    // An unloaded or absent resource binds the invalid texture's resource, or null when there is
    // no invalid texture.
    if (resource && resource->isLoaded()) sampler->setTexture(resource);
    else sampler->setTexture(gInvalidTexture ? gInvalidTexture->getResource() : nullptr);
}

}  // namespace brisvel
