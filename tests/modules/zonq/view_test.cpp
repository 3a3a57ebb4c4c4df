// The Zonq camera and the physics drawer's geometry.
#include <cmath>

#include "ZonqFakes.h"
#include "modules/Zonq/Camera.h"
#include "modules/Zonq/DebugRender.h"

using namespace zonqtest;

namespace {

// Stands in for the drawer's output and keeps its own copy of each submission's vertices and
// indices, so the tests can read counts, positions, index lists and the primitive after the draw
// call has returned.
struct RecordingSink : Zonq::FlatMeshSink {
    struct Mesh {
        std::vector<Zonq::FlatVertex> vertices;
        std::vector<brisvel::u16> indices;
        Primitive primitive;
    };
    std::vector<Mesh> meshes;
    void Submit(const Zonq::FlatVertex* v, int vc, const brisvel::u16* idx, int ic, Primitive p) override {
        Mesh m;
        m.vertices.assign(v, v + vc);
        // A null index pointer records an empty index list, and ic is then never read.
        if (idx) m.indices.assign(idx, idx + ic);
        m.primitive = p;
        meshes.push_back(m);
    }
};

}  // namespace

TEST_F(ZonqTest, CameraFocusWidensToTheAspectOfItsBottom) {
    Zonq::Camera cam(-15.0f, 15.0f);
    EXPECT_EQ(cam.ViewLeft(), -15.0f);
    EXPECT_EQ(cam.ViewRight(), 15.0f);
    // Before any focus is added, the focus minimum lies at the right edge and the maximum at the
    // left, so the first AddFocus replaces both.
    EXPECT_EQ(cam.FocusMinX(), 15.0f);
    EXPECT_EQ(cam.FocusMaxX(), -15.0f);
    EXPECT_EQ(cam.DefaultYOffset(), 1080.0f);
    cam.ClearFocus();
    cam.AddFocus(0.0f, 0.0f);
    EXPECT_EQ(cam.FocusMinX(), -1.0f);
    EXPECT_EQ(cam.FocusMaxX(), 1.0f);
    EXPECT_EQ(cam.FocusTop(), -4.0f);
    cam.Update(0.002f);
    // Twice the focus top's 4 metres, widened to the canvas's 1920:1080 aspect, is 8 × 1.7778 =
    // 14.222 metres.
    float required = 2.0f * 4.0f * 1920.0f / 1080.0f;
    EXPECT_NEAR(cam.RequiredWidth(), required, 1e-4f);
    EXPECT_NEAR(cam._Width(), required, 1e-4f);
    EXPECT_NEAR(cam._AmountTooSmall(), 0.0f, 1e-4f);
    // The view follows the focus by 7.5% a call.
    EXPECT_NEAR(cam.ViewLeft(), 0.925f * -15.0f + 0.075f * cam.FocusMinX(), 1e-4f);

    // Focus bottoms stop at -25; points beyond the range are clamped.
    cam.ClearFocus();
    // Both values fall outside the camera's range, so x 40 is clamped to the right edge 15 and the
    // bottom -100 stops at -25.
    cam.AddFocus(40.0f, -100.0f);
    EXPECT_EQ(cam.FocusMaxX(), 15.0f);
    EXPECT_EQ(cam.FocusTop(), -25.0f);
}

