// Fonts (resource type 9, extension "qzfnt"): several sizes of one typeface,
// each a table of glyphs sorted by their UCS-2 code, and the glyph pages whose
// textures hold the glyph images. The font module registers the font and the
// string-table resource types and keeps the process-wide default font.
//
// File layout (little-endian; every offset counts from the first byte of the file):
//   header (60 bytes): u32 not read; u32 version (16); u32 not read;
//     char name[32] (NUL-terminated); u32 offset and u32 count of the size
//     records; u32 offset and u32 count of the page records
//   size record (28 bytes): f32 nominal size, ascent, descent, line height, a
//     fifth metric; u32 offset and u32 count of its glyph entries
//   glyph entry (6 bytes): u16 code, u16 page index, u16 record index in that
//     page; sorted by ascending code
//   page record (12 bytes): u32 offset and u32 count of its glyph records; u32
//     offset of its texture data block (the .qztex header, 4-byte aligned, whose
//     own offsets count from the start of the font file)
//   glyph record (40 bytes): f32 u, v, u extent, v extent, x offset, y offset,
//     width, height, advance; u32 code (low 16 bits kept)
//
// A version other than 16 stops the program. Every other field is checked
// against the file before anything is made from it (CheckData): a font that
// fails a check is refused with a log line and stays empty and not loaded.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/resource/Resource.h"

namespace brisvel {

class Data;
class Material;
class Texture;

enum : u32 {
    kFontVersion = 16,
    kFontHeaderSize = 60,
    kFontSizeRecordSize = 28,
    kFontPageRecordSize = 12,
    kFontGlyphEntrySize = 6,
    kFontGlyphRecordSize = 40,
};

// The header of a font file (read through byte accessors: files may be unaligned).
struct FontData {
    u32 tag;
    u32 version;
    u32 fileSize;
    char name[32];
    u32 sizeOffset;
    u32 numSizes;
    u32 pageOffset;
    u32 numPages;
};
static_assert(sizeof(FontData) == kFontHeaderSize, "font header is 60 bytes");

// One glyph as the text renderer reads it. Offsets, width, height and advance are
// pixels of the nominal size (the y offset is the height of the glyph's lower
// edge above the baseline); u, v is the texture corner at the glyph's left and
// baseline-side edges, and v extent runs from there towards the far edge.
struct Glyph {
    f32 xOffset, yOffset;
    f32 width, height;
    f32 advance;
    f32 u, v;
    f32 uExtent, vExtent;
    u16 code;
};

class GlyphPage {
public:
    // Takes a reference to the texture and makes the page's material on it.
    explicit GlyphPage(Texture* texture);
    ~GlyphPage();
    GlyphPage(const GlyphPage&) = delete;
    GlyphPage& operator=(const GlyphPage&) = delete;

    Material* getMaterial() const { return material; }
    Texture* getTexture() const { return texture; }
    int getNumGlyphs() const { return glyphs.count; }
    const Glyph& getGlyphAt(int i) const { return glyphs[i]; }
    int getMemoryUsage() const { return int(sizeof(GlyphPage) + sizeof(Glyph) * size_t(glyphs.capacity)); }

    FlexArray<Glyph> glyphs;
    Texture* texture;    // counted
    Material* material;  // counted
};

// One entry of a size's glyph table.
struct GlyphEntry {
    u16 code;
    GlyphPage* page;
    const Glyph* glyph;
};

class FontSize {
public:
    FontSize() = default;
    FontSize(const FontSize&) = delete;
    FontSize& operator=(const FontSize&) = delete;

    // The entry for the code, else the "?" entry (null when the size has none).
    const GlyphEntry* lookupChar(u16 code) const;
    int getNumGlyphs() const { return glyphs.count; }
    const GlyphEntry& getEntryAt(int i) const { return glyphs[i]; }
    int getMemoryUsage() const { return int(sizeof(FontSize) + sizeof(GlyphEntry) * size_t(glyphs.capacity)); }

    f32 nominalSize = 0.0f;  // the glyph height in pixels this size was made for
    f32 ascent = 0.0f;
    f32 descent = 0.0f;      // signed like the ascent: the font height is ascent - descent
    f32 lineHeight = 0.0f;   // baseline to baseline
    f32 extraMetric = 0.0f;  // carried by the file, not used for text
    FlexArray<GlyphEntry> glyphs;
    const GlyphEntry* fallback = nullptr;  // the entry for '?'
};

class FontResource : public Resource {
public:
    // The registered factory: an empty font for the id.
    static Resource* CreateEmpty(unsigned id);
    // The font for a file name; ".qzfnt" is appended to a name without an
    // extension. The font may still be loading; null (with a log line) when the
    // name does not lead to a font.
    static FontResource* LoadFromFileAsync(const char* name);
    // A font from a file held in memory (`size` bytes from `base`, the header at
    // `header`), named by the header's name: an existing font of that name gains
    // a reference instead. Null when the data fail the checks.
    static FontResource* CreateFromData(const FontData* header, const unsigned char* base, u32 size);

    // Checks a font file without making anything: every offset, count, index and
    // float of the header, sizes, glyph entries, pages and glyph records, and the
    // embedded texture headers. False and the reason when something is wrong.
    // The version word is the caller's to check.
    static bool CheckData(const u8* bytes, u32 size, const char** reason);

    explicit FontResource(unsigned id);
    ~FontResource() override;

    u32 getLoadFlags() override { return 1; }
    void loadFromData(Data* data) override;
    bool areAllDependenciesLoaded() override;

    // The size to draw a height with: the one needing the least scaling, where
    // shrinking (by less than half) is preferred to enlarging. Null for a font
    // without sizes (one that is still loading or was refused).
    FontSize* getSizeForHeight(f32 height) const;

    int getNumSizes() const { return sizes.count; }
    FontSize* getSizeAt(int i) const { return sizes[i]; }
    int getNumPages() const { return pages.count; }
    GlyphPage* getPageAt(int i) const { return pages[i]; }

    FlexArray<FontSize*> sizes;   // owned, file order
    FlexArray<GlyphPage*> pages;  // owned, file order

private:
    // Reads checked data of `size` bytes whose header lies at `headerOffset`
    // from `base` (the version already compared).
    void initFromData(const u8* base, u32 size, u32 headerOffset);
    void createPage(const u8* base, u32 size, const u8* record);
    void createSize(const u8* base, const u8* record);
    void clear();
};

// Registers the font (9, "qzfnt") and string-table (16, "qzstring") resource
// types; no default font.
void Font_Begin();
// Releases the default font, then unregisters types 16 and 9.
void Font_End();
// The default font (no reference added); null when none is set.
FontResource* Font_GetDefaultFont();
// Holds the given font (or none) as the default, releasing the previous one.
void Font_SetDefaultFont(FontResource* font);

}  // namespace brisvel
