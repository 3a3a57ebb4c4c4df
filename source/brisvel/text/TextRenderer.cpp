/*
 * Decodes UTF-8, lays text out into lines of glyph entries and queues those lines until they are
 * turned into quads. getUnwrappedLines fills the renderer's layout scratch, and drawJustified
 * copies each laid-out line into the queue together with its position, scales, colours and clip.
 * flush and createForme then pass every queued line through drawLine into a TextForme. drawLine
 * reads the spacing mode and spacing x at draw time, and flush reads the transform, so the setters
 * of those values flush first, while the size is resolved lazily and cached until the height or
 * font changes.
 */
#include "brisvel/text/TextRenderer.h"

#include <cstdarg>
#include <cstdio>

#include "brisvel/math/Float.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/text/Font.h"
#include "brisvel/text/TextForme.h"

namespace brisvel {

namespace {

// The buffer every renderer formats into.
char sFormatBuffer[256];

// Formats into the shared buffer: at most 255 characters, always terminated.
const char* FormatShared(const char* format, va_list args) {
    // vsnprintf cuts longer output to fit the buffer.
    std::vsnprintf(sFormatBuffer, sizeof sFormatBuffer, format, args);
    sFormatBuffer[sizeof sFormatBuffer - 1] = '\0';
    return sFormatBuffer;
}

inline f32 Max(f32 a, f32 b) { return a > b ? a : b; }

inline bool IsContinuation(u8 b) { return (b & 0xC0) == 0x80; }

// The pen advance of a glyph in nominal-size pixels for the letter mode.
inline f32 Advance(const GlyphEntry* entry, int mode, f32 spacingX) {
    const Glyph* g = entry->glyph;
    switch (mode) {
    // For example, with width 8, advance 10 and spacing x 2: mode 0 gives 12, mode 1 gives 10 (12
    // for a space), and both cell modes give max(2, 8) = 8, so in the cell modes spacing x works
    // as a minimum cell width.
    case kTextSpacingAdvance: return g->advance + spacingX;
    case kTextSpacingWidth: return (entry->code == ' ' ? g->advance : g->width) + spacingX;
    default: return Max(spacingX, g->width);
    }
}

// What the line's width holds beyond its last glyph's right edge.
inline f32 TrailingSpace(const GlyphEntry* entry, int mode, f32 spacingX) {
    const Glyph* g = entry->glyph;
    switch (mode) {
    // Subtracting this from the summed advances leaves the line width ending at the last glyph's
    // pen plus its width; with advance 10, width 8 and spacing 2 it takes 4 off the last glyph's
    // 12.
    case kTextSpacingAdvance: return g->advance + spacingX - g->width;
    case kTextSpacingWidth: return entry->code == ' ' ? g->advance + spacingX - g->width : spacingX;
    case kTextSpacingCell: return Max(spacingX, g->width) - g->width;
    // The centred cell mode takes nothing off, so its width keeps the last glyph's whole cell.
    default: return 0.0f;
    }
}

// Cuts the span [*lo, *hi] to [clipLo, clipHi], moving the texture coordinate
// of each cut end along with it (*aLo belongs to *lo, *aHi to *hi).
inline void CutSpan(f32* lo, f32* hi, f32* aLo, f32* aHi, f32 clipLo, f32 clipHi) {
    const f32 x0 = *lo, x1 = *hi, a0 = *aLo, a1 = *aHi;
    const f32 w = x1 - x0;
    // A zero-length span has no cut to make and would divide by zero.
    if (w == 0.0f) return;
    if (x0 < clipLo) {
        // For example, a span from 10 to 30 with coordinates 0 to 1, cut at 15, gives t = 0.25, so
        // lo becomes 15 and aLo becomes 0.25.
        const f32 t = (clipLo - x0) / w;
        *lo = clipLo;
        *aLo = (1.0f - t) * a0 + t * a1;
    }
    if (x1 > clipHi) {
        // Both t values are measured from the saved x0 and w, not from a lower end already cut.
        const f32 t = (clipHi - x0) / w;
        *hi = clipHi;
        *aHi = (1.0f - t) * a0 + t * a1;
    }
}

}  // namespace

const char* Text_DecodeChar(const char* text, u16* code) {
    const u8* p = reinterpret_cast<const u8*>(text);
    const u8 lead = p[0];
    // A byte below 0x80 is its own code and takes one byte.
    if (lead < 0x80) {
        *code = lead;
        return text + 1;
    }
    int more;
    u32 value;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        value = lead & 0x07;
    } else {
        *code = '?';
        return text + 1;
    }
    // Each continuation byte is looked at only after the one before it passed,
    // so a NUL that ends the text early is never stepped over.
    for (int i = 1; i <= more; ++i) {
        if (!IsContinuation(p[i])) {
            *code = '?';
            return text + 1;
        }
        // For example, E2 82 AC builds 0x2, then 0x82, then 0x20AC.
        value = (value << 6) | (p[i] & 0x3F);
    }
    *code = value > 0xFFFF ? u16('?') : u16(value);
    return text + 1 + more;
}

