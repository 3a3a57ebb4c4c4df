// Render scenes and draw lists: list choice, drawing order and sort keys, masks,
// transforms, locked shaders, lights and frame memory that outlives a scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderTestUtil.h"
#include "TestSupport.h"
#include "brisvel/render/DrawList.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/RenderLight.h"
#include "brisvel/render/RenderMemoryManager.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"

using namespace brisvel;
using rendertest::RecordingFixture;

namespace {

// Every test gets its own fixture, so each starts with an empty scene. The scene uses an
// orthographic projection over 1920 by 1080 with depth 0 to 100, a standard shader (also installed
// as gTextureShader) and a small frame-memory manager. TearDown undoes all of this in reverse.
class SceneTest : public RecordingFixture {
protected:
    void SetUp() override {
        RecordingFixture::SetUp();
        shader = rendertest::MakeStandardShader(0);
        gTextureShader = shader;
        // The second argument gives two pools. The frame-memory test depends on this: after two
        // further frames the ring is back on the first pool.
        memory = RenderMemoryManager::CreateBasic(64 * 1024, 2);
        Render_SetMemoryManager(memory);
        gRenderStats = &stats;
        ProjectionMatrix p;
        // The depth range 0..100 is what the sort keys are scaled by. For example, z 90 becomes
        // 0.9 of the 24-bit maximum.
        p.setOrthographic(0, 1920, 0, 1080, 0, 100);
        scene.setProjection(p);
    }
    void TearDown() override {
        // This runs first so that list entries drop their mesh and material references while the
        // device, the memory manager and the shader still exist.
        scene.beginScene(gIdentityMatrix);  // empties the lists
        gRenderScene = nullptr;
        gRenderStats = nullptr;
        // The device holds programs and declarations from the draws. It must let them go before
        // the shader's last reference is released below.
        device->clearResources();
        // The manager is unregistered before it is deleted, so nothing reaches a freed manager.
        Render_SetMemoryManager(nullptr);
        delete memory;
        gTextureShader = nullptr;
        shader->release();
        RecordingFixture::TearDown();
    }

    // The alpha threshold is 128 for every material made here. The caller owns the returned
    // reference and must release it.
    Material* material(FragmentBlendMode blend, AlphaTestMode alpha = 0, ShaderResource* s = nullptr) {
        Material* m = Material::CreateEmpty(s ? s : shader, blend);
        m->setAlphaTest(alpha, 128);
        return m;
    }

    // A persistent flat triangle list of n vertices.
    FlatRenderMesh* mesh(int n) {
        // Persistent memory outlives the frame, so these meshes can be listed across scenes.
        // numVertices is set only after every vertex is written.
        FlatRenderMesh* m = FlatRenderMesh::CreatePersistent(n, 0, kPrimitiveTriangles);
        for (int i = 0; i < n; ++i) m->getVertices()[i] = FlatVertex{f32(i), 0, 0, 0xFFFFFFFF};
        m->numVertices = n;
        return m;
    }

    // The number of vertices of each draw, in order.
    std::vector<int> drawnVertexCounts() {
        std::vector<int> out;
        for (const std::string& c : calls("DrawPrimitiveUP")) {
            int prims = std::stoi(c.substr(c.find("prims ") + 6));
            out.push_back(prims * 3);
        }
        return out;
    }

    ShaderResource* shader = nullptr;
    RenderMemoryManager* memory = nullptr;
    RenderScene scene;
};

}  // namespace

TEST_F(SceneTest, MaterialsChooseTheirList) {
    struct Case {
        FragmentBlendMode blend;
        AlphaTestMode alpha;
        DrawListIndex list;
    };
    // Each row is blend, alpha test and expected list. Alpha testing moves blend 0 from list 0 to
    // list 1, and blend 1 with alpha test 3 lands in list 1 instead of 2.
    const Case cases[] = {{0, 0, 0}, {0, 1, 1}, {5, 0, 1}, {1, 0, 2}, {1, 3, 1}, {6, 0, 2}, {3, 0, 2}};
    for (const Case& c : cases) {
        Material* m = material(c.blend, c.alpha);
        EXPECT_EQ(RenderScene::ChooseDrawList(m), c.list) << "blend " << c.blend << " alpha " << c.alpha;
        m->release();
    }
}

