// Scene trees built from written files: every node type reads back as
// written; transforms, scale inheritance, visibility (animated and hidden
// subtrees), joints computed once per unchanged frame, anchors, material
// animation, lights following their nodes, nested references and their limit,
// duplicates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../effects/EffectsTestUtil.h"
#include "SceneTestUtil.h"
#include "brisvel/anim/AnimResource.h"
#include "brisvel/math/TransformBlendMap.h"
#include "brisvel/model/RenderModel.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/RenderLight.h"
#include "brisvel/scene/SceneLight.h"
#include "brisvel/scene/SceneModel.h"
#include "brisvel/scene/SceneNode.h"

using namespace scenetest;

namespace {

// A plain node that counts its draws.
class CountingNode : public SceneNode {
public:
    explicit CountingNode(const char* name) : SceneNode(name) {}
    void draw() override { ++draws; }
    int draws = 0;
};

// Builds the node tree from the resource's root node record. The caller owns the returned root
// and, in these tests, releases it before releasing the resource it came from.
SceneNode* TreeOf(SceneResource* scene) { return SceneNode::CreateTreeFromResource(scene, scene->getRootNode()); }

// Compares each component within 1e-4, labelling any failure with what, so a mismatch points to
// the checked quantity rather than just a line.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Reads the first three entries of row i of the 16-float matrix; for i = 0 that is m[0..2], the x
// axis, which carries any scale the node inherited.
Vector3 RowOf(const Matrix& m, int i) { return Vector3(m.m[4 * i], m.m[4 * i + 1], m.m[4 * i + 2]); }

// The full scene has a root with four children in this order: model, light, camera, atmosphere.
// The model also has its own child named "child", material overrides, a two-joint skeleton and two
// anchors.
TEST_F(SceneFixture, EveryNodeTypeReadsBackAsWritten) {
    files["full.qzscn"] = FullScene().write().bytes;
    Start();
    SceneResource* resource = LoadScene("full.qzscn");
    ASSERT_TRUE(resource->isLoaded());
    SceneNode* root = TreeOf(resource);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getType(), kSceneObjectNode);
    EXPECT_STREQ(root->getName(), "root");
    ASSERT_EQ(root->getNumChildren(), 4);
    const int types[4] = {kSceneObjectModel, kSceneObjectLight, kSceneObjectCamera, kSceneObjectAtmosphere};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(root->getChildAt(i)->getType(), types[i]) << i;
    ASSERT_NE(root->getAnimController(kSceneAnimTransform), nullptr);
    EXPECT_STREQ(root->getAnimController(kSceneAnimTransform)->getAnimAt(0)->getName(), "transform");

