// Text layout without a GL context: UTF-8 decoding (truncated and invalid
// sequences included), line breaks, widths per letter mode, measured sizes of
// known strings in the generated fonts, justification, glyph placement and
// clipping of the quads, and the renderer's state rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FontTestData.h"
#include "brisvel/text/TextForme.h"
#include "brisvel/text/TextRenderer.h"

using namespace brisvel;
using namespace texttest;

namespace {

// Nominal 20: ascent 16, descent -4, line height 24.
std::vector<TestSize> MetricSizes() {
    TestSize s{20, 16, -4, 24, {}};
    // G takes the code, then width, height and advance, as the width and quad tests below read
    // them: A is 10 x 10 with advance 12.
    TestGlyph a = G('A', 10, 10, 12);
    // A's x offset of 1 is why its quads start one scaled pixel right of the pen and why a
    // right-aligned line ending in A moves one more pixel left.
    a.xOffset = 1;
    // '?' stands in for codes the font lacks, such as '\r' and 'x'. The space has width 0 but
    // advance 6, which is what tells the letter modes apart. 0xE9 and 0x20AC give the two- and
    // three-byte sequences glyphs of their own.
    s.glyphs = {G(' ', 0, 0, 6), G('?', 8, 8, 10), a, G('B', 9, 10, 11), G('i', 3, 10, 5), G(0xE9, 8, 10, 9),
                G(0x20AC, 11, 10, 12)};
    return {s};
}

// Every code the text decodes to, with a buffer of exactly the text's length
// (and its NUL) so that reading beyond it is caught.
std::vector<u16> Decode(const std::string& text) {
    // A std::string may keep spare capacity after its NUL, so the text is copied to a heap block
    // that ends exactly at the NUL; an overread by the decoder then falls outside the allocation.
    char* buffer = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    std::vector<u16> codes;
    // The loop stops only at the NUL, so the decoder must stop on it even inside a cut sequence:
    // for "ab\xC3" the call on 0xC3 has to return a pointer to the NUL, not beyond it.
    for (const char* p = buffer; *p;) {
        u16 code = 0;
        const char* next = Text_DecodeChar(p, &code);
        // A call that did not advance would loop forever, so every call must consume at least one
        // byte.
        EXPECT_GT(next, p);
        codes.push_back(code);
        p = next;
    }
    std::free(buffer);
    return codes;
}

// The four vertices of each quad a forme holds, over all its buckets.
struct Quad {
    // Named after the clipping test's reading: y near is the larger y (117 for a glyph drawn at
    // 100) and y far the smaller (105), while v runs the other way.
    f32 xL, yN, xR, yF, uL, vN, uR, vF;
};
// Vertex 0 of each quad gives its left x, near y and their u, v; vertex 3 gives the right x, far y
// and theirs. Vertices 1 and 2 are not read.
std::vector<Quad> Quads(TextForme* forme) {
    std::vector<Quad> out;
    // createForme returns null when nothing drawable was queued, so a null forme counts as no
    // quads.
    if (!forme) return out;
    for (int b = 0; b < forme->getNumBuckets(); ++b) {
        GlyphVertexBucket* bucket = forme->getBucketAt(b);
        // The i + 3 bound skips a trailing group of fewer than four vertices.
        for (int i = 0; i + 3 < bucket->getNumVertices(); i += 4) {
            const GlyphVertex& v0 = bucket->getVertexAt(i);
            const GlyphVertex& v3 = bucket->getVertexAt(i + 3);
            out.push_back(Quad{v0.x, v0.y, v3.x, v3.y, v0.u, v0.v, v3.u, v3.v});
        }
    }
    return out;
}

class Layout : public TextFixture {
protected:
    void SetUp() override {
        TextFixture::SetUp();
        font = Keep(FontFromBytes(BuildFont("metric", MetricSizes(), 1)));
        ASSERT_TRUE(font->isLoaded());
    }
    // The codes of the glyphs of each line.
    std::vector<std::vector<u16>> Lines(TextRenderer& r, const char* text) {
        std::vector<std::vector<u16>> out;
        // Lines split at newlines only; each TextLine holds numGlyphs glyphs that getLineGlyph
        // looks up, with '?' in place of missing codes.
        int n = r.getUnwrappedLines(text);
        for (int i = 0; i < n; ++i) {
            const TextRenderer::TextLine& line = r.getUnwrappedLine(i);
            std::vector<u16> codes;
            for (int g = 0; g < line.numGlyphs; ++g) codes.push_back(r.getLineGlyph(line, g)->code);
            out.push_back(codes);
        }
        return out;
    }
    // Draws the text and takes its quads.
    std::vector<Quad> Drawn(TextRenderer& r, const Vector2& at, const char* text) {
        r.draw(at, text);
        // createForme turns every queued line into one forme, which the caller deletes, and
        // empties the queue, so each call sees only its own text.
        TextForme* forme = r.createForme();
        std::vector<Quad> quads = Quads(forme);
        delete forme;
        return quads;
    }
    FontResource* font = nullptr;
};

}  // namespace

