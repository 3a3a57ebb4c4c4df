/*
 * Constructing an object registers it with its room. Process moves it by speed and gravity, and
 * UpdateAnimations wraps the frame index and reports each wrap. Every shape test starts from a
 * world-space box built from the sprite's origin, its box and the object's scale. Box overlap
 * alone decides for imprecise sprites. Precise ones are then sampled over the overlap with
 * SpritePointIsSolid, which maps a world pixel back to one bit of the current frame's mask.
 * InstancePlace asks the same questions with the object moved for the duration of the call.
 */
#include "games/Drossifax/GameObject.h"

#include <algorithm>
#include <cmath>

#include "games/Drossifax/DrawManager.h"
#include "games/Drossifax/Room.h"

namespace Drossifax {

bool TickAlarm(float& counter) {
    // Rounding up first makes a timer of 2.3 act as 3: it goes 3, 2, 1, 0 and fires on the third
    // call.
    counter = std::ceil(counter);
    if (counter < 0) return false;
    counter -= 1;
    return counter == 0;
}

GameObject::GameObject(Room* r, float px, float py) : x(px), y(py), room(r) {
    // With a null room the object is never registered, so no room steps or draws it.
    if (room) room->AddObject(this);
}

void GameObject::Draw() {
    if (sprite && visible)
        DrawManager::DrawSpriteExt(sprite, static_cast<int>(imageIndex), x, y, xscale, yscale, angle, colour, alpha);
}

void GameObject::Process() {
    // Gravity is added before the move, so it already affects this step's fall.
    vspeed += gravity;
    x += hspeed;
    y += vspeed;
}

void GameObject::UpdateAnimations() {
    imageIndex += imageSpeed;
    // The index advances even without a sprite; wrapping needs at least one frame.
    if (!sprite || sprite->frameCount <= 0) return;
    const float n = static_cast<float>(sprite->frameCount);
    // Wrapping keeps the remainder. With 4 frames, 3.75 + 0.5 gives 4.25, which becomes 0.25, and
    // AnimationEnd is called. A negative speed wraps backward the same way.
    if (imageIndex >= n) {
        imageIndex -= n;
        AnimationEnd();
    } else if (imageIndex < 0) {
        imageIndex += n;
        AnimationEnd();
    }
}

void GameObject::SetSprite(const SpriteInfo* s) {
    if (s != sprite) imageIndex = 0;
    sprite = s;
}

GameObject* GameObject::InstancePlace(float px, float py, int kindMask) {
    // The room's collision test reads this object's x and y, so they are swapped in for the call
    // and then restored.
    const float ox = x, oy = y;
    x = px;
    y = py;
    GameObject* hit = room ? room->CollisionTest(this, kindMask) : nullptr;
    x = ox;
    y = oy;
    return hit;
}

GameObject* GameObject::InstancePlace(float px, float py, GameObject* other) {
    // Testing against null or against itself always gives no hit.
    if (!other || other == this) return nullptr;
    const float ox = x, oy = y;
    x = px;
    y = py;
    bool hit = CollisionTest(other);
    x = ox;
    y = oy;
    return hit ? other : nullptr;
}

std::vector<GameObject*> GameObject::GetCollisions(int kindMask) {
    return room ? room->CollisionTestList(this, kindMask) : std::vector<GameObject*>();
}

GameObject::Box GameObject::BoundingBox(bool order) const {
    // Left and top are where the sprite's pixel 0 lands. The right and bottom edges add 1 because
    // the bbox values are inclusive pixel indices. For example, x = 100, originX = 8 and xscale =
    // 2 with bbox columns 0 to 15 give l = 84 and r = 116. With xscale = -1 they give l = 108 and
    // r = 92, which `order` swaps.
    const float left = x - sprite->originX * xscale, top = y - sprite->originY * yscale;
    Box b{left + sprite->bboxLeft * xscale, top + sprite->bboxTop * yscale, left + (sprite->bboxRight + 1) * xscale,
          top + (sprite->bboxBottom + 1) * yscale};
    if (order) {
        if (b.l > b.r) std::swap(b.l, b.r);
        if (b.t > b.b) std::swap(b.t, b.b);
    }
    return b;
}

int GameObject::CurrentFrame() const {
    int f = static_cast<int>(imageIndex);
    // The frame is clamped, so an index past the last frame reads the last mask.
    return std::max(0, std::min(f, sprite->frameCount - 1));
}

bool GameObject::MaskBit(int frame, int col, int row) const {
    if (col < 0 || row < 0 || col >= sprite->width || row >= sprite->height) return false;
    const unsigned char* mask = sprite->masks[frame];
    if (!mask) return false;
    const unsigned i = static_cast<unsigned>(row) * static_cast<unsigned>(sprite->width) + static_cast<unsigned>(col);
    // Each mask is packed row by row at one bit per pixel, low bit first. Bit i = row * width +
    // col is in byte i / 8.
    return (mask[i / 8] >> (i % 8)) & 1u;
}

bool GameObject::SpritePointIsSolid(int px, int py) const {
    // Sprites with no frames, or with more frames than the masks array holds, never count as
    // solid.
    if (!sprite || sprite->frameCount <= 0 || sprite->frameCount > kMaxSpriteFrames) return false;
    if (xscale == 0 || yscale == 0) return false;  // shrunk away: nothing to hit
    const float left = x - sprite->originX * xscale, top = y - sprite->originY * yscale;
    // With a negative scale, left is the mirrored edge, and the numerator and divisor are both
    // negative. Columns still come out positive, counted from that edge.
    const int col = static_cast<int>((px - static_cast<int>(left)) / xscale);
    const int row = static_cast<int>((py - static_cast<int>(top)) / yscale);
    return MaskBit(CurrentFrame(), col, row);
}

namespace {

// Samples the overlap [xs, xend) x [ys, yend) one point per scaled source pixel:
// each row's points and its end point, then the last row as `lastRow` says.
template <class Test>
bool SampleOverlap(int xs, int xend, int ys, int yend, int sx, int sy, bool fullLastRow, Test test) {
    // An empty overlap never collides.
    if (xend <= xs || yend <= ys) return false;
    const int xe = xend - 1, ye = yend - 1;
    // Points step by one scaled source pixel, and the last column and row are always tested so the
    // stride cannot skip the edge. For xs = 0, xend = 10 and sx = 4, the points are 0, 4 and 8,
    // then 9.
    for (int yy = ys; yy < ye; yy += sy) {
        for (int xx = xs; xx < xe; xx += sx)
            if (test(xx, yy)) return true;
        if (test(xe, yy)) return true;
    }
    // Unless `fullLastRow` is set, only the corner of the last row is tested.
    if (fullLastRow)
        for (int xx = xs; xx < xe; xx += sx)
            if (test(xx, ye)) return true;
    return test(xe, ye);
}

int SampleStep(float a, float b) {
    // The smaller absolute scale, floored to a whole number, is the step, and it is never below 1.
    // Scales 2.5 and 3 give 2; a scale of 0.5 gives 1.
    int s = static_cast<int>(std::min(std::fabs(a), std::fabs(b)));
    return s < 1 ? 1 : s;
}

}  // namespace

bool GameObject::CollisionTest(const GameObject* other) const {
    if (!other || !sprite || !other->sprite || sprite->frameCount <= 0 || other->sprite->frameCount <= 0) return false;
    const Box a = BoundingBox(true), b = other->BoundingBox(true);
    // Boxes are compared first. The other box must start before this box's right and bottom edges,
    // while this box may start exactly on the other's right and bottom edges.
    if (!(b.l < a.r && a.l <= b.r && a.t <= b.b && b.t < a.b)) return false;
    const bool pa = sprite->precise != 0, pb = other->sprite->precise != 0;
    // When neither sprite is precise, the box overlap is the whole answer.
    if (!pa && !pb) return true;
    const int xs = static_cast<int>(std::max(a.l, b.l)), xend = static_cast<int>(std::min(a.r, b.r));
    const int ys = static_cast<int>(std::max(a.t, b.t)), yend = static_cast<int>(std::min(a.b, b.b));
    const int sx = SampleStep(xscale, other->xscale), sy = SampleStep(yscale, other->yscale);
    // When both sprites are precise, a point must be solid in both masks.
    if (pa && pb)
        return SampleOverlap(xs, xend, ys, yend, sx, sy, true, [&](int px, int py) {
            return SpritePointIsSolid(px, py) && other->SpritePointIsSolid(px, py);
        });
    // When only one sprite is precise, only its mask is sampled, and the other sprite counts as
    // solid across its whole box.
    const GameObject* precise = pa ? this : other;
    return SampleOverlap(xs, xend, ys, yend, sx, sy, false,
                         [&](int px, int py) { return precise->SpritePointIsSolid(px, py); });
}

bool GameObject::IntersectsRect(float x1, float y1, float x2, float y2) const {
    if (!sprite || sprite->frameCount <= 0) return false;
    // Ordered: a mirrored sprite's box has its edges swapped, and would meet only rectangles covering it.
    Box b = BoundingBox(true);
    // The box edges are floored to whole pixels. The rectangle's corners are sorted next, so they
    // may be given in any order.
    b.l = std::floor(b.l);
    b.t = std::floor(b.t);
    b.r = std::floor(b.r);
    b.b = std::floor(b.b);
    const float rl = std::min(x1, x2), rr = std::max(x1, x2), rt = std::min(y1, y2), rb = std::max(y1, y2);
    // These comparisons are closed, so a rectangle that only touches an edge still counts.
    if (!(rl <= b.r && b.l <= rr && rt <= b.b && b.t <= rb)) return false;
    if (!sprite->precise) return true;
    const int xs = static_cast<int>(std::max(b.l, rl)), xend = static_cast<int>(std::min(b.r, rr));
    const int ys = static_cast<int>(std::max(b.t, rt)), yend = static_cast<int>(std::min(b.b, rb));
    // Both arguments are the object's own scale, so the step is its absolute scale, floored, and
    // at least 1.
    const int sx = SampleStep(xscale, xscale), sy = SampleStep(yscale, yscale);
    return SampleOverlap(xs, xend, ys, yend, sx, sy, false, [&](int px, int py) { return SpritePointIsSolid(px, py); });
}

// The segment from a1 to a2 along one axis at `at` on the other: a horizontal line
// (a = x) when `horizontal`, else a vertical one (a = y).
bool GameObject::IntersectsLineAxis(float a1, float a2, float at, bool horizontal) const {
    if (!sprite || sprite->frameCount <= 0) return false;
    const float left = x - sprite->originX * xscale, top = y - sprite->originY * yscale;
    // A precise sprite is tested over its whole frame area, because its mask does the rest. An
    // imprecise one uses its unordered bbox, and the int edges are swapped just below.
    Box b = sprite->precise ? Box{left, top, left + sprite->width * xscale, top + sprite->height * yscale}
                            : BoundingBox(false);
    int L = static_cast<int>(b.l), T = static_cast<int>(b.t), R = static_cast<int>(b.r), B = static_cast<int>(b.b);
    if (L > R) std::swap(L, R);
    if (T > B) std::swap(T, B);
    // Along: the axis of the segment; across: the other one.
    const int nearA = horizontal ? L : T, farA = horizontal ? R : B;
    const int nearC = horizontal ? T : L, farC = horizontal ? B : R;
    const float scaleA = horizontal ? xscale : yscale, scaleC = horizontal ? yscale : xscale;
    // The crossing coordinate must lie inside the box. Which side is open depends on the sign of
    // the scale across the segment.
    if (scaleC >= 0 ? !(nearC <= at && at < farC) : !(nearC < at && at <= farC)) return false;
    if (scaleA >= 0) {
        // A segment whose two ends lie beyond the same side of the box misses it.
        if ((a1 >= farA && a2 >= farA) || (a1 < nearA && a2 < nearA)) return false;
    } else {
        if ((a1 > farA && a2 > farA) || (a1 <= nearA && a2 <= nearA)) return false;
    }
    int start, end;
    if (scaleA >= 0) {
        // The segment is clipped to the box. With a negative scale the clipped range shifts one
        // pixel up.
        start = std::max(static_cast<int>(a1), nearA);
        end = std::min(static_cast<int>(a2) - 1, farA - 1);
    } else {
        start = std::max(static_cast<int>(a1) + 1, nearA + 1);
        end = std::min(static_cast<int>(a2), farA);
    }
    // For an imprecise sprite, passing the range checks is enough.
    if (!sprite->precise) return true;
    if (start == end) return false;
    const int e = end - 1, c = static_cast<int>(at);
    auto solid = [&](int a) { return horizontal ? SpritePointIsSolid(a, c) : SpritePointIsSolid(c, a); };
    // When the clipped run is this short, only its final point is sampled.
    if (start >= e) return solid(e);
    const int s = SampleStep(scaleA, scaleA);
    for (int a = start; a < e; a += s)
        if (solid(a)) return true;
    return solid(e);
}

bool GameObject::IntersectsHLine(float x1, float x2, float py) const { return IntersectsLineAxis(x1, x2, py, true); }

bool GameObject::IntersectsVLine(float y1, float y2, float px) const { return IntersectsLineAxis(y1, y2, px, false); }

bool GameObject::IntersectsLine(float x1, float y1, float x2, float y2) const {
    // Only imprecise sprites are tested here; a precise sprite always gives false.
    if (!sprite || sprite->frameCount <= 0 || sprite->precise) return false;
    // Ordered: a mirrored sprite's box has its edges swapped, and a segment inside it would not count.
    const Box b = BoundingBox(true);
    auto inside = [&](float px, float py) { return b.l <= px && px <= b.r && b.t <= py && py <= b.b; };
    // A segment wholly inside the box crosses no edge, so containment is checked first.
    if (inside(x1, y1) && inside(x2, y2)) return true;
    // The four edges are tested in this order: top, right, bottom, left.
    return LineIntersectLine(x1, y1, x2, y2, b.l, b.t, b.r, b.t) || LineIntersectLine(x1, y1, x2, y2, b.r, b.t, b.r, b.b) ||
           LineIntersectLine(x1, y1, x2, y2, b.l, b.b, b.r, b.b) || LineIntersectLine(x1, y1, x2, y2, b.l, b.t, b.l, b.b);
}

bool GameObject::LineIntersectLine(float ax1, float ay1, float ax2, float ay2, float bx1, float by1, float bx2,
                                   float by2) {
    const float d1x = ax2 - ax1, d1y = ay2 - ay1, d2x = bx2 - bx1, d2y = by2 - by1;
    const float den = d1x * d2y - d2x * d1y;
    // Parallel or collinear segments give a zero denominator and count as not crossing.
    if (den == 0) return false;
    const float ua = (d1x * (ay1 - by1) - d1y * (ax1 - bx1)) / den;
    const float ub = (d2x * (ay1 - by1) - d2y * (ax1 - bx1)) / den;
    // ua and ub are the crossing's positions along each segment, and both must lie in [0, 1]. For
    // (0,0)-(2,2) against (0,2)-(2,0), den is -8 and ua = ub = 0.5, so the segments cross at their
    // midpoints.
    return ua >= 0 && ua <= 1 && ub >= 0 && ub <= 1;
}

// The part bit is OR-ed in, so any kind bits already set are kept.
Part::Part(Room* r, float px, float py) : GameObject(r, px, py) { kind |= kKindPart; }

void Part::Process() {
    GameObject::Process();
    // At its default of 0, startTimer drops to -1 without firing. Start runs only after something
    // sets a positive count.
    if (TickAlarm(startTimer)) Start();
    if (TickAlarm(stopTimer)) Stop();
}

}  // namespace Drossifax