    SceneModel* model = static_cast<SceneModel*>(root->getChildAt(0));
    // Lookup by name searches the whole subtree, so a node under the model is found from the root
    // and reports the model as its parent.
    EXPECT_EQ(root->getNodeWithName("child")->getParent(), model);
    ExpectNear(model->getWorldMatrix().getTranslation(), Vector3(1, 2, 3), "model position");
    ASSERT_NE(model->getRenderModel(), nullptr);
    ASSERT_EQ(model->getNumMaterialOverrides(), 1);
    SceneMaterial* paint = model->getMaterialWithName("paint");
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(model->getMaterialWithName("none"), nullptr);
    ASSERT_NE(paint->getMaterial(), nullptr);
    // The scene material works on its own material rather than the resource's shared one.
    // Otherwise animating one model's colours would change every model loaded from the same file.
    EXPECT_NE(paint->getMaterial(), resource->getRenderMaterialAt(0)) << "each scene material has its own";
    // The override is bound to the section that uses "paint" (section 0) only; section 1 keeps its
    // other material.
    EXPECT_EQ(model->getRenderModel()->getSectionAt(0)->getMaterial(), paint->getMaterial());
    EXPECT_NE(model->getRenderModel()->getSectionAt(1)->getMaterial(), paint->getMaterial());
    EXPECT_EQ(paint->getLightSet(), 1);
    EXPECT_EQ(paint->getMaterial()->getLightMask(), 0x6u);
    EXPECT_NE(paint->getAnimController(kSceneAnimDiffuse), nullptr);
    EXPECT_NE(paint->getAnimController(kSceneAnimAlpha), nullptr);
    ASSERT_NE(model->getSkeleton(), nullptr);
    EXPECT_EQ(model->getNumJoints(), 2);
    EXPECT_NE(model->getBlendMap(), nullptr);
    ASSERT_EQ(model->getNumAnchors(), 2);
    EXPECT_STREQ(model->getAnchorAt(1).name, "hand");
    EXPECT_EQ(model->getAnchorAt(1).joint, 1);
    TransformMatrix m;
    // The anchor named "self" is attached to the node itself, so its matrix follows the model's
    // world matrix with the anchor's offset added.
    ASSERT_TRUE(model->getAnchorMatrix(&m, "self"));
    ExpectNear(m.getTranslation(), Vector3(1, 7, 3), "anchor on the node");
    ASSERT_TRUE(model->getAnchorMatrixAt(&m, 1));
    ExpectNear(m.getTranslation(), Vector3(1, 5, 3), "anchor on joint 1 (rest at y 1 + 2)");
    // Snapshot of the output, so the failing lookups below can be shown to leave it byte for byte
    // as it was.
    TransformMatrix untouched = m;
    // An unknown name, index 2 (one past the two anchors) and a negative index all return false
    // without writing to m.
    EXPECT_FALSE(model->getAnchorMatrix(&m, "foot"));
    EXPECT_FALSE(model->getAnchorMatrixAt(&m, 2));
    EXPECT_FALSE(model->getAnchorMatrixAt(&m, -1));
    EXPECT_EQ(std::memcmp(&m, &untouched, sizeof m), 0);
    // Joint indices outside 0..1 give null instead of reading past the two-joint array.
    EXPECT_EQ(model->getJointMatrixAt(2), nullptr);
    EXPECT_EQ(model->getJointMatrixAt(-1), nullptr);

    SceneLight* light = static_cast<SceneLight*>(root->getChildAt(1));
    ASSERT_NE(light->getLight(), nullptr);
    EXPECT_EQ(light->getLight()->getType(), kLightPoint);
    SceneCamera* camera = static_cast<SceneCamera*>(root->getChildAt(2));
    EXPECT_EQ(camera->getProjection().near, 1.0f);
    EXPECT_EQ(camera->getProjection().far, 100.0f);
    SceneAtmosphere* atmosphere = static_cast<SceneAtmosphere*>(root->getChildAt(3));
    EXPECT_EQ(atmosphere->getFogType(), 1);
    EXPECT_EQ(atmosphere->getFogNear(), 10.0f);
    EXPECT_EQ(atmosphere->getFogFar(), 50.0f);
    // The stored byte 0x33 comes back scaled into 0..1, i.e. 0x33 / 255 = 0.2.
    EXPECT_NEAR(atmosphere->getFlatAmbient().r, 0x33 / 255.0f, 1e-6f);

    // A duplicate is a tree of its own with the same shape.
    SceneNode* copy = static_cast<SceneNode*>(root->createDuplicate());
    // Both trees are flattened in the same order, so equal counts plus pairwise distinct pointers
    // with equal names and types mean the copy is a separate tree of the same shape.
    FlexArray<SceneNode*> a, b;
    root->flattenTree(&a);
    copy->flattenTree(&b);
    ASSERT_EQ(a.count, b.count);
    for (int i = 0; i < a.count; ++i) {
        EXPECT_NE(a[i], b[i]);
        EXPECT_STREQ(a[i]->getName(), b[i]->getName());
        EXPECT_EQ(a[i]->getType(), b[i]->getType());
    }
    SceneModel* modelCopy = static_cast<SceneModel*>(copy->getChildAt(0));
    EXPECT_NE(modelCopy->getMaterialWithName("paint"), paint);
    EXPECT_EQ(modelCopy->getRenderModel()->getSectionAt(0)->getMaterial(), modelCopy->getMaterialWithName("paint")->getMaterial());
    EXPECT_EQ(modelCopy->getNumAnchors(), 2);
    EXPECT_EQ(modelCopy->getNumJoints(), 2);
    FlexArray<SceneModel*> models;
    copy->buildModelList(&models);
    EXPECT_EQ(models.count, 1);
    // The copy is released first, then the source tree, then the resource.
    copy->release();
    root->release();
    resource->release();
}

