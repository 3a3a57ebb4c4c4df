/*
 * Builds the static Box2D bodies of five arenas from sizes in pixels, turned into metres by
 * Assets::ratio. Each level's CreateBody places ground made of boxes and convex polygons, walls,
 * and sensor deleter bodies at the sides and at large y. Presets fix the friction, density, sensor
 * state and collision filter of each piece. Arena numbers outside 2 to 5 fall back to arena 1.
 */
#include "games/Skelvanti/Levels.h"

#include <box2d/box2d.h>

#include <initializer_list>

#include "games/Skelvanti/Assets.h"

namespace Skelvanti {

namespace {

using namespace Assets;

struct Preset {
    float friction, density;
    bool sensor;
    uint16 category, mask;
};

// Walls collide with every category.
const Preset kWallPreset = {0.5f, 1.0f, false, 0x0001, 0xFFFF};
// Deleter sensors skip categories 0x0001, 0x0080 and 0x0100; the last is the ball's carrier and
// anchor. They keep the ball's 0x0020.
const Preset kDeleterPreset = {0.5f, 1.0f, true, 0x0001, 0xFE7E};
// The sea sensor reports only categories 0x0002, 0x0004 and 0x0080.
const Preset kSeaPreset = {0.5f, 1.0f, true, 0x0001, 0x0086};

Preset Ground(float friction) { return {friction, 5.0f, false, 0x0001, 0xFFFF}; }
// Mask 0x0020 lets these walls stop only fixtures of that category, such as the ball.
Preset InnerWall(const Preset& base) { return {base.friction, base.density, false, 0x0001, 0x0020}; }

b2Body* Body(b2World* world, float x, float y, const int32_t& tag) {
    b2BodyDef bd;
    bd.type = b2_staticBody;
    bd.position.Set(x / ratio, y / ratio);
    bd.userData.pointer = TagData(tag);
    b2Body* body = world->CreateBody(&bd);
    body->SetType(b2_staticBody);
    return body;
}

// One fixture; with the ground flag F the filter mask becomes 0xFFFE afterwards.
void Fixture(b2Body* body, const b2Shape& shape, const Preset& p, bool f = false) {
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.friction = p.friction;
    // Every level fixture has zero restitution. Box2D takes the larger restitution of a pair, so
    // the ball's 0.9 decides its bounce.
    fd.restitution = 0.0f;
    fd.density = p.density;
    fd.isSensor = p.sensor;
    fd.filter.categoryBits = p.category;
    fd.filter.maskBits = p.mask;
    fd.filter.groupIndex = 0;
    b2Fixture* fixture = body->CreateFixture(&fd);
    // The flag replaces the mask with 0xFFFE, clearing bit 0x0001 so the piece ignores the level's
    // other category-0x0001 fixtures.
    if (f) {
        b2Filter filter;
        filter.categoryBits = 0x0001;
        filter.maskBits = 0xFFFE;
        filter.groupIndex = 0;
        fixture->SetFilterData(filter);
    }
}

void Box(b2Body* body, float w, float h, float cx, float cy, const Preset& p, bool f = false) {
    b2PolygonShape shape;
    // w and h are full sizes, halved for SetAsBox; (cx, cy) is the centre relative to the body.
    shape.SetAsBox(w / 2.0f / ratio, h / 2.0f / ratio, b2Vec2(cx / ratio, cy / ratio), 0.0f);
    Fixture(body, shape, p, f);
}

void Box(b2Body* body, float w, float h, const Preset& p) {
    b2PolygonShape shape;
    shape.SetAsBox(w / 2.0f / ratio, h / 2.0f / ratio);
    Fixture(body, shape, p);
}

void Poly(b2Body* body, std::initializer_list<float> xy, const Preset& p, bool f = true) {
    b2Vec2 v[b2_maxPolygonVertices];
    int n = 0;
    // Values are read as x, y pairs, and any past b2_maxPolygonVertices points are dropped. Unlike
    // Box, Poly sets the ground flag unless told not to.
    for (auto it = xy.begin(); it != xy.end() && n < b2_maxPolygonVertices; it += 2) {
        v[n++].Set(*it / ratio, *(it + 1) / ratio);
    }
    b2PolygonShape shape;
    shape.Set(v, n);
    Fixture(body, shape, p, f);
}

// A mirrored pair of bodies with one box each.
void Pair(b2World* world, float x1, float x2, float y, const int32_t& tag, float w, float h, const Preset& p) {
    // Both bodies get the same tag, size and preset; only x differs.
    Box(Body(world, x1, y, tag), w, h, p);
    Box(Body(world, x2, y, tag), w, h, p);
}

const LevelParameters kParameters[5] = {
    {50, -612, 2606, -394, 2800, 0.8f, 400},  {80, -782, 2600, -394, 3520, 0.8f, 800},
    {55, -652, 2294, -364, 2930, 0.68f, 800}, {150, -512, 3600, -421, 4652, 0.82f, 1000},
    {70, -652, 2600, -394, 2926, 0.68f, 400},
};

}  // namespace

// Example: 3 stays 3, while 0, 6 or -1 all become 1.
int ArenaNumber(int n) { return (n >= 2 && n <= 5) ? n : 1; }

const LevelParameters& ArenaParameters(int n) { return kParameters[ArenaNumber(n) - 1]; }

// Each call allocates a new level with new, placed at (0, 0).
Level* MakeLevel(int n, b2World* world) {
    switch (ArenaNumber(n)) {
        case 2: return new Level2(0, 0, world);
        case 3: return new Level3(0, 0, world);
        case 4: return new Level4(0, 0, world);
        case 5: return new Level5(0, 0, world);
        default: return new Level1(0, 0, world);
    }
}

void Level1::CreateBody(float x, float y) {
    const Preset g = Ground(1.2f);
    // The body's origin is offset 128 px in y, half the 256 px height of its main box.
    b2Body* ground = Body(world, x, y + 128, BODY_GROUND);
    Box(ground, 1876, 256, 0, 0, g, true);
    Box(ground, 788, 256, -1440, 96, g, true);
    Box(ground, 788, 256, 1440, 96, g, true);
    Poly(ground, {-938, 128, -1034, -38, -950, -122, -938, -128}, g);
    Poly(ground, {-1034, -38, -938, 128, -1046, 128, -1046, -32}, g);
    Poly(ground, {950, -122, 1034, -38, 938, 128, 938, -128}, g);
    Poly(ground, {1046, 128, 938, 128, 1034, -38, 1046, -32}, g);
    // A second, untagged body copies the ground outline, shifted 16 px in y with slightly changed
    // edges.
    b2Body* second = Body(world, x, y + 128, BODY_NONE);
    Box(second, 1876, 256, 0, 16, g, true);
    Box(second, 788, 256, -1432, 112, g, true);
    Box(second, 788, 256, 1432, 112, g, true);
    Poly(second, {-938, -112, -938, 144, -1040, 144, -1040, -16}, g);
    Poly(second, {1040, 144, 938, 144, 938, -112, 1040, -16}, g);
    Pair(world, -1812, 1812, -138, BODY_WALL, 1024, 720, kWallPreset);
    Pair(world, -1812, 1812, -480, BODY_GROUND, 1024, 64, kWallPreset);
    // Tall deleter sensors 2168 px out on each side, and a 6000 px wide one at y 900.
    Pair(world, 2168, -2168, 0, BODY_DELETER, 1024, 4000, kDeleterPreset);
    Box(Body(world, 0, 900, BODY_DELETER), 6000, 512, kDeleterPreset);
}

void Level2::CreateBody(float x, float y) {
    const Preset g = Ground(1.2f);
    b2Body* ground = Body(world, x, y + 128, BODY_GROUND);
    Box(ground, 1024, 256, 0, 72, g, true);
    Box(ground, 32, 32, 1584, -144, g);
    Box(ground, 32, 32, -1584, -144, g);
    Poly(ground, {-512, -56, -512, 128, -2504, 128, -2504, -128, -704, -128}, g);
    Poly(ground, {512, 128, 512, -56, 704, -128, 2504, -128, 2504, 128}, g);
    b2Body* second = Body(world, x, y + 128, BODY_NONE);
    Box(second, 1088, 256, 0, 88, g, true);
    Poly(second, {-544, -40, -544, 144, -2536, 144, -2536, -112, -736, -112}, g);
    Poly(second, {544, 144, 544, -40, 736, -112, 2536, -112, 2536, 144}, g);
    Pair(world, -2112, 2112, -238, BODY_WALL, 1024, 720, kWallPreset);
    Pair(world, -2112, 2112, -580, BODY_GROUND, 1024, 64, kWallPreset);
    // Narrow inner walls with InnerWall's mask, which only the ball's category meets.
    Pair(world, 1364, -1364, -380, BODY_WALL, 128, 1024, InnerWall(kWallPreset));
    Pair(world, 2528, -2528, 0, BODY_DELETER, 1024, 4000, kDeleterPreset);
    Box(Body(world, 0, 900, BODY_DELETER), 6000, 512, kDeleterPreset);
}

void Level3::CreateBody(float x, float y) {
    const Preset g = Ground(1.2f);
    b2Body* ground = Body(world, x, y + 90, BODY_GROUND);
    Box(ground, 1824, 180, 0, 700, g, true);
    Box(ground, 992, 180, -896, 0, g, true);
    Box(ground, 992, 180, 896, 0, g, true);
    Poly(ground, {-376, -58, -376, 90, -500, 90, -500, -90, -400, -90}, g);
    Poly(ground, {500, 90, 376, 90, 376, -58, 400, -90, 500, -90}, g);
    // This untagged body gets no fixtures.
    Body(world, x, y + 90, BODY_NONE);
    // A separate centre ground piece whose mask 0xFF26 meets the ball's 0x0020 but not 0x0001,
    // 0x0008, 0x0010, 0x0040 or 0x0080.
    Box(Body(world, 0, 90, BODY_GROUND), 800, 180, Preset{1.2f, 5.0f, false, 0x0001, 0xFF26});
    Pair(world, -1812, 1812, -130, BODY_WALL, 1024, 720, kWallPreset);
    Pair(world, -1812, 1812, -472, BODY_GROUND, 1024, 64, kWallPreset);
    Pair(world, 1212, -1212, -340, BODY_WALL, 128, 1024, InnerWall(kWallPreset));
    Pair(world, 2233, -2233, 0, BODY_DELETER, 1024, 4000, kDeleterPreset);
    Box(Body(world, 0, 1200, BODY_DELETER), 6000, 512, kDeleterPreset);
    Box(Body(world, 0, 346, BODY_SEA), 1984, 180, kSeaPreset);
}

void Level4::CreateBody(float x, float y) {
    const Preset g = Ground(0.9f);
    Box(Body(world, x, y + 128, BODY_GROUND), 7252, 256, 0, 0, g, true);
    Body(world, x, y + 128, BODY_NONE);
    // The inner walls here take the ground preset's 0.9 friction and density 5 instead of the
    // wall's.
    Pair(world, 1862, -1862, -410, BODY_WALL, 128, 1024, InnerWall(g));
    Pair(world, -3726, 3726, -130, BODY_WALL, 1024, 720, kWallPreset);
    Box(Body(world, 0, 900, BODY_DELETER), 6000, 512, kDeleterPreset);
}

void Level5::CreateBody(float x, float y) {
    // The lowest ground friction of the five arenas.
    const Preset g = Ground(0.6f);
    b2Body* ground = Body(world, x, y + 128, BODY_GROUND);
    Box(ground, 1818, 256, 0, 0, g, true);
    Poly(ground, {909, -128, 921, -114, 921, 128, 850, 128, 850, -128}, g);
    Poly(ground, {-909, -128, -850, -128, -850, 128, -921, 128, -921, -114}, g);
    // An untagged box 16 px further in y and 32 px narrower than the ground box, created without
    // the ground flag.
    Box(Body(world, x, y + 144, BODY_NONE), 1786, 256, 0, 0, g);
    // The side walls here are 1440 px tall, twice those of the other arenas.
    Pair(world, -1792, 1792, 230, BODY_WALL, 1024, 1440, kWallPreset);
    Pair(world, -1792, 1792, -472, BODY_GROUND, 1024, 64, kWallPreset);
    Pair(world, 2231, -2231, 0, BODY_DELETER, 1024, 4000, kDeleterPreset);
    Box(Body(world, 0, 900, BODY_DELETER), 6000, 512, kDeleterPreset);
}

}  // namespace Skelvanti
