// Drossifax's object framework on its own: the generated sprite tables, shape tests on
// small hand-made sprite records, objects and rooms, and particles.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "DrxSprites.h"
#include "brisvel/util/Random.h"
#include "games/Drossifax/GameObject.h"
#include "games/Drossifax/Particles.h"
#include "games/Drossifax/Room.h"
#include "TestSprites.h"

using namespace Drossifax;
using testsprites::MaskSprite;

namespace {

// ---------------------------------------------------------------- generated tables

bool Bit(const SpriteInfo& s, int frame, int col, int row) {
    unsigned i = unsigned(row * s.width + col);
    return (s.masks[frame][i / 8] >> (i % 8)) & 1u;
}

TEST(SpriteTables, RecordsAreConsistent) {
    ASSERT_GT(Sprites::SpriteInfoCount, 0);
    std::set<const SpriteInfo*> seen;
    for (int n = 0; n < Sprites::SpriteInfoCount; ++n) {
        const SpriteInfo& s = *Sprites::SpriteInfoEntries[n];
        EXPECT_TRUE(seen.insert(&s).second);
        ASSERT_GE(s.frameCount, 1);
        ASSERT_LE(s.frameCount, kMaxSpriteFrames);
        std::string base = s.frameNames[0];
        base = base.substr(0, base.rfind('_'));
        for (int k = 0; k < kMaxSpriteFrames; ++k) {
            if (k < s.frameCount) {
                ASSERT_NE(s.frameNames[k], nullptr) << base;
                EXPECT_EQ(std::string(s.frameNames[k]), base + "_" + std::to_string(k));
                EXPECT_EQ(s.masks[k] != nullptr, s.precise == 1u) << base << " " << k;
            } else {
                EXPECT_EQ(s.frameNames[k], nullptr) << base;
                EXPECT_EQ(s.masks[k], nullptr) << base;
            }
        }
        // A precise sprite's box is tight around its solid pixels.
        if (s.precise && s.bboxRight >= s.bboxLeft) {
            int l = s.width, t = s.height, r = -1, b = -1;
            for (int k = 0; k < s.frameCount; ++k)
                for (int row = 0; row < s.height; ++row)
                    for (int col = 0; col < s.width; ++col)
                        if (Bit(s, k, col, row)) {
                            l = std::min(l, col), t = std::min(t, row), r = std::max(r, col), b = std::max(b, row);
                        }
            if (r >= 0) {
                EXPECT_EQ(s.bboxLeft, l) << base;
                EXPECT_EQ(s.bboxTop, t) << base;
                EXPECT_EQ(s.bboxRight, r) << base;
                EXPECT_EQ(s.bboxBottom, b) << base;
            }
        }
        EXPECT_GE(s.bboxLeft, 0);
        EXPECT_LT(s.bboxRight, s.width);
        EXPECT_LT(s.bboxBottom, s.height);
    }
}

TEST(SpriteTables, TheSpineSpritesExist) {
    struct Case {
        const SpriteInfo* s;
        int minFrames;
    } cases[] = {{&Sprites::sNone, 1},        {&Sprites::sDust, 1},      {&Sprites::sBlock1x1, 1},
                 {&Sprites::sGoalNew, 10},    {&Sprites::sOutofBounds, 13}, {&Sprites::sExplosion, 13},
                 {&Sprites::sClashHeavy, 1},  {&Sprites::sWaterTop, 1}};
    for (const Case& c : cases) EXPECT_GE(c.s->frameCount, c.minFrames) << c.s->frameNames[0];
    // sNone: one empty precise frame.
    EXPECT_EQ(Sprites::sNone.frameCount, 1);
    EXPECT_EQ(Sprites::sNone.precise, 1u);
    EXPECT_EQ(Sprites::sNone.masks[0][0], 0);
}

// The figures the display draws large, on the intro cards and the tally, stand on their
// origin and keep room below it: the dark outline under the feet is painted below the
// origin, and no frame paints its last row (where a leg would be cut flat).
TEST(SpriteTables, TheDisplaysLargeFiguresKeepRoomBelowTheirFeet) {
    const SpriteInfo* const figures[] = {
        &Sprites::sMonkTallyLose, &Sprites::sSariTallyLose, &Sprites::sPopoTallyLose, &Sprites::sMonkCardTaunt,
        &Sprites::sSariTaunt2,    &Sprites::sPopoTaunt2,    &Sprites::sMonkTallyWin,  &Sprites::sSariTallyWin,
        &Sprites::sPopoTallyWin,  &Sprites::sMonkWinStartup, &Sprites::sSariWinStartup};
    for (const SpriteInfo* s : figures) {
        const std::string name = s->frameNames[0];
        ASSERT_GE(s->bboxBottom, s->bboxTop) << name << " paints something";
        EXPECT_LT(s->bboxBottom, s->height - 1) << name << " paints its frame's last row";
        EXPECT_GT(s->bboxBottom, s->originY) << name << ": the outline under the feet lies below the origin";
    }
}

// ---------------------------------------------------------------- hand-made sprites

struct Obj : GameObject {
    Obj(Room* r, float x, float y, const SpriteInfo* s = nullptr) : GameObject(r, x, y) { SetSprite(s); }
};

TEST(Shapes, CollisionTestCases) {
    MaskSprite leftHalf("##..##..##..##..", true), rightHalf("..##..##..##..##", true);
    MaskSprite full("################", false);
    struct Case {
        const char* what;
        const SpriteInfo *a, *b;
        float ax, ay, axs, bx, by, bxs, bys;
        bool hit;
    } cases[] = {
        // Boxes overlap, solid pixels do not.
        {"disjoint solids", &leftHalf.info, &rightHalf.info, 0, 0, 1, 0, 0, 1, 1, false},
        {"solids meet", &leftHalf.info, &leftHalf.info, 0, 0, 1, 1, 0, 1, 1, true},
        // Mirrored about its origin: column c lies at x = -c, so against a box over
        // [-6, -2) only the right half's column 3 is met.
        {"mirrored left half", &leftHalf.info, &full.info, 0, 0, -1, -6, 0, 1, 1, false},
        {"mirrored right half", &rightHalf.info, &full.info, 0, 0, -1, -6, 0, 1, 1, true},
        // Boxes: this left edge on the other's right edge collides, the other way not.
        {"left on right", &full.info, &full.info, 4, 0, 1, 0, 0, 1, 1, true},
        {"right on left", &full.info, &full.info, 0, 0, 1, 4, 0, 1, 1, false},
        // Scale 0.5: every pixel of the overlap is sampled (step 1); the other's shrunk
        // solid half lies in [0, 1) and meets pixel 0.
        {"half scale", &leftHalf.info, &rightHalf.info, 0, 0, 1, -1, 0, 0.5f, 0.5f, true},
        {"no frames", &full.info, nullptr, 0, 0, 1, 0, 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        Obj a(nullptr, c.ax, c.ay, c.a), b(nullptr, c.bx, c.by, c.b);
        a.xscale = c.axs;
        b.xscale = c.bxs;
        b.yscale = c.bys;
        EXPECT_EQ(a.CollisionTest(&b), c.hit) << c.what;
    }
}

TEST(Shapes, PointsLinesAndRects) {
    MaskSprite s("#...............", true, 2);
    Obj o(nullptr, 10, 20, &s.info);
    EXPECT_TRUE(o.SpritePointIsSolid(10, 20));
    EXPECT_FALSE(o.SpritePointIsSolid(11, 20));
    EXPECT_FALSE(o.SpritePointIsSolid(9, 20));   // outside the frame
    EXPECT_FALSE(o.SpritePointIsSolid(10, 24));  // below it
    // A frame index beyond either end is clamped into the frames.
    o.imageIndex = -3;
    EXPECT_TRUE(o.SpritePointIsSolid(10, 20));
    o.imageIndex = 9;
    EXPECT_TRUE(o.SpritePointIsSolid(10, 20));
    o.imageIndex = 0;
    // Shrunk away to nothing, or without frames: nothing is solid.
    o.xscale = 0;
    EXPECT_FALSE(o.SpritePointIsSolid(10, 20));
    o.xscale = 1;
    s.info.frameCount = 0;
    EXPECT_FALSE(o.SpritePointIsSolid(10, 20));
    s.info.frameCount = 2;

    MaskSprite box("................", false);
    Obj b(nullptr, 0, 0, &box.info);
    EXPECT_TRUE(b.IntersectsRect(4, 4, 10, 10));  // edges touch
    EXPECT_FALSE(b.IntersectsRect(5, 0, 10, 3));
    EXPECT_TRUE(b.IntersectsHLine(-5, 2, 1));
    EXPECT_FALSE(b.IntersectsHLine(-5, 2, 4));  // the row below the box
    EXPECT_TRUE(b.IntersectsVLine(-5, 2, 3));
    EXPECT_TRUE(b.IntersectsLine(1, 1, 2, 2));     // inside
    EXPECT_TRUE(b.IntersectsLine(-5, 2, 10, 2));   // crosses
    EXPECT_FALSE(b.IntersectsLine(-5, 9, 10, 9));  // passes below
    EXPECT_FALSE(o.IntersectsLine(9, 19, 12, 22));  // precise sprites never meet lines
    EXPECT_FALSE(GameObject::LineIntersectLine(0, 0, 1, 0, 0, 1, 1, 1));  // parallel
    EXPECT_TRUE(GameObject::LineIntersectLine(0, 0, 2, 2, 0, 2, 2, 0));
    // A precise sprite's rectangle and line tests read its mask.
    EXPECT_TRUE(o.IntersectsRect(8, 18, 11, 21));
    EXPECT_FALSE(o.IntersectsRect(11, 21, 13, 23));
    EXPECT_TRUE(o.IntersectsHLine(8, 13, 20));
    EXPECT_FALSE(o.IntersectsHLine(8, 13, 21));
    // Mirrored, a rectangle over its mirrored pixel (column 1 at x 9) meets it.
    MaskSprite second(".#..............", true);
    Obj m(nullptr, 10, 20, &second.info);
    m.xscale = -1;
    EXPECT_TRUE(m.IntersectsRect(8, 18, 10, 21));
    EXPECT_FALSE(m.IntersectsRect(6, 18, 8, 21));
}

// ---------------------------------------------------------------- objects and rooms

struct Recorder : GameObject {
    Recorder(Room* r, float x, float y, std::vector<int>* log, int id) : GameObject(r, x, y), log(log), id(id) {}
    void Draw() override { log->push_back(id); }
    void AnimationEnd() override { ++ends; }
    void Process() override {
        GameObject::Process();
        ++processed;
        if (spawn) {
            child = new Recorder(room, 0, 0, log, 99);
            if (removeChild) room->RemoveObject(child);
            spawn = false;
        }
    }
    std::vector<int>* log;
    int id, ends = 0, processed = 0;
    bool spawn = false, removeChild = false;
    Recorder* child = nullptr;
    Recorder* removeOnDelete = nullptr;  // a box this object owns
    static int alive;
    ~Recorder() override {
        --alive;
        if (removeOnDelete) room->RemoveObject(removeOnDelete);
    }
};
int Recorder::alive = 0;

Recorder* Make(Room& room, std::vector<int>* log, int id, float depth = 0) {
    ++Recorder::alive;
    Recorder* r = new Recorder(&room, 0, 0, log, id);
    r->depth = depth;
    return r;
}

TEST(Objects, MotionAnimationAndAlarms) {
    Room room;
    std::vector<int> log;
    Recorder* o = Make(room, &log, 1);
    o->gravity = 1;
    room.Process();
    EXPECT_FLOAT_EQ(o->y, 1);
    room.Process();
    EXPECT_FLOAT_EQ(o->y, 3);

    MaskSprite four("................", false, 2);
    four.info.frameCount = 4;
    struct Case {
        float index, speed, after;
        int ends;
    } cases[] = {{3.5f, 1, 0.5f, 1}, {0.5f, -1, 3.5f, 1}, {1, 1, 2, 0}, {0, 9, 5, 1}};
    for (const Case& c : cases) {
        o->SetSprite(&four.info);
        o->imageIndex = c.index;
        o->imageSpeed = c.speed;
        o->ends = 0;
        o->UpdateAnimations();
        EXPECT_FLOAT_EQ(o->imageIndex, c.after) << c.index << " " << c.speed;
        EXPECT_EQ(o->ends, c.ends);
    }
    o->imageIndex = 2;
    o->SetSprite(&four.info);  // the same sprite keeps the frame
    EXPECT_FLOAT_EQ(o->imageIndex, 2);

    // Alarm rule: 1 fires on the next step, 0 never, then the counter idles.
    int a = 1, z = 0, three = 3;
    EXPECT_TRUE(TickAlarm(a));
    EXPECT_FALSE(TickAlarm(a));
    EXPECT_EQ(a, -1);
    EXPECT_FALSE(TickAlarm(z));
    EXPECT_EQ(z, -1);
    EXPECT_FALSE(TickAlarm(three));
    EXPECT_FALSE(TickAlarm(three));
    EXPECT_TRUE(TickAlarm(three));
    float f = 1.2f;  // rounded up to 2 steps
    EXPECT_FALSE(TickAlarm(f));
    EXPECT_TRUE(TickAlarm(f));
}

TEST(Rooms, JoiningRemovingAndOrder) {
    Recorder::alive = 0;
    std::vector<int> log;
    {
        Room room;
        Recorder* a = Make(room, &log, 1, 5);
        Recorder* b = Make(room, &log, 2, 5);
        Recorder* c = Make(room, &log, 3, 9);
        EXPECT_EQ(room.Objects().size(), 0u);  // joins at the next step
        room.Process();
        ASSERT_EQ(room.Objects().size(), 3u);

        // Depth: larger first; equal depths in joining order.
        room.Draw();
        EXPECT_EQ(log, (std::vector<int>{3, 1, 2}));

        // Created during a pass: not processed, not found until the next step.
        a->spawn = true;
        room.Process();
        Recorder* child = a->child;
        ++Recorder::alive;
        EXPECT_EQ(child->processed, 0);
        EXPECT_EQ(room.CollisionTest(b, 0), nullptr);
        room.Process();
        EXPECT_EQ(child->processed, 1);

        // Removed twice in one step: deleted once.
        room.RemoveObject(c);
        room.RemoveObject(c);
        room.RemoveObject(nullptr);
        room.Process();
        EXPECT_EQ(room.Objects().size(), 3u);
        EXPECT_EQ(Recorder::alive, 3);

        // Created and removed within one pass: deleted, never joins.
        ++Recorder::alive;  // the child made below
        b->spawn = true;
        b->removeChild = true;
        room.Process();
        EXPECT_EQ(room.PendingCount(), 0u);
        EXPECT_EQ(Recorder::alive, 3);
        room.Process();
        EXPECT_EQ(room.Objects().size(), 3u);

        // Removals a destructor asks for during the removal pass are carried out in it.
        Recorder* box = Make(room, &log, 7);
        room.Process();
        b->removeOnDelete = box;
        room.RemoveObject(b);
        room.Process();
        EXPECT_EQ(room.Objects().size(), 2u);
        EXPECT_EQ(Recorder::alive, 2);
    }
    EXPECT_EQ(Recorder::alive, 0);  // the room deletes what it owns
}

TEST(Rooms, QueriesByKind) {
    MaskSprite box("................", false);
    Room room;
    Obj* solid = new Obj(&room, 0, 0, &box.info);
    solid->kind = kKindSolid;
    Obj* water = new Obj(&room, 2, 0, &box.info);
    water->kind = kKindWater;
    Obj* probe = new Obj(&room, 1, 1, &box.info);
    probe->kind = kKindActor;
    room.Process();
    EXPECT_EQ(room.CollisionTest(probe, 0), solid);  // mask 0: any kind
    EXPECT_EQ(room.CollisionTest(probe, kKindWater), water);
    EXPECT_EQ(room.CollisionTest(probe, kKindBall), nullptr);
    EXPECT_EQ(room.CollisionTestList(probe, 0).size(), 2u);
    EXPECT_EQ(probe->InstancePlace(50, 50, 0), nullptr);
    EXPECT_FLOAT_EQ(probe->x, 1);  // put back
    EXPECT_EQ(probe->InstancePlace(3, 0, water), water);
    EXPECT_EQ(room.CollisionRectangle(0, 0, 1, 1, 0, solid), probe);  // edges touch
    EXPECT_EQ(room.CollisionHLine(-10, 10, 2, kKindWater, nullptr), water);
    EXPECT_EQ(room.CollisionVLine(-10, 10, 5, kKindSolid, nullptr), nullptr);
    EXPECT_EQ(room.CollisionLine(-1, -1, 10, 10, kKindSolid, false, nullptr), solid);
}

// ---------------------------------------------------------------- particles

TEST(Particles, PoolLifeAndBursts) {
    using namespace Particles;
    brisvel::srand(7);
    Room room;
    ParticleSystem* sys = new ParticleSystem(&room);
    ParticleType* t = sys->NewType();
    ParticleEmitter* e = sys->NewEmitter();
    e->SetRegion(10, 20, 30, 40, kDistributionLinear);
    e->Burst(t, 600);
    EXPECT_EQ(sys->ActiveCount(), 500);
    for (int i = 0; i < 500; ++i) {
        const Particle& p = sys->Active(i);
        EXPECT_TRUE(p.x >= 10 && p.x <= 20 && p.y >= 30 && p.y <= 40);
    }
    sys->Process();  // life 1: moves once
    EXPECT_EQ(sys->ActiveCount(), 500);
    sys->Process();
    EXPECT_EQ(sys->ActiveCount(), 0);

    int made = 0;
    for (int i = 0; i < 400; ++i) {
        e->Burst(t, -4);
        made = sys->ActiveCount();
    }
    EXPECT_GT(made, 60);
    EXPECT_LT(made, 140);
    e->Burst(t, 0);
    EXPECT_EQ(sys->ActiveCount(), made);

    // Gravity 0.5 downwards adds 0.5, 1, 1.5 ... on top of the particle's speed.
    ParticleSystem* g = new ParticleSystem(&room);
    ParticleType* gt = g->NewType();
    gt->lifeMin = gt->lifeMax = 10;
    gt->gravityAmount = 0.5f;
    gt->gravityDir = 270;
    ParticleEmitter* ge = g->NewEmitter();
    ge->Burst(gt, 1);
    float last = 0, step = 0;
    for (int s = 1; s <= 3; ++s) {
        g->Process();
        float y = g->Active(0).y;
        EXPECT_NEAR(y - last - step, 0.5f, 1e-4f);
        step = y - last;
        last = y;
    }
    // A stream bursts every step.
    ge->Stream(gt, 2);
    g->Process();
    EXPECT_EQ(g->ActiveCount(), 3);
    delete g;
    delete sys;
}

}  // namespace
