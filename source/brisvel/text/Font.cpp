/*
 * Checks a binary font file and builds FontResource objects from it. The file has a header, a
 * table of size records, a table of page records, glyph records per page and an embedded texture
 * block per page. Every offset and count is checked by CheckFont before initFromData reads any of
 * them. That is why the build code indexes pages, glyphs and entries without checking again. Fonts
 * arrive from files through loadFromData or embedded in other data through CreateFromData.
 * Font_Begin and Font_End register the resource types and hold the default font.
 */
#include "brisvel/text/Font.h"

#include <cmath>
#include <cstring>

#include "brisvel/file/Data.h"
#include "brisvel/file/FilePath.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Texture.h"
#include "brisvel/resource/StringTableResource.h"
#include "brisvel/text/TextGraphics.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

FontResource* sDefaultFont = nullptr;

// The texture data block embedded for each page: its version, header and
// section record sizes.
const u32 kPageTextureVersion = 12;
const u32 kPageTextureHeaderSize = 48;
const u32 kPageTextureSectionSize = 48;

// All multi-byte fields are little-endian, whatever the host order.
u16 ReadU16(const u8* p) { return u16(p[0] | (p[1] << 8)); }
// The 16-bit value is sign-extended, so a stored 0xFFFF reads as -1. The texture size checks
// depend on this.
i32 ReadI16(const u8* p) { return i16(ReadU16(p)); }
u32 ReadU32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }
f32 ReadF32(const u8* p) {
    u32 bits = ReadU32(p);
    f32 v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// True when `count` records of `recordSize` bytes from `offset` lie inside the file.
bool Fits(u32 offset, u64 count, u64 recordSize, u32 size) { return u64(offset) + count * recordSize <= u64(size); }

bool AllFinite(const u8* p, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(ReadF32(p + 4 * i))) return false;
    return true;
}

// The embedded texture data block at `offset`: header, sections, image locator
// and image inside the file.
const char* CheckTextureData(const u8* bytes, u32 size, u32 offset) {
    // The header's offsets and counts are checked first. Only then is TextGraphics_CheckTexture
    // given the block.
    if (offset % 4 != 0) return "a page's texture data is not 4-byte aligned";
    if (!Fits(offset, 1, kPageTextureHeaderSize, size)) return "a page's texture data lies outside the file";
    const u8* header = bytes + offset;
    if (ReadU32(header + 4) != kPageTextureVersion) return "a page's texture data is not of version 12";
    // Width and height are signed 16-bit fields at 16 and 18. Zero and negative values are
    // refused.
    if (ReadI16(header + 16) <= 0 || ReadI16(header + 18) <= 0) return "a page's texture has no size";
    if (i32(ReadU32(header + 32)) < 0) return "a page's texture has a negative mip level count";
    if (!std::isfinite(ReadF32(header + 24))) return "a page's texture has a mip-map bias that is not a number";
    u32 sectionOffset = ReadU32(header + 36);
    i32 numSections = i32(ReadU32(header + 40));
    if (numSections < 0) return "a page's texture has a negative section count";
    if (numSections > 0) {
        if (!Fits(sectionOffset, u64(numSections), kPageTextureSectionSize, size))
            return "a page's texture sections lie outside the file";
        // Each section record starts with a 32-byte name field that must contain a terminator.
        for (i32 i = 0; i < numSections; ++i)
            if (!std::memchr(bytes + sectionOffset + u64(i) * kPageTextureSectionSize, 0, 32))
                return "a page's texture section name is not terminated";
    }
    u32 locator = ReadU32(header + 44);
    // The locator is 8 bytes: the image's offset, then its size. Both must lie inside the file,
    // and an image of zero bytes is refused.
    if (!Fits(locator, 1, 8, size)) return "a page's texture image locator lies outside the file";
    u32 imageOffset = ReadU32(bytes + locator);
    u32 imageSize = ReadU32(bytes + locator + 4);
    if (imageSize == 0 || !Fits(imageOffset, 1, imageSize, size)) return "a page's texture image lies outside the file";
    const char* reason = nullptr;
    if (!TextGraphics_CheckTexture(bytes, size, offset, &reason))
        return reason ? reason : "a page's texture data is refused by the texture reader";
    return nullptr;
}

