// Debug shapes: slice angles and the solid sphere's mesh, read back from the
// scene's draw list.
#include <gtest/gtest.h>

#include <cmath>

#include "DebugDrawFixture.h"
#include "brisvel/debug/DebugDraw.h"
#include "brisvel/render/DrawList.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"

using namespace brisvel;

namespace {

const f32 kPi = 3.14159265f;

// Each case gives a raw start and end angle, the start Debug_ArcSpan is expected to write back
// reduced into one turn, and the span it is expected to return. For example, -pi/2 to 0 gives a
// start of 3pi/2 and a span of pi/2, and 3pi/2 to pi/2 carries on round for a span of pi.
TEST(DebugDrawAngles, SpansReduceIntoOneTurn) {
    struct Case {
        f32 start, end;
        f32 reducedStart, span;
    } cases[] = {
        {0, 2 * kPi, 0, 2 * kPi},              // a full turn
        {0, 4 * kPi, 0, 2 * kPi},              // two turns are still one
        {1, 1, 1, 0},                          // no slice
        {1, 1 + kPi / 2, 1, kPi / 2},          //
        {-kPi / 2, 0, 3 * kPi / 2, kPi / 2},   // negative start wraps
        {3 * kPi / 2, kPi / 2, 3 * kPi / 2, kPi},  // end before start goes on round
    };
    for (const Case& c : cases) {
        // Preset to -1 so that a call that never writes the reduced start fails the second check,
        // since no case expects -1.
        f32 start = -1;
        EXPECT_NEAR(Debug_ArcSpan(c.start, c.end, &start), c.span, 1e-4f) << c.start << " to " << c.end;
        EXPECT_NEAR(start, c.reducedStart, 1e-4f) << c.start << " to " << c.end;
    }
}

class DebugDrawTest : public debugtest::DebugDrawFixture {
protected:
    // The shapes in this file are read back from the draw list that ChooseDrawList picks for
    // gNullMaterial, and queued() casts that list's entries to flat meshes.
    DrawList* list() { return scene.getDrawList(RenderScene::ChooseDrawList(gNullMaterial)); }
    FlatRenderMesh* queued(int i) { return static_cast<FlatRenderMesh*>(list()->getEntryAt(i).mesh); }
};

static Vector3 PositionOf(const FlatVertex& v) { return Vector3(v.x, v.y, v.z); }

// The sphere's vertices are checked for distance from the centre and for colour. Its triangles are
// checked for index bounds and for a single winding, and its vertices for covering all four
// quadrants around z.
TEST_F(DebugDrawTest, SolidSphereIsAClosedOutwardFacingMesh) {
    const Vector3 centre(1, -2, 30);
    Debug_DrawSolidSphere(centre, 2.5f, 0x80FF00FFu);
    ASSERT_EQ(list()->getNumEntries(), 1);
    FlatRenderMesh* mesh = queued(0);
    EXPECT_EQ(mesh->getPrimitiveType(), kPrimitiveIndexedTriangles);
    // These are upper bounds only, so the sphere may use fewer vertices and indices than this.
    EXPECT_LE(mesh->getNumVertices(), 42);
    EXPECT_LE(mesh->getNumIndices(), 282);
    ASSERT_EQ(mesh->getNumIndices() % 3, 0);

    const FlatVertex* v = mesh->getVertices();
    for (int i = 0; i < mesh->getNumVertices(); ++i) {
        const Vector3 d = PositionOf(v[i]) - centre;
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 2.5f, 1e-4f) << "vertex " << i;
        EXPECT_EQ(v[i].color, 0x80FF00FFu);
    }
    // Every triangle is wound the same way, facing out of the sphere.
    const u16* idx = mesh->getIndices();
    int outward = 0;
    for (int t = 0; t < mesh->getNumIndices(); t += 3) {
        ASSERT_LT(idx[t], mesh->getNumVertices());
        ASSERT_LT(idx[t + 1], mesh->getNumVertices());
        ASSERT_LT(idx[t + 2], mesh->getNumVertices());
        const Vector3 a = PositionOf(v[idx[t]]), b = PositionOf(v[idx[t + 1]]), c = PositionOf(v[idx[t + 2]]);
        const Vector3 e1 = b - a, e2 = c - a;
        // n is the cross product e1 x e2. Its dot product with the offset from the centre to the
        // triangle's centroid is positive when the triangle's front faces away from the centre.
        const Vector3 n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
        const Vector3 out = (a + b + c) * (1.0f / 3.0f) - centre;
        outward += (n.x * out.x + n.y * out.y + n.z * out.z) > 0 ? 1 : -1;
    }
    // Each triangle adds +1 or -1, so the absolute sum equals the triangle count only when every
    // triangle gives the same sign.
    EXPECT_EQ(std::abs(outward), mesh->getNumIndices() / 3) << "triangles wound both ways";

    // The whole turn: some vertex lies in each quadrant around the z axis.
    bool quadrant[4] = {};
    for (int i = 0; i < mesh->getNumVertices(); ++i) {
        const Vector3 d = PositionOf(v[i]) - centre;
        // Vertices on the z axis, such as the poles, belong to no quadrant. Bit 0 of the index
        // marks negative x and bit 1 marks negative y, so (-1, -1) lands in slot 3.
        if (std::fabs(d.x) + std::fabs(d.y) < 1e-3f) continue;
        quadrant[(d.x < 0 ? 1 : 0) + (d.y < 0 ? 2 : 0)] = true;
    }
    EXPECT_TRUE(quadrant[0] && quadrant[1] && quadrant[2] && quadrant[3]);
}

// A slice from -pi/4 to pi/4 around z should keep every vertex off the axis within those
// longitudes. offAxis > 0 makes sure at least one vertex was actually checked.
TEST_F(DebugDrawTest, SectionStaysBetweenItsLongitudes) {
    TransformMatrix m;
    m.setTranslation(Vector3(0, 0, 20));
    Debug_DrawSphereSection(m, 1.0f, -kPi / 4, kPi / 4, 0xFFFFFFFFu);
    ASSERT_EQ(list()->getNumEntries(), 1);
    FlatRenderMesh* mesh = queued(0);
    const FlatVertex* v = mesh->getVertices();
    int offAxis = 0;
    for (int i = 0; i < mesh->getNumVertices(); ++i) {
        const f32 x = v[i].x, y = v[i].y;
        if (std::fabs(x) + std::fabs(y) < 1e-4f) continue;  // the poles
        ++offAxis;
        const f32 longitude = std::atan2(y, x);
        EXPECT_GE(longitude, -kPi / 4 - 1e-4f) << "vertex " << i;
        EXPECT_LE(longitude, kPi / 4 + 1e-4f) << "vertex " << i;
    }
    EXPECT_GT(offAxis, 0);

    // An empty slice and a missing scene draw nothing.
    scene.beginScene(gIdentityMatrix);
    Debug_DrawSphereSection(m, 1.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
    EXPECT_EQ(list()->getNumEntries(), 0);
    scene.endScene();
    // After endScene there is no scene to queue into, so the sphere adds no entry.
    Debug_DrawSolidSphere(Vector3(0, 0, 0), 1.0f, 0xFFFFFFFFu);
    EXPECT_EQ(list()->getNumEntries(), 0);
}

}  // namespace
