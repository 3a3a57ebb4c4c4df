// The players under virtual pads: running on the left stick, the pole swung
// by the right stick, the spawn boost, hold poses and kicks, the taunt; and
// their sounds and rumble on the offline output.
#include <cmath>

#include "SkelvantiHarness.h"
#include "VirtualPad.h"

using namespace skelvantitest;
using Skelvanti::Player;
using Skelvanti::PlayState;

namespace {

const float kPi = 3.14159265f;
const Sint16 kFull = 32767;

class SkelvantiControl : public SkelvantiModule {
protected:
    void SetUp() override {
        SkelvantiModule::SetUp();
        if (IsSkipped()) return;
        left = &Attach();
        right = &Attach();
        Begin();
    }
    Player* P(int i) { return Play()->GetPlayer(i); }
    // Runs until neither player is ghosting nor boosted.
    void Settle() {
        for (int i = 0; i < 200 && (P(0)->BoostTime() > 0.0f || P(1)->BoostTime() > 0.0f || P(0)->GetGhost());
             ++i)
            Step();
        ASSERT_LE(P(0)->BoostTime(), 0.0f);
    }
    // Holds player 0 still high in the air for a step.
    void HoldInAir() {
        PlayerTo(0, -6.0f, -10.0f);
        P(0)->Body()->SetLinearVelocity(b2Vec2(0, 0));
        Step();
    }
    static void Stick(testsupport::VirtualPad* pad, bool leftStick, float x, float y) {
        pad->pushAxis(leftStick ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX, Sint16(x * kFull));
        // Pads report y downwards; the game reads it upwards.
        pad->pushAxis(leftStick ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY, Sint16(-y * kFull));
    }

    testsupport::VirtualPad* left = nullptr;
    testsupport::VirtualPad* right = nullptr;
};

}  // namespace

TEST_F(SkelvantiControl, TheLeftStickRunsEachWayAndASlackStickStopsThePush) {
    Settle();
    Player* p = P(0);
    ASSERT_TRUE(p->OnGround());
    float x0 = p->Body()->GetPosition().x;
    Stick(left, true, 1.0f, 0.0f);
    Steps(30);
    EXPECT_GT(p->Body()->GetLinearVelocity().x, 0.5f);
    EXPECT_GT(p->Body()->GetPosition().x, x0 + 0.2f);
    EXPECT_GT(p->WalkVolume(), 0.0f);
    Stick(left, true, -1.0f, 0.0f);
    Steps(60);
    EXPECT_LT(p->Body()->GetLinearVelocity().x, -0.5f) << "the other way";
    Stick(left, true, 0.0f, 0.0f);
    Step();
    float v = std::fabs(p->Body()->GetLinearVelocity().x);
    Steps(60);
    EXPECT_LT(std::fabs(p->Body()->GetLinearVelocity().x), v) << "no push once the stick is slack";
    EXPECT_LT(p->WalkVolume(), 0.01f);
}

TEST_F(SkelvantiControl, TheRightStickSwingsThePoleTowardItsAngleAndASlackOneGoesLimp) {
    Settle();
    Player* p = P(0);
    // Straight up: the far end rises above the hands.
    Stick(left, false, 0.0f, 1.0f);
    Steps(45);
    b2Vec2 hand = p->GetPole()->Segment(0)->GetPosition();
    b2Vec2 end = p->GetPole()->Segment(9)->GetPosition();
    EXPECT_LT(end.y, hand.y - 3.0f) << "the pole points up";
    EXPECT_GT(p->GripJoint(0)->GetMaxMotorTorque(), 0.0f);
    // Slack: both motors stop and hold nothing.
    Stick(left, false, 0.0f, 0.0f);
    Step();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(p->GripJoint(i)->GetMotorSpeed(), 0.0f);
        EXPECT_EQ(p->GripJoint(i)->GetMaxMotorTorque(), 0.0f);
    }
    // Motor torque never exceeds the clamped command.
    Stick(left, false, -1.0f, 0.0f);
    Step();
    for (int i = 0; i < 2; ++i) {
        EXPECT_LE(p->GripJoint(i)->GetMaxMotorTorque(), 0.4f * 440.0f * 4.0f + 1e-3f);
        EXPECT_LE(std::fabs(p->GripJoint(i)->GetMotorSpeed()), 0.4f * 12.0f * 4.0f + 1e-4f);
    }
}

