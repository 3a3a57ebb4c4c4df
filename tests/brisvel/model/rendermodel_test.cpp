// Render models: sections and their materials, rigid and skinned drawing into
// the current scene, and the visibility test that culls what the view cannot see.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ModelTestUtil.h"
#include "brisvel/model/RenderModel.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"

using namespace brisvel;
using namespace modeltest;

namespace {

// The joint spheres queued into the scene's blended list, read back from their
// meshes: the two poles give the centre and radius.
struct QueuedSphere {
    Vector3 centre;
    float radius;
    u32 colour;
};

}  // namespace

namespace {

class RenderModelTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        Layout l;
        Writer file = BuildTestModel(&l);
        resource = Load(file.bytes);
        // The same model without its skeleton.
        ModelData header = file.get<ModelData>(l.header);
        header.skeletonOffset = 0;
        file.put(l.header, header);
        rigidResource = Load(file.bytes);
        ASSERT_TRUE(resource->isLoaded());
        ASSERT_TRUE(rigidResource->isLoaded());
        model = RenderModel::CreateFromResource(resource);
        rigid = RenderModel::CreateFromResource(rigidResource);
        for (RenderModel* m : {model, rigid})
            for (int i = 0; i < m->getNumSections(); ++i) m->getSectionAt(i)->setMaterial(material);
        Perspective();
    }
    void TearDown() override {
        delete model;
        delete rigid;
        resource->release();
        rigidResource->release();
        scene.beginScene(gIdentityMatrix);
        gRenderScene = nullptr;
        ModelFixture::TearDown();
    }

    // A camera at the origin looking along +z; depth from 1 to 100.
    void Perspective() {
        ProjectionMatrix p;
        p.setPerspective(1.0f, 1.0f, 1.0f, 100.0f);
        scene.setProjection(p);
        scene.beginScene(gIdentityMatrix);
    }
    void Orthographic() {
        ProjectionMatrix p;
        p.setOrthographic(-10, 10, 10, -10, 0, 100);
        scene.setProjection(p);
        scene.beginScene(gIdentityMatrix);
    }

    int Queued() { return scene.getDrawList(0)->getNumEntries(); }

    std::vector<QueuedSphere> Spheres() {
        std::vector<QueuedSphere> out;
        DrawList* list = scene.getDrawList(RenderScene::ChooseDrawList(gNullMaterial));
        for (int i = 0; i < list->getNumEntries(); ++i) {
            const FlatVertex* v = static_cast<FlatRenderMesh*>(list->getEntryAt(i).mesh)->getVertices();
            const Vector3 top(v[0].x, v[0].y, v[0].z), bottom(v[1].x, v[1].y, v[1].z);
            const Vector3 d = top - bottom;
            out.push_back({(top + bottom) * 0.5f, 0.5f * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), v[0].color});
        }
        return out;
    }

    static TransformMatrix At(const Vector3& p, f32 scale = 1.0f) {
        TransformMatrix m;
        m.m[0] = m.m[5] = m.m[10] = scale;
        m.setTranslation(p);
        return m;
    }

    ModelResource* resource = nullptr;
    ModelResource* rigidResource = nullptr;
    RenderModel* model = nullptr;
    RenderModel* rigid = nullptr;
    RenderScene scene;
};

}  // namespace

