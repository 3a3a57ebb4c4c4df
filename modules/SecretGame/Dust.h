// Puffs of dust thrown up where a neck breaks: 256 particle slots, each living
// 0.35 s, stretched along their direction of travel while fast and young and
// fading out as they age. All live puffs are drawn in one batch.
#pragma once

#include <box2d/box2d.h>

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Transform.h"

class SpriteSheet;

namespace SecretGame {

class Dust {
public:
    enum { kSlots = 256 };

    struct Particle {
        float x = 0.0f, y = 0.0f;    // metres
        float vx = 0.0f, vy = 0.0f;  // metres per update
        float life = -1.0f;          // seconds left; free below 0
        float fullLife = -1.0f;
        float scale = 1.0f;
        brisvel::i32 red = 255, green = 255, blue = 255, alpha = 255;
        float angle = 0.0f;          // direction of travel, radians
    };

    // The sheet holds the "Puff" frame; it is not owned and may be null.
    explicit Dust(SpriteSheet* sheet);

    // A new puff at the position (metres) with a velocity in pixels per update.
    void AddParticle(b2Vec2 position, b2Vec2 velocity);
    void Update(float dt);
    void Draw(brisvel::Transform camera);

    const Particle& Get(int slot) const { return particles[slot]; }
    int LiveCount() const;

private:
    Particle particles[kSlots];
    SpriteSheet* sheet;
};

}  // namespace SecretGame
