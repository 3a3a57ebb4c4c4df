// Scene files written by the tests and the scene fuzz target (no test
// framework here, so both can use it). A SceneWriter collects nodes,
// skeletons, scene materials and light sets, embeds copies of the test model
// (ModelFile.h) and an animation set (AnimFile.h), and writes one blob whose
// header is at byte 0. write() returns where everything lies, so that tests can
// break single fields.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../anim/AnimFile.h"
#include "../model/ModelFile.h"
#include "brisvel/math/TransformBlendMap.h"
#include "brisvel/scene/SceneData.h"

namespace scenefile {

using namespace brisvel;
using Blob = modeltest::Writer;

// Defaults to no joint, the origin and the identity rotation.
struct Anchor {
    std::string name;
    i32 joint = -1;
    f32 position[3] = {0, 0, 0};
    f32 orientation[4] = {0, 0, 0, 1};
};

// Each entry in sections is a bit index into sectionMask: section 10 sets bit 2 of byte 1.
struct MaterialBinding {
    u32 material = 0;
    std::vector<int> sections;
};

// type decides which of the type-specific fields write() serializes; fields for other types are
// ignored.
struct Node {
    std::string name;
    i16 type = kSceneObjectNode;
    i16 parent = -1;
    u32 flags = 0;
    TransformData transform = {{0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}};
    std::vector<SceneAnimBindingData> bindings;
    // Models.
    i16 model = 0;
    i16 skeleton = -1;
    std::vector<MaterialBinding> materials;
    std::vector<Anchor> anchors;
    std::vector<i32> blendSources;  // a blend map of one pair an entry: the source with weight 1
    // Lights, cameras, atmospheres, references.
    SceneLightData light = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u, 1.0f, 10.0f, 0.5f, 12.0f, 1, 0, {0, 0}, 0xFFFFFFFFu};
    SceneCameraData camera = {{1.0f, 1.5f, -1, 1, 1, -1, 1.0f, 100.0f}, 1};
    SceneAtmosphereData atmosphere = {0xFF336699u, 0xFF808080u, 10.0f, 50.0f};
    // Only reference nodes use this; it is stored as a NUL-terminated string.
    std::string path;
};

// The joints are copied into the blob as given.
struct Skeleton {
    std::string name;
    std::vector<SceneJointData> joints;
    std::vector<SceneAnimBindingData> bindings;
};

// shader is cut to fit MaterialData::shaderName with room left for a NUL.
struct MaterialSpec {
    std::string name;
    std::string shader = "Shaders/flat.qzshader";
    u32 diffuse = 0xFFFFFFFFu;
    u32 lightSet = 0xFFFFFFFFu;
    std::vector<SceneAnimBindingData> bindings;
};

// Where the parts of a written scene lie.
struct Layout {
    // Offsets into the blob as write() allocated them. header is always 0, since it is allocated
    // first.
    u32 header = 0, nodes = 0, skeletons = 0, materials = 0, lightSets = 0, models = 0;
    std::vector<u32> nodeData;        // per node: its type block (0 for plain nodes)
    std::vector<u32> nodeBindings;    // per node: its binding list (0 for none)
    std::vector<u32> materialBindings, anchors, blendMaps;  // per node (0 for none)
    std::vector<u32> joints;          // per skeleton
    std::vector<u32> materialRecords; // per scene material: its MaterialData
    animfile::Layout anim;

    // Offset of record i in the fixed-size table, for example nodes + 2 * sizeof(SceneNodeData)
    // for node 2.
    u32 node(int i) const { return nodes + u32(i) * u32(sizeof(SceneNodeData)); }
    u32 skeleton(int i) const { return skeletons + u32(i) * u32(sizeof(SceneSkeletonData)); }
    u32 material(int i) const { return materials + u32(i) * u32(sizeof(SceneMaterialData)); }
};

inline Node Named(const std::string& name) {
    Node n;
    n.name = name;
    return n;
}

inline SceneAnimBindingData Bind(int anim, int type) { return SceneAnimBindingData{i16(anim), i16(type)}; }

// A pure translation with identity rotation and unit scale.
inline TransformData Translation(f32 x, f32 y, f32 z) { return TransformData{{x, y, z}, {0, 0, 0, 1}, {1, 1, 1}}; }

