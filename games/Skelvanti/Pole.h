// A player's staff: ten Box2D bodies welded in a row (index 0 at the handle),
// optionally ending in a hammer head, drawn as one smooth textured band.
#pragma once

#include <box2d/box2d.h>

#include "TextureDraw.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Transform.h"

class SpriteSheet;

namespace Skelvanti {

class Pole {
public:
    static const float _density, _friction, _restitution, _poleWidth;
    enum { kSegments = 10 };

    Pole(float x, float y, b2World* world, int team, int ownerIndex, float angle, SpriteSheet* sheet, bool hammer,
         float length, bool shared, bool shortPole);
    ~Pole();
    Pole(const Pole&) = delete;
    Pole& operator=(const Pole&) = delete;

    // Segment i; an index outside 0 to 9 stops the program.
    b2Body* Segment(int i) const;
    int NumSegments() const { return kSegments; }
    b2Body* Hammer() const { return hammerBody; }
    // With true the pole drops out of play: it touches only the arena.
    void Detach(bool detach);
    void Draw(brisvel::Transform transform, brisvel::Color32 tint, TextureDraw::Flip flip);

    int OwnerIndex() const { return ownerIndex; }
    int Team() const { return team; }
    float Length() const { return length; }
    bool IsShared() const { return shared; }
    // The frame the pole is drawn with.
    const char* FrameName(char* buffer, int size) const;
    // The Catmull-Rom point halfway between p1 and p2.
    static b2Vec2 _PointOnCurve(b2Vec2 p0, b2Vec2 p1, b2Vec2 p2, b2Vec2 p3);
    // The segment filter of a team: category and mask of an end or middle segment.
    static b2Filter SegmentFilter(int team, bool end);

    // Where the pole's player indices live: the owner's and its partner's.
    const int32_t* OwnerTag() const { return &ownerTag; }

private:
    bool hammer, shared, shortPole;
    float length;
    b2Body* segments[kSegments] = {};
    SpriteSheet* sheet;
    b2Body* hammerBody = nullptr;
    int team, ownerIndex;
    b2World* world;
    int32_t ownerTag;
};

}  // namespace Skelvanti
