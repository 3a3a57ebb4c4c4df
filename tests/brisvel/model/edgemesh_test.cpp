// Edge meshes: facing, silhouette chains, collapsing and the two drawings.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ModelTestUtil.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"

using namespace brisvel;
using namespace modeltest;

namespace {

// The fixture keeps the file's bytes in `file` for as long as the loaded model lives and takes the
// tetrahedron edge mesh from it; its `scene` is the one that the camera calls below begin.
class EdgeMeshTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        file = BuildTestModel(&layout);
        model = Load(file.bytes);
        ASSERT_TRUE(model->isLoaded());
        tetra = model->getEdgeMesh();
    }
    void TearDown() override {
        // This runs before model->release(), so no queued mesh is kept past the model.
        scene.beginScene(gIdentityMatrix);  // lets go of queued meshes
        gRenderScene = nullptr;
        model->release();
        ModelFixture::TearDown();
    }

    // The camera keeps the identity orientation and only moves to `eye`. The facing and silhouette
    // calls use this begun scene, and without a current scene they do nothing (last test).
    void LookFrom(const Vector3& eye) {
        TransformMatrix camera;
        camera.setTranslation(eye);
        scene.beginScene(camera);
    }

    // An edge mesh of one triangle in the z = 0 plane with normal +z and three border edges.
    EdgeMesh* SingleTriangle() {
        Writer w;
        // The record sits first, at offset 0, so the buffer's start can be cast to it.
        u32 record = w.alloc(sizeof(EdgeMeshData));
        u32 verts = w.add(std::vector<EdgeVertex>{{{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}}});
        u32 indices = w.add(std::vector<u16>{0, 1, 2});
        u32 normals = w.add(std::vector<f32>{0, 0, 1});
        // Each edge gives its two vertices, then its two faces. A -1 in the second face slot marks
        // a border with only face 0 beside it. By contrast, the tetrahedron's edge {0, 1, 0, 1}
        // lies between faces 0 and 1.
        u32 edges = w.add(std::vector<EdgeData>{{0, 1, 0, -1}, {1, 2, 0, -1}, {2, 0, 0, -1}});
        EdgeMeshData e;
        std::memset(&e, 0, sizeof e);
        e.vertices.components[0] = Component(0, 7, 3, 0);
        e.vertices.components[1] = Component(1, 7, 3, 12);
        e.vertices.numComponents = 2;
        e.vertices.verticesOffset = verts;
        e.vertices.numVertices = 3;
        e.vertices.bytesPerVertex = 24;
        e.faces.indicesOffset = indices;
        e.faces.numIndices = 3;
        e.faces.faceNormalsOffset = normals;
        e.faces.numFaces = 1;
        e.edgesOffset = edges;
        e.numEdges = 3;
        w.put(record, e);
        // The bytes are copied into the fixture so that the buffer handed to CreateFromData
        // outlives this function; the caller deletes the returned mesh.
        triangleBytes = w.bytes;
        return EdgeMesh::CreateFromData(reinterpret_cast<const EdgeMeshData*>(triangleBytes.data()), triangleBytes.data());
    }

    // A closed chain may begin at any of its edges, so tests compare edge sets in sorted order.
    static std::vector<i32> Sorted(std::vector<i32> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    Writer file;
    Layout layout;
    ModelResource* model = nullptr;
    EdgeMesh* tetra = nullptr;
    RenderScene scene;
    std::vector<u8> triangleBytes;
};

}  // namespace

TEST_F(EdgeMeshTest, AClosedConvexMeshHasItsOutlineAsOneClosedChain) {
    // From far along +z only the slanted face (3) faces the eye.
    LookFrom(Vector3(0.2f, 0.2f, 10));
    FlexArray<int> facing;
    tetra->getFacingList(&facing, gIdentityMatrix);
    ASSERT_EQ(facing.count, 4);
    EXPECT_EQ(u32(facing[0]), 0u);
    EXPECT_EQ(u32(facing[3]), 0x80000000u) << "a facing triangle's entry is the sign bit, not 1";

    EdgeMesh::EdgeChainList chains;
    // The count returned is the number of silhouette edges: 3, 4 and 5 each lie between face 3 and
    // a face turned away.
    EXPECT_EQ(tetra->getSilhouetteChains(&chains, gIdentityMatrix), 3);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_TRUE(chains[0].closed);
    EXPECT_EQ(Sorted(chains[0].edges), (std::vector<i32>{3, 4, 5})) << "the edges around face 3";

    // Placed behind the camera's x-y plane the mesh is seen from -z: face 0 faces the eye.
    TransformMatrix placed;
    // In the mesh's own frame the eye now sits at (0.2, 0.2, -10), so only face 0 (normal -z)
    // faces it, and its edges 0, 1 and 3 form the outline.
    placed.setTranslation(Vector3(0, 0, 20));
    chains.clear();
    EXPECT_EQ(tetra->getSilhouetteChains(&chains, placed), 3);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_TRUE(chains[0].closed);
    EXPECT_EQ(Sorted(chains[0].edges), (std::vector<i32>{0, 1, 3}));

    // The list is used as it comes: a second search appends.
    EXPECT_EQ(tetra->getSilhouetteChains(&chains, placed), 3);
    EXPECT_EQ(chains.size(), 2u);
}

