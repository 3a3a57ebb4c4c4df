// The contact rules of a match on the real world step: hammer blows on a
// player and on the ball, a body kicking the ball, the dust, smash and
// sounds of a player or a hammer hitting the ground, and the sounds of a pole
// knocking the ball and tapping the ground, each case's impulse measured.
#include <algorithm>
#include <cmath>
#include <vector>

#include "SkelvantiHarness.h"
#include "SoundLog.h"

using namespace skelvantitest;
using Skelvanti::Player;
using Skelvanti::PlayState;

namespace {

const float kPi = 3.14159265f;

// Stands between the world and the match as the world's contact listener,
// passes every call on to the match unchanged, and keeps the strength of each
// solve between one of a pole's segments and `other` (null: any ground): the
// normal plus the tangential impulse at the contact's first point, the
// measure the match weighs a knock by. It gives the world back to the match
// when it goes, so it must go before the match does.
class PoleImpulses : public b2ContactListener {
public:
    PoleImpulses(PlayState* match, const Skelvanti::Pole* pole, b2Body* other)
        : match(match), pole(pole), other(other) {
        match->World()->SetContactListener(this);
    }
    ~PoleImpulses() override { match->World()->SetContactListener(match); }
    PoleImpulses(const PoleImpulses&) = delete;
    PoleImpulses& operator=(const PoleImpulses&) = delete;

    void BeginContact(b2Contact* contact) override { match->BeginContact(contact); }
    void EndContact(b2Contact* contact) override { match->EndContact(contact); }
    void PreSolve(b2Contact* contact, const b2Manifold* old) override { match->PreSolve(contact, old); }
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override {
        b2Body* a = contact->GetFixtureA()->GetBody();
        b2Body* b = contact->GetFixtureB()->GetBody();
        if (impulse->count > 0 && ((OnPole(a) && IsOther(b)) || (OnPole(b) && IsOther(a))))
            strengths.push_back(impulse->normalImpulses[0] + std::fabs(impulse->tangentImpulses[0]));
        match->PostSolve(contact, impulse);
    }

