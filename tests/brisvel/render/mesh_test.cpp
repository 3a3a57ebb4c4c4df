// Per-frame memory, meshes and the mesh flush (draw calls and statistics).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "RenderTestUtil.h"
#include "TestSupport.h"
#include "brisvel/render/RenderMemoryManager.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/dx9/VertexBufferDX9.h"

using namespace brisvel;
using rendertest::RecordingFixture;

namespace {

// Runs each test between Kernel_Begin with a default KernelConfig and Kernel_End, so kernel state
// does not carry from one test to the next.
class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override { Kernel_Begin(KernelConfig()); }
    void TearDown() override { Kernel_End(); }
};

// Adds a standard shader, with its first variant set on the device, and points gRenderStats at the
// fixture's stats so that every flush counts into them. TearDown undoes these in reverse order:
// the stats pointer goes first, then the device's resources, then the shader.
class MeshTest : public RecordingFixture {
protected:
    void SetUp() override {
        RecordingFixture::SetUp();
        shader = rendertest::MakeStandardShader();
        device->setShader(shader->getVariantAt(0));
        gRenderStats = &stats;
    }
    void TearDown() override {
        gRenderStats = nullptr;
        device->clearResources();
        shader->release();
        RecordingFixture::TearDown();
    }
    // Keeps only the recorded calls whose text begins with "Draw". compare() on a shorter string
    // compares all of it, so short call names simply fail the test and are skipped.
    std::vector<std::string> draws() {
        std::vector<std::string> out;
        for (const std::string& c : calls())
            if (c.compare(0, 4, "Draw") == 0) out.push_back(c);
        return out;
    }
    // Made in SetUp and released in TearDown.
    ShaderResource* shader = nullptr;
};

}  // namespace

TEST_F(MemoryTest, PoolsAlignFillAndCycle) {
    // Four pools of 64 bytes. Each allocation starts on its alignment: the first 10 bytes end at
    // 10, so the second starts at 12 and ends at 22, the third starts at 24, and 24 + 40 reaches
    // 64 exactly.
    RenderMemoryManager m(64, 4);
    u8* base = static_cast<u8*>(m.frameAlloc(10, 4));
    EXPECT_EQ(m.frameAlloc(10, 4), base + 12);
    EXPECT_EQ(m.frameAlloc(40, 4), base + 24) << "exactly fills the pool";
    std::string message;
    // With the pool full, one more byte panics instead of returning null; CatchPanic catches it
    // and hands back the message.
    EXPECT_TRUE(testsupport::CatchPanic([&] { m.frameAlloc(1, 1); }, &message));
    EXPECT_NE(message.find("MemPool: out of space!"), std::string::npos);

    std::vector<int> order;
    // Each endFrame moves to the next pool and wraps after the last, so four frames lead back to
    // pool 0.
    for (int i = 0; i < 4; ++i) {
        order.push_back(m.getCurrentPool());
        m.endFrame();
    }
    order.push_back(m.getCurrentPool());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 0}));
    // beginFrame rewinds the current pool, so the next allocation lands on its first byte again.
    m.beginFrame();
    EXPECT_EQ(m.frameAlloc(4, 4), base + 0) << "the pool starts again when its frame begins";

    // a comes from pool 0 and b from pool 1. isValid accepts both although only pool 1 is current,
    // so it checks every pool. It rejects a stack address.
    RenderMemoryManager two(16, 2);
    void* a = two.frameAlloc(4, 4);
    two.endFrame();
    void* b = two.frameAlloc(4, 4);
    int onHeap = 0;
    EXPECT_TRUE(two.isValid(a));
    EXPECT_TRUE(two.isValid(b));
    EXPECT_FALSE(two.isValid(&onHeap));
    // With zero pools, frameAlloc returns null instead of panicking.
    RenderMemoryManager none(16, 0);
    EXPECT_EQ(none.frameAlloc(4, 4), nullptr);
}

