// Reads the data folder that the build generated and checks every file against its
// layout with the independent readers of DataReaders.h, and checks that each file
// holds what the program asks of it (names, sizes, keys, frames).
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "DataReaders.h"
#include "TestSupport.h"

using namespace datacheck;
namespace fs = std::filesystem;

namespace {

// Joins a path relative to the generated data folder onto the folder the test support reports,
// with a "/" between them.
std::string Data(const std::string& rel) { return testsupport::DataDir() + "/" + rel; }

// Compares two names letter by letter after lower-casing each byte, and on a tie the shorter name
// sorts first: "Ball" against "ball2" matches for four letters, then returns -1 because "Ball" is
// shorter. Returns 0 only for names that are equal apart from case.
int CompareCI(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        int ca = std::tolower(static_cast<unsigned char>(a[i])), cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Shared fixture for every check of the build's data folder. A fatal failure in SetUp skips the
// test body, so a missing folder gives one clear message instead of a cascade of failed reads.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_regular_file(Data("package.toc")))
            << "no generated data folder at " << testsupport::DataDir() << " (build the 'data' target)";
    }
};

// ------------------------------------------------------------------ package.toc

struct TocWalk {
    // Full relative paths joined with "/", in the same form as the generic paths taken from disk.
    // `error` keeps the last problem found and stays empty when the table is sound.
    std::set<std::string> files, dirs;
    std::string error;
};

// Reads the directory record at `record` in package.toc and collects its files and subdirectories
// under `prefix`, then recurses into each subdirectory record. File records are 40 bytes and hold
// a name of up to 40 bytes. Directory records are 48 bytes: a 32-byte name, then the same four
// counts and offsets that this function reads from every directory record.
void WalkDir(const Blob& b, size_t record, const std::string& prefix, int depth, TocWalk* w) {
    // Offsets that point back at an ancestor record would recurse forever. The depth cap turns
    // such a table into an error.
    if (depth > 16) {
        w->error = "directories nest too deep";
        return;
    }
    // Subdirectory count and offset, file count and offset, at +32, +36, +40 and +44 of the
    // record.
    uint32_t nd = b.u32(record + 32), od = b.u32(record + 36), nf = b.u32(record + 40), of = b.u32(record + 44);
    // The sizes are multiplied in 64 bits, so a huge count cannot wrap the bounds check. A list
    // with a count of zero may have any offset.
    if ((nd && !b.has(od, 48ull * nd)) || (nf && !b.has(of, 40ull * nf))) {
        w->error = "records outside the file under '" + prefix + "'";
        return;
    }
    for (uint32_t i = 0; i < nf; ++i) {
        bool term = false;
        std::string n = b.name(of + 40 * i, 40, &term);
        // A bad name is recorded but still inserted and the walk goes on. The caller only checks
        // that `error` is empty.
        if (!term || n.empty()) w->error = "bad file record under '" + prefix + "'";
        w->files.insert(prefix + n);
    }
    for (uint32_t i = 0; i < nd; ++i) {
        bool term = false;
        std::string n = b.name(od + 48 * i, 32, &term);
        if (!term || n.empty()) w->error = "bad directory record under '" + prefix + "'";
        w->dirs.insert(prefix + n);
        WalkDir(b, od + 48 * i, prefix + n + "/", depth + 1, w);
    }
}

// The root directory record starts at offset 44, so 92 bytes is the smallest file that can hold it
// (44 + 48). The header's size field must match the bytes actually read, so a truncated or padded
// file fails.
TEST_F(DataFolder, PackageTocListsExactlyTheFilesOnDisk) {
    Blob toc = Load(Data("package.toc"));
    ASSERT_GE(toc.size(), 92u);
    EXPECT_EQ(toc.u32(4), 3u);                 // version
    EXPECT_EQ(toc.u32(8), toc.size());         // size field equals the bytes read
    TocWalk w;
    WalkDir(toc, 44, "", 0, &w);
    ASSERT_EQ(w.error, "");

    // Walks the folder on disk the same way. package.toc is the only file the table does not list,
    // so it is left out of the comparison.
    std::set<std::string> onDisk, dirsOnDisk;
    for (auto& e : fs::recursive_directory_iterator(testsupport::DataDir())) {
        std::string rel = fs::relative(e.path(), testsupport::DataDir()).generic_string();
        if (e.is_directory()) dirsOnDisk.insert(rel);
        else if (rel != "package.toc") onDisk.insert(rel);
    }
    // std::set comparison is exact and case-sensitive. A name spelled differently on disk and in
    // the table fails, as does any extra or missing entry.
    EXPECT_EQ(w.files, onDisk);  // same spelling, both ways
    EXPECT_EQ(w.dirs, dirsOnDisk);
    for (const std::string& f : w.files) {
        // When a path has no "/", rfind gives npos and npos + 1 wraps to 0, so the whole name is
        // the leaf. At most 39 bytes leaves room for the terminator inside the 40-byte file
        // record.
        std::string leaf = f.substr(f.rfind('/') + 1);
        EXPECT_LE(leaf.size(), 39u) << f;
    }
    // Everything start-up and Zonq load is listed.
    for (const char* f : {"Shaders/error.qzshader", "Shaders/flat.qzshader", "Shaders/texture.qzshader",
                          "Shaders/shadowMap.qzshader", "Shaders/zonq.qzshader", "Textures/null.qztex",
                          "Textures/invalid.qztex", "Fonts/sourceCodePro.qzfnt", "Fonts/Quicksand_Book.qzfnt",
                          "Fonts/Quicksand_Bold.qzfnt", "Text/Text.text", "Textures/menu/loading.ssht",
                          "Textures/menu/loadingbg.ssht", "Textures/menu/popup.ssht", "Textures/menu/popupicon.ssht",
                          "Textures/zonq/sprites.ssht", "Textures/zonq/numbers.ssht"})
        EXPECT_TRUE(w.files.count(f)) << f;
}