// An atmosphere whose fog near and far are equal loads without fog (type 0), and its directional
// ambient alpha reads as 0.
TEST_F(SceneFixture, AtmosphereFogNeedsDistinctRanges) {
    SceneWriter s;
    s.models = 0;
    s.withAnims = false;
    s.add(Named("root"));
    Node same;
    same.name = "same";
    same.type = kSceneObjectAtmosphere;
    same.parent = 0;
    // Both ends are set to 10, so the fog range has zero width.
    same.atmosphere.fogNear = same.atmosphere.fogFar = 10.0f;
    s.add(same);
    files["fog.qzscn"] = s.write().bytes;
    Start();
    SceneResource* resource = LoadScene("fog.qzscn");
    SceneNode* root = TreeOf(resource);
    SceneAtmosphere* a = static_cast<SceneAtmosphere*>(root->getChildAt(0));
    EXPECT_EQ(a->getFogType(), 0);
    EXPECT_EQ(a->getDirAmbient().a, 0.0f);
    root->release();
    resource->release();
}

// Each case gives the child's expected world position and x-axis row under a parent scaled by 2.
// Both expect a position of (2,0,0); only the inheriting child's axis is scaled.
TEST(SceneNodes, ScaleInheritanceAndSetters) {
    struct Case {
        bool inherit;
        Vector3 position, xAxis;
    } cases[] = {
        {false, Vector3(2, 0, 0), Vector3(1, 0, 0)},  // follows the parent's scale in position only
        {true, Vector3(2, 0, 0), Vector3(2, 0, 0)},   // scaled with its parent
    };
    for (const Case& c : cases) {
        SceneNode* parent = SceneNode::CreateEmpty("parent");
        SceneNode* child = SceneNode::CreateEmpty("child");
        parent->addChild(child);
        child->release();  // the parent holds it
        // With the parent scaled by 2, the child's local x of 1 lands at world x 2 in both cases.
        parent->setScale(Vector3(2, 2, 2));
        child->setLocalPosition(Vector3(1, 0, 0));
        if (c.inherit) {
            // Flag bit 2 comes from the file; a loaded node with it set is simulated by a record.
            SceneNodeData record;
            // The record is zeroed so that only the inherit-scale flag and an identity translation
            // are set when it is loaded with no resource.
            std::memset(&record, 0, sizeof record);
            record.flags = SceneNode::kFlagInheritScale;
            record.transform = Translation(0, 0, 0);
            child->load(nullptr, &record);
            // Setting 0 and then 1 makes the last call a change larger than the 2^-19 threshold
            // checked below. The node is therefore marked dirty and its world matrix recomputed
            // with the loaded flag in effect.
            child->setLocalPosition(Vector3(0, 0, 0));
            child->setLocalPosition(Vector3(1, 0, 0));
        }
        const TransformMatrix& w = child->getWorldMatrix();
        ExpectNear(w.getTranslation(), c.position, c.inherit ? "inherit: position" : "own scale: position");
        ExpectNear(RowOf(w, 0), c.xAxis, c.inherit ? "inherit: x axis" : "own scale: x axis");
        // Only a child that inherits its parent's scale reports a scale of its own. Both children
        // report an offset, from their local position.
        EXPECT_EQ(child->hasScale(), c.inherit);
        EXPECT_TRUE(child->hasOffset());
        parent->release();
    }

    // A position within 2^-19 of the current one leaves the node clean.
    SceneNode* n = SceneNode::CreateEmpty("n");
    n->setLocalPosition(Vector3(3, 0, 0));
    // Reading the world matrix recomputes it and clears the dirty flag, which the next assertion
    // relies on.
    n->getWorldMatrix();
    ASSERT_FALSE(n->isDirty());
    n->setLocalPosition(Vector3(3 + 1.0f / 1048576.0f, 0, 0));
    EXPECT_FALSE(n->isDirty());
    n->setLocalPosition(Vector3(3.01f, 0, 0));
    EXPECT_TRUE(n->isDirty());

    // setWorldMatrix under a moved parent lands the node there.
    SceneNode* p = SceneNode::CreateEmpty("p");
    p->setLocalPosition(Vector3(10, 0, 0));
    p->addChild(n);
    TransformMatrix target;
    target.setTranslation(Vector3(4, 5, 6));
    // With the parent at x 10 and no rotation or scale, landing at world (4,5,6) needs a local
    // translation of (-6,5,6).
    n->setWorldMatrix(target);
    ExpectNear(n->getWorldMatrix().getTranslation(), Vector3(4, 5, 6), "world matrix");
    // After setWorldMatrix the node reports a rotation, even though the target holds only a
    // translation.
    EXPECT_TRUE(n->hasRotation());
    // A node cannot become its own ancestor.
    n->addChild(p);
    EXPECT_EQ(n->getNumChildren(), 0);
    EXPECT_EQ(p->getParent(), nullptr);
    n->release();
    p->release();
}