TEST_F(SceneTest, ListsDrawOpaqueThenAlphaTestedThenBlendedInSubmissionOrder) {
    Material* opaque = material(0);
    Material* tested = material(0, 1);
    Material* blended = material(1);
    scene.beginScene(gIdentityMatrix);
    // beginScene makes this scene the global current scene, and endScene clears it again.
    EXPECT_EQ(gRenderScene, &scene);
    FlatRenderMesh* b1 = mesh(9);
    FlatRenderMesh* b2 = mesh(12);
    FlatRenderMesh* t = mesh(6);
    FlatRenderMesh* o = mesh(3);
    // Submission order is blended, tested, blended, opaque. The expected draws 3, 6, 9, 12 show
    // that lists go 0, 1, 2 and that blended entries keep their submission order.
    scene.drawMesh(b1, blended);
    scene.drawMesh(t, tested);
    scene.drawMesh(b2, blended);
    scene.drawMesh(o, opaque);
    mark();
    scene.endScene();
    EXPECT_EQ(gRenderScene, nullptr);
    EXPECT_EQ(drawnVertexCounts(), (std::vector<int>{3, 6, 9, 12}));
    EXPECT_EQ(stats.scenesDrawn, 1u);
    for (FlatRenderMesh* m : {b1, b2, t, o}) m->release();
    for (Material* m : {opaque, tested, blended}) m->release();
}

TEST_F(SceneTest, DisposableMeshesAreQueuedWhenHandedBackWithVertices) {
    Material* m = material(1);
    scene.beginScene(gIdentityMatrix);
    FlatRenderMesh* empty = scene.getFlatMesh(m, 4, 6, kPrimitiveIndexedTriangles);
    // The scene mesh holds a material reference of its own.
    EXPECT_EQ(m->getReferenceCount(), 2);
    // No vertices were written, so nothing is queued and the mesh is dropped.
    scene.releaseMesh(empty);
    EXPECT_EQ(m->getReferenceCount(), 1) << "an empty mesh is dropped with its material reference";
    EXPECT_EQ(scene.getDrawList(2)->getNumEntries(), 0);

    FlatRenderMesh* quad = scene.getFlatMesh(m, 4, 6, kPrimitiveIndexedTriangles);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->getAllocationType(), 1);
    // i & 1 and i >> 1 place the four vertices on the corners of a unit square. For example, i = 3
    // gives (1, 1). The two triangles below share the edge from vertex 1 to vertex 2.
    for (int i = 0; i < 4; ++i) quad->getVertices()[i] = FlatVertex{f32(i & 1), f32(i >> 1), 0, 0xFF00FF00};
    const u16 indices[6] = {0, 1, 2, 1, 3, 2};
    quad->addIndices(indices, 6);
    quad->numVertices = 4;
    scene.releaseMesh(quad);
    EXPECT_EQ(scene.getDrawList(2)->getNumEntries(), 1);
    // A queued entry keeps the material alive after the mesh is handed back.
    EXPECT_EQ(m->getReferenceCount(), 2) << "held by the list entry";
    mark();
    scene.endScene();
    EXPECT_EQ(calls("DrawIndexedPrimitiveUP").size(), 1u);
    // Clearing the list at the next beginScene is what gives the entry's reference back.
    scene.beginScene(gIdentityMatrix);
    EXPECT_EQ(m->getReferenceCount(), 1);
    m->release();
}

// The material on the "near" mesh uses a shader made with 10. The expected order puts the other
// material's mesh first despite its greater depth, because the shader key sits in the high byte
// above the depth bits.
TEST_F(SceneTest, ShaderSortDrawsTheLowerKeyFirstWhateverTheDepth) {
    ShaderResource* high = rendertest::MakeStandardShader(10);
    Material* a = material(0, 0, high);
    Material* b = material(0);
    scene.beginScene(gIdentityMatrix);
    FlatRenderMesh* near = mesh(3);
    FlatRenderMesh* far = mesh(6);
    const Vector3 z10(0, 0, 10), z90(0, 0, 90);
    scene.drawLocalMesh(near, a, gIdentityMatrix, &z10);
    scene.drawLocalMesh(far, b, gIdentityMatrix, &z90);
    mark();
    scene.endScene();
    EXPECT_EQ(drawnVertexCounts(), (std::vector<int>{6, 3})) << "key 1 before key 11";
    const DrawList* list = scene.getDrawList(0);
    // The list is sorted in place, so entry 0 after the draw is the far mesh. Its key's high byte
    // is 1, and its low 24 bits are z 90 out of 100.
    EXPECT_EQ(list->getEntryAt(0).sortKey >> 24, 1u);
    EXPECT_EQ(list->getEntryAt(0).sortKey & 0xFFFFFF, u32(0.9 * 16777215.0));
    // The list is cleared before the meshes and materials are released, so no entry points at a
    // freed object.
    scene.beginScene(gIdentityMatrix);
    near->release();
    far->release();
    a->release();
    b->release();
    high->release();
}