TEST_F(EdgeMeshTest, SilhouetteLinesAreBlackAndDrawnWithTheNullMaterial) {
    LookFrom(Vector3(0.2f, 0.2f, 10));
    tetra->drawSilhouetteEdges(gIdentityMatrix);
    // The lines land in whichever draw list the scene chooses for the null material.
    DrawList* list = scene.getDrawList(RenderScene::ChooseDrawList(gNullMaterial));
    ASSERT_EQ(list->getNumEntries(), 1);
    EXPECT_EQ(list->getEntryAt(0).material, gNullMaterial);
    RenderMesh* mesh = list->getEntryAt(0).mesh;
    ASSERT_EQ(mesh->getMeshType(), kRenderMeshFlat);
    EXPECT_EQ(mesh->getPrimitiveType(), kPrimitiveLines);
    EXPECT_EQ(mesh->getNumIndices(), 0);
    ASSERT_EQ(mesh->getNumVertices(), 6) << "two ends of each of the three outline edges";
    const FlatVertex* v = static_cast<FlatRenderMesh*>(mesh)->getVertices();
    EXPECT_EQ(v[0].x, 1.0f) << "edge 3 starts at vertex 1";
    EXPECT_EQ(v[1].y, 1.0f) << "and ends at vertex 2";
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i].color, 0xFF000000u);
    EXPECT_EQ(gNullMaterial->getLineWidth(), 100.0f);

    // A single triangle facing the eye has no silhouette line.
    EdgeMesh* triangle = SingleTriangle();
    // Restarting the scene with its own camera empties the lists, so `list` can be reused and the
    // triangle's output is counted alone.
    scene.beginScene(scene.getCamera());
    triangle->drawSilhouetteEdges(gIdentityMatrix);
    ASSERT_EQ(list->getNumEntries(), 0);
    delete triangle;
}

TEST_F(EdgeMeshTest, ExtrudedSilhouettesAreQuadsThatFadeOut) {
    LookFrom(Vector3(0.2f, 0.2f, 10));
    // A width of 0.5 and a material give extruded quads instead of black lines: four vertices and
    // six indices per silhouette edge, so three edges make 12 and 18.
    tetra->drawSilhouetteEdges(gIdentityMatrix, 0.5f, material);
    DrawList* list = scene.getDrawList(RenderScene::ChooseDrawList(material));
    ASSERT_EQ(list->getNumEntries(), 1);
    RenderMesh* mesh = list->getEntryAt(0).mesh;
    ASSERT_EQ(mesh->getMeshType(), kRenderMeshTexture);
    EXPECT_EQ(mesh->getPrimitiveType(), kPrimitiveIndexedTriangles);
    ASSERT_EQ(mesh->getNumVertices(), 12);
    ASSERT_EQ(mesh->getNumIndices(), 18);
    // The first silhouette edge is edge 3, from vertex 1 (1, 0, 0) to vertex 2 (0, 1, 0).
    const TextureVertex* v = static_cast<TextureRenderMesh*>(mesh)->getVertices();
    EXPECT_EQ(v[0].x, 1.0f);
    EXPECT_EQ(v[0].color, 0xFF000000u);
    // Worked: vertex 1 (1, 0, 0) plus 0.5 times its normal (1, 0, 0) gives x = 1.5; the pushed-out
    // corner has colour 0 while the edge itself keeps opaque black, which makes the fade.
    EXPECT_EQ(v[1].x, 1.5f) << "pushed out along vertex 1's normal";
    EXPECT_EQ(v[1].color, 0u);
    EXPECT_EQ(v[1].u, 1.0f);
    EXPECT_EQ(v[2].y, 1.0f);
    EXPECT_EQ(v[2].v, 1.0f);
    // Likewise vertex 2 (0, 1, 0) plus 0.5 (0, 1, 0) gives y = 1.5; u marks the outer side and v
    // the far end of the edge.
    EXPECT_EQ(v[3].y, 1.5f);
    const u16* i = mesh->getIndices();
    // Each quad is made of two triangles, (inner start, outer start, inner end) and (outer start,
    // outer end, inner end), and the next quad repeats this four vertices further on.
    EXPECT_EQ(std::vector<u16>(i, i + 12), (std::vector<u16>{0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}));
}

