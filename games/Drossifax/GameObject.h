// Every thing in an arena is a game object: a sprite with position, velocity, gravity,
// scale, colour, alpha, rotation and animation, owned by its room, which steps it and
// draws it by depth. Shape tests use the sprite's box or its per-pixel masks.
#pragma once

#include <vector>

#include "brisvel/kernel/Types.h"
#include "games/Drossifax/SpriteInfo.h"

namespace Drossifax {

class Room;

namespace Colors {
const brisvel::Color32 White = 0xFFFFFFFFu;
const brisvel::Color32 Green = 0xFF00FF00u;
const brisvel::Color32 Yellow = 0xFFFFFF00u;
const brisvel::Color32 Red = 0xFFFF0000u;
}

// What an object is, for collision queries (a mask matches any of its bits).
enum Kind : unsigned {
    kKindSolid = 0x1,
    kKindActor = 0x2,  // fighter or ball
    kKindFighter = 0x4,
    kKindBall = 0x8,
    kKindWater = 0x10,
    kKindThrowRect = 0x20,
    kKindBallThrowRect = 0x40,
    kKindAttackRect = 0x80,
    kKindPlayerBounds = 0x100,
    kKindEye = 0x200,
    kKindPart = 0x400,
    kKindSpawn = 0x800,
    kKindHitRect = 0x1000,
};

// Anything the room draws, larger depths first.
class Drawable {
public:
    virtual ~Drawable() = default;
    virtual void Draw() = 0;
    float depth = 0;
};

// A step counter with -1 idle: it fires on the step on which it goes from 1 to 0, then
// rests at 0 and turns idle on the next step without firing.
inline bool TickAlarm(int& counter) {
    if (counter < 0) return false;
    --counter;
    return counter == 0;
}

// A float timer follows the same rule once rounded up to a whole number of steps.
bool TickAlarm(float& counter);

class GameObject : public Drawable {
public:
    GameObject(Room* room, float x, float y);
    ~GameObject() override = default;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    void Draw() override;
    // The room calls UpdateAlarms and Process each step; Step is the subclasses' own.
    virtual void UpdateAlarms() {}
    virtual void Process();
    virtual void Step() {}
    virtual void AnimationEnd() {}

    void UpdateAnimations();
    // Assigning a different sprite restarts the animation; the same one keeps it.
    void SetSprite(const SpriteInfo* s);
    const SpriteInfo* GetSprite() const { return sprite; }

    GameObject* InstancePlace(float px, float py, int kindMask);
    GameObject* InstancePlace(float px, float py, GameObject* other);
    // Every other object of the mask that collides with this one, as a list in room order.
    std::vector<GameObject*> GetCollisions(int kindMask);

    bool CollisionTest(const GameObject* other) const;
    bool SpritePointIsSolid(int px, int py) const;
    bool IntersectsRect(float x1, float y1, float x2, float y2) const;
    bool IntersectsHLine(float x1, float x2, float y) const;
    bool IntersectsVLine(float y1, float y2, float x) const;
    bool IntersectsLine(float x1, float y1, float x2, float y2) const;
    static bool LineIntersectLine(float ax1, float ay1, float ax2, float ay2, float bx1, float by1, float bx2,
                                  float by2);

    unsigned kind = 0;
    brisvel::u8 active = 1;
    float x, y;
    float hspeed = 0, vspeed = 0, gravity = 0;
    Room* room;
    float xscale = 1, yscale = 1;
    brisvel::u8 visible = 1;
    brisvel::Color32 colour = Colors::White;
    float alpha = 1;
    float imageIndex = 0;
    float imageSpeed = 1;
    float angle = 0;

private:
    struct Box {
        float l, t, r, b;
    };
    // The bounding box in world pixels, ordered for negative scales when `order`.
    Box BoundingBox(bool order) const;
    int CurrentFrame() const;
    bool MaskBit(int frame, int col, int row) const;
    bool IntersectsLineAxis(float a1, float a2, float at, bool horizontal) const;

    const SpriteInfo* sprite = nullptr;
};

// An arena prop that starts and stops on timers.
class Part : public GameObject {
public:
    Part(Room* room, float x, float y);
    void Process() override;
    virtual void Start() {}
    virtual void Stop() {}
    // Whether the subclass gives Stop a body (the match stops only those).
    virtual bool HasStop() const { return false; }

    int startTimer = 0;
    int stopTimer = -1;
};

// Solid ground and walls.
class Solid : public GameObject {
public:
    Solid(Room* room, float x, float y) : GameObject(room, x, y) { kind = kKindSolid; }
};

}  // namespace Drossifax