    // Every solve's strength, in the order solved.
    std::vector<float> strengths;
    float Max() const { return strengths.empty() ? 0.0f : *std::max_element(strengths.begin(), strengths.end()); }

private:
    bool OnPole(b2Body* body) const {
        for (int i = 0; i < pole->NumSegments(); ++i)
            if (pole->Segment(i) == body) return true;
        return false;
    }
    bool IsOther(b2Body* body) const {
        return other ? body == other
                     : Skelvanti::Assets::TagOf(body->GetUserData().pointer) == Skelvanti::Assets::kGround;
    }
    PlayState* match;
    const Skelvanti::Pole* pole;
    b2Body* other;
};

class SkelvantiContacts : public SkelvantiModule {
protected:
    void SetUp() override {
        SkelvantiModule::SetUp();
        if (IsSkipped()) return;
        Begin();
    }
    Player* P(int i) { return Play()->GetPlayer(i); }
    // Holds both players still at their ends until neither is a ghost nor
    // boosted any more.
    void Settle() {
        for (int i = 0; i < 300 && (P(0)->GetGhost() || P(1)->GetGhost() || P(0)->BoostTime() > 0.0f ||
                                    P(1)->BoostTime() > 0.0f);
             ++i) {
            PlayerTo(0, -12.0f, -1.0f);
            PlayerTo(1, 12.0f, -1.0f);
            LaunchPlayer(P(0), b2Vec2(0, 0));
            LaunchPlayer(P(1), b2Vec2(0, 0));
            Step();
        }
        ASSERT_FALSE(P(0)->GetGhost());
        ASSERT_FALSE(P(1)->GetGhost());
    }
    // Two-player sudden death: both players come back holding hammers.
    void Hammers() {
        Play()->_GoSuddenDeath();
        Steps(2);
        ASSERT_NE(P(0)->GetHammer(), nullptr);
        ASSERT_NE(P(1)->GetHammer(), nullptr);
        Settle();
    }
    // Hangs a player's pole straight down from its hands, which turns the
    // hammer's flat faces left and right, and puts the hammer at `at`.
    void HammerTo(int slot, b2Vec2 at) {
        Player* p = P(slot);
        AimPole(p, kPi / 2.0f);
        const b2Vec2 body = p->Body()->GetPosition() + at - p->GetHammer()->GetPosition();
        PlayerTo(slot, body.x, body.y);
    }
    // Puts the ball at x metres on its rail and lets its spring settle there.
    void BallAt(float x) {
        for (int i = 0; i < 20; ++i) {
            BallTo(x, 0.0f);
            Step();
        }
    }
    // Makes every ground fixture anew, the new ones before the old go, so that
    // the broadphase pairs them after the bodies already in the world: Box2D
    // then makes the ground fixture B of their contacts, as it can after
    // bodies have come and gone in a long match.
    void RemakeGround() {
        for (b2Body* b = Play()->World()->GetBodyList(); b; b = b->GetNext()) {
            if (Skelvanti::Assets::TagOf(b->GetUserData().pointer) != Skelvanti::Assets::kGround) continue;
            std::vector<b2Fixture*> old;
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) old.push_back(f);
            for (b2Fixture* f : old) {
                b2FixtureDef def;
                def.shape = f->GetShape();
                def.friction = f->GetFriction();
                def.restitution = f->GetRestitution();
                def.density = f->GetDensity();
                def.isSensor = f->IsSensor();
                def.filter = f->GetFilterData();
                def.userData = f->GetUserData();
                b->CreateFixture(&def);
            }
            for (b2Fixture* f : old) b->DestroyFixture(f);
        }
    }
    // Whether the body's touching contact with the ground has the ground as
    // fixture A.
    static bool GroundFirst(b2Body* a) {
        for (b2ContactEdge* e = a->GetContactList(); e; e = e->next)
            if (e->contact->IsTouching() &&
                Skelvanti::Assets::TagOf(e->other->GetUserData().pointer) == Skelvanti::Assets::kGround)
                return e->contact->GetFixtureA()->GetBody() == e->other;
        return true;
    }
    // Whether a body touches the other, or with other null any ground;
    // sensors touch nothing.
    static bool Touching(b2Body* a, b2Body* other) {
        for (b2ContactEdge* e = a->GetContactList(); e; e = e->next) {
            if (e->contact->GetFixtureA()->IsSensor() || e->contact->GetFixtureB()->IsSensor()) continue;
            bool match = other ? e->other == other
                               : Skelvanti::Assets::TagOf(e->other->GetUserData().pointer) == Skelvanti::Assets::kGround;
            if (match && e->contact->IsTouching()) return true;
        }
        return false;
    }
    // Runs the world the given number of steps; whether the two bodies touched
    // after any of them.
    bool StepsTouching(int steps, b2Body* a, b2Body* other) {
        bool touched = false;
        for (int i = 0; i < steps; ++i) {
            Step();
            touched = touched || Touching(a, other);
        }
        return touched;
    }
};

}  // namespace