TEST(SceneNodes, HiddenNodesHideTheirSubtrees) {
    // The chain is root → child → grandchild. The two release calls leave each node held only by
    // its parent.
    CountingNode* root = new CountingNode("root");
    CountingNode* child = new CountingNode("child");
    CountingNode* grandchild = new CountingNode("grandchild");
    root->addChild(child);
    child->addChild(grandchild);
    child->release();
    grandchild->release();
    // The first draw reaches all three nodes once each.
    root->drawTree();
    EXPECT_EQ(grandchild->draws, 1);
    // Hiding the child skips it and everything under it. The second drawTree draws only the root,
    // so child and grandchild stay at 1 draw.
    child->setHidden(true);
    root->drawTree();
    EXPECT_EQ(root->draws, 2);
    EXPECT_EQ(child->draws, 1);
    EXPECT_EQ(grandchild->draws, 1);
    int counter = 0;
    // The counter ends at 2 with the child hidden.
    root->printHierarchy(counter, 0);
    EXPECT_EQ(counter, 2);
    root->removeChild(child);
    EXPECT_EQ(root->getNumChildren(), 0);
    root->release();
}

TEST_F(SceneFixture, VisibilityAnimationShowsAndHides) {
    SceneWriter s;
    s.models = 0;
    s.anims = animfile::SetWriter();
    s.anims.rawAnim({"blink", 0, 2, 1.0f, kAnimFlagAutoPlay}, {0, 1, 2}, 1, {0, 1, 0}, 0, 2);
    Node root = Named("root");
    root.bindings = {Bind(0, kSceneAnimVisibility)};
    s.add(root);
    files["blink.qzscn"] = s.write().bytes;
    Start();
    SceneResource* resource = LoadScene("blink.qzscn");
    SceneNode* node = TreeOf(resource);
    ASSERT_TRUE(node->isAnimPlaying(kSceneAnimVisibility));
    EXPECT_FALSE(node->isAnimPlaying(kSceneAnimTransform));
    const bool hidden[3] = {true, false, true};
    for (int frame = 0; frame < 3; ++frame) {
        // The first update passes 0 s and reads frame 0. Each later 1 s step at 1 fps moves
        // exactly one key forward.
        node->update(frame == 0 ? 0.0f : 1.0f);
        EXPECT_EQ(node->isHidden(), hidden[frame]) << "frame " << frame;
    }
    // Stopped at its end, the controller still has its animation: the bit stays set.
    node->update(1.0f);
    EXPECT_TRUE(node->isAnimActive(kSceneAnimVisibility));
    node->release();
    resource->release();
}

// A frame rate that makes the player's position NaN (directly, or an endless
// one looping) shows the track's start frame, as every other track reads it.
TEST_F(SceneFixture, VisibilityAtANaNFrameIsTheStartFrame) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    const struct {
        const char* file;
        f32 fps;
        i16 flags;
    } cases[] = {
        {"nan.qzscn", nan, kAnimFlagAutoPlay},
        {"inf.qzscn", inf, i16(kAnimFlagAutoPlay | kAnimFlagLoop)},
    };
    for (const auto& c : cases) {
        SceneWriter s;
        s.models = 0;
        s.anims = animfile::SetWriter();
        // The keys hold 1, 0, 0, so the start frame is a shown frame. Reading frame 0 whenever the
        // position is NaN means the node must not be hidden.
        s.anims.rawAnim({"blink", 0, 2, c.fps, c.flags}, {0, 1, 2}, 1, {1, 0, 0}, 0, 2);
        Node root = Named("root");
        root.bindings = {Bind(0, kSceneAnimVisibility)};
        s.add(root);
        files[c.file] = s.write().bytes;
    }
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SceneResource* resource = LoadScene(c.file);
        ASSERT_TRUE(resource->isLoaded());
        SceneNode* node = TreeOf(resource);
        // A reference to the player, so its frame can be read after each update.
        const AnimPlayer& player = node->getAnimController(kSceneAnimVisibility)->getPlayer();
        bool sawNaN = false;
        for (int i = 0; i < 3; ++i) {
            node->update(0.5f);
            // Only updates that left the frame NaN are checked. sawNaN makes sure at least one
            // did, otherwise the case would pass without exercising that path.
            sawNaN = sawNaN || std::isnan(player.getFrame());
            if (std::isnan(player.getFrame())) {
                EXPECT_FALSE(node->isHidden()) << "update " << i;
            }
        }
        EXPECT_TRUE(sawNaN) << "the position never became NaN: the case tests nothing";
        node->release();
        resource->release();
    }
}

