// The fighter's core: set-up from the character data, the input rings and the jump
// latch, the state table and its request queue, movement against the solids of a small
// test room (a floor and a wall), dashes, wall clinging, stun, techs and knock-downs.
#include <gtest/gtest.h>

#include <memory>

#include "DrxSprites.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/DebugManager.h"
#include "games/Drossifax/FX.h"
#include "games/Drossifax/Gamepad.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/PlayerBounds.h"
#include "games/Drossifax/Props.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Settings.h"

using namespace Drossifax;
using namespace Drossifax::Constants;

namespace {

// A room 1280 wide with a floor whose top is at y = 400 and a wall whose left face is at
// x = 1000; a fighter standing on the floor has its origin at y = 272.
struct TestRoom {
    Room room;
    // kStandY sits 128 above the floor's top, and the tests compare a fighter's y against it to
    // show that the floor held it.
    static constexpr float kFloor = 400, kWall = 1000, kStandY = kFloor - 128;
    TestRoom() {
        room.width = 1280;
        room.height = 720;
        // The floor spans the whole room width and covers y 400 to 500. The wall covers x 1000 to
        // 1100 and reaches down to the floor's top, so the two meet with no gap.
        Block(0, kFloor, 1280, 100);
        Block(kWall, 0, 100, kFloor);
    }
    // The solid takes the 1x1 block sprite, so its xscale and yscale act as its width and height
    // in pixels. Further blocks can be added after construction, as the ledge and ball tests do.
    Solid* Block(float x, float y, float w, float h) {
        Solid* s = new Solid(&room, x, y);
        s->SetSprite(&Sprites::sBlock1x1);
        s->xscale = w;
        s->yscale = h;
        return s;
    }
    Player* Fighter(Character c, float x, float y, int slot = 0) {
        // SetupCharacter runs before the room's pass, so whatever it creates (the bounds and
        // attack boxes checked below) joins in that same pass.
        Player* p = new Player(&room, x, y, slot, c, false);
        p->SetupCharacter();
        room.Process();  // the fighter and its companions join
        return p;
    }
};

// One frame of a fighter as the gameplay mode runs it, minus the input capture.
void Frame(Player* p) {
    // The order matters. PlayerStep settles the state first, ScrMovement then moves by the
    // resulting velocities, and EndStep closes the frame. The dash test reads xAcc between the
    // first two.
    p->PlayerStep();
    p->ScrMovement();
    p->EndStep();
}

TEST(FighterCore, SetUpTakesTheCharacterSlotAndColour) {
    TestRoom t;
    // The room is 1280 wide, so its centre is 640. MONK at 300 lies left of it, while POPO at
    // exactly 640 counts as not left and faces -1.
    Player* monk = t.Fighter(MONK, 300, TestRoom::kStandY, 0);
    Player* popo = t.Fighter(POPO, 640, TestRoom::kStandY, 3);
    EXPECT_EQ(monk->facing, 1) << "left of the centre faces right";
    EXPECT_EQ(popo->facing, -1) << "on the centre faces left";
    EXPECT_EQ(monk->colour, SlotBlend(0, 0));
    EXPECT_EQ(popo->colour, SlotBlend(3, 1)) << "slots 2 and 3 take the second colour";
    EXPECT_EQ(popo->bodyColour, SlotBlend(3, 0));
    EXPECT_EQ(popo->sideSign, -1);
    EXPECT_EQ(monk->state, FALLING);
    EXPECT_EQ(monk->moveState, FALLING);
    // jumpSpeeds[9] is 1.6 times the base of -900, but its neighbours [0] and [10] are the plain
    // -900, so a single entry differs.
    EXPECT_FLOAT_EQ(monk->jumpSpeeds[0], -900);
    EXPECT_FLOAT_EQ(monk->jumpSpeeds[9], -900 * 1.6f);
    EXPECT_FLOAT_EQ(monk->jumpSpeeds[10], -900);
    EXPECT_EQ(monk->spriteSet[29], &Sprites::sMonkRoll);
    EXPECT_EQ(popo->spriteSet[3], &Sprites::sPopoStandHolding);
    // The bounds run from 24 left of the origin to 28 right of it, so they are 52 wide. The
    // push-apart box copies that width and starts at 640 - 24 = 616.
    EXPECT_FLOAT_EQ(popo->cbLeft, -24);
    EXPECT_FLOAT_EQ(popo->cbRight, 28);
    ASSERT_NE(popo->bounds, nullptr);
    EXPECT_FLOAT_EQ(popo->bounds->xscale, 52) << "the push-apart box is as wide as the bounds";
    EXPECT_FLOAT_EQ(popo->bounds->x, 640 - 24);
    ASSERT_NE(monk->attackRect, nullptr);
    EXPECT_EQ(monk->attackRect->owner, monk);

    // The ball is built with the last constructor argument true and never goes through
    // SetupCharacter. Defining its sprites leaves spriteSet null but still sets its attack table,
    // and no hit box exists yet.
    Player* ball = new Player(&t.room, 100, 100, 4, BALL, true);  // the room owns it
    ball->CharacterDefineSprites(BALL);
    EXPECT_EQ(ball->spriteSet, nullptr);
    EXPECT_EQ(ball->attackSet, Attacks::CharacterAttacks_BALL);
    EXPECT_EQ(ball->hitRect, nullptr) << "the ball runs its create event itself";
}

TEST(FighterCore, JumpLatchAndBufferWindow) {
    TestRoom t;
    Player* p = t.Fighter(MONK, 300, TestRoom::kStandY);
    Gamepad pad;
    p->gamepad = &pad;
    // Each call feeds one frame of the jump button to the pad, lets the fighter read its input,
    // and returns how many presses the filtered jump ring now holds.
    auto frame = [&](bool jump) {
        pad.jump.Update(jump);
        p->ScrManageInput();
        return p->Buffered(Player::kRingJumpFiltered);
    };
    // Held across frames: one press in the ring; released and pressed again: a second.
    const struct {
        bool jump;
        int count;
    } holds[] = {{true, 1}, {true, 1}, {true, 1}, {false, 1}, {true, 2}, {true, 2}, {false, 2}};
    // The counts go 1, 1, 1, 1, 2, 2, 2. A held button adds nothing after its first frame, and
    // only a release followed by a new press adds a second entry.
    for (size_t i = 0; i < sizeof holds / sizeof holds[0]; ++i) EXPECT_EQ(frame(holds[i].jump), holds[i].count) << i;
    // The clear is addressed through the kBuffer constant, while the ring is read through the
    // kRing one. The check after it shows the clear empties that same ring.
    p->ScrClearBuffer(Player::kBufferJumpFiltered);
    EXPECT_EQ(p->Buffered(Player::kRingJumpFiltered), 0);

    // A press 14 frames old still counts; 15 frames old it has left the ring.
    frame(true);
    // The press frame is age 0. Ages 1 to 14 still count one press and age 15 counts none, so a
    // press stays usable for 15 calls in all.
    for (int age = 1; age <= 15; ++age) {
        const int n = frame(false);
        EXPECT_EQ(n, age <= 14 ? 1 : 0) << "age " << age;
    }
}

TEST(FighterCore, RequestQueueSettlesAgainstTheTable) {
    struct Case {
        const char* what;
        int state, moveState;
        std::vector<int> requests;
        // PickRequest returns the state entered, or -1 when nothing changes.
        int entered;  // -1: no change
    };
    const Case cases[] = {
        {"attack wins over standing", RUNNING, STANDING, {STANDING, ATTACK}, ATTACK},
        {"lowest honoured id first", RUNNING, STANDING, {RUNNING, STANDING}, STANDING},
        {"a refused request is skipped", STANDING, STANDING, {DASHING, RUNNING}, RUNNING},
        {"absorbed onto itself drops the rest", STANDING, STANDING, {RUNNING, FASTFALLING}, -1},
        {"a ground jump squats first", STANDING, STANDING, {JUMPING}, PREJUMPING},
        {"an attack from the wall jumps off", WALLHUG, FALLING, {ATTACK}, JUMPING},
        {"holding keeps holding", HOLDING, STANDING, {STANDING}, -1},
        {"a hit is taken while grabbing", GRAB, STANDING, {STANDING, HIT}, HIT},
        {"grab then jump while falling", GRAB, FALLING, {JUMPING}, AIRJUMPING},
        {"grab then jump while rising", GRAB, JUMPING, {JUMPING}, -1},
        {"no landing out of a tumble", TUMBLING, FALLING, {LANDED, STANDING}, -1},
        {"id 18 blocks a landing", 18, STANDING, {LANDED}, BLOCKING},
        {"ids past the table are ignored", STANDING, STANDING, {250, RUNNING}, RUNNING},
    };
    TestRoom t;
    // One fighter serves every case. This is sound because each case sets state and moveState
    // afresh and PickRequest empties the queue, as checked after each case, so no request carries
    // over.
    Player* p = t.Fighter(MONK, 300, TestRoom::kStandY);
    for (const Case& c : cases) {
        p->state = c.state;
        p->moveState = c.moveState;
        for (int r : c.requests) p->RequestState(r);
        EXPECT_EQ(p->PickRequest(), c.entered) << c.what;
        EXPECT_TRUE(p->stateRequests.empty()) << c.what;
    }
    // These calls pin three cells of the entry table directly: two refusals (-1) and one pair that
    // enters 3.
    EXPECT_EQ(p->StateEntry(34, 34), -1);
    EXPECT_EQ(p->StateEntry(3, 20), -1);
    EXPECT_EQ(p->StateEntry(3, 7), 3);
}

TEST(FighterCore, AnAirJumpOnTheLastJumpFallsHelpless) {
    TestRoom t;
    const struct {
        int used;
        int state, usedAfter;
    } cases[] = {{5, JUMPING, 6}, {6, FALLINGHELPLESS, 7}, {7, JUMPING, 7}};
    for (const auto& c : cases) {
        // Each case gets a fresh fighter high in the air at y = 100. Earlier fighters stay in the
        // shared room, but only the new one is stepped.
        Player* p = t.Fighter(MONK, 300, 100);
        p->state = JUMPING;  // in the air
        p->moveState = FALLING;
        p->jumpsUsed = c.used;
        p->risingSpriteTimer = 5;
        p->RequestState(JUMPING);
        p->StateMachine();
        EXPECT_EQ(p->state, c.state) << c.used;
        EXPECT_EQ(p->jumpsUsed, c.usedAfter) << c.used;
    }
}

TEST(FighterCore, SpeedMovesWholePixels) {
    const struct {
        float speed, moved;
    } cases[] = {{875, 9}, {-875, -9}, {49, 0}, {100, 1}, {1500, 15}};
    for (const auto& c : cases) {
        TestRoom t;
        Player* p = t.Fighter(MONK, 300, TestRoom::kStandY);
        // With moveState STANDING on the floor, the y check confirms that the horizontal move did
        // not also drop the fighter through.
        p->state = RUNNING;  // running keeps its speed: no drag
        p->moveState = STANDING;
        p->xVel = c.speed;
        p->ScrMovement();
        EXPECT_FLOAT_EQ(p->x - 300, c.moved) << c.speed;
        EXPECT_FLOAT_EQ(p->y, TestRoom::kStandY) << "the floor holds it";
    }
}

TEST(FighterCore, WallsStopOrBounce) {
    const struct {
        int state;
        float speed, after;
    } cases[] = {{TUMBLING, 600, -300}, {TUMBLING, 1200, -400}, {HITSTUNNED, 3000, -1000}, {STANDING, 600, 600}};
    for (const auto& c : cases) {
        TestRoom t;
        Player* p = t.Fighter(MONK, TestRoom::kWall - 20, TestRoom::kStandY);
        p->state = c.state;
        p->xVel = c.speed;
        p->MoveTo(2 * c.speed, 0);
        EXPECT_FLOAT_EQ(p->x, TestRoom::kWall - 16) << "stopped at the wall";
        EXPECT_FLOAT_EQ(p->xVel, c.after) << c.speed;
        // wallBounce is raised only for TUMBLING, even though HITSTUNNED is also sent back off the
        // wall.
        EXPECT_EQ(p->wallBounce, c.state == TUMBLING ? 1 : 0);
    }
}

TEST(FighterCore, ALedgeCornerNudgesARisingFighter) {
    // The fighter's top is at y = 336 and it rises 4 pixels into a ledge above.
    const struct {
        const char* what;
        // moveState is declared float but is compared against int state values. The ledge runs
        // from x = ledgeX to ledgeX + ledgeW, at y 300 to 336.
        float ledgeX, ledgeW, x, moveState;
    } cases[] = {
        {"ledge to the left: nudged right", 200, 92, 324, JUMPING},
        {"ledge to the right: nudged left", 309, 200, 276, JUMPING},
        {"corner blocked: bonk", 200, 100, 300, FALLING},
    };
    for (const auto& c : cases) {
        TestRoom t;
        // In the first case the ledge spans 200 to 292 and the fighter moves 24 right to 324. In
        // the second it spans 309 to 509 and the fighter moves 24 left to 276. In the third it
        // spans 200 to 300, which leaves no side free.
        t.Block(c.ledgeX, 300, c.ledgeW, 36);
        Player* p = t.Fighter(MONK, 300, TestRoom::kStandY);
        p->moveState = JUMPING;
        p->yVel = -400;
        p->MoveTo(0, -800);
        EXPECT_FLOAT_EQ(p->x, c.x) << c.what;
        EXPECT_EQ(p->moveState, c.moveState) << c.what;
        // A bonk leaves y where it was, turns the rise into a fall at +40, and sets moveState to
        // FALLING. A nudge keeps the 4-pixel rise and scales the climb: -400 × 0.85 = -340.
        if (c.moveState == FALLING) {
            EXPECT_FLOAT_EQ(p->y, TestRoom::kStandY) << c.what;
            EXPECT_FLOAT_EQ(p->yVel, 40) << c.what;
        } else {
            EXPECT_FLOAT_EQ(p->y, TestRoom::kStandY - 4) << c.what;
            EXPECT_FLOAT_EQ(p->yVel, -400 * 0.85f) << c.what;
        }
    }
}

TEST(FighterCore, AGroundDashPushesThenLeavesTheFighterHelpless) {
    TestRoom t;
    Player* p = t.Fighter(MONK, 300, TestRoom::kStandY);
    // Two frames let the fighter, set up FALLING, land on the floor before the dash starts.
    Frame(p);  // lands
    Frame(p);
    // The fields a state change would leave are set by hand, and then the entry step is called
    // directly.
    p->previousState = STANDING;
    p->state = DASHING;
    p->dashDir = 1;
    p->PlayerEnterState(DASHING);
    EXPECT_FLOAT_EQ(p->dashValue, -7);
    // The push falls by 108 each frame, from 7 × 108 = 756 down to -108. The dash runs nine steps,
    // and the last one ends it in HELPLESS.
    const float pushes[] = {756, 648, 540, 432, 324, 216, 108, 0, -108};
    for (float push : pushes) {
        ASSERT_EQ(p->state, DASHING);
        p->PlayerStep();
        EXPECT_NEAR(p->xAcc, push, 0.01f);
        p->ScrMovement();
        p->EndStep();
    }
    EXPECT_EQ(p->state, HELPLESS);
    EXPECT_GT(p->x, 300) << "the dash carried it right";
    int helpless = 0;
    // The loop stops at 40 frames so that a fighter stuck helpless fails the count instead of
    // looping forever. The expected lag is 20 frames, after which the fighter stands.
    while (helpless < 40) {
        Frame(p);
        if (p->state != HELPLESS) break;
        ++helpless;
    }
    EXPECT_EQ(helpless, 20);
    EXPECT_EQ(p->state, STANDING);
}

TEST(FighterCore, AnAirDashIntoAWallClingsOnlyForSari) {
    const struct {
        Character c;
        int ends;
    } cases[] = {{SARI, WALLHUG}, {MONK, HELPLESS}};
    for (const auto& c : cases) {
        TestRoom t;
        // The fighter starts at x = 940, in the air at y = 100, which puts it 60 from the wall's
        // face when it dashes right.
        Player* p = t.Fighter(c.c, TestRoom::kWall - 60, 100);
        p->previousState = FALLING;
        p->state = AIRDASHING;
        p->dashDir = 1;
        p->PlayerEnterState(AIRDASHING);
        bool helpless = false;
        // The loop stops at WALLHUG. Once any frame shows HELPLESS, the flag stays set, so a MONK
        // that recovers into another state within the 30 frames still reports HELPLESS.
        for (int i = 0; i < 30 && p->state != WALLHUG; ++i) {
            Frame(p);
            helpless = helpless || p->state == HELPLESS;
        }
        EXPECT_EQ(helpless ? HELPLESS : p->state, c.ends) << c.c;
        if (c.c == SARI) {
            EXPECT_EQ(p->facing, -1) << "it faces away from the wall on its right";
            // drawn is checked against 1 here. In the SARI dash test the same dash leaves drawn at
            // 0.
            EXPECT_EQ(p->drawn, 1);
            Frame(p);
            // On the frame after it clings, both velocities are 0, so a clinging fighter holds
            // still on the wall.
            EXPECT_FLOAT_EQ(p->xVel, 0);
            EXPECT_FLOAT_EQ(p->yVel, 0);
        }
    }
}

TEST(FighterCore, AStunnedFighterOnTheFloorBouncesTechsOrIsKnockedDown) {
    struct Case {
        const char* what;
        int stun;
        float yVel;
        bool jumpBuffered;
        int state;
        float yVelAfter;
    };
    // The stun counter is what sets the outcome. A long stun together with a slow fall knocks the
    // fighter down. A fast fall, or a stun of 30, bounces it back up at a quarter of its speed:
    // 400 becomes -100 and 170 becomes -42.5. A buffered tech takes effect at a counter of 40 but
    // not at 39.
    const Case cases[] = {
        {"slow after 48 frames: knocked down", 48, 170, false, KNOCKED_DOWN, 0},
        {"fast after 48 frames: bounces", 48, 400, false, TUMBLING, -100},
        {"slow within 48 frames: bounces", 30, 170, false, TUMBLING, -42.5f},
        {"a tech before 41 frames does nothing", 39, 0, true, TUMBLING, 0},
        {"a tech after 40 frames lands", 40, 0, true, LANDED, 0},
    };
    for (const Case& c : cases) {
        TestRoom t;
        // The fighter stands on the floor at y = 272, so this single PlayerStep already meets the
        // floor.
        Player* p = t.Fighter(MONK, 300, TestRoom::kStandY);
        p->previousState = FALLING;
        p->state = TUMBLING;
        p->moveState = FALLING;
        p->hitDamage = 30;
        p->stunCounter = c.stun;
        p->yVel = c.yVel;
        if (c.jumpBuffered) {
            // A buffered jump is written straight into slot 0 of the filtered ring with a count of
            // 1. No gamepad is attached, and this is read the same as one fresh press.
            p->rings[Player::kRingJumpFiltered][0] = 1;
            p->ringCounts[Player::kRingJumpFiltered] = 1;
        }
        p->PlayerStep();
        EXPECT_EQ(p->state, c.state) << c.what;
        EXPECT_FLOAT_EQ(p->yVel, c.yVelAfter) << c.what;
    }
}

TEST(FighterCore, AJumpRisesThenLandsAndAHeldJumpDoesNotJumpAgain) {
    TestRoom t;
    Player* p = t.Fighter(MONK, 300, TestRoom::kStandY);
    Gamepad pad;
    p->gamepad = &pad;
    auto frame = [&](bool jump) {
        pad.jump.Update(jump);
        p->ScrManageInput();
        Frame(p);
    };
    // Ten idle frames let the fighter drop the little it falls at set-up and settle into STANDING.
    for (int i = 0; i < 10; ++i) frame(false);
    ASSERT_EQ(p->state, STANDING);
    float top = p->y;
    bool landed = false;
    for (int i = 0; i < 200 && !landed; ++i) {
        frame(true);  // held all the way
        top = std::min(top, p->y);
        // A LANDED state counts only after the first 11 frames, by which point the fighter has
        // left the floor. The loop gives up after 200 frames.
        landed = i > 10 && p->state == LANDED;
    }
    EXPECT_LT(top, TestRoom::kStandY - 50) << "it rose";
    ASSERT_TRUE(landed);
    EXPECT_EQ(p->jumpsUsed, 1);
    // The button stays held through the landing and for 30 frames beyond it. The latch records no
    // new press without a release, so y stays on the floor.
    for (int i = 0; i < 30; ++i) frame(true);
    EXPECT_FLOAT_EQ(p->y, TestRoom::kStandY) << "holding jump through the landing does not jump again";
    // A release, then a single pressed frame, then ten released frames. The fresh press is enough
    // for the fighter to rise more than 4 pixels.
    frame(false);
    frame(true);
    bool rose = false;
    for (int i = 0; i < 10; ++i) {
        frame(false);
        rose = rose || p->y < TestRoom::kStandY - 4;
    }
    EXPECT_TRUE(rose) << "a fresh press jumps";
}

TEST(FighterCore, AReleasedBallBetweenTwoSolidsGivesUp) {
    TestRoom t;
    // The room is narrowed to 640 wide.
    t.room.width = 640;
    // The right block joins first, so the ball meets it first and steps left, then
    // meets the left block and steps right, and so on.
    t.Block(105, 50, 200, 40);
    // The right block runs from 105 to 305 and the left block from 0 to 100, both at y 50 to 90.
    // The ball starts at x = 100 in the 5-pixel gap between them.
    t.Block(0, 50, 100, 40);
    Player* ball = new Player(&t.room, 100, 60, 4, BALL, true);
    // The dust sprite gives the ball a collision box, since no SetupCharacter ran for it.
    ball->SetSprite(&Sprites::sDust);
    t.room.Process();
    ball->PlayerEnterState(RELEASED);
    // Neither direction frees the ball, so the release gives up and the ball ends TUMBLING within
    // 8 pixels of where it started.
    EXPECT_EQ(ball->state, TUMBLING);
    EXPECT_NEAR(ball->x, 100, 8) << "it went back and forth";
}

TEST(FighterCore, SarisDashCopyFadesAway) {
    TestRoom t;
    Player* p = t.Fighter(SARI, 300, TestRoom::kStandY);
    auto effects = [&] {
        int n = 0;
        // Counts every object in the room that is an FX.
        for (GameObject* o : t.room.Objects()) n += dynamic_cast<FX*>(o) != nullptr;
        return n;
    };
    const int before = effects();
    p->dashDir = 1;
    p->previousState = STANDING;
    p->state = DASHING;
    p->PlayerEnterState(DASHING);
    // The copy exists only after a room pass, and during that pass the body is hidden (drawn is
    // 0).
    t.room.Process();
    EXPECT_EQ(effects(), before + 1);
    EXPECT_EQ(p->drawn, 0);
    // Thirty room passes are enough for the copy to fade out and leave the room.
    for (int i = 0; i < 30; ++i) t.room.Process();
    EXPECT_EQ(effects(), before) << "the copy is gone";
}

TEST(FighterCore, ADroppedPushApartBoxIsNotMoved) {
    TestRoom t;
    Player* p = t.Fighter(MONK, 300, TestRoom::kStandY);
    t.room.RemoveObject(p->bounds);
    // The room pass both removes the box and clears the fighter's pointer to it.
    t.room.Process();
    EXPECT_EQ(p->bounds, nullptr);
    p->x += 10;
    // With the box gone, bounds are still computed: 310 - 16 = 294. MONK's box reaches 16 each
    // side of its origin, which matches the wall stop at 984.
    p->CalculateCollisionBounds();
    EXPECT_FLOAT_EQ(p->bbLeft, 294);
}

TEST(FighterCore, RechargeGivesJumpsBackFasterWhenFewAreLeft) {
    TestRoom t;
    const struct {
        int maxJumps, used;
    } cases[] = {{8, 1}, {8, 7}, {1, 1}};
    for (const auto& c : cases) {
        Player* p = t.Fighter(MONK, 300, TestRoom::kStandY);
        p->maxJumps = c.maxJumps;
        p->jumpsUsed = c.used;
        int frames = 0;
        // The loop stops at 10000 calls so that a meter that never fills fails instead of hanging.
        while (p->jumpsUsed == c.used && frames < 10000) {
            p->Recharge(0.6f);
            ++frames;
        }
        // One jump back once the meter passes 1: 3 / (0.6 x (1 - min(left, 6) / max)).
        const float left = static_cast<float>(std::min(c.maxJumps - c.used, 6));
        const int expected = static_cast<int>(1 / ((1 - left / c.maxJumps) * 0.6f / 3)) + 1;
        EXPECT_NEAR(frames, expected, 1) << c.maxJumps << " " << c.used;
        EXPECT_EQ(p->jumpsUsed, c.used - 1);
        // A returned jump sets dotFlash to 0.9.
        EXPECT_FLOAT_EQ(p->dotFlash, 0.9f);
    }
}

TEST(FighterCore, TheWaterSplashesForTheFirstActiveFighterNotOnAWall) {
    struct Case {
        const char* what;
        int state;
        bool active;
        float yVel;
        int counterLo, counterHi;
    };
    // A hard touch gives exactly -89, while a soft one is allowed anywhere from -43 to -14. A
    // fighter on the wall, or an inactive one, leaves the counter to tick from 5 to 6.
    const Case cases[] = {
        {"a soft touch", JUMPING, true, 500, -43, -14},
        {"a hard touch", JUMPING, true, 2000, -89, -89},
        {"clinging to a wall", WALLHUG, true, 2000, 6, 6},
        {"frozen", JUMPING, false, 2000, 6, 6},
    };
    // The water reads the match singleton, so it is created and marked playing for all cases, then
    // torn down after them.
    GameStateManager::Initialize();
    GameStateManager::m_Instance->playing = 1;
    for (const Case& c : cases) {
        TestRoom t;
        t.room.MakeWater();
        WaterFill* water = t.room.waterFill;
        // The fighter starts 60 above the water line with its speed set by hand, so it meets the
        // water during the single room pass.
        Player* p = t.Fighter(MONK, 300, water->y - 60);
        p->state = c.state;
        p->active = c.active ? 1 : 0;
        p->yVel = c.yVel;
        // The counter is preset to 5 so that a pass with no splash shows 6, which sets it apart
        // from any splash value.
        water->soundCounter = 5;
        t.room.Process();
        EXPECT_GE(water->soundCounter, c.counterLo) << c.what;
        EXPECT_LE(water->soundCounter, c.counterHi) << c.what;
    }
    GameStateManager::Finalize();
}

TEST(FighterCore, ATumblingFighterBouncesOffTheWaterOnlyWithAJumpLeft) {
    const struct {
        int used;
        bool bounces;
    } cases[] = {{6, true}, {7, false}};
    for (const auto& c : cases) {
        // A bare room with no floor or wall, so the water is the only thing beneath the fighter,
        // starting 130 above it.
        Room room;
        room.width = 1280;
        room.height = 720;
        room.MakeWater();
        Player* p = new Player(&room, 640, room.waterFill->y - 130, 0, MONK, false);
        p->SetupCharacter();
        room.Process();
        p->previousState = HITSTUNNED;
        p->state = TUMBLING;
        p->moveState = FALLING;
        p->hitDamage = 50;
        p->yVel = 900;
        p->jumpsUsed = c.used;
        p->rings[Player::kRingJumpFiltered][0] = 1;
        p->ringCounts[Player::kRingJumpFiltered] = 1;
        p->PlayerStep();
        EXPECT_EQ(p->state, c.bounces ? ROLLING : TUMBLING) << c.used;
        // The bounce spends a jump, taking the count from 6 to 7. It clears hitDamage and rolls
        // upward with rollDir 3. At 7 none is spent and the tumble continues.
        EXPECT_EQ(p->jumpsUsed, c.bounces ? c.used + 1 : c.used);
        if (c.bounces) {
            EXPECT_EQ(p->rollDir, 3);
            EXPECT_LT(p->yVel, 0) << "it rolls upward";
            EXPECT_FLOAT_EQ(p->hitDamage, 0);
        }
    }
}

TEST(FighterCore, LandingLagByHowTheFighterCameDown) {
    struct Case {
        const char* what;
        int from;
        bool tumbled;
        float damage, override, yVel, lag;
    };
    // Coming down from a dash gives 15 frames against the plain 5. An attack's override replaces
    // the lag outright. A tumble grows longer with damage: 29 at 40 and 37 at 200.
    const Case cases[] = {
        {"plain", JUMPING, false, 0, 0, 600, 5},
        {"after a dash", HELPLESS, false, 0, 0, 600, 15},
        {"an attack's own lag", ATTACK, false, 0, 8, 600, 8},
        {"a light tumble", TUMBLING, true, 40, 0, 1000, 29},
        {"a heavy tumble", TUMBLING, true, 200, 0, 1000, 37},
    };
    TestRoom t;
    for (const Case& c : cases) {
        Player* p = t.Fighter(MONK, 300, TestRoom::kStandY);
        p->previousState = c.from;
        p->tumbleLanding = c.tumbled ? 1 : 0;
        p->hitDamage = c.damage;
        p->landingLagOverride = c.override;
        p->yVel = c.yVel;
        p->state = LANDED;
        // Entering LANDED always zeroes yVel, sets moveState to STANDING and uses up the override.
        // Only a tumble landing clears hitDamage.
        p->PlayerEnterState(LANDED);
        EXPECT_FLOAT_EQ(p->landingLag, c.lag) << c.what;
        EXPECT_EQ(p->moveState, STANDING) << c.what;
        EXPECT_FLOAT_EQ(p->yVel, 0) << c.what;
        EXPECT_FLOAT_EQ(p->hitDamage, c.tumbled ? 0 : c.damage) << c.what;
        EXPECT_FLOAT_EQ(p->landingLagOverride, 0) << c.what;
    }
}

TEST(FighterCore, TheDebugFrameSkipRunsOneStepThenSkipsTheRest) {
    DebugManager d;
    // With frameSkip at 0, Update returns 0 and never starts skipping.
    EXPECT_EQ(d.Update(), 0);
    EXPECT_EQ(d.skipping, 0);
    d.frameSkip = 2;
    // skipping, counter after each update: it starts skipping, counts up to the frame
    // skip, then lets one step through.
    const int expected[][2] = {{1, 0}, {1, 1}, {1, 2}, {0, 2}, {1, 0}, {1, 1}};
    for (const auto& e : expected) {
        EXPECT_EQ(d.Update(), 2);
        EXPECT_EQ(d.skipping, e[0]);
        EXPECT_EQ(d.skipCounter, e[1]);
    }
    EXPECT_STREQ(DebugManager::GetStateName(WALLHUG), "WALLHUG");
    // 18 and 107 both have no name.
    EXPECT_STREQ(DebugManager::GetStateName(static_cast<PlayerState>(18)), "INVALID");
    EXPECT_STREQ(DebugManager::GetStateName(static_cast<PlayerState>(107)), "INVALID");
}

TEST(FighterCore, TheMatchMakesFightersWithOneToSixteenJumps) {
    // CurrentSettings is global, so it is saved here and restored once all cases have run.
    const Settings saved = CurrentSettings;
    const struct {
        int setting, maxJumps;
    } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {8, 8}, {16, 16}, {40, 16}};
    for (const auto& c : cases) {
        GameStateManager::Initialize();
        GameStateManager* s = GameStateManager::m_Instance;
        TestRoom t;
        t.room.start[0] = {300, TestRoom::kStandY};
        t.room.start[1] = {900, TestRoom::kStandY};
        s->room = &t.room;
        CurrentSettings.character[0] = MONK;
        CurrentSettings.character[1] = SARI;
        // The -1 marks slots 2 and 3 as empty, so MakePlayers builds only two fighters.
        CurrentSettings.character[2] = CurrentSettings.character[3] = -1;
        CurrentSettings.maxJumps[0] = c.setting;
        s->MakePlayers();
        Player* p = s->Fighter(0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->maxJumps, c.maxJumps) << c.setting;
        EXPECT_EQ(p->active, 0) << "until its throne releases it";
        EXPECT_EQ(p->drawn, 0);
        EXPECT_EQ(s->Fighter(1)->character, SARI);
        EXPECT_NE(s->playerFX, nullptr);
        EXPECT_GT(p->dotAngleStep, 0);
        // Every jump it may make has a speed, and recharging never divides by zero.
        p->jumpsUsed = p->maxJumps - 1;
        p->state = JUMPING;
        p->moveState = FALLING;
        p->risingSpriteTimer = 5;
        p->RequestState(JUMPING);
        p->StateMachine();
        EXPECT_LE(p->yVel, 0) << c.setting;
        p->jumpsUsed = p->maxJumps;
        p->Recharge(1);
        EXPECT_GE(p->rechargeMeter, 0);
        // The room belongs to this pass's TestRoom, which ends with the loop body, so the match
        // lets go of it before it is torn down.
        s->room = nullptr;
        GameStateManager::Finalize();
    }
    CurrentSettings = saved;
}

}  // namespace

