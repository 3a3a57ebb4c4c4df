// Skelvanti's pieces on their own: animation tables, the camera, the arenas'
// bodies, the pole, the ball and the drawing helpers' arithmetic, on a bare
// Box2D world.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <map>
#include <vector>

#include "brisvel/util/Random.h"
#include "games/Skelvanti/Animation.h"
#include "games/Skelvanti/Assets.h"
#include "games/Skelvanti/Ball.h"
#include "games/Skelvanti/Camera.h"
#include "games/Skelvanti/DebugRender.h"
#include "games/Skelvanti/Levels.h"
#include "games/Skelvanti/PlayState.h"
#include "games/Skelvanti/Pole.h"
#include "games/Skelvanti/Render.h"

using namespace Skelvanti;

namespace {

// Calls Assets::ResetTunables before and after each test that uses this fixture, so values a test
// changes in Assets (such as currentLevel and christmas in the pole tests) cannot carry into the
// next test.
struct Tunables : ::testing::Test {
    void SetUp() override { Assets::ResetTunables(); }
    void TearDown() override { Assets::ResetTunables(); }
};

// ---------------------------------------------------------------- animation

using AnimationTest = Tunables;

// Each case plays a table on a fresh Animation, advances it once by dt and checks the frame, the
// finished flag and the playing flag. In the looping case, 3.25 s is expected to wrap to position
// 0.25, the second of four entries, which is frame 6. The extra 1e-4 keeps rounding from landing
// just short of that boundary.
TEST_F(AnimationTest, FramesAdvanceHoldOrWrap) {
    // This is a local looping table. The only field the loop reads by name is loop, which decides
    // whether the upper bound on position is checked.
    static const AnimationData looping = {{5, 6, 7, 8}, 4, 4.0f, true};
    struct Case {
        const AnimationData* table;
        float dt;
        int frame;
        bool finished;
        bool playing;
    } cases[] = {
        {&Target::animHit, 0.0f, 1, false, true},
        {&Target::animHit, 5.0f / 15.0f, 6, false, true},
        // Past the end of a table that does not loop: the last frame, stopped.
        {&Target::animHit, 10.0f, 0, true, false},
        // A looping table advanced several whole lengths wraps into [0, 1).
        {&looping, 3.25f + 1e-4f, 6, false, true},
        {&ShockWave::animData, 3.0f / 30.0f, 6, false, true},
    };
    // A new Animation per case makes every case start from nullAnimation and position 0, so no
    // case depends on the one before it.
    for (const Case& c : cases) {
        Animation a;
        EXPECT_EQ(a.GetData(), &nullAnimation);
        EXPECT_FALSE(a.IsPlaying());
        a.Play(c.table);
        a.Update(c.dt);
        // dt is streamed into each failure message because it is what tells the cases apart.
        EXPECT_EQ(a.GetFrame(), c.frame) << c.dt;
        EXPECT_EQ(a.IsFinished(), c.finished) << c.dt;
        EXPECT_EQ(a.IsPlaying(), c.playing) << c.dt;
        EXPECT_GE(a.GetPosition(), 0.0f);
        // Only looping tables must stay below 1. A finished table that does not loop may rest at
        // its end.
        if (c.table->loop) {
            EXPECT_LT(a.GetPosition(), 1.0f);
        }
    }
}

// Calling Play with the table that is already current keeps the position. Passing true as the
// second argument restarts it at 0. SetPosition replaces any value outside [0, 1) with 0.
TEST_F(AnimationTest, PlayingTheCurrentTableKeepsItUnlessRestarted) {
    Animation a;
    a.Play(&scoreArrow1);
    a.Update(0.5f);
    float p = a.GetPosition();
    ASSERT_GT(p, 0.0f);
    a.Play(&scoreArrow1);
    EXPECT_EQ(a.GetPosition(), p);
    a.Play(&scoreArrow1, true);
    EXPECT_EQ(a.GetPosition(), 0.0f);
    a.SetPosition(1.5f);
    EXPECT_EQ(a.GetPosition(), 0.0f) << "out of range positions become 0";
    a.SetPosition(0.25f);
    EXPECT_EQ(a.GetPosition(), 0.25f);
}

// The expected angles point from the second argument of Trigger towards the first. From (2, 3) to
// (2, 1) the direction is (0, -2), and atan2(-2, 0) = -pi/2. From (-1, 0) to (0, 0) it is (1, 0),
// which gives 0.
TEST_F(AnimationTest, ShockWaveAimsAwayFromItsSourceAndEnds) {
    ShockWave s(nullptr);
    EXPECT_FALSE(s.Active());
    s.Trigger(b2Vec2(2.0f, 1.0f), b2Vec2(2.0f, 3.0f));
    EXPECT_TRUE(s.Active());
    EXPECT_NEAR(s.Angle(), -1.5707964f, 1e-5f);
    s.Update(0.1f);
    // The position is recorded after 0.1 s so the test can show that a second Trigger while
    // running does not rewind the animation.
    float p = s.GetAnimation().GetPosition();
    // Triggered again while running: new place and angle, same animation.
    s.Trigger(b2Vec2(0.0f, 0.0f), b2Vec2(-1.0f, 0.0f));
    EXPECT_EQ(s.GetAnimation().GetPosition(), p);
    EXPECT_NEAR(s.Angle(), 0.0f, 1e-6f);
    EXPECT_EQ(s.Position().x, 0.0f);
    // Twenty updates of 1/60 s, plus the earlier 0.1 s, add up to about 0.43 s. By then the wave
    // is expected to have ended and switched to stoppedAnimData.
    for (int i = 0; i < 20; ++i) s.Update(1.0f / 60.0f);
    EXPECT_FALSE(s.Active());
    EXPECT_EQ(s.GetAnimation().GetData(), &ShockWave::stoppedAnimData);
}

// ---------------------------------------------------------------- camera

TEST(CameraTest, FocusClampsToTheArenaAndWidensForHeight) {
    // The arguments are the left and right limits in metres and the ground line's share of the
    // canvas height: 0.8 * 1080 = 864 pixels.
    Camera c(-20.0f, 20.0f, 0.8f);
    EXPECT_FLOAT_EQ(c.DefaultYOffset(), 864.0f);
    c.ClearFocus();
    // A single focus point at (0, -1) is expected to give a box from -5 to 5 with its top at -5.
    c.AddFocus(0.0f, -1.0f);
    EXPECT_FLOAT_EQ(c.FocusMinX(), -5.0f);
    EXPECT_FLOAT_EQ(c.FocusMaxX(), 5.0f);
    EXPECT_FLOAT_EQ(c.FocusTop(), -5.0f);
    c.AddFocus(100000.0f, 0.0f);  // the goal pan: clamped to the limit
    EXPECT_FLOAT_EQ(c.FocusMaxX(), 20.0f);
    c.AddFocus(0.0f, -1000.0f);  // never above -25
    EXPECT_FLOAT_EQ(c.FocusTop(), -25.0f);

    // The required width is only recomputed on Update, which is why a zero dt is passed here.
    c.Update(0.0f);
    // Width needed for a top at -25 with the ground at 0.8: 25 * 1.2 * 16/9.
    EXPECT_NEAR(c.RequiredWidth(), 25.0f * 1.2f * 1920.0f / 1080.0f, 1e-3f);
    // The right side is pinned at 20, so the whole 53.33 m width grows leftwards. FocusMinX
    // becomes 20 - 53.33 = -33.33, past the left limit, and the test only checks the width.
    EXPECT_NEAR(c.FocusMaxX() - c.FocusMinX(), c.RequiredWidth(), 1e-3f);
    EXPECT_FLOAT_EQ(c.FocusMaxX(), 20.0f) << "the right side had no room";

    // The view eases 7.5 % of the way each update, never past the clamped side.
    float left = c.ViewLeft();
    // Every update resets the focus to the same extremes, so the view keeps easing towards one
    // target. Its right edge must stay within the 20 m limit at every step.
    for (int i = 0; i < 200; ++i) {
        c.ClearFocus();
        c.AddFocus(0.0f, -1000.0f);
        c.AddFocus(100000.0f, 0.0f);
        c.Update(1.0f / 60.0f);
        EXPECT_LE(c.ViewRight(), 20.0f + 1e-4f);
    }
    EXPECT_NE(c.ViewLeft(), left);
}

// A span of 20 m across 1920 pixels gives 96 pixels per metre. The x = 0 line sits at the canvas
// centre, 960, and the ground line at 0.68 * 1080 = 734.4.
TEST(CameraTest, TransformPlacesTheGroundLineAndShakesDownToNothing) {
    Camera c(-10.0f, 10.0f, 0.68f);
    brisvel::Transform t = c.Transform();
    EXPECT_FLOAT_EQ(t.scale.x, 96.0f);
    EXPECT_FLOAT_EQ(t.translation.x, 960.0f);
    EXPECT_FLOAT_EQ(t.translation.y, 0.68f * 1080.0f);

    // A shake with zero strength and zero time leaves no shake running.
    c.Shake(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(c.ShakeTime(), 0.0f);
    c.Shake(50.0f, 50.0f, 1.0f);
    c.Shake(80.0f, 80.0f, 0.2f);  // replaces the first
    // Seeding brisvel's generator makes the two jittered transforms the same on every run, so the
    // inequality between them cannot flake.
    brisvel::srand(7);
    brisvel::Transform a = c.Transform();
    brisvel::Transform b = c.Transform();
    EXPECT_NE(a.translation.x, b.translation.x);
    // The horizontal offset is expected to stay within 0.2 * 80 = 16 pixels of the centre.
    EXPECT_LE(std::fabs(a.translation.x - 960.0f), 0.2f * 80.0f + 1e-3f);
    // With focus at both extremes, the focus clamps to the full -10..10 arena, so the view matches
    // the unshaken starting transform.
    c.ClearFocus();
    c.AddFocus(-100000.0f, 0.0f);
    c.AddFocus(100000.0f, 0.0f);
    // Thirteen updates of 1/60 s come to 0.217 s, which is longer than the 0.2 s shake, so the
    // vertical translation returns exactly to the ground line.
    for (int i = 0; i < 13; ++i) c.Update(1.0f / 60.0f);
    EXPECT_EQ(c.ShakeTime(), 0.0f);
    brisvel::Transform still = c.Transform();
    EXPECT_FLOAT_EQ(still.translation.y, 0.68f * 1080.0f);
}

// ---------------------------------------------------------------- arenas

struct BodyRow {
    // The tag comes from Assets::TagOf applied to the body's user data pointer.
    int tag;
    float x, y;  // pixels
    int fixtures;
};

// Walks the world's body list in Box2D's order, converting positions from metres to pixels at 64
// per metre and counting each body's fixtures. Two worlds built the same way list their bodies in
// the same order, which the offset test relies on.
std::vector<BodyRow> Bodies(b2World& world) {
    std::vector<BodyRow> rows;
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        int n = 0;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++n;
        rows.push_back({Assets::TagOf(b->GetUserData().pointer), b->GetPosition().x * 64.0f,
                        b->GetPosition().y * 64.0f, n});
    }
    return rows;
}

// For each arena, the test counts bodies per tag, looks for one probe body within 0.01 pixels, and
// checks the width reported by ArenaParameters. Index 0 is expected to build the same set of
// bodies as arena 1, with the same 2800 width.
TEST(ArenaTest, EachArenaPlacesItsTaggedBodies) {
    using namespace Assets;
    struct Case {
        int arena;
        std::map<int, int> tagCounts;
        BodyRow probe;  // one body that must stand there
        float width;
    } cases[] = {
        {1, {{kGround, 3}, {kNone, 1}, {kWall, 2}, {kDeleter, 3}}, {kWall, 1812, -138, 1}, 2800},
        {2, {{kGround, 3}, {kNone, 1}, {kWall, 4}, {kDeleter, 3}}, {kWall, -1364, -380, 1}, 3520},
        {3, {{kGround, 4}, {kNone, 1}, {kWall, 4}, {kDeleter, 3}, {kSea, 1}}, {kSea, 0, 346, 1}, 2930},
        {4, {{kGround, 1}, {kNone, 1}, {kWall, 4}, {kDeleter, 1}}, {kWall, 3726, -130, 1}, 4652},
        {5, {{kGround, 3}, {kNone, 1}, {kWall, 2}, {kDeleter, 3}}, {kWall, -1792, 230, 1}, 2926},
        {0, {{kGround, 3}, {kNone, 1}, {kWall, 2}, {kDeleter, 3}}, {kDeleter, 0, 900, 1}, 2800},
    };
    for (const Case& c : cases) {
        b2World world(b2Vec2(0.0f, 20.0f));
        // The level is declared after the world, so it is destroyed before the world its bodies
        // live in.
        std::unique_ptr<Level> level(MakeLevel(c.arena, &world));
        EXPECT_FLOAT_EQ(ArenaParameters(c.arena).levelWidth, c.width);
        std::map<int, int> counts;
        bool found = false;
        for (const BodyRow& r : Bodies(world)) {
            ++counts[r.tag];
            if (r.tag == c.probe.tag && std::fabs(r.x - c.probe.x) < 0.01f && std::fabs(r.y - c.probe.y) < 0.01f)
                found = true;
        }
        EXPECT_EQ(counts, c.tagCounts) << "arena " << c.arena;
        EXPECT_TRUE(found) << "arena " << c.arena;
        // Every arena body must be static with fixture user data 0. Every polygon fixture must
        // have between 4 vertices and Box2D's maximum.
        for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
            EXPECT_EQ(b->GetType(), b2_staticBody);
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                EXPECT_EQ(f->GetUserData().pointer, 0u);
                if (f->GetType() != b2Shape::e_polygon) continue;
                int n = static_cast<b2PolygonShape*>(f->GetShape())->m_count;
                EXPECT_GE(n, 4);
                EXPECT_LE(n, b2_maxPolygonVertices);
            }
        }
    }
}