TEST_F(MeshTest, DisposableMeshesLiveInFrameMemoryOrOnTheHeap) {
    // Without a memory manager, a disposable mesh is a heap object of allocation type 0. It holds
    // a reference on gFlatVertexFormat, and release gives that reference back.
    FlatRenderMesh* heap = FlatRenderMesh::CreateDisposable(4, 6, kPrimitiveIndexedTriangles);
    EXPECT_EQ(heap->getAllocationType(), 0) << "no memory manager: a heap mesh";
    int references = gFlatVertexFormat->getReferenceCount();
    heap->release();
    EXPECT_EQ(gFlatVertexFormat->getReferenceCount(), references - 1);

    // Once the manager is installed, the mesh object and its vertex and index arrays are all
    // placed inside its pools, as allocation type 1.
    RenderMemoryManager* memory = RenderMemoryManager::CreateBasic(4096, 2);
    Render_SetMemoryManager(memory);
    TextureRenderMesh* mesh = TextureRenderMesh::CreateDisposable(8, 12, kPrimitiveIndexedTriangles);
    EXPECT_EQ(mesh->getAllocationType(), 1);
    EXPECT_TRUE(memory->isValid(mesh));
    EXPECT_TRUE(memory->isValid(mesh->getVertices()));
    EXPECT_TRUE(memory->isValid(mesh->getIndices()));
    const u16 tri[3] = {0, 1, 2};
    // The last argument is added to every index: {0, 1, 2} is stored as {4, 5, 6}.
    mesh->addIndices(tri, 3, 4);
    EXPECT_EQ(std::vector<u16>(mesh->getIndices(), mesh->getIndices() + 3), (std::vector<u16>{4, 5, 6}));
    const u16 many[12] = {};
    // Three indices are already in place and the maximum is 12, so only 9 of these 12 fit. The
    // count stops at the maximum.
    mesh->addIndices(many, 12);
    EXPECT_EQ(mesh->getNumIndices(), 12) << "what does not fit is dropped, not written past the array";
    // clear only resets the count; the capacity stays.
    mesh->clear();
    EXPECT_EQ(mesh->getNumIndices(), 0);
    EXPECT_EQ(mesh->getMaxIndices(), 12);
    mesh->release();
    // Detached before the delete, so no later mesh is created from freed pools.
    Render_SetMemoryManager(nullptr);
    delete memory;
}

TEST_F(MeshTest, DeletingTheManagerEndsTheMeshesStillAliveInEveryPool) {
    // A mesh still referenced in each of three pools: each is destroyed in
    // place, before any pool's memory goes (its destructor looks its pool up).
    RenderMemoryManager* memory = RenderMemoryManager::CreateBasic(4096, 3);
    Render_SetMemoryManager(memory);
    int references = gFlatVertexFormat->getReferenceCount();
    // One frame per pool; each frame leaves one unreleased mesh in its pool, so the declaration
    // gains three references.
    for (int frame = 0; frame < 3; ++frame) {
        memory->beginFrame();
        ASSERT_NE(FlatRenderMesh::CreateDisposable(4, 6, kPrimitiveIndexedTriangles), nullptr);
        memory->endFrame();
    }
    EXPECT_EQ(gFlatVertexFormat->getReferenceCount(), references + 3);
    // Detached first so that nothing allocates from the manager while it is deleted.
    Render_SetMemoryManager(nullptr);
    delete memory;
    EXPECT_EQ(gFlatVertexFormat->getReferenceCount(), references) << "every mesh gave its declaration back";
}

