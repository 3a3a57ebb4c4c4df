// Texture resources and the light, counted Texture handles that materials,
// sprite sheets and draw code hold.
//
// A TextureResource (resource type 1: "tga", "png", "jpg", "qztex") is the
// platform-neutral description of one device texture: sizes, format, filter,
// wrap and, for atlas textures, a table of named sections sorted by name
// (ignoring case). Its device half, render/dx9/TextureResourceDX9.h, creates the
// device texture; the factories below forward there.
//
// A Texture points at one resource and binds it to a sampler; while the
// resource is not loaded (still loading, or failed) the invalid texture is
// bound in its place, so a texture may be handed out and drawn at once.
//
// Texture data (TextureData), little-endian, the form of ".qztex" files (after
// decompression) and of the texture blocks embedded in font files. Offsets are
// counted from a base the caller gives (the start of the decompressed buffer,
// or of the font file):
//   0  u32  (not read)             24 f32 mip-map bias
//   4  i32  version, 12            28 u32 (not read)
//   8  u32  (not read)             32 i32 number of mip levels (0: down to 1x1)
//   12 i16  TextureFormat          36 u32 offset of the section records
//   14 i16  (not read)             40 i32 number of section records
//   16 i16  width                  44 u32 offset of the image locator
//   18 i16  height
//   20 i16  TextureFilterMode
//   22 i16  TextureWrapMode
// The image locator is two u32: offset and size of an image file (TGA, PNG or
// JPG) held in the data. Section records are AtlasSectionData (48 bytes),
// sorted by name ignoring case. TextureData_Check checks all of it against the
// buffer before anything is read.
#pragma once

#include "brisvel/kernel/ReferencedObject.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Vector.h"
#include "brisvel/render/RenderTypes.h"
#include "brisvel/resource/Resource.h"

#if __has_include("brisvel/image/Image.h")
#define BRISVEL_TEXTURE_HAS_IMAGE 1
#endif

namespace brisvel {

class Sampler;
class Image;
class Texture;

// A named section of an atlas texture (48 bytes in memory and in files): the
// file name of the packed image and its rectangle in texels.
struct AtlasSectionData {
    char name[32];
    i32 x, y, width, height;
};
static_assert(sizeof(AtlasSectionData) == 48, "section records are 48 bytes");

// The fixed header of texture data (48 bytes).
struct TextureData {
    u32 unused0;
    i32 version;
    u32 unused8;
    i16 format;
    i16 unused14;
    i16 width;
    i16 height;
    i16 filter;
    i16 wrap;
    f32 mipBias;
    u32 unused28;
    i32 mipLevels;
    u32 sectionOffset;
    i32 numSections;
    u32 locatorOffset;
};
static_assert(sizeof(TextureData) == 48, "the texture data header is 48 bytes");

enum : u32 {
    kTextureDataVersion = 12,
    kTextureDataHeaderSize = 48,
    kTextureDataLocatorSize = 8,
    kTextureMaxSize = 16384,  // the largest width or height a texture may have
};

// Checks a texture data block lying at `header` inside the `size` bytes from
// `base`: the header itself, the size (1..kTextureMaxSize each way), the mip
// level count, a format the device knows, the section table (in the buffer,
// names terminated, rectangles inside the texture, sorted) and the image
// locator with its image (non-empty, in the buffer). The version is not
// checked here. On failure *reason (when given) says what is wrong.
bool TextureData_Check(const u8* base, u32 size, u32 header, const char** reason);
// Reads the header at `at` (no checks; the 48 bytes must be readable).
TextureData TextureData_Read(const u8* at);

class TextureResource : public Resource {
public:
    // A resource for a resource id (0: outside the resource system).
    explicit TextureResource(unsigned id = 0);
    ~TextureResource() override;

    // A resource only the device half can fill; this plain one stays unloaded.
    void loadFromData(Data* data) override;

