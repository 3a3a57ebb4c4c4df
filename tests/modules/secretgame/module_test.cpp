// SecretGame through the game selector: pads, countdown, poise, the sticks'
// effect on the joints, scoring, colours, the end of a match, the victory scene,
// pause and leaving.
#include <cmath>

#include "SecretGameHarness.h"
#include "SpriteSheet.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/RenderScene.h"
#include "menu/Menu.h"
#include "modules/SecretGame/Render.h"

namespace secretgametest {
namespace {

const Sint16 kFull = 32767;

TEST_F(SecretGameModule, PadsTakeSidesInSlotOrder) {
    struct Case {
        int pads;
        int left, right;
    };
    for (Case c : {Case{0, -1, -1}, Case{1, 0, -1}, Case{3, 0, 1}}) {
        SCOPED_TRACE(c.pads);
        while (int(pads.size()) < c.pads) Attach();
        Begin();
        ASSERT_NE(Play(), nullptr);
        EXPECT_EQ(Play()->GetPlayer(0)->Controller(), c.left);
        EXPECT_EQ(Play()->GetPlayer(1)->Controller(), c.right);
        End();
    }
}

TEST_F(SecretGameModule, NothingMovesWhilePoisedAndTheCountdownSpeaksInOrder) {
    Attach();
    Attach();
    Begin();
    b2Vec2 head = Play()->GetPlayer(0)->Head()->GetPosition();
    // 3 s of countdown at four steps a frame, drawn (the words and their sounds come with the drawing).
    for (int i = 0; i < 190; ++i) Frame(1.0 / 60.0);
    EXPECT_EQ(Play()->GetStartTimer(), 0.0f);
    EXPECT_TRUE(Play()->GetPlayer(0)->GetActive());
    EXPECT_TRUE(Play()->GetPlayer(1)->GetActive());
    EXPECT_EQ(Play()->WorldSteps(), 0) << "both poised: the world stands still";
    EXPECT_EQ(Play()->GetPlayer(0)->Head()->GetPosition().x, head.x);
    std::vector<std::string> expected = {"secretgame/Ready.wav", "secretgame/Set.wav", "secretgame/Go.wav"};
    EXPECT_EQ(SecretGame::PlayedSounds(), expected);
    EXPECT_LE(Play()->GetFadeIn(), 0.0f);

    // The first stick movement starts the physics.
    pads[1].axis(SDL_CONTROLLER_AXIS_LEFTX, kFull);
    Frame(1.0 / 60.0);
    EXPECT_FALSE(Play()->GetPlayer(1)->GetPoised());
    EXPECT_TRUE(Play()->GetPlayer(0)->GetPoised());
    EXPECT_GT(Play()->WorldSteps(), 0);
}

// The target of a leg joint for a stick reading, as the pose mapping gives it.
float LegTarget(b2RevoluteJoint* j, float f) {
    return j->GetLowerLimit() + 0.5f * (j->GetUpperLimit() - j->GetLowerLimit()) * (1.0f + f);
}

TEST_F(SecretGameModule, SticksTurnTheJointsTowardsTheirTargetsOnBothSides) {
    Attach();
    Attach();
    struct Case {
        SDL_GameControllerAxis axis;
        Sint16 value;
    };
    // Each of the left stick's four directions, from the spawn pose: every leg
    // joint far from its target starts turning towards it, on either side.
    for (Case c : {Case{SDL_CONTROLLER_AXIS_LEFTX, kFull}, Case{SDL_CONTROLLER_AXIS_LEFTY, kFull},
                   Case{SDL_CONTROLLER_AXIS_LEFTX, -kFull}, Case{SDL_CONTROLLER_AXIS_LEFTY, -kFull}}) {
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(::testing::Message() << "axis " << c.axis << " value " << c.value << " side " << side);
            Begin();
            ToPlay();
            SecretGame::Player* p = Play()->GetPlayer(side);
            pads[size_t(side)].axis(c.axis, c.value);
            Frame(1.0 / 60.0);
            brisvel::Vector4 stick = Common::Input::LeftStick(side);
            float ly = side == 1 ? -stick.y : stick.y;
            b2Vec2 pq = SecretGame::Player::_Parametrize(stick.x, -ly);
            struct J {
                b2RevoluteJoint* joint;
                float f;
            } joints[] = {{p->Hip(), pq.y}, {p->Knee(), pq.x}, {p->Ankle(), -pq.x}};
            float error[3], start[3];
            for (int k = 0; k < 3; ++k) {
                start[k] = joints[k].joint->GetJointAngle();
                error[k] = LegTarget(joints[k].joint, joints[k].f) - start[k];
            }
            for (int i = 0; i < 6; ++i) Frame(1.0 / 60.0);
            ASSERT_EQ(Play()->GetScore(0) + Play()->GetScore(1), 0);
            int checked = 0;
            for (int k = 0; k < 3; ++k) {
                if (std::fabs(error[k]) < 0.3f) continue;
                ++checked;
                float moved = joints[k].joint->GetJointAngle() - start[k];
                EXPECT_GT(moved * error[k], 0.0f) << "joint " << k << " error " << error[k] << " moved " << moved;
            }
            EXPECT_GT(checked, 0);
            pads[size_t(side)].axis(c.axis, 0);
            End();
        }
    }
    // The right stick up raises each arm: the left player's turns counter-clockwise
    // on the y-down screen (angle falls), the right player's clockwise (angle grows).
    Begin();
    ToPlay();
    float start[2] = {Play()->GetPlayer(0)->ArmSegment(0)->GetAngle(), Play()->GetPlayer(1)->ArmSegment(0)->GetAngle()};
    pads[0].axis(SDL_CONTROLLER_AXIS_RIGHTY, -kFull);
    pads[1].axis(SDL_CONTROLLER_AXIS_RIGHTY, -kFull);
    for (int i = 0; i < 40; ++i) Frame(1.0 / 60.0);
    EXPECT_LT(Play()->GetPlayer(0)->ArmSegment(0)->GetAngle(), start[0] - 0.1f);
    EXPECT_GT(Play()->GetPlayer(1)->ArmSegment(0)->GetAngle(), start[1] + 0.1f);
}

TEST_F(SecretGameModule, AHeadOnTheFloorScoresOnceThenBothRespawnHandInHand) {
    Attach();
    Attach();
    Begin();
    ToMoving();
    SecretGame::PlayedSounds().clear();
    HeadOnFloor(1);
    for (int i = 0; i < 4 && Play()->GetScore(0) == 0; ++i) Play()->Update();
    ASSERT_EQ(Play()->GetScore(0), 1) << "the right player's head hit the floor";
    EXPECT_EQ(Play()->GetScore(1), 0);
    EXPECT_EQ(Play()->GetFreezeCounter(), 7);
    EXPECT_GT(Play()->GetCamera()->ShakeTime(), 0.0f);
    EXPECT_FALSE(Play()->GetPlayer(1)->Alive());
    EXPECT_FALSE(Play()->GetPlayer(0)->GetActive()) << "the winner holds its pose";
    EXPECT_FLOAT_EQ(Play()->GetRespawnTimer(), 2.0f);

    // Seven frozen steps: the respawn timer stands; then it runs.
    Steps(7);
    EXPECT_EQ(Play()->GetFreezeCounter(), 0);
    EXPECT_FLOAT_EQ(Play()->GetRespawnTimer(), 2.0f);
    EXPECT_EQ(Play()->GetDust()->LiveCount(), 32) << "the break throws up 32 puffs";
    EXPECT_EQ(Play()->GetPlayer(1)->Neck(), nullptr);
    EXPECT_EQ(Played("Death2"), 1);
    // More contacts of the limp body score nothing and sound no second death.
    HeadOnFloor(1);
    Steps(200);
    EXPECT_EQ(Play()->GetScore(0), 1);
    EXPECT_EQ(Played("Death"), 1);
    EXPECT_GT(Play()->GetRespawnTimer(), 0.0f);

    Steps(280);
    ASSERT_EQ(Play()->GetRespawnTimer(), 0.0f) << "2 s after the freeze";
    for (int i = 0; i < 2; ++i) {
        SecretGame::Player* p = Play()->GetPlayer(i);
        EXPECT_TRUE(p->Alive());
        EXPECT_TRUE(p->GetActive());
        EXPECT_NE(p->Neck(), nullptr);
    }
    b2Joint* wrist = Play()->GetWristJoint();
    ASSERT_NE(wrist, nullptr);
    EXPECT_EQ(wrist->GetBodyA(), Play()->GetPlayer(0)->Arm());
    EXPECT_EQ(wrist->GetBodyB(), Play()->GetPlayer(1)->Arm());
}

TEST_F(SecretGameModule, ColoursChangeAtTheNextRespawn) {
    Attach();
    Attach();
    Begin();
    ToPlay();
    SecretGame::PlayState* ps = Play();
    // A hundred: the table's colours. 800: white and black. 900: the rainbow.
    ps->SetScore(0, 99);
    brisvel::Color32 before = ps->GetPlayer(0)->GetColor();
    ps->_ScorePoint(0);
    Steps(8);
    EXPECT_EQ(ps->GetPlayer(0)->GetColor(), before) << "kept until the respawn";
    Steps(480);
    ASSERT_EQ(ps->GetRespawnTimer(), 0.0f);
    EXPECT_EQ(ps->GetPlayer(0)->GetColor(), Rgba(71, 232, 115, 110));
    EXPECT_EQ(ps->GetPlayer(1)->GetColor(), Rgba(232, 97, 79, 110));

    ps->SetScore(1, 799);
    ps->_ScorePoint(1);
    Steps(8 + 480);
    EXPECT_EQ(ps->GetPlayer(0)->GetColor(), Rgba(255, 255, 255, 110));
    EXPECT_TRUE(ps->GetPlayer(1)->GetBlack());
    EXPECT_EQ(ps->GetPlayer(1)->GetColor() & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_LE(ps->GetPlayer(1)->GetColor() >> 24, 60u);

    ps->SetScore(0, 899);
    ps->_ScorePoint(0);
    Steps(8);
    EXPECT_FALSE(ps->GetPlayer(0)->GetRainbow());
    Steps(480);
    EXPECT_TRUE(ps->GetPlayer(0)->GetRainbow());
    EXPECT_TRUE(ps->GetPlayer(1)->GetRainbow());
    brisvel::Color32 c0 = ps->GetPlayer(0)->GetColor();
    Steps(30);
    EXPECT_NE(ps->GetPlayer(0)->GetColor(), c0) << "the rainbow runs";
    EXPECT_EQ(ps->GetPlayer(0)->GetColor() >> 24, 110u);
}

TEST_F(SecretGameModule, TheFinalPointScoresAloneAndTheVictorySceneLeadsToANewMatch) {
    Attach();
    Attach();
    Begin();
    ToPlay();
    SecretGame::PlayState* ps = Play();
    ps->SetScore(0, 999);
    ps->SetScore(1, 999);
    ps->_ScorePoint(0);
    ASSERT_EQ(ps->GetScore(0), 1000);
    EXPECT_EQ(ps->GetEndProgress(), 0.0f);
    EXPECT_EQ(ps->GetRespawnTimer(), 0.0f) << "no respawn follows the final point";
    // The loser's point in the same step, or a head on the floor later, changes nothing.
    ps->_ScorePoint(1);
    HeadOnFloor(0);
    Steps(2);
    EXPECT_EQ(ps->GetScore(1), 999);
    EXPECT_EQ(ps->GetScore(0), 1000);
    // The closing fade takes 84 steps.
    Steps(80);
    EXPECT_FALSE(ps->GameOver());
    Steps(3);
    EXPECT_TRUE(ps->GameOver());

    // The frame that ends the match draws neither; the next one shows the scene.
    Frame(0.017);
    EXPECT_EQ(Play(), nullptr);
    EXPECT_EQ(SecretGame::GetVictoryScene(), nullptr);
    Frame(0.017);
    SecretGame::VictoryScene* scene = SecretGame::GetVictoryScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetResult().left, 1000);
    EXPECT_EQ(scene->GetResult().right, 999);
    EXPECT_STREQ(scene->WinnerFrame(), "LeftPlayerWins");

    // Presses count only once the scene's timer has passed 10: 600 scene
    // updates, four a frame.
    for (int f = 0; f < 140; ++f) {
        if (f % 10 == 0) Key(SDLK_SPACE, true);
        if (f % 10 == 1) Key(SDLK_SPACE, false);
        if (f % 10 == 4) pads[0].button(SDL_CONTROLLER_BUTTON_A, true);
        if (f % 10 == 6) pads[0].button(SDL_CONTROLLER_BUTTON_A, false);
        Frame(0.017);
        ASSERT_NE(SecretGame::GetVictoryScene(), nullptr) << "frame " << f;
    }
    for (int f = 0; f < 20; ++f) Frame(0.017);
    ASSERT_NE(SecretGame::GetVictoryScene(), nullptr) << "nobody pressed";
    EXPECT_GT(SecretGame::GetVictoryScene()->GetTimer(), 10.0f);
    pads[0].button(SDL_CONTROLLER_BUTTON_A, true);
    Frame(0.017);
    pads[0].button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(SecretGame::GetVictoryScene(), nullptr);
    Frame(0.017);
    ASSERT_NE(Play(), nullptr) << "a new match";
    EXPECT_EQ(Play()->GetScore(0), 0);
    EXPECT_EQ(Play()->GetScore(1), 0);
}

TEST_F(SecretGameModule, ATieAnnouncesTheRightPlayer) {
    Begin();
    struct Case {
        int left, right;
        const char* frame;
    };
    for (Case c : {Case{1000, 999, "LeftPlayerWins"}, Case{999, 1000, "RightPlayerWins"},
                   Case{1000, 1000, "RightPlayerWins"}}) {
        SecretGame::Result r;
        r.left = c.left;
        r.right = c.right;
        SecretGame::VictoryScene scene(r);
        EXPECT_STREQ(scene.WinnerFrame(), c.frame) << c.left << ":" << c.right;
    }
}

TEST_F(SecretGameModule, SystemPauseStopsTheStepsButNotTheFourDraws) {
    Attach();
    Begin();
    Frame(1.0 / 60.0);
    float timer = Play()->GetStartTimer();
    float overlay = Play()->GetOverlayTime();
    SecretGame::SystemPause(true);
    for (int i = 0; i < 10; ++i) Frame(1.0 / 60.0);
    EXPECT_EQ(Play()->GetStartTimer(), timer);
    EXPECT_NEAR(Play()->GetOverlayTime() - overlay, 40.0f / 240.0f, 1e-4f) << "four draws a frame";
    // The pause button still leaves.
    Key(SDLK_ESCAPE, true);
    Frame(1.0 / 60.0);
    Key(SDLK_ESCAPE, false);
    EXPECT_TRUE(SecretGame::IsExiting());
    SecretGame::SystemPause(false);
    Frame(1.0 / 60.0);
    EXPECT_LT(Play()->GetStartTimer(), timer);
}

TEST_F(SecretGameModule, EscapeOpensTheMenuOnGameSelectionAlsoFromTheVictoryScene) {
    for (bool fromScene : {false, true}) {
        SCOPED_TRACE(fromScene);
        Menu::SetStartScreen(Menu::kStartQuote);
        Begin();
        if (fromScene) {
            Play()->SetScore(1, 999);
            Play()->_ScorePoint(1);
            for (int i = 0; i < 40 && !SecretGame::GetVictoryScene(); ++i) Frame(0.017);
            ASSERT_NE(SecretGame::GetVictoryScene(), nullptr);
        }
        Key(SDLK_ESCAPE, true);
        Frame(0.017);
        Key(SDLK_ESCAPE, false);
        EXPECT_EQ(Menu::GetStartScreen(), Menu::kStartGameSelection);
        int left = Frames(60, 0.017);
        EXPECT_GT(left, 0) << "the exit fade lets the selector leave";
        End();
        EXPECT_EQ(SecretGame::GetVictoryScene(), nullptr);
        EXPECT_EQ(Play(), nullptr);
    }
}

TEST_F(SecretGameModule, ADebugRunDrawsShapesAndJoints) {
    SecretGame::Assets::debug = true;
    Attach();
    Begin();
    ASSERT_TRUE(Play()->HasDebugDrawer());
    for (int i = 0; i < 5; ++i) Frame(1.0 / 60.0);
    EXPECT_NE(Play(), nullptr);
}

TEST_F(SecretGameModule, SheetsLackingFramesDrawNothing) {
    // A sheet without the digits, the puff or the body parts: every helper
    // passes over what it cannot find.
    Begin();
    SpriteSheet other("Textures/secretgame/numbers.ssht");
    SpriteSheet body("Textures/secretgame/body.ssht");
    brisvel::Resource_Sync();
    brisvel::RenderScene scene;
    scene.beginScene(brisvel::gIdentityMatrix);
    brisvel::Transform t;
    for (SpriteSheet* sheet : {&other, &body}) {
        SecretGame::Render::DrawNumber(1234, sheet == &body ? 0 : 3, 100.0f, 100.0f, 80.0f, sheet, 0xFFFFFFFFu);
        SecretGame::Render::DrawTransformedSprite(0.0f, 0.0f, sheet->GetSpriteFrame("head"), t, TextureDraw::kFlipNone,
                                                  0.0f, 0, 0, 0xFFFFFFFFu);
        SecretGame::Dust dust(sheet);
        dust.AddParticle(b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 1.0f));
        dust.Draw(t);
    }
    SecretGame::Render::DrawNumber(7, 0, 0.0f, 0.0f, 80.0f, nullptr, 0xFFFFFFFFu);
    scene.endScene();
}

}  // namespace
}  // namespace secretgametest