TEST_F(MeshTest, FaceRecordsKeepIndicesInMemoryOrInABuffer) {
    const f32 vertices[12] = {};
    // 12 floats make 3 vertices of the 16-byte flat format.
    VertexBuffer* vb = VertexBuffer::CreateFromMemory(vertices, 3, gFlatVertexFormat, 0);
    // Mimics a loaded record: a FaceData header followed by its index and face-normal arrays. The
    // offsets are counted from the start of the struct, which is passed as the base.
    struct File {
        FaceData face;
        u16 indices[3];
        f32 normals[3];
    } file;
    // Zeroing leaves flags at 0 and every field not set below at zero.
    std::memset(&file, 0, sizeof file);
    file.face.indicesOffset = offsetof(File, indices);
    file.face.numIndices = 3;
    file.face.faceNormalsOffset = offsetof(File, normals);
    file.face.numFaces = 1;
    file.face.indexDataType = kDataTypeIndex16;
    file.face.primitiveType = kPrimitiveIndexedTriangles;
    file.indices[2] = 2;
    file.normals[2] = 1.0f;
    const u8* base = reinterpret_cast<const u8*>(&file);

    // With flags 0, the indices go into an index buffer and the face normals are read from the
    // record; normals[2] = 1 becomes component 2 of face normal 0.
    CustomRenderMesh* buffered = CustomRenderMesh::CreatePersistentFromData(vb, &file.face, base);
    EXPECT_NE(buffered->getIndexBuffer(), nullptr);
    EXPECT_EQ(buffered->getNumFaceNormals(), 1);
    EXPECT_FLOAT_EQ(buffered->getFaceNormals()[0][2], 1.0f);
    buffered->release();

    // Flag bit 1 keeps the indices in memory instead: there is no index buffer, the three indices
    // are read straight from the record, and the vertex count comes from vb.
    file.face.flags = 1;
    CustomRenderMesh* inMemory = CustomRenderMesh::CreatePersistentFromData(vb, &file.face, base);
    EXPECT_EQ(inMemory->getIndexBuffer(), nullptr);
    ASSERT_EQ(inMemory->getNumIndices(), 3);
    EXPECT_EQ(inMemory->getIndices()[2], 2);
    EXPECT_EQ(inMemory->getNumVertices(), 3);
    inMemory->release();
    vb->release();
}