// ------------------------------------------------------------------ textures

TextureData LoadQzTex(const std::string& rel) { return LoadQzTexFile(Data(rel)); }

// Checks every .qztex under Textures: header fields, an image size that agrees with the header,
// and named sections that lie inside the image. The sections must be in strictly ascending
// case-insensitive order, so two sections whose names differ only in case also fail.
TEST_F(DataFolder, EveryTextureDecodesAndMatchesItsHeader) {
    int count = 0;
    for (auto& e : fs::recursive_directory_iterator(Data("Textures"))) {
        if (e.path().extension() != ".qztex") continue;
        std::string rel = fs::relative(e.path(), testsupport::DataDir()).generic_string();
        TextureData t = LoadQzTex(rel);
        ++count;
        EXPECT_EQ(t.version, 12) << rel;
        EXPECT_EQ(t.format, 2) << rel;  // A8R8G8B8
        EXPECT_EQ(t.mips, 1) << rel;
        EXPECT_EQ(t.image.width, t.width) << rel;
        EXPECT_EQ(t.image.height, t.height) << rel;
        EXPECT_EQ(t.image.type, 2) << rel;  // uncompressed inside the zlib stream
        for (size_t i = 0; i < t.sections.size(); ++i) {
            const Section& s = t.sections[i];
            EXPECT_TRUE(s.x >= 0 && s.y >= 0 && s.w > 0 && s.h > 0 && s.x + s.w <= t.width && s.y + s.h <= t.height)
                << rel << " " << s.name;
            if (i) {
                EXPECT_LT(CompareCI(t.sections[i - 1].name, s.name), 0) << rel << ": sections not sorted";
            }
        }
    }
    // Makes sure the loop actually found textures instead of passing on an empty folder.
    EXPECT_GE(count, 8);
}

// The null texture must be opaque white in every pixel.
TEST_F(DataFolder, NullTextureIsWhiteAndInvalidTextureIsStriped) {
    TextureData null = LoadQzTex("Textures/null.qztex");
    ASSERT_FALSE(null.image.pixels.empty());
    for (uint32_t p : null.image.pixels) EXPECT_EQ(p, 0xFFFFFFFFu);

    // Checked pixel by pixel in row order: pixels 0 and 1 are magenta, 2 and 3 green, 4 and 5
    // magenta, and so on. Because 32 is a multiple of 4, the stripes line up from row to row.
    TextureData bad = LoadQzTex("Textures/invalid.qztex");
    ASSERT_EQ(bad.width, 32);
    ASSERT_EQ(bad.height, 32);
    // Pixel i in row order: green when i & 2, else magenta (two-pixel columns).
    for (int i = 0; i < 32 * 32; ++i)
        ASSERT_EQ(bad.image.pixels[i], (i & 2) ? 0xFF00FF00u : 0xFFFF00FFu) << "pixel " << i;
    EXPECT_EQ(bad.filter, 1);
    EXPECT_EQ(bad.wrap, 1);
}

// ------------------------------------------------------------------ sprite sheets

Sheet LoadSheet(const std::string& rel) { return LoadSheetFile(testsupport::DataDir(), rel); }

// Formats `fmt` with every integer from `from` to `to` inclusive. ("extra%d", 1, 24) gives extra1
// through extra24. Names longer than 63 characters would be cut short by the buffer.
std::vector<std::string> Numbered(const char* fmt, int from, int to) {
    std::vector<std::string> out;
    char buf[64];
    for (int i = from; i <= to; ++i) {
        std::snprintf(buf, sizeof buf, fmt, i);
        out.push_back(buf);
    }
    return out;
}

// For each sheet, the frame names must match the expected list exactly, in any order. Each frame
// must lie inside the sheet's texture, hold some ink, match a texture section of the same name and
// rectangle, and overlap no other frame.
TEST_F(DataFolder, SheetsHoldEveryFrameTheProgramNames) {
    std::vector<std::string> popup = {"backboard_NW", "backboard_N", "backboard_NE", "backboard_W", "backboard_center",
                                      "backboard_E", "backboard_SW", "backboard_S", "backboard_SE", "backboard2_NW",
                                      "backboard2_N", "backboard2_NE", "backboard2_W", "backboard2_E", "backboard2_SW",
                                      "backboard2_S", "backboard2_SE", "arrow", "logo", "xButton", "oButton",
                                      "sqButton", "startButton"};
    std::vector<std::string> icons = Numbered("extra%d", 1, 24);
    icons.push_back("large_icon_backdrop");
    const std::map<std::string, std::vector<std::string>> expected = {
        {"Textures/menu/loading.ssht", {"loading", "anim0", "anim1", "anim2", "anim3"}},
        {"Textures/menu/loadingbg.ssht", {"velmorack"}},
        {"Textures/menu/popup.ssht", popup},
        {"Textures/menu/popupicon.ssht", icons},
        {"Textures/zonq/sprites.ssht", {"ball", "bat"}},
        {"Textures/zonq/numbers.ssht", Numbered("numbers_%03d", 0, 19)},
    };
    for (const auto& kv : expected) {
        SCOPED_TRACE(kv.first);
        Sheet s = LoadSheet(kv.first);
        ASSERT_FALSE(s.tex.image.pixels.empty());
        std::set<std::string> names;
        for (const Frame& f : s.frames) names.insert(f.name);
        EXPECT_EQ(names, std::set<std::string>(kv.second.begin(), kv.second.end()));
        for (const Frame& f : s.frames) {
            SCOPED_TRACE(f.name);
            ASSERT_TRUE(f.x >= 0 && f.y >= 0 && f.w > 0 && f.h > 0 && f.x + f.w <= s.tex.width &&
                        f.y + f.h <= s.tex.height);
            // inkPixels comes from DataReaders.h. A frame with none would draw nothing.
            EXPECT_GT(s.inkPixels(f), 0) << "an empty picture";
            // The texture carries the same rectangle as a named section.
            bool found = false;
            for (const Section& sec : s.tex.sections)
                if (sec.name == f.name) {
                    found = true;
                    EXPECT_TRUE(sec.x == f.x && sec.y == f.y && sec.w == f.w && sec.h == f.h);
                }
            EXPECT_TRUE(found);
            for (const Frame& g : s.frames) {
                if (&g == &f) continue;
                // Two rectangles overlap when each starts before the other ends on both axes.
                // Frames that only touch edges, with f.x + f.w == g.x, pass.
                EXPECT_FALSE(f.x < g.x + g.w && g.x < f.x + f.w && f.y < g.y + g.h && g.y < f.y + f.h)
                    << "overlaps " << g.name;
            }
        }
    }
}

