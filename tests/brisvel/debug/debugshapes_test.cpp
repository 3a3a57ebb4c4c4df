// Debug shapes: the mesh each one queues (vertex, index and primitive counts),
// the automatic segment counts, the forms that append only when the shape
// fits, and the shapes that draw nothing (zero-length, along the view,
// stalled curve walks).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "DebugDrawFixture.h"
#include "brisvel/debug/DebugDraw.h"
#include "brisvel/render/DrawList.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Texture.h"
#include "brisvel/scene/Curve.h"

using namespace brisvel;

namespace {

const f32 kPi = 3.14159265f;

class DebugShapesTest : public debugtest::DebugDrawFixture {
protected:
    // Every mesh queued in any list, in list order.
    std::vector<RenderMesh*> queued() {
        // This collects entries from all kNumDrawLists lists, so a test does not depend on which
        // list a shape's material selects.
        std::vector<RenderMesh*> out;
        for (int l = 0; l < RenderScene::kNumDrawLists; ++l) {
            DrawList* list = scene.getDrawList(l);
            for (int i = 0; i < list->getNumEntries(); ++i) out.push_back(list->getEntryAt(i).mesh);
        }
        return out;
    }
    // Each case calls this first so that only its own meshes are counted. ShapesThatDrawNothing
    // relies on the lists being empty right after it.
    void restart() { scene.beginScene(gIdentityMatrix); }
};

TEST_F(DebugShapesTest, EachShapeQueuesItsMesh) {
    TransformMatrix m;
    m.setTranslation(Vector3(1, 2, 20));
    // Three points 5 apart along x at z = 20, each with tangent (5, 0, 0).
    Curve line;  // 10 units long
    for (int i = 0; i < 3; ++i) line.addControlPoint(Vector3(f32(i) * 5, 0, 20), Vector3(5, 0, 0));
    RibbonCurve ribbon;
    // The ribbon uses the same points and tangents as line, with (0, 0, 1) and 0.5 as its extra
    // per-point arguments.
    for (int i = 0; i < 3; ++i) ribbon.addControlPoint(Vector3(f32(i) * 5, 0, 20), Vector3(5, 0, 0), Vector3(0, 0, 1), 0.5f);

    struct Case {
        const char* what;
        std::function<void()> draw;
        // For the axis arrow two meshes are queued, and only the last one is compared with
        // vertices, indices and primitive.
        int meshes;  // queued meshes; the last one is checked
        int vertices, indices;
        RenderPrimitiveType primitive;
    } cases[] = {
        {"solid circle", [] { Debug_DrawSolidCircle(Vector3(0, 0, 10), 2, ~0u); }, 1, 11, 30, kPrimitiveIndexedTriangles},
        {"circle outline", [] { Debug_DrawCircleOutline(Vector3(0, 0, 10), 2, ~0u); }, 1, 11, 0, kPrimitiveLineStrip},
        {"solid arc", [&] { Debug_DrawSolidArc(m, 2, 0, kPi, ~0u); }, 1, 12, 30, kPrimitiveIndexedTriangles},
        {"solid rect", [&] { Debug_DrawSolidRect(m, Rect(0, 0, 3, 2), ~0u); }, 1, 4, 6, kPrimitiveIndexedTriangles},
        {"rect outline", [&] { Debug_DrawRectOutline(m, Rect(0, 0, 3, 2), ~0u); }, 1, 5, 0, kPrimitiveLineStrip},
        {"arrow", [] { Debug_DrawSolidArrow(Vector3(0, 0, 10), Vector3(4, 0, 10), 1, ~0u); }, 1, 7, 9, kPrimitiveIndexedTriangles},
        {"transform", [&] { Debug_DrawTransform(m, 2); }, 1, 6, 0, kPrimitiveLines},
        {"solid box", [&] { Debug_DrawSolidBox(m, Vector3(1, 2, 3), ~0u); }, 1, 8, 36, kPrimitiveIndexedTriangles},
        {"lit box", [&] { Debug_DrawLitBox(m, Vector3(1, 2, 3), nullptr); }, 1, 24, 36, kPrimitiveIndexedTriangles},
        // A cone of radius 1 asks for trunc(4 pi) = 12 segments; radius 0.1 the least, 8; 10 the most, 50.
        {"cone r1", [] { Debug_DrawHollowCone(Vector3(0, 0, 12), Vector3(0, 0, 10), 1, ~0u, nullptr); }, 1, 13, 36, kPrimitiveIndexedTriangles},
        {"cone r0.1", [] { Debug_DrawHollowCone(Vector3(0, 0, 12), Vector3(0, 0, 10), 0.1f, ~0u, nullptr); }, 1, 9, 24, kPrimitiveIndexedTriangles},
        {"cone r10", [] { Debug_DrawHollowCone(Vector3(0, 0, 12), Vector3(0, 0, 10), 10, ~0u, nullptr); }, 1, 51, 150, kPrimitiveIndexedTriangles},
        {"cone on an axis", [&] { Debug_DrawHollowCone(m, kAxisY, 3, 1, ~0u); }, 1, 13, 36, kPrimitiveIndexedTriangles},
        {"axis arrow", [] { Debug_DrawAxisArrow(Vector3(0, 0, 10), Vector3(0, 5, 10), ~0u, nullptr); }, 2, 9, 24, kPrimitiveIndexedTriangles},
        {"sphere", [] { Debug_DrawSolidSphere(Vector3(0, 0, 10), 1, ~0u); }, 1, 42, 210, kPrimitiveIndexedTriangles},
        {"cylinder", [&] { Debug_DrawCylinder(m, Vector3(1, 1, 2), ~0u); }, 1, 14, 60, kPrimitiveIndexedTriangles},
        // 10 units in steps of 1, each ending within the 0.1 tolerance (a little
        // short): 11 pieces, 12 pairs of vertices.
        {"curve", [&] { Debug_DrawSolidCurve(&line, 1.0f, 0.5f, ~0u); }, 1, 24, 66, kPrimitiveIndexedTriangles},
        {"ribbon", [&] { Debug_DrawSolidRibbon(&ribbon, 2.5f, ~0u); }, 1, 10, 24, kPrimitiveIndexedTriangles},
    };
    // For indexed triangles the index count is three per triangle. For example, the solid circle's
    // 30 indices make 10 triangles and the sphere's 210 make 70. Line primitives are expected to
    // have no indices.
    for (const Case& c : cases) {
        restart();
        c.draw();
        const std::vector<RenderMesh*> meshes = queued();
        ASSERT_EQ(int(meshes.size()), c.meshes) << c.what;
        const RenderMesh* mesh = meshes.back();
        EXPECT_EQ(mesh->getNumVertices(), c.vertices) << c.what;
        EXPECT_EQ(mesh->getNumIndices(), c.indices) << c.what;
        EXPECT_EQ(mesh->getPrimitiveType(), c.primitive) << c.what;
        // Beyond the counts, the vertex count must stay within the mesh's capacity and every index
        // must name a written vertex.
        EXPECT_LE(mesh->getNumVertices(), mesh->getMaxVertices()) << c.what;
        for (int i = 0; i < mesh->getNumIndices(); ++i)
            ASSERT_LT(mesh->getIndices()[i], mesh->getNumVertices()) << c.what << " index " << i;
    }
}

// Each case is degenerate in one way and must leave every draw list empty. Bad cases include a
// zero length, an arrow pointing along the view, a zero or out-of-range axis, an empty span, a
// curve too short to walk, a zero or NaN step, and null inputs.
TEST_F(DebugShapesTest, ShapesThatDrawNothing) {
    Curve one;
    one.addControlPoint(Vector3(0, 0, 10), Vector3(1, 0, 0));
    Curve line;
    for (int i = 0; i < 2; ++i) line.addControlPoint(Vector3(f32(i) * 5, 0, 20), Vector3(5, 0, 0));
    TransformMatrix m;
    struct Case {
        const char* what;
        std::function<void()> draw;
    } cases[] = {
        {"zero-length arrow", [] { Debug_DrawSolidArrow(Vector3(1, 1, 10), Vector3(1, 1, 10), 1, ~0u); }},
        {"arrow along the view", [] { Debug_DrawSolidArrow(Vector3(0, 0, 5), Vector3(0, 0, 10), 1, ~0u); }},
        {"zero-length cone", [] { Debug_DrawHollowCone(Vector3(0, 0, 10), Vector3(0, 0, 10), 1, ~0u, nullptr); }},
        {"cone on a zero axis", [&] {
             TransformMatrix flat;
             // Clearing element 10 of a default matrix is what this case relies on to make the
             // kAxisZ axis zero length.
             flat.m[10] = 0;
             Debug_DrawHollowCone(flat, kAxisZ, 2, 1, ~0u);
         }},
        {"cone on a bad axis", [&] { Debug_DrawHollowCone(m, AxisIndex(5), 2, 1, ~0u); }},
        {"zero-length axis arrow", [] { Debug_DrawAxisArrow(Vector3(0, 0, 10), Vector3(0, 0, 10), ~0u, nullptr); }},
        {"empty arc", [&] { Debug_DrawSolidArc(m, 1, 2, 2, ~0u); }},
        {"empty cylinder", [&] { Debug_DrawCylinderSection(m, 1, 1, Vector3(1, 1, 1), ~0u); }},
        {"one-point curve", [&] { Debug_DrawSolidCurve(&one, 1, 1, ~0u); }},
        {"zero step", [&] { Debug_DrawSolidCurve(&line, 0, 1, ~0u); }},
        {"NaN step", [&] { Debug_DrawSolidCurve(&line, NAN, 1, ~0u); }},
        {"null curve", [] { Debug_DrawSolidCurve(nullptr, 1, 1, ~0u); }},
        {"null texture", [] { Debug_DrawTexture(nullptr, Rect(0, 0, 1, 1)); }},
    };
    for (const Case& c : cases) {
        restart();
        c.draw();
        EXPECT_EQ(queued().size(), 0u) << c.what;
    }
    // No scene: nothing at all.
    scene.endScene();
    // These are the same calls that queue meshes inside a scene, so the empty result here comes
    // only from endScene.
    Debug_DrawSolidCircle(Vector3(), 1, ~0u);
    Debug_DrawSolidCurve(&line, 1, 1, ~0u);
    EXPECT_EQ(queued().size(), 0u);
}

TEST_F(DebugShapesTest, CurveStripsStayInOneMeshAndEnd) {
    // Steps at or below the tolerance still advance; a long curve takes longer
    // pieces instead of overflowing 16-bit indices.
    Curve line;
    for (int i = 0; i < 2; ++i) line.addControlPoint(Vector3(f32(i) * 2, 0, 20), Vector3(2, 0, 0));
    Curve longLine;
    // 400 points 100 apart give about 39,900 units. At a step of 0.5 that would be some 79,800
    // vertex pairs, past what 16-bit indices can address. The test instead expects 1000 to 4096
    // pairs in a single mesh.
    for (int i = 0; i < 400; ++i) longLine.addControlPoint(Vector3(f32(i) * 100, 0, 20), Vector3(100, 0, 0));
    struct Case {
        const Curve* curve;
        f32 step;
        int minPairs, maxPairs;
    } cases[] = {
        {&line, 0.1f, 20, 22},
        {&line, 0.05f, 40, 42},
        {&longLine, 0.5f, 1000, 4096},
    };
    for (const Case& c : cases) {
        restart();
        Debug_DrawSolidCurve(c.curve, c.step, 1.0f, ~0u);
        const std::vector<RenderMesh*> meshes = queued();
        ASSERT_EQ(meshes.size(), 1u) << c.step;
        const FlatRenderMesh* mesh = static_cast<const FlatRenderMesh*>(meshes[0]);
        // The strip is built from pairs of vertices. Each gap between neighbouring pairs takes two
        // triangles (6 indices), so 21 pairs give 120 indices.
        const int pairs = mesh->getNumVertices() / 2;
        EXPECT_GE(pairs, c.minPairs) << c.step;
        EXPECT_LE(pairs, c.maxPairs) << c.step;
        EXPECT_EQ(mesh->getNumIndices(), (pairs - 1) * 6);
        // The strip reaches the curve's end.
        const FlatVertex& end = mesh->getVertices()[mesh->getNumVertices() - 1];
        // Only x is compared, with a tolerance of 0.01, against the curve's last control point.
        EXPECT_NEAR(end.x, c.curve->getControlPointAt(c.curve->getNumControlPoints() - 1).x, 1e-2f) << c.step;
    }
}

TEST_F(DebugShapesTest, AppendingFormsNeedRoomAndCountSegments) {
    // The mesh holds 64 vertices and 200 indices. Each case appends into it after clear(), and the
    // "too big" cases depend on these limits. It is released at the end of the test.
    FlatRenderMesh* mesh = FlatRenderMesh::CreatePersistent(64, 200, kPrimitiveIndexedTriangles);
    const Vector3 c(0, 0, 10), ax(1, 0, 0), ay(0, 1, 0);
    // The arc numbers below give segments + 2 vertices and 3 x segments indices. Radius 0.5 over
    // pi gives trunc(pi) = 3, raised to 8, so 10 and 24. Radius 1.5 gives trunc(3pi) = 9, so 11
    // and 27. Radius 100 is capped at 20, so 22 and 60. A given count of 4 gives 6 and 12.
    struct Case {
        const char* what;
        std::function<void()> draw;
        int vertices, indices;  // added, 0 when it does not fit
    } cases[] = {
        // Automatic arc segments: trunc(2 x span x radius) in 8 ... 20.
        {"arc, small", [&] { Debug_DrawSolidArc(mesh, c, ax, ay, 0, kPi, 0.5f, ~0u, 0); }, 10, 24},
        {"arc, 3 x pi", [&] { Debug_DrawSolidArc(mesh, c, ax, ay, 0, kPi, 1.5f, ~0u, 1); }, 11, 27},
        {"arc, large", [&] { Debug_DrawSolidArc(mesh, c, ax, ay, 0, kPi, 100, ~0u, 0); }, 22, 60},
        {"arc, given", [&] { Debug_DrawSolidArc(mesh, c, ax, ay, 0, kPi, 100, ~0u, 4); }, 6, 12},
        // Rings: trunc(4 pi x outer) in 8 ... 50; two vertices and six indices a segment.
        {"ring, small", [&] { Debug_DrawSolidRing(mesh, c, ax, ay, 0.1f, 0.2f, ~0u, 0); }, 16, 48},
        {"ring, r2", [&] { Debug_DrawSolidRing(mesh, c, ax, ay, 1, 2, ~0u, 0); }, 50, 150},
        {"ring, too big", [&] { Debug_DrawSolidRing(mesh, c, ax, ay, 1, 100, ~0u, 0); }, 0, 0},
        {"cone, given", [&] { Debug_DrawHollowCone(mesh, Vector3(0, 0, 12), c, 1, ~0u, 5); }, 6, 15},
        {"cone, too many", [&] { Debug_DrawHollowCone(mesh, Vector3(0, 0, 12), c, 1, ~0u, 1 << 30); }, 0, 0},
        {"arc, too many", [&] { Debug_DrawSolidArc(mesh, c, ax, ay, 0, kPi, 1, ~0u, 0x7FFFFFFF); }, 0, 0},
    };
    for (const Case& k : cases) {
        // clear() resets the vertex and index counts so that each case is measured from an empty
        // mesh.
        mesh->clear();
        k.draw();
        EXPECT_EQ(mesh->getNumVertices(), k.vertices) << k.what;
        EXPECT_EQ(mesh->getNumIndices(), k.indices) << k.what;
    }
    // Appending after what is there: indices point at the new vertices.
    mesh->clear();
    // Each 4-segment arc adds 6 vertices and 12 indices. Index 12 is therefore the second arc's
    // first index, and it must be 6, the first vertex that arc added.
    Debug_DrawSolidArc(mesh, c, ax, ay, 0, kPi, 1, ~0u, 4);
    Debug_DrawSolidArc(mesh, c, ax, ay, 0, kPi, 1, ~0u, 4);
    ASSERT_EQ(mesh->getNumVertices(), 12);
    EXPECT_EQ(mesh->getIndices()[12], 6);
    // Nearly full: a shape that does not fit adds nothing.
    mesh->numVertices = 60;
    Debug_DrawSolidArc(mesh, c, ax, ay, 0, kPi, 1, ~0u, 4);
    EXPECT_EQ(mesh->getNumVertices(), 60);
    mesh->release();
}

TEST_F(DebugShapesTest, TextureQuadKeepsNoMaterialReference) {
    // The global shader is swapped for the fixture's shader and restored at the end, so other
    // tests see the old value.
    ShaderResource* previous = gTextureShader;
    gTextureShader = shader;
    TextureResource* resource = rendertest::MakeTexture(4, 4);
    Texture* texture = Texture::LoadFromResource(resource, 0);
    // The rect (10, 20, 30, 40) gives v[2] = (40, 60), which is 10 + 30 and 20 + 40, with u = 1 at
    // that corner.
    Debug_DrawTexture(texture, Rect(10, 20, 30, 40));
    const std::vector<RenderMesh*> meshes = queued();
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->getNumVertices(), 4);
    EXPECT_EQ(meshes[0]->getNumIndices(), 6);
    const TextureVertex* v = static_cast<TextureRenderMesh*>(meshes[0])->getVertices();
    EXPECT_EQ(v[2].x, 40.0f);
    EXPECT_EQ(v[2].y, 60.0f);
    EXPECT_EQ(v[2].u, 1.0f);
    // The queued entry holds the only reference to the material: ending the
    // frame frees it (ASan would report a leak otherwise).
    restart();
    // The texture and its resource are released after restart() has dropped the queued entry that
    // held the material.
    texture->release();
    resource->release();
    gTextureShader = previous;
}

}  // namespace
