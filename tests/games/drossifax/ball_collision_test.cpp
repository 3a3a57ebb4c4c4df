// The ball in the match's collision pass, on the real step with four MONKs on arena 3's
// floor: swings strike a loose ball but not a held one, a deadly ball strikes everyone
// but its thrower, boxes meeting over the ball pop it (out of a carrier's hands too),
// clashes of three and four fighters pair up from the highest slot down, a thrown
// ball calms down by itself with its stun running out, a jab sends a deadly falling
// ball back up, a ball thrown into a wall bounces back with its sound, and a crouch
// throw rolls the ball along the floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "DrossifaxHarness.h"
#include "SoundLog.h"
#include "DrxSprites.h"
#include "games/Drossifax/Ball.h"
#include "games/Drossifax/FX.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Spawn.h"

using namespace Drossifax;
using namespace Drossifax::Constants;

namespace {

const float kFloorY = 1222;  // where a fighter stands on arena 3's floor
const float kX = 1500;       // the middle of the fights

class BallFights : public drossifaxtest::AttackModule {
protected:
    // Where a fighter stands: its x on the floor and its facing.
    struct Spot {
        float x;
        int facing;
    };
    // Four MONKs, two a side, each on its own pad.
    void SetUp() override {
        AttackModule::SetUp();
        if (IsSkipped()) return;
        Common::Session::Data* s = Common::Session::Get();
        for (int i = 0; i < 4; ++i) {
            Common::Session::Player& p = s->players[i];
            p.type = Common::Session::kPlayerWholeController;
            p.side = i % 2 == 0 ? Common::Session::kSideLeft : Common::Session::kSideRight;
            p.controller = i;
            p.character = 0;
            p.technique = 0;
            p.jumps = 4;
        }
    }
    // The match playing, every fighter out of its throne and standing.
    void Begin4() {
        for (int i = 0; i < 4; ++i) Attach();
        Start();
        Play();
        ReleaseFighters();
        Steps(40);
        for (int slot = 0; slot < 4; ++slot) {
            ASSERT_NE(F(slot), nullptr);
            F(slot)->hitRect->invulnerable = 0;
        }
        // The intro's throne brings the first ball; each case makes its own.
        for (int k = 0; k < 600 && !Match()->ball; ++k) Frame1();
        ASSERT_NE(Match()->ball, nullptr);
        RemoveBall();
    }
    // The fighter in the slot catches the ball through the collision pass.
    bool CatchBall(int slot, const Spot (&spots)[4]) {
        Ball* ball = static_cast<Ball*>(Match()->ball);
        for (int k = 0; k < 10 && ball && F(slot)->heldBall != ball; ++k) {
            ball->x = F(slot)->x;
            ball->y = kFloorY + 40;
            Place(spots);
            Frame1();
        }
        return ball && F(slot)->heldBall == ball && ball->state == HELD;
    }
    // Takes the ball away, out of any hands first (they may catch again after the
    // drop's catch delay).
    void RemoveBall() {
        if (Player* b = static_cast<Ball*>(Match()->ball)) {
            if (b->holder) b->holder->DropItem();
            Match()->room->RemoveObject(b);
        }
        Steps(30);
    }
    Player* F(int slot) { return Match()->Fighter(slot); }
    // The ball as its throne brings it, active at once.
    Ball* MakeBall(float x, float y) {
        Ball* b = static_cast<Ball*>(Spawn::MakeBall(Match()->room, x, y));
        Frame1();
        return b;
    }
    void Place(const Spot (&spots)[4]) {
        for (int slot = 0; slot < 4; ++slot) {
            F(slot)->x = spots[slot].x;
            F(slot)->y = kFloorY;
            F(slot)->facing = spots[slot].facing;
        }
    }
    void Attack(int slot, bool down) { pads[slot].pushButton(SDL_CONTROLLER_BUTTON_X, down); }
    // The fighters in `who` press attack together; they are held on their spots until
    // their jab boxes have met something or the swing is over.
    void SwingFrom(const Spot (&spots)[4], std::initializer_list<int> who) {
        Place(spots);
        Frame1();
        for (int slot : who) Attack(slot, true);
        Place(spots);
        Frame1();
        for (int slot : who) Attack(slot, false);
        for (int k = 0; k < 6; ++k) {
            Place(spots);
            Frame1();
        }
    }
    // The pairs that clashed, by the one-shot effect left midway between each pair.
    std::set<std::pair<int, int>> ClashPairs(const Spot (&spots)[4]) {
        std::set<std::pair<int, int>> pairs;
        for (GameObject* o : Match()->room->Objects()) {
            if (o->GetSprite() != &Sprites::sClashHeavy) continue;
            for (int a = 0; a < 4; ++a)
                for (int b = a + 1; b < 4; ++b)
                    if (std::fabs((spots[a].x + spots[b].x) / 2 - o->x) < 0.5f) pairs.insert({a, b});
        }
        return pairs;
    }
};

// MONK's jab box, standing, reaches 41 to 88 pixels in front and 64 to 111 below the
// origin. Fighters not in a case stand well apart at either end.
const float kFarL = 700, kFarR = 2300;

TEST_F(BallFights, TheBallInTheCollisionPass) {
    Begin4();
    enum Ball_ { kLoose, kHeldBy2 };
    const struct Case {
        const char* name;
        Spot spots[4];
        std::initializer_list<int> swing;
        float ballX;
        Ball_ ball;
        bool clash;      // the swingers end in CLASH
        bool popped;     // the ball flies up at 400 + the other box's strength
        int struckBy;    // the slot whose swing struck the ball, -1 none
        bool carried;    // fighter 2 still carries the ball
    } cases[] = {
        {"a swing over a loose ball strikes it; its box first finds the ball's box: no clash, no pop",
         {{kX, 1}, {kFarR, -1}, {kFarL, 1}, {kFarR + 200, -1}}, {0}, kX + 65, kLoose, false, false, 0, false},
        {"a swing over a fighter carrying the ball strikes the fighter, not the ball",
         {{kX, 1}, {kFarR, -1}, {kX + 70, -1}, {kFarR + 200, -1}}, {0}, kX + 70, kHeldBy2, false, false, -1, false},
        {"two boxes meeting over a loose ball pop it",
         {{kX, 1}, {kX + 130, -1}, {kFarL, 1}, {kFarR + 200, -1}}, {0, 1}, kX + 65, kLoose, true, true, -1, false},
        {"two boxes meeting over a carried ball pop it out of the carrier's hands",
         {{kX, 1}, {kX + 130, -1}, {kX + 65, 1}, {kFarR + 200, -1}}, {0, 1}, kX + 65, kHeldBy2, true, true, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place(c.spots);
        Steps(30);  // any earlier swing has ended and every stun has worn off
        Ball* ball = MakeBall(c.ballX, kFloorY + 40);
        ASSERT_EQ(Match()->ball, ball);
        if (c.ball == kHeldBy2) {
            ASSERT_TRUE(CatchBall(2, c.spots));
        }
        const float damageBefore = ball->hitDamage;
        const AttackRect* box0 = F(0)->attackRect;
        // Watch the ball step by step: the pop is seen on the step it happens.
        Place(c.spots);
        Frame1();
        for (int slot : c.swing) Attack(slot, true);
        Place(c.spots);
        Frame1();
        for (int slot : c.swing) Attack(slot, false);
        bool popped = false, clashed = false;
        int soonest = 1;  // the ball's frames since release, at their lowest
        for (int k = 0; k < 6; ++k) {
            Place(c.spots);
            const float strength0 = std::fabs(box0->knockbackX) + std::fabs(box0->knockbackY);
            Frame1();
            // Popped straight up by slot 1 (after slot 0) with slot 0's strength; its
            // stun ends at once, and the speed keeps to the 680 cap of a ball at play.
            const float lift = std::max(-400 - strength0, -680.0f);
            if (ball->xVel == 0 && ball->yVel >= lift - 1 && ball->yVel <= lift + 16)
                popped = true;
            for (int slot : c.swing) clashed |= F(slot)->state == CLASH;
            soonest = std::min(soonest, ball->releaseTimer);
        }
        EXPECT_EQ(clashed, c.clash);
        EXPECT_EQ(popped, c.popped);
        if (c.struckBy >= 0) {
            EXPECT_EQ(ball->lastAttacker, F(c.struckBy));
            EXPECT_GT(ball->hitDamage, 0) << "the strike armed its stun";
        } else if (!c.popped) {
            EXPECT_NE(ball->lastAttacker, F(0)) << "never struck";
            EXPECT_EQ(ball->hitDamage, damageBefore) << "never struck";
        }
        if (c.ball == kHeldBy2) {
            EXPECT_EQ(F(2)->heldBall, nullptr) << "nobody holds a ball that flew or fell";
            EXPECT_EQ(ball->holder, nullptr);
            if (!c.popped) {
                EXPECT_EQ(F(2)->lastAttacker, F(0)) << "the carrier took the hit";
                EXPECT_LE(soonest, -20) << "knocked loose, it is not caught again at once";
            }
        }
        // However it was met, the ball comes out of its hit lag and stun by itself.
        for (int k = 0; k < 240; ++k) {
            Place(c.spots);
            Frame1();
        }
        EXPECT_TRUE(ball->active);
        EXPECT_NE(ball->state, TUMBLING);
        EXPECT_NE(ball->state, HITSTUNNED);
        EXPECT_NE(ball->state, HITLAGGED);
        EXPECT_NE(ball->state, HITPAUSED);
        RemoveBall();
    }
}

// Clashes run from the highest slot down; each clears the entries naming its slot's
// own fighter, so a fighter whose box first found a third one's may clash twice, and a
// fighter whose only meeting was with an already paired slot may be left out.
TEST_F(BallFights, ClashesOfThreeAndFourFightersPairUpFromTheHighestSlot) {
    Begin4();
    RemoveBall();
    using Pairs = std::set<std::pair<int, int>>;
    const struct Layout {
        const char* name;
        Spot spots[4];
        Pairs pairs;
    } layouts[] = {
        // 1's box meets 0's and 2's; 2's finds 1's, 1's finds 0's.
        {"a chain of three", {{kX + 158, -1}, {kX, 1}, {kX - 30, 1}, {kFarR + 200, -1}}, {{1, 2}, {0, 1}}},
        // 2's box finds 0's; 1's box found only 2's, whose entry named 0: 1 is left out.
        {"three, one left out", {{kX - 30, 1}, {kX + 154, -1}, {kX, 1}, {kFarR + 200, -1}}, {{0, 2}}},
        // 0's, 2's and 3's boxes each find 1's first; 1's finds 0's.
        {"three on one", {{kX + 158, -1}, {kX, 1}, {kX - 30, 1}, {kX - 26, 1}}, {{1, 3}, {1, 2}, {0, 1}}},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        Place(l.spots);
        Steps(60);  // earlier clashes have recovered
        const int fighters = l.spots[3].x == kFarR + 200 ? 3 : 4;
        std::initializer_list<int> all3 = {0, 1, 2}, all4 = {0, 1, 2, 3};
        for (GameObject* o : Match()->room->Objects())
            if (o->GetSprite() == &Sprites::sClashHeavy) Match()->room->RemoveObject(o);
        // Held on their spots until the boxes meet.
        Place(l.spots);
        Frame1();
        for (int slot : fighters == 3 ? all3 : all4) Attack(slot, true);
        int clashes = 0;
        for (int k = 0; k < 6 && clashes == 0; ++k) {
            Place(l.spots);
            Frame1();
            if (k == 0)
                for (int slot = 0; slot < 4; ++slot) Attack(slot, false);
            for (int slot = 0; slot < 4; ++slot) clashes += F(slot)->state == CLASH;
        }
        EXPECT_EQ(ClashPairs(l.spots), l.pairs);
        for (int slot = 0; slot < fighters; ++slot) {
            bool paired = false;
            for (const auto& pr : l.pairs) paired |= pr.first == slot || pr.second == slot;
            EXPECT_EQ(F(slot)->state == CLASH, paired) << "slot " << slot;
        }
    }
}

// A fully charged throw makes the ball deadly for a few steps: it strikes the fighter in
// its path, never the thrower it starts inside, and calms down by itself. Tap throws
// arm the same stun each time, and the stun wears off.
TEST_F(BallFights, AThrownBallIsDeadlyForAWhileStrikesAllButItsThrowerAndCalmsDown) {
    Begin4();
    // The fighter in the slot stands in the deadly ball's way, just ahead of it.
    for (int inPath : {1, 0}) {
        SCOPED_TRACE(inPath == 0 ? "the thrower in the way" : "another fighter in the way");
        RemoveBall();
        const Spot spots[4] = {{kX, 1}, {kFarL - 200, -1}, {kFarL, 1}, {kFarL - 100, -1}};
        Ball* ball = MakeBall(kX, kFloorY + 40);
        ASSERT_TRUE(CatchBall(0, spots));
        // Held until the charge fires the throw by itself.
        Attack(0, true);
        int released = -1, deadlyFrom = -1, deadlyTo = -1;
        bool struck = false;
        float stun = 0;
        for (int k = 0; k < 200 && Match()->ball == ball; ++k) {
            if (released < 0) Place(spots);
            if (ball->deadly && deadlyTo < 0) {
                F(inPath)->x = ball->x + 20;
                F(inPath)->y = kFloorY;
            }
            Frame1();
            if (released < 0 && ball->state != HELD) released = k;
            if (ball->deadly && deadlyFrom < 0) deadlyFrom = k;
            if (!ball->deadly && deadlyFrom >= 0 && deadlyTo < 0) deadlyTo = k;
            struck |= F(inPath)->lastAttacker == ball;
            stun = std::max(stun, F(inPath)->hitDamage);
        }
        Attack(0, false);
        ASSERT_GE(released, 0);
        ASSERT_GE(deadlyFrom, released) << "a full throw is fast enough to be deadly";
        ASSERT_GT(deadlyTo, deadlyFrom) << "and stops being deadly on its own";
        EXPECT_LT(deadlyTo - deadlyFrom, 30);
        EXPECT_EQ(struck, inPath != 0);
        // A deadly ball's strike always adds half its damage (20, times 1 with no jump
        // spent), even to a fighter with no stun yet.
        if (inPath != 0) {
            EXPECT_FLOAT_EQ(stun, 10);
        }
    }

    // Four tap throws, each caught again: each arms the same stun, which runs out.
    const Spot alone[4] = {{kX, 1}, {kFarL - 200, -1}, {kFarL, 1}, {kFarL - 100, -1}};
    float armed[4] = {};
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        RemoveBall();
        Ball* ball = MakeBall(kX, kFloorY + 40);
        ASSERT_TRUE(CatchBall(0, alone));
        Attack(0, true);
        Place(alone);
        Frame1();
        Attack(0, false);
        float last = 1e9f;
        bool decays = true, over = false;
        for (int k = 0; k < 120 && Match()->ball == ball; ++k) {
            Place(alone);
            Frame1();
            const bool stunned = ball->state == TUMBLING || ball->state == HITSTUNNED;
            armed[t] = std::max(armed[t], ball->hitDamage);
            if (stunned) decays &= ball->hitDamage <= last;
            if (stunned) last = ball->hitDamage;
            over |= armed[t] > 0 && ball->hitDamage <= 0 && !stunned && ball->state != HITPAUSED;
        }
        EXPECT_GT(armed[t], 0) << "the throw armed the ball's stun";
        EXPECT_FLOAT_EQ(armed[t], armed[0]) << "not added onto the last throw's";
        EXPECT_TRUE(decays);
        EXPECT_TRUE(over) << "the stun ran out";
    }
}

// A jab that meets a falling ball halves its fall; one that meets it while it is deadly
// (its bounce flag set) sends it back up as fast as it came, with less than a third of
// the lift, and arms its stun either way. A ball thrown down from the air is deadly
// for a few steps while it falls (a throw from the ground bounces off the floor before
// a hit on it is settled, and leaves rising); the jab of a fighter standing behind the
// thrower meets it, pressed a step or two before the throw while it is deadly, or a few
// steps after once it has calmed down. The step of the jab is found by trying each.
TEST_F(BallFights, AJabSendsADeadlyFallingBallBackUpAndOnlyHalvesACalmOne) {
    Begin4();
    struct Met {
        bool deadly;
        float before, after;  // the fall just before the hit and the speed it leaves with
        float lift;           // the push the hit gives it, still to come while it is frozen
        bool armed, rises;
    };
    std::vector<Met> met;
    for (int lead = -3; lead <= 3; ++lead) {
        SCOPED_TRACE(lead);
        RemoveBall();
        const Spot spots[4] = {{kX, 1}, {kX - 65, 1}, {kFarL, 1}, {kFarL - 100, -1}};
        Place(spots);
        ASSERT_TRUE(StepUntil([&] { return F(0)->state == STANDING && F(1)->state == STANDING; }, 300));
        Ball* ball = MakeBall(kX, kFloorY + 40);
        ASSERT_TRUE(CatchBall(0, spots));
        // Up with the ball, and down again to 80 pixels over the floor.
        Place(spots);
        Frame1();
        Tap(0, SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(StepUntil([&] { return !F(0)->OnGround() && F(0)->yVel > 0 && F(0)->y > kFloorY - 80; }, 120));
        // The thrower throws down (down held with attack) at step `throwAt`; the fighter
        // behind it, on the floor, jabs at step `jabAt`.
        const int throwAt = std::max(0, -lead), jabAt = std::max(0, lead);
        bool hit = false;
        Met m{};
        for (int j = 0; j < 30 && Match()->ball == ball && !hit; ++j) {
            if (ball->state == HELD) F(1)->x = F(0)->x - 65;
            F(1)->y = kFloorY;
            F(1)->facing = 1;
            pads[0].pushButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, j == throwAt);
            Attack(0, j == throwAt);
            Attack(1, j == jabAt);
            m.before = ball->yVel;
            Frame1();
            hit = ball->lastAttacker == F(1);
        }
        pads[0].pushButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
        Attack(0, false);
        Attack(1, false);
        if (!hit || m.before <= 0) continue;  // missed, or met it on its way up
        ASSERT_NE(F(1)->lastAttacker, ball) << "the jab met the ball before the ball met the fighter";
        m.deadly = ball->deadly;
        m.after = ball->yVel;
        m.lift = ball->yAcc;
        m.armed = ball->hitDamage > 0 && ball->state == HITPAUSED;
        // Out of its hit pause it flies the way the hit sent it.
        const float y0 = ball->y;
        ASSERT_TRUE(StepUntil([&] { return ball->active; }, 10));
        Steps(2);
        m.rises = ball->y < y0;
        met.push_back(m);
    }
    const auto deadly = std::find_if(met.begin(), met.end(), [](const Met& m) { return m.deadly; });
    const auto calm = std::find_if(met.begin(), met.end(), [](const Met& m) { return !m.deadly; });
    ASSERT_NE(deadly, met.end()) << "some jab met the ball while it was deadly";
    ASSERT_NE(calm, met.end()) << "and some after it had calmed down";
    EXPECT_GT(deadly->before, 1600) << "falling faster than the deadly speed";
    EXPECT_NEAR(deadly->after, -deadly->before, 1) << "sent back up as fast as it fell";
    EXPECT_TRUE(deadly->rises);
    EXPECT_GT(calm->before, 0);
    EXPECT_NEAR(calm->after, calm->before / 2, 1) << "a calm ball's fall is only halved";
    EXPECT_LT(calm->lift, 0) << "and lifted by the full knockback";
    EXPECT_LT(deadly->lift, 0);
    EXPECT_LE(-deadly->lift, 0.3f * -calm->lift) << "a deadly ball takes less than a third of the lift";
    for (const Met& m : met) EXPECT_TRUE(m.armed) << "every hit arms the ball's stun";
}

// A ball thrown into a wall comes back, and each bounce sounds once: off the room's side
// with the screen-bounce sound, off a solid (a block standing on the floor) at 0.8 of its
// speed with one of its bounce sounds. Its flight there and back is watched step by
// step; nothing else sounds a bounce while it flies.
TEST_F(BallFights, ABallThrownIntoAWallBouncesBackWithItsSound) {
    Begin4();
    testsupport::SoundLog played;
    const std::string screenBounce = SoundEffectTable[35].file;
    const std::initializer_list<const char*> bounce = {SoundEffectTable[32].file, SoundEffectTable[33].file,
                                                       SoundEffectTable[34].file};
    const struct Case {
        const char* name;
        float throwerX;
        bool block;     // a solid wall 300 pixels ahead; else the room's right side
        float keeps;    // of its speed, back the other way
    } cases[] = {
        {"the room's side", 2800, false, 1.0f},
        {"a solid wall", 1800, true, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveBall();
        Solid* block = nullptr;
        if (c.block) {
            block = new Solid(Match()->room, c.throwerX + 300, kFloorY - 320);
            block->SetSprite(&Sprites::sBlock1x1);
            block->xscale = 60;
            block->yscale = 440;
        }
        const Spot spots[4] = {{c.throwerX, 1}, {kFarL - 200, -1}, {kFarL, 1}, {kFarL - 100, -1}};
        Place(spots);
        Steps(30);
        Ball* ball = MakeBall(c.throwerX, kFloorY + 40);
        ASSERT_TRUE(CatchBall(0, spots));
        // A tap throw forward, toward the wall.
        Hold(0, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
        Attack(0, true);
        Place(spots);
        Frame1();
        Attack(0, false);
        Hold(0, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
        played.Clear();
        int bounces = 0, soundsAtBounce = 0;
        float wallX = 0;
        // Until the thrower catches it again on its way back.
        for (int k = 0; k < 40 && (k < 2 || ball->state != HELD); ++k) {
            const float xv = ball->xVel;
            const int before = played.Count(screenBounce) + played.Count(bounce);
            Place(spots);
            Frame1();
            const int sounded = played.Count(screenBounce) + played.Count(bounce) - before;
            if (xv > 0 && ball->xVel < 0) {
                ++bounces;
                soundsAtBounce += sounded;
                wallX = ball->x;
                EXPECT_NEAR(ball->xVel, -c.keeps * xv, 1);
            } else {
                EXPECT_EQ(sounded, 0) << "no bounce sound without a bounce, step " << k;
            }
        }
        EXPECT_EQ(bounces, 1);
        EXPECT_EQ(soundsAtBounce, 1) << "one sound for the bounce";
        if (c.block) {
            EXPECT_NEAR(wallX, c.throwerX + 300, 40) << "at the block";
            EXPECT_EQ(played.Count(screenBounce), 0);
            EXPECT_EQ(played.Count(bounce), 1);
            Match()->room->RemoveObject(block);
        } else {
            EXPECT_FLOAT_EQ(wallX, float(Match()->room->width)) << "at the room's side";
            EXPECT_EQ(played.Count(screenBounce), 1);
            EXPECT_EQ(played.Count(bounce), 0);
        }
    }
}

// A throw from a crouch (down held with attack, on the ground) sets the ball on the
// floor: it rolls away along it instead of being driven down into it and bouncing up.
TEST_F(BallFights, ACrouchThrowRollsTheBallAlongTheFloor) {
    Begin4();
    const Spot spots[4] = {{kX, 1}, {kFarL - 200, -1}, {kFarL, 1}, {kFarL - 100, -1}};
    Place(spots);
    Steps(30);
    Ball* ball = MakeBall(kX, kFloorY + 40);
    ASSERT_TRUE(CatchBall(0, spots));
    Hold(0, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    ASSERT_TRUE(StepUntil([&] { return F(0)->state == DUCKING; }, 30));
    Attack(0, true);
    Frame1();
    Attack(0, false);
    ASSERT_TRUE(StepUntil([&] { return ball->state != HELD; }, 10));
    Hold(0, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    EXPECT_TRUE(F(0)->IsAttackSlot(F(0)->attack, Attacks::kThrowItemCrouch)) << "the crouch throw";
    const float released = ball->y;
    float highest = released, farthest = ball->x;
    bool grounded = false;
    for (int k = 0; k < 30 && ball->state != HELD; ++k) {
        Frame1();
        highest = std::min(highest, ball->y);
        farthest = std::max(farthest, ball->x);
        grounded |= ball->OnGround();
    }
    EXPECT_TRUE(grounded) << "on the floor";
    EXPECT_GE(highest, released - 2) << "never lifted off the floor";
    EXPECT_GT(farthest, kX + 40) << "rolled away forward";
}

}  // namespace