// Pixel sizes and shapes that the game's code assumes for its pictures.
TEST_F(DataFolder, PicturesHaveTheSizesTheCodeRelies) {
    Sheet z = LoadSheet("Textures/zonq/sprites.ssht");
    const Frame* ball = z.find("ball");
    ASSERT_TRUE(ball);
    // The ball must be exactly one metre across at 64 pixels per metre.
    EXPECT_EQ(ball->w, 64);  // 64 pixels = one metre = the ball's diameter
    EXPECT_EQ(ball->h, 64);
    // A round ball: solid centre, clear corners, left-right coverage alike.
    int cx = ball->x + 32, cy = ball->y + 32;
    EXPECT_EQ(z.tex.image.alpha(cx, cy), 255);
    EXPECT_EQ(z.tex.image.alpha(ball->x, ball->y), 0);
    EXPECT_EQ(z.tex.image.alpha(ball->x + 63, ball->y + 63), 0);
    EXPECT_NEAR(z.tex.image.alpha(cx - 28, cy), z.tex.image.alpha(cx + 27, cy), 8);
    const Frame* bat = z.find("bat");
    ASSERT_TRUE(bat);
    EXPECT_GT(bat->h, 2 * bat->w);  // a bar, longer than wide

    Sheet popup = LoadSheet("Textures/menu/popup.ssht");
    for (const Frame& f : popup.frames)
        if (f.name.compare(0, 9, "backboard") == 0) {
            EXPECT_EQ(f.w, 64) << f.name;
            EXPECT_EQ(f.h, 64) << f.name;
        }
    Sheet icons = LoadSheet("Textures/menu/popupicon.ssht");
    for (const Frame& f : icons.frames)
        if (f.name.compare(0, 5, "extra") == 0) {
            EXPECT_EQ(f.w, 120) << f.name;
        }

    Sheet bg = LoadSheet("Textures/menu/loadingbg.ssht");
    ASSERT_EQ(bg.frames.size(), 1u);
    // The logo pattern is sampled far beyond its frame: the frame is the whole
    // texture and the texture wraps.
    EXPECT_EQ(bg.frames[0].w, bg.tex.width);
    EXPECT_EQ(bg.frames[0].h, bg.tex.height);
    EXPECT_EQ(bg.tex.wrap, 1);
}

// The numbers sheet holds twenty frames: 0 to 9 show the digits 1 to 9 then 0, and 10 to 19 show
// the same digits in another colour.
TEST_F(DataFolder, ScoreDigitsRunOneToNineThenZeroInTwoColours) {
    Sheet s = LoadSheet("Textures/zonq/numbers.ssht");
    auto frame = [&](int i) {
        char n[32];
        std::snprintf(n, sizeof n, "numbers_%03d", i);
        const Frame* f = s.find(n);
        EXPECT_TRUE(f) << n;
        return f;
    };
    // Distance between the leftmost and rightmost columns with alpha above 128. A frame with no
    // such pixel gives -1 - w, so it counts as narrower than any digit.
    auto inkWidth = [&](const Frame* f) {
        int lo = f->w, hi = -1;
        for (int y = 0; y < f->h; ++y)
            for (int x = 0; x < f->w; ++x)
                if (s.tex.image.alpha(f->x + x, f->y + y) > 128) lo = std::min(lo, x), hi = std::max(hi, x);
        return hi - lo;
    };
    // Finds the rows of the glyph's ink from top to bottom, takes the middle row shifted by dy,
    // and returns the strongest alpha in the five columns around the frame's centre.
    auto centreAlpha = [&](const Frame* f, int dy) {
        // Ink along the vertical middle of the glyph's ink box, dy rows from its middle.
        int top = f->h, bottom = -1;
        for (int y = 0; y < f->h; ++y)
            for (int x = 0; x < f->w; ++x)
                if (s.tex.image.alpha(f->x + x, f->y + y) > 128) top = std::min(top, y), bottom = std::max(bottom, y);
        int my = (top + bottom) / 2 + dy;
        int best = 0;
        for (int x = f->w / 2 - 2; x <= f->w / 2 + 2; ++x) best = std::max(best, s.tex.image.alpha(f->x + x, f->y + my));
        return best;
    };
    // Every frame must exist before the lambdas dereference them. frame() also records a failure
    // for each missing name.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(frame(i));
    // "1" (frame 0) is the narrowest digit; "0" (frame 9) is hollow in the middle
    // while "8" (frame 7) crosses there.
    for (int i = 1; i < 10; ++i) EXPECT_LT(inkWidth(frame(0)), inkWidth(frame(i))) << i;
    // A hollow "0" leaves its centre nearly clear, while the crossing stroke of "8" there is
    // almost opaque.
    EXPECT_LT(centreAlpha(frame(9), 0), 40);
    EXPECT_GT(centreAlpha(frame(7), 0), 200);
    // Row 1 is the same digits in another colour.
    for (int i = 0; i < 10; ++i) {
        // A digit's frame and its second-colour twin must have the same size and exactly the same
        // coverage, pixel for pixel.
        const Frame *a = frame(i), *b = frame(i + 10);
        ASSERT_EQ(a->w, b->w);
        ASSERT_EQ(a->h, b->h);
        int diffAlpha = 0;
        for (int y = 0; y < a->h; ++y)
            for (int x = 0; x < a->w; ++x)
                diffAlpha += s.tex.image.alpha(a->x + x, a->y + y) != s.tex.image.alpha(b->x + x, b->y + y);
        EXPECT_EQ(diffAlpha, 0) << i;
    }
    // Masking off the alpha byte compares only the RGB of a pixel in the first "1" and its twin,
    // so the two rows must really differ in colour.
    uint32_t c0 = s.tex.image.at(frame(0)->x + frame(0)->w / 2, frame(0)->y + 60);
    uint32_t c1 = s.tex.image.at(frame(10)->x + frame(10)->w / 2, frame(10)->y + 60);
    EXPECT_NE(c0 & 0xFFFFFF, c1 & 0xFFFFFF);
}

