#include "KvtHeads.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace datagen {

namespace {

// Characters are drawn in design pixels: the head's round middle has a radius of 24
// about the origin, y down, the face looking towards +x. Everything stays within 30
// of the origin, so that a head turned to any angle still fits a 64-pixel frame.
struct P {
    float x, y;
};
using Shape = std::function<float(P)>;  // signed distance in design pixels, negative inside

constexpr float kDegree = 3.14159265f / 180.0f;

Rgba Hex(unsigned v) {
    return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, 1.0f};
}

float SegmentDistance(P p, P a, P b) {
    float bx = b.x - a.x, by = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
    float len2 = bx * bx + by * by;
    float t = len2 > 0 ? std::clamp((px * bx + py * by) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - bx * t, py - by * t);
}

Shape Circle(P c, float r) {
    return [=](P p) { return std::hypot(p.x - c.x, p.y - c.y) - r; };
}

// An approximate distance, exact on the axes: good enough for edges a pixel wide.
Shape Ellipse(P c, float rx, float ry) {
    return [=](P p) {
        float x = p.x - c.x, y = p.y - c.y;
        float k0 = std::hypot(x / rx, y / ry), k1 = std::hypot(x / (rx * rx), y / (ry * ry));
        return k1 < 1e-6f ? -std::min(rx, ry) : k0 * (k0 - 1.0f) / k1;
    };
}

Shape Box(P c, float hw, float hh, float r) {
    return [=](P p) {
        float qx = std::fabs(p.x - c.x) - (hw - r), qy = std::fabs(p.y - c.y) - (hh - r);
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
    };
}

// A polygon (even-odd inside test).
Shape Poly(std::vector<P> v) {
    return [v](P p) {
        float d = 1e30f;
        bool inside = false;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            d = std::min(d, SegmentDistance(p, v[j], v[i]));
            if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
                inside = !inside;
        }
        return inside ? -d : d;
    };
}

// A line through the points, `width` across, with round ends and joins.
Shape Stroke(std::vector<P> pts, float width) {
    return [pts, width](P p) {
        float d = 1e30f;
        for (size_t i = 0; i + 1 < pts.size(); ++i) d = std::min(d, SegmentDistance(p, pts[i], pts[i + 1]));
        return d - width * 0.5f;
    };
}

// A circular arc from angle `from` to `to` (degrees, 0 along +x, 90 down), `width` across.
Shape Arc(P c, float r, float from, float to, float width) {
    P a{c.x + r * std::cos(from * kDegree), c.y + r * std::sin(from * kDegree)};
    P b{c.x + r * std::cos(to * kDegree), c.y + r * std::sin(to * kDegree)};
    return [=](P p) {
        float ang = std::atan2(p.y - c.y, p.x - c.x) / kDegree;
        while (ang < from) ang += 360.0f;
        if (ang <= to) return std::fabs(std::hypot(p.x - c.x, p.y - c.y) - r) - width * 0.5f;
        return std::min(std::hypot(p.x - a.x, p.y - a.y), std::hypot(p.x - b.x, p.y - b.y)) - width * 0.5f;
    };
}

Shape Union(Shape a, Shape b) {
    return [=](P p) { return std::min(a(p), b(p)); };
}
Shape Intersect(Shape a, Shape b) {
    return [=](P p) { return std::max(a(p), b(p)); };
}
Shape Cut(Shape a, Shape b) {
    return [=](P p) { return std::max(a(p), -b(p)); };
}
// Everything left (or right) of x = at.
Shape LeftOf(float at) {
    return [=](P p) { return p.x - at; };
}
Shape Below(float at) {
    return [=](P p) { return at - p.y; };
}

// Paints shapes given in design pixels onto the canvas, scaled, turned about the
// head's centre and placed there.
class Pen {
public:
    Pen(Canvas& c, float cx, float cy, float scale, float turn)
        : c_(c), cx_(cx), cy_(cy), s_(scale), co_(std::cos(turn * kDegree)), si_(std::sin(turn * kDegree)) {}