// The whole file with its header at `headerOffset`; null when it passes.
const char* CheckFont(const u8* bytes, u32 size, u32 headerOffset) {
    if (!bytes || !Fits(headerOffset, 1, kFontHeaderSize, size)) return "the file is shorter than its header";
    const u8* header = bytes + headerOffset;
    // The font name is the 32 bytes at offset 12. It later becomes the resource id, so it must be
    // terminated.
    if (!std::memchr(header + 12, 0, 32)) return "the font name is not terminated";
    const u32 sizeOffset = ReadU32(header + 44), numSizes = ReadU32(header + 48);
    const u32 pageOffset = ReadU32(header + 52), numPages = ReadU32(header + 56);
    if (numSizes == 0) return "the font has no sizes";
    if (!Fits(sizeOffset, numSizes, kFontSizeRecordSize, size)) return "the size records lie outside the file";
    // Zero pages passes this check, but then any glyph entry fails the page-index check below.
    if (!Fits(pageOffset, numPages, kFontPageRecordSize, size)) return "the page records lie outside the file";
    // Pages are checked before sizes, because the glyph-entry checks read each page's glyph count.
    for (u32 p = 0; p < numPages; ++p) {
        const u8* page = bytes + pageOffset + u64(p) * kFontPageRecordSize;
        const u32 recordOffset = ReadU32(page), numRecords = ReadU32(page + 4);
        if (!Fits(recordOffset, numRecords, kFontGlyphRecordSize, size)) return "a page's glyph records lie outside the file";
        // All nine floats of a glyph record must be finite; the tenth field, the code, is not
        // checked here.
        for (u32 g = 0; g < numRecords; ++g)
            if (!AllFinite(bytes + recordOffset + u64(g) * kFontGlyphRecordSize, 9))
                return "a glyph record holds a value that is not a finite number";
        if (const char* reason = CheckTextureData(bytes, size, ReadU32(page + 8))) return reason;
    }
    for (u32 s = 0; s < numSizes; ++s) {
        const u8* record = bytes + sizeOffset + u64(s) * kFontSizeRecordSize;
        if (!AllFinite(record, 5)) return "a size record holds a value that is not a finite number";
        // The nominal size must be positive, because getSizeForHeight divides by it.
        if (!(ReadF32(record) > 0.0f)) return "a size record has no positive nominal size";
        const u32 entryOffset = ReadU32(record + 20), numEntries = ReadU32(record + 24);
        if (!Fits(entryOffset, numEntries, kFontGlyphEntrySize, size)) return "a size's glyph entries lie outside the file";
        u32 previous = 0;
        for (u32 e = 0; e < numEntries; ++e) {
            const u8* entry = bytes + entryOffset + u64(e) * kFontGlyphEntrySize;
            const u32 code = ReadU16(entry), pageIndex = ReadU16(entry + 2), glyphIndex = ReadU16(entry + 4);
            // Codes must not decrease, though repeats pass. lookupChar's binary search depends on
            // this order.
            if (e > 0 && code < previous) return "a size's glyph entries are not sorted by code";
            previous = code;
            if (pageIndex >= numPages) return "a glyph entry names a page the font does not have";
            const u8* page = bytes + pageOffset + u64(pageIndex) * kFontPageRecordSize;
            // Page and glyph indices are checked here so that createSize can take a pointer to the
            // glyph without checking again.
            if (glyphIndex >= ReadU32(page + 4)) return "a glyph entry names a glyph its page does not have";
        }
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pages and sizes

GlyphPage::GlyphPage(Texture* t) : texture(t), material(nullptr) {
    if (texture) texture->addReference();
    // The page takes its own reference to the texture, so a creator that releases its reference
    // afterwards does not free it.
    material = TextGraphics_CreatePageMaterial(texture);
}

GlyphPage::~GlyphPage() {
    SafeRelease(material);
    SafeRelease(texture);
}

// This is a binary search over the sorted entries. For codes [32, 63, 65] and a code of 65, the
// first middle is index 1 with code 63, so low becomes 2 and index 2 matches. A code that is not
// present gives the size's fallback entry.
const GlyphEntry* FontSize::lookupChar(u16 code) const {
    int low = 0, high = glyphs.count - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        u16 found = glyphs[middle].code;
        if (found == code) return &glyphs[middle];
        if (found < code)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return fallback;
}

// ---------------------------------------------------------------------------
// FontResource

Resource* FontResource::CreateEmpty(unsigned id) { return new FontResource(id); }

FontResource* FontResource::LoadFromFileAsync(const char* name) {
    char path[kFilePathMax];
    String_MustCopy(path, name, sizeof path);
    // A name without an extension gets "qzfnt", so "title" loads "title.qzfnt".
    if (!FilePath_GetExtension(path)) FilePath_MustReplaceExtension(path, sizeof path, "qzfnt");
    Resource* resource = Resource_LoadFromFileAsync(path);
    if (resource && resource->getType() != kResourceTypeFont) {
        // Another type's file (by its extension): not a font to draw with.
        Kernel_Log("FontResource: %s is not a font file", path);
        resource->release();
        return nullptr;
    }
    return static_cast<FontResource*>(resource);
}

FontResource* FontResource::CreateFromData(const FontData* header, const unsigned char* base, u32 size) {
    const u8* at = reinterpret_cast<const u8*>(header);
    // The header pointer must lie inside base, with the whole fixed header after it. The offsets
    // in the header are relative to base, not to the header.
    if (!header || !base || at < base || u64(at - base) + kFontHeaderSize > size) {
        Kernel_Log("FontResource: font data without a whole header");
        return nullptr;
    }
    const u32 headerOffset = u32(at - base);
    const u32 version = ReadU32(at + 4);
    // A version mismatch goes to Kernel_Panic, not to the log.
    if (version != kFontVersion) Kernel_Panic("FontResource: version mismatch (%d != %d)", int(version), int(kFontVersion));
    if (const char* reason = CheckFont(base, size, headerOffset)) {
        Kernel_Log("FontResource: invalid font data: %s", reason);
        return nullptr;
    }
    AutoResourceID id(reinterpret_cast<const char*>(at + 12), kResourceTypeFont, AutoResourceID::kEmbedded);
    // Embedded fonts share one resource per font name. A repeat call returns the existing font
    // with one more reference instead of building it again.
    if (Resource* existing = Resource_GetExisting(id)) {
        if (existing->getType() != kResourceTypeFont) {
            // The id was handed out before to a resource of another kind.
            Kernel_Log("FontResource: %s is not a font", existing->getName());
            return nullptr;
        }
        existing->addReference();
        return static_cast<FontResource*>(existing);
    }
    FontResource* font = new FontResource(id);
    font->initFromData(base, size, headerOffset);
    return font;
}

bool FontResource::CheckData(const u8* bytes, u32 size, const char** reason) {
    const char* found = CheckFont(bytes, size, 0);
    if (reason) *reason = found;
    return found == nullptr;
}

FontResource::FontResource(unsigned id) : Resource(id) { addMemoryUsage(kMemoryRegionMain, int(sizeof(FontResource))); }

FontResource::~FontResource() { clear(); }

void FontResource::clear() {
    for (FontSize* size : sizes) delete size;
    sizes.clear();
    for (GlyphPage* page : pages) delete page;
    pages.clear();
}

void FontResource::loadFromData(Data* data) {
    // Eight bytes is just enough to read the version at offset 4. The full checks come after that.
    if (!data || data->size < 8) {
        Kernel_Log("FontResource: invalid font %s: the file is shorter than its header", getName());
        return;
    }
    const u32 version = ReadU32(data->bytes + 4);
    if (version != kFontVersion) Kernel_Panic("FontResource: version mismatch (%d != %d)", int(version), int(kFontVersion));
    const char* reason = nullptr;
    if (!CheckData(data->bytes, data->size, &reason)) {
        Kernel_Log("FontResource: invalid font %s: %s", getName(), reason);
        return;
    }
    // The old pages and sizes are cleared only after the new data has passed every check, so
    // invalid data leaves the font as it was.
    clear();
    initFromData(data->bytes, data->size, 0);
}

void FontResource::initFromData(const u8* base, u32 size, u32 headerOffset) {
    const u8* header = base + headerOffset;
    const u32 sizeOffset = ReadU32(header + 44), numSizes = ReadU32(header + 48);
    const u32 pageOffset = ReadU32(header + 52), numPages = ReadU32(header + 56);
    pages.resize(i32(numPages));
    // Pages are built first, because each size's glyph entries point into pages[index]->glyphs.
    for (u32 p = 0; p < numPages; ++p) createPage(base, size, base + pageOffset + u64(p) * kFontPageRecordSize);
    sizes.resize(i32(numSizes));
    for (u32 s = 0; s < numSizes; ++s) createSize(base, base + sizeOffset + u64(s) * kFontSizeRecordSize);
    doneLoading();
}

void FontResource::createPage(const u8* base, u32 size, const u8* record) {
    const u32 recordOffset = ReadU32(record), numRecords = ReadU32(record + 4);
    Texture* texture = TextGraphics_CreateTexture(base, size, ReadU32(record + 8));
    // A page whose texture cannot be created is still added, so page indices keep matching the
    // file's page records.
    if (!texture) Kernel_Log("FontResource: %s: a glyph page has no texture", getName());
    GlyphPage* page = new GlyphPage(texture);
    // The page took its own reference, so this drops only the one returned by
    // TextGraphics_CreateTexture.
    SafeRelease(texture);
    page->glyphs.resize(i32(numRecords));
    for (u32 i = 0; i < numRecords; ++i) {
        const u8* g = base + recordOffset + u64(i) * kFontGlyphRecordSize;
        Glyph glyph;
        glyph.u = ReadF32(g);
        glyph.v = ReadF32(g + 4);
        glyph.uExtent = ReadF32(g + 8);
        glyph.vExtent = ReadF32(g + 12);
        glyph.xOffset = ReadF32(g + 16);
        glyph.yOffset = ReadF32(g + 20);
        glyph.width = ReadF32(g + 24);
        glyph.height = ReadF32(g + 28);
        glyph.advance = ReadF32(g + 32);
        // The code is stored as 32 bits but kept as its low 16 bits.
        glyph.code = u16(ReadU32(g + 36));
        page->glyphs.append(glyph);
    }
    pages.append(page);
    addMemoryUsage(kMemoryRegionMain, page->getMemoryUsage());
}

void FontResource::createSize(const u8* base, const u8* record) {
    FontSize* size = new FontSize;
    size->nominalSize = ReadF32(record);
    size->ascent = ReadF32(record + 4);
    size->descent = ReadF32(record + 8);
    size->lineHeight = ReadF32(record + 12);
    size->extraMetric = ReadF32(record + 16);
    const u32 entryOffset = ReadU32(record + 20), numEntries = ReadU32(record + 24);
    size->glyphs.resize(i32(numEntries));
    for (u32 i = 0; i < numEntries; ++i) {
        const u8* e = base + entryOffset + u64(i) * kFontGlyphEntrySize;
        GlyphPage* page = pages[ReadU16(e + 2)];
        // Each entry keeps a pointer into the page's glyph array, so those arrays must not change
        // while the size is in use.
        size->glyphs.append(GlyphEntry{ReadU16(e), page, &page->glyphs[ReadU16(e + 4)]});
    }
    // The fallback is cleared first, so looking up '?' in a size without it gives null, not a
    // stale value. Later lookups of any missing code then return the '?' entry.
    size->fallback = nullptr;
    size->fallback = size->lookupChar('?');
    sizes.append(size);
    addMemoryUsage(kMemoryRegionMain, size->getMemoryUsage());
}

bool FontResource::areAllDependenciesLoaded() {
    // The font counts as loaded only when every page's material has loaded.
    for (GlyphPage* page : pages)
        if (!TextGraphics_IsMaterialLoaded(page->getMaterial())) return false;
    return true;
}

FontSize* FontResource::getSizeForHeight(f32 height) const {
    if (sizes.count == 0) return nullptr;
    FontSize* candidate = sizes[0];
    f32 d = height / candidate->nominalSize - 1.0f;
    for (i32 i = 1; i < sizes.count; ++i) {
        f32 e = height / sizes[i]->nominalSize - 1.0f;
        // The relative error is height / nominal - 1. A size replaces the current one when it is
        // closer and either the current one is smaller than the height or the new one is larger by
        // less than a factor of 2. For example, with sizes 10 and 20 and a height of 16, d = 0.6
        // and e = -0.2, so 20 is chosen. For a height of 12, e = -0.4 is farther than d = 0.2, so
        // 10 stays.
        if (std::fabs(e) < std::fabs(d) && (d > 0.0f || (e > -0.5f && e < 0.0f))) {
            candidate = sizes[i];
            d = e;
        }
    }
    return candidate;
}

// ---------------------------------------------------------------------------
// Module

void Font_Begin() {
    const char* fontExtensions[] = {"qzfnt"};
    Resource_RegisterType(kResourceTypeFont, FontResource::CreateEmpty, fontExtensions, 1);
    const char* stringExtensions[] = {"qzstring"};
    Resource_RegisterType(kResourceTypeStringTable, StringTableResource::CreateEmpty, stringExtensions, 1);
    // Any default font still held from a previous Begin/End cycle is released.
    SafeRelease(sDefaultFont);
}

void Font_End() {
    SafeRelease(sDefaultFont);
    Resource_UnregisterType(kResourceTypeStringTable);
    Resource_UnregisterType(kResourceTypeFont);
}

FontResource* Font_GetDefaultFont() { return sDefaultFont; }

void Font_SetDefaultFont(FontResource* font) {
    if (font == sDefaultFont) return;
    // The new font gets its reference before the old one is released, and a call with the current
    // font returns early without changing its count.
    if (font) font->addReference();
    if (sDefaultFont) sDefaultFont->release();
    sDefaultFont = font;
}

}  // namespace brisvel
