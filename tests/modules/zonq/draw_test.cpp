// What a Zonq frame queues on its render scene (over the recording gpu driver
// with the generated sheets): one bat mesh sized from the steps gathered, the
// ball's trail, the scores and the fade; and the sprite, number and tint
// helpers.
#include "ModuleHarness.h"
#include "ZonqFakes.h"
#include "SpriteSheet.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "modules/Zonq/Render.h"

using namespace zonqtest;
using brisvel::DrawList;
using brisvel::FlatRenderMesh;
using brisvel::TextureRenderMesh;

namespace {

// A 1920 x 1080 scene begun in a render frame, as the module's Draw makes it.
class Scene {
public:
    Scene() {
        began = brisvel::Render_BeginFrame();
        brisvel::ProjectionMatrix projection;
        projection.setOrthographic(0.0f, 1920.0f, 0.0f, 1080.0f, 0.0f, 100.0f);
        scene.setProjection(projection);
        scene.beginScene(brisvel::gIdentityMatrix);
    }
    ~Scene() {
        scene.endScene();
        if (began) brisvel::Render_EndFrame();
    }
    // The blended list, where everything of Zonq goes.
    const DrawList& Blended() { return *scene.getDrawList(2); }
    const DrawList::Entry& At(int i) { return Blended().getEntryAt(i); }
    const TextureRenderMesh* Textured(int i) {
        const brisvel::RenderMesh* m = At(i).mesh;
        return m->getMeshType() == brisvel::kRenderMeshTexture ? static_cast<const TextureRenderMesh*>(m) : nullptr;
    }
    const FlatRenderMesh* Flat(int i) {
        const brisvel::RenderMesh* m = At(i).mesh;
        return m->getMeshType() == brisvel::kRenderMeshFlat ? static_cast<const FlatRenderMesh*>(m) : nullptr;
    }

    brisvel::RenderScene scene;
    bool began = false;
};

// The camera's placing: 64 pixels a metre, the world's origin at the centre.
brisvel::Transform View() {
    brisvel::Transform t;
    t.setScale(brisvel::Vector3(64.0f, 64.0f, 1.0f));
    t.setTranslation(brisvel::Vector3(960.0f, 540.0f, 1.0f));
    return t;
}

}  // namespace

TEST_F(ZonqModule, AFrameQueuesOneBatMeshTheBallTrailTheScoresAndTheFade) {
    Begin();
    drawing = false;
    Frames(7);  // the first steps: the bodies are built, the fade still covers the frame
    Zonq::PlayState* ps = Play();
    int n = State().FrameStepCount();
    ASSERT_EQ(n, 56);
    ASSERT_TRUE(ps->GetFadeIn() > 0.0f);
    std::vector<Zonq::TrailRecord> trail = ps->BallTrail();
    ASSERT_EQ(trail.size(), 56u);
    int vertices = int(ps->BatVertices().size()), indices = int(ps->BatIndices().size());
    EXPECT_GE(vertices, 55 * 20);
    EXPECT_EQ(indices, vertices / 20 * 48);
    {
        Scene s;
        ps->Draw();
        // Bats, 56 ball records, two digits, the fade.
        ASSERT_EQ(s.Blended().getNumEntries(), 1 + 56 + 2 + 1);
        const TextureRenderMesh* bats = s.Textured(0);
        ASSERT_NE(bats, nullptr);
        // One mesh of exactly what the steps gathered.
        EXPECT_EQ(bats->getNumVertices(), vertices);
        EXPECT_EQ(bats->getMaxVertices(), vertices);
        EXPECT_EQ(bats->getNumIndices(), indices);
        EXPECT_EQ(bats->getMaxIndices(), indices);
        EXPECT_EQ(s.At(0).numTransforms, 1) << "placed by the camera";
        EXPECT_EQ(s.At(0).material, ps->GetSprites()->GetMaterial());
        EXPECT_EQ(s.At(0).material->getBlendMode(), 2);
        // The texture coordinates of the sheet's "bat" frame.
        const Zonq::BatTexCoords& uv = ps->GetBatTexCoords();
        const SpriteFrame* bat = ps->GetSprites()->GetSpriteFrame("bat");
        brisvel::Vector2 size = TextureDraw::TextureSize(bat);
        EXPECT_FLOAT_EQ(uv.su, float(bat->record->x) / size.x);
        EXPECT_FLOAT_EQ(uv.dv, float(bat->record->y + bat->record->height) / size.y - uv.sv);
        EXPECT_FLOAT_EQ(bats->getVertices()[0].u, uv.su);
        EXPECT_FLOAT_EQ(bats->getVertices()[5].u, uv.su + uv.du);

        // The ball records: one quad each, where its step left the ball, at
        // its step's scale and in its step's colour; records no step filled
        // lie at -10 m with no size.
        for (int i = 0; i < 56; ++i) {
            const TextureRenderMesh* q = s.Textured(1 + i);
            ASSERT_NE(q, nullptr);
            ASSERT_EQ(q->getNumVertices(), 4);
            const brisvel::TextureVertex* v = q->getVertices();
            EXPECT_EQ(v[0].color, Zonq::PlayState::SubframeColor(i, 56)) << i;
            float cx = (v[0].x + v[3].x) * 0.5f + 0.5f, cy = (v[0].y + v[3].y) * 0.5f + 0.5f;
            EXPECT_NEAR(cx, 960.0f + 64.0f * trail[size_t(i)].x, 0.01f) << i;
            EXPECT_NEAR(cy, 540.0f + 64.0f * trail[size_t(i)].y, 0.01f) << i;
            float side = std::hypot(v[1].x - v[0].x, v[1].y - v[0].y);
            EXPECT_NEAR(side, 64.0f * trail[size_t(i)].scale, 0.01f) << i;
        }
        EXPECT_EQ(trail[0].x, 0.0f);
        EXPECT_EQ(trail[55].x, vertices == 56 * 20 ? 0.0f : -10.0f);

        // Scores 0 and 0, the frames of "0" centred on 300 and 1640, top at 100.
        const brisvel::TextureVertex* left = s.Textured(57)->getVertices();
        const brisvel::TextureVertex* right = s.Textured(58)->getVertices();
        EXPECT_FLOAT_EQ(left[0].x, 268.0f - 0.5f);
        EXPECT_FLOAT_EQ(left[0].y, 100.0f - 0.5f);
        EXPECT_FLOAT_EQ(right[0].x, 1608.0f - 0.5f);
        // The fade: black over the whole frame at its current strength.
        const FlatRenderMesh* fade = s.Flat(59);
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->getVertices()[2].x, 1920.0f);
        EXPECT_EQ(fade->getVertices()[2].y, 1080.0f);
        EXPECT_EQ(fade->getVertices()[0].color & 0xFFFFFF, 0u);
        EXPECT_EQ(fade->getVertices()[0].color >> 24, brisvel::u32(ps->GetFadeIn() * 255.0f));
    }
    EXPECT_TRUE(ps->BatVertices().empty()) << "the frame's records are freed";
    EXPECT_TRUE(ps->BallTrail().empty());

    // Frames updated without a draw add up in the bat records; the mesh that
    // finally draws them is sized from what was gathered.
    Frames(3);
    int gathered = int(ps->BatVertices().size());
    EXPECT_GE(gathered, 3 * 8 * 20);
    {
        Scene s;
        ps->Draw();
        EXPECT_EQ(s.Textured(0)->getNumVertices(), gathered);
        EXPECT_EQ(s.Textured(0)->getMaxVertices(), gathered);
    }
}

