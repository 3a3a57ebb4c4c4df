// Scene models draw a render model with animatable scene materials on chosen
// sections, sections hidden by animation, skinning by a scene skeleton and
// named anchors for world effects. Scene skeletons hold rest joints and give
// joint matrices (animated or not); scene materials wrap a material whose
// colours, alpha and first four texture-slot transforms follow animations.
#pragma once

#include "brisvel/util/IndexSet.h"
#include "brisvel/math/Transform.h"
#include "brisvel/scene/SceneNode.h"

namespace brisvel {

class AnimSkeleton;
class Material;
class RenderModel;
class TransformBlendMap;

class SceneSkeleton : public SceneObject {
public:
    struct Joint {
        Transform rest;
        i32 parent;  // -1 for a root, else an earlier joint
    };

    static SceneSkeleton* CreateFromData(SceneResource* resource, const SceneSkeletonData* record);
    SceneSkeleton(const char* name, const Joint* joints, int count);

    int getType() const override { return kSceneObjectSkeleton; }
    bool isAnimSupported(int type) const override { return type == kSceneAnimSkeleton; }
    SceneObject* createDuplicate() const override;

    int getNumJoints() const { return joints.count; }
    const Joint& getJointAt(int i) const { return joints[i]; }
    // One matrix per joint: from the skeleton animation when one is playing
    // and fits the joints, else the rest pose under `root`.
    void getJointMatrices(FlexArray<TransformMatrix>* out, const TransformMatrix& root) const;
    // Equal joint counts and parents.
    bool isCompatibleWithAnim(const AnimSkeleton* anim) const;

protected:
    bool acceptsAnim(int type, const Animation* a) const override;

private:
    FlexArray<Joint> joints;
};

class SceneMaterial : public SceneObject {
public:
    static SceneMaterial* CreateFromData(SceneResource* resource, const SceneMaterialData* record);
    // Holds a reference on the material.
    SceneMaterial(const char* name, Material* material, int lightSet);
    ~SceneMaterial() override;

    int getType() const override { return kSceneObjectMaterial; }
    bool isAnimSupported(int type) const override { return type >= kSceneAnimDiffuse && type <= kSceneAnimTextureSlot0 + 3; }
    SceneObject* createDuplicate() const override;

    // Hands the animated values to the material.
    void apply();
    void applySceneLights(SceneResource* resource);
    Material* getMaterial() const { return material; }
    int getLightSet() const { return lightSet; }

    // A colour channel times 255, truncated and limited to 0 ... 255 (NaN gives 0).
    static u32 PackColor(const RealColor& c);

private:
    Material* material;
    int lightSet;
};

class SceneModel : public SceneNode {
public:
    enum { kMaxSections = 512 };
    struct Anchor {
        char name[64];
        Transform transform;
        i32 joint;  // negative: the model node itself
    };

    static SceneModel* CreateFromData(SceneResource* resource, const SceneNodeData* record);
    // Owns the render model.
    SceneModel(const char* name, RenderModel* model);
    ~SceneModel() override;

    int getType() const override { return kSceneObjectModel; }
    bool isAnimSupported(int type) const override;
    void resetAnims() override;
    void update(f32 seconds) override;
    SceneObject* createDuplicate() const override;
    void draw() override;

    void loadMaterials(SceneResource* resource, const SceneModelData* block);
    void loadAnchors(SceneResource* resource, const SceneModelData* block);
    // Takes a reference on the skeleton (null: none); the joints are recomputed at the next use.
    void setSkeleton(SceneSkeleton* skeleton);
    SceneSkeleton* getSkeleton() const { return skeleton; }
    int getNumJoints() const;
    // Recomputes the joint matrices unless the world matrix, the skeleton
    // animation and its frame are those of the last computation.
    void updateJoints(const TransformMatrix& world);
    int getNumJointComputations() const { return jointComputations; }
    // Null outside the joints.
    const TransformMatrix* getJointMatrixAt(int i);
    int getNumAnchors() const { return anchors.count; }
    const Anchor& getAnchorAt(int i) const { return anchors[i]; }
    // False (out unchanged) outside the anchors.
    bool getAnchorMatrixAt(TransformMatrix* out, int i);
    bool getAnchorMatrix(TransformMatrix* out, const char* name);
    SceneMaterial* getMaterialWithName(const char* name) const;
    int getNumMaterialOverrides() const { return overrides.count; }
    SceneMaterial* getMaterialOverrideAt(int i) const { return overrides[i].material; }
    void applySceneLights(SceneResource* resource);
    void applyVisibilityAnim();
    // False (the effect destroyed) outside the anchors.
    bool attachToAnchorAndPassOwnershipOfEffect(WorldEffect* effect, int anchor);
    RenderModel* getRenderModel() const { return model; }
    TransformBlendMap* getBlendMap() const { return blendMap; }

    void copy(const SceneModel* other);

protected:
    void getMountMatrix(TransformMatrix* out, int anchor) override;

private:
    void addOverride(SceneMaterial* material, const IndexSet& sections);

    RenderModel* model;
    struct Override {
        SceneMaterial* material;
        IndexSet* sections;
    };
    FlexArray<Override> overrides;
    SceneSkeleton* skeleton = nullptr;
    TransformBlendMap* blendMap = nullptr;
    FlexArray<TransformMatrix> joints;
    FlexArray<Anchor> anchors;
    TransformMatrix cachedWorld;
    const Animation* cachedAnim = nullptr;
    f32 cachedFrame = -1.0f;
    int jointComputations = 0;
};

}  // namespace brisvel