// ---------------------------------------------------------------------------

TextRenderer::TextRenderer(FontResource* f, f32 h) : font(f), height(h) {
    // Without a render scene the transform stays as it was constructed.
    if (font) font->addReference();
    if (gRenderScene) gRenderScene->getScreenTransform(&transform);
    setFontSize(h);
}

TextRenderer::~TextRenderer() {
    // The queued glyph entries belong to the font, so they are drawn before the font's reference
    // is dropped.
    flush();
    SafeRelease(font);
}

const FontSize* TextRenderer::resolveSize() const {
    // While the font has no sizes the result stays null and the lookup is tried again on every
    // call, so a font that finishes loading is picked up later.
    if (!size && font) size = font->getSizeForHeight(height);
    return size;
}

const FontSize* TextRenderer::getSize() const { return resolveSize(); }

f32 TextRenderer::getSizeScale() const {
    const FontSize* s = resolveSize();
    // For example, a height of 24 drawn with a nominal size of 16 gives 1.5; with no size the
    // scale is 1.
    return s ? height / s->nominalSize : 1.0f;
}

void TextRenderer::setFontSize(f32 h) {
    height = h;
    // No flush is needed, because queued lines carry their own glyph entries and scales.
    size = nullptr;
    resolveSize();
}

void TextRenderer::setTextScale(f32 x, f32 y) { textScale.set(x, y); }

void TextRenderer::setColor(Color32 color) {
    for (Color32& c : colors) c = color;
}

void TextRenderer::setVerticalGradient(Color32 first, Color32 second) {
    // Corners 0 and 2 are the near (baseline-side) vertices in addGlyph's order.
    colors[0] = colors[2] = first;
    colors[1] = colors[3] = second;
}

void TextRenderer::setCornerColors(const Color32* c) {
    for (int i = 0; i < 4; ++i) colors[i] = c[i];
}

void TextRenderer::setClipRect(const Rect& rect) {
    clipRect = rect;
    clipOn = true;
}

void TextRenderer::clearClipRect() { clipOn = false; }

void TextRenderer::setFont(FontResource* f) {
    if (f == font) return;
    // The queued glyph entries belong to the old font, so they are drawn before its reference is
    // dropped.
    flush();
    if (f) f->addReference();
    if (font) font->release();
    font = f;
    // The old size belongs to the old font: pick the new font's for the height.
    setFontSize(height);
}

void TextRenderer::setTextSpacing(TextSpacing mode, const Vector2& s) {
    // A change within Float_IsTiny is ignored, which avoids an extra flush.
    if (mode == spacingMode && Float_IsTiny(s.x - spacing.x) && Float_IsTiny(s.y - spacing.y)) return;
    // Queued lines must be drawn with the spacing they were laid out with, because drawLine reads
    // the mode and spacing x when it runs.
    flush();
    spacingMode = mode;
    spacing = s;
}

void TextRenderer::setTransform(const TransformMatrix& m) {
    flush();
    transform = m;
}

void TextRenderer::setZ(f32 z) {
    if (Float_AreNearlyEqual(z, transform.m[14])) return;
    flush();
    // Only element 14 of the transform takes the z, and element 15 is set to 1.
    transform.m[14] = z;
    transform.m[15] = 1.0f;
}

f32 TextRenderer::getLineHeight() const {
    const FontSize* s = resolveSize();
    if (!s) return 0.0f;
    const f32 sy = getSizeScale() * textScale.y;
    // For example, with a line height of 20, spacing y of 4 and sy of 1.5 the result is 36; in the
    // fixed mode with spacing y 30 it is 45.
    if (spacingMode & kTextSpacingFixedLineHeight) return spacing.y * sy;
    return (s->lineHeight + spacing.y) * sy;
}

f32 TextRenderer::getFontHeight() const {
    const FontSize* s = resolveSize();
    if (!s) return 0.0f;
    // For example, an ascent of 12 and a descent of -4 give 16 times sy.
    return (s->ascent - s->descent) * getSizeScale() * textScale.y;
}

Vector2 TextRenderer::getTextSize(const TextLine* lines, int count) const {
    if (!lines || count <= 0) return Vector2();
    f32 widest = 0.0f;
    for (int i = 0; i < count; ++i) widest = Max(widest, lines[i].width);
    // For example, 3 lines with a line height of 36 and a font height of 24 give 2 x 36 + 24 = 96.
    return Vector2(widest * getSizeScale() * textScale.x, f32(count - 1) * getLineHeight() + getFontHeight());
}