TEST_F(SceneFixture, JointsAreComputedOncePerUnchangedFrame) {
    files["full.qzscn"] = FullScene().write().bytes;
    Start();
    SceneResource* resource = LoadScene("full.qzscn");
    SceneNode* root = TreeOf(resource);
    SceneModel* model = static_cast<SceneModel*>(root->getChildAt(0));
    // Drawing needs an active render scene; the identity view matrix keeps the joint results in
    // plain coordinates.
    RenderScene scene;
    scene.beginScene(gIdentityMatrix);
    // Two draws with nothing changed between them compute the joints only once.
    model->draw();
    model->draw();
    EXPECT_EQ(model->getNumJointComputations(), 1);
    // Moving the model invalidates the cached joints, so the next draw computes them again.
    model->setLocalPosition(Vector3(0, 0, 1));
    model->draw();
    EXPECT_EQ(model->getNumJointComputations(), 2);
    // Rest pose: joint 1 sits at y 1 + 2 above the model.
    const TransformMatrix* j1 = model->getJointMatrixAt(1);
    ASSERT_NE(j1, nullptr);
    EXPECT_NEAR(j1->getTranslation().y, 2 + 3, 1e-4f);
    // A skeleton animation of other joints is refused from code too: the rest pose stays.
    SceneSkeleton* skeleton = model->getSkeleton();
    const Animation* threeJoints = resource->getAnimResource()->getAnimationAt(5);
    SceneAnimController* c = skeleton->addAnimController(kSceneAnimSkeleton);
    c->addAnim(threeJoints);
    c->playAnim(threeJoints);
    root->update(0.1f);
    model->draw();
    // Adding and playing that animation from code is accepted, but the joints ignore it. Joint 1
    // stays at its rest height of 5.
    EXPECT_NEAR(model->getJointMatrixAt(1)->getTranslation().y, 5, 1e-4f);
    EXPECT_FALSE(skeleton->isCompatibleWithAnim(threeJoints->getSkeleton()));
    scene.endScene();
    root->release();
    resource->release();
}

// PackColor clamps each channel to 0..1 (NaN to 0), scales by 255, truncates, and packs alpha,
// red, green, blue from the high byte down. For example 0.5 → 127 = 0x7F, and 0.999 → 254.7 →
// 0xFE, not 0xFF.
TEST(SceneMaterials, ColoursAreLimitedAndPacked) {
    struct Case {
        RealColor c;
        u32 packed;
    } cases[] = {
        {{1.2f, 0.5f, -0.1f, 1.0f}, 0xFFFF7F00u},
        {{NAN, 0.0f, 1.0f, 0.0f}, 0x000000FFu},
        {{1e30f, -1e30f, 0.999f, 0.5f}, 0x7FFF00FEu},
    };
    for (const Case& k : cases) EXPECT_EQ(SceneMaterial::PackColor(k.c), k.packed) << std::hex << k.packed;
}

TEST_F(SceneFixture, LightsFollowTheirNodes) {
    files["full.qzscn"] = FullScene().write().bytes;
    Start();
    SceneResource* resource = LoadScene("full.qzscn");
    SceneNode* root = TreeOf(resource);
    SceneLight* light = static_cast<SceneLight*>(root->getChildAt(1));
    // The light's render position is refreshed by update, so each check follows an update of the
    // whole tree.
    root->update(0.0f);
    ExpectNear(light->getLight()->getPosition(), Vector3(0, 0, 0), "before");
    root->setLocalPosition(Vector3(0, 7, 0));
    root->update(0.0f);
    // Only the root moved; the light follows as its child.
    ExpectNear(light->getLight()->getPosition(), Vector3(0, 7, 0), "moved by its parent");
    root->release();
    resource->release();
}