TEST_F(MeshTest, ClientMeshesDrawByThePrimitiveTable) {
    struct Case {
        RenderPrimitiveType type;
        int vertices;
        int indices;
        const char* draw;
        u32 triangles;
    };
    // Worked cases: 7 vertices in a triangle list make 2 primitives, and the leftover vertex is
    // ignored. 12 indices make 4 triangles; 5 line-strip vertices make 4 lines but 0 triangles; 5
    // line-list vertices make 2 lines; a 5-vertex fan makes 3 triangles; a 6-vertex strip makes 4.
    // Types 7 and 9 and an empty strip draw 0 primitives, yet each still costs a draw call.
    const Case cases[] = {
        {1, 7, 0, "DrawPrimitiveUP(TRIANGLELIST, prims 2, stride 16)", 2},
        {2, 6, 12, "DrawIndexedPrimitiveUP(TRIANGLELIST, min 0, vertices 6, prims 4, INDEX16, stride 16)", 4},
        {3, 5, 0, "DrawPrimitiveUP(LINESTRIP, prims 4, stride 16)", 0},
        {4, 5, 0, "DrawPrimitiveUP(LINELIST, prims 2, stride 16)", 0},
        {5, 5, 0, "DrawPrimitiveUP(TRIANGLEFAN, prims 3, stride 16)", 3},
        {6, 6, 0, "DrawPrimitiveUP(TRIANGLESTRIP, prims 4, stride 16)", 4},
        {7, 6, 3, "DrawIndexedPrimitiveUP(TRIANGLELIST, min 0, vertices 6, prims 0, INDEX16, stride 16)", 0},
        {9, 6, 0, "DrawPrimitiveUP(TRIANGLELIST, prims 0, stride 16)", 0},
        {3, 0, 0, "DrawPrimitiveUP(LINESTRIP, prims 0, stride 16)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        // Capacity only; the counts are set directly because the arrays are filled by memset
        // rather than through addVertices or addIndices.
        FlatRenderMesh* mesh = FlatRenderMesh::CreatePersistent(c.vertices, c.indices, c.type);
        mesh->numVertices = c.vertices;
        mesh->numIndices = c.indices;
        std::memset(mesh->getVertices(), 0, sizeof(FlatVertex) * size_t(c.vertices));
        if (c.indices) std::memset(mesh->getIndices(), 0, sizeof(u16) * size_t(c.indices));
        // Reset for each case, so the checks see the one flush alone.
        stats = RenderStats();
        mark();
        mesh->flush();
        EXPECT_EQ(draws(), std::vector<std::string>{c.draw});
        EXPECT_EQ(stats.drawCalls, 1u);
        EXPECT_EQ(stats.triangles, c.triangles);
        EXPECT_EQ(stats.vertices, u32(c.vertices));
        mesh->release();
    }
}

TEST_F(MeshTest, TextureMeshSetsItsSourcesAndScales) {
    TextureRenderMesh* mesh = TextureRenderMesh::CreatePersistent(6, 12, kPrimitiveIndexedTriangles);
    mesh->numVertices = 6;
    mesh->numIndices = 12;
    std::memset(mesh->getVertices(), 0, sizeof(TextureVertex) * 6);
    // 24 bytes are the 12 u16 indices.
    std::memset(mesh->getIndices(), 0, 24);
    // Set to 3 beforehand to show that the flush resets the scale to 1.
    device->setTexCoordScale(0, 3.0f);
    mark();
    mesh->flush();
    EXPECT_EQ(draws(), std::vector<std::string>{
                           "DrawIndexedPrimitiveUP(TRIANGLELIST, min 0, vertices 6, prims 4, INDEX16, stride 24)"});
    EXPECT_EQ(device->getCurrentVertexFormat(), gTextureVertexFormat);
    EXPECT_EQ(device->vertexData, mesh->getVertices());
    // 6 vertices of the 24-byte texture format: 144 bytes.
    EXPECT_EQ(device->vertexDataCount, 6 * 24);
    EXPECT_FLOAT_EQ(device->texCoordScale, 1.0f);
    EXPECT_EQ(stats.triangles, 4u);
    EXPECT_EQ(stats.vertices, 6u);
    mesh->release();
}

TEST_F(MeshTest, CustomMeshesDrawIndexedOnlyWithIndices) {
    const f32 vertices[6 * 4] = {};
    VertexBuffer* vb = VertexBuffer::CreateFromMemory(vertices, 6, gFlatVertexFormat, 0);
    const u16 indices[6] = {0, 1, 2, 3, 4, 5};
    IndexBuffer* ib = IndexBuffer::CreateFromMemory(indices, 6, kDataTypeIndex16, 0);

    // With an index buffer, the mesh draws indexed: its 6 indices make 2 triangles, and the
    // buffer's device buffer is bound.
    CustomRenderMesh* indexed = CustomRenderMesh::CreatePersistent(vb, ib, kPrimitiveIndexedTriangles);
    mark();
    indexed->flush();
    EXPECT_EQ(draws(),
              std::vector<std::string>{"DrawIndexedPrimitive(TRIANGLELIST, base 0, min 0, vertices 6, start 0, prims 2)"});
    EXPECT_EQ(recorder->indexBuffer, static_cast<IndexBufferDX9*>(ib)->getDeviceBuffer());

    // Without an index buffer, the 6 vertices draw as a fan of 4 triangles.
    CustomRenderMesh* fan = CustomRenderMesh::CreatePersistent(vb, 0, kPrimitiveTriangleFan);
    mark();
    fan->flush();
    EXPECT_EQ(draws(), std::vector<std::string>{"DrawPrimitive(TRIANGLEFAN, start 0, prims 4)"});
    // Stats are not reset between the two flushes, so they add up: 2 calls and 2 + 4 triangles.
    EXPECT_EQ(stats.drawCalls, 2u);
    EXPECT_EQ(stats.triangles, 2u + 4u);
    indexed->release();
    fan->release();
    ib->release();
    vb->release();
}

TEST_F(MeshTest, NormalMeshesTransformPositionsAndNormals) {
    NormalRenderMesh* mesh = NormalRenderMesh::CreatePersistent(2, 0, kPrimitiveLines);
    TransformMatrix m;
    m.m[0] = 0;  // a quarter turn about z: x -> y
    m.m[1] = 1;
    m.m[4] = -1;
    m.m[5] = 0;
    m.m[12] = 10;
    const NormalVertex v[1] = {{1, 0, 0, 1, 0, 0, 0.5f, 0.25f}};
    // Traced: position (1, 0, 0) gives x = m[0]·1 + m[12] = 0 + 10 and y = m[1]·1 = 1. The normal
    // turns the same way but without the translation, to (0, 1, 0). u and v are copied unchanged.
    mesh->addVertices(v, 1, m);
    const NormalVertex& out = mesh->getVertices()[0];
    EXPECT_FLOAT_EQ(out.x, 10.0f);
    EXPECT_FLOAT_EQ(out.y, 1.0f);
    EXPECT_FLOAT_EQ(out.nx, 0.0f);
    EXPECT_FLOAT_EQ(out.ny, 1.0f);
    EXPECT_FLOAT_EQ(out.u, 0.5f);
    EXPECT_EQ(mesh->getNumVertices(), 1);
    mesh->release();
}