TEST_F(SkelvantiControl, TheSpawnBoostLevelsThePoleTowardThePlayersTeamWhateverTheStick) {
    // Both right sticks point the wrong way; the boost overrides them.
    Stick(left, false, -1.0f, 0.0f);
    Stick(right, false, 1.0f, 0.0f);
    Settle();
    // As a respawn boosts them, towards the other side.
    P(0)->Boost(-20.0f);
    P(1)->Boost(20.0f);
    Steps(30);
    ASSERT_GT(P(0)->BoostTime(), 0.0f);
    auto reach = [&](int i) {
        Skelvanti::Pole* pole = P(i)->GetPole();
        return pole->Segment(9)->GetPosition().x - pole->Segment(0)->GetPosition().x;
    };
    EXPECT_GT(reach(0), 2.0f) << "team 0 points right";
    EXPECT_LT(reach(1), -2.0f) << "team 1 points left";
    // Once the boost is over the sticks take the poles the other way.
    Steps(60);
    ASSERT_LE(P(0)->BoostTime(), 0.0f);
    EXPECT_LT(reach(0), 0.0f);
    EXPECT_GT(reach(1), 0.0f);
}

TEST_F(SkelvantiControl, InTheAirTheHoldPoseFollowsTheStickSectorAndKeepsItsFramePosition) {
    Settle();
    Player* p = P(0);
    HoldInAir();
    ASSERT_FALSE(p->OnGround());
    // Sector centres of the angle atan2(-y, x), mirrored when the pole is on the right.
    struct Case {
        float a;
        const Skelvanti::AnimationData* table;
        float footX, footY;  // signs of the foot's offset (x towards the pole side)
    } cases[] = {
        {kPi, &Player::kickAnimW_hold, -1, 0},        {-11 * kPi / 16, &Player::kickAnimNW_hold, -1, -1},
        {-5 * kPi / 16, &Player::kickAnimNE_hold, 1, -1}, {0.0f, &Player::kickAnimE_hold, 1, 0},
        {5 * kPi / 16, &Player::kickAnimSE_hold, 1, 1},   {11 * kPi / 16, &Player::kickAnimSW_hold, -1, 1},
    };
    for (const Case& c : cases) {
        float side = p->PoleLeft() ? 1.0f : -1.0f;
        Stick(left, true, side * std::cos(c.a), -std::sin(c.a));
        HoldInAir();
        EXPECT_EQ(p->BodyAnimation().GetData(), c.table) << c.a;
        b2Vec2 foot = p->FootCentre();
        EXPECT_GT(foot.x * side * c.footX + (c.footX == 0 ? 1.0f : 0.0f), 0.0f) << c.a;
        if (c.footY != 0) {
            EXPECT_GT(foot.y * c.footY, 0.0f) << c.a;
        }
        EXPECT_FALSE(p->FootIdle());
    }
    // From one hold sector to the next the frame position carries over.
    float side = p->PoleLeft() ? 1.0f : -1.0f;
    Stick(left, true, side * 1.0f, 0.0f);
    for (int i = 0; i < 4; ++i) HoldInAir();
    float at = p->BodyAnimation().GetPosition();
    ASSERT_GT(at, 0.0f);
    Stick(left, true, side * std::cos(5 * kPi / 16), -std::sin(5 * kPi / 16));
    HoldInAir();
    EXPECT_EQ(p->BodyAnimation().GetData(), &Player::kickAnimSE_hold);
    EXPECT_GE(p->BodyAnimation().GetPosition(), at);
    // A slack stick in the air: the pole idle pose, the foot centred.
    Stick(left, true, 0.0f, 0.0f);
    HoldInAir();
    EXPECT_EQ(p->BodyAnimation().GetData(), &Player::poleIdleAnim);
    EXPECT_TRUE(p->FootIdle());
}

