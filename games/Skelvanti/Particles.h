// The match's particle pools: dust puffs, sparks, the glowing flecks of the
// second arena and the water drops of the sea arena. Each is a fixed array;
// a new particle takes the slot with the least life left, so a full pool
// recycles its weakest particle and nothing is allocated after construction.
#pragma once

#include <box2d/box2d.h>

#include <memory>

#include "brisvel/math/Transform.h"

class SpriteSheet;
class BatchDraw;

namespace Skelvanti {

// The slot a new particle takes among count slots whose lives lifeOf(i)
// gives: the lowest life, compared as whole seconds (truncated), the
// earliest slot on ties; slot 0 when all are dead alike.
template <class LifeOf>
int ChooseSlot(int count, LifeOf lifeOf) {
    int chosen = 0;
    int lowest = int(lifeOf(0));
    for (int i = 1; i < count; ++i) {
        float life = lifeOf(i);
        if (float(lowest) > life) {
            chosen = i;
            lowest = int(life);
        }
    }
    return chosen;
}

struct Particle {
    float x, y, vx, vy, life, startLife;
    float scale, angle;
    int red, green, blue, alpha;
};

class Droplet {
public:
    enum { kCount = 128 };
    Droplet(SpriteSheet* first, SpriteSheet* second);
    void AddParticle(b2Vec2 position, float size, b2Vec2 velocity);
    void Update(float dt);
    void Draw(brisvel::Transform t);
    const Particle& Get(int i) const { return particles[i]; }
    int Live() const;

private:
    SpriteSheet *first, *second;
    Particle particles[kCount];
};

class Dust {
public:
    enum { kCount = 256 };
    explicit Dust(SpriteSheet* sheet);
    // direct: the velocity is the puff's own (pixels per frame); otherwise
    // the puff rises and drifts from a spot near the position.
    void AddParticle(b2Vec2 position, b2Vec2 velocity, bool direct);
    void Update(float dt);
    // Stops further puffs and runs a step with the alpha shrinking.
    void Fade();
    void Draw(brisvel::Transform t);
    int Added() const { return added; }
    bool Enabled() const { return enabled; }
    const Particle& Get(int i) const { return particles[i]; }
    int Live() const;

private:
    SpriteSheet* sheet;
    bool enabled = true;
    int added = 0;
    Particle particles[kCount];
};

class Sparks {
public:
    enum { kCount = 256 };
    explicit Sparks(SpriteSheet* sheet);
    ~Sparks();
    void AddParticle(b2Vec2 position, float direction, int count);
    void Update(float dt);
    void Fade();
    void Draw(brisvel::Transform t);
    int Added() const { return added; }
    bool Enabled() const { return enabled; }
    const Particle& Get(int i) const { return particles[i]; }
    int Live() const;

private:
    SpriteSheet* sheet;
    bool enabled = true;
    int added = 0;
    Particle particles[kCount];
    std::unique_ptr<BatchDraw> batch;
};

class Flare {
public:
    enum { kCount = 1024 };
    explicit Flare(SpriteSheet* sheet);
    ~Flare();
    void AddParticle(b2Vec2 position, float size, b2Vec2 velocity);
    void Update(float dt);
    void Draw(brisvel::Transform t);
    const Particle& Get(int i) const { return particles[i]; }
    int Live() const;

private:
    SpriteSheet* sheet;
    Particle particles[kCount];
    std::unique_ptr<BatchDraw> batch;
};

}  // namespace Skelvanti