    // The factories (device half).
    // The type-1 factory: an empty resource for the id, filled by loadFromData.
    static Resource* CreateEmpty(unsigned id);
    // A loaded resource named "null" without a device texture; binding it
    // unbinds the sampler.
    static TextureResource* CreateNullTexture();
    // A resource named "auto" from texture data whose offsets count from base
    // and lie within `size` bytes of it. A version other than 12 stops the
    // program; malformed data or a failed creation gives null (logged).
    static TextureResource* CreateFromData(const TextureData* data, const unsigned char* base, unsigned size);
#ifdef BRISVEL_TEXTURE_HAS_IMAGE
    // A resource with the given name made from the image (format 126: chosen
    // from the image). Null (logged) when the device texture cannot be made.
    static TextureResource* CreateFromImage(Image* image, const char* name, TextureFormat format);
#endif
    // Not supported by the device half: stops the program.
    static TextureResource* CreateFromAtlasImage(Image* image, const AtlasSectionData* sections, int count);

    // width and image width = width, height and image height = height, the rest as given.
    void initCommon(int width, int height, int mipLevels, TextureFormat format, TextureFilterMode filter,
                    TextureWrapMode wrap);
    // The same from a texture data header (i16 values sign-extended).
    void initCommon(const TextureData* data);

    // No bound check: the caller keeps 0 <= index < getNumSections().
    const AtlasSectionData* getSectionAt(int index) const { return &sections[index]; }
    int getNumSections() const { return numSections; }
    // Without sections: 0 when the resource's own name equals the name
    // (ignoring case), else -1. With sections: the index of the section of
    // that name (binary search ignoring case), or -1.
    int findSectionForFile(const char* name) const;
    // Takes a copy of count section records (count 0 or less: none).
    void setSections(const AtlasSectionData* records, int count);

    // True once loading ended without a usable texture (bad data, failed
    // creation): the resource never becomes loaded, and textures on it show
    // the invalid texture.
    bool hasFailedToLoad() const { return failed; }

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getImageWidth() const { return imageWidth; }
    int getImageHeight() const { return imageHeight; }
    int getMipLevels() const { return mipLevels; }
    TextureFormat getFormat() const { return format; }
    TextureFilterMode getFilter() const { return filter; }
    TextureWrapMode getWrap() const { return wrap; }
    f32 getMipBias() const { return mipBias; }

    i32 width = 0, height = 0;
    i32 imageWidth = 0, imageHeight = 0;
    i32 mipLevels = 0;
    f32 mipBias = 0.0f;
    TextureFormat format = 0;
    TextureWrapMode wrap = 0;
    TextureFilterMode filter = 0;
    AtlasSectionData* sections = nullptr;  // owned
    i32 numSections = 0;
    bool failed = false;
};

class Texture : public ReferencedObject {
public:
    // Holds the resource (one reference added); the int is not kept.
    Texture(TextureResource* resource, int unused);
    ~Texture() override;

    // A texture for a file: from a registered atlas holding it, else from the
    // file's resource (loaded asynchronously). A file that cannot be found
    // gives the invalid texture (one more reference), never null.
    static Texture* LoadFromFile(const char* path);
    static Texture* LoadFromResource(TextureResource* resource, int unused) { return new Texture(resource, unused); }
#ifdef BRISVEL_TEXTURE_HAS_IMAGE
    // A texture on a new resource made from the image (format chosen from it);
    // null when the resource cannot be made.
    static Texture* CreateFromImage(Image* image);
#endif

    TextureResource* getResource() const { return resource; }
    // True exactly for formats 1, 2, 8, 10 and 18.
    bool hasAlpha() const;
    // The used part of the texture: (u, v, 0, 0). (1, 1, 0, 0) while not
    // loaded; with sections the far corner of section 0, else image size over
    // texture size.
    Vector4 getMaxUV() const;
    // The resource when loaded, else the invalid texture's.
    void bind(Sampler* sampler);

private:
    TextureResource* resource;
};

// The replacement for every texture that is not (yet) loaded, and its resource
// (a 32x32 stripe pattern named "!invalid!", the texture type's invalid resource).
extern Texture* gInvalidTexture;
extern TextureResource* gInvalidTextureResource;

}  // namespace brisvel
