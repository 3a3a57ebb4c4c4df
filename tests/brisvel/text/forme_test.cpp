// Glyph batching into a render scene (recording device): meshes, indices and
// materials of formes, one bucket per page material, formes beyond the reach of
// 16-bit indices, and the text renderer's flush.
#include <gtest/gtest.h>

#include <vector>

#include "FontTestData.h"
#include "brisvel/render/DrawList.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/text/TextForme.h"
#include "brisvel/text/TextRenderer.h"

using namespace brisvel;
using namespace texttest;

namespace {

// Each test draws into its own scene with a 1920 by 1080 orthographic projection. a and b are two
// materials on the same null texture, so buckets must split by material object, not by texture.
class Formes : public TextFixture {
protected:
    void SetUp() override {
        TextFixture::SetUp();
        ProjectionMatrix p;
        p.setOrthographic(0, 1920, 0, 1080, 0, 100);
        scene.setProjection(p);
        scene.beginScene(gIdentityMatrix);
        a = Material::CreateFromTexture(gNullTexture, 1);
        b = Material::CreateFromTexture(gNullTexture, 1);
    }
    void TearDown() override {
        scene.beginScene(gIdentityMatrix);  // empties the lists
        gRenderScene = nullptr;
        a->release();
        b->release();
        TextFixture::TearDown();
    }

    // Every queued draw in list order: its mesh and material.
    std::vector<const DrawList::Entry*> Entries() {
        // Entries are collected draw list by draw list, then in queue order within each list.
        std::vector<const DrawList::Entry*> out;
        for (int l = 0; l < RenderScene::kNumDrawLists; ++l)
            for (int i = 0; i < scene.getDrawList(l)->getNumEntries(); ++i)
                out.push_back(&scene.getDrawList(l)->getEntryAt(i));
        return out;
    }
    static TextureRenderMesh* Mesh(const DrawList::Entry* e) { return static_cast<TextureRenderMesh*>(e->mesh); }

    // Quad i spans x0+i to x0+i+1 and y 10 to 0, with uv 0 to 1. The arguments run left, near y,
    // right and far y, then u and v at those edges, then four corner colors.
    static void AddQuads(TextForme& forme, Material* m, int n, f32 x0 = 0) {
        for (int i = 0; i < n; ++i)
            forme.addGlyph(m, x0 + f32(i), 10, x0 + f32(i) + 1, 0, 0, 1, 1, 0, 0xFF000001u, 0xFF000002u, 0xFF000003u,
                           0xFF000004u);
    }

    RenderScene scene;
    Material* a = nullptr;
    Material* b = nullptr;
};

}  // namespace

TEST_F(Formes, QuadsBecomeOneIndexedMesh) {
    TextForme forme;
    // Left 1, near 2, right 3, far 4; uv from (0.1, 0.2) to (0.3, 0.4); corner colors 10 to 13.
    forme.addGlyph(a, 1, 2, 3, 4, 0.1f, 0.2f, 0.3f, 0.4f, 10, 11, 12, 13);
    AddQuads(forme, a, 2, 100);
    ASSERT_EQ(forme.getNumBuckets(), 1);
    // One reference comes from CreateFromTexture and one from the bucket.
    EXPECT_EQ(a->getReferenceCount(), 2) << "the bucket holds its material";
    TransformMatrix t;
    t.setTranslation(Vector3(5, 6, 7));
    forme.draw(t);
    std::vector<const DrawList::Entry*> e = Entries();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->material, a);
    EXPECT_EQ(e[0]->numTransforms, 1);
    // The translation becomes the entry's position; the vertices keep their own x of 1 and 3.
    EXPECT_EQ(e[0]->position.x, 5.0f);
    TextureRenderMesh* mesh = Mesh(e[0]);
    EXPECT_EQ(mesh->getPrimitiveType(), kPrimitiveIndexedTriangles);
    ASSERT_EQ(mesh->getNumVertices(), 12);
    ASSERT_EQ(mesh->getNumIndices(), 18);
    // Quad k uses vertices 4k to 4k+3 as the triangles (4k, 4k+1, 4k+2) and (4k+1, 4k+3, 4k+2).
    const u16 expected[18] = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6, 8, 9, 10, 9, 11, 10};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(mesh->getIndices()[i], expected[i]) << i;
    // Corners in the order (L, near), (L, far), (R, near), (R, far).
    const TextureVertex* v = mesh->getVertices();
    const f32 corners[4][4] = {{1, 2, 0.1f, 0.2f}, {1, 4, 0.1f, 0.4f}, {3, 2, 0.3f, 0.2f}, {3, 4, 0.3f, 0.4f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, corners[i][0]);
        EXPECT_EQ(v[i].y, corners[i][1]);
        EXPECT_EQ(v[i].z, 0.0f);
        EXPECT_EQ(v[i].u, corners[i][2]);
        EXPECT_EQ(v[i].v, corners[i][3]);
        EXPECT_EQ(v[i].color, Color32(10 + i));
    }
    // The forme keeps its quads and can be drawn again.
    forme.draw(gIdentityMatrix);
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(Formes, EachGlyphDrawsWithItsOwnMaterial) {
    TextForme forme;
    AddQuads(forme, a, 1, 0);
    AddQuads(forme, b, 2, 10);
    // a's second quad joins a's bucket, so buckets keep the order of first use. In a's 8 vertices,
    // the quad at 20 is vertices 4 to 7.
    AddQuads(forme, a, 1, 20);
    ASSERT_EQ(forme.getNumBuckets(), 2);
    forme.draw(gIdentityMatrix);
    std::vector<const DrawList::Entry*> e = Entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]->material, a);
    EXPECT_EQ(e[1]->material, b);
    ASSERT_EQ(Mesh(e[0])->getNumVertices(), 8);
    ASSERT_EQ(Mesh(e[1])->getNumVertices(), 8);
    EXPECT_EQ(Mesh(e[0])->getVertices()[4].x, 20.0f);
    EXPECT_EQ(Mesh(e[1])->getVertices()[0].x, 10.0f);
}

