// The Zonq module through the game selector with scripted input: the frame
// clock and its steps, serving, the pads, keys and mice, goals and the end of a
// match, the shader value, and runs without pads or mice.
#include "ModuleHarness.h"
#include "../../support/SoundLog.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/ShaderStateBlock.h"

using namespace zonqtest;

namespace {

const Sint16 kFull = 32767;

// The "offset" vector a scene holds after the selector set its shader values.
brisvel::Vector4 OffsetOf(const brisvel::RenderScene& scene) {
    const brisvel::ShaderStateBlock& block = scene.getGlobalData();
    for (int i = 0; i < block.getNumUniforms(); ++i) {
        if (std::string(block.getUniformAt(i).name) == "offset")
            return *static_cast<const brisvel::Vector4*>(block.getUniformValueAt(i));
    }
    ADD_FAILURE() << "no offset set";
    return brisvel::Vector4();
}

}  // namespace

TEST_F(ZonqModule, StepsStartAfterATenthOfASecondThenRunAboutEightAFrame) {
    Begin();
    ASSERT_NE(Play(), nullptr);
    // Six frames of 16 ms hold 0.096 s: nothing steps.
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(Frame());
        EXPECT_FALSE(State().Going()) << i;
    }
    EXPECT_EQ(Play()->GetPhaseTimer(), -2.0f) << "not a step yet";
    // The seventh makes up for all 0.112 s at once, each step told 56.
    Frame();
    EXPECT_TRUE(State().Going());
    EXPECT_EQ(State().FrameStepCount(), 56);
    EXPECT_EQ(Play()->StepsThisFrame(), 56);
    EXPECT_LE(State().Elapsed(), 0.002f + 1e-6f);
    EXPECT_NEAR(Play()->GetPhaseTimer(), -2.0f + 55 * 0.002f, 0.0025f);

    for (int i = 0; i < 100; ++i) {
        EXPECT_FALSE(Frame()) << "the module never asks to be left";
        EXPECT_GE(State().FrameStepCount(), 8);
        EXPECT_LE(State().FrameStepCount(), 9);
    }
    // A stall counts as at most a tenth of a second.
    Frame(0.5);
    EXPECT_GE(State().FrameStepCount(), 50);
    EXPECT_LE(State().FrameStepCount(), 51);
}

TEST_F(ZonqModule, NothingIsServedBeforeAKeyThenTheServeAndThePushAcross) {
    Begin();
    ToPlay();
    Frames(120);  // two seconds without input
    Zonq::PlayState* ps = Play();
    EXPECT_FALSE(ps->InputSeen());
    EXPECT_EQ(ps->GetBall()->GetLinearVelocity().Length(), 0.0f);
    EXPECT_FLOAT_EQ(ps->GetServeTimer(), 0.1f);

    Key(SDLK_SPACE, true);
    Step();
    Key(SDLK_SPACE, false);
    EXPECT_TRUE(ps->InputSeen());
    // The serve comes 0.09 s later: step by step until the serve timer runs out.
    int steps = 1;
    while (ps->GetServeTimer() != 0.0f && steps < 100) {
        Step();
        ++steps;
    }
    EXPECT_GE(steps, 44);
    EXPECT_LE(steps, 46);
    // The first serve of a match: an impulse of 5 towards the serving side.
    b2Body* ball = ps->GetBall();
    float vx = ball->GetLinearVelocity().x;
    float expected = 5.0f / ball->GetMass();
    EXPECT_NEAR(std::fabs(vx), expected, 0.02f * expected);
    EXPECT_EQ(vx < 0.0f, ps->GetServingSide()) << "true serves towards player 0 (negative x)";
    EXPECT_EQ(ball->GetLinearVelocity().y, 0.0f);
    EXPECT_GT(ChannelsPlaying(), 0) << "the serve sound plays";

    // In play a ball slowed by a bat is pushed across again, towards 9.375 m/s
    // (linear damping holds it near 6.4 m/s).
    int frames = 0;
    while (std::fabs(ps->GetBall()->GetLinearVelocity().x) > 3.0f && frames < 600) {
        Frame();
        ++frames;
    }
    ASSERT_LT(frames, 600) << "the ball never met a bat";
    int score = ps->GetScore(0) + ps->GetScore(1);
    float sign = ps->GetBall()->GetLinearVelocity().x < 0.0f ? -1.0f : 1.0f;
    float previous = 0.0f;
    for (int i = 0; i < 8; ++i) {
        Frames(8);
        float vx = ps->GetBall()->GetLinearVelocity().x * sign;
        EXPECT_GT(vx, previous) << i;
        previous = vx;
    }
    EXPECT_GT(previous, 5.5f);
    EXPECT_LT(previous, 9.375f);
    EXPECT_EQ(ps->GetScore(0) + ps->GetScore(1), score);
}

