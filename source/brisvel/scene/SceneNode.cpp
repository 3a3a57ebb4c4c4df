/*
 * Scene nodes form a tree. Each node holds a reference on each child and a cached world matrix
 * with a dirty flag; a change marks the node and its whole subtree dirty, and getWorldMatrix
 * recomputes from the parent only when asked. CreateTreeFromResource picks the node class by the
 * record type, then attaches every record whose parent is that record's index, depth first. Update
 * advances animations, visibility, effects and then children. drawTree draws a visible node, its
 * children, then its effects. A reference node loads another scene file and adopts its root's
 * children, with a shared depth counter limiting nesting.
 */
#include "brisvel/scene/SceneNode.h"

#include <cmath>

#include "brisvel/anim/AnimCurves.h"
#include "brisvel/anim/AnimResource.h"
#include "brisvel/effects/EffectsEmitter.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/Float.h"
#include "brisvel/math/Transform.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/scene/SceneLight.h"
#include "brisvel/scene/SceneModel.h"
#include "brisvel/scene/SceneResource.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

// The first three elements of row i.
Vector3 Row(const Matrix& m, int i) { return Vector3(m.m[4 * i], m.m[4 * i + 1], m.m[4 * i + 2]); }

// Rows 0 to 2 divided by their four-float lengths.
void NormalizeRows(Matrix* m) {
    for (int r = 0; r < 3; ++r) {
        f32* row = m->m + 4 * r;
        // Adding 1e-37 keeps an all-zero row at zero instead of dividing by zero. Example: row 2,
        // 0, 0, 0 becomes 1, 0, 0, 0.
        const f32 k = 1.0f / (std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2] + row[3] * row[3]) + 1e-37f);
        for (int c = 0; c < 4; ++c) row[c] *= k;
    }
}

void ClearLastColumn(Matrix* m) {
    m->m[3] = m->m[7] = m->m[11] = 0.0f;
    m->m[15] = 1.0f;
}

bool IsNearZero(const Vector3& v) { return Float_IsTiny(v.x) && Float_IsTiny(v.y) && Float_IsTiny(v.z); }

// The number of reference-file loads in progress, shared by every reference node.
int sReferenceDepth = 0;

}  // namespace

SceneNode::SceneNode(const char* name) : SceneObject(name) {}

SceneNode* SceneNode::CreateEmpty(const char* name) { return new SceneNode(name); }

SceneNode* SceneNode::CreateFromData(SceneResource* resource, const SceneNodeData* record) {
    SceneNode* node = new SceneNode(record->object.name);
    node->load(resource, record);
    return node;
}

namespace {

// Releases what it holds when a build is left early (a stop deeper down
// unwinds through it in tests); release() hands the object on.
template <class T>
struct Held {
    explicit Held(T* o) : object(o) {}
    ~Held() {
        if (object) object->release();
    }
    // Returns the object and forgets it, so the destructor no longer releases it.
    T* release() {
        T* o = object;
        object = nullptr;
        return o;
    }
    T* object;
};

}  // namespace

SceneNode* SceneNode::CreateTreeFromResource(SceneResource* resource, const SceneNodeData* record) {
    // A null resource or record gives null.
    if (!resource || !record) return nullptr;
    SceneNode* node = nullptr;
    switch (record->type) {
    case kSceneObjectNode:
        node = CreateFromData(resource, record);
        break;
    case kSceneObjectModel:
        node = SceneModel::CreateFromData(resource, record);
        break;
    case kSceneObjectLight:
        node = SceneLight::CreateFromData(resource, record);
        break;
    case kSceneObjectCamera:
        node = SceneCamera::CreateFromData(resource, record);
        break;
    case kSceneObjectAtmosphere:
        node = SceneAtmosphere::CreateFromData(resource, record);
        break;
    case kSceneObjectReference:
        node = SceneReferenceNode::CreateFromData(resource, record);
        break;
    default:
        // An unknown type stops the program.
        Kernel_Panic("SceneNode: invalid object type %d", int(record->type));
    }
    // If a child build unwinds, the node is still released.
    Held<SceneNode> held(node);
    const int index = resource->getNodeIndex(record);
    // Children are found by scanning every record for this record's index as parent, so they are
    // attached in record order. Example: records 5 and 9 with parent 3 become children of record
    // 3, in that order.
    for (int i = 0; node && index >= 0 && i < resource->getNumNodes(); ++i) {
        const SceneNodeData* child = resource->getNodeAt(i);
        if (child->parent != index) continue;
        SceneNode* tree = CreateTreeFromResource(resource, child);
        if (!tree) continue;
        node->addChild(tree);
        // addChild took its own reference, so the build's reference is dropped.
        tree->release();
    }
    // Handed to the caller with its creation reference.
    return held.release();
}

