// Skinning on the CPU: the rigid copy of the test model's skinned mesh.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ModelTestUtil.h"
#include "brisvel/model/DeskinnedMesh.h"
#include "brisvel/render/RenderMesh.h"

using namespace brisvel;
using namespace modeltest;

namespace {

// Each test starts from the test model loaded without a material and from three joint matrices:
// joint 0 left as constructed, which the first test treats as the identity, joint 1 moved by (0,
// 2, 0) and joint 2 by (0, 4, 0).
class Deskin : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        model = Load(BuildTestModel().bytes);
        ASSERT_TRUE(model->isLoaded());
        // Section 0's one mesh is the skinned one, whose vertices carry four blend indices and
        // four weights each.
        skinned = model->getSection(0).meshes[0].renderMesh;
        // With these, vertex 1 at (1, 0, 0), on joints 1 and 2 at weight 0.5 each, blends to (1,
        // 0, 0) + 0.5 (0, 2, 0) + 0.5 (0, 4, 0) = (1, 3, 0).
        joints[1].setTranslation(Vector3(0, 2, 0));
        joints[2].setTranslation(Vector3(0, 4, 0));
    }
    void TearDown() override {
        model->release();
        ModelFixture::TearDown();
    }

    // The position and normal of vertex i of a rigid copy.
    static void VertexOf(RenderMesh* mesh, int i, Vector3* position, Vector3* normal) {
        VertexBuffer* vb = static_cast<CustomRenderMesh*>(mesh)->getVertexBuffer();
        const VertexDeclaration* d = vb->getDeclaration();
        // Stride and component offsets come from the buffer's own declaration, so this reads any
        // copy whatever its layout.
        const u8* bytes = static_cast<const u8*>(vb->lock(kAccessRead));
        const u8* v = bytes + i * d->getStride();
        f32 p[3], n[3];
        std::memcpy(p, v + d->getComponent(kVertexPosition)->offset, sizeof p);
        std::memcpy(n, v + d->getComponent(kVertexNormal)->offset, sizeof n);
        // The buffer is unlocked only after both values have been copied out of it.
        vb->unlock();
        *position = Vector3(p[0], p[1], p[2]);
        *normal = Vector3(n[0], n[1], n[2]);
    }

    ModelResource* model = nullptr;
    RenderMesh* skinned = nullptr;
    TransformMatrix joints[3];
};

}  // namespace

TEST_F(Deskin, PositionsAndNormalsAreBlendedAndTheBlendComponentsGo) {
    // Only three joints are passed, so vertex 2's blend index 9 has no matrix to use.
    RenderMesh* rigid = Render_CreateDeskinnedMesh(skinned, joints, 3);
    ASSERT_NE(rigid, nullptr);
    VertexBuffer* vb = static_cast<CustomRenderMesh*>(rigid)->getVertexBuffer();
    ASSERT_EQ(vb->getNumVertices(), 4);
    const VertexDeclaration* d = vb->getDeclaration();
    // The blend indices and weights are dropped, leaving a float position at offset 0 and a float
    // normal at offset 12.
    ASSERT_EQ(d->getNumComponents(), 2);
    EXPECT_EQ(*d->getComponentAt(0), (VertexComponent{kVertexPosition, kDataTypeFloat, 3, 0}));
    EXPECT_EQ(*d->getComponentAt(1), (VertexComponent{kVertexNormal, kDataTypeFloat, 3, 12}));
    EXPECT_FALSE(vb->hasIndices());
    EXPECT_EQ(rigid->getIndexBuffer(), skinned->getIndexBuffer()) << "the index data is shared";
    EXPECT_EQ(rigid->getPrimitiveType(), skinned->getPrimitiveType());

    Vector3 p, n;
    VertexOf(rigid, 0, &p, &n);
    EXPECT_EQ(p, Vector3(0, 0, 0)) << "one influence of weight 1 on the identity keeps the vertex";
    EXPECT_EQ(n, Vector3(0, 0, 1));
    VertexOf(rigid, 1, &p, &n);
    EXPECT_EQ(p, Vector3(1, 3, 0)) << "halfway between (0, 2, 0) and (0, 4, 0)";
    EXPECT_EQ(n, Vector3(0, 1, 0)) << "translations leave normals alone";
    VertexOf(rigid, 2, &p, &n);
    EXPECT_EQ(p, Vector3(0, 0, 0)) << "its only joint (9) is past the three given: left out";
    VertexOf(rigid, 3, &p, &n);
    EXPECT_EQ(p, Vector3(0, 0, 0)) << "no weight: zero position and normal";
    EXPECT_EQ(n, Vector3(0, 0, 0));
    rigid->release();
}

TEST_F(Deskin, OtherComponentsAreCopiedAndMeshesWithoutBuffersAreRefused) {
    // The rigid mesh of section 1 (position, normal, uv) copies through unchanged under the identity.
    RenderMesh* plain = model->getSection(1).meshes[0].renderMesh;
    // Without blend indices no vertex has an influence, so positions come out zero while the uv
    // component is kept as it stands.
    RenderMesh* copy = Render_CreateDeskinnedMesh(plain, joints, 1);
    ASSERT_NE(copy, nullptr);
    VertexBuffer* vb = static_cast<CustomRenderMesh*>(copy)->getVertexBuffer();
    EXPECT_EQ(vb->getVertexType(), kVertexTypeNormal);
    Vector3 p, n;
    VertexOf(copy, 2, &p, &n);
    EXPECT_EQ(p, Vector3(0, 0, 0)) << "no blend indices: no influences";
    const u8* bytes = static_cast<const u8*>(vb->lock(kAccessRead));
    f32 uv[2];
    // Vertex 2 starts at 2 × 32 bytes and its uv lies at offset 24 within it, where the file put
    // (0, 1).
    std::memcpy(uv, bytes + 2 * 32 + 24, sizeof uv);
    vb->unlock();
    EXPECT_EQ(uv[0], 0.0f);
    EXPECT_EQ(uv[1], 1.0f);
    copy->release();

    // A flat mesh has no vertex buffer to read, so it is refused, as a null mesh is.
    FlatRenderMesh* flat = FlatRenderMesh::CreatePersistent(3, 0, kPrimitiveTriangles);
    EXPECT_EQ(Render_CreateDeskinnedMesh(flat, joints, 3), nullptr);
    flat->release();
    EXPECT_EQ(Render_CreateDeskinnedMesh(nullptr, joints, 3), nullptr);
}
