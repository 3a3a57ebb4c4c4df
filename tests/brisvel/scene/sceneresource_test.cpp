// Scene files: a written scene loads as written, waits for its references,
// refuses every malformed field before building anything, and stops on the
// version word.
#include <gtest/gtest.h>

#include <functional>

#include "SceneTestUtil.h"
#include "brisvel/file/Data.h"
#include "brisvel/model/ModelResource.h"
#include "brisvel/render/Material.h"

using namespace scenetest;

namespace {

// Overwrites bytes at offset `at` through Blob::put; T sets the width written (u32 four bytes, i16
// two, u8 one).
template <class T>
void Patch(Blob* w, u32 at, T value) {
    w->put(at, value);
}

// Checks every accessor against FullScene: six nodes (indices 0–5), one model and one camera node,
// two light sets, one skeleton and one material, with out-of-range indices returning null or 0
// rather than failing.
TEST_F(SceneFixture, AWrittenSceneLoadsAsWritten) {
    Layout l;
    files["full.qzscn"] = FullScene().write(&l).bytes;
    Start();
    SceneResource* scene = LoadScene("full.qzscn");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->isLoaded());
    EXPECT_TRUE(scene->areAllDependenciesLoaded());
    // Node 5 is "child", whose parent is the model at index 1. Index 6 is one past the last node
    // and -1 is below the first, so both read as null.
    ASSERT_EQ(scene->getNumNodes(), 6);
    EXPECT_STREQ(scene->getRootNode()->object.name, "root");
    EXPECT_EQ(scene->getNodeAt(5)->parent, 1);
    EXPECT_EQ(scene->getNodeAt(6), nullptr);
    EXPECT_EQ(scene->getNodeAt(-1), nullptr);
    EXPECT_EQ(scene->getNodeIndex(scene->getNodeAt(4)), 4);
    EXPECT_EQ(scene->getNodeIndex(nullptr), -1);
    ASSERT_EQ(scene->getNumModelNodes(), 1);
    EXPECT_STREQ(scene->getModelNodeAt(0)->object.name, "model");
    ASSERT_EQ(scene->getNumCameraNodes(), 1);
    EXPECT_STREQ(scene->getCameraNodeAt(0)->object.name, "camera");
    ASSERT_EQ(scene->getNumLightSets(), 2);
    EXPECT_EQ(scene->getLightSetAt(1), 0x6u);
    // Index 2 lies past the two written light sets and reads as 0.
    EXPECT_EQ(scene->getLightSetAt(2), 0u);
    ASSERT_EQ(scene->getNumModels(), 1);
    ASSERT_NE(scene->getModelAt(0), nullptr);
    EXPECT_EQ(scene->getModelAt(0)->getNumSections(), 2);
    ASSERT_NE(scene->getAnimResource(), nullptr);
    // Seven animations are expected, which covers the highest index FullScene binds (6, on the
    // model).
    EXPECT_EQ(scene->getAnimResource()->getNumAnimations(), 7);
    ASSERT_EQ(scene->getNumSkeletons(), 1);
    EXPECT_STREQ(scene->getSkeletonAt(0)->object.name, "bones");
    ASSERT_EQ(scene->getNumSceneMaterials(), 1);
    EXPECT_STREQ(scene->getSceneMaterialAt(0)->object.name, "paint");
    ASSERT_NE(scene->getRenderMaterialAt(0), nullptr);
    EXPECT_EQ(scene->getRenderMaterialAt(1), nullptr);
    const SceneAnimBindingData* b = scene->getBindings(&scene->getSceneMaterialAt(0)->object);
    ASSERT_NE(b, nullptr);
    // Bindings come back in the material's written order, so entry 1 is the second, the alpha
    // binding.
    EXPECT_EQ(b[1].animType, kSceneAnimAlpha);
    scene->release();
}