int TextRenderer::getUnwrappedLines(const char* text) const {
    // This is const but reuses the mutable scratch, so lines from an earlier layout become invalid
    // here.
    layoutLines.clear();
    layoutGlyphs.clear();
    const FontSize* s = resolveSize();
    if (!text || !s) return 0;
    const int mode = spacingMode & kTextSpacingLetterMask;
    const f32 spacingX = spacing.x;
    const char* p = text;
    while (*p) {
        TextLine line{layoutGlyphs.count, 0, p, 0.0f};
        while (*p && *p != '\n') {
            u16 code;
            p = Text_DecodeChar(p, &code);
            const GlyphEntry* entry = s->lookupChar(code);
            // A code that is missing falls back to the '?' entry, so null comes only from a size
            // without '?', and the character is then dropped.
            if (!entry) continue;  // a size without '?' has nothing to show
            layoutGlyphs.append(entry);
            ++line.numGlyphs;
            line.width += Advance(entry, mode, spacingX);
        }
        if (line.numGlyphs > 0) line.width -= TrailingSpace(layoutGlyphs[layoutGlyphs.count - 1], mode, spacingX);
        layoutLines.append(line);
        // "a\n\nb" gives three lines, the middle one empty; "a\n" gives one, since the loop ends
        // at the NUL.
        if (*p == '\n') ++p;
    }
    return layoutLines.count;
}

Vector2 TextRenderer::getStringSize(const char* text) const {
    if (!text || !*text) return Vector2();
    const int count = getUnwrappedLines(text);
    return getTextSize(layoutLines.items, count);
}

Vector2 TextRenderer::drawJustified(const Vector2& point, Justification justification, const char* text) {
    if (!text || !*text) return Vector2();
    const int count = getUnwrappedLines(text);
    // A count above zero means a size was resolved, so s is not null below.
    if (count == 0) return Vector2();
    const FontSize* s = resolveSize();
    const Vector2 extent = getTextSize(layoutLines.items, count);
    const f32 sx = getSizeScale() * textScale.x;
    const f32 sy = getSizeScale() * textScale.y;
    f32 y;
    switch (justification & kJustifyVerticalMask) {
    // y is the first line's baseline: a top point lies one ascent above it.
    case kJustifyTop: y = point.y + s->ascent * sy; break;
    case kJustifyMiddle: y = point.y - extent.y * 0.5f + s->ascent * sy; break;
    // For one line with ascent 12, descent -4 and sy 1, extent.y is 16 and y becomes point.y - 4,
    // so the descent sits at the bottom point; each further line lifts the first baseline by one
    // line height.
    default: y = point.y - (extent.y - (s->ascent - s->descent) * sy) + s->descent * sy; break;
    }
    const f32 lineHeight = getLineHeight();
    for (int i = 0; i < count; ++i) {
        const TextLine& line = layoutLines[i];
        CachedLine cached;
        switch (justification & kJustifyHorizontalMask) {
        case kJustifyLeft: cached.x = point.x; break;
        case kJustifyCentre: cached.x = point.x - 0.5f * sx * line.width; break;
        default:
            // The width ends at the last glyph's right edge without its x offset,
            // but the glyph is drawn that offset right of the pen: a right-aligned
            // line moves left by it too, so that its ink ends at x.
            cached.x = point.x - sx * line.width;
            if (line.numGlyphs > 0) cached.x -= sx * layoutGlyphs[line.firstGlyph + line.numGlyphs - 1]->glyph->xOffset;
            break;
        }
        cached.firstGlyph = queuedGlyphs.count;
        cached.numGlyphs = line.numGlyphs;
        // The entries are copied so the layout scratch can be reused before the queue is drawn.
        for (int g = 0; g < line.numGlyphs; ++g) queuedGlyphs.append(layoutGlyphs[line.firstGlyph + g]);
        cached.y = y;
        cached.sx = sx;
        cached.sy = sy;
        for (int c = 0; c < 4; ++c) cached.colors[c] = colors[c];
        // The clip rectangle is stored even when clipping is off; drawLine reads it only when
        // clipOn is set.
        cached.clipLeft = clipRect.x;
        cached.clipRight = clipRect.x + clipRect.width;
        cached.clipNear = clipRect.y;
        cached.clipFar = clipRect.y + clipRect.height;
        cached.clipOn = clipOn;
        cachedLines.append(cached);
        // y grows downwards, so each following line sits one line height lower.
        y += lineHeight;
    }
    return extent;
}