TEST_F(Formes, LongTextsSplitWhereIndicesWouldWrap) {
    TextForme forme;
    const int n = TextForme::kMaxQuadsPerMesh + 1000;
    AddQuads(forme, a, n);
    forme.draw(gIdentityMatrix);
    std::vector<const DrawList::Entry*> e = Entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(Mesh(e[0])->getNumVertices(), 4 * TextForme::kMaxQuadsPerMesh);
    EXPECT_EQ(Mesh(e[1])->getNumVertices(), 4000);
    const u16* last = Mesh(e[0])->getIndices() + Mesh(e[0])->getNumIndices() - 6;
    // A full mesh holds 4 × kMaxQuadsPerMesh vertices. Its last quad starts at 65532, so index 4
    // of that quad is 65532 + 3, the highest a 16-bit index holds.
    EXPECT_EQ(last[4], 65535) << "the last vertex of a full mesh";
    EXPECT_EQ(Mesh(e[1])->getIndices()[0], 0);
    // The second mesh starts with quad kMaxQuadsPerMesh, whose left x equals its index.
    EXPECT_EQ(Mesh(e[1])->getVertices()[0].x, f32(TextForme::kMaxQuadsPerMesh));
}

TEST_F(Formes, NothingToDrawOrNowhereToDrawIt) {
    TextForme empty;
    empty.draw(gIdentityMatrix);
    EXPECT_TRUE(Entries().empty());
    TextForme forme;
    AddQuads(forme, a, 1);
    // Without a scene the draw is dropped and logged; the scene is restored before the checks.
    gRenderScene = nullptr;
    forme.draw(gIdentityMatrix);
    gRenderScene = &scene;
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(LastLog(), "text: no render scene to draw into");
}

TEST_F(Formes, RendererFlushesGlyphsOfEveryPage) {
    std::vector<TestSize> sizes(1);
    sizes[0] = TestSize{16, 12, -4, 20, {G('?', 8, 8, 9, 0), G('A', 8, 8, 9, 1), G('B', 6, 8, 7, 2)}};
    FontResource* font = Keep(FontFromBytes(BuildFont("pages", sizes, 3)));
    TextRenderer r(font, 16);
    TransformMatrix screen;
    scene.getScreenTransform(&screen);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r.getTransform().m[i], screen.m[i]) << "made inside a scene";
    // 'A' is on page 1, 'B' on page 2 and '?' on page 0, so buckets appear as pages 1, 2, 0. Page
    // 2 gets two 'B' quads from this line and one from the next, 12 vertices.
    r.draw(Vector2(0, 0), "ABAB?");
    r.draw(Vector2(0, 50), "B");
    r.flush();
    EXPECT_EQ(r.getNumQueuedLines(), 0);
    std::vector<const DrawList::Entry*> e = Entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0]->material, font->getPageAt(1)->getMaterial());
    EXPECT_EQ(e[1]->material, font->getPageAt(2)->getMaterial());
    EXPECT_EQ(e[2]->material, font->getPageAt(0)->getMaterial());
    EXPECT_EQ(Mesh(e[0])->getNumVertices(), 8);
    EXPECT_EQ(Mesh(e[1])->getNumVertices(), 12);
    EXPECT_EQ(Mesh(e[2])->getNumVertices(), 4);
    // The second 'B' of the first line lies right of the first 'A' and 'B'.
    EXPECT_EQ(Mesh(e[1])->getVertices()[4].x, 9 + 9 + 7 - 1);
    // The first flush emptied the queue, so a second flush adds no entries.
    r.flush();
    EXPECT_EQ(Entries().size(), 3u) << "a flushed renderer draws nothing more";
}

TEST_F(Formes, CreatedFormesOutliveTheRenderer) {
    FontResource* font = Keep(FontFromBytes(BuildFont("three", ThreeSizes(), 1)));
    TextForme* forme;
    {
        TextRenderer r(font, 16);
        r.draw(Vector2(0, 0), "AM");
        // createForme moves the queued lines into a new forme, which the caller owns and must
        // delete.
        forme = r.createForme();
        ASSERT_NE(forme, nullptr);
        EXPECT_EQ(r.getNumQueuedLines(), 0);
    }
    EXPECT_TRUE(Entries().empty()) << "nothing was left to flush";
    forme->draw(gIdentityMatrix);
    ASSERT_EQ(Entries().size(), 1u);
    // 'A' and 'M' are one quad each, 8 vertices in one bucket on page 0.
    EXPECT_EQ(Mesh(Entries()[0])->getNumVertices(), 8);
    delete forme;
}