// ---------------------------------------------------------------- through the selector

#include "DrossifaxHarness.h"

namespace {

using drossifaxtest::DrossifaxModule;

using FighterModule = DrossifaxModule;

TEST_F(FighterModule, APadRunsAndTurnsItsFighterAndAJumpRisesAndLands) {
    Player *monk = nullptr, *popo = nullptr;
    // BeginFight hands back the two fighters through the out pointers. The fatal-failure guard
    // stops the test here if it failed.
    ASSERT_NO_FATAL_FAILURE(BeginFight(&monk, &popo));
    EXPECT_EQ(monk->character, MONK);
    EXPECT_EQ(popo->character, POPO);
    EXPECT_EQ(monk->maxJumps, 5) << "the session's jumps word plus one";
    EXPECT_EQ(monk->chargeMove, 1);
    // Forty steps let MONK drop onto its start and stand.
    Steps(40);
    ASSERT_EQ(monk->state, STANDING);
    const float x0 = monk->x, y0 = monk->y;

    const struct {
        SDL_GameControllerButton button;
        int facing;
    } runs[] = {{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT, -1}};
    // Each run holds one d-pad side for 20 steps, which must turn the fighter, run it, and carry
    // it more than 40 pixels that way. Thirty released steps then bring it back to STANDING.
    for (const auto& r : runs) {
        const float before = monk->x;
        pads[0].pushButton(r.button, true);
        Steps(20);
        EXPECT_EQ(monk->facing, r.facing);
        EXPECT_EQ(monk->state, RUNNING);
        EXPECT_GT((monk->x - before) * r.facing, 40) << "it ran that way";
        pads[0].pushButton(r.button, false);
        Steps(30);
        EXPECT_EQ(monk->state, STANDING);
    }
    EXPECT_NEAR(popo->x, Match()->room->start[1].x, 1) << "the other pad's fighter stayed";

    const float ground = monk->y;
    EXPECT_FLOAT_EQ(ground, y0);
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_A, true);
    float top = ground;
    int landedAt = -1;
    // A landing counts only after 5 steps, back at the starting height and in LANDED. The loop
    // gives up after 150 steps.
    for (int i = 0; i < 150 && landedAt < 0; ++i) {
        Step();
        top = std::min(top, monk->y);
        if (i > 5 && monk->y == ground && monk->state == LANDED) landedAt = i;
    }
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_LT(top, ground - 100) << "the jump rose";
    EXPECT_GT(landedAt, 0) << "and landed";
    EXPECT_EQ(monk->jumpsUsed, 1);
    (void)x0;
}