namespace secretgametest {
namespace {

// Every body of player p moved by d and set moving at v, as one piece.
void Throw(SecretGame::Player* p, b2Vec2 d, b2Vec2 v) {
    b2Body* bodies[] = {p->Body(),       p->Head(),       p->Thigh(),      p->Shin(),      p->Foot(),
                        p->ArmSegment(0), p->ArmSegment(1), p->ArmSegment(2), p->ArmSegment(3)};
    for (b2Body* b : bodies) {
        b->SetTransform(b->GetPosition() + d, b->GetAngle());
        b->SetLinearVelocity(v);
        b->SetAwake(true);
    }
}

// True when the two bodies touch now.
bool Touching(b2World* world, const b2Body* a, const b2Body* b) {
    for (b2Contact* c = world->GetContactList(); c; c = c->GetNext()) {
        const b2Body* x = c->GetFixtureA()->GetBody();
        const b2Body* y = c->GetFixtureB()->GetBody();
        if (c->IsTouching() && ((x == a && y == b) || (x == b && y == a))) return true;
    }
    return false;
}

// A head driven into the other player's body: a blow whose impulse is over 1
// breaks the head's neck where they meet and scores for the body's owner; a
// soft touch does nothing.
TEST_F(SecretGameModule, AHeadStruckHardByTheOtherBodyBreaksItsNeck) {
    Attach();
    Attach();
    const struct {
        int victim;   // whose head is thrown against the other torso
        float speed;  // m/s
        bool breaks;
    } cases[] = {{1, 10.0f, true}, {0, 10.0f, true}, {1, 0.5f, false}, {0, 0.5f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "victim " << c.victim << " speed " << c.speed);
        Begin();
        ToMoving();
        SecretGame::PlayState* ps = Play();
        // Hands apart, so that only the throw moves the victim.
        ps->World()->DestroyJoint(ps->GetWristJoint());
        SecretGame::Player* victim = ps->GetPlayer(c.victim);
        SecretGame::Player* other = ps->GetPlayer(1 - c.victim);
        // The head a pixel beside the upper half of the other torso,
        // the victim otherwise in its pose (its feet in the floor, which lifts
        // them), all of it moving towards that torso.
        const float toward = c.victim == 1 ? -1.0f : 1.0f;
        const b2Vec2 torso = other->Body()->GetPosition();
        const b2Vec2 spot(torso.x - toward * (52.0f + 72.0f + 1.0f) / 256.0f, torso.y - 0.25f);
        Throw(victim, spot - victim->Head()->GetPosition(), b2Vec2(toward * c.speed, 0.0f));
        ASSERT_TRUE(victim->Alive());

        float neck = 0.0f;  // the strongest pull on the victim's neck before the step that scored
        int steps = 0;
        bool touched = false;
        for (; steps < 24 && ps->GetScore(0) + ps->GetScore(1) == 0; ++steps) {
            neck = std::max(neck, victim->GetNeckReactionForce());
            ps->Update();
            touched = touched || Touching(ps->World(), victim->Head(), other->Body());
        }
        EXPECT_TRUE(touched);
        if (c.breaks) {
            EXPECT_EQ(ps->GetScore(1 - c.victim), 1);
            EXPECT_EQ(ps->GetScore(c.victim), 0);
            EXPECT_FALSE(victim->Alive());
            EXPECT_TRUE(other->Alive());
            EXPECT_LE(steps, 12);
            EXPECT_LT(neck, 8.0f) << "the blow, not the neck's strain, broke it";
            // The head is stopped, or thrown back, by the blow.
            EXPECT_LT(victim->Head()->GetLinearVelocity().x * toward, c.speed * 0.5f);
        } else {
            EXPECT_EQ(ps->GetScore(0) + ps->GetScore(1), 0);
            EXPECT_TRUE(victim->Alive());
            EXPECT_NE(victim->Neck(), nullptr);
        }
        End();
    }
}

// A neck strained past its limit breaks without any contact: a head thrown
// hard away from its body (up, into the open air) breaks its player's neck at
// the next step and the other player scores; a lighter throw the neck holds.
TEST_F(SecretGameModule, AnOverstrainedNeckBreaksAndTheOtherPlayerScores) {
    Attach();
    Attach();
    const struct {
        int player;
        float speed;  // m/s, straight up
        bool breaks;
    } cases[] = {{1, 80.0f, true}, {0, 80.0f, true}, {0, 8.0f, false}, {1, 8.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "player " << c.player << " speed " << c.speed);
        Begin();
        ToMoving();
        SecretGame::PlayState* ps = Play();
        ASSERT_EQ(ps->GetScore(0) + ps->GetScore(1), 0);
        SecretGame::Player* victim = ps->GetPlayer(c.player);
        b2Body* head = victim->Head();
        head->SetLinearVelocity(head->GetLinearVelocity() + b2Vec2(0.0f, -c.speed));
        float force = 0.0f;
        for (int i = 0; i < 3; ++i) {
            ps->Update();
            force = std::max(force, victim->GetNeckReactionForce());
        }
        const int winner = 1 - c.player;
        if (c.breaks) {
            EXPECT_EQ(victim->Neck(), nullptr);
            EXPECT_FALSE(victim->Alive());
            EXPECT_EQ(ps->GetScore(winner), 1);
            EXPECT_EQ(ps->GetScore(c.player), 0);
            EXPECT_FLOAT_EQ(ps->GetRespawnTimer(), 2.0f);
            // Nothing touched the head: it flew up, clear of the floor and the other player.
            EXPECT_LT(head->GetPosition().y, victim->Body()->GetPosition().y);
        } else {
            EXPECT_NE(victim->Neck(), nullptr);
            EXPECT_TRUE(victim->Alive());
            EXPECT_GT(force, 0.5f) << "the neck felt the throw";
            EXPECT_LE(force, 8.0f);
            EXPECT_EQ(ps->GetScore(0) + ps->GetScore(1), 0);
        }
        End();
    }
}

}  // namespace
}  // namespace secretgametest
