/*
 * A fixed pool of dust particles. AddParticle takes the slot with the least life left. Update
 * ages, moves and damps every slot. Draw batches the live ones as "Puff" sprites through the
 * camera transform, each rotated to its heading and stretched by its speed.
 */
#include "modules/SecretGame/Dust.h"

#include <algorithm>
#include <cmath>

#include "BatchDraw.h"
#include "SpriteSheet.h"
#include "modules/SecretGame/Assets.h"

namespace SecretGame {

Dust::Dust(SpriteSheet* sheet_) : sheet(sheet_) {}

void Dust::AddParticle(b2Vec2 position, b2Vec2 velocity) {
    // The slot with the least life left, by whole seconds: free slots (negative
    // life) win over live ones, and among equals the first scanned stays.
    int chosen = 0;
    // Suppose lives are 0.3, -0.2 and -1.0. The first two truncate to 0, slot 1 wins over slot 0,
    // and slot 2 then wins with -1, so slot 2 is chosen.
    int least = int(particles[0].life);
    for (int i = 1; i < kSlots; ++i) {
        if (float(least) > particles[i].life) {
            chosen = i;
            least = int(particles[i].life);
        }
    }
    Particle& p = particles[chosen];
    p.x = position.x;
    p.y = position.y;
    // The velocity given in pixels is stored in metres per update.
    p.vx = velocity.x / Assets::ratio;
    p.vy = velocity.y / Assets::ratio;
    p.life = p.fullLife = 0.35f;
    p.scale = 0.1f;
    p.red = 128;
    p.green = 255;
    p.blue = 255;
    p.alpha = 128;
    p.angle = 0.0f;
}

void Dust::Update(float dt) {
    for (Particle& p : particles) {
        // Free slots keep counting down too. Draw and LiveCount ignore any slot below 0.
        p.life -= dt;
        // Position moves by a whole velocity each update, whatever dt is. The velocity loses 5%
        // each update.
        p.x += p.vx;
        p.y += p.vy;
        p.vx *= 0.95f;
        p.vy *= 0.95f;
        p.angle = std::atan2(p.vy, p.vx);
        // Alpha falls in a straight line from 128 at birth to 0 at death, so a puff with 0.175 s
        // of 0.35 left has alpha 64.
        p.alpha = p.fullLife != 0.0f ? int(128.0f - (1.0f - p.life / p.fullLife) * 128.0f) : 0;
    }
}

int Dust::LiveCount() const {
    int n = 0;
    for (const Particle& p : particles)
        if (p.life >= 0.0f) ++n;
    return n;
}

void Dust::Draw(brisvel::Transform camera) {
    const SpriteFrame* frame = sheet ? sheet->GetSpriteFrame("Puff") : nullptr;
    if (!frame || !frame->record) return;
    const SpriteRecord* r = frame->record;
    BatchDraw batch(kSlots);
    batch.Begin();
    for (const Particle& p : particles) {
        if (p.life < 0.0f) continue;
        float speed = std::sqrt(p.vx * p.vx + p.vy * p.vy);
        // The stretch is the speed in pixels per update times the share of life left, but at least
        // 1. A puff moving 12.8 pixels per update is 12.8 times longer at birth and 6.4 times at
        // half life.
        float stretch = std::max(1.0f, speed * Assets::ratio * p.life / p.fullLife);
        float w = float(r->width) / Assets::ratio * p.scale * stretch;
        float h = float(r->height) / Assets::ratio * p.scale;
        brisvel::Vector3 corner;
        // The 32-pixel offset matches the 32-pixel pivot, so each puff turns about its own centre.
        camera.transform(&corner, brisvel::Vector3(p.x - 32.0f / Assets::ratio, p.y - 32.0f / Assets::ratio, 0.0f));
        TextureDraw::DrawOptions o = TextureDraw::FrameOptions(frame);
        o.destX = corner.x;
        o.destY = corner.y;
        o.destWidth = w * camera.scale.x;
        o.destHeight = h * camera.scale.y;
        o.depth = 0.5f;
        o.flip = TextureDraw::kFlipNone;
        // The colour is packed as alpha, red, green, blue from the high byte down. A negative
        // alpha is clamped to 0.
        o.color = (brisvel::Color32(std::clamp(p.alpha, 0, 255)) << 24) | (brisvel::Color32(p.red) << 16) |
                  (brisvel::Color32(p.green) << 8) | brisvel::Color32(p.blue);
        o.rotation = p.angle;
        o.pivotX = 32.0f;
        o.pivotY = 32.0f;
        batch.Draw(&o);
    }
    batch.End();
}

}  // namespace SecretGame