TEST(Utf8, DecodesAndNeverPassesTheEnd) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<u16> codes;
    } cases[] = {
        {"ASCII", "Az~", {'A', 'z', '~'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE2\x82\xAC!", {0x20AC, '!'}},
        {"four bytes: beyond UCS-2", "\xF0\x9F\x98\x80" "A", {'?', 'A'}},
        {"four bytes whose low bits would read 'A'", "\xF0\x90\x81\x81", {'?'}},
        {"lead byte at the end", "ab\xC3", {'a', 'b', '?'}},
        {"three-byte sequence cut after two", "\xE2\x82", {'?', '?'}},
        {"four-byte sequence cut after three", "\xF0\x9F\x98", {'?', '?', '?'}},
        {"lead byte before ASCII", "\xC3" "A", {'?', 'A'}},
        {"lead byte before a newline", "\xE2\x82\n", {'?', '?', '\n'}},
        {"second continuation missing", "\xE2\x28\xA1", {'?', '(', '?'}},
        {"stray continuation", "\x80\xBF", {'?', '?'}},
        {"bytes that lead nothing", "\xF8\xFF\xFE", {'?', '?', '?'}},
        {"five-byte form", "\xF8\x88\x80\x80\x80", {'?', '?', '?', '?', '?'}},
        {"carriage return is a character", "\r", {'\r'}},
    };
    // Each byte of a cut or invalid sequence becomes its own '?', so the byte that broke it (a
    // letter, '(' or a newline) is decoded again as itself. A well-formed four-byte sequence is
    // consumed whole as one '?' because its code does not fit in 16 bits.
    for (const Case& c : cases) EXPECT_EQ(Decode(c.text), c.codes) << c.what;
}

TEST_F(Layout, LinesBreakOnlyAtNewlines) {
    TextRenderer r(font, 20);
    struct Case {
        const char* text;
        std::vector<std::vector<u16>> lines;
    } cases[] = {
        {"AB", {{'A', 'B'}}},
        {"AB\n", {{'A', 'B'}}},                     // a final newline adds no line
        {"\n", {{}}},                               // a newline alone is one empty line
        {"A\n\nB", {{'A'}, {}, {'B'}}},
        {"\n\n\n", {{}, {}, {}}},
        {"A\r\nB", {{'A', '?'}, {'B'}}},            // '\r' has no glyph here: '?'
        {"x\xC3\xA9\xE2\x82\xAC", {{'?', 0xE9, 0x20AC}}},
        {"A\xE2\x82\nB", {{'A', '?', '?'}, {'B'}}},  // a cut sequence does not swallow the newline
        {"B\xC3", {{'B', '?'}}},
    };
    // 'x' is missing from the metric font, so it shows as '?', while 0xE9 and 0x20AC have glyphs.
    for (const Case& c : cases) EXPECT_EQ(Lines(r, c.text), c.lines) << c.text;
    // Empty and null text both give no lines, whereas "\n" gives one empty line.
    EXPECT_EQ(r.getUnwrappedLines(""), 0);
    EXPECT_EQ(r.getUnwrappedLines(nullptr), 0);
}

TEST_F(Layout, LineWidthsFollowTheLetterMode) {
    TextRenderer r(font, 20);
    // A: width 10 advance 12; B: width 9 advance 11; space: width 0 advance 6.
    struct Case {
        // Modes by number: 0 moves the pen by the advance, 1 by the width (a space by its
        // advance), 2 by cells with the glyph centred, 3 by cells with the glyph at the cell's
        // left.
        TextSpacing mode;
        f32 spacing;
        const char* text;
        // Traced: mode 0 with spacing 2, A moves 12 + 2 and B ends at its width 9, 23 in all. Mode
        // 1 " A": the space moves 6 + 2 and A adds 10, 18. Mode 2 with cells of 20 counts both
        // cells in full, 40. Mode 3 takes A's cell 20 and B's width 9, 29, and a cell of 5,
        // narrower than A, gives 10 + 9.
        f32 width;
    } cases[] = {
        {0, 0, "AB", 12 + 9},
        {0, 2, "AB", 14 + 13 - 4},
        {0, 0, "A ", 12 + 0},
        {1, 0, "AB", 10 + 9},
        {1, 2, "AB", 12 + 11 - 2},
        {1, 2, "A ", 12 + 8 - 8},  // a final space takes off its advance beyond its width
        {1, 2, " A", 8 + 12 - 2},
        {2, 0, "AB", 10 + 9},
        {2, 20, "AB", 40},
        {3, 20, "AB", 40 - 11},
        {3, 5, "AB", 10 + 9},
        {0, 0, "", 0},
    };
    for (const Case& c : cases) {
        r.setTextSpacing(c.mode, Vector2(c.spacing, 0));
        // Empty text has no lines, so only its measured size is checked.
        if (!*c.text) {
            EXPECT_EQ(r.getStringSize(c.text).x, 0.0f);
            continue;
        }
        ASSERT_EQ(r.getUnwrappedLines(c.text), 1);
        EXPECT_FLOAT_EQ(r.getUnwrappedLine(0).width, c.width) << "mode " << c.mode << " spacing " << c.spacing << " '"
                                                              << c.text << "'";
        EXPECT_FLOAT_EQ(r.getStringSize(c.text).x, c.width);
    }
}

TEST_F(Layout, SizesScaleWithHeightTextScaleAndLineSpacing) {
    // The size scale is the requested height over the nominal 20: 40 / 20 = 2, so the line height
    // 24 becomes 48.
    TextRenderer r(font, 40);  // size scale 2
    EXPECT_FLOAT_EQ(r.getSizeScale(), 2.0f);
    EXPECT_FLOAT_EQ(r.getFontHeight(), 40.0f);
    EXPECT_FLOAT_EQ(r.getLineHeight(), 48.0f);
    Vector2 s = r.getStringSize("A\n\nB");
    EXPECT_FLOAT_EQ(s.x, 20.0f);
    // Every line but the last adds the line height and the last adds the font height: 48 + 48 +
    // 40. The width is the widest line, A's 10 x 2.
    EXPECT_FLOAT_EQ(s.y, 2 * 48.0f + 40.0f);
    EXPECT_FLOAT_EQ(r.getStringSize("\n").x, 0.0f);
    EXPECT_FLOAT_EQ(r.getStringSize("\n").y, 40.0f) << "one empty line is as high as the font";
    // Horizontal scale 2 x 1.5 = 3 and vertical 2 x 0.5 = 1: "AB", 21 wide, becomes 63, and the
    // height is one line height of 24 plus the font height of 20.
    r.setTextScale(1.5f, 0.5f);
    s = r.getStringSize("AB\nA");
    EXPECT_FLOAT_EQ(s.x, 21 * 3.0f);
    EXPECT_FLOAT_EQ(s.y, 24.0f + 20.0f);
    // Mode 0 adds the vertical spacing to the line height: 24 at vertical scale 1, plus 6.
    r.setTextSpacing(0, Vector2(0, 6));
    EXPECT_FLOAT_EQ(r.getLineHeight(), 30.0f);
    r.setTextSpacing(kTextSpacingFixedLineHeight, Vector2(0, 6));
    EXPECT_FLOAT_EQ(r.getLineHeight(), 6.0f) << "bit 2: the spacing alone";
    EXPECT_EQ(r.getStringSize(nullptr).x, 0.0f);
    EXPECT_EQ(r.getStringSize("").y, 0.0f);
}

TEST_F(Layout, KnownStringsInTheGeneratedFonts) {
    REQUIRE_DATA();
    struct Case {
        const char* font;
        f32 height;
        const char* text;
        f32 width, h;
    } cases[] = {
        {"Fonts/sourceCodePro", 16, "Hi", 18, 19},
        {"Fonts/sourceCodePro", 16, "Hello, world", 119, 19},
        {"Fonts/sourceCodePro", 16, "A\nWide line", 89, 38},
        {"Fonts/sourceCodePro", 20, "Velmorack", 106, 24},
        {"Fonts/sourceCodePro", 24, "Caf\xC3\xA9 \xE2\x82\xAC" "5", 96, 29},
        {"Fonts/Quicksand_Book", 24, "Hi", 19.885715f, 30.171429f},  // drawn with size 35, scaled by 24/35
        {"Fonts/Quicksand_Book", 48, "Hello, world", 253, 60},
        {"Fonts/Quicksand_Book", 63, "A\nWide line", 258, 158},
        {"Fonts/Quicksand_Bold", 48, "Velmorack", 246, 60},
        {"Fonts/Quicksand_Bold", 72, "Caf\xC3\xA9 \xE2\x82\xAC" "5", 260, 90},
    };
    for (const Case& c : cases) {
        FontResource* f = Generated(c.font);
        ASSERT_NE(f, nullptr) << c.font;
        TextRenderer r(f, c.height);
        Vector2 s = r.getStringSize(c.text);
        // The 1e-3 tolerance leaves room for the fractional scale 24/35 of the Quicksand case but
        // not for a pixel of drift.
        EXPECT_NEAR(s.x, c.width, 1e-3) << c.font << " " << c.height << " '" << c.text << "'";
        EXPECT_NEAR(s.y, c.h, 1e-3) << c.font << " " << c.height << " '" << c.text << "'";
    }
}

TEST_F(Layout, JustificationPlacesEveryLine) {
    TextRenderer r(font, 20);
    // "AB" is 21 wide, "A" 10; the text is 24 + 20 = 44 high. Right-aligned, a
    // line ending in "A" (x offset 1) moves one more pixel left.
    struct Horizontal {
        f32 x0, x1;
    } horizontal[4] = {{500, 500}, {489.5f, 495}, {479, 489}, {479, 489}};
    // First baseline: top + ascent; middle - 22 + ascent; the last baseline at bottom + descent.
    const f32 vertical[4] = {316, 294, 272, 272};
    // Bits 0-1 choose the horizontal case (0 left, 1 centre, 2 and 3 right), bits 2-3 the vertical
    // one (0 top, 1 middle, 2 and 3 bottom). Centre: 500 - 21/2 = 489.5 and 500 - 10/2 = 495.
    // Right: 500 - 21 and 500 - 10 - 1. Bottom: last baseline 300 - 4 = 296, the first one line
    // height above, 272.
    for (Justification j = 0; j < 16; ++j) {
        Vector2 size = r.drawJustified(Vector2(500, 300), j, "AB\nA");
        EXPECT_FLOAT_EQ(size.x, 21);
        EXPECT_FLOAT_EQ(size.y, 44);
        ASSERT_EQ(r.getNumQueuedLines(), 2);
        const TextRenderer::CachedLine& a = r.getQueuedLine(0);
        const TextRenderer::CachedLine& b = r.getQueuedLine(1);
        EXPECT_FLOAT_EQ(a.x, horizontal[j & 3].x0) << j;
        EXPECT_FLOAT_EQ(b.x, horizontal[j & 3].x1) << j;
        EXPECT_FLOAT_EQ(a.y, vertical[j >> 2]) << j;
        EXPECT_FLOAT_EQ(b.y, vertical[j >> 2] + 24) << j;
        EXPECT_EQ(a.numGlyphs, 2);
        EXPECT_EQ(b.numGlyphs, 1);
        // createForme empties the queue, so each pass starts with no queued lines; the forme is
        // deleted straight away.
        delete r.createForme();
    }
    // In a rectangle the point is its left, centre or right and top, middle or bottom.
    const Rect box(100, 200, 300, 50);
    // Rect is x, y, width, height: left 100, right 400, top 200, bottom 250. Centre gives 250 -
    // 10/2. Middle puts the text's height of 20 around 225, so the baseline is 215 + 16 = 231.
    // Bottom puts the baseline at 250 plus the descent -4.
    struct RectCase {
        Justification j;
        f32 x, y;
    } rects[] = {
        {0, 100, 216}, {1, 250 - 5, 216}, {2, 400 - 10 - 1, 216}, {3, 389, 216},
        {4, 100, 225 - 10 + 16}, {8, 100, 250 - 4}, {12, 100, 246}, {5, 245, 231}, {10, 389, 246},
    };
    for (const RectCase& c : rects) {
        r.drawJustified(box, c.j, "A");
        ASSERT_EQ(r.getNumQueuedLines(), 1);
        EXPECT_FLOAT_EQ(r.getQueuedLine(0).x, c.x) << c.j;
        EXPECT_FLOAT_EQ(r.getQueuedLine(0).y, c.y) << c.j;
        delete r.createForme();
    }
    // Empty and null text return a zero size and, as checked next, queue no line.
    EXPECT_EQ(r.drawJustified(Vector2(1, 1), 5, "").x, 0.0f);
    EXPECT_EQ(r.drawJustified(Vector2(1, 1), 5, nullptr).y, 0.0f);
    EXPECT_EQ(r.getNumQueuedLines(), 0) << "empty text queues nothing";
}

TEST_F(Layout, GlyphQuadsReachOnePixelBeyondTheGlyph) {
    TextRenderer r(font, 40);  // sx = sy = 2
    std::vector<Quad> q = Drawn(r, Vector2(100, 100), "AA");
    ASSERT_EQ(q.size(), 2u);
    // Baseline 100 + 16 * 2; A: x offset 1, 10 x 10, advance 12.
    EXPECT_FLOAT_EQ(q[0].xL, 100 + 2 - 1);
    // Quads reach one pixel beyond the ink: the ink starts at pen 100 plus offset 1 x 2 = 102, so
    // the quad runs from 101 to 102 + 20 + 1. Near y is the baseline 132 plus one, far y is one
    // pixel above the top of the 20-pixel ink.
    EXPECT_FLOAT_EQ(q[0].xR, 101 + 2 + 20);
    EXPECT_FLOAT_EQ(q[0].yN, 132 + 1);
    EXPECT_FLOAT_EQ(q[0].yF, 133 - 2 - 20);
    // The u and v ranges cover the one-pixel margin too, and v is larger at the near edge.
    EXPECT_FLOAT_EQ(q[0].uL, 0.125f);
    EXPECT_FLOAT_EQ(q[0].uR, 0.375f);
    EXPECT_FLOAT_EQ(q[0].vN, 0.75f);
    EXPECT_FLOAT_EQ(q[0].vF, 0.25f);
    // The second A starts one scaled advance later: 12 x 2 = 24.
    EXPECT_FLOAT_EQ(q[1].xL, q[0].xL + 24);
    // Cells of 20 (mode 2): a glyph 10 wide sits 5 x sx right of the pen; the pen moves 20 x sx.
    r.setTextSpacing(kTextSpacingCellCentred, Vector2(20, 0));
    q = Drawn(r, Vector2(100, 100), "AA");
    ASSERT_EQ(q.size(), 2u);
    // Pen 100 plus the centring (20 - 10) / 2 x 2 = 10, then the usual offset and margin. The
    // second pen is at 100 + 20 x 2 = 140.
    EXPECT_FLOAT_EQ(q[0].xL, 100 + 2 - 1 + 10);
    EXPECT_FLOAT_EQ(q[1].xL, 140 + 2 - 1 + 10);
    r.setTextSpacing(kTextSpacingCell, Vector2(20, 0));
    q = Drawn(r, Vector2(100, 100), "AA");
    // Mode 3 uses the same 40-pixel cells but drops the centring.
    EXPECT_FLOAT_EQ(q[0].xL, 101);
    EXPECT_FLOAT_EQ(q[1].xL, 141);
    // Mode 1: the pen moves by the width plus spacing, a space by its advance plus spacing.
    r.setTextSpacing(kTextSpacingWidth, Vector2(1, 0));
    q = Drawn(r, Vector2(0, 0), "A A");
    ASSERT_EQ(q.size(), 3u);
    // A moves the pen (10 + 1) x 2 = 22 and the space (6 + 1) x 2 = 14, so the second A's pen is
    // at 36 and its quad starts at 36 + 2 - 1. The space still yields a quad.
    EXPECT_FLOAT_EQ(q[0].xL, 2 - 1);
    EXPECT_FLOAT_EQ(q[1].xL, 22 - 1);           // the space has no x offset
    EXPECT_FLOAT_EQ(q[2].xL, 2 + 22 + 14 - 1);
}

TEST_F(Layout, RightAlignedInkEndsAtTheRightEdge) {
    // In mode 0 "BA" measures 11 x 2 + 10 x 2 = 42.
    TextRenderer r(font, 40);  // sx = 2
    // "BA" ends in A (x offset 1, width 10): its ink ends at pen + 2 + 20, one
    // pixel inside its quad. In every letter mode that ends the width at the last
    // glyph's edge, the right-aligned ink ends at x, and a clip of the line's own
    // width cuts only the quad's outer pixel.
    struct Case {
        TextSpacing mode;
        f32 spacing;
    } cases[] = {{kTextSpacingAdvance, 0}, {kTextSpacingAdvance, 3}, {kTextSpacingWidth, 2}, {kTextSpacingCell, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        r.setTextSpacing(c.mode, Vector2(c.spacing, 0));
        // The clip below is exactly the line's measured width, ending at 300.
        const f32 w = r.getStringSize("BA").x;
        r.drawJustified(Vector2(300, 100), kJustifyRight, "BA");
        // The unique_ptr deletes the forme once its quads are copied out.
        std::vector<Quad> q = Quads(std::unique_ptr<TextForme>(r.createForme()).get());
        ASSERT_EQ(q.size(), 2u);
        EXPECT_FLOAT_EQ(q[1].xR - 1, 300) << "the ink ends at x";
        // Set before the draw because the clip is taken when the line is queued, and cleared right
        // after so later draws are unclipped.
        r.setClipRect(Rect(300 - w, 0, w, 1000));
        r.drawJustified(Vector2(300, 100), kJustifyRight, "BA");
        r.clearClipRect();
        std::vector<Quad> cut = Quads(std::unique_ptr<TextForme>(r.createForme()).get());
        ASSERT_EQ(cut.size(), 2u);
        EXPECT_FLOAT_EQ(cut[1].xR, 300);
        // u runs from 0.125 to 0.375 over the 22 pixels of the quad: 21 of them stay.
        EXPECT_FLOAT_EQ(cut[1].uR, 0.125f + 0.25f * 21 / 22) << "only the outer pixel is cut";
    }
    // Centred and left-aligned lines keep their places.
    r.setTextSpacing(0, Vector2(0, 0));
    r.drawJustified(Vector2(300, 100), kJustifyCentre, "BA");
    r.drawJustified(Vector2(300, 100), kJustifyLeft, "BA");
    ASSERT_EQ(r.getNumQueuedLines(), 2);
    // Centred on 300 with width 42 gives 300 - 21; left-aligned starts at 300.
    EXPECT_FLOAT_EQ(r.getQueuedLine(0).x, 300 - 21);
    EXPECT_FLOAT_EQ(r.getQueuedLine(1).x, 300);
    delete r.createForme();
}

TEST_F(Layout, ClippingDropsAndCutsQuads) {
    TextRenderer r(font, 20);
    // "AAA" at (100, 100): quads x [100, 112], [112, 124], [124, 136]; y from 105 (far) to 117 (near);
    // u 0.125 to 0.375, v 0.75 (near) to 0.25 (far).
    auto u = [](f32 x) { return 0.125f + (x - 100) / 12 * 0.25f; };
    struct Case {
        const char* what;
        Rect clip;
        std::vector<Quad> quads;
    } cases[] = {
        {"inside", Rect(0, 0, 1000, 1000),
         {{100, 117, 112, 105, 0.125f, 0.75f, 0.375f, 0.25f},
          {112, 117, 124, 105, 0.125f, 0.75f, 0.375f, 0.25f},
          {124, 117, 136, 105, 0.125f, 0.75f, 0.375f, 0.25f}}},
        {"right edge through the first glyph", Rect(0, 0, 111, 1000),
         {{100, 117, 111, 105, 0.125f, 0.75f, u(111), 0.25f}}},
        {"first glyph wholly left: the others keep their places", Rect(113, 0, 1000, 1000),
         {{113, 117, 124, 105, u(101), 0.75f, 0.375f, 0.25f}, {124, 117, 136, 105, 0.125f, 0.75f, 0.375f, 0.25f}}},
        {"narrower than a glyph: cut on both sides", Rect(104, 0, 4, 1000),
         {{104, 117, 108, 105, u(104), 0.75f, u(108), 0.25f}}},
        {"lower than a glyph: cut at top and bottom", Rect(0, 108, 1000, 6),
         {{100, 114, 112, 108, 0.125f, 0.625f, 0.375f, 0.375f},
          {112, 114, 124, 108, 0.125f, 0.625f, 0.375f, 0.375f},
          {124, 114, 136, 108, 0.125f, 0.625f, 0.375f, 0.375f}}},
        {"wholly below", Rect(0, 118, 1000, 100), {}},
        {"wholly above", Rect(0, 0, 1000, 104), {}},
    };
    // A clipped edge takes u or v in proportion. For the clip from 108 to 114, v runs from 0.75 at
    // y 117 to 0.25 at 105, so y 114 gets 0.75 - 3 x 0.5 / 12 = 0.625 and y 108 gets 0.375. A quad
    // wholly outside, as the first one left of 113, is dropped; u(101) is the value one pixel into
    // the second quad.
    for (const Case& c : cases) {
        r.setClipRect(c.clip);
        std::vector<Quad> q = Drawn(r, Vector2(100, 100), "AAA");
        // The count is checked first so the loop compares only matching quads.
        ASSERT_EQ(q.size(), c.quads.size()) << c.what;
        for (size_t i = 0; i < q.size(); ++i) {
            const Quad& e = c.quads[i];
            EXPECT_FLOAT_EQ(q[i].xL, e.xL) << c.what << " " << i;
            EXPECT_FLOAT_EQ(q[i].xR, e.xR) << c.what << " " << i;
            EXPECT_FLOAT_EQ(q[i].yN, e.yN) << c.what << " " << i;
            EXPECT_FLOAT_EQ(q[i].yF, e.yF) << c.what << " " << i;
            EXPECT_FLOAT_EQ(q[i].uL, e.uL) << c.what << " " << i;
            EXPECT_FLOAT_EQ(q[i].uR, e.uR) << c.what << " " << i;
            EXPECT_FLOAT_EQ(q[i].vN, e.vN) << c.what << " " << i;
            EXPECT_FLOAT_EQ(q[i].vF, e.vF) << c.what << " " << i;
        }
    }
    // The clip is taken per line when it is queued.
    r.setClipRect(Rect(0, 0, 1, 1));
    r.draw(Vector2(100, 100), "A");
    r.clearClipRect();
    r.draw(Vector2(100, 100), "A");
    TextForme* forme = r.createForme();
    // Only the second A, queued after the clip was cleared, gives a quad; the first, clipped to
    // the 1 x 1 box at the origin, is dropped.
    EXPECT_EQ(Quads(forme).size(), 1u);
    delete forme;
}

TEST_F(Layout, CornerColoursGoToTheirVertices) {
    TextRenderer r(font, 20);
    // The gradient's first colour goes to vertices 0 and 2 and its second to vertices 1 and 3, as
    // the expected table shows.
    r.setVerticalGradient(0xFF0000FFu, 0xFFFF0000u);
    r.draw(Vector2(0, 0), "A");
    const Color32 corners[4] = {1, 2, 3, 4};
    // Corner colours go to vertices 0 to 3 in array order.
    r.setCornerColors(corners);
    r.draw(Vector2(0, 0), "A");
    // A plain colour replaces the gradient and the corners for later lines, so all four vertices
    // of the third A share it; lines queued earlier keep their own colours.
    r.setColor(0x80FFFFFFu);
    r.draw(Vector2(0, 0), "A");
    TextForme* forme = r.createForme();
    ASSERT_NE(forme, nullptr);
    // The three A quads land in one bucket, four vertices each, in drawing order.
    ASSERT_EQ(forme->getNumBuckets(), 1);
    GlyphVertexBucket* b = forme->getBucketAt(0);
    ASSERT_EQ(b->getNumVertices(), 12);
    const Color32 expected[12] = {0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u, 1, 2, 3, 4,
                                  0x80FFFFFFu, 0x80FFFFFFu, 0x80FFFFFFu, 0x80FFFFFFu};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(b->getVertexAt(i).color, expected[i]) << i;
    // Without setZ, vertices lie at z 0.
    EXPECT_EQ(b->getVertexAt(0).z, 0.0f);
    delete forme;
}

TEST_F(Layout, EmptyLinesDoNotPileUp) {
    TextRenderer r(font, 20);
    // Each "\n\n" queues two empty lines, so three draws queue 6.
    for (int i = 0; i < 3; ++i) r.draw(Vector2(0, 0), "\n\n");
    EXPECT_EQ(r.getNumQueuedLines(), 6);
    r.flush();
    EXPECT_EQ(r.getNumQueuedLines(), 0);
    r.draw(Vector2(0, 0), "\n");
    // A queue of only empty lines makes no forme: createForme returns null and still empties the
    // queue.
    EXPECT_EQ(r.createForme(), nullptr);
    EXPECT_EQ(r.getNumQueuedLines(), 0);
    EXPECT_EQ(r.createForme(), nullptr);
}

TEST_F(Layout, SpacingTransformAndZFlushOnlyOnARealChange) {
    TextRenderer r(font, 20);
    r.draw(Vector2(0, 0), "A");
    r.setTextSpacing(0, Vector2(1e-7f, -1e-7f));
    EXPECT_EQ(r.getNumQueuedLines(), 1) << "a change below 2^-19 is no change";
    // A real change of spacing flushes the queued line first.
    r.setTextSpacing(0, Vector2(1, 0));
    EXPECT_EQ(r.getNumQueuedLines(), 0);
    EXPECT_EQ(r.getTextSpacing().x, 1.0f);
    r.draw(Vector2(0, 0), "A");
    r.setTextSpacing(kTextSpacingWidth, Vector2(1, 0));
    EXPECT_EQ(r.getNumQueuedLines(), 0) << "a new mode flushes";
    r.draw(Vector2(0, 0), "A");
    // Setting z to its current value of 0 is no change and keeps the line queued.
    r.setZ(0.0f);
    EXPECT_EQ(r.getNumQueuedLines(), 1);
    r.setZ(5.0f);
    EXPECT_EQ(r.getNumQueuedLines(), 0);
    // z is written into element 14 of the renderer's transform.
    EXPECT_EQ(r.getTransform().m[14], 5.0f);
    r.draw(Vector2(0, 0), "A");
    // The identity differs from the transform that carries z 5, so this is a real change and
    // flushes.
    r.setTransform(gIdentityMatrix);
    EXPECT_EQ(r.getNumQueuedLines(), 0);
    // Size, scale, colour and clip apply to later lines without a flush.
    r.draw(Vector2(0, 0), "A");
    r.setFontSize(40);
    r.setTextScale(2, 2);
    r.setColor(0);
    r.setClipRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(r.getNumQueuedLines(), 1);
    // The queued line keeps the scale it had when queued, 1, despite the later setTextScale.
    EXPECT_EQ(r.getQueuedLine(0).sx, 1.0f);
}

TEST_F(Layout, SetFontPicksTheNewFontsSize) {
    FontResource* three = Keep(FontFromBytes(BuildFont("three", ThreeSizes(), 1)));
    TestSize ten{10, 8, -2, 12, {G('?', 5, 5, 5)}};
    TestSize forty{40, 32, -8, 48, {G('?', 20, 20, 20), G('A', 20, 20, 22)}};
    FontResource* other = Keep(FontFromBytes(BuildFont("other", {ten, forty}, 1)));
    // Height 24 picks the size at index 1 of the three-size font.
    TextRenderer r(three, 24);
    EXPECT_EQ(r.getSize(), three->getSizeAt(1));
    r.draw(Vector2(0, 0), "A");
    r.setFont(other);
    EXPECT_EQ(r.getNumQueuedLines(), 0) << "lines of the old font are drawn first";
    // The renderer's reference moves from three to other: three is left at 1 and other is at 2.
    EXPECT_EQ(three->getReferenceCount(), 1);
    EXPECT_EQ(other->getReferenceCount(), 2);
    EXPECT_EQ(r.getSize(), other->getSizeAt(1)) << "the size comes from the new font";
    // Index 1 of other is the size 40, so the scale is 24 / 40 = 0.6 and A's width of 20 becomes
    // 12.
    EXPECT_FLOAT_EQ(r.getSizeScale(), 0.6f);
    EXPECT_FLOAT_EQ(r.getStringSize("A").x, 20 * 0.6f);
    // Setting the same font again takes no second reference.
    r.setFont(other);
    EXPECT_EQ(other->getReferenceCount(), 2);
}

TEST_F(Layout, FontsWithoutSizesMeasureAndDrawNothing) {
    std::vector<u8> bytes = BuildFont("late", MetricSizes(), 1);
    FontResource* late = Keep(new FontResource(0));
    TextRenderer r(late, 20);
    // FontResource(0) has no data yet, so the renderer has no size and every measure, draw and
    // height is zero.
    EXPECT_EQ(r.getSize(), nullptr);
    EXPECT_EQ(r.getStringSize("AB").x, 0.0f);
    EXPECT_EQ(r.draw(Vector2(0, 0), "AB").y, 0.0f);
    EXPECT_EQ(r.getNumQueuedLines(), 0);
    EXPECT_EQ(r.getFontHeight(), 0.0f);
    EXPECT_EQ(r.getLineHeight(), 0.0f);
    // Once the font has arrived the renderer draws with it.
    LoadBytes(late, bytes);
    ASSERT_TRUE(late->isLoaded());
    // With the font loaded the renderer has a size: "AB" measures 12 + 9 = 21.
    EXPECT_FLOAT_EQ(r.getStringSize("AB").x, 21.0f);
    // A null font behaves like a font without sizes.
    TextRenderer none(nullptr, 20);
    EXPECT_EQ(none.getStringSize("AB").x, 0.0f);
    none.draw(Vector2(0, 0), "AB");
    EXPECT_EQ(none.getNumQueuedLines(), 0);
}

TEST_F(Layout, MissingGlyphsWithoutQuestionMarkTakeNoRoom) {
    // No '?' glyph here, so missing codes have nothing to stand in for them.
    TestSize s{20, 16, -4, 24, {G('A', 10, 10, 12), G('B', 9, 10, 11)}};
    FontResource* bare = Keep(FontFromBytes(BuildFont("bare", {s}, 1)));
    TextRenderer r(bare, 20);
    // 'x' takes no room: A's advance 12 plus B's width 9.
    EXPECT_FLOAT_EQ(r.getStringSize("AxB").x, 21.0f);
    EXPECT_FLOAT_EQ(r.getStringSize("xy").x, 0.0f);
    // x, y and the cut 0xC3 draw nothing; only A and B give quads.
    r.draw(Vector2(0, 0), "AxyB\xC3");
    TextForme* forme = r.createForme();
    EXPECT_EQ(Quads(forme).size(), 2u);
    delete forme;
}

TEST_F(Layout, FormattedTextIsCutTo255Characters) {
    TextRenderer r(font, 20);
    std::string longText(300, 'A');
    // drawf formats into at most 255 characters, so the 300 A's are cut and one line of 255 glyphs
    // is queued, as wide as 255 A's.
    Vector2 size = r.drawf(Vector2(0, 0), "%s", longText.c_str());
    EXPECT_FLOAT_EQ(size.x, r.getStringSize(std::string(255, 'A').c_str()).x);
    EXPECT_EQ(r.getQueuedLine(0).numGlyphs, 255);
    // This overload takes x and y separately. "%d%c" gives "7A", and '7' is missing from the font,
    // so it measures as "?A".
    Vector2 small = r.drawf(10.0f, 20.0f, "%d%c", 7, 'A');
    EXPECT_EQ(r.getQueuedLine(1).x, 10.0f);
    EXPECT_FLOAT_EQ(small.x, r.getStringSize("?A").x);
    r.drawJustifiedf(Vector2(100, 0), kJustifyRight, "%s", "AB");
    // Right-aligned at 100 puts "AB" at 100 - 21.
    EXPECT_FLOAT_EQ(r.getQueuedLine(2).x, 100 - 21);
    // createForme empties the queue of the three lines, and the forme is deleted unused.
    delete r.createForme();
}