Vector2 TextRenderer::drawJustified(const Rect& rect, Justification justification, const char* text) {
    Vector2 point;
    switch (justification & kJustifyHorizontalMask) {
    case kJustifyLeft: point.x = rect.x; break;
    case kJustifyCentre: point.x = rect.x + rect.width / 2; break;
    default: point.x = rect.x + rect.width; break;
    }
    switch (justification & kJustifyVerticalMask) {
    // rect.y is the top edge, and rect.y + rect.height the bottom.
    case kJustifyTop: point.y = rect.y; break;
    case kJustifyMiddle: point.y = rect.y + rect.height / 2; break;
    default: point.y = rect.y + rect.height; break;
    }
    return drawJustified(point, justification, text);
}

Vector2 TextRenderer::draw(const Vector2& point, const char* text) { return drawJustified(point, kJustifyLeft, text); }

Vector2 TextRenderer::drawf(const Vector2& point, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Every renderer shares the buffer, but drawJustified copies glyph entries out of it before
    // returning, so a later format cannot change what was queued.
    const char* text = FormatShared(format, args);
    va_end(args);
    return drawJustified(point, kJustifyLeft, text);
}

Vector2 TextRenderer::drawf(f32 x, f32 y, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* text = FormatShared(format, args);
    va_end(args);
    return drawJustified(Vector2(x, y), kJustifyLeft, text);
}

Vector2 TextRenderer::drawJustifiedf(const Vector2& point, Justification justification, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* text = FormatShared(format, args);
    va_end(args);
    return drawJustified(point, justification, text);
}

// ---------------------------------------------------------------------------
// Drawing queued lines

void TextRenderer::drawLine(TextForme* forme, const CachedLine& line) const {
    const int mode = spacingMode & kTextSpacingLetterMask;
    const f32 spacingX = spacing.x;
    const f32 sx = line.sx, sy = line.sy;
    f32 pen = line.x;
    for (int i = 0; i < line.numGlyphs; ++i) {
        const GlyphEntry* entry = queuedGlyphs[line.firstGlyph + i];
        const Glyph* g = entry->glyph;
        // The quad reaches one pixel beyond the glyph on every side.
        f32 xL = g->xOffset * sx + pen - 1.0f;
        // For example, spacing x 12, width 8 and sx 1 move the glyph right by half of the spare 4,
        // which is 2.
        if (mode == kTextSpacingCellCentred) xL += 0.5f * sx * Max(0.0f, Max(spacingX, g->width) - g->width);
        f32 xR = xL + 2.0f + g->width * sx;
        // Both edges hang off the baseline: the near edge lies yOffset x sy above it (smaller y)
        // and the far edge a further height above that.
        f32 yN = line.y + 1.0f - g->yOffset * sy;
        f32 yF = yN - 2.0f - g->height * sy;
        f32 uL = g->u, uR = g->u + g->uExtent;
        // The far edge's v lies vExtent below v.
        f32 vN = g->v, vF = g->v - g->vExtent;
        pen += Advance(entry, mode, spacingX) * sx;

        if (line.clipOn) {
            // A quad that lies wholly outside is skipped. yN is the larger y, so it is tested
            // against the clip's top (clipNear) and yF against its bottom (clipFar).
            if (xR < line.clipLeft || xL > line.clipRight || yN < line.clipNear || yF > line.clipFar) continue;
            // Each edge is cut against the uncut quad, so a glyph that overhangs
            // both sides of the rectangle is cut on both.
            CutSpan(&xL, &xR, &uL, &uR, line.clipLeft, line.clipRight);
            CutSpan(&yF, &yN, &vF, &vN, line.clipNear, line.clipFar);
        }
        // Each glyph goes into the bucket of its own page's material.
        forme->addGlyph(entry->page->getMaterial(), xL, yN, xR, yF, uL, vN, uR, vF, line.colors[0], line.colors[1],
                        line.colors[2], line.colors[3]);
    }
}

bool TextRenderer::hasQueuedGlyphs() const { return queuedGlyphs.count > 0; }

void TextRenderer::clearQueue() {
    cachedLines.clear();
    queuedGlyphs.clear();
}

void TextRenderer::flush() {
    if (!hasQueuedGlyphs()) {
        // Lines without glyphs draw nothing; they must not pile up.
        clearQueue();
        return;
    }
    // The forme lives only for this flush; its meshes are queued in the scene and its buckets
    // freed on return.
    TextForme forme;
    for (const CachedLine& line : cachedLines) drawLine(&forme, line);
    forme.draw(transform);
    clearQueue();
}

TextForme* TextRenderer::createForme() {
    if (!hasQueuedGlyphs()) {
        clearQueue();
        return nullptr;
    }
    // The caller owns the forme and must delete it; its quads are already laid out with the queued
    // lines' positions but not yet drawn.
    TextForme* forme = new TextForme;
    for (const CachedLine& line : cachedLines) drawLine(forme, line);
    clearQueue();
    return forme;
}

}  // namespace brisvel
