// The quads of TextureDraw and BatchDraw as they reach the scene (no device):
// corners with the half-pixel shift, texture coordinates, flips, rotation,
// colours, and how batches split into meshes.
#include <cmath>

#include "BatchDraw.h"
#include "BrisvelHelper.h"
#include "SharedRender.h"
#include "SpriteTestUtil.h"
#include "TextureDraw.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMemoryManager.h"

using namespace brisvel;
using namespace spritetest;

namespace {

// Each test starts the kernel and makes a 512×256 material and a 64×64 one. It builds two frames
// on the first: an 8×4 region at (16, 32) with offset (3, 4), and a 256×128 region at the origin.
// Then it opens the scene. TearDown closes and reopens the scene before freeing the frames, the
// materials and the kernel.
class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kernel_Begin(KernelConfig());
        material = MakeMaterial(512, 256);
        other = MakeMaterial(64, 64);
        records[0] = Record("offset", 16, 32, 8, 4, 3, 4);
        records[1] = Record("plain", 0, 0, 256, 128);
        frame = MakeFrame(&records[0], material);
        whole = MakeFrame(&records[1], material);
        scene.beginScene(gIdentityMatrix);
    }
    void TearDown() override {
        scene.endScene();
        scene.beginScene(gIdentityMatrix);  // lets go of the meshes
        // Clears the global scene pointer so it does not outlive this fixture's scene.
        gRenderScene = nullptr;
        delete frame;
        delete whole;
        material->release();
        other->release();
        Kernel_End();
    }

    // Expects exactly one textured mesh on list 2 and returns its vertices, or null so that
    // callers can ASSERT before indexing.
    const TextureVertex* Only() {
        std::vector<TextureRenderMesh*> m = Meshes(scene);
        EXPECT_EQ(m.size(), 1u);
        return m.empty() ? nullptr : m[0]->getVertices();
    }

    Material* material = nullptr;
    Material* other = nullptr;
    SpriteRecord records[2];
    SpriteFrame* frame = nullptr;
    SpriteFrame* whole = nullptr;
    RenderScene scene;
};

// Shared options: the whole frame onto a 40×30 rectangle at (10, 20).
TextureDraw::DrawOptions Options(const SpriteFrame* f) { return FrameOptions(f, 10, 20, 40, 30); }

}  // namespace