TEST_F(SceneTest, BackToFrontDrawsTheFartherFirstAndDepthIsClamped) {
    Material* m = material(0, 1);
    scene.beginScene(gIdentityMatrix);
    FlatRenderMesh* near = mesh(3);
    FlatRenderMesh* far = mesh(6);
    const Vector3 z20(0, 0, 20), z70(0, 0, 70);
    scene.drawLocalMesh(near, m, gIdentityMatrix, &z20);
    scene.drawLocalMesh(far, m, gIdentityMatrix, &z70);
    mark();
    scene.endScene();
    // The farther mesh (6 vertices) draws before the nearer one.
    EXPECT_EQ(drawnVertexCounts(), (std::vector<int>{6, 3}));

    DrawList* list = scene.getDrawList(0);
    // endScene left the global scene null. It is set only around these direct getSortKey calls and
    // reset afterwards.
    gRenderScene = &scene;
    // Depth is clamped to 0..0xFFFFFF instead of wrapping, both past 100 and below 0.
    EXPECT_EQ(list->getSortKey(nullptr, Vector3(0, 0, 500)) & 0xFFFFFF, 0xFFFFFFu) << "beyond the far plane";
    EXPECT_EQ(list->getSortKey(nullptr, Vector3(0, 0, -5)) & 0xFFFFFF, 0u) << "before the near plane";
    // In mode 0 the key is 0 whatever the depth. Mode 1 is restored afterwards so the list is left
    // as the scene set it.
    list->setSortMode(0);
    EXPECT_EQ(list->getSortKey(nullptr, Vector3(0, 0, 50)), 0u);
    list->setSortMode(1);
    gRenderScene = nullptr;
    scene.beginScene(gIdentityMatrix);
    near->release();
    far->release();
    m->release();
}

TEST_F(SceneTest, EntriesOutsideTheSceneMaskAreSkippedButKept) {
    Material* hidden = material(1);
    hidden->setSceneMask(4);
    Material* shown = material(1);
    // The hidden material's mask 4 fails this scene mask, while the shown material keeps its
    // default mask.
    scene.setSceneMask(2, 3);
    scene.beginScene(gIdentityMatrix);
    FlatRenderMesh* a = mesh(3);
    FlatRenderMesh* b = mesh(6);
    scene.drawMesh(a, hidden);
    scene.drawMesh(b, shown);
    mark();
    scene.endScene();
    EXPECT_EQ(drawnVertexCounts(), std::vector<int>{6});
    // A skipped entry still holds its mesh reference; only clearing the list releases it.
    EXPECT_EQ(a->getReferenceCount(), 2) << "kept until the list is cleared";
    scene.beginScene(gIdentityMatrix);
    EXPECT_EQ(a->getReferenceCount(), 1);
    a->release();
    b->release();
    hidden->release();
    shown->release();
}

TEST_F(SceneTest, LocalTransformsAreSentOnlyWhenTheEntryChangesThem) {
    Material* m = material(1);
    scene.beginScene(gIdentityMatrix);
    FlatRenderMesh* a = mesh(3);
    TransformMatrix moved;
    moved.m[12] = 5;
    scene.drawMesh(a, m);
    // The two plain entries use the same identity transform back to back, and the third brings a
    // translation of 5 in m[12].
    scene.drawMesh(a, m);
    scene.drawLocalMesh(a, m, moved, nullptr);
    mark();
    scene.endScene();
    EXPECT_EQ(calls("DrawPrimitiveUP").size(), 3u);
    // The program may be either of two ids, so both are counted. Two sends for three entries show
    // that an unchanged local matrix is not re-sent.
    EXPECT_EQ(calls("SetMatrixArray(Program#1, sLocalMatrixList").size() +
                  calls("SetMatrixArray(Program#2, sLocalMatrixList").size(),
              2u)
        << "the two plain entries share the identity";
    // The last transform sent is the translated one.
    EXPECT_FLOAT_EQ(device->localTransforms[0].m[12], 5.0f);
    scene.beginScene(gIdentityMatrix);
    a->release();
    m->release();
}