// ------------------------------------------------------------------ fonts

struct FontCheck {
    // Data file path, the face name stored in the font header, and the nominal sizes in the order
    // the file must list them.
    const char* path;
    const char* name;
    std::vector<float> sizes;
};

// Font layout as read here: name at 12, the size table offset and count at 44 and 48, and the page
// table offset and count at 52 and 56. Each 28-byte size record holds nominal size, ascent,
// descent and line height, then the offset and count of its 6-byte entries (code, page, glyph
// index). Each 12-byte page record holds the glyph table offset, the glyph count and the texture
// offset. Each 40-byte glyph holds its texture box, baseline offset at 20, width and height at 24
// and 28, advance at 32 and code at 36.
TEST_F(DataFolder, FontsCarryTheirSizesAndGlyphs) {
    const FontCheck fonts[] = {
        {"Fonts/sourceCodePro.qzfnt", "sourceCodePro", {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                                        26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36}},
        {"Fonts/Quicksand_Book.qzfnt", "Quicksand_Book", {35, 40, 42, 45, 48, 52, 60, 63, 72}},
        {"Fonts/Quicksand_Bold.qzfnt", "Quicksand_Bold", {25, 34, 35, 38, 40, 41, 45, 48, 52, 60, 63, 64, 65, 72, 76, 88}},
    };
    for (const FontCheck& fc : fonts) {
        SCOPED_TRACE(fc.path);
        Blob b = Load(Data(fc.path));
        ASSERT_GE(b.size(), 60u);
        EXPECT_EQ(b.u32(4), 16u);  // version
        EXPECT_EQ(b.name(12, 32), fc.name);
        uint32_t sizeAt = b.u32(44), nSizes = b.u32(48), pageAt = b.u32(52), nPages = b.u32(56);
        ASSERT_EQ(nPages, 1u);  // one page per font
        ASSERT_TRUE(b.has(sizeAt, 28ull * nSizes) && b.has(pageAt, 12));
        uint32_t glyphAt = b.u32(pageAt), nGlyphs = b.u32(pageAt + 4), texAt = b.u32(pageAt + 8);
        ASSERT_TRUE(b.has(glyphAt, 40ull * nGlyphs));
        TextureData page;
        ASSERT_EQ(ReadTextureData(b, texAt, &page), "");  // offsets count from the font file's start
        EXPECT_EQ(page.version, 12);
        EXPECT_EQ(page.image.width, page.width);
        // The sizes must match in count and order, since each one is compared with the same index
        // in the list.
        ASSERT_EQ(nSizes, fc.sizes.size());
        for (uint32_t s = 0; s < nSizes; ++s) {
            size_t rec = sizeAt + 28 * s;
            float nominal = b.f32(rec), ascent = b.f32(rec + 4), descent = b.f32(rec + 8), line = b.f32(rec + 12);
            SCOPED_TRACE(nominal);
            EXPECT_EQ(nominal, fc.sizes[s]);
            EXPECT_GT(ascent, 0.5f * nominal);
            EXPECT_LT(descent, 0.0f);  // below the baseline, so height = ascent - descent
            // FreeType rounds the three metrics each on its own (ascent up,
            // descent down, line to the nearest pixel): the line may be up to
            // two pixels short of their span (DejaVu Sans Mono at 26 and 27).
            EXPECT_GE(line, ascent - descent - 2.0f);
            uint32_t entAt = b.u32(rec + 20), nEnt = b.u32(rec + 24);
            ASSERT_TRUE(b.has(entAt, 6ull * nEnt));
            std::map<uint16_t, uint16_t> byCode;
            for (uint32_t e = 0; e < nEnt; ++e) {
                uint16_t code = b.u16(entAt + 6 * e), pg = b.u16(entAt + 6 * e + 2), gi = b.u16(entAt + 6 * e + 4);
                if (e) {
                    // Codes must strictly ascend, which also rules out two entries for one code.
                    ASSERT_LT(b.u16(entAt + 6 * (e - 1)), code) << "entries not sorted";
                }
                ASSERT_EQ(pg, 0);
                ASSERT_LT(gi, nGlyphs);
                byCode[code] = gi;
                size_t g = glyphAt + 40 * gi;
                // The glyph that an entry points at must name the same code back.
                EXPECT_EQ(b.u32(g + 36), code);
                float u = b.f32(g), v = b.f32(g + 4), ue = b.f32(g + 8), ve = b.f32(g + 12);
                float w = b.f32(g + 24), h = b.f32(g + 28);
                // The quad reaches one pixel past the glyph on each side: so does its
                // texture box, which lies inside the page.
                EXPECT_NEAR(ue * page.width, w + 2, 1e-3);
                EXPECT_NEAR(ve * page.height, h + 2, 1e-3);
                // v is the box's far edge in rows and the box runs ve back from it, matching how
                // the ink lambda walks rows y1 - h up to y1.
                EXPECT_TRUE(u >= 0 && u + ue <= 1.0001f && v - ve >= -0.0001f && v <= 1.0001f) << code;
            }
            // '?' matters beyond this check: FontWidths falls back to it for any code without a
            // glyph. 0xE9 is é.
            for (uint16_t needed : {uint16_t('?'), uint16_t('A'), uint16_t(' '), uint16_t('0'), uint16_t(0xE9)})
                ASSERT_TRUE(byCode.count(needed)) << "no glyph " << needed;
            // 'A' has ink inside its box, the blank has none, and the box's border is clear.
            auto ink = [&](uint16_t code, bool border) {
                size_t g = glyphAt + 40 * byCode[code];
                int x0 = static_cast<int>(std::lround(b.f32(g) * page.width));
                int y1 = static_cast<int>(std::lround(b.f32(g + 4) * page.height));
                int w = static_cast<int>(b.f32(g + 24)) + 2, h = static_cast<int>(b.f32(g + 28)) + 2;
                int sum = 0;
                for (int y = y1 - h; y < y1; ++y)
                    for (int x = x0; x < x0 + w; ++x) {
                        bool edge = x == x0 || x == x0 + w - 1 || y == y1 - h || y == y1 - 1;
                        if (edge == border) sum += page.image.alpha(x, y);
                    }
                return sum;
            };
            EXPECT_GT(ink('A', false), 0);
            EXPECT_EQ(ink('A', true), 0);
            EXPECT_EQ(ink(' ', false), 0);
            size_t A = glyphAt + 40 * byCode['A'];
            // The advance is at offset 32, and the value at offset 20 must be within 1.5 pixels of
            // zero for 'A'.
            EXPECT_GT(b.f32(A + 32), 0.3f * nominal);  // advance
            EXPECT_NEAR(b.f32(A + 20), 0.0f, 1.5f);    // 'A' stands on the baseline
        }
    }
}