TEST_F(ZonqTest, CameraTransformPlacesMetresAndShakes) {
    Zonq::Camera cam(-15.0f, 15.0f);
    brisvel::srand(77);
    brisvel::Transform t = cam.Transform();
    // At rest the transform centres the view on the 1920 × 1080 frame and scales it at 64 pixels a
    // metre.
    EXPECT_EQ(t.translation, brisvel::Vector3(960.0f, 540.0f, 1.0f));
    EXPECT_EQ(t.scale, brisvel::Vector3(64.0f, 64.0f, 1.0f));
    // Two random numbers were drawn even without a shake.
    brisvel::srand(77);
    brisvel::rand();
    brisvel::rand();
    int expected = brisvel::rand();
    brisvel::srand(77);
    cam.Transform();
    EXPECT_EQ(brisvel::rand(), expected);

    brisvel::Vector3 p;
    t.transform(&p, brisvel::Vector3(1.0f, -1.0f, 0.0f));
    // The point (1, -1) lands at 960 + 64 = 1024 and 540 - 64 = 476, because the y scale stays
    // positive and is not flipped.
    EXPECT_EQ(p, brisvel::Vector3(1024.0f, 476.0f, 1.0f));

    cam.Shake(2.0f, 3.0f, 0.5f);
    // With Shake(2, 3, 0.5) the offsets never go past 1 in x or 1.5 in y, which is half of each
    // amplitude.
    for (int i = 0; i < 50; ++i) {
        brisvel::Transform s = cam.Transform();
        EXPECT_LE(std::fabs(s.translation.x - 960.0f), 1.0f + 1e-4f);
        EXPECT_LE(std::fabs(s.translation.y - 540.0f), 1.5f + 1e-4f);
    }
    cam.Update(0.3f);
    // The shake time runs down from 0.5 to 0.2 after 0.3 seconds, and the next 0.3 stops it at
    // zero instead of going negative.
    EXPECT_NEAR(cam.ShakeTime(), 0.2f, 1e-6f);
    cam.Update(0.3f);
    EXPECT_EQ(cam.ShakeTime(), 0.0f);
}

