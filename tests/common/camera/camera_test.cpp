// The physics modules' shared camera, through the three setups the modules
// give it: framing, widening to the required width, easing and shake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "brisvel/util/Random.h"
#include "common/Camera.h"
#include "games/Skelvanti/Camera.h"
#include "modules/SecretGame/Camera.h"
#include "modules/Zonq/Camera.h"

namespace {

using Common::Camera;

struct Row {
    const char* name;
    std::function<std::unique_ptr<Camera>()> make;
    float minX, maxX;
    float margin;
    float yFactor;  // the one the required width is reckoned with
    Camera::Framing framing;
    float scale;  // fixed pixels a metre (0: fitted)
    float groundRow;  // frame row of world y = 0 with no shake
};

const Row kRows[] = {
    {"Zonq", [] { return std::make_unique<Zonq::Camera>(-15.0f, 15.0f); }, -15.0f, 15.0f, 1.0f, 0.0f,
     Camera::Framing::kCentred, 64.0f, 540.0f},
    {"SecretGame", [] { return std::make_unique<SecretGame::Camera>(-2400.0f / 256.0f, 2400.0f / 256.0f, 0.5f); },
     -2400.0f / 256.0f, 2400.0f / 256.0f, 1.0f, 0.5f, Camera::Framing::kPan, 256.0f, 540.0f},
    {"Skelvanti", [] { return std::make_unique<Skelvanti::Camera>(-20.0f, 20.0f, 0.82f); }, -20.0f, 20.0f, 5.0f,
     0.82f, Camera::Framing::kFit, 0.0f, 0.82f * 1080.0f},
};

// Where world point (x, y) lands in the frame.
brisvel::Vector3 Place(const brisvel::Transform& t, float x, float y) {
    brisvel::Vector3 p;
    t.transform(&p, brisvel::Vector3(x, y, 0.0f));
    return p;
}

// Brings the view to rest on the focus of one point (x, y).
void Settle(Camera& c, float x, float y) {
    for (int i = 0; i < 400; ++i) {
        c.ClearFocus();
        c.AddFocus(x, y);
        c.Update(1.0f / 60.0f);
    }
}

TEST(CommonCamera, EachModuleGivesItsOwnSetup) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        auto c = r.make();
        EXPECT_EQ(c->GetSetup().margin, r.margin);
        EXPECT_EQ(c->GetSetup().yFactor, r.yFactor);
        EXPECT_EQ(c->GetSetup().framing, r.framing);
        EXPECT_EQ(c->MinX(), r.minX);
        EXPECT_EQ(c->MaxX(), r.maxX);
        // A new camera shows the whole range and has an empty focus.
        EXPECT_EQ(c->ViewLeft(), r.minX);
        EXPECT_EQ(c->ViewRight(), r.maxX);
        EXPECT_EQ(c->FocusMinX(), r.maxX);
        EXPECT_EQ(c->FocusMaxX(), r.minX);
    }
    // The default y offset is the ground row, but for Zonq's whole frame height.
    EXPECT_EQ(Zonq::Camera(-15.0f, 15.0f).DefaultYOffset(), 1080.0f);
    EXPECT_EQ(SecretGame::Camera(-9.0f, 9.0f, 0.5f).DefaultYOffset(), 540.0f);
    EXPECT_FLOAT_EQ(Skelvanti::Camera(-20.0f, 20.0f, 0.82f).DefaultYOffset(), 885.6f);
}

TEST(CommonCamera, FramesTheFocusWithinTheRange) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        auto c = r.make();
        c->ClearFocus();
        c->AddFocus(0.5f, -1.0f);
        EXPECT_FLOAT_EQ(c->FocusMinX(), 0.5f - r.margin);
        EXPECT_FLOAT_EQ(c->FocusMaxX(), 0.5f + r.margin);
        EXPECT_EQ(c->FocusTop(), -5.0f) << "4 m above the highest point";
        c->AddFocus(1e5f, 3.0f);
        EXPECT_EQ(c->FocusMaxX(), r.maxX) << "clamped to the range";
        EXPECT_EQ(c->FocusTop(), -5.0f) << "a lower point leaves the top";
        c->AddFocus(-1e5f, -1000.0f);
        EXPECT_EQ(c->FocusMinX(), r.minX);
        EXPECT_EQ(c->FocusTop(), -25.0f) << "never above -25";

        // At rest on a point near the middle, the frame places metres as the setup says.
        Settle(*c, 0.5f, -1.0f);
        brisvel::Transform t = c->Transform();
        EXPECT_EQ(t.translation.z, 1.0f);
        EXPECT_NEAR(Place(t, 0.0f, 0.0f).y, r.groundRow, 1e-3f);
        float span = c->ViewRight() - c->ViewLeft();
        switch (r.framing) {
        case Camera::Framing::kCentred:
            EXPECT_EQ(t.scale.x, r.scale);
            EXPECT_EQ(t.translation.x, 960.0f) << "the view never moves the picture";
            break;
        case Camera::Framing::kPan:
            EXPECT_EQ(t.scale.x, r.scale) << "the view does not zoom";
            EXPECT_NEAR(t.translation.x, -c->ViewLeft() * 1920.0f / span, 1e-3f);
            break;
        case Camera::Framing::kFit:
            EXPECT_NEAR(t.scale.x, 1920.0f / span, 1e-3f);
            EXPECT_NEAR(Place(t, c->ViewLeft(), 0.0f).x, 0.0f, 1e-2f);
            EXPECT_NEAR(Place(t, c->ViewRight(), 0.0f).x, 1920.0f, 1e-2f);
            break;
        }
        EXPECT_EQ(t.scale.y, t.scale.x);
    }
}