TEST_F(DrawTest, FrameQuadSitsAtItsOffsetWithHalfPixelShift) {
    TextureDraw::Draw(frame, 100.f, 200.f, 0.25f, 0.5f, TextureDraw::kFlipNone);
    const TextureVertex* v = Only();
    ASSERT_NE(v, nullptr);
    // x is 100 + offset 3 - 0.5 = 102.5, and adding width 8 gives 110.5; y is 200 + 4 - 0.5 =
    // 203.5, and adding height 4 gives 207.5.
    const float x[4] = {102.5f, 110.5f, 102.5f, 110.5f}, y[4] = {203.5f, 203.5f, 207.5f, 207.5f};
    // Texture coordinates divide the source region by the 512×256 texture size: x from 16 to 24
    // and y from 32 to 36.
    const float u[4] = {16 / 512.f, 24 / 512.f, 16 / 512.f, 24 / 512.f};
    const float t[4] = {32 / 256.f, 32 / 256.f, 36 / 256.f, 36 / 256.f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, x[i]) << i;
        EXPECT_FLOAT_EQ(v[i].y, y[i]) << i;
        EXPECT_FLOAT_EQ(v[i].z, 0.25f);
        EXPECT_FLOAT_EQ(v[i].u, u[i]) << i;
        EXPECT_FLOAT_EQ(v[i].v, t[i]) << i;
        EXPECT_EQ(v[i].color, 0x7FFFFFFFu) << "alpha 0.5 gives 127";
    }
    TextureRenderMesh* mesh = Meshes(scene)[0];
    // Two triangles over corners ordered top-left, top-right, bottom-left, bottom-right.
    const u16 expected[6] = {0, 1, 2, 1, 3, 2};
    ASSERT_EQ(mesh->getNumIndices(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(mesh->getIndices()[i], expected[i]);
}

TEST_F(DrawTest, FlipsSwapTextureCoordinates) {
    struct Case {
        TextureDraw::Flip flip;
        bool s, t;
    } cases[] = {{TextureDraw::kFlipNone, false, false},
                 {TextureDraw::kFlipHorizontal, true, false},
                 {TextureDraw::kFlipVertical, false, true},
                 {TextureDraw::kFlipBoth, true, true}};
    for (const Case& c : cases) {
        scene.beginScene(gIdentityMatrix);
        TextureDraw::Draw(whole, 0.f, 0.f, 0.f, 1.0f, c.flip);
        const TextureVertex* v = Only();
        ASSERT_NE(v, nullptr);
        // The whole frame covers 256×128 of the 512×256 texture, so its coordinates run from 0 to
        // 0.5 and a flip swaps the two ends.
        EXPECT_FLOAT_EQ(v[0].u, c.s ? 0.5f : 0.0f) << c.flip;
        EXPECT_FLOAT_EQ(v[1].u, c.s ? 0.0f : 0.5f) << c.flip;
        EXPECT_FLOAT_EQ(v[0].v, c.t ? 0.5f : 0.0f) << c.flip;
        EXPECT_FLOAT_EQ(v[2].v, c.t ? 0.0f : 0.5f) << c.flip;
        EXPECT_EQ(v[0].color, 0xFFFFFFFFu);
    }
}

TEST_F(DrawTest, OptionsRotateAboutThePivotAndScaleTheSource) {
    TextureDraw::DrawOptions o = Options(frame);
    o.rotation = 3.14159265f / 2;
    TextureDraw::Draw(&o);
    const TextureVertex* v = Only();
    ASSERT_NE(v, nullptr);
    // The corner (x0 + w, y0) turns clockwise onto (x0, y0 + w).
    float x0 = 9.5f, y0 = 19.5f;
    EXPECT_NEAR(v[0].x, x0, 1e-4);
    EXPECT_NEAR(v[0].y, y0, 1e-4);
    EXPECT_NEAR(v[1].x, x0, 1e-4);
    EXPECT_NEAR(v[1].y, y0 + 40, 1e-4);
    EXPECT_NEAR(v[2].x, x0 - 30, 1e-4);
    EXPECT_NEAR(v[2].y, y0, 1e-4);

    scene.beginScene(gIdentityMatrix);
    o = Options(frame);
    // A pivot of (20, 15) is the centre of the 40×30 quad, so half a turn carries the first corner
    // to the opposite one.
    o.pivotX = 20;
    o.pivotY = 15;
    o.rotation = 3.14159265f;
    // uOffset shifts the source by 2 pixels and srcWidthScale doubles its 8-pixel width, so u runs
    // from 18 to 34 over 512.
    o.uOffset = 2;
    o.srcWidthScale = 2;
    o.color = 0x80102030u;
    TextureDraw::Draw(&o);
    v = Only();
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v[0].x, x0 + 40, 1e-4) << "half a turn about the centre";
    EXPECT_NEAR(v[0].y, y0 + 30, 1e-4);
    EXPECT_FLOAT_EQ(v[0].u, (16 + 2) / 512.f);
    EXPECT_FLOAT_EQ(v[1].u, (16 + 8 * 2 + 2) / 512.f);
    EXPECT_EQ(v[3].color, 0x80102030u);
}

TEST_F(DrawTest, NothingIsDrawnWithoutFrameMaterialAlphaOrScene) {
    TextureDraw::DrawOptions o = Options(frame);
    o.color = 0x00FFFFFFu;
    TextureDraw::Draw(&o);
    TextureDraw::Draw(frame, 0.f, 0.f, 0.f, 0.0f, TextureDraw::kFlipNone);
    TextureDraw::Draw(static_cast<const SpriteFrame*>(nullptr), 0.f, 0.f, 0.f, 1.0f, TextureDraw::kFlipNone);
    TextureDraw::Draw(static_cast<Material*>(nullptr), 0.f, 0.f, 0.f, 1.0f, TextureDraw::kFlipNone);
    TextureDraw::Rectangle dest{0, 0, 10, 10};
    TextureDraw::Draw(material, &dest, 0, nullptr, 1.0f, 0, 0.0f, 0.0f);  // divisor 0
    // A frame whose sheet texture has not loaded (size unknown) draws nothing.
    Material* unloaded = new Material(static_cast<ShaderResource*>(nullptr));
    PlainTexture* pending = new PlainTexture(0, 0, 0);
    Texture* texture = Texture::LoadFromResource(pending, 0);
    pending->release();
    unloaded->addTextureSlot("color")->setTexture(texture);
    TextureDraw::Draw(unloaded, 0.f, 0.f, 0.f, 1.0f, TextureDraw::kFlipNone);
    // None of the calls above may queue an entry.
    EXPECT_EQ(EntryCount(scene), 0);
    texture->release();
    unloaded->release();

    scene.endScene();
    TextureDraw::Draw(frame, 0.f, 0.f, 0.f, 1.0f, TextureDraw::kFlipNone);  // no scene: ignored
    scene.beginScene(gIdentityMatrix);
    EXPECT_EQ(EntryCount(scene), 0);
}