TEST_F(RenderModelTest, AModelOutsideTheViewVolumeIsCulled) {
    // The model's sphere has radius 3 about its origin.
    struct Case {
        Vector3 at;
        f32 scale;
        bool seen;
    };
    const Case cases[] = {
        {{0, 0, 20}, 1, true},      {{0, 0, -20}, 1, false},  // behind the camera
        {{100, 0, 20}, 1, false},  // off to the side
        {{0, -100, 20}, 1, false}, {{0, 0, 200}, 1, false},   // beyond the far distance
        {{0, 0, 102.9f}, 1, true},  {{0, 0, -2}, 1, true},    // touching the near distance (z + r = near)
        {{0, 0, -2.05f}, 1, false}, {{0, 0, -4.9f}, 2, true},  // a matrix scale grows the sphere
        {{14, 0, 20}, 1, true},    {{17, 0, 20}, 1, false},
    };
    for (RenderModel* m : {rigid, model}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (m == rigid ? "rigid " : "skinned ") << c.at.x << "," << c.at.y << ","
                                            << c.at.z << " x" << c.scale);
            scene.beginScene(gIdentityMatrix);
            m->draw(At(c.at, c.scale));
            EXPECT_EQ(Queued(), c.seen ? 2 : 0);
        }
    }
    // Orthographic: x and y reach +-10, depth 0 to 100.
    Orthographic();
    rigid->draw(At(Vector3(12, 0, 50)));
    EXPECT_EQ(Queued(), 2) << "12 - 3 is within 10";
    scene.beginScene(gIdentityMatrix);
    rigid->draw(At(Vector3(0, 13.5f, 50)));
    EXPECT_EQ(Queued(), 0);
    rigid->draw(At(Vector3(0, 0, -2.5f)));
    EXPECT_EQ(Queued(), 2);
    scene.beginScene(gIdentityMatrix);
    rigid->draw(At(Vector3(0, 0, -3.5f)));
    EXPECT_EQ(Queued(), 0);
    // Without a current scene nothing is drawn.
    gRenderScene = nullptr;
    rigid->draw(At(Vector3(0, 0, 20)));
    EXPECT_EQ(Queued(), 0);
}

TEST_F(RenderModelTest, DrawingWithOneMatrix) {
    const TransformMatrix m = At(Vector3(1, 2, 20));
    rigid->draw(m);
    DrawList* list = scene.getDrawList(0);
    ASSERT_EQ(list->getNumEntries(), 2);
    EXPECT_EQ(list->getEntryAt(0).mesh, rigidResource->getSection(0).meshes[0].renderMesh);
    EXPECT_EQ(list->getEntryAt(0).numTransforms, 1);
    EXPECT_EQ(list->getEntryAt(0).position, Vector4(1, 2, 20, 1)) << "no sort position: the matrix's translation";

    // With a skeleton, the skinned mesh takes the model matrix for each palette
    // joint; the rigid one is sorted by its joint's matrix.
    scene.beginScene(gIdentityMatrix);
    model->draw(m);
    ASSERT_EQ(list->getNumEntries(), 2);
    EXPECT_EQ(list->getEntryAt(0).numTransforms, 2);
    EXPECT_EQ(list->getEntryAt(1).numTransforms, 1);
    EXPECT_EQ(list->getEntryAt(1).position, Vector4(1, 2, 20, 0));

    // A hidden section is never drawn.
    scene.beginScene(gIdentityMatrix);
    model->getSectionAt(1)->setHidden(true);
    rigid->getSectionAt(1)->setHidden(true);
    model->draw(m);
    rigid->draw(m);
    ASSERT_EQ(list->getNumEntries(), 2);
    EXPECT_EQ(list->getEntryAt(0).mesh, resource->getSection(0).meshes[0].renderMesh);
    EXPECT_EQ(list->getEntryAt(1).mesh, rigidResource->getSection(0).meshes[0].renderMesh);
}