// Two-player sudden death: the left player's hammer swung flat into the right
// player. Fast enough across its face it knocks him off and the point
// decides the match; slower it only shoves him.
TEST_F(SkelvantiContacts, AHammerFaceFastEnoughKnocksAPlayerOffAndScores) {
    struct Case {
        float speed;
        bool blow;
    } cases[] = {{30.0f, true}, {12.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Hammers();
        PlayState* ps = Play();
        Player* owner = P(0);
        Player* victim = P(1);
        HammerTo(0, b2Vec2(-8.0f, -5.0f));
        AimPole(victim, -kPi / 3.0f);  // out of the attacker's way
        PlayerTo(1, -8.0f + 0.875f + 0.25f + 0.1f, -5.0f);
        LaunchPlayer(victim, b2Vec2(0.0f, 0.0f));
        LaunchPlayer(owner, b2Vec2(c.speed, 0.0f));
        testsupport::SoundLog log;
        ASSERT_TRUE(StepsTouching(6, owner->GetHammer(), victim->Body()));
        EXPECT_EQ(victim->OnPole(), !c.blow);
        EXPECT_EQ(victim->GetStats()->Deaths(), c.blow ? 1 : 0);
        EXPECT_EQ(owner->GetStats()->Kills(), c.blow ? 1 : 0);
        EXPECT_EQ(log.Count({"Kick1A.ogg", "Kick1B.ogg"}), c.blow ? 1 : 0) << "the owner's kick sound";
        EXPECT_EQ(ps->GetShockWave(1)->Active(), c.blow) << "the victim's wave";
        EXPECT_EQ(ps->LeftScore(), c.blow ? 1 : 0) << "the victim's opponents score";
        EXPECT_EQ(ps->RightScore(), 0);
        EXPECT_EQ(ps->KnockOutGoal(), c.blow);
        if (c.blow) {
            EXPECT_EQ(ps->LastTouch(), 0);
            EXPECT_GT(victim->Body()->GetLinearVelocity().x, c.speed / 2.0f) << "thrown away from the hammer";
        }
        End();
        Begin();
    }
}

// A hammer driving the ball toward the end its team attacks gives it a blow
// far beyond the bounce; driving it toward its own end it only touches it.
TEST_F(SkelvantiContacts, AHammerDrivesTheBallOnlyTowardTheEndItsTeamAttacks) {
    for (float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side);
        const bool forward = side > 0.0f;
        Hammers();
        PlayState* ps = Play();
        Player* owner = P(0);
        b2Body* ball = ps->GetBall()->Body();
        BallAt(-6.0f);
        HammerTo(0, ball->GetPosition() - b2Vec2(side * (0.875f + 0.375f + 0.1f), 0.0f));
        LaunchPlayer(owner, b2Vec2(side * 30.0f, 0.0f));
        testsupport::SoundLog log;
        ASSERT_TRUE(StepsTouching(4, owner->GetHammer(), ball));
        EXPECT_EQ(ps->LastTouch(), 0);
        const float vx = ball->GetLinearVelocity().x;
        if (forward) {
            EXPECT_GT(vx, 30.0f) << "faster than the hammer came";
        } else {
            EXPECT_LT(std::fabs(vx), 10.0f) << "a bounce";
        }
        EXPECT_EQ(log.Count({"Hit1A.ogg", "Hit1B.ogg"}), forward ? 1 : 0);
        EXPECT_EQ(owner->ShouldBallCollide(), !forward) << "a blow lets the ball pass for a moment";
        EXPECT_EQ(ps->GetShockWave(0)->Active(), forward);
        End();
        Begin();
    }
}

