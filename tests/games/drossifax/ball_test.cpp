// The ball and the fighters' side of it on a bare room and match state: deadly speed,
// hits, bounces, the goal warning, a boxed-in ball, the side walls, a ball pressed
// between solids; goals and ring-outs with their scores (never below 0), the fighter's
// return through its throne at the soft-stock speed, and the held ball thrown up.
#include <gtest/gtest.h>

#include <cmath>

#include "BareMatch.h"
#include "DrxSprites.h"
#include "brisvel/util/Random.h"
#include "games/Drossifax/AttackInfo.h"
#include "games/Drossifax/Ball.h"
#include "games/Drossifax/Characters.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Settings.h"
#include "games/Drossifax/Spawn.h"

using namespace Drossifax;
using namespace Drossifax::Constants;

namespace {

// Builds a bare match with two start points, a ball start and a three-minute match already
// playing. Fixing the random seed at 5 makes any random choice in the code under test, such as
// where a new ball throne goes, repeat from run to run.
struct BallRoom : drossifaxtest::BareMatch {
    void SetUp() override {
        BareMatch::SetUp();
        room.start[0] = {900, 1222};
        room.start[1] = {2100, 1222};
        room.ballStart = {1500, 650};
        s->minutes = 3;
        s->playing = 1;
        brisvel::srand(5);
    }
    // The ball is activated and room.Process() is run before it is returned, so it is already in
    // room.Objects() when a test calls InRoom or Count, or removes it.
    Ball* MakeBall(float x, float y) {
        Ball* b = new Ball(&room, x, y);
        b->active = 1;
        room.Process();
        return b;
    }
    // A solid block with its top-left corner at (x, y).
    Solid* Block(float x, float y, float w, float h) {
        // The block's size comes from scaling the block sprite by w and h. Nothing is processed
        // here, so callers run room.Process() themselves before the block can collide.
        Solid* b = new Solid(&room, x, y);
        b->SetSprite(&Sprites::sBlock1x1);
        b->xscale = w;
        b->yscale = h;
        return b;
    }
    // A linear scan of room.Objects(). It is used after a Process to see whether a removal has
    // taken effect.
    bool InRoom(const GameObject* o) const {
        for (GameObject* p : room.Objects())
            if (p == o) return true;
        return false;
    }
    // Counts objects whose kind bits share any bit with the mask, so a mask of several kinds
    // counts objects of any of them.
    int Count(unsigned kind) const {
        int n = 0;
        for (GameObject* p : room.Objects()) n += (p->kind & kind) != 0;
        return n;
    }
};

// The cases sit on both sides of 1600. Exactly 1600 is not deadly, but 1600.01 is. Either axis and
// either sign counts. (-1599, 1599) has a combined speed of about 2261 yet stays harmless, so the
// limit is checked per axis, not on the combined speed.
TEST_F(BallRoom, DeadlyOnlyAboveItsSpeed) {
    const struct {
        float xv, yv;
        bool deadly;
    } cases[] = {{1600, 0, false}, {1600.01f, 0, true}, {0, -1600.5f, true}, {-1599, 1599, false}};
    for (const auto& c : cases) {
        Ball* b = MakeBall(1500, 500);
        b->xVel = c.xv;
        b->yVel = c.yv;
        b->BallStep();
        EXPECT_EQ(bool(b->deadly), c.deadly) << c.xv << ", " << c.yv;
        // Each case's ball is removed and processed away, so the next MakeBall starts with no
        // other ball in the room.
        room.RemoveObject(b);
        room.Process();
    }
}

TEST_F(BallRoom, AHitPopsTheBallUpOrLetsItThrough) {
    const struct {
        float xv;
        float xAfter, yAfter;
    } cases[] = {
        {2500, -125, -1000},        // pops up, 5 per cent reversed
        {3500, 3150, 100 * 0.95f},  // passes through at 90 per cent
        {1000, -200, 50},           // rebounds
    };
    for (const auto& c : cases) {
        Ball* b = MakeBall(1500, 500);
        // The victim is built on the stack with a null room, so it never joins a room; it exists
        // only as the argument to BallHitPlayer.
        Player victim(nullptr, 1500, 500);
        victim.xVel = 100;
        b->xVel = c.xv;
        b->yVel = 100;
        b->BallHitPlayer(&victim);
        EXPECT_FLOAT_EQ(b->xVel, c.xAfter) << c.xv;
        EXPECT_FLOAT_EQ(b->yVel, c.yAfter) << c.xv;
        EXPECT_EQ(b->fastFrames, -12);
        room.RemoveObject(b);
        room.Process();
    }
}

// An upward hit on a falling ball halves its fall; a bouncing (deadly) ball is sent
// back up instead, and its stun is armed by the hit.
TEST_F(BallRoom, AnUpwardHitSlowsAFallingBallOrSendsABouncingOneBack) {
    // xv 0 leaves the ball harmless, while 1700 is above the 1600 limit, so BallStep makes it
    // deadly. With yVel 300, the harmless ball slows to 150 and the deadly one is sent back at
    // -300.
    for (float xv : {0.0f, 1700.0f}) {
        Ball* b = MakeBall(1500, 500);
        Player* a = new Player(&room, 1400, 450, 0, MONK, false);
        a->SetupCharacter();
        room.Process();
        AttackRect* box = a->attackRect;
        box->knockbackX = 0;
        box->knockbackY = -180;
        box->damage = 12;
        box->hitValue41 = -1;
        b->xVel = xv;
        b->yVel = 300;
        b->BallStep();
        ASSERT_EQ(bool(b->deadly), xv > 0);
        // The hit is set by hand through struckBy and beenHit rather than by box overlap, so
        // CheckBeenHit reads exactly this box's knockback and damage.
        b->struckBy = box;
        b->beenHit = 1;
        b->CheckBeenHit();
        EXPECT_FLOAT_EQ(b->yVel, xv > 0 ? -300.0f : 150.0f) << xv;
        EXPECT_GT(b->hitDamage, 0) << "the stun is armed";
        room.RemoveObject(b);
        room.RemoveObject(a);
        room.Process();
    }
}

// After one EndStep the single trail has life 0.6. After seven more, the list is no longer than
// afterLength and no trail with life at or below zero is left.
TEST_F(BallRoom, ItsTrailStartsAtTheAfterImagesAlphaAndFades) {
    Ball* b = MakeBall(1500, 500);
    b->EndStep();
    ASSERT_EQ(b->ballTrails.size(), 1u);
    EXPECT_FLOAT_EQ(b->ballTrails[0].life, 0.7f - 0.1f) << "0.7, less this step's fade";
    for (int i = 0; i < 7; ++i) b->EndStep();
    EXPECT_LE(b->ballTrails.size(), size_t(b->afterLength));
    for (const Ball::BallTrail& t : b->ballTrails) EXPECT_GT(t.life, 0);
}

// The floor block's top is at 1048, under the ball at 1000. 101 bounces to -75.75, that is -0.75 ×
// 101. Exactly 100 comes to rest at 0, and an upward -300 is left alone.
TEST_F(BallRoom, BouncesAbove100RestsAtItAndLeavesWhenPoppedUp) {
    // A ball popped up off the floor keeps its upward speed.
    const struct {
        float v, after;
    } cases[] = {{100, 0}, {101, -75.75f}, {-300, -300}};
    for (const auto& c : cases) {
        Ball* b = MakeBall(1500, 1000);
        Solid* floor = Block(1300, 1048, 400, 100);
        room.Process();
        b->yVel = c.v;
        b->BallStep();
        EXPECT_FLOAT_EQ(b->yVel, c.after) << c.v;
        room.RemoveObject(b);
        room.RemoveObject(floor);
        room.Process();
    }
}

// The warning line is 0.95 × room.height. A warning is counted when preGoalArmed goes from set to
// clear across one step. Rising 20 above the line does not re-arm it, but six steps 40 above do.
// Arena 7 moves the line to twice the room's height, out of reach.
TEST_F(BallRoom, TheGoalWarningSoundsOncePerDescent) {
    Ball* b = MakeBall(1500, 500);
    const float g = b->GetGoalSFXY();
    EXPECT_FLOAT_EQ(g, 0.95f * room.height);
    int warnings = 0;
    auto step = [&](float y) {
        b->y = y;
        const bool armed = b->preGoalArmed;
        room.UpdateAlarms();
        b->EndStep();
        warnings += armed && !b->preGoalArmed;
    };
    for (int i = 0; i < 10; ++i) step(g + 10);  // falls past the line and stays below
    step(g - 20);                                // up a little: not yet re-armed
    for (int i = 0; i < 10; ++i) step(g + 10);
    EXPECT_EQ(warnings, 1);
    for (int i = 0; i < 6; ++i) step(g - 40);  // well above: re-armed
    step(g + 10);
    EXPECT_EQ(warnings, 2);
    CurrentSettings.arena = 7;
    EXPECT_FLOAT_EQ(b->GetGoalSFXY(), 2.0f * room.height) << "never inside the lagoon";
}

// The block covers x 1400 to 1600 and y 900 to 1100, enclosing the ball at (1500, 1000). One
// BallStep and one Process are enough to remove the ball, clear s->ball and leave one spawn
// object.
TEST_F(BallRoom, ABoxedInBallRespawnsFromANewThroneThatStep) {
    Ball* b = MakeBall(1500, 1000);
    Block(1400, 900, 200, 200);
    room.Process();
    b->BallStep();
    room.Process();
    EXPECT_FALSE(InRoom(b));
    EXPECT_EQ(s->ball, nullptr);
    EXPECT_EQ(Count(kKindSpawn), 1) << "a ball throne at the spawn point";
}

// Fast balls near either side are turned back. Slow ones (60 and -80) keep their sign but still
// end within 0 and room.width after three movement steps.
TEST_F(BallRoom, TheBallStaysInsideTheRoomsSides) {
    const struct {
        float x, xv;
        bool reversed;
    } cases[] = {{2995, 1200, true}, {2999, 60, false}, {5, -1200, true}, {1, -80, false}};
    for (const auto& c : cases) {
        Ball* b = MakeBall(c.x, 500);
        b->xVel = c.xv;
        for (int i = 0; i < 3; ++i) b->ScrMovement();
        EXPECT_GE(b->x, 0);
        EXPECT_LE(b->x, room.width);
        EXPECT_EQ(b->xVel * c.xv < 0, c.reversed) << c.x << " at " << c.xv;
        room.RemoveObject(b);
        room.Process();
    }
}

// The first block reaches from x -100 to 1501. The second starts at 3100 with a width of -1601, so
// it reaches down to 1499. They overlap around the ball at 1500.
TEST_F(BallRoom, ABallDroppedBetweenTwoSolidsDoesNotHang) {
    Ball* b = MakeBall(1500, 1000);
    // Pressed between two solids that meet at it, each pushing it towards the other.
    Block(-100, -4000, 1601, 9000);
    Block(3100, -4000, -1601, 9000);
    room.Process();
    // DoDropItem must give up after moving the ball at most the room's width and leave it in state
    // NONE, rather than looping.
    b->DoDropItem();
    EXPECT_LE(std::fabs(b->x - 1500), room.width) << "it stops after the room's width";
    EXPECT_EQ(b->state, NONE);
    // The stuck check then sends a new ball.
    b->BallStep();
    room.Process();
    EXPECT_FALSE(InRoom(b));
    EXPECT_EQ(Count(kKindSpawn), 1);
}

// A fighter of slot 0 (left team) or 1 (right team) with its throne.
struct Fighter {
    Player* p;
    Spawn* throne;
};

struct Outs : BallRoom {
    // Places a MONK at its slot's start point and activates it. Its throne from Spawn::ForFighter
    // is linked to it, and it is registered in s->players, before one Process lets everything
    // join.
    Fighter Make(int slot) {
        Player* p = new Player(&room, room.start[slot].x, room.start[slot].y, slot, MONK, false);
        p->SetupCharacter();
        p->active = 1;
        Spawn* t = Spawn::ForFighter(&room, slot, p);
        p->spawn = t;
        s->players[slot] = p;
        room.Process();
        return {p, t};
    }
};

// Worked numbers: penalty 3 on a score of 5 leaves 2. Penalty 3 on a score of 1 stops at 0.
// Penalty -1 keeps the fighter's score and raises the other team's from 3 to 4 by the goal value
// of 1. Each case also checks the outs count, the fighter sent back to its start x, the flash
// counter at 100 and ballCheckTimer at 15.
TEST_F(Outs, ARingOutCostsThePenaltyButNeverBelowZero) {
    const struct {
        int penalty, score, other;
        int scoreAfter, otherAfter;
    } cases[] = {
        {1, 0, 0, 0, 0},  // nothing to lose
        {1, 1, 0, 0, 0},
        {3, 1, 0, 0, 0},  // never below 0
        {3, 5, 2, 2, 2},
        {-1, 2, 3, 2, 4},  // a negative penalty gives the other team the goal value
    };
    for (const auto& c : cases) {
        for (int slot : {0, 1}) {
            // SetUp is called directly, with TearDown at the end of the loop body, so each case
            // and slot gets a fresh room and score.
            SetUp();
            CurrentSettings.ringOutPenalty1v1 = c.penalty;
            CurrentSettings.goalValue1v1 = 1;
            Fighter f = Make(slot);
            // Slot 0's team keeps its score in word 1 and slot 1's team in word 0.
            const int side = slot == 1 ? 0 : 1;  // its team's score word
            score->scores[side] = c.score;
            score->scores[1 - side] = c.other;
            f.p->y = room.height + 65.0f;
            f.p->CheckWorldBounds();
            EXPECT_EQ(score->scores[side], c.scoreAfter) << c.penalty << "/" << c.score;
            EXPECT_EQ(score->scores[1 - side], c.otherAfter) << c.penalty << "/" << c.score;
            EXPECT_EQ(score->outs[side], 1);
            EXPECT_EQ(score->outs[1 - side], 0);
            EXPECT_FALSE(f.p->active);
            EXPECT_FLOAT_EQ(f.p->x, room.start[slot].x);
            EXPECT_EQ(s->ringOutFlash[slot].counter, 100);
            EXPECT_EQ(s->ballCheckTimer, 15);
            TearDown();
        }
    }
}

// The seventh out sets closeSpeed to 0.5. Each frame runs the room's alarms, its objects and its
// drawing; the 400 cap ends the loop if the fighter never returns.
TEST_F(Outs, TheThroneBringsAnOutFighterBackAtTheSoftStockSpeed) {
    Fighter f = Make(0);
    score->outs[1] = 6;  // the left team's outs so far
    f.p->y = room.height + 65.0f;
    f.p->CheckWorldBounds();
    EXPECT_EQ(score->outs[1], 7);
    EXPECT_TRUE(f.throne->spawning);
    EXPECT_FLOAT_EQ(f.throne->radius, 100);
    EXPECT_FLOAT_EQ(f.throne->closeSpeed, 0.5f) << "seven outs: half a pixel a frame";
    int frames = 0;
    while (!f.p->active && frames < 400) {
        ++frames;
        room.UpdateAlarms();
        room.Process();
        room.Draw();
    }
    EXPECT_EQ(frames, 190) << "(100 - 6) / 0.5 frames, closed on the next, released the step after";
}

// 84 pixels below the room's bottom is out for a plain fighter, since 65 already is. It is not out
// for a HELPLESS one. After 60 more checks while falling it is still in; the 61st puts it out.
TEST_F(Outs, AHelplessFighterGetsThirtyTwoMorePixelsFor60Frames) {
    Fighter f = Make(1);
    f.p->state = HELPLESS;
    f.p->y = room.height + 64 + 20.0f;
    f.p->CheckWorldBounds();
    EXPECT_TRUE(f.p->active) << "within its extra margin";
    f.p->state = FALLING;
    for (int i = 0; i < 60; ++i) f.p->CheckWorldBounds();
    EXPECT_TRUE(f.p->active);
    f.p->CheckWorldBounds();
    EXPECT_FALSE(f.p->active) << "the margin is gone once its counter is back at 1";
}

// Falling out clears both links of the held ball and throws it up at -320 from 180 pixels above
// where the fighter was.
TEST_F(Outs, AFighterFallingOutWithTheBallThrowsItUp) {
    Fighter f = Make(0);
    Ball* b = MakeBall(f.p->x, f.p->y);
    f.p->GrabBall(b);
    EXPECT_EQ(b->state, HELD);
    EXPECT_EQ(f.p->heldBall, b);
    EXPECT_EQ(b->holder, f.p);
    f.p->y = room.height + 65.0f;
    b->y = f.p->y;
    f.p->CheckWorldBounds();
    EXPECT_EQ(f.p->heldBall, nullptr);
    EXPECT_EQ(b->holder, nullptr);
    EXPECT_FLOAT_EQ(b->yVel, -320);
    EXPECT_FLOAT_EQ(b->y, room.height + 65.0f - 180);
}

// A ball below the bottom at x 600 scores in word 0, and at 2400 in word 1. A score already at 9
// stays there. In sudden death, the other word at 3 blocks the goal, while 0 to 0 still scores.
// The ball is always removed and a new one marked due.
TEST_F(Outs, TheBallFallingOutScoresForTheTeamAttackingThatHalf) {
    const struct {
        float x;
        int before[2];
        bool sudden;
        int after[2];
    } cases[] = {
        {600, {0, 0}, false, {1, 0}},   // left half: the right team (word 0)
        {2400, {0, 0}, false, {0, 1}},  // right half: the left team
        {2400, {0, 9}, false, {0, 9}},  // at most 9
        {600, {0, 3}, true, {0, 3}},    // sudden death after a score above 2: no change
        {600, {0, 0}, true, {1, 0}},
    };
    for (const auto& c : cases) {
        SetUp();
        CurrentSettings.goalValue1v1 = 1;
        s->suddenDeath = c.sudden;
        score->scores[0] = c.before[0];
        score->scores[1] = c.before[1];
        Ball* b = MakeBall(c.x, room.height + 113.0f);
        b->releaseTimer = 1;
        b->CheckWorldBounds();
        room.Process();
        EXPECT_EQ(score->scores[0], c.after[0]) << c.x;
        EXPECT_EQ(score->scores[1], c.after[1]) << c.x;
        EXPECT_FALSE(InRoom(b)) << "the ball is removed";
        EXPECT_TRUE(s->ballDue);
        EXPECT_EQ(s->goalFlash.counter, 100);
        EXPECT_EQ(s->ballCheckTimer, 15);
        TearDown();
    }
}

}  // namespace