// ------------------------------------------------------------------ texts

TEST_F(DataFolder, TextTableHoldsEveryPopupKey) {
    // Text.text: a 12-byte header with the entry count at 8, then 160-byte entries of a 32-byte
    // key and a 128-byte text, each terminated inside its field, so a text holds at most 127
    // bytes.
    Blob b = Load(Data("Text/Text.text"));
    ASSERT_GE(b.size(), 12u);
    uint32_t n = b.u32(8);
    // The file must be exactly the header plus its entries, so trailing bytes or a wrong count
    // both fail.
    ASSERT_EQ(b.size(), 12 + 160ull * n);
    std::map<std::string, std::string> texts;
    for (uint32_t i = 0; i < n; ++i) {
        bool term = false;
        std::string id = b.name(12 + 160 * i, 32, &term);
        ASSERT_TRUE(term);
        std::string text = b.name(12 + 160 * i + 32, 128, &term);
        ASSERT_TRUE(term) << id;
        EXPECT_FALSE(text.empty()) << id;
        // Checked before the key is stored, so a key that appears twice is reported.
        EXPECT_EQ(texts.count(id), 0u) << "twice: " << id;
        texts[id] = text;
    }
    for (const char* key :
         {"Paused", "GameOver", "DeleteTitle", "QuitLevelBuilderTitle", "SaveYourLevel", "SelectAnIcon", "Instructions",
          "ConfirmOptionReset", "InvalidLevelTitle", "InvalidLevelMessage", "SaveCorrupt", "SaveCorruptDesc",
          "NotSaveOwner", "NotSaveOwnerDesc", "LoadFailed", "LoadFailedDesc", "NotEnoughSpace", "NotEnoughSpaceDesc",
          "SaveFailed", "SaveFailedDesc", "Resume", "Restart", "GameSetup", "MainMenu", "BatteryCharge", "Rematch",
          "Edit", "Delete", "Cancel", "DeleteYes", "DeleteNo", "SaveAndQuit", "Quit", "QuitLevelBuilderYes",
          "QuitLevelBuilderNo", "NameYourLevel", "Save", "Yes", "No", "InvalidLevelOk", "OK"})
        EXPECT_TRUE(texts.count(key)) << key;
    EXPECT_EQ(texts["Paused"], "Paused");
}