// Files "ref0.qzscn" ... "refN.qzscn", each a root with a reference to the next
// and a marker node; the last without a reference.
void WriteChain(std::map<std::string, std::vector<u8>>* files, int length) {
    // Writes length + 1 files, ref0 through ref<length>. Each file except the last references the
    // next, so ref1 opened from code reaches ref<length> through length − 1 nested references.
    for (int i = 0; i <= length; ++i) {
        SceneWriter s;
        s.models = 0;
        s.withAnims = false;
        s.add(Named("root"));
        Node marker = Named("marker" + std::to_string(i));
        marker.parent = 0;
        s.add(marker);
        if (i < length) {
            Node ref = Named("ref");
            ref.type = kSceneObjectReference;
            ref.parent = 0;
            ref.path = "ref" + std::to_string(i + 1) + ".qzscn";
            s.add(ref);
        }
        (*files)["ref" + std::to_string(i) + ".qzscn"] = s.write().bytes;
    }
}

// With length 5, the top node opens ref1 and the nesting reaches ref5. Markers 1 through 5 must
// all be found under it.
TEST_F(SceneFixture, ReferencesNestFiveDeep) {
    WriteChain(&files, 5);
    Start();
    SceneReferenceNode* top = new SceneReferenceNode("top", "ref1.qzscn");
    EXPECT_TRUE(top->isLoaded());
    // Once construction returns, the nesting counter is back to 0, so a later reference starts
    // from the top again.
    EXPECT_EQ(SceneReferenceNode::GetDepth(), 0);
    for (int i = 1; i <= 5; ++i)
        EXPECT_NE(top->getNodeWithName(("marker" + std::to_string(i)).c_str()), nullptr) << i;
    // A duplicate holds the referenced tree once.
    SceneNode* copy = static_cast<SceneNode*>(top->createDuplicate());
    // The copy has the same child count and flattened size. The referenced content is duplicated
    // once, not reloaded on top of the copy.
    EXPECT_EQ(copy->getNumChildren(), top->getNumChildren());
    FlexArray<SceneNode*> a, b;
    top->flattenTree(&a);
    copy->flattenTree(&b);
    EXPECT_EQ(a.count, b.count);
    copy->release();
    top->release();
}

// With length 6 the chain from ref1 goes one file deeper than the five allowed, so construction
// panics.
TEST_F(SceneFixture, ASixthNestedReferenceStops) {
    WriteChain(&files, 6);
    Start();
    std::string message;
    EXPECT_TRUE(testsupport::CatchPanic([] { (new SceneReferenceNode("top", "ref1.qzscn"))->release(); }, &message));
    EXPECT_NE(message.find("SceneReferenceNode: exceeded depth limit"), std::string::npos) << message;
    // The depth counter is restored even though construction ended in a panic; otherwise every
    // later reference would start too deep.
    EXPECT_EQ(SceneReferenceNode::GetDepth(), 0) << "the counter is given back";
}

TEST_F(SceneFixture, UnusableReferencesLeaveTheNodeEmpty) {
    // A file of another type, and a scene file that is refused.
    files["other.qzanim"] = animfile::TestSet().file();
    std::vector<u8> broken = FullScene().write().bytes;
    // Dropping the last 4 bytes makes the scene file refused on load.
    broken.resize(broken.size() - 4);
    files["broken.qzscn"] = broken;
    Start();
    for (const char* path : {"other.qzanim", "broken.qzscn"}) {
        SceneReferenceNode* node = new SceneReferenceNode("ref", path);
        // The node counts as loaded even when its target is of the wrong type or refused. It
        // simply has no children.
        EXPECT_TRUE(node->isLoaded()) << path;
        EXPECT_EQ(node->getNumChildren(), 0) << path;
        EXPECT_EQ(SceneReferenceNode::GetDepth(), 0);
        node->release();
    }
}

}  // namespace

