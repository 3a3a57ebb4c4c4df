// Scene files (".qzscn", resource type 6): a hierarchy of node records (plain
// nodes, models, lights, cameras, atmospheres and references to other scene
// files) with the models, skeletons, scene materials, light sets and the
// animation set they use. The resource keeps the bytes and builds from them
// what must exist before any tree: render materials, referenced scenes,
// embedded models and the embedded animation set. Trees are built on demand
// (SceneNode::CreateTreeFromResource).
//
// Before anything is built the whole file is checked (InspectData): the size
// word, every table, type block, binding list, joint list and blend map lies
// inside the blob; indices of models, skeletons, scene materials, joints and
// animations name an entry; each binding's animation is of its property's
// kind and the property belongs to the record; names and reference paths are
// terminated, paths name scene files; parent chains end at -1; embedded models,
// materials and the animation set pass their own checks. A file that fails is
// logged with the reason and refused: nothing is built. A version other than
// 106 stops the program; so do (when the tree is built) an unknown node type or
// light kind: the check reports those as stops.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/scene/SceneData.h"

namespace brisvel {

class AnimResource;
class Material;
class ModelResource;

class SceneResource : public Resource {
public:
    enum { kVersion = 106 };
    enum CheckResult { kCheckValid = 0, kCheckStops = 1, kCheckInvalid = 2 };

    // The factory of resource type 6: an empty resource.
    static Resource* CreateEmpty(unsigned id);
    static SceneResource* LoadFromFileAsync(const char* path);
    // A scene embedded in the `size` bytes at `base` (header first), with an id
    // embedded in the resource being loaded. A loaded scene resource of that id
    // gains a reference and is returned; otherwise the bytes are read (copied,
    // or in place for the second form, which the caller keeps alive). Null when
    // the data is refused.
    static SceneResource* CreateFromData(const SceneData* header, const unsigned char* base, u32 size);
    static SceneResource* CreateFromDataWithoutCopying(const SceneData* header, const unsigned char* base, u32 size);

    // The check of the `size` bytes at `base`; `reason` receives a text for the
    // log on a result other than valid.
    static CheckResult InspectData(const unsigned char* base, u32 size, const char** reason);
    static bool CheckData(const unsigned char* base, u32 size, const char** reason);

    ~SceneResource() override;

    u32 getLoadFlags() override { return 1; }
    void loadFromData(Data* data) override;
    bool areAllDependenciesLoaded() override;

    // Reads the blob (copied when `copy`): false (logged, nothing built) when refused.
    bool initFromData(const unsigned char* bytes, u32 available, bool copy);

    const unsigned char* getBytes() const { return bytes; }
    u32 getSize() const { return header.size; }
    const SceneData& getHeader() const { return header; }

    int getNumNodes() const { return bytes ? int(header.numNodes) : 0; }
    // Null outside the table.
    const SceneNodeData* getNodeAt(int i) const;
    const SceneNodeData* getRootNode() const { return getNodeAt(0); }
    // The index of a record of this resource, -1 for any other pointer.
    int getNodeIndex(const SceneNodeData* node) const;
    int getNumSceneMaterials() const { return bytes ? int(header.numMaterials) : 0; }
    const SceneMaterialData* getSceneMaterialAt(int i) const;
    // The render material made from scene material record i (null outside the
    // table or when its material could not be made).
    Material* getRenderMaterialAt(int i) const;
    int getNumSkeletons() const { return bytes ? int(header.numSkeletons) : 0; }
    const SceneSkeletonData* getSkeletonAt(int i) const;
    int getNumLightSets() const { return lightMasks.count; }
    u32 getLightSetAt(int i) const { return i >= 0 && i < lightMasks.count ? lightMasks[i] : 0; }
    int getNumModels() const { return models.count; }
    ModelResource* getModelAt(int i) const { return i >= 0 && i < models.count ? models[i] : nullptr; }
    AnimResource* getAnimResource() const { return anim; }
    int getNumModelNodes() const { return modelNodes.count; }
    const SceneNodeData* getModelNodeAt(int i) const { return modelNodes[i]; }
    int getNumCameraNodes() const { return cameraNodes.count; }
    const SceneNodeData* getCameraNodeAt(int i) const { return cameraNodes[i]; }
    int getNumReferences() const { return references.count; }
    // Null for a reference that could not be started (logged).
    SceneResource* getReferenceAt(int i) const { return references[i]; }

    // A record's binding list and a pointer into the blob at an offset the check accepted.
    const SceneAnimBindingData* getBindings(const SceneObjectData* object) const;
    const unsigned char* at(u32 offset) const { return bytes + offset; }

protected:
    explicit SceneResource(unsigned id);

private:
    void clearContents();
    // The walk of areAllDependenciesLoaded: a scene met again on it counts as loaded.
    bool dependenciesLoaded();

    unsigned char* bytes = nullptr;
    bool ownsBytes = false;
    bool visiting = false;
    SceneData header = {};
    FlexArray<const SceneNodeData*> modelNodes;
    FlexArray<const SceneNodeData*> cameraNodes;
    FlexArray<u32> lightMasks;
    FlexArray<ModelResource*> models;
    AnimResource* anim = nullptr;
    FlexArray<SceneResource*> references;
    FlexArray<Material*> materials;
};

// Register and unregister resource type 6 for "qzscn" files; Scene_Begin
// returns the type's manager.
ResourceTypeManager* Scene_Begin();
void Scene_End();

}  // namespace brisvel