TEST_F(RenderModelTest, DrawingWithJointMatrices) {
    // Joint j posed at (2j, 5, 20): after its inverse bind (at (j, 0, 0)) it sits at (j, 5, 20).
    TransformMatrix joints[8];
    for (int j = 0; j < 8; ++j) joints[j] = At(Vector3(f32(2 * j), 5, 20));
    model->drawSkinned(joints, 8);
    DrawList* list = scene.getDrawList(0);
    ASSERT_EQ(list->getNumEntries(), 2);
    EXPECT_EQ(list->getEntryAt(1).position, Vector4(0, 5, 20, 0)) << "sorted by the given matrix of joint 0";

    // Drawn, the skinned mesh gets the palette's joints 3 and 7.
    scene.beginScene(gIdentityMatrix);
    model->getSectionAt(1)->setHidden(true);
    mark();
    model->drawSkinned(joints, 8);
    scene.endScene();
    ASSERT_EQ(device->numLocalTransforms, 2);
    EXPECT_EQ(device->localTransforms[0].getTranslation(), Vector3(3, 5, 20));
    EXPECT_EQ(device->localTransforms[1].getTranslation(), Vector3(7, 5, 20));
    EXPECT_FALSE(calls("DrawIndexedPrimitive(").empty());
    model->getSectionAt(1)->setHidden(false);

    // Joints 4-7 (which move section 1) behind the camera: only section 0 is drawn.
    for (int j = 4; j < 8; ++j) joints[j] = At(Vector3(0, 0, -50));
    scene.beginScene(gIdentityMatrix);
    model->drawSkinned(joints, 8);
    ASSERT_EQ(list->getNumEntries(), 1);
    EXPECT_EQ(list->getEntryAt(0).mesh, resource->getSection(0).meshes[0].renderMesh);
    // Every joint out of view: nothing.
    for (int j = 0; j < 8; ++j) joints[j] = At(Vector3(0, 0, -50));
    scene.beginScene(gIdentityMatrix);
    model->drawSkinned(joints, 8);
    EXPECT_EQ(list->getNumEntries(), 0);
    // Fewer joint matrices than the palette needs: that mesh is left out, nothing is read past them.
    for (int j = 0; j < 8; ++j) joints[j] = At(Vector3(f32(2 * j), 5, 20));
    model->drawSkinned(joints, 5);
    ASSERT_EQ(list->getNumEntries(), 1);
    EXPECT_EQ(list->getEntryAt(0).mesh, resource->getSection(1).meshes[0].renderMesh);
    // One matrix tests the model's sphere and draws every section it can.
    scene.beginScene(gIdentityMatrix);
    model->drawSkinned(joints, 1);
    EXPECT_EQ(list->getNumEntries(), 1) << "the skinned mesh needs joints 3 and 7";
}

TEST_F(RenderModelTest, SectionsMaterialsAndDuplicates) {
    EXPECT_EQ(model->getNumSections(), 2);
    RenderModelSection* section = model->getSectionAt(0);
    EXPECT_EQ(section->getIndex(), 0);
    EXPECT_EQ(section->getNumMeshes(), 1);
    int references = material->getReferenceCount();
    section->setMaterial(material);
    EXPECT_EQ(material->getReferenceCount(), references) << "the same material changes nothing";
    Material* other = Material::CreateEmpty(shader, 1);
    section->setMaterial(other);
    EXPECT_EQ(material->getReferenceCount(), references - 1);
    EXPECT_EQ(other->getReferenceCount(), 2);
    section->setHidden(true);

    RenderModel* copy = model->createDuplicate();
    EXPECT_EQ(copy->getResource(), resource);
    ASSERT_EQ(copy->getNumSections(), 2);
    EXPECT_EQ(copy->getSectionAt(0)->getMaterial(), other);
    EXPECT_TRUE(copy->getSectionAt(0)->isHidden());
    EXPECT_FALSE(copy->getSectionAt(1)->isHidden());
    EXPECT_EQ(other->getReferenceCount(), 3);
    int resourceReferences = resource->getReferenceCount();
    delete copy;
    EXPECT_EQ(other->getReferenceCount(), 2);
    EXPECT_EQ(resource->getReferenceCount(), resourceReferences - 1);
    other->release();
}

TEST_F(RenderModelTest, JointSpheresCycleThroughSixColours) {
    TransformMatrix joints[8];
    for (int j = 0; j < 8; ++j) joints[j] = At(Vector3(0, f32(j), 0));
    model->drawJointSpheres(joints, 8);
    std::vector<QueuedSphere> spheres = Spheres();
    ASSERT_EQ(spheres.size(), 8u);
    EXPECT_EQ(spheres[0].colour, 0x80FF0000u);
    EXPECT_EQ(spheres[5].colour, 0x8000FFFFu);
    EXPECT_EQ(spheres[6].colour, 0x80FF0000u);
    EXPECT_NEAR(spheres[2].centre.x, 3.0f, 1e-5f) << "joint 2's centre (3, 4, 0) posed at (0, 2, 0)";
    EXPECT_NEAR(spheres[2].centre.y, 6.0f, 1e-5f);
    EXPECT_NEAR(spheres[2].centre.z, 0.0f, 1e-5f);
    EXPECT_NEAR(spheres[2].radius, 1.0f, 1e-5f);
    Perspective();
    model->drawJointSpheres(joints, 3);
    EXPECT_EQ(Spheres().size(), 3u) << "no more joints than matrices";
    rigid->drawJointSpheres(joints, 8);
    EXPECT_EQ(Spheres().size(), 3u) << "no skeleton, no spheres";
}
