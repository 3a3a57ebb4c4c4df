/*
 * Implements the match's drawn objects: arena tiles and goals that take the match palette on each
 * draw, goal segments that light up, particles that fly toward a point or burst in one of eight
 * directions, floor blocks and trails that fade, and the bars and texts of the post-game panel.
 * Every sprite goes through the shared sprite batch, shifted by the match's shake offset. An
 * object that expires calls the matching Remove method of the match controller from its own Update
 * and returns right after that call. Post-game texts are drawn apart from the batch, by DrawText.
 */
#include "games/Tamblo/Objects.h"

#include <cmath>

#include "brisvel/kernel/ReferencedObject.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/text/Font.h"
#include "brisvel/text/TextRenderer.h"
#include "games/Tamblo/MainGame.h"

namespace Tamblo {

namespace {

// The running match controller, or null. The helpers and objects here handle null by using
// built-in colours, skipping the shake or skipping removal.
MainGame* Match() { return MainGame::current; }
// Without a match the frame is null, and SpriteBatch::Draw ignores a null frame, so such an object
// draws nothing.
const SpriteFrame* Frame(const char* name) { return Match() ? Match()->LoadTexture(name) : nullptr; }
Vector2 Shake() { return Match() ? Match()->ShakeOffset() : Vector2(); }
// Adds the current shake so all objects move together during a shake; e.g. p (100, 40) with shake
// (3, -2) is drawn at (103, 38).
Vector2 Shifted(Vector2 p) {
    Vector2 s = Shake();
    return Vector2(p.X + s.X, p.Y + s.Y);
}

// A particle's square at its position plus the shake offset.
void DrawSquare(const SpriteFrame* frame, Vector2 position, Point size, brisvel::Color32 colour) {
    Vector2 p = Shifted(position);
    SpriteBatch::Draw(frame, Rectangle(p.X, p.Y, size.X, size.Y), colour);
}

// One step of a burst particle: false once its life is over (the caller then
// removes it); else it moves, ages and fades by fade while its alpha is above
// floor.
bool BurstUpdate(Vector2* position, int index, int speed, int* life, brisvel::Color32* colour, int fade, int floor) {
    // Life is checked before moving, so a particle with life 180 moves 180 times and reports false
    // on its 181st call.
    if (*life < 1) return false;
    BurstStep(position, index, speed);
    --*life;
    // Fading stops once alpha is at or below floor; with fade 4 and floor 4 an alpha of 255 goes
    // 251, 247, … 7, 3 and then holds at 3. In both calls floor is at least fade minus one, so
    // alpha cannot go below 0.
    if (AlphaOf(*colour) > floor) *colour = WithAlpha(*colour, AlphaOf(*colour) - fade);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- arena tiles

Obstacle::Obstacle(Vector2 p)
    : frame(Frame("Images/Square20x20")), position(p), colour(Match() ? Match()->colours.shadow : 0xFF0A0A0Au) {}

void Obstacle::Draw() {
    // The palette colour is read again on each draw, so a palette change shows at once; the stored
    // colour is only used without a match.
    if (Match()) colour = Match()->colours.shadow;
    SpriteBatch::Draw(frame, Shifted(position), colour);
}

Rectangle Obstacle::collisionRectangle() const {
    // Truncated to whole units; a frame with no size (null or without a record) still collides as
    // a 20-unit square.
    return Rectangle(std::trunc(position.X), std::trunc(position.Y), FrameWidth(frame) ? FrameWidth(frame) : 20,
                     FrameHeight(frame) ? FrameHeight(frame) : 20);
}

Marshland::Marshland(Vector2 p)
    : frame(Frame("Images/Marshland40x40")), position(p), colour(Match() ? Match()->colours.marsh : 0xFFB4B4B4u) {}

void Marshland::Draw() {
    if (Match()) colour = Match()->colours.marsh;
    SpriteBatch::Draw(frame, Shifted(position), colour);
}

Rectangle Marshland::collisionRectangle() const {
    // Same as Obstacle, with a 40-unit fallback square.
    return Rectangle(std::trunc(position.X), std::trunc(position.Y), FrameWidth(frame) ? FrameWidth(frame) : 40,
                     FrameHeight(frame) ? FrameHeight(frame) : 40);
}

// ---------------------------------------------------------------- goals

Goal::Goal(Vector2 p, int t) : frame(Frame("Images/Square120x120")), X(p.X), Y(p.Y), team(t) {
    // baseColour keeps the team colour from construction; nothing in this file changes it.
    colour = baseColour = Match() ? Match()->colours.GoalColour(t) : 0xFFFFFFFFu;
}

void Goal::Draw() {
    if (Match()) colour = Match()->colours.GoalColour(team);
    SpriteBatch::Draw(frame, Shifted(Vector2(X, Y)), colour);
}

// Always 120 by 120, whatever the frame or the Width and Height fields hold.
Rectangle Goal::collisionRectangle() const { return Rectangle(std::trunc(X), std::trunc(Y), 120, 120); }

GoalFiller::GoalFiller(Goal* g, Point c, int t) : frame(Frame("Images/Square8x8")), goal(g), cell(c), team(t) {
    ResetColors();
    // Each segment is one 8-unit cell of its goal; cell (3, 5) of a goal at (400, 100) sits at
    // (424, 140).
    X = g->X + float(c.X * 8);
    Y = g->Y + float(c.Y * 8);
}

void GoalFiller::ResetColors() {
    brisvel::Color32 fill = Match() ? Match()->colours.Fill(team) : 0xFFFFFFFFu;
    // An unlit segment has the team fill colour at alpha 0, which Draw skips; Update raises the
    // alpha to 255 once lit is set.
    colour = WithAlpha(fill, lit ? 255 : 0);
}

void GoalFiller::Update() {
    if (lit) colour = WithAlpha(colour, 255);
    // Recomputed each step, so a segment follows its goal if the goal moves.
    X = goal->X + float(cell.X * 8);
    Y = goal->Y + float(cell.Y * 8);
}

void GoalFiller::Draw() {
    if (AlphaOf(colour) == 0) return;
    SpriteBatch::Draw(frame, Shifted(Vector2(X, Y)), colour);
}

GoalFillerParticle::GoalFillerParticle(GoalFiller* s, int c, const SpriteFrame* f, Point sz)
    : frame(f), segment(s), corner(c), size(sz) {
    // Start offsets for corners 1 to 4, 80 units off on each axis; row 0 is not used, and any
    // other corner falls back to corner 1.
    static const float kCorner[5][2] = {{0, 0}, {-80, -80}, {80, -80}, {-80, 80}, {80, 80}};
    int k = c >= 1 && c <= 4 ? c : 1;
    target = Vector2(s->X, s->Y);
    position = Vector2(s->X + kCorner[k][0], s->Y + kCorner[k][1]);
    float dx = target.X - position.X, dy = target.Y - position.Y;
    float distance = std::sqrt(dx * dx + dy * dy);
    velocity = distance > 0.0f ? Vector2(dx / distance * speed, dy / distance * speed) : Vector2();
    // Life counts whole steps toward the segment: the distance 80 times the square root of 2 is
    // about 113.1, which at speed 10 gives 11 steps, ending about 3 units short of the target.
    life = int(distance / speed);
}

void GoalFillerParticle::Update() {
    if (life < 1) {
        if (Match()) Match()->RemoveGoalFillerParticle(this);
        return;
    }
    --life;
    position.X += velocity.X;
    position.Y += velocity.Y;
}

// Takes the segment's current colour on each draw, so it changes together with the segment.
void GoalFillerParticle::Draw() { DrawSquare(frame, position, size, segment->colour); }

// ---------------------------------------------------------------- floor blocks

BackgroundBlock::BackgroundBlock(Point c, brisvel::Color32 col, BlockType type)
    : frame(Frame("Images/Square20x20")), cell(c), colour(col), blockType(type),
      position(float(c.X * 20), float(c.Y * 20)) {
    // Glow blocks start fully transparent and brighten in Update; trail blocks start at the alpha
    // of the given colour.
    if (type == kGlow) colour = WithAlpha(colour, 0);
}

void BackgroundBlock::Update() {
    MainGame* m = Match();
    if (blockType == kTrail) {
        // Trail blocks lose 2 alpha per step; a block starting at 200 is removed on its 99th
        // update, when a is 2.
        int a = AlphaOf(colour) - 2;
        colour = WithAlpha(colour, a < 0 ? 0 : a);
        if (a < minAlpha && m) m->RemoveBackgroundBlock(this);
        return;
    }
    if (rising) {
        // Alpha follows sin(phase) times 255: from phase 0.05 it reaches the peak of 200 near
        // phase 0.90, after about 85 steps. Then the phase falls and the block is removed once
        // alpha is 3 or less.
        phase += 0.01;
        colour = WithAlpha(colour, int(brisvel::u8(int(std::sin(phase) * 255.0))));
        if (AlphaOf(colour) >= peakAlpha) rising = false;
    } else {
        phase -= 0.01;
        colour = WithAlpha(colour, int(brisvel::u8(int(std::sin(phase) * 255.0))));
        if (AlphaOf(colour) <= 3 && m) m->RemoveBackgroundBlock(this);
    }
}

void BackgroundBlock::Draw() { SpriteBatch::Draw(frame, Shifted(position), colour); }

void BackgroundBlockGameOver::Init(Point c, brisvel::Color32 col, const SpriteFrame* f) {
    frame = f;
    cell = c;
    colour = col;
    // Sets the whole state again, so calling Init on a used block restarts it; these cells are 16
    // units rather than 20.
    phase = 0.05;
    position = Vector2(float(c.X * 16), float(c.Y * 16));
    rising = true;
}

void BackgroundBlockGameOver::Update() {
    if (rising) {
        // Rises by 0.05 of phase per step until alpha passes 244, then falls until alpha drops
        // below 51 and holds there; the block stays dim and is never removed here.
        if (AlphaOf(colour) > 244) {
            rising = false;
            return;
        }
        phase += 0.05;
    } else {
        if (AlphaOf(colour) < 51) return;
        phase -= 0.05;
    }
    colour = WithAlpha(colour, int(brisvel::u8(int(std::sin(phase) * 255.0))));
}

void BackgroundBlockGameOver::Draw() { SpriteBatch::Draw(frame, Shifted(position), colour); }

// ---------------------------------------------------------------- ball trail

FoxTrax::FoxTrax(const SpriteFrame* f, Vector2 p, double s) : frame(f), position(p), speed(s) {
    // Above 14.8 the trail is red and above 11.0 mid grey; slower trails get lighter grey as speed
    // falls: speed 5 gives 255 - 65 = 190, and speed 0 gives 255, clamped to 250.
    if (s > 14.8) {
        colour = Rgba(250, 10, 10, 255);
    } else if (s > 11.0) {
        colour = Rgba(110, 110, 110, 255);
    } else {
        int g = int(brisvel::u8(int(255.0 - 13.0 * s)));
        if (g < 10) g = 10;
        if (g > 250) g = 250;
        colour = Rgba(g, g, g, 255);
    }
}

void FoxTrax::Update() {
    // With fadeStep 10, a trail at alpha 255 is removed on its 25th update, when a reaches 5.
    int a = AlphaOf(colour) - fadeStep;
    colour = WithAlpha(colour, a < 0 ? 0 : a);
    if (a < 13 && Match()) Match()->RemoveFoxTrax(this);
}

void FoxTrax::Draw() { SpriteBatch::Draw(frame, Shifted(position), colour); }

// ---------------------------------------------------------------- particles

BallCreationParticle::BallCreationParticle(Ball* b, int i) : frame(Frame("Images/Square6x6")), ball(b), index(i) {
    // Indices 1 to 4 start 90 units off on both axes and 5 to 8 start 127 units off on one axis,
    // so all eight start about 127 units from the ball; other indices fall back to 1.
    static const float kStart[9][2] = {{0, 0},    {-90, -90}, {90, -90}, {-90, 90}, {90, 90},
                                       {-127, 0}, {127, 0},   {0, 127},  {0, -127}};
    int k = i >= 1 && i <= 8 ? i : 1;
    position = Vector2(b->position.X + kStart[k][0] + 2.0f, b->position.Y + kStart[k][1] + 2.0f);
    target = Vector2(b->position.X + 2.0f, b->position.Y + 2.0f);
    float dx = target.X - position.X, dy = target.Y - position.Y;
    float distance = std::sqrt(dx * dx + dy * dy);
    velocity = distance > 0.0f ? Vector2(dx / distance * float(speed), dy / distance * float(speed)) : Vector2();
    // At speed 2 both kinds of start give life 63 (127.3 / 2 and 127 / 2, truncated).
    life = int(distance / float(speed));
}

void BallCreationParticle::Update() {
    if (life < 1) {
        if (Match()) Match()->RemoveBallCreationParticle(this);
        return;
    }
    --life;
    position.X += velocity.X;
    position.Y += velocity.Y;
    // Fades in by 8 per step while alpha is at or below 229; from 0 it reaches 232 after 29 steps
    // and stays there, well within the life of 63.
    if (AlphaOf(colour) <= 229) colour = WithAlpha(colour, AlphaOf(colour) + 8);
}

void BallCreationParticle::Draw() { DrawSquare(frame, position, size, colour); }

void BurstStep(Vector2* p, int index, int s) {
    // Axis moves (indices 5 to 8) use 1.5 times speed, truncated, so they keep near the pace of
    // diagonal ones: speed 2 gives 3 per step, against about 2.83 diagonally. Any other index
    // leaves the position unchanged.
    int far = int(1.5f * float(s));
    switch (index) {
        case 1: p->X += float(s); p->Y += float(s); break;
        case 2: p->X -= float(s); p->Y += float(s); break;
        case 3: p->X += float(s); p->Y -= float(s); break;
        case 4: p->X -= float(s); p->Y -= float(s); break;
        case 5: p->X += float(far); break;
        case 6: p->X -= float(far); break;
        case 7: p->Y += float(far); break;
        case 8: p->Y -= float(far); break;
        default: break;
    }
}

ExplosionParticle::ExplosionParticle(Vector2 p, int i, brisvel::Color32 c)
    : frame(Frame("Images/Square8x8")), position(p), index(i), colour(c) {}

void ExplosionParticle::Update() {
    if (!BurstUpdate(&position, index, speed, &life, &colour, 4, 4) && Match()) Match()->RemoveExplosionParticle(this);
}

void ExplosionParticle::Draw() { DrawSquare(frame, position, size, colour); }

// Starts at the player's centre, its position plus its half size.
StealBallParticle::StealBallParticle(Human* h, int i)
    : frame(Frame("Images/Square8x8")), player(h), index(i),
      position(h->position.X + float(h->halfSize.X), h->position.Y + float(h->halfSize.Y)),
      colour(0xFF000000u) {}

void StealBallParticle::Update() {
    if (!BurstUpdate(&position, index, speed, &life, &colour, 13, 14) && Match()) Match()->RemoveStealBallParticle(this);
}

void StealBallParticle::Draw() { DrawSquare(frame, position, size, colour); }

// ---------------------------------------------------------------- post-game texts

PostGameObject::PostGameObject(Vector2 p, Point s, int d, brisvel::Color32 c)
    : frame(Frame("Images/Square1x1")), position(p), size(s), colour(c), delay(d) {}

PostGameObject::PostGameObject(const char* t, Vector2 p, int d, float ts)
    : frame(Frame("Images/Square1x1")), position(p), textSize(ts), text(t ? t : ""), delay(d) {
    Init(ts);
}

PostGameObject::PostGameObject(const char* t, Vector2 p, int d, float ts, bool)
    : frame(Frame("Images/Square1x1")), position(p), textSize(ts), text(t ? t : ""), delay(d) {
    Init(ts);
    // Only sizes 14 and 24, the two that DrawText draws, are centred; any other size keeps
    // position as the left edge.
    if (ts == 14.0f || ts == 24.0f) {
        textWidth = Measure(text.c_str());
        position.X -= textWidth * 0.5f;
    }
}

PostGameObject::PostGameObject(std::vector<const char*> w, std::vector<brisvel::Color32> c, Vector2 p, int d,
                               float ts, bool)
    : frame(Frame("Images/Square1x1")), position(p), textSize(ts), delay(d), wordColours(std::move(c)) {
    Init(ts);
    for (const char* s : w) words.push_back(s ? s : "");
    float sum = 0.0f;
    for (const std::string& s : words) sum += Measure(s.c_str());
    int n = int(words.size());
    // Width of the row as DrawText lays it out, with 3 units after the second word and 13 between
    // the others; e.g. words 40, 30 and 50 wide give 120 + 13 + 3 = 136, so the row starts 68
    // units left of position.
    textWidth = sum + 13.0f * float(n - 2) + 3.0f;
    position.X -= textWidth * 0.5f;
}

// The object owns renderer, so copying is deleted.
PostGameObject::~PostGameObject() { delete renderer; }

void PostGameObject::Init(float ts) { textSize = ts; }

float PostGameObject::Measure(const char* s) {
    TambloGame* g = TambloGame::instance;
    // Returns 0 with no game, no font or a null string.
    if (!g || !g->font || !s) return 0.0f;
    // Measured at the size in field units.
    brisvel::TextRenderer r(g->font, textSize);
    return r.getStringSize(s).x;
}

void PostGameObject::InitText() {
    // Each call frees the previous renderer and makes a new one at 1.5 times textSize times the
    // screen scale; renderer stays null without a font.
    delete renderer;
    renderer = nullptr;
    TambloGame* g = TambloGame::instance;
    if (!g || !g->font) return;
    float scale = ScreenScale();
    renderer = new brisvel::TextRenderer(g->font, 1.5f * textSize * scale);
    renderer->setColor(colour);
    // The margin the scaled projection adds on each side, computed as in Tamblo's Draw; at scale
    // 0.8 it is (160, 90).
    screenOffset = Vector2((1280.0f / scale - 1280.0f) / 2.0f, (720.0f / scale - 720.0f) / 2.0f);
}

void PostGameObject::Draw() {
    MainGame* m = Match();
    // Only bars (textSize 0) are drawn here, and only once postGameSteps passes statsDelay plus
    // this object's delay; bars are always 3 units wide.
    if (!m || m->postGameSteps <= m->statsDelay + delay || textSize != 0.0f) return;
    float px = position.X + m->statsPosition.X + m->statsOffset.X;
    float py = position.Y + m->statsPosition.Y + m->statsOffset.Y;
    SpriteBatch::Draw(frame, Rectangle(std::round(px), std::round(py), 3, size.Y), colour);
}

void PostGameObject::DrawText() {
    MainGame* m = Match();
    if (!m || m->postGameSteps <= m->statsDelay + delay) return;
    if (textSize != 14.0f && textSize != 24.0f) return;
    InitText();
    if (!renderer) return;
    // Text is drawn in canvas pixels: field units times 1.5 and the screen
    // scale, shifted by the margin the scaled view adds, so that it stays on
    // the field however the field is scaled.
    float k = 1.5f * ScreenScale();
    float px = position.X + m->statsPosition.X + m->statsOffset.X + screenOffset.X;
    // Lifts the text by 8 or 13 units for the 14 and 24 sizes.
    float py = position.Y + m->statsPosition.Y + m->statsOffset.Y + screenOffset.Y - (textSize == 14.0f ? 8.0f : 13.0f);
    brisvel::Vector2 at(px * k, py * k);
    if (words.empty()) {
        renderer->draw(at, text.c_str());
    } else {
        for (size_t i = 0; i < words.size(); ++i) {
            // Words past the end of wordColours use the object's own colour.
            renderer->setColor(i < wordColours.size() ? wordColours[i] : colour);
            brisvel::Vector2 size = renderer->draw(at, words[i].c_str());
            // The width draw returns is already in canvas pixels, so only the 3 and 13 unit gaps,
            // the same ones used for textWidth, are scaled by k.
            at.x += size.x + (i == 1 ? 3.0f : 13.0f) * k;
        }
    }
    renderer->flush();
}

}  // namespace Tamblo