TEST(CommonCamera, WidensTheSpanToShowTheTop) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        // Room on both sides: the shortfall is split in halves around the point.
        auto c = r.make();
        c->ClearFocus();
        c->AddFocus(0.0f, -2.0f);
        c->Update(0.0f);
        float required = (2.0f - r.yFactor) * 6.0f * 1920.0f / 1080.0f;
        EXPECT_NEAR(c->RequiredWidth(), required, 1e-4f);
        EXPECT_NEAR(c->_Width(), required, 1e-4f);
        EXPECT_NEAR(c->_AmountTooSmall(), 0.0f, 1e-4f);
        EXPECT_NEAR(c->FocusMinX() + c->FocusMaxX(), 0.0f, 1e-4f) << "centred on the point";

        // Against the right limit: the right side is clamped, the left takes the rest.
        c->ClearFocus();
        c->AddFocus(r.maxX, -12.0f);
        c->Update(0.0f);
        EXPECT_EQ(c->FocusMaxX(), r.maxX);
        EXPECT_NEAR(c->_Width(), c->RequiredWidth(), 1e-4f);
        // And against the left one.
        c->ClearFocus();
        c->AddFocus(r.minX, -12.0f);
        c->Update(0.0f);
        EXPECT_EQ(c->FocusMinX(), r.minX);
        EXPECT_NEAR(c->_Width(), c->RequiredWidth(), 1e-4f);

        // A span already wide enough is kept.
        c->ClearFocus();
        c->AddFocus(r.minX, 0.0f);
        c->AddFocus(r.maxX, 0.0f);
        c->Update(0.0f);
        EXPECT_EQ(c->FocusMinX(), r.minX);
        EXPECT_EQ(c->FocusMaxX(), r.maxX);
    }
}

TEST(CommonCamera, EasesTowardsTheFocusWhateverTheStep) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        auto fast = r.make();
        auto slow = r.make();
        float left = fast->ViewLeft(), right = fast->ViewRight();
        float lastGap = 1e9f;
        for (int i = 0; i < 120; ++i) {
            for (Camera* c : {fast.get(), slow.get()}) {
                c->ClearFocus();
                c->AddFocus(1.0f, 0.0f);
            }
            fast->Update(0.5f);
            slow->Update(0.001f);
            EXPECT_EQ(fast->ViewLeft(), slow->ViewLeft()) << "once per call, not per second";
            // 7.5 % of the way each call, from the side it starts on, never past the focus.
            EXPECT_NEAR(fast->ViewLeft(), 0.925f * left + 0.075f * fast->FocusMinX(), 1e-4f);
            EXPECT_NEAR(fast->ViewRight(), 0.925f * right + 0.075f * fast->FocusMaxX(), 1e-4f);
            EXPECT_LE(fast->ViewLeft(), fast->FocusMinX() + 1e-4f);
            EXPECT_GE(fast->ViewRight(), fast->FocusMaxX() - 1e-4f);
            float gap = (fast->FocusMinX() - fast->ViewLeft()) + (fast->ViewRight() - fast->FocusMaxX());
            EXPECT_LT(gap, lastGap);
            lastGap = gap;
            left = fast->ViewLeft();
            right = fast->ViewRight();
        }
        EXPECT_LT(lastGap, 0.01f);
    }
}

TEST(CommonCamera, ShakeStaysWithinItsAmplitudeAndDiesAway) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        auto c = r.make();
        Settle(*c, 0.0f, 0.0f);
        brisvel::srand(5);
        brisvel::Transform still = c->Transform();

        // Two random numbers a call, shaking or not.
        brisvel::srand(5);
        brisvel::rand();
        brisvel::rand();
        int next = brisvel::rand();
        brisvel::srand(5);
        c->Transform();
        EXPECT_EQ(brisvel::rand(), next);

        c->Shake(100.0f, 100.0f, 5.0f);
        c->Shake(30.0f, 60.0f, 0.5f);  // replaces the first
        float time = 0.5f;
        bool movedX = false, movedY = false;
        for (int step = 0; step < 5; ++step) {
            for (int i = 0; i < 40; ++i) {
                brisvel::Transform s = c->Transform();
                float dx = s.translation.x - still.translation.x, dy = s.translation.y - still.translation.y;
                EXPECT_LE(std::fabs(dx), time * 30.0f + 1e-3f);
                EXPECT_LE(std::fabs(dy), time * 60.0f + 1e-3f);
                movedX = movedX || std::fabs(dx) > 0.5f;
                movedY = movedY || std::fabs(dy) > 0.5f;
                EXPECT_NEAR(s.scale.x, still.scale.x, 1e-4f) << "a shake never zooms";
            }
            c->ClearFocus();
            c->AddFocus(0.0f, 0.0f);
            c->Update(0.15f);
            time = std::max(0.0f, time - 0.15f);
            EXPECT_NEAR(c->ShakeTime(), time, 1e-5f);
        }
        EXPECT_TRUE(movedX);
        EXPECT_TRUE(movedY);
        EXPECT_EQ(c->ShakeTime(), 0.0f);
        brisvel::Transform after = c->Transform();
        EXPECT_NEAR(after.translation.x, still.translation.x, 1e-3f);
        EXPECT_NEAR(after.translation.y, still.translation.y, 1e-3f);

        c->Shake(50.0f, 50.0f, 0.0f);
        EXPECT_NEAR(c->Transform().translation.x, still.translation.x, 1e-3f) << "no time, no shake";
    }
}

}  // namespace