TEST_F(FighterModule, AShoulderInTheAirDashesThatWayThenLeavesTheFighterHelpless) {
    Start();
    Play();
    ReleaseFighters();
    Player* monk = Match()->Fighter(0);
    ASSERT_NE(monk, nullptr);
    Steps(40);
    // Twelve steps of held A put the fighter in the air before it dashes.
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_A, true);
    Steps(12);
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_A, false);
    ASSERT_FALSE(monk->OnGround());
    const float x0 = monk->x;
    // The stick holds left while the right shoulder is pressed for a single step.
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    Step();
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
    std::vector<int> states;
    for (int i = 0; i < 16; ++i) {
        Step();
        // Only changes of state are recorded, so the list reads AIRDASHING, then HELPLESS, with
        // nothing between.
        if (states.empty() || states.back() != monk->state) states.push_back(monk->state);
    }
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    const std::vector<int> expected = {AIRDASHING, HELPLESS};
    EXPECT_EQ(states, expected) << "the held stick beats the shoulder's side";
    EXPECT_EQ(monk->dashDir, -1);
    EXPECT_LT(monk->x, x0 - 40) << "it dashed left";
}

TEST_F(FighterModule, FightersDroppedAtEveryArenasStartsLandThere) {
    for (int arena = 0; arena < 10; ++arena) {
        // The arena is chosen before Start, and End closes each match, so every arena begins from
        // a fresh start.
        Common::Session::Get()->drossifaxArena = arena;
        Start();
        Play();
        ReleaseFighters();
        Steps(60);
        for (int slot = 0; slot < 2; ++slot) {
            Player* p = Match()->Fighter(slot);
            ASSERT_NE(p, nullptr);
            const Room::Point start = Match()->room->start[slot];
            EXPECT_EQ(p->state, STANDING) << "arena " << arena << " slot " << slot;
            EXPECT_TRUE(p->OnGround()) << "arena " << arena << " slot " << slot;
            EXPECT_NEAR(p->x, start.x, 1) << "arena " << arena << " slot " << slot;
            // The y check allows 8 pixels, since a fighter dropped at its start settles onto the
            // ground beneath it.
            EXPECT_NEAR(p->y, start.y, 8) << "arena " << arena << " slot " << slot;
        }
        End();
    }
}

}  // namespace
