// The fighters' companion boxes: an attack box strikes a fighter's hurt box once per
// attack, never an invulnerable or inactive one, records the hit on both sides, and is
// forgotten by its victims when it goes; the hurt box's invulnerability runs out on its
// alarm; the throw box switches between the fighter's kind and the ball's.
#include <gtest/gtest.h>

#include "TestSprites.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Room.h"

using namespace Drossifax;
using testsprites::MaskSprite;

namespace {

// An attacker at the left with its box, a victim at the right with its hurt box; the
// box's right half meets the hurt box's left half when they are 2 pixels apart.
struct BoxScene {
    Room room;
    MaskSprite boxMask{"..##..##..##..##", true};
    MaskSprite hurtMask{"##..##..##..##..", true};
    Player* attacker = new Player(&room, 0, 0);
    Player* victim = new Player(&room, 2, 0);
    AttackRect* box = new AttackRect(&room, 0, 0);
    BoxScene() {
        attacker->slot = 0;
        victim->slot = 1;
        box->owner = attacker;
        box->SetSprite(&boxMask.info);
        attacker->attackRect = box;
        for (Player* p : {attacker, victim}) {
            p->hitRect = new HitRect(&room, p->x, p->y);
            p->hitRect->SetSprite(&hurtMask.info);
        }
        room.Process();  // the new objects join the room
    }
};

TEST(Boxes, AnAttackStrikesEachFighterOnce) {
    BoxScene s;
    s.box->imageIndex = 0;
    EXPECT_TRUE(s.box->CheckMeeting(s.victim));
    EXPECT_EQ(s.box->hitCount, 0);
    EXPECT_FLOAT_EQ(s.box->hitImage, 0);
    EXPECT_TRUE(s.box->DamagedArrayContains(s.victim));
    EXPECT_EQ(s.victim->beenHit, 1);
    EXPECT_EQ(s.victim->prevBeenHit, 0);
    EXPECT_EQ(s.victim->struckBy, s.box);
    EXPECT_EQ(s.victim->attacker, s.attacker);
    EXPECT_EQ(s.attacker->hitSomeone, 1);
    // Overlapping on later steps of the same attack strikes no more.
    for (int step = 0; step < 5; ++step) {
        s.room.Process();
        EXPECT_FALSE(s.box->CheckMeeting(s.victim));
    }
    EXPECT_EQ(s.box->hitCount, 0);
    EXPECT_EQ(s.box->damaged.size(), 1u);
    // A new attack empties the list and may strike again; the earlier flag is kept.
    s.box->damaged.clear();
    s.box->imageIndex = 1;
    EXPECT_TRUE(s.box->CheckMeeting(s.victim));
    EXPECT_EQ(s.box->hitCount, 1);
    EXPECT_FLOAT_EQ(s.box->hitImage, 1);
    EXPECT_EQ(s.victim->prevBeenHit, 1);
}

TEST(Boxes, WhoCannotBeStruck) {
    struct Case {
        const char* what;
        float victimX;
        bool invulnerable, inactive, noHurtBox, struck;
    };
    const Case cases[] = {
        {"overlapping", 2, false, false, false, true},
        {"out of reach", 4, false, false, false, false},
        {"masks side by side", 0, false, false, false, false},
        {"invulnerable", 2, true, false, false, false},
        {"inactive", 2, false, true, false, false},
        {"without a hurt box", 2, false, false, true, false},
    };
    for (const Case& c : cases) {
        BoxScene s;
        s.victim->x = s.victim->hitRect->x = c.victimX;
        s.victim->hitRect->invulnerable = c.invulnerable;
        s.victim->active = c.inactive ? 0 : 1;
        if (c.noHurtBox) s.victim->hitRect = nullptr;
        EXPECT_EQ(s.box->CheckMeeting(s.victim), c.struck) << c.what;
        EXPECT_EQ(s.victim->beenHit, c.struck ? 1 : 0) << c.what;
        EXPECT_EQ(s.attacker->hitSomeone, c.struck ? 1 : 0) << c.what;
        EXPECT_EQ(s.box->hitCount, c.struck ? 0 : -1) << c.what;
    }
}

TEST(Boxes, OwnHurtBoxIsCountedButNotHit) {
    BoxScene s;
    s.attacker->hitRect->x = 2;
    EXPECT_TRUE(s.box->CheckMeeting(s.attacker));
    EXPECT_EQ(s.box->hitCount, 0);
    EXPECT_TRUE(s.box->DamagedArrayContains(s.attacker));
    EXPECT_EQ(s.attacker->beenHit, 0);
    EXPECT_EQ(s.attacker->hitSomeone, 0);
    EXPECT_EQ(s.attacker->struckBy, nullptr);
}

TEST(Boxes, InvulnerabilityRunsOutAfter60Steps) {
    BoxScene s;
    s.victim->hitRect->invulnerable = 1;
    s.victim->hitRect->invulnerableAlarm = 60;
    for (int step = 1; step < 60; ++step) {
        s.room.Process();
        ASSERT_FALSE(s.box->CheckMeeting(s.victim)) << step;
    }
    s.room.Process();
    EXPECT_EQ(s.victim->hitRect->invulnerable, 0);
    EXPECT_TRUE(s.box->CheckMeeting(s.victim));
}

TEST(Boxes, AVictimForgetsTheBoxWhenItGoes) {
    BoxScene s;
    ASSERT_TRUE(s.box->CheckMeeting(s.victim));
    s.room.RemoveObject(s.box);
    s.room.Process();
    EXPECT_EQ(s.victim->struckBy, nullptr);
    EXPECT_EQ(s.victim->beenHit, 1);
}

TEST(Boxes, SetAttackLoadsTheHitValues) {
    struct Case {
        int knockbackX;
        brisvel::u8 away;
        int facing;
        float wantKnockbackX;
        int wantFacingValue;
    };
    const Case cases[] = {
        {-260, 0, 1, -260, 900}, {-260, 1, 1, 260, 900}, {480, 1, -1, 480, -900}, {480, 0, -1, 480, -900},
    };
    for (const Case& c : cases) {
        BoxScene s;
        Attacks::AttackInfo rec{};
        rec.knockbackX = c.knockbackX;
        rec.knockbackY = -180;
        rec.away = c.away;
        rec.damage = 12;
        rec.hitValue41 = 3;
        rec.hitValue47 = 4;
        rec.hitValue48 = 5;
        rec.hitValue49 = 6;
        rec.throwX = 900;
        rec.throwY = -500;
        s.attacker->facing = c.facing;
        s.box->SetAttack(&rec, 0);
        EXPECT_EQ(s.box->attack, &rec);
        EXPECT_FLOAT_EQ(s.box->knockbackX, c.wantKnockbackX);
        EXPECT_FLOAT_EQ(s.box->knockbackY, -180);
        EXPECT_EQ(s.box->awayFlag, c.away);
        EXPECT_EQ(s.box->facingValue, c.wantFacingValue);
        EXPECT_EQ(s.box->hitValue54, -500);
        EXPECT_EQ(s.box->damage, 12);
        EXPECT_EQ(s.box->hitValue41, 3);
        EXPECT_EQ(s.box->hitValue47 * 100 + s.box->hitValue48 * 10 + s.box->hitValue49, 456);
        // No record clears only the reference.
        s.box->SetAttack(nullptr, 0);
        EXPECT_EQ(s.box->attack, nullptr);
        EXPECT_EQ(s.box->damage, 12);
    }
}

TEST(Boxes, ThrowBoxSwitchesKind) {
    Room room;
    ThrowRect* t = new ThrowRect(&room, 0, 0);
    EXPECT_EQ(t->kind, unsigned(kKindThrowRect));
    EXPECT_EQ(t->visible, 0);
    EXPECT_FLOAT_EQ(t->imageSpeed, 0);
    const bool sequence[] = {true, true, false, true, false, false};
    for (bool ball : sequence) {
        if (ball)
            t->SetAmBall();
        else
            t->SetAmPlayer();
        EXPECT_EQ(t->kind & (kKindThrowRect | kKindBallThrowRect),
                  unsigned(ball ? kKindBallThrowRect : kKindThrowRect));
        EXPECT_EQ(t->isBall, ball ? 1 : 0);
        EXPECT_EQ(t->isPlayer, ball ? 0 : 1);
    }
}

}  // namespace