TEST_F(DrawTest, MaterialFormsUseTheSlotTextureAndTheDivisorScalesIt) {
    TextureDraw::Draw(material, 5.f, 6.f, 0.f, 1.0f, TextureDraw::kFlipNone);
    const TextureVertex* v = Only();
    ASSERT_NE(v, nullptr);
    // Drawn from a material, the quad takes the texture's full 512×256: the last corner lands at 5
    // - 0.5 + 512 and 6 - 0.5 + 256.
    EXPECT_FLOAT_EQ(v[3].x, 4.5f + 512);
    EXPECT_FLOAT_EQ(v[3].y, 5.5f + 256);
    EXPECT_FLOAT_EQ(v[3].u, 1.0f);
    EXPECT_FLOAT_EQ(v[3].v, 1.0f);

    scene.beginScene(gIdentityMatrix);
    // Divisor 2 halves the texture to 256×128 for the coordinates, and the offsets 8 and 4 shift
    // the source: u runs from 40 to 104 over 256, and v from 20 to 52 over 128.
    TextureDraw::Rectangle dest{0, 0, 64, 64}, src{32, 16, 64, 32};
    TextureDraw::Draw(material, &dest, 0, &src, 1.0f, 2, 8.0f, 4.0f);
    v = Only();
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v[0].u, (32 + 8) / 256.f) << "512 / 2";
    EXPECT_FLOAT_EQ(v[3].u, (32 + 64 + 8) / 256.f);
    EXPECT_FLOAT_EQ(v[0].v, (16 + 4) / 128.f);
    EXPECT_FLOAT_EQ(v[3].v, (16 + 32 + 4) / 128.f);
}

TEST_F(DrawTest, DrawToMeshAppendsWithTheHalfPixelShiftOnYOnly) {
    TextureRenderMesh* mesh = TextureRenderMesh::CreatePersistent(8, 12, kPrimitiveIndexedTriangles);
    TextureDraw::DrawOptions o = Options(frame);
    // DrawToMesh shifts only y by half a pixel: x stays 10 and y is 19.5, and the far corner lands
    // at (50, 49.5).
    TextureDraw::DrawToMesh(&o, mesh);
    o.rotation = 3.14159265f / 2;
    TextureDraw::DrawToMesh(&o, mesh);
    TextureDraw::DrawToMesh(&o, mesh);  // no room: left out
    // Appending to a caller's mesh queues nothing in the scene.
    EXPECT_EQ(EntryCount(scene), 0);
    ASSERT_EQ(mesh->getNumVertices(), 8);
    const TextureVertex* v = mesh->getVertices();
    EXPECT_FLOAT_EQ(v[0].x, 10.0f);
    EXPECT_FLOAT_EQ(v[0].y, 19.5f);
    EXPECT_FLOAT_EQ(v[3].x, 50.0f);
    EXPECT_FLOAT_EQ(v[3].y, 49.5f);
    // Turned a quarter about the first corner, which stays put: (x0 + w, y0)
    // lands on (x0, y0 + w).
    EXPECT_NEAR(v[4].x, 10.0f, 1e-4);
    EXPECT_NEAR(v[4].y, 19.5f, 1e-4);
    EXPECT_NEAR(v[5].x, 10.0f, 1e-4);
    EXPECT_NEAR(v[5].y, 59.5f, 1e-4);
    // The second quad repeats the 0,1,2,1,3,2 pattern from base vertex 4, giving 4 at index 6 and
    // 6 at index 11.
    EXPECT_EQ(mesh->getIndices()[6], 4);
    EXPECT_EQ(mesh->getIndices()[11], 6);
    mesh->release();
}