TEST_F(SceneFixture, ReferencesAreLoadedAndWaitedFor) {
    SceneWriter inner;
    inner.add(Named("inner"));
    files["inner.qzscn"] = inner.write().bytes;
    SceneWriter outer;
    // No models and no animation set, so the only dependencies of outer are its references.
    outer.models = 0;
    outer.withAnims = false;
    outer.add(Named("outer"));
    Node ref;
    ref.name = "ref";
    ref.type = kSceneObjectReference;
    ref.parent = 0;
    ref.path = "inner.qzscn";
    outer.add(ref);
    // A copy of the reference node that points back at outer itself; it is expected to be dropped
    // and logged rather than followed.
    Node self = ref;
    self.path = "outer.qzscn";
    outer.add(self);
    files["outer.qzscn"] = outer.write().bytes;
    Start();
    testsupport::LogCapture log;
    SceneResource* scene = SceneResource::LoadFromFileAsync("outer.qzscn");
    ASSERT_NE(scene, nullptr);
    // Checked straight after the asynchronous request, before any blocking call.
    EXPECT_FALSE(scene->isLoaded() && scene->areAllDependenciesLoaded()) << "nothing read yet";
    Resource_BlockUntilLoaded(scene);
    ASSERT_TRUE(scene->isLoaded());
    ASSERT_EQ(scene->getNumReferences(), 2);
    SceneResource* reference = scene->getReferenceAt(0);
    ASSERT_NE(reference, nullptr);
    // The outer scene counts as loaded only with the inner one and its own dependencies.
    if (!reference->isLoaded()) {
        EXPECT_FALSE(scene->areAllDependenciesLoaded());
    }
    Resource_BlockUntilLoaded(reference);
    // Lets pending resource work complete before the dependency check is repeated.
    Resource_Sync();
    EXPECT_TRUE(reference->isLoaded());
    EXPECT_TRUE(scene->areAllDependenciesLoaded());
    // The self reference keeps its slot, so the count stays 2, but the slot holds null.
    EXPECT_EQ(scene->getReferenceAt(1), nullptr) << "a scene does not reference itself";
    EXPECT_TRUE(testsupport::LogCapture::Contains("references itself"));
    scene->release();
}

TEST_F(SceneFixture, ReferenceCyclesEndTheDependencyWalk) {
    // a references b, b references a: the walk ends and both count as loaded.
    auto referencing = [](const char* name, const char* path) {
        SceneWriter s;
        s.models = 0;
        s.withAnims = false;
        s.add(Named(name));
        Node ref;
        ref.name = "ref";
        ref.type = kSceneObjectReference;
        ref.parent = 0;
        ref.path = path;
        s.add(ref);
        return s.write().bytes;
    };
    files["a.qzscn"] = referencing("a", "b.qzscn");
    files["b.qzscn"] = referencing("b", "a.qzscn");
    Start();
    SceneResource* a = LoadScene("a.qzscn");
    ASSERT_TRUE(a->isLoaded());
    Resource_Sync();
    SceneResource* b = a->getReferenceAt(0);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isLoaded());
    // Capture begins here, so the "reference cycle" line checked below has to come from the
    // dependency walk that follows.
    testsupport::LogCapture log;
    EXPECT_TRUE(a->areAllDependenciesLoaded());
    // The back reference is dropped, so that releasing a frees both.
    EXPECT_EQ(b->getReferenceAt(0), nullptr);
    EXPECT_TRUE(testsupport::LogCapture::Contains("reference cycle"));
    // Asked again after the back reference is dropped, the walk still finishes and reports loaded.
    EXPECT_TRUE(a->areAllDependenciesLoaded());
    a->release();
}

// One refused file. change edits the writer before writing and patch edits the bytes using the
// Layout offsets; either may be null.
struct Malformation {
    const char* name;
    std::function<void(SceneWriter*)> change;              // before writing
    std::function<void(Blob*, const Layout&)> patch;       // after writing
};

