// Fighters' push-apart boxes: two fighters in touch are pushed apart or slowed by their
// states, each pair once, by the box of the lower slot; frozen fighters take no part.
#include <gtest/gtest.h>

#include "games/Drossifax/Player.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/PlayerBounds.h"
#include "games/Drossifax/PlayerFX.h"
#include "games/Drossifax/Room.h"

using namespace Drossifax;
using namespace Drossifax::Constants;

namespace {

// Pairs a player at (x, 0) with a 40 by 60 push-apart box, linked both ways through box->owner and
// p->bounds. Neither joins the room until the next Process.
struct Fighter {
    Player* p;
    PlayerBounds* box;
    Fighter(Room& room, int slot, float x) {
        p = new Player(&room, x, 0);
        p->slot = slot;
        box = new PlayerBounds(&room, x, 0);
        box->owner = p;
        box->SetSize(40, 60);
        p->bounds = box;
    }
};

// Worked numbers: two standers on one spot are pushed -100 and +100, lower slot to the left; if B
// is left of A, the pushes swap. A runner heading into the other is slowed from 1000 to 700 and
// gets no push, while a stander it runs into is pushed 100 away. Runners going the same way, other
// states, a frozen fighter or boxes 100 apart change nothing.
TEST(PlayerBounds, PairsPushOrSlowByState) {
    struct Case {
        const char* what;
        int stateA, stateB, facingA, facingB;
        float xA, xB;
        bool activeA, activeB;
        float pushA, pushB, velA, velB;
    };
    const float v = 1000;
    const Case cases[] = {
        {"both standing on one spot", STANDING, STANDING, 1, -1, 100, 100, true, true, -100, 100, v, v},
        {"both standing, B left", STANDING, STANDING, 1, -1, 120, 100, true, true, 100, -100, v, v},
        {"running into a stander", RUNNING, STANDING, 1, -1, 100, 120, true, true, 0, 100, 0.7f * v, v},
        {"stander run into", STANDING, RUNNING, 1, -1, 100, 120, true, true, -100, 0, v, 0.7f * v},
        {"stander run into from the left", STANDING, RUNNING, 1, 1, 120, 100, true, true, 100, 0, v, 0.7f * v},
        {"running head on", RUNNING, RUNNING, 1, -1, 100, 120, true, true, 0, 0, 0.7f * v, 0.7f * v},
        {"running the same way", RUNNING, RUNNING, 1, 1, 100, 120, true, true, 0, 0, v, v},
        {"other states", JUMPING, STANDING, 1, -1, 100, 100, true, true, 0, 0, v, v},
        {"A frozen", STANDING, STANDING, 1, -1, 100, 100, false, true, 0, 0, v, v},
        {"B frozen", RUNNING, STANDING, 1, -1, 100, 100, true, false, 0, 0, v, v},
        {"apart", STANDING, STANDING, 1, -1, 100, 200, true, true, 0, 0, v, v},
    };
    for (const Case& c : cases) {
        Room room;
        Fighter a(room, 0, c.xA), b(room, 1, c.xB);
        // The first Process lets the objects join. The second, after the states are set, runs the
        // push-apart step being tested.
        room.Process();  // the objects join
        // Speed and push are reset after joining, so every expectation starts from 1000 and 0.
        for (Fighter* f : {&a, &b}) {
            f->p->xVel = v;
            f->p->push = 0;
        }
        a.p->state = c.stateA;
        b.p->state = c.stateB;
        a.p->facing = c.facingA;
        b.p->facing = c.facingB;
        a.p->active = c.activeA;
        b.p->active = c.activeB;
        room.Process();
        EXPECT_FLOAT_EQ(a.p->push, c.pushA) << c.what;
        EXPECT_FLOAT_EQ(b.p->push, c.pushB) << c.what;
        EXPECT_FLOAT_EQ(a.p->xVel, c.velA) << c.what;
        EXPECT_FLOAT_EQ(b.p->xVel, c.velB) << c.what;
    }
}

// Both boxes overlap, yet each speed falls once, 1000 to 700, not to 490. The direct call from
// slot 1's box to slot 0's changes nothing, since only the lower slot's box settles a pair.
TEST(PlayerBounds, OnlyTheLowerSlotSettlesAPair) {
    Room room;
    Fighter a(room, 0, 100), b(room, 1, 110);
    room.Process();
    a.p->state = b.p->state = RUNNING;
    a.p->facing = 1;
    b.p->facing = -1;
    a.p->xVel = b.p->xVel = 1000;
    // Both boxes touch each other, yet the speeds are cut once per step.
    room.Process();
    EXPECT_FLOAT_EQ(a.p->xVel, 700);
    EXPECT_FLOAT_EQ(b.p->xVel, 700);
    b.box->CollidePlayerBounds(a.box);
    EXPECT_FLOAT_EQ(a.p->xVel, 700);
}

// With room.width at 1000, the centre line is at 500. The fighter at 100 is pushed -1 and the one
// at 900 is pushed +1. CollideSolid is called directly, so the solid's place plays no part.
TEST(PlayerBounds, SolidPushesAwayFromTheCentreLine) {
    Room room;
    room.width = 1000;
    Fighter left(room, 0, 100), right(room, 1, 900);
    Solid* s = new Solid(&room, 0, 0);
    room.Process();
    left.box->CollideSolid(s);
    right.box->CollideSolid(s);
    EXPECT_FLOAT_EQ(left.p->push, -1);
    EXPECT_FLOAT_EQ(right.p->push, 1);
}

}  // namespace