// Positive y points down. The probe at (0, 1) is one pixel under the centre surface at y = 0, and
// (-1440, 97) is one pixel under the side surface at 96. The ground body is picked out by its
// kGround tag and its y of 128 pixels.
TEST(ArenaTest, GroundSurfacesFiltersAndSensors) {
    b2World world(b2Vec2(0.0f, 20.0f));
    Level1 level(0.0f, 0.0f, &world);
    // The ground's top is y = 0 over the centre and 96 over the sides.
    struct Probe {
        float x, y;
        bool inside;
    } probes[] = {{0, 1, true}, {0, -1, false}, {-1440, 97, true}, {-1440, 95, false}, {1440, 97, true}};
    b2Body* ground = nullptr;
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        if (Assets::TagOf(b->GetUserData().pointer) == Assets::kGround && b->GetPosition().y * 64.0f == 128.0f)
            ground = b;
    ASSERT_NE(ground, nullptr);
    for (const Probe& p : probes) {
        bool in = false;
        for (b2Fixture* f = ground->GetFixtureList(); f; f = f->GetNext())
            in = in || f->TestPoint(b2Vec2(p.x / 64.0f, p.y / 64.0f));
        EXPECT_EQ(in, p.inside) << p.x << "," << p.y;
        for (b2Fixture* f = ground->GetFixtureList(); f; f = f->GetNext())
            EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFE);
    }
    // Arena 3: the centre platform's mask and the sea sensor.
    b2World world3(b2Vec2(0.0f, 20.0f));
    Level3 level3(0.0f, 0.0f, &world3);
    int platforms = 0, seas = 0;
    // Only each body's first fixture is examined. Exactly one arena 3 body must carry the platform
    // mask, and the body tagged kSea must be a sensor.
    for (b2Body* b = world3.GetBodyList(); b; b = b->GetNext()) {
        b2Fixture* f = b->GetFixtureList();
        if (!f) continue;
        if (f->GetFilterData().maskBits == 0xFF26) ++platforms;
        if (Assets::TagOf(b->GetUserData().pointer) == Assets::kSea) {
            ++seas;
            EXPECT_TRUE(f->IsSensor());
            EXPECT_EQ(f->GetFilterData().maskBits, 0x0086);
        }
    }
    EXPECT_EQ(platforms, 1);
    EXPECT_EQ(seas, 1);
}