std::vector<Malformation> Malformations() {
    // Far beyond the size of any written scene, so each offset patched to it points outside the
    // data.
    const u32 far = 0x7FFFFFF0u;
    // The header words patched here, by byte offset, are: 12 size, 16 skeletons, 20 skeleton
    // count, 24 materials, 32 nodes, 36 node count, 40 light sets, 48 model table and 56 animation
    // set. Node records hold a 48-byte name, then the bindings offset at +48, the type at +56, the
    // parent at +60 and the type block offset at +108. Anchors are 96 bytes each with the joint at
    // +64, and joints are 44 bytes each with the parent at +40.
    return {
        {"size word below the header", nullptr, [](Blob* w, const Layout&) { Patch<u32>(w, 12, 20); }},
        {"size word past the data", nullptr, [](Blob* w, const Layout&) { Patch<u32>(w, 12, u32(w->bytes.size() + 1)); }},
        {"skeletons past the end", nullptr, [=](Blob* w, const Layout&) { Patch<u32>(w, 16, far); }},
        {"skeleton count too large", nullptr, [](Blob* w, const Layout&) { Patch<u32>(w, 20, 0x10000000u); }},
        {"materials past the end", nullptr, [=](Blob* w, const Layout&) { Patch<u32>(w, 24, far); }},
        {"nodes past the end", nullptr, [=](Blob* w, const Layout&) { Patch<u32>(w, 32, far); }},
        {"no nodes", nullptr, [](Blob* w, const Layout&) { Patch<u32>(w, 36, 0); }},
        {"node count too large", nullptr, [](Blob* w, const Layout&) { Patch<u32>(w, 36, 0xFFFFFFFFu); }},
        {"misaligned nodes", nullptr, [](Blob* w, const Layout& l) { Patch<u32>(w, 32, l.nodes + 2); }},
        {"light sets past the end", nullptr, [=](Blob* w, const Layout&) { Patch<u32>(w, 40, far); }},
        {"model table past the end", nullptr, [=](Blob* w, const Layout&) { Patch<u32>(w, 48, far); }},
        {"model offset past the end", nullptr, [=](Blob* w, const Layout& l) { Patch<u32>(w, l.models, far); }},
        {"embedded model broken", nullptr, [](Blob* w, const Layout& l) {
             // Follows the model table's first entry to the embedded model and sets its section
             // count to 1000, far above the two sections written.
             Patch<u32>(w, w->get<u32>(l.models) + u32(offsetof(ModelData, numSections)), 1000);
         }},
        {"animation set past the end", nullptr, [=](Blob* w, const Layout&) { Patch<u32>(w, 56, far); }},
        {"animation set broken", nullptr, [](Blob* w, const Layout& l) {
             // Sets the animation set's count to 1000 against the seven animations written.
             Patch<u32>(w, l.anim.header + u32(offsetof(AnimSetData, numAnims)), 1000);
         }},
        {"node name not terminated", nullptr, [](Blob* w, const Layout& l) { std::memset(&w->bytes[l.node(2)], 'x', 48); }},
        {"bindings past the end", nullptr, [=](Blob* w, const Layout& l) { Patch<u32>(w, l.node(0) + 48, far); }},
        {"binding of a missing animation", nullptr, [](Blob* w, const Layout& l) { Patch<i16>(w, l.nodeBindings[0], 7); }},
        {"binding of a negative animation", nullptr, [](Blob* w, const Layout& l) { Patch<i16>(w, l.nodeBindings[0], -1); }},
        {"binding of type 0", nullptr, [](Blob* w, const Layout& l) { Patch<i16>(w, l.nodeBindings[0] + 2, 0); }},
        {"binding of type 40", nullptr, [](Blob* w, const Layout& l) { Patch<i16>(w, l.nodeBindings[0] + 2, 40); }},
        {"binding of type -3", nullptr, [](Blob* w, const Layout& l) { Patch<i16>(w, l.nodeBindings[0] + 2, -3); }},
        {"node bound to a material property", nullptr,
         [](Blob* w, const Layout& l) { Patch<i16>(w, l.nodeBindings[0] + 2, kSceneAnimAlpha); }},
        {"transform bound to a float animation", nullptr, [](Blob* w, const Layout& l) { Patch<i16>(w, l.nodeBindings[0], 0); }},
        {"binding without an animation set", [](SceneWriter* s) { s->withAnims = false; }, nullptr},
        {"skeleton property on a node", [](SceneWriter* s) { s->nodes[0].bindings = {Bind(5, kSceneAnimSkeleton)}; }, nullptr},
        {"material binding of a skeleton animation",
         [](SceneWriter* s) { s->materials[0].bindings = {Bind(5, kSceneAnimDiffuse)}; }, nullptr},
        {"parent past the nodes", nullptr, [](Blob* w, const Layout& l) { Patch<i16>(w, l.node(3) + 60, 6); }},
        {"parent below -1", nullptr, [](Blob* w, const Layout& l) { Patch<i16>(w, l.node(3) + 60, -2); }},
        {"root is its own parent", nullptr, [](Blob* w, const Layout& l) { Patch<i16>(w, l.node(0) + 60, 0); }},
        {"root under its grandchild", nullptr, [](Blob* w, const Layout& l) { Patch<i16>(w, l.node(0) + 60, 5); }},
        {"model block past the end", nullptr, [=](Blob* w, const Layout& l) { Patch<u32>(w, l.node(1) + 108, far); }},
        {"model index past the table", nullptr, [](Blob* w, const Layout& l) { Patch<i16>(w, l.nodeData[1], 1); }},
        {"negative model index", nullptr, [](Blob* w, const Layout& l) { Patch<i16>(w, l.nodeData[1], -1); }},
        {"skeleton index past the table", nullptr, [](Blob* w, const Layout& l) { Patch<i16>(w, l.nodeData[1] + 2, 1); }},
        {"skeleton index -2", nullptr, [](Blob* w, const Layout& l) { Patch<i16>(w, l.nodeData[1] + 2, -2); }},
        {"material bindings past the end", nullptr, [=](Blob* w, const Layout& l) { Patch<u32>(w, l.nodeData[1] + 4, far); }},
        {"material binding of a missing material", nullptr,
         [](Blob* w, const Layout& l) { Patch<u32>(w, l.materialBindings[1], 1); }},
        {"anchors past the end", nullptr, [=](Blob* w, const Layout& l) { Patch<u32>(w, l.nodeData[1] + 12, far); }},
        {"anchor name not terminated", nullptr, [](Blob* w, const Layout& l) { std::memset(&w->bytes[l.anchors[1]], 'a', 64); }},
        {"anchor joint past the skeleton", nullptr, [](Blob* w, const Layout& l) { Patch<i32>(w, l.anchors[1] + 96 + 64, 2); }},
        {"anchor joint without a skeleton", nullptr, [](Blob* w, const Layout& l) {
             // The model loses its skeleton (-1) while the second anchor, "hand", still names
             // joint 0.
             Patch<i16>(w, l.nodeData[1] + 2, -1);
             Patch<i32>(w, l.anchors[1] + 96 + 64, 0);
         }},
        {"blend map past the end", nullptr, [=](Blob* w, const Layout& l) { Patch<u32>(w, l.nodeData[1] + 20, far); }},
        {"blend map entries past the end", nullptr, [=](Blob* w, const Layout& l) { Patch<u32>(w, l.blendMaps[1], far); }},
        {"blend map entry without pairs", nullptr,
         [](Blob* w, const Layout& l) { Patch<i32>(w, w->get<u32>(l.blendMaps[1]) + 32, 0); }},
        {"light block past the end", nullptr, [=](Blob* w, const Layout& l) { Patch<u32>(w, l.node(2) + 108, far); }},
        {"camera block past the end", nullptr, [=](Blob* w, const Layout& l) { Patch<u32>(w, l.node(3) + 108, far - 8); }},
        {"atmosphere block past the end", nullptr, [](Blob* w, const Layout& l) {
             // Points the atmosphere block at the last 8 bytes, fewer than the block needs.
             Patch<u32>(w, l.node(4) + 108, u32(w->bytes.size() - 8));
         }},
        {"reference path not terminated", [](SceneWriter* s) {
             // Adds a seventh node, index 6, so the patch can point its path at the file's final
             // byte and overwrite it with 'x', leaving no terminator inside the data.
             Node r;
             r.name = "ref";
             r.type = kSceneObjectReference;
             r.parent = 0;
             r.path = "x.qzscn";
             s->add(r);
         },
         [](Blob* w, const Layout& l) { Patch<u32>(w, l.node(6) + 108, u32(w->bytes.size() - 1)); Patch<u8>(w, u32(w->bytes.size() - 1), 'x'); }},
        {"reference to another type", [](SceneWriter* s) {
             // The path names an animation file, so the reference resolves to a type other than
             // scene.
             Node r;
             r.name = "ref";
             r.type = kSceneObjectReference;
             r.parent = 0;
             r.path = "walk.qzanim";
             s->add(r);
         },
         nullptr},
        {"skeleton joints past the end", nullptr, [=](Blob* w, const Layout& l) { Patch<u32>(w, l.skeleton(0) + 56, far); }},
        {"joint parent after it", nullptr, [](Blob* w, const Layout& l) { Patch<i32>(w, l.joints[0] + 40, 1); }},
        {"joint parent below -1", nullptr, [](Blob* w, const Layout& l) { Patch<i32>(w, l.joints[0] + 44 + 40, -5); }},
        {"skeleton name not terminated", nullptr, [](Blob* w, const Layout& l) { std::memset(&w->bytes[l.skeleton(0)], 's', 48); }},
        {"material record past the end", nullptr, [=](Blob* w, const Layout& l) { Patch<u32>(w, l.material(0) + 56, far); }},
        {"material record without a shader", nullptr,
         [](Blob* w, const Layout& l) { Patch<u8>(w, l.materialRecords[0] + u32(offsetof(MaterialData, shaderName)), 0); }},
    };
}