    // `grow` widens the shape by that many design pixels (outlines).
    void fill(const Shape& shape, const Rgba& colour, float grow = 0.0f) const {
        float reach = 34.0f * s_ + 2.0f;
        int x0 = std::max(0, int(std::floor(cx_ - reach))), x1 = std::min(c_.width(), int(std::ceil(cx_ + reach)));
        int y0 = std::max(0, int(std::floor(cy_ - reach))), y1 = std::min(c_.height(), int(std::ceil(cy_ + reach)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                float dx = x + 0.5f - cx_, dy = y + 0.5f - cy_;
                P local{(dx * co_ + dy * si_) / s_, (-dx * si_ + dy * co_) / s_};
                float cover = std::clamp(0.5f - (shape(local) - grow) * s_, 0.0f, 1.0f);
                if (cover > 0.0f) c_.blend(x, y, colour, cover);
            }
    }

private:
    Canvas& c_;
    float cx_, cy_, s_, co_, si_;
};

enum class Mood { Calm, Ready, Strain, Dazed };

const Rgba kInk = Hex(0x1C1420);
const Rgba kWhite = Hex(0xFFFFFF);
constexpr float kOutline = 2.0f;

// The silhouette: every part outlined in ink as one shape, then painted in order.
struct Part {
    Shape shape;
    Rgba colour;
};
void Silhouette(const Pen& pen, const std::vector<Part>& parts) {
    for (const Part& p : parts) pen.fill(p.shape, kInk, kOutline);
    for (const Part& p : parts) pen.fill(p.shape, p.colour);
}

// Eyes at `back` and `front` (the front one nearer the face's edge), radius r.
void Eyes(const Pen& pen, P back, P front, float r, Mood mood, bool brows) {
    for (int i = 0; i < 2; ++i) {
        P e = i ? front : back;
        float away = i ? 1.0f : -1.0f;  // towards this eye's outer side
        switch (mood) {
            case Mood::Calm:
            case Mood::Ready:
                pen.fill(Circle(e, mood == Mood::Ready ? r * 1.15f : r), kInk);
                pen.fill(Circle({e.x + 0.35f * r, e.y - 0.4f * r}, 0.38f * r), kWhite);
                if (brows || mood == Mood::Ready) {
                    float lift = mood == Mood::Ready ? 0.4f : 0.0f;
                    pen.fill(Stroke({{e.x - away * 0.6f * r, e.y - 1.7f * r}, {e.x + away * 1.4f * r, e.y - (2.5f + lift) * r}},
                                    1.6f),
                             kInk);
                }
                break;
            case Mood::Strain:  // squeezed shut: > <
                pen.fill(Stroke({{e.x + away * r, e.y - r}, {e.x - away * r, e.y}, {e.x + away * r, e.y + r}}, 1.7f), kInk);
                break;
            case Mood::Dazed:  // crosses
                pen.fill(Stroke({{e.x - r, e.y - r}, {e.x + r, e.y + r}}, 1.7f), kInk);
                pen.fill(Stroke({{e.x - r, e.y + r}, {e.x + r, e.y - r}}, 1.7f), kInk);
                break;
        }
    }
}

// A mouth `w` wide centred at m.
void Mouth(const Pen& pen, P m, float w, Mood mood) {
    switch (mood) {
        case Mood::Calm: pen.fill(Arc({m.x, m.y - 0.45f * w}, 0.55f * w, 35.0f, 145.0f, 1.7f), kInk); break;
        case Mood::Ready: {  // an open grin with teeth
            Shape grin = Intersect(Circle({m.x, m.y - 0.15f * w}, 0.55f * w), Below(m.y - 0.15f * w));
            pen.fill(grin, kInk, 0.6f);
            pen.fill(Intersect(grin, [=](P p) { return p.y - (m.y + 0.05f * w); }), kWhite);
            break;
        }
        case Mood::Strain:  // gritted teeth
            pen.fill(Box(m, 0.5f * w, 0.22f * w, 1.2f), kInk, 1.0f);
            pen.fill(Box(m, 0.5f * w, 0.22f * w, 1.2f), kWhite);
            pen.fill(Stroke({{m.x - 0.45f * w, m.y}, {m.x + 0.45f * w, m.y}}, 0.9f), kInk);
            break;
        case Mood::Dazed:
            pen.fill(Circle({m.x, m.y + 0.1f * w}, 0.24f * w), kInk);
            pen.fill(Circle({m.x, m.y + 0.15f * w}, 0.12f * w), Hex(0xC04050));
            break;
    }
}

// KELVO / Kelvo, "Steady hands": the plain, sure vaulter: tidy dark hair with a neat
// quiff, a steady look and a quiet smile.
void Kelvo(const Pen& pen, Mood mood) {
    Rgba skin = Hex(0xFFD9B8), hair = Hex(0x3A2418);
    Shape head = Circle({0, 1}, 22.5f);
    Shape cap = Intersect(Circle({0, 1}, 24.0f), Poly({{-27, 13}, {-27, -30}, {30, -30}, {30, -9}, {21, -8}, {13, -5},
                                                      {5, -9}, {-4, -6}, {-12, -4}, {-17, 6}}));
    Shape quiff = Ellipse({12, -18}, 9.0f, 6.0f);
    Silhouette(pen, {{head, skin}, {Union(cap, quiff), hair}});
    pen.fill(Circle({-12, 6}, 4.0f), kInk, 1.2f);  // ear
    pen.fill(Circle({-12, 6}, 4.0f), skin);
    Eyes(pen, {6, 0}, {16, 0}, 2.8f, mood, false);
    Mouth(pen, {12, 11}, 9.0f, mood);
}

// OVRID / Ovrid, "Never tires": a tall bright crest of spikes over a red sweatband,
// wide-awake eyes and a big grin.
void Ovrid(const Pen& pen, Mood mood) {
    Rgba skin = Hex(0xF2B080), crest = Hex(0xFFE43A);
    Shape head = Circle({0, 5}, 21.0f);
    Shape spikes = Union(Poly({{-18, -3}, {-24, -16}, {-12, -12}, {-8, -27}, {0, -14}, {8, -27}, {11, -12}, {22, -17},
                               {19, -2}, {0, -8}}),
                         Ellipse({0, -6}, 19.0f, 9.0f));
    Silhouette(pen, {{spikes, crest}, {head, skin}});
    pen.fill(Intersect(Circle({0, 5}, 21.0f), Box({0, -8}, 25.0f, 3.2f, 0.0f)), Hex(0xD82828));
    if (mood == Mood::Calm || mood == Mood::Ready) {
        for (P e : {P{5, 3}, P{15, 3}}) {
            pen.fill(Circle(e, 4.4f), kInk);
            pen.fill(Circle(e, 3.6f), kWhite);
            pen.fill(Circle({e.x + 1.2f, e.y + 0.3f}, mood == Mood::Ready ? 2.4f : 2.0f), kInk);
        }
    } else {
        Eyes(pen, {5, 3}, {15, 3}, 3.0f, mood, false);
    }
    Mouth(pen, {11, 14}, 12.0f, mood == Mood::Calm ? Mood::Ready : mood);
}

// BEAR / Brommel, "Big and calm": a broad furry head with round ears, a pale muzzle
// and a big dark nose; small untroubled eyes.
void Bear(const Pen& pen, Mood mood) {
    Rgba fur = Hex(0xA8683A), pale = Hex(0xF2CC9C);
    Shape ears = Union(Circle({-14, -17}, 7.5f), Circle({12, -19}, 7.5f));
    Shape head = Ellipse({0, 3}, 28.0f, 24.0f);
    Silhouette(pen, {{ears, fur}, {head, fur}});
    pen.fill(Circle({-14, -17}, 3.8f), pale);
    pen.fill(Circle({12, -19}, 3.8f), pale);
    pen.fill(Ellipse({11, 11}, 12.0f, 9.0f), pale);
    pen.fill(Ellipse({16, 5}, 4.8f, 3.3f), kInk);
    if (mood == Mood::Calm) {  // half-shut, unbothered
        for (P e : {P{1, -4}, P{15, -5}}) pen.fill(Arc({e.x, e.y - 1.0f}, 2.8f, 20.0f, 160.0f, 2.0f), kInk);
    } else {
        Eyes(pen, {1, -4}, {15, -5}, 2.6f, mood, false);
    }
    if (mood == Mood::Calm) pen.fill(Stroke({{10, 15}, {13, 16.5f}, {17, 15}}, 1.6f), kInk);
    else Mouth(pen, {13, 15}, 8.0f, mood);
}

// SELVO / Tarvik, "Quick to act": a lean face, silver hair swept back as if at a run,
// a dark headband whose tails fly behind, sharp brows and a smirk.
void Selvo(const Pen& pen, Mood mood) {
    Rgba skin = Hex(0xFFE2CC), hair = Hex(0xF4F4FF), band = Hex(0x2A2250);
    Shape head = Ellipse({2, 3}, 19.0f, 22.5f);
    Shape swept = Poly({{20, -8}, {15, -20}, {2, -25}, {-12, -23}, {-26, -15}, {-17, -10}, {-27, -4}, {-17, -1},
                        {-26, 8}, {-14, 7}, {-13, 14}, {-9, 4}, {-7, -3}, {6, -7}, {14, -5}});
    Shape tails = Poly({{-15, -8}, {-28, -12}, {-25, -6}, {-15, -3}});
    Silhouette(pen, {{swept, hair}, {head, skin}, {tails, band}});
    pen.fill(Intersect(swept, Below(-14.0f)), hair);  // the hair stays over the brow
    pen.fill(Intersect(Ellipse({2, 3}, 20.0f, 23.5f), Box({0, -6}, 25.0f, 2.8f, 0.0f)), band);
    Eyes(pen, {8, 1}, {17, 1}, 2.4f, mood, mood == Mood::Calm);
    if (mood == Mood::Calm) pen.fill(Stroke({{9, 13}, {14, 13}, {18, 10}}, 1.7f), kInk);
    else Mouth(pen, {13, 13}, 8.0f, mood);
}

// QUIBBS / Quibbs, "Full of tricks": a jester's cap, half dark and half bright, with a
// bell on each horn; a wink and a sly grin.
void Quibbs(const Pen& pen, Mood mood) {
    Rgba skin = Hex(0xFFD2B0), dark = Hex(0x5A2490), bright = Hex(0xFFD23C), bell = Hex(0xFFFFFF);
    Shape head = Circle({0, 6}, 19.0f);
    Shape cap = Intersect(Circle({0, 6}, 20.5f), Box({0, -9}, 24.0f, 9.0f, 0.0f));
    Shape hornBack = Poly({{-1, -12}, {-7, -21}, {-15, -24}, {-24, -15}, {-19, -16}, {-13, -14}, {-13, -5}});
    Shape hornFront = Poly({{1, -12}, {7, -21}, {15, -24}, {24, -14}, {19, -15}, {13, -13}, {13, -5}});
    Shape bells = Union(Circle({-23, -13}, 3.2f), Circle({23, -12}, 3.2f));
    Silhouette(pen, {{bells, bell},
                     {head, skin},
                     {Union(Intersect(cap, LeftOf(0.0f)), hornBack), dark},
                     {Union(Cut(cap, LeftOf(0.0f)), hornFront), bright}});
    pen.fill(Intersect(Circle({0, 6}, 21.0f), Box({0, -1.5f}, 24.0f, 2.4f, 0.0f)), Hex(0xF4F0E8));
    if (mood == Mood::Calm) {  // a wink
        Eyes(pen, {5, 7}, {5, 7}, 2.6f, mood, false);
        pen.fill(Arc({14, 8}, 2.8f, 200.0f, 340.0f, 1.8f), kInk);
        pen.fill(Arc({11, 10}, 6.5f, 20.0f, 130.0f, 1.8f), kInk);
    } else {
        Eyes(pen, {5, 7}, {14, 7}, 2.6f, mood, false);
        Mouth(pen, {10, 16}, 10.0f, mood);
    }
}

// ZORT, "Hard to read": a robot: a square metal head, an antenna with a red light, a
// dark visor with a single glowing slit, no mouth but a grille.
void Zort(const Pen& pen, Mood mood) {
    Rgba metal = Hex(0xC9D3DC), shade = Hex(0x8C98A4), visor = Hex(0x1E2630), glow = Hex(0x7CFFD8);
    Shape head = Box({1, 2}, 20.0f, 20.0f, 6.0f);
    Shape antenna = Union(Stroke({{2, -18}, {4, -25}}, 2.4f), Circle({4, -25}, 3.2f));
    Silhouette(pen, {{antenna, shade}, {head, metal}});
    pen.fill(Circle({4, -25}, 2.2f), Hex(0xFF5050));
    pen.fill(Intersect(head, LeftOf(-13.0f)), shade);
    pen.fill(Circle({-13, 4}, 3.5f), shade);
    pen.fill(Circle({-13, 4}, 1.6f), visor);
    pen.fill(Box({8, -2}, 13.0f, 5.5f, 4.0f), visor);
    switch (mood) {
        case Mood::Calm: pen.fill(Box({11, -2}, 5.0f, 1.6f, 1.6f), glow); break;
        case Mood::Ready:
            pen.fill(Circle({5, -2}, 2.6f), glow);
            pen.fill(Circle({14, -2}, 2.6f), glow);
            break;
        case Mood::Strain: pen.fill(Box({8, -2}, 10.0f, 0.9f, 0.9f), glow); break;
        case Mood::Dazed:
            pen.fill(Stroke({{2, -5}, {8, 1}}, 1.6f), glow);
            pen.fill(Stroke({{2, 1}, {8, -5}}, 1.6f), glow);
            pen.fill(Stroke({{11, -5}, {17, 1}}, 1.6f), glow);
            pen.fill(Stroke({{11, 1}, {17, -5}}, 1.6f), glow);
            break;
    }
    for (float x : {5.0f, 10.0f, 15.0f}) pen.fill(Stroke({{x, 11}, {x, 16}}, 1.8f), visor);
}

// LUNMIRA / Lunmira, "Moonlit grace": long hair pale as moonlight flowing down her
// back round a dark face, a gold crescent moon in it, eyes closed in calm.
void Lunmira(const Pen& pen, Mood mood) {
    Rgba hair = Hex(0xEAE4FF), skin = Hex(0xA86E4C), moon = Hex(0xFFD23C);
    Shape flow = Union(Ellipse({-5, 1}, 21.0f, 24.0f), Poly({{-22, 2}, {-17, 25}, {-4, 26}, {4, 16}}));
    Shape face = Circle({4, 3}, 18.5f);
    Silhouette(pen, {{flow, hair}, {face, skin}});
    pen.fill(Intersect(Circle({4, 3}, 19.5f), Poly({{-20, -30}, {30, -30}, {30, -10}, {22, -8}, {12, -12}, {2, -7},
                                                  {-8, -4}, {-20, 8}})),
             hair);
    pen.fill(Stroke({{-12, 0}, {-13, 12}, {-10, 20}}, 1.2f), Hex(0xB8B0D8));  // a lock
    Shape crescent = Cut(Circle({-9, -12}, 5.0f), Circle({-6.5f, -14}, 4.2f));
    pen.fill(crescent, kInk, 1.0f);
    pen.fill(crescent, moon);
    if (mood == Mood::Calm) {  // closed, with lashes
        for (P e : {P{8, 2}, P{17, 2}}) {
            pen.fill(Arc({e.x, e.y - 1.2f}, 2.8f, 20.0f, 160.0f, 1.7f), kInk);
            pen.fill(Stroke({{e.x + 2.4f, e.y + 0.4f}, {e.x + 3.8f, e.y - 0.6f}}, 1.1f), kInk);
        }
        pen.fill(Arc({13, 8.5f}, 3.5f, 40.0f, 140.0f, 1.5f), kInk);
    } else {
        Eyes(pen, {8, 2}, {17, 2}, 2.6f, mood, false);
        Mouth(pen, {13, 12}, 7.0f, mood);
    }
}

// DRABB / Drabb, "The hidden one": a pointed hood over a face lost in shadow, where
// only two eyes glow.
void Drabb(const Pen& pen, Mood mood) {
    Rgba cloth = Hex(0x7E70A4), shade = Hex(0x564A74), dark = Hex(0x120E18), glow = Hex(0xFFF2A0);
    Shape hood = Union(Ellipse({0, 1}, 24.0f, 25.0f), Poly({{-15, -13}, {-18, -23}, {-3, -21}}));
    Silhouette(pen, {{hood, cloth}});
    pen.fill(Stroke({{-14, -6}, {-10, 14}}, 1.4f), shade);  // a fold
    pen.fill(Ellipse({7, 4}, 15.0f, 17.0f), shade);
    pen.fill(Ellipse({8, 5}, 12.5f, 14.5f), dark);
    switch (mood) {
        case Mood::Calm:
            pen.fill(Ellipse({4, 2}, 2.6f, 1.5f), glow);
            pen.fill(Ellipse({13, 2}, 2.6f, 1.5f), glow);
            break;
        case Mood::Ready:
            pen.fill(Circle({4, 2}, 2.8f), glow);
            pen.fill(Circle({13, 2}, 2.8f), glow);
            pen.fill(Arc({8.5f, 7}, 4.5f, 30.0f, 150.0f, 1.4f), glow);
            break;
        case Mood::Strain:
            pen.fill(Stroke({{2, 2}, {6, 3}}, 1.4f), glow);
            pen.fill(Stroke({{11, 3}, {15, 2}}, 1.4f), glow);
            break;
        case Mood::Dazed:
            for (float x : {4.0f, 13.0f}) {
                pen.fill(Stroke({{x - 2, 0}, {x + 2, 4}}, 1.4f), glow);
                pen.fill(Stroke({{x - 2, 4}, {x + 2, 0}}, 1.4f), glow);
            }
            break;
    }
}

}  // namespace

void PaintKvtHead(Canvas& c, int who, float cx, float cy, float size, int pose, bool ready) {
    // How far the head turns in each of the match's head frames (degrees, clockwise,
    // so that the top goes forward): tipped back with effort, then falling forward
    // until it lies on the ground with the body.
    static const float kTurn[kKvtPoses] = {0, -8, -16, 35, 55, 67, 77, 93, 94, 92};
    pose = std::clamp(pose, 0, kKvtPoses - 1);
    Mood mood = ready ? Mood::Ready : pose == 0 ? Mood::Calm : pose <= 2 ? Mood::Strain : Mood::Dazed;
    Pen pen(c, cx, cy, size / 48.0f, ready ? -6.0f : kTurn[pose]);
    static void (*const kDraw[kKvtCharacters])(const Pen&, Mood) = {Kelvo, Ovrid, Bear, Selvo,
                                                                  Quibbs, Zort, Lunmira, Drabb};
    kDraw[std::clamp(who, 0, kKvtCharacters - 1)](pen, mood);
}

}  // namespace datagen