// Text widths as the text renderer lays a line out in letter mode 0: the sum of the
// advances, less the part of the last advance behind the last glyph's right edge.
class FontWidths {
public:
    // Picks the size record whose nominal size equals `nominal` exactly and maps each code to its
    // advance and glyph width. Only the first page's glyph table is used. If no size matches,
    // found() stays false and the map stays empty.
    FontWidths(const std::string& rel, float nominal) {
        Blob b = Load(Data(rel));
        uint32_t sizeAt = b.u32(44), nSizes = b.u32(48), glyphAt = b.u32(b.u32(52));
        for (uint32_t s = 0; s < nSizes; ++s) {
            size_t rec = sizeAt + 28 * s;
            if (b.f32(rec) != nominal) continue;
            found_ = true;
            for (uint32_t e = 0; e < b.u32(rec + 24); ++e) {
                size_t ent = b.u32(rec + 20) + 6 * e;
                size_t g = glyphAt + 40 * b.u16(ent + 4);
                glyphs_[b.u16(ent)] = {b.f32(g + 32), b.f32(g + 24)};
            }
        }
    }
    bool found() const { return found_; }
    // Adds the advances and then removes the last glyph's tail past its ink. Example: "AB" with A
    // (advance 40, width 36) and B (advance 38, width 34) gives 78 - (38 - 34) = 74. Each byte is
    // looked up on its own, and a missing code takes '?'s metrics, so at() throws if the font has
    // no '?'.
    float width(const std::string& line) const {
        float w = 0, tail = 0;
        for (unsigned char c : line) {
            auto it = glyphs_.find(c);
            auto g = it != glyphs_.end() ? it->second : glyphs_.at('?');
            w += g.first;
            tail = g.first - g.second;
        }
        return line.empty() ? 0 : w - tail;
    }

private:
    bool found_ = false;
    // Keyed by character code; the pair holds the advance first and the glyph width second.
    std::map<uint16_t, std::pair<float, float>> glyphs_;  // advance, width
};

// Splits on '\n': "a\n\nb" gives "a", "", "b", a trailing newline adds no empty last line, and an
// empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0, nl;
    while ((nl = text.find('\n', start)) != std::string::npos) {
        out.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

// Every pop-up's title, body lines and option labels must fit the widths the pop-up table leaves
// them, measured with the fonts and sizes set up below.
TEST_F(DataFolder, PopupTextsFitTheirBoards) {
    Blob b = Load(Data("Text/Text.text"));
    std::map<std::string, std::string> texts;
    // Reads the table without layout checks; TextTableHoldsEveryPopupKey checks the layout. A
    // missing key later makes texts.at throw, which fails the test.
    for (uint32_t i = 0; i < b.u32(8); ++i) texts[b.name(12 + 160 * i, 32)] = b.name(12 + 160 * i + 32, 128);
    // Titles are measured in Quicksand Bold at 72, options in Quicksand Bold at 63, and body lines
    // in Quicksand Book at 42. These sizes must be among those the fonts test lists.
    FontWidths title("Fonts/Quicksand_Bold.qzfnt", 72), option("Fonts/Quicksand_Bold.qzfnt", 63),
        body("Fonts/Quicksand_Book.qzfnt", 42);
    ASSERT_TRUE(title.found() && option.found() && body.found());
    struct Row {
        const char* title;
        const char* body;
        float width, listX;
        std::vector<const char*> labels;
    };
    // The pop-up table: title key, body key, board width, list x, option labels.
    const Row rows[] = {
        {"Paused", "", 640, 160, {"Resume", "Restart", "GameSetup", "MainMenu"}},
        {"Paused", "", 806, 160, {"Resume", "Restart", "BatteryCharge", "MainMenu"}},
        {"GameOver", "", 640, 160, {"Rematch", "GameSetup", "MainMenu"}},
        {"", "", 722, 234, {"Edit", "Delete", "Cancel"}},
        {"DeleteTitle", "", 722, 183, {"DeleteYes", "DeleteNo"}},
        {"Paused", "", 806, 160, {"Resume", "Instructions", "SaveAndQuit", "Quit"}},
        {"QuitLevelBuilderTitle", "", 806, 252, {"QuitLevelBuilderYes", "QuitLevelBuilderNo"}},
        {"SaveYourLevel", "", 806, 132, {"NameYourLevel", "SelectAnIcon", "Save"}},
        {"SelectAnIcon", "", 1142, 0, {}},
        {"Instructions", "", 806, 304, {}},
        {"ConfirmOptionReset", "", 806, 160, {"No", "Yes"}},
        {"InvalidLevelTitle", "", 806, 304, {"InvalidLevelOk"}},
        {"SaveCorrupt", "SaveCorruptDesc", 690, 162, {"DeleteYes", "DeleteNo"}},
        {"NotSaveOwner", "NotSaveOwnerDesc", 770, 162, {"DeleteYes", "DeleteNo"}},
        {"LoadFailed", "LoadFailedDesc", 640, 162, {"DeleteYes", "DeleteNo"}},
        {"NotEnoughSpace", "NotEnoughSpaceDesc", 856, 162, {"OK"}},
        {"SaveFailed", "SaveFailedDesc", 586, 162, {"DeleteYes", "DeleteNo"}},
    };
    // Titles and body lines get the board width less 64. Options get the space right of the list
    // less 24: for the 640-wide pause board with its list at 160, each label must fit in 456
    // pixels. An empty key means the pop-up has no title or body.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.title);
        if (*r.title) {
            EXPECT_LE(title.width(texts.at(r.title)), r.width - 64) << texts.at(r.title);
        }
        if (*r.body) {
            std::vector<std::string> lines = Lines(texts.at(r.body));
            EXPECT_LE(lines.size(), 2u);  // the options start 112 pixels below the body
            for (const std::string& l : lines) EXPECT_LE(body.width(l), r.width - 64) << l;
        }
        for (const char* key : r.labels) EXPECT_LE(option.width(texts.at(key)), r.width - r.listX - 24) << key;
    }
}