// The unaltered FullScene must pass CheckData first, so each refusal below comes from its own
// malformation. Every case is rebuilt from a fresh FullScene, never from the previous case's
// bytes.
TEST_F(SceneFixture, MalformedScenesAreRefusedBeforeAnythingIsBuilt) {
    Layout good;
    Blob valid = FullScene().write(&good);
    ASSERT_TRUE(SceneResource::CheckData(valid.bytes.data(), u32(valid.bytes.size()), nullptr));
    testsupport::LogCapture log;
    for (const Malformation& bad : Malformations()) {
        SCOPED_TRACE(bad.name);
        SceneWriter writer = FullScene();
        if (bad.change) bad.change(&writer);
        Layout l;
        Blob file = writer.write(&l);
        if (bad.patch) bad.patch(&file, l);
        const char* reason = nullptr;
        // InspectData must both classify the file as invalid and hand back a reason, which is then
        // matched against the log.
        EXPECT_EQ(SceneResource::InspectData(file.bytes.data(), u32(file.bytes.size()), &reason), SceneResource::kCheckInvalid);
        ASSERT_NE(reason, nullptr);
        // The log is emptied for each case, so the message check sees only this case's line.
        testsupport::LogCapture::Lines().clear();
        SceneResource* scene = static_cast<SceneResource*>(SceneResource::CreateEmpty(0));
        // A failed initFromData must leave nothing built: no nodes, no models, no animation set.
        // The log names the scene "(unnamed)" because it was created with id 0.
        EXPECT_FALSE(scene->initFromData(file.bytes.data(), u32(file.bytes.size()), true));
        EXPECT_FALSE(scene->isLoaded());
        EXPECT_EQ(scene->getNumNodes(), 0);
        EXPECT_EQ(scene->getNumModels(), 0);
        EXPECT_EQ(scene->getAnimResource(), nullptr);
        EXPECT_TRUE(testsupport::LogCapture::Contains(std::string("SceneResource: invalid scene (unnamed): ") + reason));
        scene->release();
    }
    // Every shorter copy of a scene whose last bytes are its animation set is refused.
    for (size_t size = 0; size < valid.bytes.size(); size += 7)
        EXPECT_NE(SceneResource::InspectData(valid.bytes.data(), u32(size), nullptr), SceneResource::kCheckValid) << size;
}

