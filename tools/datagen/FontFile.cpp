#include "FontFile.h"

#include <algorithm>

#include "Bytes.h"
#include "Formats.h"
#include "Packer.h"

namespace datagen {

std::vector<uint32_t> FontCharacters() {
    std::vector<uint32_t> out;
    for (uint32_t c = 0x20; c <= 0x7E; ++c) out.push_back(c);
    for (uint32_t c = 0xA0; c <= 0xFF; ++c) out.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2122u})
        out.push_back(c);
    return out;
}

namespace {

struct Glyph {
    uint32_t code;
    GlyphBitmap bitmap;
    int cell;  // index into the pack items
};

struct Size {
    int pixels;
    FaceMetrics metrics;
    std::vector<Glyph> glyphs;  // ascending code
};

}  // namespace

std::vector<uint8_t> WriteFont(const FontSpec& spec, Faces& faces) {
    if (spec.face.empty()) spec.at.fail("font " + spec.path + " names no face=");
    if (spec.sizes.empty()) spec.at.fail("font " + spec.path + " has no sizes");
    std::string name = spec.name;
    if (name.empty()) {
        size_t slash = spec.path.rfind('/');
        name = spec.path.substr(slash + 1, spec.path.rfind('.') - slash - 1);
    }
    if (name.size() > 31) spec.at.fail("font name '" + name + "' longer than 31 characters");
    FT_Face face = faces.face(spec.face);

    // Glyphs of every size, each in a cell with a transparent border of one pixel
    // (the text renderer draws each quad one pixel beyond the glyph) and a gap.
    std::vector<Size> sizes;
    std::vector<PackItem> cells;
    for (int px : spec.sizes) {
        Size s;
        s.pixels = px;
        s.metrics = faces.metrics(face, px);
        for (uint32_t code : FontCharacters()) {
            GlyphBitmap g = faces.glyph(face, px, code);
            if (!g.present) {
                if (code == '?') spec.at.fail("typeface " + spec.face + " has no '?'");
                continue;
            }
            cells.push_back({g.width + 3, g.rows + 3});
            s.glyphs.push_back({code, std::move(g), static_cast<int>(cells.size() - 1)});
        }
        sizes.push_back(std::move(s));
    }
    PackResult page = Pack(cells);
    Image img(page.width, page.height);
    for (const Size& s : sizes)
        for (const Glyph& g : s.glyphs) {
            const PackItem& c = cells[g.cell];
            for (int y = 0; y < g.bitmap.rows; ++y)
                for (int x = 0; x < g.bitmap.width; ++x)
                    img.pixel(c.x + 1 + x, c.y + 1 + y)[3] = g.bitmap.coverage[static_cast<size_t>(y) * g.bitmap.width + x];
        }

    Bytes b;
    b.tag("QFNT");
    b.u32(16);  // version
    b.u32(0);   // file size, patched below
    b.name(name, 32);
    const size_t sizeRecords = 60;
    b.u32(Offset32(sizeRecords));
    b.u32(Offset32(sizes.size()));
    const size_t pageRecord = sizeRecords + 28 * sizes.size();
    b.u32(Offset32(pageRecord));
    b.u32(1);
    for (const Size& s : sizes) {
        b.f32(static_cast<float>(s.pixels));  // nominal size
        b.f32(s.metrics.ascent);
        b.f32(s.metrics.descent);
        b.f32(s.metrics.lineHeight);
        b.f32(s.metrics.maxAdvance);          // not read by the engine
        b.u32(0);                             // glyph entries: patched below
        b.u32(Offset32(s.glyphs.size()));
    }
    b.u32(0);  // page: glyph records, count, texture; patched below
    b.u32(0);
    b.u32(0);
    // Glyph entries (code, page, record), each size's run sorted by code. The page's
    // records follow the sizes in order, so a running index finds them.
    size_t record = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        b.align(4);
        b.patchU32(sizeRecords + 28 * i + 20, Offset32(b.size()));
        for (const Glyph& g : sizes[i].glyphs) {
            if (record > 0xFFFF) throw Error("font " + spec.path + " has too many glyphs for one page");
            b.u16(static_cast<uint16_t>(g.code));
            b.u16(0);
            b.u16(static_cast<uint16_t>(record++));
        }
    }
    b.align(4);
    b.patchU32(pageRecord, Offset32(b.size()));
    b.patchU32(pageRecord + 4, Offset32(record));
    const float W = static_cast<float>(page.width), H = static_cast<float>(page.height);
    for (const Size& s : sizes)
        for (const Glyph& g : s.glyphs) {
            const PackItem& c = cells[g.cell];
            const GlyphBitmap& bm = g.bitmap;
            // u, v: the padded box's left edge and its baseline-side (lower) edge.
            b.f32(c.x / W);
            b.f32((c.y + bm.rows + 2) / H);
            b.f32((bm.width + 2) / W);
            b.f32((bm.rows + 2) / H);
            b.f32(static_cast<float>(bm.left));
            b.f32(static_cast<float>(bm.top - bm.rows));  // lower edge, up from the baseline
            b.f32(static_cast<float>(bm.width));
            b.f32(static_cast<float>(bm.rows));
            b.f32(bm.advance);
            b.u32(g.code);
        }
    TextureParams tp;
    size_t tex = AppendTextureData(b, page.width, page.height, tp, {}, EncodeTgaRle(img));
    b.patchU32(pageRecord + 8, Offset32(tex));
    b.align(4);
    b.patchU32(8, Offset32(b.size()));
    return b.data();
}

}  // namespace datagen