// ------------------------------------------------------------------ shaders

TEST_F(DataFolder, ShadersCarryGlslForEveryVariant) {
    // Each shader's expected sampler usages, in file order; an empty list means the shader has no
    // samplers.
    const std::map<std::string, std::vector<std::string>> shaders = {
        {"error", {}},          {"flat", {}},           {"texture", {"color"}}, {"shadowMap", {}},
        {"zonq", {"color"}},    {"bloom", {"color"}},   {"cracktro", {"color"}}, {"cracktrobg", {"color"}},
        {"drxwhite", {"color"}}, {"flicker", {"color"}}, {"pennetchar", {"color"}}, {"kvtshader", {"color"}},
    };
    for (const auto& kv : shaders) {
        std::string rel = "Shaders/" + kv.first + ".qzshader";
        SCOPED_TRACE(rel);
        Blob b = Load(Data(rel));
        ASSERT_GE(b.size(), 28u);
        EXPECT_EQ(b.u32(4), 9u);  // version
        // Variant table offset and count at 12 and 16, sampler table offset and count at 20 and
        // 24. Variant records are 120 bytes and sampler records 65 bytes.
        uint32_t vAt = b.u32(12), vn = b.u32(16), sAt = b.u32(20), sn = b.u32(24);
        ASSERT_GE(vn, 1u);
        ASSERT_TRUE(b.has(vAt, 120ull * vn));
        ASSERT_TRUE(sn == 0 || b.has(sAt, 65ull * sn));
        for (uint32_t i = 0; i < vn; ++i) {
            size_t v = vAt + 120 * i;
            bool t1 = false, t2 = false, t3 = false;
            // Variant name in 32 bytes, vertex entry name in 40 bytes at +40, pixel entry name in
            // 32 bytes at +80, with the source offset and length at +32 and +36 between them.
            std::string name = b.name(v, 32, &t1), vs = b.name(v + 40, 40, &t2), ps = b.name(v + 80, 32, &t3);
            ASSERT_TRUE(t1 && t2 && t3 && !vs.empty() && !ps.empty());
            EXPECT_LE(vs.size(), 31u);
            uint32_t srcAt = b.u32(v + 32), srcLen = b.u32(v + 36);
            ASSERT_TRUE(b.has(srcAt, srcLen) && srcLen > 0);
            std::string src = b.bytes.substr(srcAt, srcLen);
            // The source must carry no #version line, and each entry name must appear as a
            // function of the form "vec4 name()".
            EXPECT_EQ(src.find("#version"), std::string::npos);
            EXPECT_NE(src.find("vec4 " + vs + "()"), std::string::npos) << vs;
            EXPECT_NE(src.find("vec4 " + ps + "()"), std::string::npos) << ps;
            EXPECT_NE(src.find("VERTEX_SHADER"), std::string::npos);
            EXPECT_NE(src.find("PIXEL_SHADER"), std::string::npos);
            // Bytes 112 to 118 of each variant are read as signed and must not be negative.
            for (int k = 112; k <= 118; ++k) EXPECT_GE(static_cast<int8_t>(b.u8(v + k)), 0);
        }
        std::vector<std::string> usages;
        for (uint32_t i = 0; i < sn; ++i) {
            size_t s = sAt + 65 * i;
            bool t1 = false, t2 = false;
            std::string name = b.name(s, 32, &t1), usage = b.name(s + 32, 32, &t2);
            ASSERT_TRUE(t1 && t2);
            // The last byte of each sampler record must be -1 as a signed byte.
            EXPECT_EQ(static_cast<int8_t>(b.u8(s + 64)), -1);
            // Sampler declarations are looked up in the first variant's source only.
            std::string src = b.bytes.substr(b.u32(vAt + 32), b.u32(vAt + 36));
            EXPECT_NE(src.find("uniform sampler2D " + name + ";"), std::string::npos) << name;
            usages.push_back(usage);
        }
        // Vector comparison, so the usages must match in count and in order.
        EXPECT_EQ(usages, kv.second);
    }
    // Zonq's presentation shader reads the scene vector "offset".
    std::string zonq = Load(Data("Shaders/zonq.qzshader")).bytes;
    EXPECT_NE(zonq.find("uniform vec4 offset;"), std::string::npos);
    for (const char* timed : {"bloom", "cracktro", "cracktrobg"})
        EXPECT_NE(Load(Data(std::string("Shaders/") + timed + ".qzshader")).bytes.find("uniform vec4 time;"),
                  std::string::npos)
            << timed;
}

// ------------------------------------------------------------------ sounds

struct Decoded {
    // Frame count, sample rate, channel count and the major container format from libsndfile.
    // `samples` holds the channels interleaved.
    int frames = 0, rate = 0, channels = 0, major = 0;
    std::vector<float> samples;
};

// Opens a sound with libsndfile and reads all of it as floats. A file that will not open comes
// back with zero frames, which callers assert against. The samples are then trimmed to the frames
// actually read, since that can be fewer than the header's count.
Decoded DecodeSound(const std::string& path) {
    Decoded d;
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return d;
    d.frames = static_cast<int>(info.frames);
    d.rate = info.samplerate;
    d.channels = info.channels;
    d.major = info.format & SF_FORMAT_TYPEMASK;
    d.samples.resize(static_cast<size_t>(info.frames) * info.channels);
    d.samples.resize(static_cast<size_t>(sf_readf_float(f, d.samples.data(), info.frames)) * info.channels);
    sf_close(f);
    return d;
}