SceneNode::~SceneNode() {
    if (parent) {
        // Destroyed while still listed (only possible by a direct delete).
        const int i = parent->children.indexOf(this);
        if (i >= 0) parent->children.removeAt(i);
        parent = nullptr;
    }
    // Children are released before effects are deleted.
    clearChildren();
    clearEffects();
}

bool SceneNode::isAnimSupported(int type) const { return type == kSceneAnimTransform || type == kSceneAnimVisibility; }

void SceneNode::load(SceneResource* resource, const SceneNodeData* record) {
    // Flags and the base matrix come from the record; the local matrix and scale are left as they
    // are.
    flags = record->flags;
    Transform t;
    t.buildFromData(&record->transform);
    t.getMatrix(&baseMatrix);
    invalidateWorldMatrix();
    loadAnims(resource, &record->object);
}

void SceneNode::update(f32 seconds) {
    SceneObject::update(seconds);
    if (isAnimActive(kSceneAnimVisibility)) {
        const SceneAnimController* c = getAnimController(kSceneAnimVisibility);
        const AnimRaw* raw = c->getPlayer().getAnimation()->getRaw();
        // Without raw data the value stays 0 and the node is hidden. Any nonzero byte shows it.
        unsigned char visible = 0;
        if (raw) raw->getValueAtFrame(&visible, 1, raw->getFrameForPosition(c->getPlayer().getFrame()));
        if (visible) flags &= ~u32(kFlagHidden);
        else flags |= kFlagHidden;
    }
    // A transform animation changes every update, so the subtree's matrices are marked stale every
    // time.
    if (isAnimActive(kSceneAnimTransform)) invalidateWorldMatrix();
    updateEffects(seconds);
    for (int i = 0; i < children.count; ++i) children[i]->update(seconds);
}

void SceneNode::buildLocalMatrix(TransformMatrix* out) const {
    TransformMatrix a = localMatrix;
    const f32 s[3] = {scale.x, scale.y, scale.z};
    // Row r is multiplied by scale component r. Example: scale 2, 1, 1 doubles row 0.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a.m[4 * r + c] *= s[r];
    TransformMatrix b = baseMatrix;
    // An active transform animation replaces the base matrix entirely.
    if (isAnimActive(kSceneAnimTransform)) {
        Transform t;
        getAnimController(kSceneAnimTransform)->getPlayer().getTransform(&t);
        t.getMatrix(&b);
    }
    Matrix_Mul3x4(out, a, b);
    ClearLastColumn(out);
}

void SceneNode::updateWorldMatrix() {
    TransformMatrix local;
    buildLocalMatrix(&local);
    if (!parent) {
        worldMatrix = local;
    } else {
        TransformMatrix p = parent->getWorldMatrix();
        Vector3 t = local.getTranslation();
        // When this node does not inherit scale but its parent is scaled, the offset is multiplied
        // component by component by p.getScale(), and p's rows are normalised. The parent's
        // rotation and placement then apply without its scale.
        if (!(flags & kFlagInheritScale) && parent->hasScale()) {
            const Vector3 s = p.getScale();
            t = Vector3(t.x * s.x, t.y * s.y, t.z * s.z);
            NormalizeRows(&p);
        }
        TransformMatrix world;
        // Only the 3x3 part is multiplied; the translation is rebuilt from p's normalised rows and
        // the adjusted offset.
        Matrix_Mul3x3(&world, p, local);
        world.setTranslation(Row(p, 0) * t.x + Row(p, 1) * t.y + Row(p, 2) * t.z + p.getTranslation());
        ClearLastColumn(&world);
        worldMatrix = world;
    }
    dirty = false;
}