TEST_F(ZonqModule, PadsGoToPlayersInSlotOrderAndTheirSticksMoveTheirBats) {
    for (int i = 0; i < 4; ++i) Attach();
    pads[0].detach();
    pads[2].detach();
    brisvel::Kernel_Update();
    ASSERT_FALSE(Common::Input::Connected(0));
    ASSERT_TRUE(Common::Input::Connected(1));
    ASSERT_FALSE(Common::Input::Connected(2));
    ASSERT_TRUE(Common::Input::Connected(3));
    ASSERT_EQ(brisvel::GamepadSDL_GetSlot(1)->getJoystickId(), pads[1].id);
    ASSERT_EQ(brisvel::GamepadSDL_GetSlot(3)->getJoystickId(), pads[3].id);

    Begin();
    EXPECT_EQ(Play()->GetController(0), 1);
    EXPECT_EQ(Play()->GetController(1), 3);
    ToPlay();
    Frames(60);
    EXPECT_NEAR(Play()->GetAnchor(0)->GetPosition().y, 1.0f, 0.1f);
    EXPECT_NEAR(Play()->GetAnchor(1)->GetPosition().y, -1.0f, 0.1f);

    // Slot 1's stick up sends player 0's bat down the slide (stick mode).
    pads[1].axis(SDL_CONTROLLER_AXIS_LEFTY, -kFull);
    Frames(90);
    EXPECT_LT(Play()->GetAnchor(0)->GetPosition().y, -6.0f);
    EXPECT_NEAR(Play()->GetAnchor(1)->GetPosition().y, -1.0f, 0.1f);
    // Slot 3's stick down sends player 1's bat up.
    pads[3].axis(SDL_CONTROLLER_AXIS_LEFTY, kFull);
    Frames(90);
    EXPECT_GT(Play()->GetAnchor(1)->GetPosition().y, 6.0f);
}

TEST_F(ZonqModule, MiceSwitchToMouseModeWhereKeysNudgeAndARightStickSwitchesBack) {
    FakeMice::Reset(2);
    Attach();
    Begin();
    EXPECT_EQ(Zonq::available_mice, 2);
    ToPlay();
    EXPECT_EQ(Zonq::mouseLast, 0.0f);

    // A mouse moving: mouse mode, in which the keys move the bats' targets.
    auto moveMouse = [] { FakeMice::Move(0, 0, 3); };
    moveMouse();
    Frame();
    EXPECT_GT(Zonq::mouseLast, 0.0f);
    float before = Zonq::desiredPosition1;
    Key(SDLK_w, true);
    moveMouse();
    Frame();
    EXPECT_GT(Zonq::desiredPosition1, before + 1.0f) << "0.2 a step";
    for (int i = 0; i < 10; ++i) {
        moveMouse();
        Frame();
    }
    Key(SDLK_w, false);
    EXPECT_FLOAT_EQ(Zonq::desiredPosition1, 9.4375f) << "held at the top of its range";
    Key(SDLK_RIGHT, true);
    for (int i = 0; i < 10; ++i) {
        moveMouse();
        Frame();
    }
    Key(SDLK_RIGHT, false);
    EXPECT_FLOAT_EQ(Zonq::desiredPosition2, -9.4375f);
    Frames(30);
    EXPECT_GT(Play()->GetAnchor(0)->GetPosition().y, 6.0f);
    EXPECT_LT(Play()->GetAnchor(1)->GetPosition().y, -6.0f);

    // The pad's right stick pushed far: stick mode at once, whose targets
    // follow the (centred) left stick.
    pads[0].axis(SDL_CONTROLLER_AXIS_RIGHTX, kFull);
    Frame();
    EXPECT_EQ(Zonq::mouseLast, 0.0f);
    EXPECT_FLOAT_EQ(Zonq::desiredPosition1, 1.0f);
    EXPECT_FLOAT_EQ(Zonq::desiredPosition2, -1.0f);
    // Mouse buttons count too while no stick pushes back.
    pads[0].axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    Frame();
    FakeMice::Button(1, 0, true);
    Frame();
    EXPECT_GT(Zonq::mouseLast, 0.0f);
}