namespace {

// Each DoHitSparx call adds five sparks inside the given rectangle, within 30 degrees of the
// direction, with speed 2 to 4, life 30 to 40 and the given colour. The -135 case uses a one-pixel
// rectangle.
TEST(PlayerFX, HitSparksBurstInTheRectangleAroundTheDirection) {
    Drossifax::Room room;
    Drossifax::PlayerFX* fx = new Drossifax::PlayerFX(&room, 0, 0);
    room.Process();
    EXPECT_FLOAT_EQ(fx->sparks->depth, 2.0f);
    struct Case {
        float dir;
        brisvel::Color32 colour;
        float x1, y1, x2, y2;
    };
    const Case cases[] = {{0, 0xFFFF0000u, 10, 20, 30, 80}, {-135, 0xFF00FF00u, 500, 100, 501, 101}, {170, 0xFFFFFFFFu, 0, 0, 16, 40}};
    // Sparks from earlier calls stay active, so each call's five are read from index before
    // onward.
    int before = 0;
    for (const Case& c : cases) {
        fx->DoHitSparx(c.dir, c.colour, c.x1, c.y1, c.x2, c.y2);
        ASSERT_EQ(fx->sparks->ActiveCount(), before + 5);
        for (int i = before; i < before + 5; ++i) {
            const Drossifax::Particles::Particle& p = fx->sparks->Active(i);
            EXPECT_GE(p.x, c.x1);
            EXPECT_LE(p.x, c.x2);
            EXPECT_GE(p.y, c.y1);
            EXPECT_LE(p.y, c.y2);
            EXPECT_GE(p.direction, c.dir - 30);
            EXPECT_LE(p.direction, c.dir + 30);
            EXPECT_GE(p.speed, 2);
            EXPECT_LE(p.speed, 4);
            EXPECT_GE(p.lifeTotal, 30);
            EXPECT_LE(p.lifeTotal, 40);
            EXPECT_EQ(p.colour, c.colour);
        }
        before += 5;
    }
    EXPECT_EQ(fx->spark->gravityAmount, 0);
}

// Removing another PlayerFX leaves the manager's pointer alone. Removing the registered one clears
// it to null.
TEST(PlayerFX, TheMatchForgetsItsInstanceWhenItGoes) {
    Drossifax::GameStateManager::Initialize();
    {
        Drossifax::Room room;
        Drossifax::PlayerFX* fx = new Drossifax::PlayerFX(&room, 0, 0);
        Drossifax::PlayerFX* other = new Drossifax::PlayerFX(&room, 0, 0);
        Drossifax::GameStateManager::m_Instance->playerFX = fx;
        room.Process();
        room.RemoveObject(other);
        room.Process();
        EXPECT_EQ(Drossifax::GameStateManager::m_Instance->playerFX, fx);
        room.RemoveObject(fx);
        room.Process();
        EXPECT_EQ(Drossifax::GameStateManager::m_Instance->playerFX, nullptr);
    }
    Drossifax::GameStateManager::Finalize();
}

}  // namespace