const TransformMatrix& SceneNode::getWorldMatrix() {
    if (dirty) updateWorldMatrix();
    return worldMatrix;
}

void SceneNode::invalidateWorldMatrix() { invalidateTree(); }

void SceneNode::invalidateTree() {
    // A child's world matrix follows its parent's: the subtree goes stale too.
    dirty = true;
    for (SceneNode* c : children) c->invalidateTree();
}

void SceneNode::setLocalPosition(const Vector3& p) {
    // A negligible change is ignored, so the subtree is not invalidated.
    if (IsNearZero(p - localMatrix.getTranslation())) return;
    localMatrix.setTranslation(p);
    localMatrix.m[15] = 1.0f;
    if (IsNearZero(p)) flags &= ~u32(kFlagHasOffset);
    else flags |= kFlagHasOffset;
    invalidateTree();
}

void SceneNode::setScale(const Vector3& s) {
    scale = s;
    // kFlagHasScale is set only when the scale is not near 1, 1, 1.
    if (IsNearZero(s - Vector3(1, 1, 1))) flags &= ~u32(kFlagHasScale);
    else flags |= kFlagHasScale;
    invalidateTree();
}

void SceneNode::setLocalMatrix(const TransformMatrix& m) {
    localMatrix = m;
    // The rows are normalised, so any scale in the given matrix is dropped; scale comes only from
    // setScale. kFlagHasRotation is then always set.
    NormalizeRows(&localMatrix);
    flags |= kFlagHasRotation;
    if (IsNearZero(localMatrix.getTranslation())) flags &= ~u32(kFlagHasOffset);
    else flags |= kFlagHasOffset;
    invalidateTree();
}

void SceneNode::setWorldMatrix(const TransformMatrix& w) {
    if (!parent) {
        setLocalMatrix(w);
        return;
    }
    TransformMatrix inverse, local;
    // The local matrix is the inverse of the parent's world matrix times w, so the node's world
    // matrix becomes w, apart from the row normalisation in setLocalMatrix.
    Matrix_Inverse(&inverse, parent->getWorldMatrix());
    Matrix_Mul3x4(&local, inverse, w);
    ClearLastColumn(&local);
    setLocalMatrix(local);
}

void SceneNode::setHidden(bool hidden) {
    if (hidden) flags |= kFlagHidden;
    else flags &= ~u32(kFlagHidden);
}

bool SceneNode::hasOffset() const {
    // True when this node or any ancestor has an offset.
    for (const SceneNode* n = this; n; n = n->parent)
        if (n->flags & kFlagHasOffset) return true;
    return false;
}

bool SceneNode::hasRotation() const {
    for (const SceneNode* n = this; n; n = n->parent)
        if (n->flags & kFlagHasRotation) return true;
    return false;
}

bool SceneNode::hasScale() const {
    // The walk stops at the first node that does not inherit scale. Example: a child without
    // kFlagInheritScale and no scale of its own gives false under a scaled parent.
    for (const SceneNode* n = this; n; n = n->parent) {
        if (n->flags & kFlagHasScale) return true;
        if (!(n->flags & kFlagInheritScale)) return false;
    }
    return false;
}

void SceneNode::addChild(SceneNode* child) {
    // A node cannot be its own child or take one of its ancestors as a child.
    if (!child || child == this || isDescendentOf(child)) {
        Kernel_Log("SceneNode: %s: refused a child that would make a loop", name);
        return;
    }
    // The reference is taken before the old parent's removeChild releases the child, so it is not
    // destroyed in between.
    child->addReference();
    if (child->parent) child->parent->removeChild(child);
    child->parent = this;
    child->invalidateTree();
    children.append(child);
}