TEST_F(SkelvantiControl, AKickStartsTheTableOfItsSectorUnlessItsHoldPlays) {
    Settle();
    Player* p = P(0);
    HoldInAir();
    const float side = p->PoleLeft() ? 1.0f : -1.0f;
    // Target directions from the body (x mirrored when the pole is on the right, y down).
    struct Case {
        float dx, dy;
        const Skelvanti::AnimationData* table;
    } cases[] = {
        {0, -1, &Player::kickAnimNE}, {1, -1, &Player::kickAnimNE}, {1, 0, &Player::kickAnimE},
        {1, 1, &Player::kickAnimSE},  {0, 1, &Player::kickAnimS},   {-1, 1, &Player::kickAnimSW},
        {-1, 0, &Player::kickAnimW},  {-1, -1, &Player::kickAnimNW},
    };
    for (const Case& c : cases) {
        p->Kick(p->Body()->GetPosition() + b2Vec2(side * c.dx, c.dy));
        EXPECT_EQ(p->BodyAnimation().GetData(), c.table) << c.dx << "," << c.dy;
        EXPECT_TRUE(p->Kicking());
    }
    // The kick table runs out and the player is back in its idle pose.
    for (int i = 0; i < 20; ++i) HoldInAir();
    EXPECT_FALSE(p->Kicking());
    EXPECT_EQ(p->BodyAnimation().GetData(), &Player::poleIdleAnim);
    // A kick in the E sector while the E hold plays starts nothing; S always starts.
    Stick(left, true, side * 1.0f, 0.0f);
    HoldInAir();
    ASSERT_EQ(p->BodyAnimation().GetData(), &Player::kickAnimE_hold);
    p->Kick(p->Body()->GetPosition() + b2Vec2(side * 1.0f, 0.0f));
    EXPECT_EQ(p->BodyAnimation().GetData(), &Player::kickAnimE_hold);
    EXPECT_FALSE(p->Kicking());
    p->Kick(p->Body()->GetPosition() + b2Vec2(0.0f, 1.0f));
    EXPECT_EQ(p->BodyAnimation().GetData(), &Player::kickAnimS);
}

TEST_F(SkelvantiControl, TriggerTauntButtonAndStickUpMakeTheOpponentFart) {
    Settle();
    PlayState* ps = Play();
    struct Case {
        bool button, trigger;
        float y;
        bool farts;
    } cases[] = {
        {true, true, 1.0f, true},
        {false, true, 1.0f, false},
        {true, false, 1.0f, false},
        {true, true, -1.0f, false},
    };
    int farts = 0;
    for (const Case& c : cases) {
        left->pushButton(SDL_CONTROLLER_BUTTON_RIGHTSTICK, c.button);
        left->pushAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, c.trigger ? kFull : 0);
        Stick(left, true, 0.0f, c.y);
        Step();
        if (c.farts) ++farts;
        EXPECT_EQ(ps->SoundPlays(PlayState::kFart), farts) << c.button << c.trigger << c.y;
        EXPECT_EQ(P(1)->FartTime() > 0.9f, c.farts);
        EXPECT_EQ(P(0)->FartTime(), 0.0f) << "the taunter does not";
        // The cooldown runs out before the next case.
        left->pushButton(SDL_CONTROLLER_BUTTON_RIGHTSTICK, false);
        Steps(50);
    }
    // Held, the taunt repeats only after its cooldown.
    left->pushButton(SDL_CONTROLLER_BUTTON_RIGHTSTICK, true);
    left->pushAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kFull);
    Stick(left, true, 0.0f, 1.0f);
    Steps(40);
    EXPECT_EQ(ps->SoundPlays(PlayState::kFart), farts + 1);
    Steps(10);
    EXPECT_EQ(ps->SoundPlays(PlayState::kFart), farts + 2);
}