// Each Zonq sound must be mono at 44100 Hz, under three seconds, with a peak between 0.3 and 1.0.
TEST_F(DataFolder, ZonqSoundsAreShortDistinctAndAudible) {
    const std::pair<const char*, int> sounds[] = {{"Boop.wav", SF_FORMAT_WAV},
                                                  {"Zonq.ogg", SF_FORMAT_OGG},
                                                  {"Click.wav", SF_FORMAT_WAV},
                                                  {"Score.wav", SF_FORMAT_WAV},
                                                  {"Serve.wav", SF_FORMAT_WAV}};
    std::vector<Decoded> all;
    for (const auto& s : sounds) {
        SCOPED_TRACE(s.first);
        Decoded d = DecodeSound(Data(std::string("Sound/zonq/") + s.first));
        ASSERT_GT(d.frames, 0);
        EXPECT_EQ(d.major, s.second);
        EXPECT_EQ(d.channels, 1);
        EXPECT_EQ(d.rate, 44100);
        EXPECT_LT(d.frames, 44100 * 3);  // short
        float peak = 0;
        for (float v : d.samples) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 1.0f);
        // Ends in silence: no click at the end.
        EXPECT_LT(std::fabs(d.samples.back()), 0.02f);
        all.push_back(d);
    }
    // The click is the shortest, and no two sounds are alike.
    for (size_t i = 0; i < all.size(); ++i)
        if (i != 2) {
            // Index 2 is Click.wav, so this depends on the order of `sounds` above.
            EXPECT_LT(all[2].frames, all[i].frames);
        }
    // Vector inequality compares lengths first, so sounds of different lengths always count as
    // different.
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i].samples, all[j].samples);
}

}  // namespace

// Skelvanti's eight characters must be told apart at a glance, and under the match's
// grey tint only light and dark remain: every pair of characters' first frames differs
// in grey level (or in coverage) over more than a tenth of their opaque pixels, in each
// sheet that shows them. The match's heads keep ten frames per character.
TEST_F(DataFolder, SkelvantiCharactersDifferInLightAndDarkNotOnlyInHue) {
    // The sheets and frame-name patterns of Skelvanti's eight characters.
    struct Set {
        const char* sheet;
        const char* pattern;  // printf pattern of a character's first frame
        // Character c's first frame is numbered c * step: the head sheets use frames 0, 10, ...
        // 70, and common.ssht uses head0_0 to head7_0.
        int step, w, h;       // frame number per character; frame size
    } sets[] = {{"Textures/skelvanti/heads_white.ssht", "head_%03d", 10, 64, 64},
                {"Textures/skelvanti/endscreen/elements.ssht", "head_%03d", 10, 64, 64},
                {"Textures/menu/common.ssht", "kvt/head%d_0", 1, 170, 120},
                {"Textures/menu/common.ssht", "kvt/head%d_1", 1, 170, 120}};
    for (const Set& set : sets) {
        Sheet s = LoadSheet(set.sheet);
        const Frame* first[8] = {};
        for (int c = 0; c < 8; ++c) {
            char name[32];
            // An 8-character pattern stays well inside the 32-byte buffer.
            std::snprintf(name, sizeof name, set.pattern, c * set.step);
            first[c] = s.find(name);
            ASSERT_TRUE(first[c]) << set.sheet << " " << name;
            EXPECT_EQ(first[c]->w, set.w) << name;
            EXPECT_EQ(first[c]->h, set.h) << name;
        }
        // For the ten-frame sheets, frame 79 must exist and frame 80 must not, which bounds the
        // numbering at eighty frames.
        if (set.step == 10) {
            char last[32];
            std::snprintf(last, sizeof last, set.pattern, 79);
            EXPECT_TRUE(s.find(last)) << set.sheet << ": ten frames for each of the eight";
            std::snprintf(last, sizeof last, set.pattern, 80);
            EXPECT_FALSE(s.find(last)) << set.sheet;
        }
        // Grey level of a pixel taken as ARGB: red from bits 16 to 23, green from 8 to 15, blue
        // from 0 to 7, weighted 0.30, 0.59 and 0.11.
        auto grey = [&](const Frame* f, int x, int y) {
            uint32_t p = s.tex.image.at(f->x + x, f->y + y);
            return 0.30 * ((p >> 16) & 255) + 0.59 * ((p >> 8) & 255) + 0.11 * (p & 255);
        };
        auto alpha = [&](const Frame* f, int x, int y) { return s.tex.image.alpha(f->x + x, f->y + y); };
        // Compares each of the 28 pairs pixel by pixel at the same position. This relies on both
        // frames having the size checked above.
        for (int i = 0; i < 8; ++i)
            for (int j = i + 1; j < 8; ++j) {
                int opaque = 0, differ = 0;
                for (int y = 0; y < set.h; ++y)
                    for (int x = 0; x < set.w; ++x) {
                        // A pixel counts as opaque at alpha 128 or more. Pixels clear in both
                        // frames are left out of the count.
                        bool a = alpha(first[i], x, y) >= 128, b = alpha(first[j], x, y) >= 128;
                        if (!a && !b) continue;
                        ++opaque;
                        // A pixel differs when only one frame covers it, or when the grey levels
                        // are more than 40 apart.
                        if (a != b || std::fabs(grey(first[i], x, y) - grey(first[j], x, y)) > 40) ++differ;
                    }
                // More than a tenth: with 1000 opaque pixels, at least 101 must differ.
                EXPECT_GT(differ * 10, opaque) << set.sheet << ": characters " << i << " and " << j << " differ in "
                                               << differ << " of " << opaque << " opaque pixels";
            }
    }
}