TEST_F(EdgeMeshTest, ASingleFacingTriangle) {
    EdgeMesh* triangle = SingleTriangle();
    LookFrom(Vector3(0.2f, 0.2f, 10));
    FlexArray<int> facing;
    // From +z the eye lies on the normal's side of the z = 0 plane, so the one face faces it.
    triangle->getFacingList(&facing, gIdentityMatrix);
    ASSERT_EQ(facing.count, 1);
    EXPECT_EQ(u32(facing[0]), 0x80000000u);
    EdgeMesh::EdgeChainList chains;
    EXPECT_EQ(triangle->getSilhouetteChains(&chains, gIdentityMatrix), 0) << "borders of a facing face are no silhouette";
    EXPECT_TRUE(chains.empty());
    triangle->drawSilhouetteEdges(gIdentityMatrix, 1.0f, material);
    DrawList* list = scene.getDrawList(RenderScene::ChooseDrawList(material));
    ASSERT_EQ(list->getNumEntries(), 1);
    EXPECT_EQ(list->getEntryAt(0).mesh->getNumVertices(), 12) << "but every border is extruded: three quads";

    // Seen from behind, its three borders are one closed silhouette.
    LookFrom(Vector3(0.2f, 0.2f, -10));
    // From -z nothing faces the eye, and a border whose only face is turned away counts as a
    // silhouette edge; `chains` was still empty, so this one chain is all there is.
    EXPECT_EQ(triangle->getSilhouetteChains(&chains, gIdentityMatrix), 3);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_TRUE(chains[0].closed);
    EXPECT_EQ(chains[0].edges.size(), 3u);
    delete triangle;
}

TEST_F(EdgeMeshTest, CollapsingJoinsFollowingChainsAndLeavesTheJoinedOnesEmpty) {
    // Chains 0, 1 and 2 are linked into the ring 0 → 1 → 2 → 0; chain 3 is linked to nothing.
    EdgeMesh::EdgeChainList chains(4);
    chains[0].edges = {0};
    chains[0].next = 1;
    chains[1].edges = {1, 2};
    chains[1].previous = 0;
    chains[1].next = 2;
    chains[2].edges = {3};
    chains[2].previous = 1;
    chains[2].next = 0;
    chains[3].edges = {4};
    // Collapsing follows `next` from chain 0, appends each following chain's edges in order and
    // empties that chain; arriving back at chain 0 closes the result, whose previous and next then
    // point at itself.
    EdgeMesh::collapseChains(&chains);
    EXPECT_EQ(chains[0].edges, (std::vector<i32>{0, 1, 2, 3}));
    EXPECT_EQ(chains[0].next, 0);
    EXPECT_TRUE(chains[0].closed) << "its last joined chain led back to it";
    EXPECT_EQ(chains[0].previous, 0);
    for (int i : {1, 2}) {
        EXPECT_TRUE(chains[size_t(i)].edges.empty());
        EXPECT_EQ(chains[size_t(i)].previous, -1);
        EXPECT_EQ(chains[size_t(i)].next, -1);
        EXPECT_FALSE(chains[size_t(i)].closed);
    }
    EXPECT_EQ(chains[3].edges, (std::vector<i32>{4}));
    EXPECT_FALSE(chains[3].closed);
}

TEST_F(EdgeMeshTest, NothingHappensWithoutACurrentScene) {
    // With no current scene each call returns without output: no facing entries, no chains and
    // nothing drawn.
    gRenderScene = nullptr;
    FlexArray<int> facing;
    tetra->getFacingList(&facing, gIdentityMatrix);
    EXPECT_EQ(facing.count, 0);
    EdgeMesh::EdgeChainList chains;
    EXPECT_EQ(tetra->getSilhouetteChains(&chains, gIdentityMatrix), 0);
    tetra->drawSilhouetteEdges(gIdentityMatrix, 1.0f, material);
    tetra->drawSilhouetteEdges(gIdentityMatrix);
}