// Bodies are compared pairwise by index, which only works because both worlds list them in the
// same order. Exactly two bodies may move, each tagged kGround or kNone, and each by exactly 64
// pixels in x. The y shift is not checked.
TEST(ArenaTest, AnOffsetMovesOnlyTheGroundBodies) {
    b2World a(b2Vec2(0, 20)), b(b2Vec2(0, 20));
    Level2 plain(0.0f, 0.0f, &a);
    Level2 moved(64.0f, 128.0f, &b);
    std::vector<BodyRow> ra = Bodies(a), rb = Bodies(b);
    ASSERT_EQ(ra.size(), rb.size());
    int movedCount = 0;
    for (size_t i = 0; i < ra.size(); ++i) {
        bool same = ra[i].x == rb[i].x && ra[i].y == rb[i].y;
        if (!same) {
            ++movedCount;
            EXPECT_TRUE(ra[i].tag == Assets::kGround || ra[i].tag == Assets::kNone);
            EXPECT_FLOAT_EQ(rb[i].x - ra[i].x, 64.0f);
        }
    }
    EXPECT_EQ(movedCount, 2);
}

// ---------------------------------------------------------------- pole

using PoleTest = Tunables;

TEST_F(PoleTest, SegmentsWeldsFiltersAndTags) {
    b2World world(b2Vec2(0.0f, 20.0f));
    Pole pole(0.0f, 0.0f, &world, 0, 2, 0.0f, nullptr, true, 780.4f, false, false);
    // The spacing comes to 780.4 / 1280 ≈ 0.61 m, so segment 0 sits at -0.61 m, segment 1 at 0 and
    // segment 9 at about 4.88 m.
    const float pitch = 780.4f / 1280.0f;
    for (int i = 0; i < 10; ++i) {
        b2Body* s = pole.Segment(i);
        EXPECT_NEAR(s->GetPosition().x, (i - 1) * pitch, 1e-4f);
        b2Filter f = s->GetFixtureList()->GetFilterData();
        EXPECT_EQ(f.categoryBits, 0x0008);
        // The first two segments are expected to differ from the other eight, both in mask bits
        // and in body tag.
        EXPECT_EQ(f.maskBits, i < 2 ? 0xFE01 : 0xFE25) << i;
        EXPECT_EQ(Assets::TagOf(s->GetUserData().pointer), i < 2 ? 2 : Assets::kPole);
        EXPECT_EQ(Assets::TagOf(s->GetFixtureList()->GetUserData().pointer), 2);
    }
    int joints = 0;
    for (b2Joint* j = world.GetJointList(); j; j = j->GetNext()) ++joints;
    // Ten segments need nine welds between them. The tenth joint belongs to the hammer.
    EXPECT_EQ(joints, 10) << "nine welds and the hammer's";
    ASSERT_NE(pole.Hammer(), nullptr);
    EXPECT_EQ(Assets::TagOf(pole.Hammer()->GetUserData().pointer), Assets::kHammer);

    b2Filter hammerBefore = pole.Hammer()->GetFixtureList()->GetFilterData();
    // Detach(false) leaves segment filters unchanged. Detach(true) moves every segment fixture to
    // category 0x0040 with mask 0x0001 but leaves the hammer's mask untouched.
    pole.Detach(false);
    EXPECT_EQ(pole.Segment(5)->GetFixtureList()->GetFilterData().maskBits, 0xFE25);
    pole.Detach(true);
    for (int i = 0; i < 10; ++i)
        for (b2Fixture* f = pole.Segment(i)->GetFixtureList(); f; f = f->GetNext()) {
            EXPECT_EQ(f->GetFilterData().categoryBits, 0x0040);
            EXPECT_EQ(f->GetFilterData().maskBits, 0x0001);
        }
    EXPECT_EQ(pole.Hammer()->GetFixtureList()->GetFilterData().maskBits, hammerBefore.maskBits);

    // A team other than 0 or 1 collides with everything; a shared pole's far
    // segments name nobody until a player un-ghosts.
    Pole other(0.0f, 0.0f, &world, 2, 1, 0.0f, nullptr, false, 780.4f, true, false);
    EXPECT_EQ(other.Segment(4)->GetFixtureList()->GetFilterData().maskBits, 0xFFFF);
    EXPECT_EQ(other.Segment(4)->GetFixtureList()->GetFilterData().categoryBits, 0x0001);
    EXPECT_EQ(Assets::TagOf(other.Segment(9)->GetUserData().pointer), Assets::kNone);
    EXPECT_EQ(other.Hammer(), nullptr);
}

