// The text renderer: lays out UTF-8 text in a font at a requested pixel height,
// with scale, letter and line spacing, colours per glyph corner and an optional
// clip rectangle, and queues the laid-out lines. Queued lines become glyph quads
// and go into the current render scene when the renderer is flushed: by flush(),
// a change of font, spacing, transform or z, or its destruction. Lines break at
// newline characters only.
//
// Coordinates are pixels with y growing downwards. Layout widths are in pixels
// of the size's nominal height; sx and sy (size scale times text scale) turn them
// into drawn pixels.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/math/Rect.h"
#include "brisvel/math/Vector.h"

namespace brisvel {

class FontResource;
class FontSize;
class TextForme;
struct GlyphEntry;

// Bits 0-1: the letter mode (pen advance per glyph); bit 2: the line height is
// the spacing's y alone instead of the size's line height plus spacing y.
typedef i32 TextSpacing;
enum : i32 {
    kTextSpacingAdvance = 0,       // advance + spacing x, glyph at the pen
    kTextSpacingWidth = 1,         // width + spacing x (a space: advance + spacing x)
    kTextSpacingCellCentred = 2,   // cells of max(spacing x, width), glyph centred in its cell
    kTextSpacingCell = 3,          // cells of max(spacing x, width), glyph at the pen
    kTextSpacingLetterMask = 3,
    kTextSpacingFixedLineHeight = 4,
};

// Bits 0-1 horizontal: 0 lines start at x, 1 centred on x, 2 and 3 end at x.
// Bits 2-3 vertical: 0 y is the top of the text, 4 its middle, 8 and 12 its bottom.
typedef i32 Justification;
enum : i32 {
    kJustifyLeft = 0,
    kJustifyCentre = 1,
    kJustifyRight = 2,
    kJustifyHorizontalMask = 3,
    kJustifyTop = 0,
    kJustifyMiddle = 4,
    kJustifyBottom = 8,
    kJustifyVerticalMask = 12,
};

// Decodes one character of UTF-8 at p (not at its terminating NUL) into a UCS-2
// code and returns the position after it. A byte below 0x80 is its own code; a
// lead byte with all the continuation bytes (10xxxxxx) it needs gives its code;
// a lead byte without them, a continuation byte on its own and the bytes 0xF8
// to 0xFF give '?' and take one byte, so decoding never passes a NUL or a
// newline that cuts a sequence short. A well-formed four-byte sequence (a code
// point beyond UCS-2, which no font holds) gives '?' and takes its four bytes.
const char* Text_DecodeChar(const char* p, u16* code);

class TextRenderer {
public:
    // One line of laid-out text: its glyph entries (a range of the layout's
    // glyph list), its first character and its width in nominal-size pixels.
    struct TextLine {
        i32 firstGlyph;
        i32 numGlyphs;
        const char* start;
        f32 width;
    };

    // One queued line: its glyph entries (a range of the queued glyph list),
    // pen x and baseline y of its start, its scales, corner colours and clip.
    struct CachedLine {
        i32 firstGlyph;
        i32 numGlyphs;
        f32 x, y;
        f32 sx, sy;
        Color32 colors[4];
        f32 clipLeft, clipRight, clipNear, clipFar;
        bool clipOn;
    };

    // Holds a reference to the font and picks its size for the height. The
    // transform is the current render scene's screen transform, or the identity
    // outside a scene. A font that is still loading (no sizes yet) measures and
    // draws nothing until its sizes arrive.
    TextRenderer(FontResource* font, f32 height);
    // Flushes, then releases the font.
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Settings taken per line when it is queued (no flush).
    void setFontSize(f32 height);
    void setTextScale(f32 x, f32 y);
    void setColor(Color32 color);
    // Corners 0 and 2 (the baseline side) take the first colour, 1 and 3 the second.
    void setVerticalGradient(Color32 first, Color32 second);
    void setCornerColors(const Color32* colors);
    void setClipRect(const Rect& rect);
    void clearClipRect();

    // Settings read when lines are drawn: changing them flushes first. After
    // setFont the renderer draws with the new font's size for its height.
    void setFont(FontResource* font);
    void setTextSpacing(TextSpacing mode, const Vector2& spacing);
    void setTransform(const TransformMatrix& transform);
    void setZ(f32 z);

    f32 getLineHeight() const;
    f32 getFontHeight() const;
    // (largest width x sx, (count - 1) x line height + font height).
    Vector2 getTextSize(const TextLine* lines, int count) const;
    // The size of the text's lines; (0, 0) for null or empty text.
    Vector2 getStringSize(const char* text) const;

    // Queues the text placed at the point by the justification; returns its size.
    // A right-aligned line also moves left by its last glyph's x offset, so that
    // its ink, not only its measured width, ends at the point.
    Vector2 drawJustified(const Vector2& point, Justification justification, const char* text);
    // The point is the rectangle's left, centre or right and top, middle or
    // bottom, by the justification.
    Vector2 drawJustified(const Rect& rect, Justification justification, const char* text);
    Vector2 draw(const Vector2& point, const char* text);
    // Formatted into one buffer shared by all renderers (at most 255 characters).
    Vector2 drawf(const Vector2& point, const char* format, ...) __attribute__((format(printf, 3, 4)));
    Vector2 drawf(f32 x, f32 y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    Vector2 drawJustifiedf(const Vector2& point, Justification justification, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // Draws the queued lines into the current render scene and empties the queue.
    void flush();
    // The queued lines as a forme the caller owns (and the queue emptied); null
    // when they hold no glyph.
    TextForme* createForme();

    // Layout: splits the text into lines as drawing does; the lines stay valid
    // until the next layout of this renderer.
    int getUnwrappedLines(const char* text) const;
    const TextLine& getUnwrappedLine(int i) const { return layoutLines[i]; }
    const GlyphEntry* getLineGlyph(const TextLine& line, int i) const { return layoutGlyphs[line.firstGlyph + i]; }

    FontResource* getFont() const { return font; }
    // The size drawn with (null while the font has none).
    const FontSize* getSize() const;
    f32 getSizeScale() const;
    f32 getHeight() const { return height; }
    const Vector2& getTextScale() const { return textScale; }
    const Vector2& getTextSpacing() const { return spacing; }
    TextSpacing getTextSpacingMode() const { return spacingMode; }
    const TransformMatrix& getTransform() const { return transform; }
    const Color32* getCornerColors() const { return colors; }
    int getNumQueuedLines() const { return cachedLines.count; }
    const CachedLine& getQueuedLine(int i) const { return cachedLines[i]; }
    const GlyphEntry* getQueuedGlyph(const CachedLine& line, int i) const { return queuedGlyphs[line.firstGlyph + i]; }

private:
    // Picks the size for the height when the font has sizes and none is picked.
    const FontSize* resolveSize() const;
    void drawLine(TextForme* forme, const CachedLine& line) const;
    bool hasQueuedGlyphs() const;
    void clearQueue();

    TransformMatrix transform;
    FlexArray<CachedLine> cachedLines;
    FlexArray<const GlyphEntry*> queuedGlyphs;
    FontResource* font;  // counted
    mutable const FontSize* size = nullptr;
    f32 height;  // the requested pixel height
    Vector2 textScale{1.0f, 1.0f};
    Vector2 spacing{0.0f, 0.0f};
    TextSpacing spacingMode = 0;
    Color32 colors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    Rect clipRect;
    bool clipOn = false;

    // Scratch of the last layout, kept to save allocations.
    mutable FlexArray<TextLine> layoutLines;
    mutable FlexArray<const GlyphEntry*> layoutGlyphs;
};

}  // namespace brisvel
