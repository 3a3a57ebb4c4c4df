// The match's one fighter-effects object: it holds the particle system of the hit sparks
// and, lying behind every fighter, draws the fighters' swing trails.
#pragma once

#include "games/Drossifax/GameObject.h"
#include "games/Drossifax/Particles.h"

namespace Drossifax {

class PlayerFX : public GameObject {
public:
    PlayerFX(Room* room, float x, float y);
    // Frees the sparks and, when it is the match's instance, the match's reference to it.
    ~PlayerFX() override;
    void Process() override {}
    // While visible: the swing trail of each fighter of slots 0 to 3.
    void Draw() override;

    // Five sparks of the colour, flying within 30 degrees either side of the direction,
    // from random points of the rectangle (x1, y1) to (x2, y2).
    void DoHitSparx(float direction, brisvel::Color32 colour, float x1, float y1, float x2, float y2);

    Particles::ParticleSystem* sparks = nullptr;
    Particles::ParticleEmitter* emitter = nullptr;
    Particles::ParticleType* spark = nullptr;
};

}  // namespace Drossifax
