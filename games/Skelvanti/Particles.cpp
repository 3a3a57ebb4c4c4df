/*
 * Runs the four particle pools. Each constructor marks every slot dead, and AddParticle fills the
 * slot that Take picks through ChooseSlot. Each Update call moves every slot by its velocity and
 * takes dt from its life. Draw skips dead slots and scales each look by Progress, the share of
 * life left. Dust and Sparks take no new particles after Fade, and each later Fade call shrinks
 * the alpha of what remains. Flare refills its own dead slots during Update, so it keeps drifting
 * with no outside calls.
 */
#include "games/Skelvanti/Particles.h"

#include <algorithm>
#include <cmath>

#include "BatchDraw.h"
#include "SpriteSheet.h"
#include "brisvel/util/Random.h"
#include "games/Skelvanti/Assets.h"
#include "games/Skelvanti/Render.h"
#include "common/ModuleRender.h"

namespace Skelvanti {

namespace {

// Used for the random angles over a full turn, -kPi to kPi.
const float kPi = 3.14159265f;

// Scales brisvel::rand by 32767, so Between spreads lo..hi in step with it.
float Unit() { return float(brisvel::rand()) / 32767.0f; }
float Between(float lo, float hi) { return lo + (hi - lo) * Unit(); }

// Clamps each channel to 0..255 and packs alpha, red, green, blue from the top byte down; for
// example Pack(300, -5, 10, 128) gives 0x80FF000A.
brisvel::Color32 Pack(int r, int g, int b, int a) {
    auto c = [](int v) { return brisvel::Color32(std::max(0, std::min(255, v))); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

// A life of -1 keeps the slot out of CountLive and Draw, and lets Take choose it before any live
// slot.
void Kill(Particle& p) {
    p = Particle();
    p.life = p.startLife = -1.0f;
    p.red = p.green = p.blue = p.alpha = 255;
}

// Life over start life; a particle that started with no life is already over.
float Progress(const Particle& p) { return p.startLife > 0.0f ? p.life / p.startLife : 0.0f; }

// Counts slots whose life has not gone below zero.
template <int N>
int CountLive(const Particle (&ps)[N]) {
    int n = 0;
    for (const Particle& p : ps) n += p.life >= 0.0f ? 1 : 0;
    return n;
}

// Returns the slot with the least life, so on a full pool the next particle overwrites the one
// nearest its end.
template <int N>
Particle& Take(Particle (&ps)[N]) {
    return ps[ChooseSlot(N, [&ps](int i) { return ps[i].life; })];
}

// A particle given no life at all is dead at once: it is never drawn and
// no alpha is worked out from 0/0.
void SetLife(Particle& p, float life) {
    p.life = p.startLife = life;
    if (!(life > 0.0f)) p.life = p.startLife = -1.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Droplet

Droplet::Droplet(SpriteSheet* first_, SpriteSheet* second_) : first(first_), second(second_) {
    // Every slot starts dead, so Live is 0 until AddParticle runs.
    for (Particle& p : particles) Kill(p);
}

int Droplet::Live() const { return CountLive(particles); }

// The size is the life in seconds; a size of 0 or less gives a particle that is dead at once.
void Droplet::AddParticle(b2Vec2 at, float size, b2Vec2 v) {
    Particle& p = Take(particles);
    p.x = at.x, p.y = at.y, p.vx = v.x, p.vy = v.y;
    SetLife(p, size);
    p.red = p.green = p.blue = 255;
    // Alpha falls between 127 and 255.
    p.alpha = 255 - brisvel::rand() % 129;
    p.angle = std::atan2(p.vy, p.vx);
}

void Droplet::Update(float dt) {
    for (Particle& p : particles) {
        p.life -= dt;
        p.x += p.vx;
        p.y += p.vy;
        // The y axis points down, so this is a falling drop below 300 pixels (300/64 m).
        if (p.y > 300.0f / 64.0f && p.vy > 0.0f) {
            // Back in the water: a last frame, then gone (setting 1/60 on
            // every step would keep it alive for ever).
            p.life = std::min(p.life, 1.0f / 60.0f);
        } else {
            // Gravity adds 0.02 m per step to a drop still in the air, and the clamp keeps its
            // upward speed at 1 m per step or less.
            p.vy += 0.02f;
            p.vy = std::max(p.vy, -1.0f);
        }
        p.angle = std::atan2(p.vy, p.vx);
    }
}

void Droplet::Draw(brisvel::Transform t) {
    const SpriteFrame* add = first ? first->GetSpriteFrame("droplet_add") : nullptr;
    const SpriteFrame* mul = second ? second->GetSpriteFrame("droplet_mul") : nullptr;
    for (const Particle& p : particles) {
        if (p.life < 0.0f || p.startLife <= 0.0f) continue;
        float k = Progress(p);
        float speed = std::sqrt(p.vx * p.vx + p.vy * p.vy);
        // The drop stretches along its path with speed. For example, speed 0.2 at k 0.5 gives
        // 15*0.2*0.5 = 1.5, which beats k, so the length is 1.5 and the width is 0.5.
        float stretch = std::max(k, 15.0f * speed * k);
        // Both frames are drawn at the same place and size when their sheets have them; a missing
        // sheet or frame is just left out.
        for (const SpriteFrame* f : {add, mul})
            if (f)
                Render::DrawTransformedSprite(p.x - 26.0f / 64.0f, p.y - 26.0f / 64.0f, f, t, TextureDraw::kFlipNone,
                                              p.angle, 26, 26, stretch, k, 0xFFFFFFFFu);
    }
}

// ---------------------------------------------------------------------------
// Dust

Dust::Dust(SpriteSheet* sheet_) : sheet(sheet_) {
    for (Particle& p : particles) Kill(p);
}

int Dust::Live() const { return CountLive(particles); }

// added counts every accepted puff, including ones whose zero life kills them at once.
void Dust::AddParticle(b2Vec2 at, b2Vec2 v, bool direct) {
    if (!enabled) return;
    ++added;
    Particle& p = Take(particles);
    p.x = at.x, p.y = at.y;
    if (direct) {
        p.vx = v.x / 64.0f;
        p.vy = v.y / 64.0f;
    } else {
        // The puff starts 25 px left or right of the position at random and 50 px lower, then
        // rises slowly with a share of the mover's x speed.
        int r = brisvel::rand() % 2;
        p.x += float(r) * 50.0f / 64.0f - 25.0f / 64.0f;
        p.y += 50.0f / 64.0f;
        p.vy = -0.02f * (1.0f - Unit());
        p.vx = 0.2f * Unit() * v.x / 64.0f;
    }
    // The size grows with x speed, clamped to 1..2, and alpha falls with its cube. For example,
    // v.x 12 gives 12/64*8 = 1.5, so alpha is 255/3.375 = 75.
    float m = std::max(1.0f, std::min(2.0f, std::fabs(v.x / 64.0f * 8.0f)));
    p.scale = m;
    p.alpha = int(255.0f / (m * m * m));
    // The life is a tenth of |v.x| in seconds, so a puff with no x speed is dead at once.
    SetLife(p, std::fabs(v.x) / 10.0f);
    p.angle = Between(-kPi, kPi);
    auto r = [] { return int(brisvel::rand()); };
    // Each arena has its own dust tint; arena 5 and any other number get near-white here, and Draw
    // recolours arena 5.
    switch (Assets::currentLevel) {
        case 1: p.red = 103 - r() % 17, p.green = 44 - r() % 9, p.blue = 22 - r() % 5; break;
        case 2: p.red = 121 - r() % 21, p.green = 97 - r() % 19, p.blue = 60 - r() % 7; break;
        case 3: p.red = r() % 17, p.green = r() % 17, p.blue = r() % 17; break;
        case 4: p.red = 54 + r() % 17, p.green = 2 + r() % 5, p.blue = 2 + r() % 5; break;
        default: p.red = 255 - r() % 65, p.green = 255 - r() % 65, p.blue = 255 - r() % 65; break;
    }
}

void Dust::Update(float dt) {
    // Arena 4 blows the dust left three times as hard.
    const float drift = Assets::currentLevel == 4 ? -0.003f : -0.001f;
    for (Particle& p : particles) {
        p.life -= dt;
        p.x += p.vx;
        p.y += p.vy;
        // The x speed decays by 8% per step until it is near 0.008, then the drift takes over; the
        // y speed heads to a rise of 0.008 per step.
        if (std::fabs(p.vx) > 0.008f) p.vx *= 0.92f;
        p.vx += drift;
        p.vy = std::max(p.vy - 0.001f, -0.008f);
        p.angle += 0.05f;
    }
}

void Dust::Fade() {
    enabled = false;
    // One frame's step at 1/60 s keeps fading puffs moving.
    Update(1.0f / 60.0f);
    for (Particle& p : particles) p.alpha = int(float(p.alpha) * 0.9f);
}

void Dust::Draw(brisvel::Transform t) {
    const SpriteFrame* f = sheet ? sheet->GetSpriteFrame("Puff") : nullptr;
    if (!f) return;
    static const int kRainbow[7][3] = {{255, 0, 0},   {255, 160, 0}, {255, 255, 0}, {0, 255, 0},
                                       {0, 255, 255}, {0, 0, 255},   {255, 0, 255}};
    for (const Particle& p : particles) {
        if (p.life < 0.0f || p.startLife <= 0.0f) continue;
        float k = Progress(p);
        // The alpha scales by life squared over start life, capped at 1. For example, start 1.2
        // and life 0.6 give 1.2*0.25 = 0.3 of the base alpha.
        int alpha = int(float(p.alpha) * std::min(1.0f, p.startLife * k * k));
        int r = p.red, g = p.green, b = p.blue;
        if (Assets::currentLevel == 3) {
            // In arena 3 the dust left of x = 0 and right of it get different shifted colours,
            // wrapped into 0..255 by the mask.
            if (p.x <= 0.0f) r = (r + 38) & 255, g = (g + 47) & 255, b = (b + 55) & 255;
            else r = (172 - r) & 255, g = (151 - g) & 255, b = (128 - b) & 255;
        } else if (Assets::currentLevel == 5) {
            // The colour runs through the seven colours three times over a life; k 0.5 gives index
            // 10 % 7 = 3, the green one.
            const int* c = kRainbow[int(k * 21.0f) % 7];
            r = c[0], g = c[1], b = c[2];
        }
        Render::DrawTransformedSprite(p.x - 8.0f / 64.0f, p.y - 8.0f / 64.0f, f, t, TextureDraw::kFlipNone, p.angle, 4,
                                      8, p.scale, p.scale, Pack(r, g, b, alpha));
    }
}

// ---------------------------------------------------------------------------
// Sparks

Sparks::Sparks(SpriteSheet* sheet_) : sheet(sheet_), batch(new BatchDraw(kCount)) {
    for (Particle& p : particles) Kill(p);
}

Sparks::~Sparks() = default;

int Sparks::Live() const { return CountLive(particles); }

void Sparks::AddParticle(b2Vec2 at, float direction, int count) {
    // Nothing is added once Fade has run or for a count below 1.
    if (!enabled || count < 1) return;
    for (int i = 0; i < count; ++i) {
        ++added;
        Particle& p = Take(particles);
        p.x = at.x, p.y = at.y;
        float a = Between(-kPi, kPi);
        // The fourth power of the sine gives no speed along the given direction and full speed at
        // right angles to it, so the sparks fan out across the hit.
        float s = std::sin(direction - a);
        float speed = s * s * s * s * (0.125f + 0.125f * Unit());
        p.vx = speed * std::cos(a);
        p.vy = speed * std::sin(a);
        p.red = p.green = p.blue = 255;
        p.alpha = 200;
        // A spark sent exactly along the direction has speed 0 and so no life; the fastest, at
        // 0.25, last about 0.76 s.
        SetLife(p, std::fabs(speed) / 0.33f);
        p.angle = a;
    }
}

void Sparks::Update(float dt) {
    for (Particle& p : particles) {
        p.life -= dt;
        float k = Progress(p);
        p.x += p.vx;
        p.y += p.vy;
        // Multiplying by the share of life left brakes each spark harder as it ages, and the alpha
        // follows the same share.
        p.vx *= k;
        p.vy *= k;
        p.alpha = int(k * 200.0f);
    }
}

// Unlike Dust::Fade, this moves sparks without braking, and the alpha shrinks by 10% on each call.
void Sparks::Fade() {
    enabled = false;
    for (Particle& p : particles) {
        p.life -= 1.0f / 60.0f;
        p.x += p.vx;
        p.y += p.vy;
        p.alpha = int(float(p.alpha) * 0.9f);
    }
}

void Sparks::Draw(brisvel::Transform t) {
    const SpriteFrame* f = sheet ? sheet->GetSpriteFrame("Spark") : nullptr;
    if (!f || !f->record) return;
    // All visible sparks go out in one batch between Begin and End; a particle whose options fail
    // is left out.
    batch->Begin();
    for (const Particle& p : particles) {
        if (p.life < 0.0f || p.startLife <= 0.0f) continue;
        float k = Progress(p);
        TextureDraw::DrawOptions o;
        if (!Common::Render::SpriteOptions(&o, p.x - 6.0f / 64.0f, p.y - 6.0f / 64.0f, f, t, TextureDraw::kFlipNone,
                                           p.angle, -1, -1, (k + 1.0f / 12.0f) * 3.0f, 0.25f,
                                           Pack(p.red, p.green, p.blue, p.alpha)))
            continue;
        batch->Draw(&o);
    }
    batch->End();
}

// ---------------------------------------------------------------------------
// Flare

Flare::Flare(SpriteSheet* sheet_) : sheet(sheet_), batch(new BatchDraw(kCount)) {
    for (Particle& p : particles) Kill(p);
}

Flare::~Flare() = default;

int Flare::Live() const { return CountLive(particles); }

void Flare::AddParticle(b2Vec2 at, float size, b2Vec2 v) {
    Particle& p = Take(particles);
    p.x = at.x, p.y = at.y, p.vx = v.x, p.vy = v.y;
    SetLife(p, size);
    p.red = 255 - brisvel::rand() % 129;
    p.green = 255 - brisvel::rand() % 65;
    p.blue = 255;
    // Scale is 1 to 2, and alpha then drops by up to 32 to 64.
    p.scale = 1.0f + Unit();
    int spread = int(32.0f * p.scale);
    p.alpha = spread < 1 ? 128 : 128 - brisvel::rand() % (spread + 1);
}

void Flare::Update(float dt) {
    for (Particle& p : particles) {
        // Any dead slot starts a new fleck somewhere within 550 px of x = 0, about 60 px down, so
        // the field keeps itself alive.
        if (!(p.life > 0.0f))
            AddParticle(b2Vec2(Between(-550.0f / 64.0f, 550.0f / 64.0f), (59.0f + 2.0f * Unit()) / 64.0f),
                        0.8f + 0.7f * Unit(), b2Vec2(Between(-0.002f, 0.002f), 0.0f));
        p.life -= dt;
        p.x += p.vx;
        // The alpha eases 40% of the way toward a flickering target each step.
        p.alpha = int(0.6f * float(p.alpha) + 0.4f * (96.0f - Unit() * 32.0f * p.scale));
        p.y += p.vy;
        // Flecks lower than 50 px gain downward speed at half the rate.
        p.vy += p.y >= 50.0f / 64.0f ? 0.0005f : 0.001f;
        p.vy = std::max(p.vy, -0.008f);
    }
}

void Flare::Draw(brisvel::Transform t) {
    const SpriteFrame* f = sheet ? sheet->GetSpriteFrame("flare") : nullptr;
    if (!f || !f->record) return;
    // The flecks shift by 65% of the view's x translation, converted to metres.
    const float shift = 0.65f * t.translation.x / 64.0f;
    batch->Begin();
    for (const Particle& p : particles) {
        if (p.life < 0.0f || p.startLife <= 0.0f) continue;
        // The squared sine is 0 at birth and at death and 1 halfway, so each fleck fades in and
        // then out.
        float s = std::sin(kPi * Progress(p));
        TextureDraw::DrawOptions o;
        if (!Common::Render::SpriteOptions(&o, p.x + shift, p.y, f, t, TextureDraw::kFlipNone, 0.0f, -1, -1,
                                           0.5f * p.scale, 0.5f * p.scale,
                                           Pack(p.red, p.green, p.blue, int(float(p.alpha) * s * s))))
            continue;
        batch->Draw(&o);
    }
    batch->End();
}

}  // namespace Skelvanti
