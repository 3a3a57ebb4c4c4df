// What the match draws, followed through the real step and frame order: a new
// ball popping in after a goal and at the start, and arena 5's far layer.
#include <algorithm>
#include <vector>

#include "SkelvantiHarness.h"
#include "games/Skelvanti/Scenery.h"

using namespace skelvantitest;
using Skelvanti::PlayState;

namespace {

// The width factor of a new ball, frame by frame from the frame it is made
// in (spin 0): it pops up from nothing, swings out to about 1.37 at frame 8
// and settles at 1.
struct PopCase {
    int frame;
    float factor;
};
const PopCase kPopIn[] = {{0, 0.0f},     {1, 0.163f},  {2, 0.392f},  {4, 0.891f},  {6, 1.25f},
                          {8, 1.373f},   {10, 1.296f}, {13, 1.039f}, {17, 0.868f}, {22, 0.986f},
                          {26, 1.047f},  {30, 1.016f}};

class SkelvantiDrawing : public SkelvantiModule {
protected:
    // The ball's drawn width over frames 0 to 30 of its life, frame 0 being
    // the frame it was made in, as a factor of its full width.
    std::vector<float> Widths(float full) {
        std::vector<float> w;
        w.push_back(Play()->GetBall()->DrawnWidth() / full);
        for (int i = 1; i <= 30; ++i) {
            Step();
            w.push_back(Play()->GetBall()->DrawnWidth() / full);
        }
        return w;
    }
    void ExpectPopIn(const std::vector<float>& w) {
        ASSERT_EQ(w.size(), 31u);
        for (const PopCase& c : kPopIn) EXPECT_NEAR(w[size_t(c.frame)], c.factor, 0.01f) << "frame " << c.frame;
        for (size_t i = 0; i < w.size(); ++i) {
            EXPECT_GE(w[i], 0.0f) << "frame " << i << ": never mirrored";
            EXPECT_LE(w[i], 1.5f) << "frame " << i;
        }
        EXPECT_EQ(std::max_element(w.begin(), w.end()) - w.begin(), 8);
    }
};

}  // namespace

TEST_F(SkelvantiDrawing, ANewBallPopsInAtTheStartAndAfterAGoal) {
    Begin();
    PlayState* ps = Play();
    // The first frame runs no step: the ball is drawn as made.
    Frame(0.010);
    ASSERT_EQ(Skelvanti::LastSteps(), 0);
    ASSERT_EQ(ps->BallsMade(), 1);
    EXPECT_EQ(ps->GetBall()->DrawnWidth(), 0.0f);
    std::vector<float> start = Widths(1.0f);
    // Its full width, once it has appeared.
    Steps(40);
    const float full = ps->GetBall()->DrawnWidth();
    ASSERT_GT(full, 0.5f) << "a ball some 48 pixels wide";
    for (float& w : start) w /= full;
    SCOPED_TRACE("at the start");
    ExpectPopIn(start);

    // A goal; 1.4 s later the new ball is made within a step and drawn in
    // that same frame.
    BallTo(19.5f, 20.0f);
    for (int i = 0; i < 60 && ps->LeftScore() == 0; ++i) Step();
    ASSERT_EQ(ps->LeftScore(), 1);
    const int made = ps->BallsMade();
    for (int i = 0; i < 200 && ps->BallsMade() == made; ++i) Step();
    ASSERT_EQ(ps->BallsMade(), made + 1);
    SCOPED_TRACE("after a goal");
    ExpectPopIn(Widths(full));
}

TEST(SkelvantiBackdropAlpha, ArenaFivesFarLayerStaysAtThreeTenths) {
    // The pulse is sin^2(layer x phase / 1024): layer 0 never pulses.
    for (float phase : {0.0f, 100.0f, 256.0f, 511.9f})
        EXPECT_FLOAT_EQ(Skelvanti::Backdrop::PulseAlpha(0, phase), 0.3f) << phase;
    EXPECT_NEAR(Skelvanti::Backdrop::PulseAlpha(2, 512.0f * 3.14159265f / 2.0f), 1.0f, 1e-4f);
}

// An arena's skies are asked for with its sheets, so the match's LoadComplete
// finds them loaded and queues nothing while frames are drawn: arena 4 with
// its two skies, arena 5 with its rainbow read at once.
TEST_F(SkelvantiModule, TheArenasSkiesAreLoadedByLoadComplete) {
    for (int arena = 4; arena <= 5; ++arena) {
        SCOPED_TRACE(arena);
        if (arena == 5) Common::Save::Get()->skelvantiLevel5Unlocked = 1;
        Arena(arena);
        Begin();
        ASSERT_NE(Play(), nullptr);
        ASSERT_EQ(Play()->Level(), arena);
        EXPECT_FALSE(brisvel::Resource_IsLoading());
        End();
    }
}