void SceneNode::removeChild(SceneNode* child) {
    const int i = child ? children.indexOf(child) : -1;
    if (i < 0) return;
    children.removeAt(i);
    // The detached child becomes a root, so its subtree is invalidated before its reference is
    // dropped.
    child->parent = nullptr;
    child->invalidateTree();
    child->release();
}

void SceneNode::clearChildren() {
    while (children.count > 0) removeChild(children[children.count - 1]);
}

void SceneNode::drawTree() {
    // A hidden node also hides its children and effects.
    if (flags & kFlagHidden) return;
    draw();
    for (int i = 0; i < children.count; ++i) children[i]->drawTree();
    for (int i = 0; i < effects.count; ++i) effects[i].effect->draw();
}

void SceneNode::appendEffect(WorldEffect* effect, int anchor) {
    // A null effect is ignored; a stored effect is deleted by this node when done or cleared.
    if (effect) effects.append(Effect{effect, anchor});
}

void SceneNode::attachAndPassOwnershipOfEffect(WorldEffect* effect) { appendEffect(effect, -1); }

// The anchor is ignored here; SceneModel overrides this with anchor lookup.
void SceneNode::getMountMatrix(TransformMatrix* out, int) { *out = getWorldMatrix(); }

void SceneNode::updateEffects(f32 seconds) {
    // i advances only when no effect was removed. The mount transform is set before update, and a
    // finished effect is deleted in the same pass.
    for (int i = 0; i < effects.count;) {
        TransformMatrix mount;
        getMountMatrix(&mount, effects[i].anchor);
        Transform t;
        t.build(mount);
        WorldEffect* e = effects[i].effect;
        e->setMountTransform(t);
        e->update(seconds);
        if (e->isDone()) {
            effects.removeAt(i);
            delete e;
        } else {
            ++i;
        }
    }
}

void SceneNode::clearEffects() {
    for (Effect& e : effects) delete e.effect;
    effects.clear();
}

SceneNode* SceneNode::getNodeWithName(const char* wanted) {
    if (!wanted) return nullptr;
    // Depth first: this node, then each child's subtree in order; the first match wins.
    if (String_AreEqual(name, wanted)) return this;
    for (SceneNode* c : children)
        if (SceneNode* found = c->getNodeWithName(wanted)) return found;
    return nullptr;
}

void SceneNode::flattenTree(FlexArray<SceneNode*>* out) {
    // Preorder, matching getNodeWithName's visiting order.
    out->append(this);
    for (SceneNode* c : children) c->flattenTree(out);
}

void SceneNode::buildModelList(FlexArray<SceneModel*>* out) {
    if (getType() == kSceneObjectModel) out->append(static_cast<SceneModel*>(this));
    for (SceneNode* c : children) c->buildModelList(out);
}

bool SceneNode::isDescendentOf(const SceneNode* node) const {
    // Only strict ancestors count; a node is not its own descendant.
    for (const SceneNode* p = parent; p; p = p->parent)
        if (p == node) return true;
    return false;
}

void SceneNode::printHierarchy(int& counter, int depth) {
    char line[256];
    // Indented two spaces per level, with the preorder number. Example: depth 2 gives 4 spaces.
    String_Printf(line, int(sizeof line), "%*s%d: %s", depth * 2, "", counter, name);
    Kernel_Log("%s", line);
    for (SceneNode* c : children) {
        ++counter;
        c->printHierarchy(counter, depth + 1);
    }
}

void SceneNode::copy(const SceneNode* other) {
    if (!other || other == this) return;
    // The world matrix is copied, then marked stale along with the subtree. The duplicated
    // children are added after any children this node already has.
    SceneObject::copy(other);
    localMatrix = other->localMatrix;
    baseMatrix = other->baseMatrix;
    worldMatrix = other->worldMatrix;
    scale = other->scale;
    flags = other->flags;
    invalidateTree();
    for (SceneNode* c : other->children) {
        SceneNode* d = static_cast<SceneNode*>(c->createDuplicate());
        addChild(d);
        d->release();
    }
}