TEST_F(SceneFixture, StopsAreReportedAndTheVersionStops) {
    struct Case {
        const char* name;
        std::function<void(Blob*, const Layout&)> patch;
    } cases[] = {
        {"light kind 4", [](Blob* w, const Layout& l) { Patch<i8>(w, l.nodeData[2] + 28, 4); }},
        {"node type 7", [](Blob* w, const Layout& l) { Patch<i16>(w, l.node(5) + 56, 7); }},
    };
    for (const Case& c : cases) {
        Layout l;
        Blob file = FullScene().write(&l);
        c.patch(&file, l);
        // Unknown light kinds and node types are reported as kCheckStops, a result separate from
        // kCheckInvalid.
        EXPECT_EQ(SceneResource::InspectData(file.bytes.data(), u32(file.bytes.size()), nullptr), SceneResource::kCheckStops)
            << c.name;
    }
    Layout l;
    Blob file = FullScene().write(&l);
    // The version word at offset 4 is set to 105. Instead of being refused, loading panics, and
    // the message names both the file's value and the expected 106.
    Patch<u32>(&file, 4, 105);
    std::string message;
    SceneResource* scene = static_cast<SceneResource*>(SceneResource::CreateEmpty(0));
    EXPECT_TRUE(testsupport::CatchPanic([&] { scene->initFromData(file.bytes.data(), u32(file.bytes.size()), true); }, &message));
    EXPECT_NE(message.find("SceneResource: version mismatch (105 != 106)"), std::string::npos) << message;
    scene->release();
}

}  // namespace

