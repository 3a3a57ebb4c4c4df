/*
 * Checks ray tests against spheres, axis-aligned boxes and boxes placed by a transform, and the
 * overlap test between two placed boxes. A ray function returns whether the ray hits ahead of its
 * origin and writes t, counted in lengths of the direction vector, so the hit point is origin + t
 * × direction. The table cases seed t with -123 and require it unchanged on a miss. A ray starting
 * inside the shape reports its exit point.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "brisvel/math/Intersection.h"

using namespace brisvel;
using namespace mathtest;

namespace {

const float kPi = 3.14159265358979f;

// One ray with its expected result; t is ignored for misses.
struct RayCase {
    const char* name;
    Vector3 origin, direction;
    bool hit;
    float t;
};

}  // namespace

TEST(Intersect, RayWithSphere) {
    const Sphere unit(Vector3(0, 0, 0), 1.0f);
    // Head on from x = -5, the surface at x = -1 lies 4 direction lengths away, or t = 2 with
    // direction (2, 0, 0). From (0.5, 0, 0) going -x the exit at -1 is at 1.5. A zero direction
    // never hits, not even from inside.
    const RayCase cases[] = {
        {"head on", {-5, 0, 0}, {1, 0, 0}, true, 4.0f},
        {"longer direction", {-5, 0, 0}, {2, 0, 0}, true, 2.0f},
        {"from inside: the exit", {0, 0, 0}, {0, 1, 0}, true, 1.0f},
        {"from inside off centre", {0.5f, 0, 0}, {-1, 0, 0}, true, 1.5f},
        {"tangent", {-5, 1, 0}, {1, 0, 0}, true, 5.0f},
        {"sphere behind", {5, 0, 0}, {1, 0, 0}, false, 0},
        {"passing beside", {-5, 1.5f, 0}, {1, 0, 0}, false, 0},
        {"zero direction", {-5, 0, 0}, {0, 0, 0}, false, 0},
        {"zero direction inside", {0, 0, 0}, {0, 0, 0}, false, 0},
    };
    for (const RayCase& c : cases) {
        float t = -123.0f;
        EXPECT_EQ(Intersect_RayWithSphere(&t, c.origin, c.direction, unit), c.hit) << c.name;
        if (c.hit)
            EXPECT_NEAR(t, c.t, 1e-5f) << c.name;
        else
            EXPECT_EQ(t, -123.0f) << c.name << ": written on a miss";
    }
    float t = 0;
    // The sphere of radius 2 at (10, 0, 0) has its top at y = 2, which a ray going down from y =
    // 10 reaches after 8.
    EXPECT_TRUE(Intersect_RayWithSphere(&t, Vector3(10, 10, 0), Vector3(0, -1, 0), Sphere(Vector3(10, 0, 0), 2)));
    EXPECT_NEAR(t, 8.0f, 1e-5f);
}

TEST(Intersect, RayWithAxisAlignedBox) {
    const Box cube(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    // "diagonal" from (-3, -3) reaches the corner (-1, -1) at t = 2. "from inside, slanted" exits
    // x = 1 at t = 0.5 with y = 0.1, still inside. "passing the corner" reaches y = 1 at t = 1.9,
    // while x = -1.1 is still outside, so it misses. "+z with a longer direction" covers 2 units
    // at 4 per step: t = 0.5.
    const RayCase cases[] = {
        {"+x head on", {-5, 0, 0}, {1, 0, 0}, true, 4.0f},
        {"-y head on", {0, 5, 0}, {0, -1, 0}, true, 4.0f},
        {"+z with a longer direction", {0.5f, 0.5f, -3}, {0, 0, 4}, true, 0.5f},
        {"diagonal", {-3, -3, 0}, {1, 1, 0}, true, 2.0f},
        {"from inside: the exit", {0, 0, 0}, {0, 0, 1}, true, 1.0f},
        {"from inside, slanted", {0.5f, 0, 0}, {1, 0.2f, 0}, true, 0.5f},
        {"parallel beside", {-5, 2, 0}, {1, 0, 0}, false, 0},
        {"pointing away", {-5, 0, 0}, {-1, 0, 0}, false, 0},
        {"passing the corner", {-3, -0.9f, 0}, {1, 1, 0}, false, 0},
        {"zero direction", {-5, 0, 0}, {0, 0, 0}, false, 0},
    };
    for (const RayCase& c : cases) {
        float t = -123.0f;
        EXPECT_EQ(Intersect_RayWithBox(&t, c.origin, c.direction, cube), c.hit) << c.name;
        if (c.hit)
            EXPECT_NEAR(t, c.t, 1e-5f) << c.name;
        else
            EXPECT_EQ(t, -123.0f) << c.name;
    }
}

// Boxes away from the origin: the crossing's coordinate on the face's own axis
// carries rounding error larger than 2^-19, which must not turn hits into misses.
TEST(Intersect, RayWithFarBoxes) {
    // Each expected t is the distance to the near face divided by the direction length: in the
    // first case, from -3.7 to 100.5 is 104.2 at 0.371 per unit. The last case reaches corner 5000
    // at 0.1 per unit, t = 50000.
    const struct {
        Box box;
        Vector3 origin, direction;
        float t;
    } cases[] = {
        {Box(Vector3(100.5f, -1, -1), Vector3(102, 1, 1)), {-3.7f, 0, 0}, {0.371f, 0, 0}, 104.2f / 0.371f},
        {Box(Vector3(101, -1, -1), Vector3(102, 1, 1)), {-7.4f, 0.5f, 0}, {0.372f, 0, 0}, 108.4f / 0.372f},
        {Box(Vector3(-1, -1, 103.5f), Vector3(1, 1, 105)), {0, 0, -25.9f}, {0, 0, 0.377f}, 129.4f / 0.377f},
        {Box(Vector3(-1, 997, -1), Vector3(1, 1003, 1)), {0.1f, 0, 0.2f}, {0, 0.7f, 0}, 997.0f / 0.7f},
        {Box(Vector3(5000, 5000, 5000), Vector3(5010, 5010, 5010)), {0, 0, 0}, {0.1f, 0.1f, 0.1f}, 50000.0f},
    };
    for (const auto& c : cases) {
        float t = 0;
        ASSERT_TRUE(Intersect_RayWithBox(&t, c.origin, c.direction, c.box));
        // The tolerance scales with t, so the far boxes get an error allowance in proportion to
        // their distance.
        EXPECT_NEAR(t, c.t, c.t * 1e-5f);
    }
}

TEST(Intersect, RayWithOrientedBox) {
    const Box cube(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    TransformMatrix placed;
    placed.buildRoll(kPi / 4);
    placed.setTranslation(Vector3(10, 0, 0));
    float t = 0;
    // Turned 45 degrees, the box reaches sqrt(2) towards the ray along x.
    ASSERT_TRUE(Intersect_RayWithBox(&t, Vector3(0, 0, 0), Vector3(1, 0, 0), placed, cube));
    EXPECT_NEAR(t, 10.0f - std::sqrt(2.0f), 1e-4f);
    // Beside the unturned box, but within reach of the turned corner.
    EXPECT_TRUE(Intersect_RayWithBox(&t, Vector3(10, -1.3f, -5), Vector3(0, 0, 1), placed, cube));
    EXPECT_FALSE(Intersect_RayWithBox(&t, Vector3(10, -1.5f, -5), Vector3(0, 0, 1), placed, cube));
    // The identity placement is the axis-aligned test.
    EXPECT_TRUE(Intersect_RayWithBox(&t, Vector3(-5, 0, 0), Vector3(1, 0, 0), TransformMatrix(), cube));
    EXPECT_NEAR(t, 4.0f, 1e-6f);
}

TEST(Intersect, BoxWithBox) {
    const Box cube(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    // place builds a roll about z, then sets the translation.
    auto place = [](float roll, const Vector3& at) {
        TransformMatrix m;
        m.buildRoll(roll);
        m.setTranslation(at);
        return m;
    };
    const struct {
        const char* name;
        TransformMatrix a, b;
        bool overlap;
    } cases[] = {
        {"same place", place(0, Vector3()), place(0, Vector3()), true},
        {"overlapping", place(0, Vector3()), place(0, Vector3(1.5f, 0.5f, 0)), true},
        {"apart on x", place(0, Vector3()), place(0, Vector3(2.5f, 0, 0)), false},
        {"apart on z", place(0, Vector3()), place(0.3f, Vector3(0, 0, -3)), false},
        {"turned corner reaching in", place(0, Vector3()), place(kPi / 4, Vector3(2.3f, 0, 0)), true},
        // A's faces do not separate the turned box, but the turned box's face does.
        {"separated by the second box's face", place(0, Vector3()), place(kPi / 4, Vector3(2.3f, 2.3f, 0)), false},
        {"the same, operands swapped", place(kPi / 4, Vector3(2.3f, 2.3f, 0)), place(0, Vector3()), false},
    };
    // In "separated by the second box's face", the turned box at (2.3, 2.3) still reaches x and y
    // down to 2.3 - √2 ≈ 0.886 < 1, so A's faces do not separate them. Along the turned box's
    // diagonal face normal, A reaches √2 ≈ 1.414, while the turned box starts at 2.3√2 - 1 ≈ 2.25,
    // so that face separates them.
    for (const auto& c : cases) EXPECT_EQ(Intersect_BoxWithBox(c.a, cube, c.b, cube), c.overlap) << c.name;
}
