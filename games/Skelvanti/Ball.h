// The match ball: a heavy bouncy circle on a soft spring from a carrier that
// slides along a rail at the ball's spawn height, pulled towards the arena's
// centre by a cubic force. A ball that scored is frozen: it turns static and
// touches nothing.
#pragma once

#include <box2d/box2d.h>

#include <cmath>

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Transform.h"

class SpriteSheet;

namespace Skelvanti {

class Ball {
public:
    static const float _density, _restitution, _friction;

    Ball(float x, float y, b2World* world, SpriteSheet* ballSheet, SpriteSheet* glowSheet, float width);
    ~Ball();
    Ball(const Ball&) = delete;
    Ball& operator=(const Ball&) = delete;

    void CreateBody();
    void Update(float dt);
    void Draw(brisvel::Transform transform, bool faint);
    void Ghost();
    bool Frozen() const { return frozen; }
    b2Body* Body() const { return ball; }
    b2Body* Carrier() const { return carrier; }
    b2DistanceJoint* Spring() const { return spring; }

    // The spring's frequency in Hz and the centring force for a ball at x metres.
    float SpringFrequency(float x) const { return 64.0f * std::fabs(x) / width + 2.0f; }
    float CentringForce(float x) const;
    // The ball's tint at the given spin and faintness, packed 0xAARRGGBB.
    static brisvel::Color32 Tint(float spin, bool faint);
    // The width factor of a new ball while it appears, by its spin: 0 at
    // first, swinging out to about 1.37 at 0.13 s and settling at 1.
    static float PopIn(float spin);
    // The width in metres of the "Ball" quad as the last Draw placed it.
    float DrawnWidth() const { return drawnWidth; }

private:
    b2Body* ball = nullptr;
    b2Body* carrier = nullptr;
    b2DistanceJoint* spring = nullptr;
    b2World* world;
    float spawnHeight;
    SpriteSheet* ballSheet;
    SpriteSheet* glowSheet;
    float spin = 0.0f, appear = 0.0f;
    float width;
    float drawnWidth = 0.0f;
    bool frozen = false;
};

}  // namespace Skelvanti