TEST_F(PoleTest, FrameChoiceAndTheCurvePoint) {
    b2World world(b2Vec2(0.0f, 20.0f));
    char name[16];
    struct Case {
        bool hammer, shared, shortPole;
        int level;
        bool christmas;
        const char* frame;
    } cases[] = {
        {true, true, false, 3, false, "pole4"},   {false, true, true, 3, false, "pole6"},
        {false, false, true, 5, false, "pole11"}, {false, false, false, 5, true, "pole5"},
        {false, false, false, 3, true, "pole8"},  {false, false, false, 3, false, "pole1"},
    };
    for (const Case& c : cases) {
        // These are shared settings in Assets that FrameName reads. The fixture's TearDown
        // restores them after the loop.
        Assets::currentLevel = c.level;
        Assets::christmas = c.christmas;
        Pole p(0, 0, &world, 1, 1, 0.0f, nullptr, c.hammer, 700.0f, c.shared, c.shortPole);
        // The 16-byte buffer holds names such as "pole11" with room to spare.
        EXPECT_STREQ(p.FrameName(name, sizeof name), c.frame);
    }
    // On a straight line the Catmull-Rom midpoint is the middle of p1 and p2.
    b2Vec2 m = Pole::_PointOnCurve(b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(2, 0), b2Vec2(3, 0));
    EXPECT_NEAR(m.x, 1.5f, 1e-6f);
    EXPECT_NEAR(m.y, 0.0f, 1e-6f);
}

