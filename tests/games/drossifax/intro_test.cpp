// A Drossifax round's start through the game selector, with the session as the menu
// fills it and virtual pads: the camera's intro pans in three phases (a pressed button
// shortens the current one), the clock starts at its end, the splash gives way to the
// count 30 steps later with pause allowed, the count ends on its 130th step and the
// display shows the scores; the view stays inside the room throughout.
#include <gtest/gtest.h>

#include "DrossifaxHarness.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/Camera.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Screen.h"

namespace drossifaxtest {
namespace {

class DrossifaxIntro : public DrossifaxModule {
protected:
    struct Trace {
        int phaseStart[3] = {-1, -1, -1};  // the step on which each pan phase began
        int end = -1;                      // the step on which the intro ended
    };
    // Runs steps until the intro ends (at most `limit`), pressing a pad's button on
    // the given step (0: never); keeps the view inside the room on every step.
    Trace RunIntro(int pressAt, int limit = 900) {
        Trace t;
        Drossifax::Camera* cam = Match()->camera;
        EXPECT_NE(cam, nullptr);
        const Drossifax::Room* room = Match()->room;
        int last = -2;
        for (int step = 1; step <= limit && t.end < 0; ++step) {
            if (step == pressAt) pads[0].pushButton(SDL_CONTROLLER_BUTTON_A, true);
            if (step == pressAt + 1) pads[0].pushButton(SDL_CONTROLLER_BUTTON_A, false);
            Step();
            const int phase = cam->introPhase;
            if (phase != last) {
                if (phase >= 0 && phase <= 2) t.phaseStart[phase] = step;
                if (phase == -1) t.end = step;
                last = phase;
            }
            // Inside the room (the shown rectangle's far edges round to the pixel).
            EXPECT_GE(cam->viewX, 0) << step;
            EXPECT_GE(cam->viewY, 0) << step;
            EXPECT_LE(cam->viewX + cam->shownWidth, room->width + 0.01f) << step;
            EXPECT_LE(cam->viewY + cam->shownHeight, room->height + 0.01f) << step;
            EXPECT_GE(Drossifax::ScreenView[0], 0) << step;
            EXPECT_LE(Drossifax::ScreenView[3], room->height + 1) << step;
        }
        return t;
    }
};

TEST_F(DrossifaxIntro, ThreePhasesThenClockCountAndScores) {
    Start();
    Drossifax::GameStateManager* s = Match();
    ASSERT_NE(s->display, nullptr);
    EXPECT_TRUE(s->screen.splashVisible) << "the camera shows the title card";
    EXPECT_EQ(s->display->splashMode, 0);
    const Trace t = RunIntro(0);
    ASSERT_GT(t.end, 0);
    // Phase 0 waits its 480 wait steps, two a frame.
    EXPECT_NEAR(t.phaseStart[1], 240 + 34, 4);
    EXPECT_LT(t.phaseStart[1], t.phaseStart[2]);
    EXPECT_LT(t.phaseStart[2], t.end);
    EXPECT_EQ(s->display->splashMode, 3);
    EXPECT_TRUE(s->playing);
    EXPECT_EQ(s->clockStep, 1);
    EXPECT_FALSE(s->pauseAllowed);
    EXPECT_EQ(s->clock, 1) << "the clock runs from the intro's last step";
    // The fighters' thrones ring in from the intro's last frame: their rings close on
    // drawn frame 64 and the fighters come out at the next step, unhittable for 60 steps.
    // 30 steps after the intro the splash gives way to the count, with pause allowed.
    Drossifax::Player* fighters[2] = {s->Fighter(0), s->Fighter(1)};
    ASSERT_TRUE(fighters[0] && fighters[1]);
    int countAt = 0, releasedAt[2] = {0, 0}, hittableAt[2] = {0, 0};
    for (int step = 1; step <= 140; ++step) {
        Step();
        if (s->countdownActive && !countAt) countAt = step;
        for (int i = 0; i < 2; ++i) {
            if (fighters[i]->active && !releasedAt[i]) {
                releasedAt[i] = step;
                EXPECT_TRUE(fighters[i]->hitRect->invulnerable);
            }
            if (releasedAt[i] && !hittableAt[i] && !fighters[i]->hitRect->invulnerable) hittableAt[i] = step;
        }
        if (step == countAt) {
            EXPECT_TRUE(s->pauseAllowed);
        }
    }
    EXPECT_EQ(countAt, 30);
    EXPECT_FALSE(s->screen.splashVisible);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(releasedAt[i], 64) << i;
        EXPECT_EQ(hittableAt[i] - releasedAt[i], 60) << i;
        EXPECT_TRUE(fighters[i]->drawn);
    }
    int endedAt = 0;
    for (int step = 141; step <= 400 && !endedAt; ++step) {
        Step();
        if (!s->countdownActive) endedAt = step - countAt;
    }
    EXPECT_EQ(endedAt, 130) << "counted from the count's first step";
    EXPECT_TRUE(s->screen.hudVisible);
    EXPECT_EQ(s->display->splashMode, -1);
}

TEST_F(DrossifaxIntro, AButtonShortensThePhaseItIsPressedIn) {
    Start();
    const Trace fast = RunIntro(100);  // during phase 0's wait
    ASSERT_GT(fast.end, 0);
    // Unpressed, phase 1 begins on step 274 (see above); pressed on step 100 the wait
    // ends at once and the pan accelerates three times as fast.
    EXPECT_GT(fast.phaseStart[1], 100);
    EXPECT_LE(fast.phaseStart[1], 100 + 13);
    // The next phases keep their own waits: 75 wait steps each, about 37 frames.
    EXPECT_GE(fast.phaseStart[2] - fast.phaseStart[1], 40);
    EXPECT_GE(fast.end - fast.phaseStart[2], 40);
}

}  // namespace
}  // namespace drossifaxtest