TEST_F(ZonqModule, ScriptedGoalScoresFreezesFlashesAndServesTowardsTheScorer) {
    testsupport::VirtualPad& pad = Attach();
    Begin();
    // Player 0 takes the bat out of the ball's way and presses a button.
    ToRally(pad, true);

    Zonq::PlayState* ps = Play();
    int guard = 0;
    while (ps->GetScore(0) + ps->GetScore(1) == 0 && guard < 8000) {
        Step();
        ++guard;
    }
    ASSERT_LT(guard, 8000) << "no goal";
    EXPECT_EQ(ps->GetScore(1), 1) << "the left goal is player 1's point";
    EXPECT_EQ(ps->GetScore(0), 0);
    EXPECT_FLOAT_EQ(ps->GetShaderParam(), 0.6f);
    brisvel::RenderScene scene;
    Main::SelectGame::SetShaderParams(&scene);
    EXPECT_NEAR(OffsetOf(scene).y, 1.0f + 6.0f * (1.0f - 0.36f), 1e-4f);
    EXPECT_GE(ps->GetRumbleIntensity(0), 0.3f);
    EXPECT_GE(ps->GetRumbleIntensity(1), 0.3f);
    EXPECT_GT(ChannelsPlaying(), 0) << "the point's chord plays";

    // Hit-stop: the serve clock stands still for the frozen steps.
    EXPECT_EQ(ps->GetPunchFrames(), 6);
    for (int i = 5; i >= 0; --i) {
        Step();
        EXPECT_EQ(ps->GetPunchFrames(), i);
        EXPECT_FLOAT_EQ(ps->GetServeTimer(), 0.2f);
    }
    EXPECT_FALSE(ps->GetServingSide()) << "the next serve goes to player 1, who scored";
    Step();
    EXPECT_LT(ps->GetServeTimer(), 0.2f);
    Frames(20);
    EXPECT_EQ(ps->GetServeTimer(), 0.0f);
    EXPECT_GT(ps->GetBall()->GetLinearVelocity().x, 0.0f);
}