namespace {

TEST_F(SceneFixture, SectionVisibilityAndStopsWhileBuilding) {
    Layout l;
    // Layout records where each part was written, so the copies below can be patched at exact
    // field positions while the rest stays identical.
    Blob file = FullScene().write(&l);
    files["full.qzscn"] = file.bytes;
    // Light kind 4 and node type 7 load (the check reports them as stops) and
    // stop the program when the tree is built.
    Blob light = file, node = file;
    light.put<i8>(l.nodeData[2] + 28, 4);
    node.put<i16>(l.node(5) + 56, 7);
    files["light.qzscn"] = light.bytes;
    files["node.qzscn"] = node.bytes;
    Start();
    SceneResource* resource = LoadScene("full.qzscn");
    SceneNode* root = TreeOf(resource);
    SceneModel* model = static_cast<SceneModel*>(root->getChildAt(0));
    // Raw value 0x11 in every byte: bit 0 set, bit 1 clear.
    SceneAnimController* c = model->getAnimController(kSceneAnimSectionVisibility);
    ASSERT_NE(c, nullptr);
    // The first section-visibility animation is played explicitly, and the update applies its
    // value before the draw.
    c->playAnim(c->getAnimAt(0));
    root->update(0.0f);
    RenderScene scene;
    scene.beginScene(gIdentityMatrix);
    model->draw();
    scene.beginScene(gIdentityMatrix);
    gRenderScene = nullptr;
    EXPECT_FALSE(model->getRenderModel()->getSectionAt(0)->isHidden());
    EXPECT_TRUE(model->getRenderModel()->getSectionAt(1)->isHidden());
    root->release();
    resource->release();

    struct Case {
        const char* file;
        const char* message;
    } cases[] = {{"light.qzscn", "SceneLight: invalid light type 4"}, {"node.qzscn", "SceneNode: invalid object type 7"}};
    // Each patched file loads. The panic comes only when the tree is built, with the message
    // naming the bad value.
    for (const Case& k : cases) {
        SceneResource* r = LoadScene(k.file);
        ASSERT_TRUE(r->isLoaded()) << k.file;
        std::string message;
        EXPECT_TRUE(testsupport::CatchPanic([r] { TreeOf(r)->release(); }, &message)) << k.file;
        EXPECT_NE(message.find(k.message), std::string::npos) << message;
        r->release();
    }
}

// Only slots 0–3 have animation controllers. The test shows slot 4 keeps the transform set on it
// directly.
TEST_F(SceneFixture, OnlyTheFirstFourTextureSlotsAnimate) {
    files["full.qzscn"] = FullScene().write().bytes;
    Start();
    SceneResource* resource = LoadScene("full.qzscn");
    Material* m = Material::CreateEmpty(shader, 0);
    while (m->getNumTextureSlots() < 6) m->addTextureSlot("color");
    ASSERT_EQ(m->getNumTextureSlots(), 6);
    TransformMatrix kept;
    kept.setTranslation(Vector3(9, 9, 9));
    m->getTextureSlotAt(4)->setTransform(kept);
    SceneMaterial* material = new SceneMaterial("six", m, -1);
    // The test keeps using m after this, relying on the scene material's hold on it.
    m->release();
    const Animation* moving = resource->getAnimResource()->getAnimationAt(3);  // "transform"
    for (int s = 0; s < 4; ++s) {
        SceneAnimController* c = material->addAnimController(kSceneAnimTextureSlot0 + s);
        ASSERT_TRUE(c->addAnim(moving));
        c->playAnim(moving);
    }
    // update advances the four players; apply writes their current transforms into texture slots
    // 0–3.
    material->update(0.0f);
    material->apply();
    // All four controllers play the same animation from the same start, so slot 0's transform is
    // the expected value for every slot.
    Transform expected;
    material->getAnimController(kSceneAnimTextureSlot0)->getPlayer().getTransform(&expected);
    TransformMatrix e;
    expected.getMatrix(&e);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(std::memcmp(&m->getTextureSlotAt(s)->getTransform(), &e, sizeof e), 0) << "slot " << s;
    EXPECT_EQ(m->getTextureSlotAt(4)->getTransform().getTranslation(), Vector3(9, 9, 9));
    // A controller refuses an animation of another kind.
    EXPECT_FALSE(material->addAnimController(kSceneAnimAlpha)->addAnim(moving));
    material->release();
    resource->release();
}

}  // namespace

