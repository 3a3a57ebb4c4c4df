/*
 * Paints a picture onto a Canvas from its manifest operations, one line at a time, each blending
 * over what came before. Apply reads a line's positional words through OpReader and its name=value
 * options. Shapes go to FillShape as a signed distance function plus a colour function, and text
 * goes through LayOut and DrawLayout with glyphs from Faces. The picture's Place maps shapes into
 * pixels; whole-canvas fills ignore it, and the text and head operations refuse any Place but the
 * identity. ParseColor turns #RRGGBB or #RRGGBBAA into channels from 0 to 1.
 */
#include "Painter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "Bytes.h"
#include "KvtHeads.h"

namespace datagen {

namespace {

struct Vec {
    float x, y;
};

// Linear blend of each channel including alpha; t is clamped so gradients stop at their end
// colours, e.g. t = 1.4 gives b.
Rgba Mix(const Rgba& a, const Rgba& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Coverage of a pixel whose centre lies at signed distance d from a shape's edge
// (negative inside); `soft` widens the edge into a smooth ramp.
float Coverage(float d, float soft) {
    // A hard edge is a one-pixel linear ramp: d = -0.5 gives 1, d = 0 gives 0.5, d = 0.5 gives 0.
    // Wider edges use smoothstep over `soft` pixels, so soft = 4 and d = -1 give t = 0.75 and
    // coverage about 0.84.
    if (soft <= 1.0f) return std::clamp(0.5f - d, 0.0f, 1.0f);
    float t = std::clamp(0.5f - d / soft, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Fills every pixel of the canvas by a distance function and a colour function,
// visiting only the bounding box (grown by the soft edge). The shape is given in units of
// `scale` pixels, its (0, 0) on pixel `at`: each pixel centre is taken back into those
// units and its distance measured in pixels again, so a finer picture keeps an edge one
// pixel wide.
void FillShape(Canvas& c, const Place& at, float x0, float y0, float x1, float y1, float soft,
               const std::function<float(float, float)>& dist,
               const std::function<Rgba(float, float)>& color) {
    const float s = at.scale;
    // Only a soft edge wider than one pixel scales with the picture; the default of 1 stays one
    // pixel wide at every scale.
    const float softPx = soft > 1.0f ? soft * s : soft;
    // Margin beyond the shape's box so the antialiased ramp is not cut off, e.g. with scale 2,
    // at.x = 10, x0 = 0 and the default soft the first column is floor(10 - 2) = 8; the box is
    // then clipped to the canvas.
    float grow = std::max(softPx, 1.0f) + 1.0f;
    int ix0 = std::max(0, static_cast<int>(std::floor(at.x + x0 * s - grow)));
    int iy0 = std::max(0, static_cast<int>(std::floor(at.y + y0 * s - grow)));
    int ix1 = std::min(c.width(), static_cast<int>(std::ceil(at.x + x1 * s + grow)));
    int iy1 = std::min(c.height(), static_cast<int>(std::ceil(at.y + y1 * s + grow)));
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            // The pixel centre goes back into shape units (pixel 10 with at.x = 10 and scale 2
            // lands at 0.25), and the distance is multiplied by scale again so Coverage works in
            // pixels.
            float px = (x + 0.5f - at.x) / s, py = (y + 0.5f - at.y) / s;
            float cov = Coverage(dist(px, py) * s, softPx);
            if (cov > 0.0f) c.blend(x, y, color(px, py), cov);
        }
}

// Unsigned distance from p to segment ab: the projection parameter t is clamped to the ends, and a
// zero-length segment measures to point a.
float SegmentDistance(Vec p, Vec a, Vec b) {
    float bx = b.x - a.x, by = b.y - a.y;
    float px = p.x - a.x, py = p.y - a.y;
    float len2 = bx * bx + by * by;
    float t = len2 > 0 ? std::clamp((px * bx + py * by) / len2, 0.0f, 1.0f) : 0.0f;
    float dx = px - bx * t, dy = py - by * t;
    return std::sqrt(dx * dx + dy * dy);
}

// Signed distance to a polygon (even-odd inside test).
float PolygonDistance(const std::vector<Vec>& v, Vec p) {
    // d becomes the nearest distance to any edge; j trails i so the closing edge from the last
    // vertex to the first is included. Each edge that the horizontal ray to the right of p crosses
    // flips `inside`. The callers here pass at least three vertices.
    float d = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        d = std::min(d, SegmentDistance(p, v[j], v[i]));
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside ? -d : d;
}

float RoundRectDistance(float x, float y, float w, float h, float r, Vec p) {
    // The radius cannot exceed half the shorter side: w = 10, h = 4, r = 5 becomes r = 2.
    r = std::min(r, std::min(w, h) * 0.5f);
    float qx = std::fabs(p.x - (x + w * 0.5f)) - (w * 0.5f - r);
    float qy = std::fabs(p.y - (y + h * 0.5f)) - (h * 0.5f - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    // q is how far p lies beyond the rectangle shrunk by r on each side; outside it the Euclidean
    // part counts, inside it the larger negative axis does, and subtracting r rounds the corners.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Glyphs of one text laid out along a baseline that starts at x = 0. The ink box covers only
// glyphs with a bitmap, and `empty` stays true when no glyph has ink, as with a text of spaces.
struct TextLayout {
    struct Placed {
        GlyphBitmap g;
        int x, y;  // bitmap top-left relative to the start of the baseline
    };
    std::vector<Placed> glyphs;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;  // ink box, y down from the baseline
    bool empty = true;
};

// Advances a float pen through the UTF-8 code points, adding kerning between two found glyphs
// (FreeType gives it in 1/64 pixel). A code point the face lacks is drawn as '?', and because
// previous then becomes 0 no kerning is applied beside it. Glyph positions round the pen to whole
// pixels, and -top turns the bitmap's rise above the baseline into a y that grows downward.
TextLayout LayOut(Faces& faces, FT_Face face, int size, const std::string& text) {
    TextLayout out;
    float pen = 0;
    FT_UInt previous = 0;
    for (uint32_t code : DecodeUtf8(text)) {
        FT_UInt index = FT_Get_Char_Index(face, code);
        if (previous && index && FT_HAS_KERNING(face)) {
            FT_Vector k;
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k) == 0) pen += k.x / 64.0f;
        }
        previous = index;
        GlyphBitmap g = faces.glyph(face, size, index ? code : '?');
        int gx = static_cast<int>(std::lround(pen)) + g.left;
        int gy = -g.top;
        pen += g.advance;
        if (g.width && g.rows) {
            if (out.empty) {
                out.minX = gx, out.maxX = gx + g.width, out.minY = gy, out.maxY = gy + g.rows;
                out.empty = false;
            } else {
                out.minX = std::min(out.minX, gx);
                out.maxX = std::max(out.maxX, gx + g.width);
                out.minY = std::min(out.minY, gy);
                out.maxY = std::max(out.maxY, gy + g.rows);
            }
        }
        out.glyphs.push_back({std::move(g), gx, gy});
    }
    return out;
}

// Blends each glyph's 8-bit coverage, stored row by row with `width` bytes per row, at the
// layout's offsets from the baseline origin (ox, oy).
void DrawLayout(Canvas& c, const TextLayout& t, int ox, int oy, const Rgba& color) {
    for (const auto& p : t.glyphs)
        for (int y = 0; y < p.g.rows; ++y)
            for (int x = 0; x < p.g.width; ++x) {
                uint8_t cov = p.g.coverage[static_cast<size_t>(y) * p.g.width + x];
                if (cov) c.blend(ox + p.x + x, oy + p.y + y, color, cov / 255.0f);
            }
}

// Hands out a line's positional words in order, starting after the directive at index 0. A read
// past the end fails the line, naming the missing value, and done() fails when words are left
// over.
class OpReader {
public:
    explicit OpReader(const Line& l) : line_(l), pos_(l.positional()), next_(1) {}
    float num(const char* what) { return line_.toFloat(word(what), what); }
    int integer(const char* what) { return line_.toInt(word(what), what); }
    Rgba color(const char* what) { return ParseColor(line_, word(what)); }
    std::string word(const char* what) {
        if (next_ >= pos_.size()) line_.fail(std::string("missing ") + what);
        return pos_[next_++];
    }
    bool more() const { return next_ < pos_.size(); }
    void done() {
        if (more()) line_.fail("too many values");
    }

private:
    const Line& line_;
    std::vector<std::string> pos_;
    size_t next_;
};

// The option's value or def; the map is non-const only because operator[] needs it.
float OptFloat(const Line& l, std::map<std::string, std::string>& o, const char* key, float def) {
    return o.count(key) ? l.toFloat(o[key], key) : def;
}

// Splits a comma-separated option such as box=0,0,64,32 into numbers.
std::vector<float> FloatList(const Line& l, const std::string& s, const char* what) {
    std::vector<float> out;
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, ',')) out.push_back(l.toFloat(part, what));
    return out;
}

// The one text in double quotes of a line; it is also the line's last positional word.
std::string QuotedText(const Line& l) {
    // Fails when no token or more than one token was quoted, so the text must be a single quoted
    // token.
    const Token* found = nullptr;
    for (const Token& t : l.tokens)
        if (t.quoted) {
            if (found) l.fail("only one quoted text allowed");
            found = &t;
        }
    if (!found) l.fail("the text must be in double quotes");
    return found->text;
}

// Paints one operation line. Each branch reads its positional values in written order, calls
// done() so extra words fail, then options() with the names it accepts, so an unknown option fails
// too.
void Apply(Canvas& c, const Line& l, Faces& faces, const Place& at) {
    const std::string op = l.tokens[0].text;
    // These operations work in whole canvas pixels and cannot follow a Place; fill and vgradient
    // cover the whole canvas whatever the Place.
    if ((at.scale != 1 || at.x != 0 || at.y != 0) &&
        (op == "stripes" || op == "print" || op == "label" || op == "kvthead"))
        l.fail("'" + op + "' cannot be painted at a scale");
    OpReader r(l);
    const float kPi = 3.14159265f;
    if (op == "fill") {
        Rgba col = r.color("colour");
        r.done();
        // An empty set: any name=value option on this line is an error.
        l.options({});
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x) c.blend(x, y, col, 1.0f);
    } else if (op == "vgradient") {
        Rgba top = r.color("top colour"), bottom = r.color("bottom colour");
        r.done();
        l.options({});
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x)
                c.blend(x, y, Mix(top, bottom, (y + 0.5f) / c.height()), 1.0f);
    } else if (op == "stripes") {
        int w = r.integer("stripe width");
        Rgba a = r.color("first colour"), b = r.color("second colour");
        r.done();
        l.options({});
        if (w < 1) l.fail("stripe width must be at least 1");
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x) c.blend(x, y, (x / w) % 2 ? b : a, 1.0f);
    } else if (op == "rect" || op == "outline") {
        float x = r.num("x"), y = r.num("y"), w = r.num("width"), h = r.num("height");
        Rgba col = r.color("colour");
        r.done();
        auto o = l.options(op == "rect" ? std::set<std::string>{"radius", "soft", "to"}
                                        : std::set<std::string>{"radius", "soft", "width"});
        float radius = OptFloat(l, o, "radius", 0), soft = OptFloat(l, o, "soft", 1);
        if (op == "rect") {
            // A vertical gradient from col at the top edge y to `to` at y + h; without to= the
            // rect is plain.
            Rgba to = o.count("to") ? ParseColor(l, o["to"]) : col;
            FillShape(
                c, at, x, y, x + w, y + h, soft, [&](float px, float py) { return RoundRectDistance(x, y, w, h, radius, {px, py}); },
                [&](float, float py) { return Mix(col, to, (py - y) / h); });
        } else {
            float lw = OptFloat(l, o, "width", 2);
            FillShape(
                c, at, x, y, x + w, y + h, soft,
                [&](float px, float py) {
                    // The stroke is centred on a rectangle inset by half the width, so it stays
                    // inside x..x+w: x = 0, w = 10, width 2 paints 0..2 and 8..10. The radius
                    // shrinks by that half width so the outer corner keeps `radius`.
                    float d = RoundRectDistance(x + lw * 0.5f, y + lw * 0.5f, w - lw, h - lw, std::max(0.0f, radius - lw * 0.5f), {px, py});
                    return std::fabs(d) - lw * 0.5f;
                },
                [&](float, float) { return col; });
        }
    } else if (op == "disc" || op == "ring") {
        float cx = r.num("centre x"), cy = r.num("centre y"), rad = r.num("radius");
        Rgba col = r.color("colour");
        r.done();
        auto o = l.options(op == "disc" ? std::set<std::string>{"soft", "to"} : std::set<std::string>{"soft", "width"});
        float soft = OptFloat(l, o, "soft", 1);
        if (op == "disc") {
            // A radial gradient from col at the centre to `to` at the rim; the max keeps a zero
            // radius from dividing by zero.
            Rgba to = o.count("to") ? ParseColor(l, o["to"]) : col;
            FillShape(
                c, at, cx - rad, cy - rad, cx + rad, cy + rad, soft,
                [&](float px, float py) { return std::hypot(px - cx, py - cy) - rad; },
                [&](float px, float py) { return Mix(col, to, std::hypot(px - cx, py - cy) / std::max(rad, 0.001f)); });
        } else {
            float lw = OptFloat(l, o, "width", 2);
            // A band `width` wide centred on the circle of radius rad; the box grows by the width
            // to hold it.
            FillShape(
                c, at, cx - rad - lw, cy - rad - lw, cx + rad + lw, cy + rad + lw, soft,
                [&](float px, float py) { return std::fabs(std::hypot(px - cx, py - cy) - rad) - lw * 0.5f; },
                [&](float, float) { return col; });
        }
    } else if (op == "line") {
        Vec a{r.num("x1"), r.num("y1")}, b{r.num("x2"), r.num("y2")};
        Rgba col = r.color("colour");
        r.done();
        auto o = l.options({"width", "soft"});
        float lw = OptFloat(l, o, "width", 2), soft = OptFloat(l, o, "soft", 1);
        // A capsule: every point within half the width of the segment, so the ends come out round.
        FillShape(
            c, at, std::min(a.x, b.x) - lw, std::min(a.y, b.y) - lw, std::max(a.x, b.x) + lw, std::max(a.y, b.y) + lw, soft,
            [&](float px, float py) { return SegmentDistance({px, py}, a, b) - lw * 0.5f; }, [&](float, float) { return col; });
    } else if (op == "poly" || op == "star" || op == "ngon") {
        std::vector<Vec> v;
        Rgba col;
        if (op == "poly") {
            col = r.color("colour");
            // Points follow the colour as x y pairs; an odd count fails on the missing y.
            while (r.more()) {
                float x = r.num("x");
                v.push_back({x, r.num("y")});
            }
            if (v.size() < 3) l.fail("a polygon needs three points");
        } else {
            float cx = r.num("centre x"), cy = r.num("centre y"), ro = r.num("radius");
            float ri = op == "star" ? r.num("inner radius") : ro;
            int n = r.integer(op == "star" ? "points" : "sides");
            col = r.color("colour");
            if (n < 3 || n > 64) l.fail("3 to 64 points or sides");
            auto o0 = l.options({"rotate", "soft"});
            float rot = OptFloat(l, o0, "rotate", 0) * kPi / 180.0f;
            // A star alternates outer and inner radius over 2n vertices, and an ngon uses the
            // outer radius n times. The first vertex points straight up (-90 degrees, as y grows
            // down), turned by rotate degrees, so ngon with 4 sides gives a diamond whose top is
            // (cx, cy - radius).
            int count = op == "star" ? 2 * n : n;
            for (int i = 0; i < count; ++i) {
                float rad = (op == "star" && (i % 2)) ? ri : ro;
                float ang = rot - kPi / 2 + 2 * kPi * i / count;
                v.push_back({cx + rad * std::cos(ang), cy + rad * std::sin(ang)});
            }
        }
        r.done();
        auto o = l.options(op == "poly" ? std::set<std::string>{"soft"} : std::set<std::string>{"rotate", "soft"});
        float soft = OptFloat(l, o, "soft", 1);
        // The vertices' bounding box limits the pixels FillShape visits.
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (const Vec& p : v) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        FillShape(c, at, x0, y0, x1, y1, soft, [&](float px, float py) { return PolygonDistance(v, {px, py}); },
                  [&](float, float) { return col; });
    } else if (op == "print") {
        std::string faceName = r.word("typeface");
        int size = r.integer("size");
        Rgba col = r.color("colour");
        float x = r.num("x"), y = r.num("y");
        auto o = l.options({"align", "valign"});
        std::string text = QuotedText(l);
        (void)r.word("text");
        r.done();
        if (size < 4 || size > 512) l.fail("text size out of range 4..512");
        TextLayout t = LayOut(faces, faces.face(faceName), size, text);
        std::string align = o.count("align") ? o["align"] : "left";
        std::string valign = o.count("valign") ? o["valign"] : "baseline";
        float ox = x, oy = y;
        // Alignment uses the ink box, not advances: center puts the ink's midpoint on x, right
        // puts its right edge on x, middle and top put its middle or top on y. With no ink the
        // origin stays at (x, y).
        if (!t.empty) {
            if (align == "center") ox = x - (t.minX + t.maxX) * 0.5f;
            else if (align == "right") ox = x - t.maxX;
            else if (align != "left") l.fail("align must be left, center or right");
            if (valign == "middle") oy = y - (t.minY + t.maxY) * 0.5f;
            else if (valign == "top") oy = y - t.minY;
            else if (valign != "baseline") l.fail("valign must be baseline, middle or top");
        }
        DrawLayout(c, t, static_cast<int>(std::lround(ox)), static_cast<int>(std::lround(oy)), col);
    } else if (op == "label") {
        std::string faceName = r.word("typeface");
        Rgba col = r.color("colour");
        auto o = l.options({"box", "margin", "max"});
        std::string text = QuotedText(l);
        (void)r.word("text");
        r.done();
        float bx = 0, by = 0, bw = static_cast<float>(c.width()), bh = static_cast<float>(c.height());
        if (o.count("box")) {
            std::vector<float> b = FloatList(l, o["box"], "box");
            if (b.size() != 4) l.fail("box must be X,Y,W,H");
            bx = b[0], by = b[1], bw = b[2], bh = b[3];
        }
        float margin = OptFloat(l, o, "margin", 2);
        int maxSize = o.count("max") ? l.toInt(o["max"], "max") : 256;
        FT_Face face = faces.face(faceName);
        // The largest size whose ink fits the box.
        int lo = 4, hi = std::max(4, std::min(maxSize, 512)), best = 0;
        TextLayout fit;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            TextLayout t = LayOut(faces, face, mid, text);
            // Text with no ink fits at every size, so it is accepted and nothing is drawn.
            bool fits = t.empty || (t.maxX - t.minX <= bw - 2 * margin && t.maxY - t.minY <= bh - 2 * margin);
            if (fits) {
                best = mid;
                fit = std::move(t);
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        if (!best) l.fail("the text does not fit its box at any size");
        if (fit.empty) return;
        // Centres the ink box on the box's centre.
        float ox = bx + bw * 0.5f - (fit.minX + fit.maxX) * 0.5f;
        float oy = by + bh * 0.5f - (fit.minY + fit.maxY) * 0.5f;
        DrawLayout(c, fit, static_cast<int>(std::lround(ox)), static_cast<int>(std::lround(oy)), col);
    } else if (op == "kvthead") {
        int who = r.integer("character");
        float cx = r.num("centre x"), cy = r.num("centre y"), size = r.num("size");
        r.done();
        auto o = l.options({"pose", "ready"});
        int pose = o.count("pose") ? l.toInt(o["pose"], "pose") : 0;
        int ready = o.count("ready") ? l.toInt(o["ready"], "ready") : 0;
        // Character, pose and ready are checked against the head tables' bounds before anything is
        // painted.
        if (who < 0 || who >= kKvtCharacters) l.fail("character must be 0 to " + std::to_string(kKvtCharacters - 1));
        if (pose < 0 || pose >= kKvtPoses) l.fail("pose must be 0 to " + std::to_string(kKvtPoses - 1));
        if (ready != 0 && ready != 1) l.fail("ready must be 0 or 1");
        if (size <= 0) l.fail("size must be above 0");
        PaintKvtHead(c, who, cx, cy, size, pose, ready == 1);
    } else {
        l.fail("unknown painting operation '" + op + "'");
    }
}

}  // namespace

Rgba ParseColor(const Line& at, const std::string& s) {
    // Only #RRGGBB or #RRGGBBAA with hex digits in either case; a missing alpha stays 255.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') at.fail("colour '" + s + "' must be #RRGGBB or #RRGGBBAA");
    unsigned v[4] = {0, 0, 0, 255};
    // i steps over pairs: digits i+1 and i+2 form channel i/2, so #RRGGBB fills three channels and
    // #RRGGBBAA four. For example #FF8000 gives 1, 128/255 and 0 with alpha 1.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        unsigned byte = 0;
        for (size_t k = 1; k <= 2; ++k) {
            char ch = s[i + k];
            int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
            if (d < 0) at.fail("colour '" + s + "' is not hexadecimal");
            byte = byte * 16 + static_cast<unsigned>(d);
        }
        v[i / 2] = byte;
    }
    return {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
}

// A canvas of the spec's size painted by each operation in written order, all sharing the
// picture's Place, so later operations blend over earlier ones.
Canvas Paint(const PictureSpec& spec, Faces& faces) {
    Canvas c(spec.width, spec.height);
    for (const Line& op : spec.ops) Apply(c, op, faces, spec.place);
    return c;
}

}  // namespace datagen