// A player running into the ball kicks it on toward the end its team
// attacks and recoils; running into it from the wrong side only knocks it,
// with a ball sound.
TEST_F(SkelvantiContacts, ABodyKicksTheBallOnlyTowardTheEndItsTeamAttacks) {
    struct Case {
        int slot;
        float run;  // the player's run, +1 right, -1 left
        bool kick;
        std::initializer_list<const char*> sound;
    } cases[] = {
        {0, 1.0f, true, {"Hit1A.ogg", "Hit1B.ogg"}},
        {1, -1.0f, true, {"Hit2A.ogg", "Hit2B.ogg"}},
        {0, -1.0f, false, {"Ball1.ogg", "Ball2.ogg", "Ball3.ogg", "Ball4.ogg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot * 10 + int(c.run));
        Settle();
        PlayState* ps = Play();
        Player* p = P(c.slot);
        b2Body* ball = ps->GetBall()->Body();
        BallAt(-4.0f);
        AimPole(p, -kPi / 2.0f);
        const b2Vec2 at = ball->GetPosition();
        PlayerTo(c.slot, at.x - c.run * (0.375f + 0.25f + 0.1f), at.y);
        LaunchPlayer(p, b2Vec2(c.run * 6.0f, 0.0f));
        const int kicks = p->GetStats()->Kicks();
        testsupport::SoundLog log;
        ASSERT_TRUE(StepsTouching(4, p->Body(), ball));
        const float bvx = ball->GetLinearVelocity().x * c.run;  // along the run
        const float pvx = p->Body()->GetLinearVelocity().x * c.run;
        if (c.kick) {
            EXPECT_GT(bvx, 10.0f) << "kicked on";
            EXPECT_LT(pvx, 0.0f) << "the kicker recoils";
        } else {
            EXPECT_LT(std::fabs(bvx), 6.0f);
            EXPECT_GT(pvx, -6.0f);
        }
        EXPECT_EQ(p->GetStats()->Kicks() - kicks, c.kick ? 1 : 0);
        EXPECT_EQ(p->ShouldBallCollide(), !c.kick);
        EXPECT_EQ(ps->GetShockWave(c.slot)->Active(), c.kick);
        EXPECT_EQ(ps->LastTouch(), c.slot);
        EXPECT_EQ(log.Count(c.sound), 1);
        End();
        Begin();
    }
}

// A player or a hammer hitting the ground: a hard hit raises a burst of dust
// (two puffs per unit of impulse) with the smash flash, and the sound
// follows the strength of the hit.
TEST_F(SkelvantiContacts, HardLandingsRaiseDustAndEveryLandingSoundsByItsStrength) {
    struct Case {
        bool hammer;
        float height;  // of the falling body's centre, metres
        float speed;
        bool dust;
        std::initializer_list<const char*> sound;
        bool groundSecond = false;  // the ground is fixture B of the landing's contact
    } cases[] = {
        {false, 1.5f, 20.0f, true, {"Land1Hard.ogg"}},
        {false, 0.8f, 0.0f, false, {"Land1Soft.ogg"}},
        {true, 1.5f, 20.0f, true, {"Land1Hard.ogg"}},
        {true, 1.5f, 3.0f, false, {"Tap1.ogg", "Tap2.ogg", "Tap3.ogg"}},
        {false, 1.5f, 20.0f, true, {"Land1Hard.ogg"}, true},
        {true, 1.5f, 20.0f, true, {"Land1Hard.ogg"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hammer ? "hammer " : "player ") + std::to_string(c.speed) +
                     (c.groundSecond ? " ground second" : ""));
        if (c.groundSecond) RemakeGround();
        if (c.hammer) {
            Hammers();  // the clock stands at 0 in sudden death
        } else {
            Settle();
            Play()->EnableTimer();
            Steps(70);  // landings sound only after the first second
        }
        PlayState* ps = Play();
        Player* p = P(0);
        b2Body* falling = c.hammer ? p->GetHammer() : p->Body();
        if (c.hammer) {
            AimPole(p, 0.25f);  // the hammer end lowest
        } else {
            AimPole(p, -kPi / 2.0f);
        }
        // Lifted off the ground first, then from the height given.
        for (float height : {1.5f, c.height}) {
            const b2Vec2 body = p->Body()->GetPosition() + b2Vec2(-8.0f, -height) - falling->GetPosition();
            PlayerTo(0, body.x, body.y);
            LaunchPlayer(p, b2Vec2(0.0f, 0.0f));
            if (height == 1.5f) Step();
        }
        LaunchPlayer(p, b2Vec2(0.0f, c.speed));
        testsupport::SoundLog log;
        int dust = 0;
        int steps = 0;
        for (; steps < 40 && !Touching(falling, nullptr); ++steps) {
            log.Clear();
            dust = ps->GetDust()->Added();
            Step();
        }
        ASSERT_LT(steps, 40) << "it reached the ground";
        ASSERT_EQ(GroundFirst(falling), !c.groundSecond);
        const int puffs = ps->GetDust()->Added() - dust;
        if (c.dust) {
            EXPECT_GE(puffs, 8) << "an impulse above 4";
            EXPECT_LE(puffs, 32 + 3);
            EXPECT_GT(p->SmashAlpha(), 0.0f);
        } else {
            EXPECT_LT(puffs, 4);
            EXPECT_EQ(p->SmashAlpha(), 0.0f);
        }
        EXPECT_EQ(log.Count(c.sound), 1);
        EXPECT_EQ(log.Count({"Land1Hard.ogg", "Land1Soft.ogg", "Tap1.ogg", "Tap2.ogg", "Tap3.ogg"}), 1)
            << "one sound of the player's own";
        End();
        Begin();
    }
}

// The far end of a level pole swung into the ball: a knock above an impulse of
// 6 sounds the ball, a softer one passes in silence; either way the pole's
// owner touched it last. Each case's speed gives the knock the impulse it is
// meant to have, checked before its sound, so that a change to the world's
// bodies cannot quietly move a case to the bound's other side.
TEST_F(SkelvantiContacts, APoleKnockSoundsTheBallOnlyAboveAnImpulseOfSix) {
    struct Case {
        float speed;     // the pole's, m/s
        float lo, hi;    // the knock's impulse lies between
        bool sound;
    } cases[] = {
        {4.0f, 2.0f, 2.8f, false},     // 2.4
        {8.0f, 4.5f, 5.3f, false},     // 4.9
        {8.9f, 5.1f, 5.7f, false},     // 5.4, a tenth under the bound
        {10.8f, 6.3f, 6.9f, true},     // 6.6, a tenth over
        {12.0f, 6.8f, 7.6f, true},     // 7.2
        {20.0f, 11.0f, 13.4f, true},   // 12.2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Settle();
        PlayState* ps = Play();
        Player* p = P(0);
        b2Body* ball = ps->GetBall()->Body();
        BallAt(-2.0f);
        AimPole(p, 0.0f);  // level, pointing right
        b2Body* tip = p->GetPole()->Segment(9);
        // The tip's centre 0.95 m short of the ball's (0.15 m between them);
        // the player's body far behind, out of the ball's way.
        const b2Vec2 shift = ball->GetPosition() - b2Vec2(0.95f, 0.0f) - tip->GetPosition();
        PlayerTo(0, p->Body()->GetPosition().x + shift.x, p->Body()->GetPosition().y + shift.y);
        ASSERT_GT(b2Distance(p->Body()->GetPosition(), ball->GetPosition()), 4.0f);
        LaunchPlayer(p, b2Vec2(c.speed, 0.0f));
        testsupport::SoundLog log;
        float impulse = 0.0f;
        {
            PoleImpulses knock(ps, p->GetPole(), ball);
            ASSERT_TRUE(StepsTouching(6, tip, ball));
            impulse = knock.Max();
        }
        EXPECT_GE(impulse, c.lo);
        EXPECT_LE(impulse, c.hi);
        EXPECT_EQ(log.Count({"Ball1.ogg", "Ball2.ogg", "Ball3.ogg", "Ball4.ogg"}), c.sound ? 1 : 0);
        EXPECT_EQ(ps->LastTouch(), 0);
        End();
        Begin();
    }
}

// The far end of a slanting pole brought down onto the ground: a touch above
// an impulse of 0.6 and up to 4 taps, a fainter or a harder one does not. As
// with the ball, each case's impulse is checked before its sound.
TEST_F(SkelvantiContacts, APoleTapsTheGroundOnlyBetweenImpulsesOfPointSixAndFour) {
    struct Case {
        float speed;     // the pole's, downwards, m/s
        float lo, hi;    // the touch's impulse lies between
        bool tap;
    } cases[] = {
        {0.5f, 0.30f, 0.40f, false},   // 0.34
        {0.97f, 0.50f, 0.58f, false},  // 0.54, a tenth under the lower bound
        {1.26f, 0.62f, 0.70f, true},   // 0.66, a tenth over it
        {3.0f, 1.2f, 1.6f, true},      // 1.38
        {8.4f, 3.4f, 3.8f, true},      // 3.6, a tenth under the upper bound
        {10.3f, 4.2f, 4.6f, false},    // 4.4, a tenth over it
        {20.0f, 7.6f, 9.2f, false},    // 8.4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Settle();
        Player* p = P(0);
        AimPole(p, 1.0f);  // the tip lowest, about 57 degrees down
        b2Body* tip = p->GetPole()->Segment(9);
        // The tip 0.3 m above the ground, on the left half.
        const b2Vec2 shift = b2Vec2(-4.0f, -0.3f) - tip->GetPosition();
        PlayerTo(0, p->Body()->GetPosition().x + shift.x, p->Body()->GetPosition().y + shift.y);
        LaunchPlayer(p, b2Vec2(0.0f, c.speed));
        testsupport::SoundLog log;
        float impulse = 0.0f;
        {
            PoleImpulses touch(Play(), p->GetPole(), nullptr);
            int steps = 0;
            while (steps < 40 && !StepsTouching(1, tip, nullptr)) ++steps;
            ASSERT_LT(steps, 40) << "the tip reached the ground";
            impulse = touch.Max();
        }
        EXPECT_GE(impulse, c.lo);
        EXPECT_LE(impulse, c.hi);
        EXPECT_EQ(log.Count({"Tap1.ogg", "Tap2.ogg", "Tap3.ogg"}), c.tap ? 1 : 0);
        End();
        Begin();
    }
}