namespace {

// A one-node scene named `root` (no models, no animations).
std::vector<u8> RootOnly(const char* root) {
    // Minimal blobs for the embedded-scene tests; with one node they can be written by name alone.
    SceneWriter s;
    s.models = 0;
    s.withAnims = false;
    s.add(Named(root));
    return s.write().bytes;
}

}  // namespace

TEST_F(SceneFixture, EmbeddedScenesCopyOrBorrowTheirBytes) {
    Start();
    struct Case {
        const char* name;
        SceneResource* (*create)(const SceneData*, const unsigned char*, u32);
        bool borrows;
    };
    const Case cases[] = {
        {"copied", SceneResource::CreateFromData, false},
        {"borrowed", SceneResource::CreateFromDataWithoutCopying, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<u8> first = RootOnly("first");
        std::vector<u8> second = RootOnly("second");
        // Embedded scenes made during this iteration take their ids under this owner. It is
        // rebuilt each iteration, so copied and borrowed cases do not share ids.
        AutoResourceID owner("holder.qzscn", kResourceTypeScene, AutoResourceID::kDynamic);
        const auto* h1 = reinterpret_cast<const SceneData*>(first.data());
        // `first` must outlive a borrowed scene, which reads it in place; here `a` is released
        // before the vector goes out of scope.
        SceneResource* a = c.create(h1, first.data(), u32(first.size()));
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isLoaded());
        EXPECT_STREQ(a->getRootNode()->object.name, "first");
        EXPECT_EQ(a->getBytes() == first.data(), c.borrows);
        // A second blob read under the same owner takes the owner's next
        // embedded id: its own resource, read from its own bytes.
        SceneResource* b =
            c.create(reinterpret_cast<const SceneData*>(second.data()), second.data(), u32(second.size()));
        ASSERT_NE(b, nullptr);
        EXPECT_NE(b, a);
        // Creating b added no reference to a.
        EXPECT_EQ(a->getReferenceCount(), 1);
        EXPECT_STREQ(b->getRootNode()->object.name, "second");
        // A copy no longer sees the caller's bytes; a borrowed blob is read in place.
        std::strcpy(reinterpret_cast<SceneNodeData*>(first.data() + h1->nodesOffset)->object.name, "changed");
        EXPECT_STREQ(a->getRootNode()->object.name, c.borrows ? "changed" : "first");
        b->release();
        a->release();
    }
}

