/*
 * Wraps one FreeType library and caches opened faces under the name each was asked for. face
 * resolves a name against the search directories in order and opens the first file that exists.
 * metrics and glyph set the pixel size on the face before each read, so calls for different sizes
 * can be interleaved. The class owns the library and every face it opened, and releases them
 * together in the destructor. DecodeUtf8 turns text into the code points that glyph looks up.
 */
#include "Faces.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <cmath>

#include "Bytes.h"

namespace datagen {

Faces::Faces(std::vector<std::string> searchDirs) : dirs_(std::move(searchDirs)) {
    if (FT_Init_FreeType(&lib_)) throw Error("FreeType failed to start");
}

// Each face is released before the library that created it.
Faces::~Faces() {
    for (auto& f : faces_) FT_Done_Face(f.second);
    FT_Done_FreeType(lib_);
}

FT_Face Faces::face(const std::string& name) {
    auto it = faces_.find(name);
    // Keyed by the name as requested, so a stem and its full file name are cached and opened
    // separately.
    if (it != faces_.end()) return it->second;
    std::vector<std::string> candidates;
    // A name with a dot is taken as a file name; otherwise .ttf is tried before .otf. Directory
    // order outranks extension, so dir1/X.otf wins over dir2/X.ttf.
    if (name.find('.') != std::string::npos)
        candidates.push_back(name);
    else
        candidates = {name + ".ttf", name + ".otf"};
    for (const std::string& dir : dirs_)
        for (const std::string& file : candidates) {
            std::string path = dir + "/" + file;
            struct stat st;
            // stat only tests that the file exists; a file FreeType cannot read throws rather than
            // falling through to later directories.
            if (stat(path.c_str(), &st) != 0) continue;
            FT_Face f = nullptr;
            if (FT_New_Face(lib_, path.c_str(), 0, &f)) throw Error("FreeType cannot open " + path);
            faces_[name] = f;
            files_.push_back(path);
            return f;
        }
    std::string where;
    for (const std::string& d : dirs_) where += (where.empty() ? "" : ", ") + d;
    throw Error("typeface '" + name + "' not found (searched: " + where + ")");
}

static void SetSize(FT_Face f, int pixelSize) {
    if (pixelSize < 1 || pixelSize > 1024) throw Error("font size out of range");
    if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelSize)))
        throw Error("FreeType cannot set size " + std::to_string(pixelSize));
}

FaceMetrics Faces::metrics(FT_Face f, int pixelSize) {
    SetSize(f, pixelSize);
    // FreeType size metrics are 26.6 fixed point, hence the division by 64: an ascender of 1536 is
    // 24 pixels.
    const FT_Size_Metrics& m = f->size->metrics;
    FaceMetrics r;
    r.ascent = static_cast<float>(m.ascender) / 64.0f;
    r.descent = static_cast<float>(m.descender) / 64.0f;  // below the baseline: negative
    r.lineHeight = static_cast<float>(m.height) / 64.0f;
    r.maxAdvance = static_cast<float>(m.max_advance) / 64.0f;
    return r;
}

GlyphBitmap Faces::glyph(FT_Face f, int pixelSize, uint32_t code) {
    SetSize(f, pixelSize);
    GlyphBitmap g;
    FT_UInt index = FT_Get_Char_Index(f, code);
    // Glyph index 0 means the face has no glyph for the code, so present stays false.
    if (index == 0) return g;
    if (FT_Load_Glyph(f, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL))
        throw Error("FreeType cannot render code " + std::to_string(code));
    const FT_GlyphSlot s = f->glyph;
    const FT_Bitmap& bm = s->bitmap;
    // The mode is checked only when rows exist, so empty bitmaps such as a space pass whatever
    // their mode.
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.rows > 0)
        throw Error("unexpected FreeType bitmap mode");
    g.present = true;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.left = s->bitmap_left;
    g.top = s->bitmap_top;
    g.advance = static_cast<float>(s->advance.x) / 64.0f;
    g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
    // Rows are read through the bitmap's pitch, which can exceed its width, and packed tightly
    // into coverage.
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x)
            g.coverage[static_cast<size_t>(y) * g.width + x] = bm.buffer[y * bm.pitch + x];
    return g;
}

std::vector<uint32_t> DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        uint8_t c = static_cast<uint8_t>(s[i]);
        // Lead byte classes: 0xxxxxxx takes no continuation bytes, 110xxxxx one, 1110xxxx two and
        // 11110xxx three; a stray continuation byte or any byte from 0xF8 gives -1.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // The sequence must end inside the string; the (extra == 0) term keeps ASCII bytes from
        // failing. For example, a three-byte lead two bytes before the end becomes '?'.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0)) {
            out.push_back('?');
            ++i;
            continue;
        }
        // 0x3F >> extra keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07.
        uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            uint8_t b = static_cast<uint8_t>(s[i + k]);
            if ((b & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Only the lead byte is consumed, so the following bytes are scanned again on their own:
        // "\xC3A" decodes to '?', 'A'.
        if (!ok) {
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

}  // namespace datagen