namespace {

// A set of world effects "short" and "long": one burst emitter each, whose
// particles live 0.3 s and 1.0 s.
std::vector<u8> TwoLifetimes() {
    effectsfile::SetWriter w;
    w.materials.push_back(effectsfile::MaterialSpec{"flat.qzshader", ""});
    for (f32 life : {0.3f, 1.0f}) {
        effectsfile::System s;
        s.capacity = 8;
        s.lifetime = life;
        w.systems.push_back(s);
        effectsfile::Emitter e;
        // Each emitter points at the system pushed just before it, so system 0 lives 0.3 s and
        // system 1 lives 1.0 s.
        e.system = i8(w.systems.size() - 1);
        e.flags = kEmitterBurst;
        e.perEmission = 4;
        e.rate = 0.0f;
        e.duration = 0.05f;
        w.emitters.push_back(e);
    }
    w.worldEffects.push_back({"short", {0}});
    w.worldEffects.push_back({"long", {1}});
    return w.file();
}

class NodeEffects : public effectstest::EffectsFixture {};

}  // namespace

TEST_F(NodeEffects, AttachedEffectsFollowTheNodeAndAreRemovedWhenDone) {
    startWith({});
    EffectsResource* set = Load(TwoLifetimes());
    ASSERT_NE(set, nullptr);
    Resource_Sync();
    SceneNode* node = SceneNode::CreateEmpty("carrier");
    node->setLocalPosition(Vector3(4, 5, 6));
    // An effect without emitters is done at once; "long" outlives "short".
    node->attachAndPassOwnershipOfEffect(new WorldEffect());
    WorldEffect* shortOne = WorldEffect::CreateFromResource(set, set->getWorldEffectIndexWithName("short"));
    WorldEffect* longOne = WorldEffect::CreateFromResource(set, set->getWorldEffectIndexWithName("long"));
    ASSERT_NE(shortOne, nullptr);
    ASSERT_NE(longOne, nullptr);
    node->attachAndPassOwnershipOfEffect(shortOne);
    node->attachAndPassOwnershipOfEffect(longOne);
    ASSERT_EQ(node->getNumEffects(), 3);

    // A WorldEffect with no emitters is done at once, so the first update removes it and leaves
    // two.
    node->updateEffects(0.01f);
    ASSERT_EQ(node->getNumEffects(), 2) << "the empty effect goes on its first update";
    EXPECT_FLOAT_EQ(longOne->getMountTransform().translation.x, 4.0f);
    EXPECT_FLOAT_EQ(longOne->getMountTransform().translation.z, 6.0f);
    node->setLocalPosition(Vector3(-1, 0, 2));
    node->updateEffects(0.01f);
    EXPECT_FLOAT_EQ(longOne->getMountTransform().translation.x, -1.0f) << "the mount follows the moved node";

    // Step an injected clock: the counts only fall, "short" goes first, "long"
    // within its lifetime plus a step.
    int count = node->getNumEffects();
    // t starts at 0.02 to count the two 0.01 s updates already made. Up to 40 further steps of
    // 0.05 s cover 2 s, more than either lifetime.
    f32 shortGone = -1, longGone = -1, t = 0.02f;
    for (int step = 0; step < 40 && count > 0; ++step) {
        node->updateEffects(0.05f);
        t += 0.05f;
        const int now = node->getNumEffects();
        EXPECT_LE(now, count);
        // These record the first time the count falls below 2 (short gone) and below 1 (long
        // gone).
        if (now < 2 && shortGone < 0) shortGone = t;
        if (now < 1 && longGone < 0) longGone = t;
        count = now;
    }
    // The bounds allow one 0.05 s step of slack around each lifetime. "short" at 0.3 s must go
    // between 0.25 and 0.5, "long" at 1.0 s between 0.95 and 1.2.
    EXPECT_GT(shortGone, 0.25f);
    EXPECT_LT(shortGone, 0.5f);
    EXPECT_GT(longGone, 0.95f);
    EXPECT_LT(longGone, 1.2f);
    EXPECT_EQ(node->getNumEffects(), 0);

    // Effects still running when the node is cleared or destroyed go with it.
    node->attachAndPassOwnershipOfEffect(WorldEffect::CreateFromResource(set, 1));
    node->updateEffects(0.01f);
    node->clearEffects();
    EXPECT_EQ(node->getNumEffects(), 0);
    node->attachAndPassOwnershipOfEffect(WorldEffect::CreateFromResource(set, 1));
    node->updateEffects(0.01f);
    node->release();
    set->release();
}
