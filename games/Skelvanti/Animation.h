// Frame animation over constant tables of frame numbers, the goal target at
// each end of the arena and the shock-wave ring drawn where a hit lands.
#pragma once

#include <box2d/box2d.h>

#include <memory>

#include "brisvel/math/Transform.h"

class SpriteSheet;

namespace Skelvanti {

struct AnimationData {
    int frames[32];
    int count;  // at least 1
    float fps;
    bool loop;
};

extern const AnimationData nullAnimation, scoreArrow1idle, scoreArrow1, scoreArrow2idle, scoreArrow2, gullIdle,
    gullTurn;

class Animation {
public:
    void Play(const AnimationData* table);
    void Play(const AnimationData* table, bool restart);
    void Update(float dt);
    bool IsPlaying() const { return playing; }
    void SetRate(float r) { rate = r; }
    // The current frame number; at the end of a table that does not loop it
    // also stops the animation.
    int GetFrame();
    bool IsFinished() const { return position >= 1.0f; }
    const AnimationData* GetData() const { return data; }
    void SetPosition(float p);
    float GetPosition() const { return position; }

private:
    const AnimationData* data = &nullAnimation;
    float position = 0.0f;
    float rate = 1.0f;
    bool playing = false;
};

class Target {
public:
    static const AnimationData animWait, animHit;

    Target(float x, float y, bool flipped);
    ~Target();
    void Update(float dt);
    void Draw(brisvel::Transform transform);
    void GoalScored();

    float X() const { return x; }
    float Y() const { return y; }
    Animation& GetAnimation() { return animation; }

private:
    float x, y;
    bool flipped;
    Animation animation;
    std::unique_ptr<SpriteSheet> sheet;
};

class ShockWave {
public:
    static const AnimationData stoppedAnimData, animData;

    explicit ShockWave(SpriteSheet* sheet);
    ~ShockWave();
    void Trigger(b2Vec2 at, b2Vec2 from);
    void Update(float dt);
    void Draw(brisvel::Transform transform, bool front);

    bool Active() const { return active; }
    b2Vec2 Position() const { return b2Vec2(x, y); }
    float Angle() const { return angle; }
    Animation& GetAnimation() { return animation; }

private:
    SpriteSheet* sheet;
    Animation animation;
    float x = 0.0f, y = 0.0f;
    bool active = false;
    float angle = 0.0f;
};

// The unit vector of d, or d itself when it is too short to normalise.
b2Vec2 UnitOrSame(b2Vec2 d);

}  // namespace Skelvanti
