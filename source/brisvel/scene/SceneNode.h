// Scene nodes: the transform hierarchy, visibility, children and attached
// world effects on top of the scene object; reference nodes that pull another
// scene file's tree in under themselves; the Scene that holds a root.
//
// A node's world matrix is its parent's world matrix times its local matrix,
// which is the code-set local matrix (rows scaled by the node's scale) times
// the record's base matrix or the transform animation. A node that does not
// inherit its parent's scale keeps its own orientation and scale under a scaled
// parent while its position still follows the parent's scale.
#pragma once

#include "brisvel/file/FilePath.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/scene/SceneObject.h"

namespace brisvel {

class SceneModel;
class WorldEffect;

class SceneNode : public SceneObject {
public:
    enum Flags {
        kFlagHidden = 1,
        kFlagHasScale = 2,
        kFlagInheritScale = 4,
        kFlagHasOffset = 8,
        kFlagHasRotation = 16,
    };

    static SceneNode* CreateEmpty(const char* name);
    static SceneNode* CreateFromData(SceneResource* resource, const SceneNodeData* record);
    // The node of a record with the trees of every record whose parent it is,
    // in file order. An unknown object type stops the program.
    static SceneNode* CreateTreeFromResource(SceneResource* resource, const SceneNodeData* record);

    ~SceneNode() override;

    int getType() const override { return kSceneObjectNode; }
    bool isAnimSupported(int type) const override;
    void update(f32 seconds) override;
    SceneObject* createDuplicate() const override;
    virtual void addChild(SceneNode* child);
    // The node must be a child; the others keep their order.
    virtual void removeChild(SceneNode* child);
    virtual void draw() {}

    // Flags, base matrix and animations from the record.
    void load(SceneResource* resource, const SceneNodeData* record);
    void clearChildren();

    void setLocalMatrix(const TransformMatrix& m);
    void setLocalPosition(const Vector3& p);
    void setScale(const Vector3& s);
    void setWorldMatrix(const TransformMatrix& w);
    void setHidden(bool hidden);
    bool isHidden() const { return (flags & kFlagHidden) != 0; }
    bool hasOffset() const;
    bool hasRotation() const;
    bool hasScale() const;
    u32 getFlags() const { return flags; }

    void buildLocalMatrix(TransformMatrix* out) const;
    void updateWorldMatrix();
    void invalidateWorldMatrix();
    bool isDirty() const { return dirty; }
    // The world matrix, brought up to date first.
    const TransformMatrix& getWorldMatrix();
    const TransformMatrix& getLocalMatrix() const { return localMatrix; }
    const TransformMatrix& getBaseMatrix() const { return baseMatrix; }
    const Vector3& getScale() const { return scale; }

    // Draws the node and its children (nothing of a hidden node or below it),
    // then its effects.
    void drawTree();
    void attachAndPassOwnershipOfEffect(WorldEffect* effect);
    // Mounts, updates and removes finished effects.
    void updateEffects(f32 seconds);
    void clearEffects();
    int getNumEffects() const { return effects.count; }

    SceneNode* getParent() const { return parent; }
    int getNumChildren() const { return children.count; }
    SceneNode* getChildAt(int i) const { return i >= 0 && i < children.count ? children[i] : nullptr; }
    // This node or the first descendant (depth first) of that name.
    SceneNode* getNodeWithName(const char* name);
    void flattenTree(FlexArray<SceneNode*>* out);
    void buildModelList(FlexArray<SceneModel*>* out);
    bool isDescendentOf(const SceneNode* node) const;
    void printHierarchy(int& counter, int depth);

    void copy(const SceneNode* other);

protected:
    explicit SceneNode(const char* name);
    // The mount matrix of an anchor: the world matrix for -1 (models answer
    // their anchors).
    virtual void getMountMatrix(TransformMatrix* out, int anchor);
    void appendEffect(WorldEffect* effect, int anchor);
    void invalidateTree();

    TransformMatrix localMatrix;
    TransformMatrix baseMatrix;
    TransformMatrix worldMatrix;
    bool dirty = true;
    Vector3 scale = Vector3(1, 1, 1);
    u32 flags = 0;
    SceneNode* parent = nullptr;
    FlexArray<SceneNode*> children;
    struct Effect {
        WorldEffect* effect;
        i32 anchor;
    };
    FlexArray<Effect> effects;
};

// A node that loads another scene file and takes its root's children. Loads
// nest at most five deep; a sixth stops the program. A file that does not load
// or has no nodes leaves the node empty (logged).
class SceneReferenceNode : public SceneNode {
public:
    SceneReferenceNode(const char* name, const char* path);
    static SceneReferenceNode* CreateFromData(SceneResource* resource, const SceneNodeData* record);

    int getType() const override { return kSceneObjectReference; }
    SceneObject* createDuplicate() const override;
    bool isLoaded() const { return loaded; }
    const char* getPath() const { return path.c_str(); }
    // The number of reference loads in progress (shared by all reference nodes).
    static int GetDepth();

private:
    void loadReferenceTree();

    FilePath path;
    bool loaded = false;
    bool loading = false;
    int referencedChildren = 0;  // the first children: the referenced tree
};

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    SceneNode* getRoot() const { return root; }
    void clear() { root->clearChildren(); }
    void reset() {}
    void update(f32 seconds) { root->update(seconds); }
    void draw() { root->drawTree(); }

private:
    SceneNode* root;
};

}  // namespace brisvel