// Public fields describe the scene, and write() turns them into one blob. They can be changed
// between calls to write further variants.
class SceneWriter {
public:
    std::vector<Node> nodes;
    std::vector<Skeleton> skeletons;
    std::vector<MaterialSpec> materials;
    std::vector<u32> lightSets;
    int models = 1;         // copies of the test model (or of writeModel's)
    // Writes another model at the end of the blob and returns its header offset.
    std::function<u32(Blob&)> writeModel;
    bool withAnims = true;  // embed `anims`
    animfile::SetWriter anims = animfile::TestSet();

    // The returned index can be used as the parent of later nodes.
    int add(const Node& n) {
        nodes.push_back(n);
        return int(nodes.size()) - 1;
    }

    Blob write(Layout* out = nullptr) const {
        Blob w;
        Layout l;
        // The fixed tables are allocated first so their offsets are known. Each record is put only
        // after its variable data is allocated, so the offsets it stores are final.
        l.header = w.alloc(sizeof(SceneData));
        l.nodes = w.alloc(sizeof(SceneNodeData) * nodes.size());
        l.skeletons = w.alloc(sizeof(SceneSkeletonData) * skeletons.size());
        l.materials = w.alloc(sizeof(SceneMaterialData) * materials.size());
        l.lightSets = w.add(lightSets);
        // One 4-byte header offset per model, filled in after the models are written at the end.
        l.models = w.alloc(4 * size_t(models));

        for (size_t i = 0; i < nodes.size(); ++i) {
            const Node& n = nodes[i];
            SceneNodeData r;
            // Zeroing first means unused fields and padding are 0, and a missing part reads as
            // offset 0.
            std::memset(&r, 0, sizeof r);
            // writeObject pushes one bindings offset per node, keeping l.nodeBindings indexed like
            // nodes.
            writeObject(&w, &r.object, n.name, n.bindings, &l.nodeBindings);
            r.type = n.type;
            r.parent = n.parent;
            r.flags = n.flags;
            r.transform = n.transform;
            u32 data = 0, bindings = 0, anchors = 0, blend = 0;
            // Any other type gets no type block, and its dataOffset stays 0.
            switch (n.type) {
            case kSceneObjectModel: {
                SceneModelData m;
                std::memset(&m, 0, sizeof m);
                data = w.alloc(sizeof m);
                m.modelIndex = n.model;
                m.skeletonIndex = n.skeleton;
                if (!n.materials.empty()) {
                    bindings = w.alloc(sizeof(SceneMaterialBindingData) * n.materials.size());
                    for (size_t b = 0; b < n.materials.size(); ++b) {
                        SceneMaterialBindingData mb;
                        std::memset(&mb, 0, sizeof mb);
                        mb.materialIndex = n.materials[b].material;
                        for (int s : n.materials[b].sections) mb.sectionMask[s / 8] |= u8(1u << (s % 8));
                        w.put(bindings + u32(b * sizeof mb), mb);
                    }
                }
                m.materialBindingsOffset = bindings;
                m.numMaterialBindings = u32(n.materials.size());
                if (!n.anchors.empty()) {
                    anchors = w.alloc(sizeof(SceneAnchorData) * n.anchors.size());
                    for (size_t a = 0; a < n.anchors.size(); ++a) {
                        SceneAnchorData ad;
                        std::memset(&ad, 0, sizeof ad);
                        // With the record zeroed and one byte held back, a long name is truncated
                        // but still NUL-terminated.
                        std::strncpy(ad.name, n.anchors[a].name.c_str(), sizeof ad.name - 1);
                        ad.joint = n.anchors[a].joint;
                        std::memcpy(ad.position, n.anchors[a].position, sizeof ad.position);
                        std::memcpy(ad.orientation, n.anchors[a].orientation, sizeof ad.orientation);
                        w.put(anchors + u32(a * sizeof ad), ad);
                    }
                }
                m.anchorsOffset = anchors;
                m.numAnchors = u32(n.anchors.size());
                if (!n.blendSources.empty()) blend = writeBlendMap(&w, n.blendSources);
                m.blendMapOffset = blend;
                w.put(data, m);
                break;
            }
            case kSceneObjectLight:
                data = w.alloc(sizeof n.light);
                w.put(data, n.light);
                break;
            case kSceneObjectCamera:
                data = w.alloc(sizeof n.camera);
                w.put(data, n.camera);
                break;
            case kSceneObjectAtmosphere:
                data = w.alloc(sizeof n.atmosphere);
                w.put(data, n.atmosphere);
                break;
            case kSceneObjectReference:
                // Room for the path plus its terminating NUL.
                data = w.alloc(n.path.size() + 1);
                std::memcpy(&w.bytes[data], n.path.c_str(), n.path.size() + 1);
                break;
            default:
                break;
            }
            r.dataOffset = data;
            // All four vectors get an entry for every node, including zero entries, so index i
            // always means node i.
            l.nodeData.push_back(data);
            l.materialBindings.push_back(bindings);
            l.anchors.push_back(anchors);
            l.blendMaps.push_back(blend);
            w.put(l.node(int(i)), r);
        }

        // Bindings of skeletons and materials are written, but the Layout does not keep their
        // offsets.
        std::vector<u32> unusedBindings;
        for (size_t i = 0; i < skeletons.size(); ++i) {
            const Skeleton& s = skeletons[i];
            SceneSkeletonData r;
            std::memset(&r, 0, sizeof r);
            writeObject(&w, &r.object, s.name, s.bindings, &unusedBindings);
            r.jointsOffset = w.add(s.joints);
            r.numJoints = u32(s.joints.size());
            l.joints.push_back(r.jointsOffset);
            w.put(l.skeleton(int(i)), r);
        }
        for (size_t i = 0; i < materials.size(); ++i) {
            const MaterialSpec& m = materials[i];
            SceneMaterialData r;
            std::memset(&r, 0, sizeof r);
            writeObject(&w, &r.object, m.name, m.bindings, &unusedBindings);
            // The material's MaterialData is a separate block; its offset is kept in
            // materialRecords.
            r.materialOffset = w.alloc(sizeof(MaterialData));
            MaterialData md;
            std::memset(&md, 0, sizeof md);
            std::strncpy(md.shaderName, m.shader.c_str(), sizeof md.shaderName - 1);
            md.ambient = 0xFFFFFFFFu;
            md.diffuse = m.diffuse;
            md.specular = 0xFFFFFFFFu;
            md.specularPower = 8.0f;
            md.sceneMask = md.lightMask = 0xFFFFFFFFu;
            w.put(r.materialOffset, md);
            r.lightSet = m.lightSet;
            l.materialRecords.push_back(r.materialOffset);
            w.put(l.material(int(i)), r);
        }
        // Each copy is written in full, either by writeModel or as the test model, and slot i gets
        // its header offset.
        for (int i = 0; i < models; ++i) {
            modeltest::Layout ml;
            if (writeModel) ml.header = writeModel(w);
            else modeltest::WriteTestModel(w, &ml);
            w.put(l.models + u32(4 * i), ml.header);
        }
        SceneData h;
        std::memset(&h, 0, sizeof h);
        // With withAnims false, animSetOffset stays 0.
        if (withAnims) {
            l.anim = anims.write(&w);
            h.animSetOffset = l.anim.header;
        }
        h.version = 106;
        // size is read after every allocation, so it covers the whole blob; anything allocated
        // after this line would fall outside it.
        h.size = u32(w.bytes.size());
        h.skeletonsOffset = l.skeletons;
        h.numSkeletons = u32(skeletons.size());
        h.materialsOffset = l.materials;
        h.numMaterials = u32(materials.size());
        h.nodesOffset = l.nodes;
        h.numNodes = u32(nodes.size());
        h.lightSetsOffset = l.lightSets;
        h.numLightSets = u32(lightSets.size());
        h.modelsOffset = l.models;
        h.numModels = u32(models);
        w.put(l.header, h);
        if (out) *out = l;
        return w;
    }

private:
    // Names are truncated the same way as anchor names. An empty binding list gets offset 0 and
    // count 0.
    static void writeObject(Blob* w, SceneObjectData* o, const std::string& name,
                            const std::vector<SceneAnimBindingData>& bindings, std::vector<u32>* where) {
        std::strncpy(o->name, name.c_str(), sizeof o->name - 1);
        o->numBindings = u32(bindings.size());
        o->bindingsOffset = bindings.empty() ? 0 : w->add(bindings);
        where->push_back(o->bindingsOffset);
    }
    // Each entry is 36 bytes: the source index at byte 0, weight 1.0 at byte 4 and the i32 value 1
    // at byte 32. Returns the header offset, which write() stores as blendMapOffset.
    static u32 writeBlendMap(Blob* w, const std::vector<i32>& sources) {
        const u32 header = w->alloc(sizeof(TransformBlendMapData));
        const u32 entries = w->alloc(36 * sources.size());
        for (size_t i = 0; i < sources.size(); ++i) {
            const u32 at = entries + u32(36 * i);
            w->put(at, sources[i]);
            w->put(at + 4, 1.0f);
            w->put(at + 32, i32(1));
        }
        w->put(header, TransformBlendMapData{entries, i32(sources.size())});
        return header;
    }
};

}  // namespace scenefile