// The threadsafe style re-runs the test binary for each death statement. The world and pole are
// built inside the statement, so they exist only in the dying child. Indices 10 and -1 are each
// just outside the ten valid segments.
TEST(PoleDeathTest, ABadSegmentIndexStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            b2World world(b2Vec2(0.0f, 20.0f));
            Pole p(0, 0, &world, 0, 0, 0.0f, nullptr, false, 700.0f, false, false);
            p.Segment(10);
        },
        "Grabbing invalid pole segment");
    EXPECT_DEATH(
        {
            b2World world(b2Vec2(0.0f, 20.0f));
            Pole p(0, 0, &world, 0, 0, 0.0f, nullptr, false, 700.0f, false, false);
            p.Segment(-1);
        },
        "Grabbing invalid pole segment");
}

// ---------------------------------------------------------------- ball

TEST(BallTest, CentringForceAndSpringFrequency) {
    b2World world(b2Vec2(0.0f, 20.0f));
    // A level width of 2800 pixels puts the edge at 2800 / 64 = 43.75 m.
    Ball ball(0.0f, -394.0f, &world, nullptr, nullptr, 2800.0f);
    ball.CreateBody();
    const float edge = 2800.0f / 64.0f;
    struct Case {
        float x, force, hz;
    } cases[] = {{0.0f, 0.0f, 2.0f}, {edge, -35.0f, 3.0f}, {-edge, 35.0f, 3.0f}, {edge / 2, -35.0f / 8, 2.5f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(ball.CentringForce(c.x), c.force, 1e-3f) << c.x;
        EXPECT_NEAR(ball.SpringFrequency(c.x), c.hz, 1e-4f) << c.x;
    }
    // The spring follows the ball's place at every update.
    ball.Body()->SetTransform(b2Vec2(edge, ball.Body()->GetPosition().y), 0.0f);
    ball.Update(1.0f / 60.0f);
    float stiffness, damping;
    // The spring's stiffness after one update must match Box2D's b2LinearStiffness for 3 Hz and
    // damping ratio 0.2 between the carrier and the ball.
    b2LinearStiffness(stiffness, damping, 3.0f, 0.2f, ball.Carrier(), ball.Body());
    EXPECT_NEAR(ball.Spring()->GetStiffness(), stiffness, 1e-3f * stiffness);

    // Left alone off centre, it drifts back towards x = 0 and hovers.
    ball.Body()->SetTransform(b2Vec2(10.0f, ball.Body()->GetPosition().y), 0.0f);
    // 120 updates of 1/60 s simulate two seconds. The ball must end left of 10 m and within 1.5 m
    // of its starting height of -394 / 64 ≈ -6.16 m.
    for (int i = 0; i < 120; ++i) {
        ball.Update(1.0f / 60.0f);
        world.Step(1.0f / 60.0f, 8, 3);
    }
    EXPECT_LT(ball.Body()->GetPosition().x, 10.0f);
    EXPECT_NEAR(ball.Body()->GetPosition().y, -394.0f / 64.0f, 1.5f);
}

TEST(BallTest, GhostFreezesTheBall) {
    b2World world(b2Vec2(0.0f, 20.0f));
    Ball ball(0.0f, -394.0f, &world, nullptr, nullptr, 2800.0f);
    ball.CreateBody();
    // Ghosting sets the mask to 0, and the next update makes the body static. Ghosting a second
    // time leaves the ball frozen.
    ball.Ghost();
    EXPECT_TRUE(ball.Frozen());
    EXPECT_EQ(ball.Body()->GetFixtureList()->GetFilterData().maskBits, 0);
    ball.Update(1.0f / 60.0f);
    EXPECT_EQ(ball.Body()->GetType(), b2_staticBody);
    ball.Ghost();
    EXPECT_TRUE(ball.Frozen());
    // Tint: faint balls are at alpha 63.
    EXPECT_EQ(Ball::Tint(0.0f, true) >> 24, 63u);
    EXPECT_EQ(Ball::Tint(0.0f, false) >> 24, 255u);
    EXPECT_EQ((Ball::Tint(0.0f, false) >> 16) & 0xFF, 121u);
}

// ---------------------------------------------------------------- drawing helpers

TEST(RenderTest, RainbowBandsAndColours) {
    // Band 1 at progress 0 is 192 pixels, a tenth of 1920. Band 6 starts almost empty. By progress
    // 0.9 every band spans the full 1920 pixels.
    EXPECT_NEAR(Render::RainbowBandWidth(1, 0.0f), 192.0f, 1e-3f);
    EXPECT_NEAR(Render::RainbowBandWidth(6, 0.0f), 1920.0f * 1e-6f, 1e-4f);
    for (int band = 1; band <= 6; ++band) EXPECT_FLOAT_EQ(Render::RainbowBandWidth(band, 0.9f), 1920.0f);
    EXPECT_EQ(Render::RainbowColour(0, 1.0f), 0xFFFF0000u);
    EXPECT_EQ(Render::RainbowColour(7, 1.0f), 0xFFFF9900u);
    // At a factor of 0.0, the top byte of the colour is 0.
    EXPECT_EQ(Render::RainbowColour(4, 0.0f), 0x000000FFu);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- debug drawer

struct CountingSink : Common::FlatMeshSink {
    // Records only the latest submission: its vertex and index counts, its primitive and the
    // colour of its first vertex.
    void Submit(const brisvel::FlatVertex* v, int vertexCount, const brisvel::u16*, int indexCount,
                Primitive primitive) override {
        ++meshes;
        vertices = vertexCount;
        indices = indexCount;
        last = primitive;
        colour = v[0].color;
    }
    int meshes = 0, vertices = 0, indices = 0;
    Primitive last = kTriangles;
    brisvel::Color32 colour = 0;
};

TEST(DebugRenderTest, EveryCallbackBox2DMakesIsDrawn) {
    Skelvanti::DebugRender drawer;
    CountingSink sink;
    drawer.SetSink(&sink);
    const b2Vec2 tri[3] = {{0, 0}, {1, 0}, {0, 1}};
    drawer.DrawSolidPolygon(tri, 3, b2Color(2.0f, -1.0f, 0.5f));
    EXPECT_EQ(sink.vertices, 3);
    EXPECT_EQ(sink.indices, 3) << "one triangle";
    // b2Color(2, -1, 0.5) clamps to full, zero and half channels, and the solid fill is drawn at
    // alpha 127.
    EXPECT_EQ(sink.colour, 0x7FFF007Fu) << "channels clamped, alpha 127";
    drawer.DrawPolygon(tri, 3, b2Color(1, 1, 1));
    // The outline repeats the first vertex to close the strip, so three corners make four
    // vertices.
    EXPECT_EQ(sink.vertices, 4) << "closed outline";
    EXPECT_EQ(sink.last, Common::FlatMeshSink::kLineStrip);
    drawer.DrawSolidCircle(b2Vec2(0, 0), 1.0f, b2Vec2(1, 0), b2Color(1, 1, 1));
    // Joints and body frames, which Box2D 2.4 draws with these, do not stop the program.
    int before = sink.meshes;
    drawer.DrawCircle(b2Vec2(0, 0), 1.0f, b2Color(1, 0, 0));
    drawer.DrawPoint(b2Vec2(0, 0), 5.0f, b2Color(0, 1, 0));
    b2Transform xf;
    xf.SetIdentity();
    drawer.DrawTransform(xf);
    // Three calls add four meshes, so one of them submits two.
    EXPECT_EQ(sink.meshes, before + 4);
    // Detaches the sink, which lives on the stack and goes away at the end of the test.
    drawer.SetSink(nullptr);
}

}  // namespace

// The head-up display's captions at sample progresses, and the clock.
TEST(HudTest, CaptionsMoveInTheirPhasesAndTheClockHoldsTheSavedTime) {
    using Skelvanti::PlayState;
    struct Goal {
        float p, pad, text;
    } goals[] = {
        {0.0f, -160.0f, -160.0f}, {0.5f, 300.0f, 300.0f}, {0.8f, 300.0f, 0.0f}, {1.0f, -160.0f, -160.0f},
    };
    for (const Goal& g : goals) {
        float pad, text;
        PlayState::GoalCaptionY(g.p, &pad, &text);
        EXPECT_NEAR(pad, g.pad, 1.0f) << g.p;
        // The exact comparison with 0.8f holds because g.p was copied from that same literal. At
        // 0.8 the pad still stands at 300 while the text has already started moving away.
        if (g.p != 0.8f) {
            EXPECT_NEAR(text, g.text, 1.0f) << g.p;
        } else {
            EXPECT_LT(text, 300.0f) << "the text leaves before the pad";
        }
    }
    float pad, text;
    PlayState::TimeOverCaptionY(0.3f, &pad, &text);
    EXPECT_NEAR(pad, 300.0f, 1.0f);
    EXPECT_NEAR(text, 320.0f, 1.0f);
    PlayState::TimeOverCaptionY(0.0f, &pad, &text);
    EXPECT_NEAR(pad, -160.0f, 1.0f);
    PlayState::TimeOverCaptionY(0.6f, &pad, &text);
    // By 0.6 both captions have stopped, so exact equality is expected rather than a tolerance.
    EXPECT_EQ(pad, 300.0f);
    EXPECT_EQ(text, 320.0f);
    struct Win {
        float p, platform, text;
    } wins[] = {{0.05f, -160.0f, -160.0f}, {0.1f, -160.0f, -160.0f}, {0.5f, 530.0f, 430.0f}, {0.9f, 530.0f, 430.0f}};
    for (const Win& w : wins) {
        PlayState::WinCaptionY(w.p, &pad, &text);
        EXPECT_NEAR(pad, w.platform, 1.0f) << w.p;
        EXPECT_NEAR(text, w.text, 1.0f) << w.p;
    }
    // The sudden-death caption moves from -55 at progress 0 to 82 at progress 1.
    EXPECT_NEAR(PlayState::SuddenDeathCaptionY(0.0f), -55.0f, 1e-3f);
    EXPECT_NEAR(PlayState::SuddenDeathCaptionY(1.0f), 82.0f, 1e-3f);
    struct Clock {
        float left, saved;
        int shown;
    } clocks[] = {{90.4f, 0.0f, 90}, {90.6f, 0.0f, 91}, {1.0f, 42.0f, 42}, {0.3f, 42.2f, 42}, {1.01f, 42.0f, 1}};
    for (const Clock& c : clocks) EXPECT_EQ(PlayState::ClockShown(c.left, c.saved), c.shown) << c.left;
}