TEST_F(SceneTest, EntriesAddedAfterADrawAreResolvedToo) {
    Material* m = material(1);
    scene.beginScene(gIdentityMatrix);
    FlatRenderMesh* a = mesh(3);
    FlatRenderMesh* b = mesh(6);
    scene.drawMesh(a, m);
    // The first redraw resolves the binding of the only entry so far.
    scene.redrawScene();
    scene.drawMesh(b, m);
    // Only calls from the second redraw are checked. That redraw draws both entries, including the
    // one added after the first redraw.
    mark();
    scene.redrawScene();
    EXPECT_EQ(drawnVertexCounts(), (std::vector<int>{3, 6}));
    // The late entry got a shader binding during the second redraw.
    EXPECT_NE(scene.getDrawList(2)->getEntryAt(1).binding, nullptr);
    scene.endScene();
    scene.beginScene(gIdentityMatrix);
    a->release();
    b->release();
    m->release();
}

TEST_F(SceneTest, ALockedShaderReplacesEveryMaterialsShader) {
    ShaderResource* other = rendertest::MakeStandardShader(4);
    ShaderResource* third = rendertest::MakeStandardShader(8);
    scene.lockShader(other);
    // A second lock replaces the first and releases the first shader's reference. The lock itself
    // holds one reference on the current shader.
    scene.lockShader(third);
    EXPECT_EQ(other->getReferenceCount(), 1) << "the first lock's reference is given back";
    EXPECT_EQ(third->getReferenceCount(), 2);
    Material* m = material(1);
    scene.beginScene(gIdentityMatrix);
    FlatRenderMesh* a = mesh(3);
    scene.drawMesh(a, m);
    scene.endScene();
    // While locked, entries bind a variant of the locked shader, not the material's shader.
    EXPECT_EQ(scene.getDrawList(2)->getEntryAt(0).binding->getVariant()->getShader(), third);
    EXPECT_EQ(scene.getDrawList(2)->getLockedShader(), third);
    scene.unlockShader();
    EXPECT_EQ(scene.getLockedShader(), nullptr);
    // After unlocking, a redraw rebinds the entries to the material's own shader, and the list
    // forgets the lock.
    scene.redrawScene();
    EXPECT_EQ(scene.getDrawList(2)->getEntryAt(0).binding->getVariant()->getShader(), shader);
    EXPECT_EQ(scene.getDrawList(2)->getLockedShader(), nullptr);
    scene.beginScene(gIdentityMatrix);
    // The device releases programs of all three shaders before their references are dropped.
    device->clearResources();
    a->release();
    m->release();
    other->release();
    third->release();
}

TEST_F(SceneTest, PointLightsOutsideTheViewAreLeftOut) {
    // z -50 lies outside the projection's depth range 0..100, so this light is culled. The light
    // at z 50 is kept.
    PointLight behind(Vector3(500, 500, -50), 1.0f);
    PointLight inside(Vector3(500, 500, 50), 1.0f);
    DirectionalLight sun(Vector3(0, 0, 1));
    scene.addLight(&behind);
    scene.addLight(&inside);
    scene.addLight(&sun);
    scene.beginScene(gIdentityMatrix);
    scene.endScene();
    ASSERT_EQ(device->pointLights.count, 1);
    EXPECT_EQ(device->pointLights[0], &inside);
    EXPECT_EQ(device->directionalLights.count, 1);
    // With fog over depth 0..10, a sphere at depth 50 counts as not visible even though it is
    // inside the projection.
    scene.setFog(1);
    scene.setFogRange(0, 10);
    EXPECT_FALSE(scene.isSphereVisible(Vector3(500, 500, 50), 1.0f)) << "beyond the fog";
    // The lights live on the stack, so both the scene and the device must forget them before the
    // objects go out of scope.
    scene.clearLights();
    device->clearLights();
}

TEST_F(SceneTest, WorldToScreenMapsThroughTheViewport) {
    ProjectionMatrix p;
    p.setOrthographic(0, 1920, 0, 1080, 1, 100);
    scene.setProjection(p);
    scene.beginScene(gIdentityMatrix);
    // The viewport is half the projection size, so screen coordinates are halved. For example,
    // (1920, 540) maps to (960, 270).
    device->setViewport(0, 0, 960, 540);
    Vector2 out;
    // The near plane here is 1, so depth 0 is rejected.
    EXPECT_FALSE(scene.worldToScreen(&out, Vector3(0, 0, 0))) << "nearer than the near plane";
    ASSERT_TRUE(scene.worldToScreen(&out, Vector3(1920, 540, 50)));
    EXPECT_FLOAT_EQ(out.x, 960.0f);
    EXPECT_FLOAT_EQ(out.y, 270.0f);
    scene.endScene();
}