TEST(ZonqDebugRender, ShapesBecomeFlatMeshesInFramePixels) {
    Zonq::DebugRender dr;
    RecordingSink sink;
    dr.SetSink(&sink);
    b2Color red(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(Zonq::DebugRender::VertexColor(red), 0x7FFF0000u);
    // The colour channels are clamped to the range 0 to 1, so 0.5 gives 0x7F, 2 gives 0xFF and -1
    // gives 0, and alpha is always 0x7F.
    EXPECT_EQ(Zonq::DebugRender::VertexColor(b2Color(0.5f, 2.0f, -1.0f)), 0x7F7FFF00u);

    // Default placing: 25 pixels a metre around the frame's centre.
    dr.DrawSegment(b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 2.0f), red);
    ASSERT_EQ(sink.meshes.size(), 1u);
    EXPECT_EQ(sink.meshes[0].primitive, Zonq::FlatMeshSink::kLineStrip);
    ASSERT_EQ(sink.meshes[0].vertices.size(), 2u);
    EXPECT_FLOAT_EQ(sink.meshes[0].vertices[1].x, 985.0f);
    // The point (1, 2) lands at 960 + 25 = 985 and 540 + 50 = 590, so y is not flipped.
    EXPECT_FLOAT_EQ(sink.meshes[0].vertices[1].y, 590.0f);

    const b2Vec2 quad[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    sink.meshes.clear();
    dr.DrawPolygon(quad, 4, red);
    // A polygon's outline is drawn as a closed strip that repeats its first vertex, giving 4 + 1 =
    // 5 vertices.
    ASSERT_EQ(sink.meshes[0].vertices.size(), 5u);
    EXPECT_EQ(sink.meshes[0].vertices[4].x, sink.meshes[0].vertices[0].x);
    dr.DrawSolidPolygon(quad, 4, red);
    EXPECT_EQ(sink.meshes[1].primitive, Zonq::FlatMeshSink::kTriangles);
    // The solid polygon is drawn as a fan of triangles from vertex 0.
    EXPECT_EQ(sink.meshes[1].indices, (std::vector<brisvel::u16>{0, 1, 2, 0, 2, 3}));
}

TEST(ZonqDebugRender, SolidCircleAxisRunsFromTheCentre) {
    Zonq::DebugRender dr;
    RecordingSink sink;
    dr.SetSink(&sink);
    dr.DrawSolidCircle(b2Vec2(1.0f, 2.0f), 0.5f, b2Vec2(0.0f, 1.0f), b2Color(0.0f, 1.0f, 0.0f));
    ASSERT_EQ(sink.meshes.size(), 2u);
    const auto& disc = sink.meshes[0];
    // The disc has a centre and 20 rim vertices, joined into 20 triangles with 60 indices.
    ASSERT_EQ(disc.vertices.size(), 21u);
    ASSERT_EQ(disc.indices.size(), 60u);
    for (brisvel::u16 i : disc.indices) EXPECT_LT(i, 21);
    // The rim starts on the +x side at the radius, 0.5 × 25 = 12.5 pixels from the centre.
    EXPECT_FLOAT_EQ(disc.vertices[1].x, 985.0f + 12.5f);
    const auto& axis = sink.meshes[1];
    ASSERT_EQ(axis.vertices.size(), 2u);
    EXPECT_FLOAT_EQ(axis.vertices[0].x, 985.0f);
    EXPECT_FLOAT_EQ(axis.vertices[0].y, 590.0f);
    EXPECT_FLOAT_EQ(axis.vertices[1].x, 985.0f);
    EXPECT_FLOAT_EQ(axis.vertices[1].y, 602.5f);
}

TEST(ZonqDebugRender, CirclesTransformsAndPointsAreDrawn) {
    Zonq::DebugRender dr;
    RecordingSink sink;
    dr.SetSink(&sink);
    dr.DrawCircle(b2Vec2(0.0f, 0.0f), 1.0f, b2Color(1, 1, 1));
    ASSERT_EQ(sink.meshes.size(), 1u);
    EXPECT_EQ(sink.meshes[0].vertices.size(), 21u);
    // An outline circle is drawn as a strip of 21 vertices that ends where it began.
    EXPECT_FLOAT_EQ(sink.meshes[0].vertices[20].x, sink.meshes[0].vertices[0].x);

    b2Transform xf(b2Vec2(2.0f, 0.0f), b2Rot(0.0f));
    dr.DrawTransform(xf);
    ASSERT_EQ(sink.meshes.size(), 3u);
    // DrawTransform adds one line for each axis, each 0.4 metres long, which is 10 pixels.
    EXPECT_FLOAT_EQ(sink.meshes[1].vertices[1].x - sink.meshes[1].vertices[0].x, 0.4f * 25.0f);
    EXPECT_FLOAT_EQ(sink.meshes[2].vertices[1].y - sink.meshes[2].vertices[0].y, 0.4f * 25.0f);

    dr.DrawPoint(b2Vec2(0.0f, 0.0f), 4.0f, b2Color(1, 1, 1));
    ASSERT_EQ(sink.meshes.size(), 4u);
    // A point of size 4 becomes a square spanning 2 pixels on each side of its place.
    EXPECT_FLOAT_EQ(sink.meshes[3].vertices[0].x, 958.0f);
    EXPECT_FLOAT_EQ(sink.meshes[3].vertices[2].y, 542.0f);
}

TEST_F(ZonqTest, WholeWorldDrawsWithShapesAndJoints) {
    Zonq::Assets::debug = true;
    auto ps = Make();
    ToPlay(*ps);
    Zonq::DebugRender* dr = ps->GetDebugRender();
    ASSERT_NE(dr, nullptr);
    // These are the flags that a debug run sets on the drawer.
    EXPECT_EQ(dr->GetFlags(), 3u);
    RecordingSink sink;
    dr->SetSink(&sink);
    dr->SetTransform(ps->GetCamera().Transform());
    ps->GetWorld()->DebugDraw();
    // 6 static boxes, 10 moving boxes and the ball, and the joints on top.
    EXPECT_GT(sink.meshes.size(), 17u);
    for (const auto& m : sink.meshes) {
        for (brisvel::u16 i : m.indices) ASSERT_LT(size_t(i), m.vertices.size());
        for (const auto& v : m.vertices) {
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
            // Every vertex of the world's drawing carries the drawer's fixed half alpha.
            EXPECT_EQ(v.color >> 24, 0x7Fu);
        }
    }

    Zonq::Assets::debug = false;
    auto plain = Make();
    EXPECT_EQ(plain->GetDebugRender(), nullptr);
}