TEST_F(DrawTest, BatchSplitsAtCapacityAndAtEveryMaterialChange) {
    // A capacity of two quads per mesh splits three draws into a full mesh of 8 vertices and 12
    // indices and a second mesh of 4 vertices.
    BatchDraw batch(2);
    batch.Begin();
    for (int i = 0; i < 3; ++i) batch.Draw(frame, float(10 * i), 0.f, 0.f, 1.0f, TextureDraw::kFlipNone);
    batch.Draw(frame, 0.f, 0.f, 0.f, 0.0f, TextureDraw::kFlipNone);  // alpha 0: nothing
    // GetCount counts the quads in the current mesh: only the third draw's, since the alpha-0 draw
    // adds none.
    EXPECT_EQ(batch.GetCount(), 1);
    batch.End();
    std::vector<TextureRenderMesh*> m = Meshes(scene);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0]->getNumVertices(), 8);
    EXPECT_EQ(m[0]->getNumIndices(), 12);
    EXPECT_EQ(m[1]->getNumVertices(), 4);
    // The second draw sits at 10 + 3 - 0.5 = 12.5.
    EXPECT_FLOAT_EQ(m[0]->getVertices()[4].x, 12.5f) << "the second quad of the first mesh";
    EXPECT_EQ(m[0]->getIndices()[6], 4);
    EXPECT_EQ(m[0]->getIndices()[11], 6);
    // The third draw, at 20 + 3 - 0.5 = 22.5, opens the second mesh.
    EXPECT_FLOAT_EQ(m[1]->getVertices()[0].x, 22.5f);
    EXPECT_FALSE(batch.IsActive());
    EXPECT_EQ(batch.GetMesh(), nullptr);

    scene.beginScene(gIdentityMatrix);
    // Alternating between the frame's material and the other material starts a new mesh on every
    // draw, even with room for 100 quads.
    BatchDraw alternating(100);
    alternating.Begin();
    TextureDraw::Rectangle dest{0, 0, 8, 8};
    for (int i = 0; i < 4; ++i) {
        if (i % 2) alternating.Draw(other, &dest, 0, nullptr, 1.0f, TextureDraw::kFlipNone);
        else alternating.Draw(frame, 0.f, 0.f, 0.f, 1.0f, TextureDraw::kFlipNone);
    }
    alternating.End();
    EXPECT_EQ(Meshes(scene).size(), 4u);

    scene.beginScene(gIdentityMatrix);
    alternating.Begin();
    alternating.End();
    EXPECT_EQ(EntryCount(scene), 0) << "an empty batch queues nothing";
}

TEST_F(DrawTest, BatchKeepsItsQuadsWhenOtherDrawingComesBetween) {
    BatchDraw batch(16);
    batch.Begin();
    batch.Draw(frame, 0.f, 0.f, 0.f, 1.0f, TextureDraw::kFlipNone);
    // Direct drawing is queued at once, while the batch's quads wait for End, so the single quad
    // comes first in the list.
    TextureDraw::Draw(whole, 50.f, 50.f, 0.f, 1.0f, TextureDraw::kFlipNone);
    Common::Render::DrawRect(Rect(0, 0, 4, 4), RealColor{1, 1, 1, 1});  // no null material here: ignored
    batch.Draw(frame, 10.f, 0.f, 0.f, 1.0f, TextureDraw::kFlipNone);
    batch.End();
    std::vector<TextureRenderMesh*> m = Meshes(scene);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0]->getNumVertices(), 4) << "the single quad";
    EXPECT_EQ(m[1]->getNumVertices(), 8) << "both batched quads";
}

TEST_F(DrawTest, BatchNeverTouchesAMeshWhoseFrameMemoryWasReused) {
    // Routes mesh memory through a basic manager so that a frame's memory can be recycled.
    RenderMemoryManager* memory = RenderMemoryManager::CreateBasic(1 << 20, 1);
    Render_SetMemoryManager(memory);
    memory->beginFrame();
    {
        BatchDraw batch(4);
        batch.Begin();
        batch.Draw(frame, 0.f, 0.f, 0.f, 1.0f, TextureDraw::kFlipNone);
        // The frame ends without End; the pool comes round again.
        memory->endFrame();
        memory->beginFrame();
        scene.beginScene(gIdentityMatrix);
        // The batch must drop the mesh it began in the previous frame and start a new one, so only
        // this quad, at 12.5, appears.
        batch.Draw(frame, 10.f, 0.f, 0.f, 1.0f, TextureDraw::kFlipNone);
        batch.End();
        std::vector<TextureRenderMesh*> m = Meshes(scene);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0]->getNumVertices(), 4);
        EXPECT_FLOAT_EQ(m[0]->getVertices()[0].x, 12.5f);

        // A batch destroyed while holding a mesh queues it.
        batch.Begin();
        batch.Draw(frame, 20.f, 0.f, 0.f, 1.0f, TextureDraw::kFlipNone);
    }
    // The mesh queued by the destroyed batch joins the one queued by End.
    EXPECT_EQ(Meshes(scene).size(), 2u);
    scene.beginScene(gIdentityMatrix);
    memory->endFrame();
    Render_SetMemoryManager(nullptr);
    delete memory;
}