TEST_F(ZonqModule, RumbleOfAPointReachesBothPadsAndRunsOut) {
    testsupport::VirtualPad& left = Attach();
    testsupport::VirtualPad& right = Attach();
    Begin();
    ToPlay();
    left.axis(SDL_CONTROLLER_AXIS_LEFTY, -kFull);
    left.button(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    left.button(SDL_CONTROLLER_BUTTON_A, false);
    Zonq::PlayState* ps = Play();
    int frames = 0;
    while (ps->GetScore(1) == 0 && frames < 1000) {
        Frame();
        ++frames;
    }
    ASSERT_LT(frames, 1000) << "no goal";
    // Drawn frames pass the rumble to the input layer, whose next update
    // sends it to the pads.
    left.rumble.clear();
    right.rumble.clear();
    Frames(2);
    for (testsupport::VirtualPad* pad : {&left, &right}) {
        ASSERT_FALSE(pad->rumble.empty());
        // Motors run 0 to 32767; a point adds 0.3 to the strength.
        EXPECT_GT(pad->rumble.back().second, int(32767 * 0.28f)) << "the high motor";
    }
    Frames(30);
    EXPECT_EQ(left.rumble.back(), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(right.rumble.back(), (std::pair<int, int>{0, 0}));
}

TEST_F(ZonqModule, TenPointsEndTheMatchAndTheNextBeginsAtNilWaitingForInput) {
    testsupport::VirtualPad& pad = Attach();
    Begin();
    ToPlay();
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -kFull);
    Key(SDLK_RETURN, true);
    Frame();
    Key(SDLK_RETURN, false);

    Zonq::PlayState* ps = Play();
    int frames = 0;
    while (ps->GetScore(0) < 10 && ps->GetScore(1) < 10 && frames < 10000) {
        Frame();
        ++frames;
    }
    ASSERT_LT(frames, 10000) << ps->GetScore(0) << ":" << ps->GetScore(1);
    EXPECT_EQ(std::max(ps->GetScore(0), ps->GetScore(1)), 10);
    EXPECT_GT(ps->GetPhaseTimer(), 0.0f) << "the end of the match";
    int winner = ps->GetScore(1) == 10 ? 1 : 0;
    // The scores stay for the second of the end phase while the flash rises.
    Frames(55);
    EXPECT_EQ(ps->GetScore(winner), 10);
    EXPECT_GT(ps->GetShaderParam(), 0.8f);
    Frames(10);
    EXPECT_EQ(ps->GetScore(0), 0);
    EXPECT_EQ(ps->GetScore(1), 0);
    EXPECT_FALSE(ps->InputSeen());
    EXPECT_EQ(ps->GetPhaseTimer(), 0.0f);
    // The new match serves only after input again.
    Frames(120);
    EXPECT_EQ(ps->GetBall()->GetLinearVelocity().Length(), 0.0f);
    EXPECT_GT(ps->GetServeTimer(), 0.9f);
}

TEST_F(ZonqModule, ShaderOffsetFollowsTheClockAndTheFlash) {
    {
        // No run: nothing to flash.
        brisvel::RenderScene scene;
        Main::SelectGame::SetShaderParams(&scene);
        brisvel::Vector4 o = OffsetOf(scene);
        EXPECT_EQ(o.y, 110000.0f);
        EXPECT_NEAR(o.x, std::fmod(double(ModuleClock()) / 1e6, 11.0), 1e-4);
        EXPECT_EQ(o.z, 0.0f);
        EXPECT_EQ(o.w, 0.0f);
    }
    Begin();
    Frames(7);  // the first steps of the countdown
    brisvel::RenderScene scene;
    Main::SelectGame::SetShaderParams(&scene);
    float f = Play()->GetShaderParam();
    ASSERT_GT(f, 0.9f);
    EXPECT_NEAR(OffsetOf(scene).y, 1.0f + 6.0f * (1.0f - f * f), 1e-4f);
    float x0 = OffsetOf(scene).x;
    Frame();
    Main::SelectGame::SetShaderParams(&scene);
    EXPECT_NEAR(OffsetOf(scene).x - x0, 0.016f, 1e-4f) << "seconds of the clock";
    ToPlay();
    Frames(10);
    Main::SelectGame::SetShaderParams(&scene);
    EXPECT_FLOAT_EQ(OffsetOf(scene).y, 7.0f) << "no flash in play";
}

// No pads and no mice: the players have no controllers, the keyboard and
// everything else goes on, and the module ends and begins again.
TEST_F(ZonqModule, RunsWithoutPadsOrMiceAndBeginsAgain) {
    for (int run = 0; run < 2; ++run) {
        Begin();
        EXPECT_EQ(Zonq::available_mice, 0);
        EXPECT_EQ(Play()->GetController(0), -1);
        EXPECT_EQ(Play()->GetController(1), -1);
        EXPECT_EQ(Play()->GetScore(0) + Play()->GetScore(1), 0);
        const SDL_Keycode keys[] = {SDLK_SPACE, SDLK_w, SDLK_s, SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_ESCAPE};
        for (int i = 0; i < 400; ++i) {
            SDL_Keycode k = keys[i / 10 % 8];
            Key(k, i % 10 < 5);
            EXPECT_FALSE(Frame());
        }
        EXPECT_TRUE(Play()->InputSeen());
        EXPECT_EQ(Zonq::mouseLast, 0.0f);
        End();
        EXPECT_EQ(Play(), nullptr);
    }
}

// The ball bouncing off a wall clicks, once a bounce; off a goal or a bat it
// boops instead and does not click.
TEST_F(ZonqModule, TheBallClicksOnTheWallsAndNowhereElse) {
    testsupport::VirtualPad& pad = Attach();
    Begin();
    ToRally(pad, true);
    Zonq::PlayState* ps = Play();

    const struct {
        const char* what;
        b2Vec2 at, velocity;  // m, m/s
        bool clicks;
    } cases[] = {
        {"up into the top wall", {2.0f, 5.0f}, {0.5f, 20.0f}, true},
        {"down into the bottom wall", {-2.0f, -5.0f}, {-0.5f, -20.0f}, true},
        {"into the right goal's face", {14.5f, 0.0f}, {20.0f, 0.0f}, false},
        {"into the right bat", {-3.0f, 0.0f}, {20.0f, 0.0f}, false},  // from its second box
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::SoundLog log;
        b2Body* ball = ps->GetBall();
        const bool bat = std::string(c.what).find("bat") != std::string::npos;
        ball->SetTransform(c.at + (bat ? ps->GetSegment(1, 1)->GetPosition() : b2Vec2(0.0f, 0.0f)), 0.0f);
        ball->SetLinearVelocity(c.velocity);
        // Until the ball has turned back (about 0.2 s at most).
        const float along = c.velocity.x * c.velocity.x > c.velocity.y * c.velocity.y ? 0.0f : 1.0f;
        auto speedAlong = [&] {
            const b2Vec2 v = ball->GetLinearVelocity();
            return along == 1.0f ? v.y * c.velocity.y : v.x * c.velocity.x;
        };
        int steps = 0;
        while (speedAlong() > 0.0f && steps < 150) {
            Step();
            ++steps;
        }
        ASSERT_LT(steps, 150) << "the ball never turned";
        for (int i = 0; i < 3; ++i) Step();  // the bounce's last contacts
        EXPECT_EQ(log.Count("Click.wav"), c.clicks ? 1 : 0);
        EXPECT_EQ(log.Count("Boop.wav") > 0, !c.clicks);
    }
}

// The guides the slides run on lie inside the top wall; a ball forced onto one
// touches it, and that is no goal: no point, no score sound, no hit-stop, no
// new serve, and the rally goes on with the ball where it was.
TEST_F(ZonqModule, ABallOnAGuideNamesNobodyAndScoresNothing) {
    testsupport::VirtualPad& pad = Attach();
    Begin();
    ToRally(pad, false);
    Zonq::PlayState* ps = Play();
    for (int i = 0; i < 100 && ps->GetServeTimer() != 0.0f; ++i) Step();
    ASSERT_EQ(ps->GetServeTimer(), 0.0f) << "served";
    auto tag = [](uintptr_t data) { return data ? *reinterpret_cast<const int*>(data) : 0; };
    // Whether the ball touches a guide: a wall body's sensor fixture.
    auto onGuide = [&](b2Body* ball) {
        for (b2ContactEdge* e = ball->GetContactList(); e; e = e->next) {
            b2Fixture* f = e->contact->GetFixtureA()->GetBody() == ball ? e->contact->GetFixtureB()
                                                                        : e->contact->GetFixtureA();
            if (e->contact->IsTouching() && tag(f->GetUserData().pointer) == Zonq::Assets::FIXTURE_SENSOR &&
                tag(f->GetBody()->GetUserData().pointer) == Zonq::Assets::BODY_WALL)
                return true;
        }
        return false;
    };
    for (float x : {-12.25f, 12.25f}) {
        SCOPED_TRACE(x);
        testsupport::SoundLog log;
        b2Body* ball = ps->GetBall();
        ball->SetTransform(b2Vec2(x, 8.9375f), 0.0f);
        ball->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        bool touched = false;
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(i);
            Step();
            touched = touched || onGuide(ps->GetBall());
            ASSERT_TRUE(InPlay()) << "no point ends the rally";
            ASSERT_EQ(ps->GetPunchFrames(), 0) << "no hit-stop";
            ASSERT_EQ(ps->GetServeTimer(), 0.0f) << "no new serve";
        }
        EXPECT_TRUE(touched);
        EXPECT_EQ(ps->GetScore(0), 0);
        EXPECT_EQ(ps->GetScore(1), 0);
        EXPECT_EQ(log.Count("Score.wav"), 0);
        EXPECT_NEAR(ps->GetBall()->GetPosition().x, x, 0.5f) << "not served again from the centre";
        EXPECT_LT(ps->GetBall()->GetPosition().y, 8.9375f) << "the top wall pushes the ball out";
    }
}