TEST_F(SceneFixture, EmbeddedScenesRefuseBadBlobs) {
    Start();
    testsupport::LogCapture log;
    AutoResourceID owner("holder.qzscn", kResourceTypeScene, AutoResourceID::kDynamic);
    std::vector<u8> good = RootOnly("root");
    // Twenty bytes end before the header's size word is complete (offset 12) and well before its
    // later fields.
    std::vector<u8> cut(good.begin(), good.begin() + 20);
    struct Case {
        const char* name;
        const SceneData* header;
        const unsigned char* base;
        u32 size;
    };
    const Case cases[] = {
        {"no header", nullptr, good.data(), u32(good.size())},
        {"no base", reinterpret_cast<const SceneData*>(good.data()), nullptr, u32(good.size())},
        {"header not at the base", reinterpret_cast<const SceneData*>(good.data() + 4), good.data(), u32(good.size())},
        {"cut short", reinterpret_cast<const SceneData*>(cut.data()), cut.data(), u32(cut.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both entry points must refuse each bad input by returning null, whether they copy or
        // borrow.
        EXPECT_EQ(SceneResource::CreateFromData(c.header, c.base, c.size), nullptr);
        EXPECT_EQ(SceneResource::CreateFromDataWithoutCopying(c.header, c.base, c.size), nullptr);
    }
    // Nothing refused lingers under the shared id: a good blob still loads.
    SceneResource* scene =
        SceneResource::CreateFromData(reinterpret_cast<const SceneData*>(good.data()), good.data(), u32(good.size()));
    ASSERT_NE(scene, nullptr);
    EXPECT_STREQ(scene->getRootNode()->object.name, "root");
    scene->release();
}

TEST_F(SceneFixture, ASceneWaitsForItsMaterialTextures) {
    SceneWriter s;
    s.models = 0;
    s.withAnims = false;
    s.add(Named("root"));
    MaterialSpec paint;
    paint.name = "paint";
    s.materials = {paint};
    files["textured.qzscn"] = s.write().bytes;
    Start();
    SceneResource* scene = LoadScene("textured.qzscn");
    ASSERT_NE(scene, nullptr);
    // The shader referenced by the material finishes loading here; until textures are added, it is
    // the only dependency.
    Resource_Sync();
    ASSERT_TRUE(scene->areAllDependenciesLoaded()) << "shader loaded, no textures yet";
    Material* material = scene->getRenderMaterialAt(0);
    ASSERT_NE(material, nullptr);

    TextureResource* ready = rendertest::MakeTexture(2, 2);
    TextureResource* pending = nullptr;
    {
        AutoResourceID id("pending.qztex", kResourceTypeTexture, AutoResourceID::kDynamic);
        pending = static_cast<TextureResource*>(TextureResource::CreateEmpty(id));
    }
    ASSERT_FALSE(pending->isLoaded());
    struct Case {
        const char* name;
        TextureResource* resource;
        bool loaded;
    };
    const Case cases[] = {{"a loaded texture", ready, true}, {"a texture still loading", pending, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds a new slot named after the case. The loaded texture leaves the scene
        // complete; the pending one makes it incomplete.
        TextureSlot* slot = material->addTextureSlot(c.name);
        ASSERT_NE(slot, nullptr);
        Texture* t = Texture::LoadFromResource(c.resource, 0);
        slot->setTexture(t);
        // The local reference is released once the slot has been given the texture.
        t->release();
        EXPECT_EQ(scene->areAllDependenciesLoaded(), c.loaded);
    }
    scene->release();
    pending->release();
    ready->release();
}

namespace {

// A type number used only by SceneHolder; it is registered in the test and unregistered at its
// end.
const ResourceType kHolderType = ResourceType(50);

// A file type whose bytes are one embedded scene, read with CreateFromData.
class SceneHolder : public Resource {
public:
    static Resource* Create(unsigned id) { return new SceneHolder(id); }
    explicit SceneHolder(unsigned id) : Resource(id) {}
    ~SceneHolder() override {
        if (scene) scene->release();
    }
    // The whole file is one scene blob, copied into an embedded scene under this holder's id;
    // doneLoading is called even when CreateFromData returns null.
    void loadFromData(Data* data) override {
        scene = SceneResource::CreateFromData(reinterpret_cast<const SceneData*>(data->bytes), data->bytes, data->size);
        doneLoading();
    }
    SceneResource* scene = nullptr;
};

}  // namespace

TEST_F(SceneFixture, AReparsedOwnerGetsItsLiveEmbeddedSceneBack) {
    files["a.qzhold"] = RootOnly("embedded");
    Start();
    const char* extensions[] = {"qzhold"};
    Resource_RegisterType(kHolderType, SceneHolder::Create, extensions, 1);
    auto load = [] {
        auto* holder = static_cast<SceneHolder*>(Resource_LoadFromFileAsync("a.qzhold"));
        if (holder) Resource_BlockUntilLoaded(holder);
        return holder;
    };
    SceneHolder* first = load();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->scene, nullptr);
    SceneResource* kept = first->scene;
    // The extra reference keeps the embedded scene alive after its holder is released.
    kept->addReference();
    first->release();
    ASSERT_EQ(kept->getReferenceCount(), 1) << "the holder let go of its scene";
    // The file read again: the same embedded id, still loaded, comes back
    // with another reference instead of a second copy.
    SceneHolder* second = load();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->scene, kept);
    EXPECT_EQ(kept->getReferenceCount(), 2);
    // Releasing the second holder drops only its own reference, and the kept scene still reads its
    // original root name.
    second->release();
    EXPECT_EQ(kept->getReferenceCount(), 1);
    EXPECT_STREQ(kept->getRootNode()->object.name, "embedded");
    kept->release();
    Resource_UnregisterType(kHolderType);
}