SceneObject* SceneNode::createDuplicate() const {
    SceneNode* n = CreateEmpty(name);
    n->copy(this);
    return n;
}

SceneReferenceNode::SceneReferenceNode(const char* name, const char* referencePath) : SceneNode(name), path(referencePath) {
    // The referenced tree is loaded here, before CreateFromData's load() sets flags and
    // transforms.
    loadReferenceTree();
}

SceneReferenceNode* SceneReferenceNode::CreateFromData(SceneResource* resource, const SceneNodeData* record) {
    // dataOffset locates the path string inside the resource.
    const char* path = reinterpret_cast<const char*>(resource->at(record->dataOffset));
    SceneReferenceNode* node = new SceneReferenceNode(record->object.name, path);
    node->load(resource, record);
    return node;
}

int SceneReferenceNode::GetDepth() { return sReferenceDepth; }

void SceneReferenceNode::loadReferenceTree() {
    // The counter is checked before it is incremented, so five nested loads pass (entry values 0
    // to 4) and a sixth stops.
    if (sReferenceDepth > 4) Kernel_Panic("SceneReferenceNode: exceeded depth limit");
    // The counter is given back however the load ends (a nested stop unwinds through here).
    struct Depth {
        explicit Depth(bool* f) : flag(f) {
            ++sReferenceDepth;
            *flag = true;
        }
        ~Depth() {
            --sReferenceDepth;
            *flag = false;
        }
        bool* flag;
    } depth(&loading);
    // Started asynchronously, then waited on if it is not yet loaded; the resource is released
    // when this method returns.
    SceneResource* resource = SceneResource::LoadFromFileAsync(path.c_str());
    Held<SceneResource> heldResource(resource);
    if (resource && !resource->isLoaded()) {
        Kernel_Log("WARNING SceneReferenceNode: still waiting on %s", resource->getName());
        Resource_BlockUntilLoaded(resource);
    }
    SceneNode* root = resource && resource->isLoaded() ? CreateTreeFromResource(resource, resource->getRootNode()) : nullptr;
    if (root) {
        // Each child gets a reference before it leaves the root, so it survives until addChild
        // takes its own. The empty root is then released.
        while (root->getNumChildren() > 0) {
            SceneNode* child = root->getChildAt(0);
            child->addReference();
            root->removeChild(child);
            addChild(child);
            child->release();
        }
        root->release();
    } else {
        Kernel_Log("SceneReferenceNode: %s: %s has no scene to show", name, path.c_str());
    }
    // Children 0 ... referencedChildren-1 came from the referenced file; createDuplicate skips
    // them.
    referencedChildren = children.count;
    loaded = true;
}

SceneObject* SceneReferenceNode::createDuplicate() const {
    // The duplicate loads the referenced tree itself, so of the source's
    // children only those after its referenced tree are duplicated: one tree
    // per reference.
    SceneReferenceNode* n = new SceneReferenceNode(name, path.c_str());
    // Fields are copied one by one rather than through copy(), which would duplicate the
    // referenced children as well. The world matrix is left stale and recomputed.
    n->SceneObject::copy(this);
    n->localMatrix = localMatrix;
    n->baseMatrix = baseMatrix;
    n->scale = scale;
    n->flags = flags;
    n->invalidateTree();
    for (int i = referencedChildren; i < children.count; ++i) {
        SceneNode* d = static_cast<SceneNode*>(children[i]->createDuplicate());
        n->addChild(d);
        d->release();
    }
    return n;
}

// The scene holds the root's creation reference and releases it in its destructor after clear().
Scene::Scene() : root(SceneNode::CreateEmpty("root")) {}

Scene::~Scene() {
    clear();
    root->release();
}

}  // namespace brisvel