TEST(DrawRect, PacksItsColourAndWindsTwoTriangles) {
    // Channels clamp to 0..1 and scale to 255, so 0.5 gives 0x7F. They are packed as alpha, red,
    // green, blue from the high byte.
    EXPECT_EQ(Common::Render::PackColor(RealColor{1.2f, -0.1f, 0.5f, 1.0f}), 0xFFFF007Fu);
    EXPECT_EQ(Common::Render::PackColor(RealColor{0.0f, 1.0f, 0.0f, 0.5f}), 0x7F00FF00u);

    Kernel_Begin(KernelConfig());
    // DrawRect draws with the global null material, which this test creates and releases itself.
    gNullMaterial = new Material(static_cast<ShaderResource*>(nullptr));
    gNullMaterial->setBlendMode(1);
    RenderScene scene;
    scene.beginScene(gIdentityMatrix);
    Common::Render::DrawRect(Rect(10, 20, 30, 40), RealColor{1, 0, 0, 1});
    DrawList* list = scene.getDrawList(2);
    ASSERT_EQ(list->getNumEntries(), 1);
    FlatRenderMesh* mesh = static_cast<FlatRenderMesh*>(list->getEntryAt(0).mesh);
    // Rect(10, 20, 30, 40) spans x 10 to 40 and y 20 to 60, with no half-pixel shift.
    const float x[4] = {10, 10, 40, 40}, y[4] = {60, 20, 20, 60};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(mesh->getVertices()[i].x, x[i]) << i;
        EXPECT_FLOAT_EQ(mesh->getVertices()[i].y, y[i]) << i;
        EXPECT_EQ(mesh->getVertices()[i].color, 0xFFFF0000u);
    }
    // Two triangles that share the diagonal from vertex 0 to vertex 2.
    const u16 indices[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(mesh->getIndices()[i], indices[i]);
    scene.beginScene(gIdentityMatrix);
    scene.endScene();
    SafeRelease(gNullMaterial);
    Kernel_End();
}

TEST_F(DrawTest, SpriteCoversItsRectangleAboutItsPosition) {
    ProjectionMatrix projection;
    // A 1920×1080 orthographic projection for the scene.
    projection.setOrthographic(0, 1920, 0, 1080, 0, 100);
    scene.setProjection(projection);
    scene.beginScene(gIdentityMatrix);
    {
        Sprite sprite;
        EXPECT_EQ(sprite.material, nullptr) << "no null material outside the render module";
        sprite.SetMaterial(material);
        sprite.x = 100;
        sprite.y = 50;
        sprite.width = 10;
        sprite.height = 20;
        sprite.Draw();
        sprite.flipFlags = 3;
        sprite.Draw();
    }
    std::vector<TextureRenderMesh*> m = Meshes(scene);
    ASSERT_EQ(m.size(), 2u);
    const TextureVertex* v = m[0]->getVertices();
    // The sprite is centred on its position: x is 100 ± 5 and y is 50 ± 10.
    const float x[4] = {95, 105, 95, 105}, y[4] = {40, 40, 60, 60};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, x[i]) << i;
        EXPECT_FLOAT_EQ(v[i].y, y[i]) << i;
        EXPECT_FLOAT_EQ(v[i].z, 1.0f);
    }
    // Without flag 2 the t coordinates are swapped; flag 1 swaps s.
    EXPECT_FLOAT_EQ(v[0].v, 1.0f);
    EXPECT_FLOAT_EQ(v[2].v, 0.0f);
    EXPECT_FLOAT_EQ(v[0].u, 0.0f);
    // flipFlags 3 sets both flags, so t is no longer swapped while s is.
    const TextureVertex* f = m[1]->getVertices();
    EXPECT_FLOAT_EQ(f[0].v, 0.0f);
    EXPECT_FLOAT_EQ(f[0].u, 1.0f);
}