TEST_F(ZonqModule, APlayStateWithoutSheetsDrawsOnlyItsFade) {
    FakeControls controls;
    FakeFeedback feedback;
    Zonq::PlayState bare(controls, feedback);
    for (int i = 0; i < 60; ++i) bare.Update(8);
    ASSERT_FALSE(bare.BatVertices().empty());
    Scene s;
    bare.Draw();
    ASSERT_EQ(s.Blended().getNumEntries(), 1) << "no bats, ball or digits";
    EXPECT_NE(s.Flat(0), nullptr);
    EXPECT_TRUE(bare.BatVertices().empty());
}

TEST_F(ZonqModule, SpritesNumbersAndTintsArePlacedInFramePixels) {
    Begin();
    drawing = false;
    SpriteSheet* sprites = Play()->GetSprites();
    SpriteSheet* numbers = Play()->GetNumbers();
    const SpriteFrame* ball = sprites->GetSpriteFrame("ball");
    ASSERT_NE(ball, nullptr);
    ASSERT_EQ(ball->record->width, 64);

    // A 1 m sprite centred on (2, 1) m: its corner 0.5 m down-left of that.
    TextureDraw::DrawOptions o;
    ASSERT_TRUE(Zonq::Render::SpriteOptions(&o, 2.0f, 1.0f, ball, View(), TextureDraw::kFlipHorizontal, 0.3f, -1, -1,
                                            1.0f, 1.0f, 0x80FFFFFFu));
    EXPECT_FLOAT_EQ(o.destX, 960.0f + 1.5f * 64.0f);
    EXPECT_FLOAT_EQ(o.destY, 540.0f + 0.5f * 64.0f);
    EXPECT_FLOAT_EQ(o.destWidth, 64.0f);
    EXPECT_FLOAT_EQ(o.destHeight, 64.0f);
    EXPECT_FLOAT_EQ(o.pivotX, 32.0f);
    EXPECT_FLOAT_EQ(o.srcX, float(ball->record->x));
    EXPECT_FLOAT_EQ(o.srcWidth, 64.0f);
    EXPECT_EQ(o.depth, 0.5f);
    EXPECT_EQ(o.flip, TextureDraw::kFlipHorizontal);
    EXPECT_EQ(o.rotation, 0.3f);
    EXPECT_EQ(o.color, 0x80FFFFFFu);
    // Scaled 1.5 by 0.5, with a pivot given in the frame's pixels.
    ASSERT_TRUE(Zonq::Render::SpriteOptions(&o, 0.0f, 0.0f, ball, View(), TextureDraw::kFlipNone, 0.0f, 16, 48,
                                            1.5f, 0.5f, 0xFFFFFFFFu));
    EXPECT_FLOAT_EQ(o.destX, 960.0f - 48.0f);
    EXPECT_FLOAT_EQ(o.destY, 540.0f - 16.0f);
    EXPECT_FLOAT_EQ(o.destWidth, 96.0f);
    EXPECT_FLOAT_EQ(o.destHeight, 32.0f);
    EXPECT_FLOAT_EQ(o.pivotX, 96.0f * 16.0f / 64.0f);
    EXPECT_FLOAT_EQ(o.pivotY, 32.0f * 48.0f / 64.0f);
    EXPECT_FALSE(Zonq::Render::SpriteOptions(&o, 0.0f, 0.0f, nullptr, View(), TextureDraw::kFlipNone, 0.0f, -1, -1,
                                             1.0f, 1.0f, 0xFFFFFFFFu));

    // Into a mesh: half a metre higher, at the given depth.
    TextureRenderMesh* mesh = TextureRenderMesh::CreatePersistent(8, 12, brisvel::kPrimitiveIndexedTriangles);
    Zonq::Render::DrawToMesh(0.0f, 0.0f, ball, View(), TextureDraw::kFlipNone, 0.0f, -1, -1, 1.0f, 1.0f, 0.25f,
                             0xFFFFFFFFu, mesh);
    ASSERT_EQ(mesh->getNumVertices(), 4);
    EXPECT_FLOAT_EQ(mesh->getVertices()[0].x, 960.0f - 32.0f);
    EXPECT_FLOAT_EQ(mesh->getVertices()[0].y, 540.0f - 32.0f + 32.0f - 0.5f);
    EXPECT_FLOAT_EQ(mesh->getVertices()[0].z, 0.25f);
    mesh->release();

    // Digits: the sheet runs 1 to 9 and then 0 in each row of ten.
    EXPECT_EQ(Zonq::Render::NumberFrame('7', 0), 6);
    EXPECT_EQ(Zonq::Render::NumberFrame('1', 1), 10);
    EXPECT_EQ(Zonq::Render::NumberFrame('0', 1), 19);
    {
        Scene s;
        // 10 in row 1 centred on 1639: the last digit's index times the spacing, halved.
        Zonq::Render::DrawNumber(10, 1, 1639.0f, 100.0f, 64.0f, numbers);
        // A value of three digits with an odd spacing: half is (2 x 33) / 2.
        Zonq::Render::DrawNumber(123, 0, 500.0f, 10.0f, 33.0f, numbers);
        Zonq::Render::DrawNumber(5, 0, 0.0f, 0.0f, 64.0f, nullptr);
        ASSERT_EQ(s.Blended().getNumEntries(), 5);
        const SpriteFrame* one = numbers->GetSpriteFrame("numbers_010");
        const SpriteFrame* zero = numbers->GetSpriteFrame("numbers_019");
        EXPECT_FLOAT_EQ(s.Textured(0)->getVertices()[0].x, 1639.0f - 32.0f - 32.0f - 0.5f);
        EXPECT_FLOAT_EQ(s.Textured(1)->getVertices()[0].x, 1639.0f + 64.0f - 32.0f - 32.0f - 0.5f);
        brisvel::Vector2 size = TextureDraw::TextureSize(one);
        EXPECT_FLOAT_EQ(s.Textured(0)->getVertices()[0].u, float(one->record->x) / size.x);
        EXPECT_FLOAT_EQ(s.Textured(1)->getVertices()[0].u, float(zero->record->x) / size.x);
        EXPECT_FLOAT_EQ(s.Textured(2)->getVertices()[0].x, 500.0f - 33.0f - 32.0f - 0.5f);
        EXPECT_FLOAT_EQ(s.Textured(4)->getVertices()[0].x, 500.0f + 66.0f - 33.0f - 32.0f - 0.5f);
        EXPECT_FLOAT_EQ(s.Textured(2)->getVertices()[0].y, 10.0f - 0.5f);
    }

    // Tints cover the frame in one flat quad; channels are truncated and held to 0-255.
    {
        Scene s;
        Zonq::Render::TintScreen(brisvel::RealColor{1.0f, 0.5f, 0.25f, 0.5f});
        Zonq::Render::FadeScreen(2.0f);
        ASSERT_EQ(s.Blended().getNumEntries(), 2);
        const FlatRenderMesh* tint = s.Flat(0);
        ASSERT_NE(tint, nullptr);
        ASSERT_EQ(tint->getNumVertices(), 4);
        ASSERT_EQ(tint->getNumIndices(), 6);
        const brisvel::u16 order[6] = {0, 1, 2, 2, 3, 0};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(tint->getIndices()[i], order[i]);
        EXPECT_EQ(tint->getVertices()[0].color, 0x7FFF7F3Fu);
        EXPECT_EQ(tint->getVertices()[1].x, 1920.0f);
        EXPECT_EQ(tint->getVertices()[3].y, 1080.0f);
        EXPECT_EQ(tint->getVertices()[0].z, 0.0f);
        EXPECT_EQ(s.Flat(1)->getVertices()[0].color, 0xFF000000u);
    }
}
