// The backdrops' pure steps (parallax, sway, drift wrap, tile placement, the
// flock's slots) and the layout table against the manifest that paints to it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "brisvel/util/Random.h"
#include "games/Skelvanti/Scenery.h"

namespace {

using namespace Skelvanti;

TEST(SkelvantiBackdrop, ParallaxSlidesOnlyTheTranslation) {
    brisvel::Transform camera;
    camera.translation = brisvel::Vector3(100.0f, 700.0f, 0.0f);
    camera.scale = brisvel::Vector3(0.5f, 0.5f, 1.0f);
    struct Case {
        float a, b, c, drift, x, y;
    } cases[] = {
        {0.6f, 400.0f, 1.2f, 0.0f, 460.0f, 600.0f + 1.2f * 100.0f},
        {0.6f, 400.0f, 1.2f, -50.0f, 430.0f, 720.0f},
        {1.0f, 0.0f, 1.0f, 0.0f, 100.0f, 700.0f},  // the camera itself
        {0.3f, 660.0f, 1.4f, 0.0f, 690.0f, 740.0f},
    };
    for (const Case& k : cases) {
        brisvel::Transform t = Backdrop::Parallax(camera, 600.0f, k.a, k.b, k.c, k.drift);
        EXPECT_NEAR(t.translation.x, k.x, 1e-3f) << k.a << " " << k.b;
        EXPECT_NEAR(t.translation.y, k.y, 1e-3f) << k.c;
        EXPECT_EQ(t.scale.x, 0.5f);
    }
}

TEST(SkelvantiBackdrop, SwayClampsAboveAndSnapsBackBelow) {
    struct Case {
        float sway, u, expected;
    } cases[] = {
        {0.0f, 1.0f, 0.01f},     // 0.05 x 0.2
        {0.2f, 1.0f, 0.2f},      // held at the top
        {0.0f, 0.0f, -0.05f},
        {-1.05f, 0.0f, 0.0f},    // below -1: back to rest, not to -1
        {-1.0f, 0.0f, -1.0f},    // -1 itself is kept
        {-0.99f, 0.5f, -0.9605f},
    };
    for (const Case& k : cases) EXPECT_NEAR(Backdrop::NextSway(k.sway, k.u), k.expected, 1e-4f) << k.sway;
}

TEST(SkelvantiBackdrop, DriftCountersWrapAtTheWrapWidth) {
    struct Case {
        float counter, step, width, expected;
    } cases[] = {
        {3135.0f, 1.0f, 3136.0f, 0.0f}, {3135.0f, 2.0f, 3136.0f, 1.0f}, {10.0f, 9.0f, 5227.0f, 19.0f},
        {5226.0f, 0.0f, 5227.0f, 5226.0f}, {0.0f, -1.0f, 100.0f, 99.0f},
    };
    for (const Case& k : cases) {
        const float c = Backdrop::Wrap(k.counter, k.step, k.width);
        EXPECT_NEAR(c, k.expected, 1e-3f);
        EXPECT_GE(c, 0.0f);
        EXPECT_LT(c, k.width);
    }
}

TEST(SkelvantiBackdrop, TilesLieOnTheArenaGrid) {
    const TileGrid& g1 = GridOf(1);
    // Arena 1: tile 0 at column -3, row 0; tile 10 at column 0, row 1.
    b2Vec2 a = Backdrop::TileCorner(g1, 0);
    EXPECT_NEAR(a.x, -24.0f - 28.0f / 64.0f, 1e-4f);
    EXPECT_NEAR(a.y, -2.45f * 8.0f, 1e-4f);
    b2Vec2 b = Backdrop::TileCorner(g1, 10);
    EXPECT_NEAR(b.x, -28.0f / 64.0f, 1e-4f);
    EXPECT_NEAR(b.y, (1.0f - 2.45f) * 8.0f, 1e-4f);
    EXPECT_EQ(GridOf(4).columns * GridOf(4).rows, 55);
    EXPECT_EQ(GridOf(2).columns * GridOf(2).rows, 40);
    EXPECT_EQ(&GridOf(0), &GridOf(1));  // out of range falls back to arena 1
}

// A trimmed tile's picture keeps its place in the cell: the centre handed to
// the (centring) sprite drawing is the cell corner plus trim plus half size.
TEST(SkelvantiBackdrop, TrimmedTilesKeepTheirPlaceInTheCell) {
    struct Case {
        int offsetX, offsetY, width, height;
        float x, y;  // centre, metres from the corner
    } cases[] = {
        {0, 0, 512, 512, 4.0f, 4.0f},
        {0, 181, 512, 331, 4.0f, (181.0f + 165.5f) / 64.0f},  // ends on the cell's bottom edge
        {0, 312, 512, 200, 4.0f, 6.4375f},
        {64, 32, 128, 64, 2.0f, 1.0f},
    };
    for (const Case& k : cases) {
        b2Vec2 c = Backdrop::TileCentre(-10.0f, 2.0f, k.offsetX, k.offsetY, k.width, k.height);
        EXPECT_NEAR(c.x, -10.0f + k.x, 1e-4f) << k.offsetY;
        EXPECT_NEAR(c.y, 2.0f + k.y, 1e-4f) << k.offsetY;
        // The picture's top edge is the cell corner plus the trim.
        EXPECT_NEAR(c.y - float(k.height) / 128.0f, 2.0f + float(k.offsetY) / 64.0f, 1e-4f);
    }
}

// A drifting band moves by the counter at its own pixels per metre times the
// camera's pixels per metre, so the second copy (wrap width on) follows one
// band width behind and both stay within a few screens of the camera.
TEST(SkelvantiBackdrop, DriftFollowsTheCameraScale) {
    struct Case {
        float counter, perMetre, scale, shift;
    } cases[] = {
        {0.0f, 38.4f, 40.0f, 0.0f},
        {38.4f, 38.4f, 40.0f, -40.0f},
        {3136.0f, 38.4f, 40.0f, -3266.667f},
        {128.0f, 12.8f, 16.0f, -160.0f},
    };
    for (const Case& k : cases) EXPECT_NEAR(Backdrop::DriftShift(k.counter, k.perMetre, k.scale), k.shift, 1e-2f);
    // One frame of drift moves a band by at most a few pixels at full zoom.
    EXPECT_LT(std::fabs(Backdrop::DriftShift(2.0f, 38.4f, 60.0f)), 4.0f);
}

// The layout lines of the manifest must repeat the table the code draws by.
TEST(SkelvantiBackdrop, ManifestLayoutMatchesTheTable) {
    std::ifstream in(testsupport::SourceDir() + "/data-src/skelvanti/manifest.txt");
    ASSERT_TRUE(in) << "manifest not found";
    std::string line;
    int grids = 0, suns = 0, shines = 0, rings = 0;
    while (std::getline(in, line)) {
        if (line.rfind("# layout ", 0) != 0) continue;
        std::istringstream s(line.substr(9));
        std::string kind;
        s >> kind;
        if (kind == "grid") {
            TileGrid g;
            s >> g.arena >> g.columns >> g.rows >> g.originX >> g.originY >> g.shiftX;
            ASSERT_FALSE(s.fail()) << line;
            const TileGrid& t = GridOf(g.arena);
            EXPECT_EQ(t.arena, g.arena) << line;
            EXPECT_EQ(t.columns, g.columns) << line;
            EXPECT_EQ(t.rows, g.rows) << line;
            EXPECT_FLOAT_EQ(t.originX, g.originX) << line;
            EXPECT_FLOAT_EQ(t.originY, g.originY) << line;
            EXPECT_FLOAT_EQ(t.shiftX, g.shiftX) << line;
            ++grids;
        } else if (kind == "sun") {
            std::string frame;
            float x, y, r, speed;
            s >> frame >> x >> y >> r >> speed;
            ASSERT_FALSE(s.fail()) << line;
            ASSERT_LT(suns, 2);
            EXPECT_EQ(frame, kSuns[suns].frame);
            EXPECT_FLOAT_EQ(x, kSuns[suns].x);
            EXPECT_FLOAT_EQ(y, kSuns[suns].y);
            EXPECT_FLOAT_EQ(r, kSuns[suns].radius);
            EXPECT_FLOAT_EQ(speed, kSuns[suns].speed);
            ++suns;
        } else if (kind == "shine") {
            float x, y, scale;
            s >> x >> y >> scale;
            ASSERT_FALSE(s.fail()) << line;
            EXPECT_FLOAT_EQ(x, kRingShine.x);
            EXPECT_FLOAT_EQ(y, kRingShine.y);
            EXPECT_FLOAT_EQ(scale, kRingShine.scale);
            ++shines;
        } else if (kind == "ring") {
            Band b;
            s >> b.x >> b.y >> b.width >> b.height;
            ASSERT_FALSE(s.fail()) << line;
            EXPECT_FLOAT_EQ(b.x, kRainbowRing.x);
            EXPECT_FLOAT_EQ(b.y, kRainbowRing.y);
            EXPECT_FLOAT_EQ(b.width, kRainbowRing.width);
            EXPECT_FLOAT_EQ(b.height, kRainbowRing.height);
            ++rings;
        } else {
            ADD_FAILURE() << "unknown layout line: " << line;
        }
    }
    EXPECT_EQ(grids, 5);
    EXPECT_EQ(suns, 2);
    EXPECT_EQ(shines, 1);
    EXPECT_EQ(rings, 1);
}

}  // namespace