TEST_F(SceneTest, AListThatOutlivesItsFrameMemoryIsClearedSafely) {
    Material* m = material(1);
    // This count is compared later to show that the stale mesh gave back what it took.
    int references = gFlatVertexFormat->getReferenceCount();
    scene.beginScene(gIdentityMatrix);
    memory->beginFrame();
    // This mesh comes from the frame memory of the first pool.
    FlatRenderMesh* tri = scene.getFlatMesh(m, 3, 0, kPrimitiveTriangles);
    tri->numVertices = 3;
    scene.releaseMesh(tri);
    scene.endScene();
    memory->endFrame();
    // Two more frames: the ring comes back to the first pool, which is reset and
    // filled with other meshes while the scene still lists the old one.
    for (int frame = 0; frame < 2; ++frame) {
        memory->beginFrame();
        // A separate scene fills the memory, so the first scene's list stays untouched.
        RenderScene other;
        other.beginScene(gIdentityMatrix);
        for (int i = 0; i < 8; ++i) {
            // Eight meshes of 64 vertices and 64 indices overwrite the reused pool with a fill
            // pattern.
            FlatRenderMesh* filler = other.getFlatMesh(m, 64, 64, kPrimitiveTriangles);
            std::memset(filler->getVertices(), 0xAB, 64 * sizeof(FlatVertex));
            other.releaseMesh(filler);
        }
        other.endScene();
        memory->endFrame();
    }
    device->clearResources();  // the device held the declaration since the draw
    EXPECT_EQ(gFlatVertexFormat->getReferenceCount(), references) << "the stale mesh gave its references back";
    mark();
    // The stale entry is skipped, so nothing is drawn at all.
    scene.redrawScene();
    EXPECT_TRUE(calls("Draw").empty()) << "a mesh whose memory is gone is not drawn";
    scene.beginScene(gIdentityMatrix);  // clears the list without touching the old mesh
    EXPECT_EQ(m->getReferenceCount(), 1);
    m->release();
}

TEST_F(SceneTest, MaterialsBindTheirStateAndPickTheClosestVariant) {
    // Three variants are defined by name, entry points and uv, colour and index counts, plus one
    // sampler used as "color".
    ShaderResource* two = rendertest::MakeShader(
        rendertest::FullShaderSource(),
        {{"a", "vsFlat", "psFlat", 1, 1, 0}, {"b", "vsFlat", "psFlat", 1, 0, 0}, {"c", "vsTex", "psTex", 2, 1, 0}},
        {{"sColorMap", "color", -1}});
    Material* m = Material::CreateEmpty(two, 1);
    // Texture vertices (1 uv, 1 colour): "a" scores 0.
    EXPECT_EQ(m->getShaderBinding(nullptr, gTextureVertexFormat)->getVariant(), two->getVariantAt(0));
    // Flat vertices (0 uv, 1 colour): "a" 100, "b" 110, "c" 200.
    EXPECT_EQ(m->getShaderBinding(nullptr, gFlatVertexFormat)->getVariant(), two->getVariantAt(0));
    // One sampler record gives one texture slot, and it starts out holding gNullTexture.
    EXPECT_EQ(m->getNumTextureSlots(), 1);
    EXPECT_EQ(m->getTextureSlotAt(0)->getTexture(), gNullTexture);

    struct Case {
        FragmentBlendMode blend;
        AlphaTestMode alpha;
        DepthWriteMode mode;
        bool write;
    };
    // Each row is blend, alpha test, depth-write mode and expected depth write. Blend 1 turns
    // writes off unless alpha test 2 or mode 2 brings them back, and mode 1 turns them off even
    // for blend 0.
    const Case cases[] = {{0, 0, 0, true}, {5, 0, 0, true}, {1, 0, 0, false}, {1, 2, 0, true},
                          {0, 0, 1, false}, {1, 0, 2, true}};
    for (const Case& c : cases) {
        m->setBlendMode(c.blend);
        m->setAlphaTest(c.alpha, 10);
        m->setDepthWrite(c.mode);
        m->bind(m->getShaderBinding(nullptr, gFlatVertexFormat));
        EXPECT_EQ(device->depthWrite, c.write) << c.blend << " " << c.alpha << " " << c.mode;
    }
    // The last bind left variant "a"'s program current on the device.
    EXPECT_EQ(device->getCurrentShader(), two->getVariantAt(0));
    device->clearResources();
    m->release();
    two->release();
}