TEST_F(SkelvantiControl, SoundsFollowTheirGatesAndBumpTheRumble) {
    Player* p = P(0);
    Settle();
    Frames(20);  // one-shots of the start die away
    auto plays = [&](auto fn) {
        int before = ChannelsPlaying();
        fn();
        return ChannelsPlaying() - before;
    };
    // Land: once until the player lifts off again; the rumble still bumps.
    p->LiftOff(false);
    ASSERT_TRUE(p->CanPlayLandSound());
    float r = p->RumbleStrength();
    EXPECT_EQ(plays([&] { p->PlayLandSound(0.8f, true); }), 1);
    EXPECT_NEAR(p->RumbleStrength(), std::min(1.0f, r + 0.4f), 1e-5f);
    r = p->RumbleStrength();
    float t = p->RumbleTime();
    EXPECT_EQ(plays([&] { p->PlayLandSound(0.4f, false); }), 0);
    EXPECT_NEAR(p->RumbleStrength(), std::min(1.0f, r + 0.2f), 1e-5f);
    EXPECT_NEAR(p->RumbleTime(), t + 0.15f, 1e-5f);
    // Kick and hit always play.
    EXPECT_EQ(plays([&] { p->PlayKickSound(1.0f); }), 1);
    EXPECT_EQ(plays([&] { p->PlayHitSound(1.0f); }), 1);
    EXPECT_EQ(p->RumbleStrength(), 1.0f) << "clamped";
    // Death once a life, and the second neither plays nor rumbles.
    EXPECT_EQ(plays([&] { p->PlayDeathSound(1.0f); }), 1);
    t = p->RumbleTime();
    EXPECT_EQ(plays([&] { p->PlayDeathSound(1.0f); }), 0);
    EXPECT_EQ(p->RumbleTime(), t);
    // Taps: twice within 0.2 s plays once.
    EXPECT_EQ(plays([&] { p->PlayTap(1.0f); }), 1);
    Steps(3);
    EXPECT_EQ(plays([&] { p->PlayTap(1.0f); }), 0);
    Steps(12);
    EXPECT_EQ(plays([&] { p->PlayTap(1.0f); }), 1);
    // The ball sounds of all players cycle 1 to 4; an index outside 0 to 3
    // plays nothing and comes back to 0.
    Skelvanti::Assets::ballSoundIndex = 2;
    const int order[] = {3, 0, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(plays([&] { P(i % 2)->PlayBallSound(1.0f); }), 1);
        EXPECT_EQ(Skelvanti::Assets::ballSoundIndex, order[i]);
    }
    Skelvanti::Assets::ballSoundIndex = 7;
    EXPECT_EQ(plays([&] { p->PlayBallSound(1.0f); }), 0);
    EXPECT_EQ(Skelvanti::Assets::ballSoundIndex, 0);
    // The rumble reaches the pad, decays and never falls below 0.1.
    left->rumble.clear();
    Steps(90);
    EXPECT_FLOAT_EQ(p->RumbleStrength(), 0.1f);
    EXPECT_EQ(p->RumbleTime(), 0.0f);
    bool felt = false;
    for (auto& m : left->rumble) felt = felt || m.first > 0 || m.second > 0;
    EXPECT_TRUE(felt);
    ASSERT_FALSE(left->rumble.empty());
    EXPECT_EQ(left->rumble.back(), std::make_pair(0, 0)) << "still once the time runs out";
}

TEST_F(SkelvantiControl, WithRumbleOffThePadFeelsNothing) {
    Skelvanti::Assets::shouldRumble = false;
    Settle();
    left->rumble.clear();
    P(0)->PlayHitSound(1.0f);
    P(0)->RumbleBump(1.0f, 1.0f);
    Steps(20);
    EXPECT_GT(P(0)->RumbleTime(), 0.0f) << "the state still runs";
    for (auto& m : left->rumble) EXPECT_EQ(m, std::make_pair(0, 0));
}
