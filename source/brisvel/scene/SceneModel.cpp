/*
 * Scene skeletons, scene materials and scene models, built from a scene resource or duplicated
 * from existing objects. A model's factory loads the node data, the render model, the material
 * bindings as overrides (a material plus the set of sections it covers), the anchors, an optional
 * skeleton and an optional blend map. Reference counts are kept in addReference/release pairs: a
 * factory returns an object holding one reference, and whoever stores it takes its own reference
 * before the creator drops the first. When drawn, a model applies its materials' animations and
 * the section-visibility animation. It then draws plainly, or skins with joint matrices that
 * updateJoints caches against the world matrix, animation and frame.
 */
#include "brisvel/scene/SceneModel.h"

#include <cstring>

#include "brisvel/anim/AnimCurves.h"
#include "brisvel/anim/AnimResource.h"
#include "brisvel/anim/AnimSkeleton.h"
#include "brisvel/effects/EffectsEmitter.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/Float.h"
#include "brisvel/math/TransformBlendMap.h"
#include "brisvel/model/ModelResource.h"
#include "brisvel/model/RenderModel.h"
#include "brisvel/render/Material.h"
#include "brisvel/scene/SceneResource.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

// Puts the fourth column back to 0, 0, 0 and 1 (elements 3, 7, 11 and 15), so the result stays an
// affine transform whatever the 3x4 product left there.
void ClearLastColumn(Matrix* m) {
    m->m[3] = m->m[7] = m->m[11] = 0.0f;
    m->m[15] = 1.0f;
}

// Example: 0.5 gives 127.5, truncated to 127; 1.2 gives 306, capped at 255; -0.1 gives 0. A NaN
// fails every comparison, so the negated test is what sends it to 0.
u32 Channel(f32 v) {
    const f32 scaled = v * 255.0f;
    if (!(scaled > 0.0f)) return 0;  // also NaN
    if (scaled >= 255.0f) return 255;
    return u32(scaled);
}

}  // namespace

// ---------------------------------------------------------------------------
// Skeletons

SceneSkeleton::SceneSkeleton(const char* name, const Joint* list, int count) : SceneObject(name) {
    // Joints are copied in order; a null list with a count of 0 gives an empty skeleton.
    for (int i = 0; i < count; ++i) joints.append(list[i]);
}

SceneSkeleton* SceneSkeleton::CreateFromData(SceneResource* resource, const SceneSkeletonData* record) {
    // Built empty, then filled from the resource records, which hold the joint data in a different
    // form.
    SceneSkeleton* s = new SceneSkeleton(record->object.name, nullptr, 0);
    // jointsOffset is a position inside the resource; numJoints records lie there one after
    // another.
    const SceneJointData* list = reinterpret_cast<const SceneJointData*>(resource->at(record->jointsOffset));
    for (u32 j = 0; j < record->numJoints; ++j) {
        Joint joint;
        joint.rest.buildFromData(&list[j].transform);
        // The stored parent index is kept as is; getJointMatrices reads the parent's matrix from
        // entries already written, so a parent must come before its child.
        joint.parent = list[j].parent;
        s->joints.append(joint);
    }
    s->loadAnims(resource, &record->object);
    return s;
}

SceneObject* SceneSkeleton::createDuplicate() const {
    SceneSkeleton* s = new SceneSkeleton(name, joints.items, joints.count);
    s->copyAnims(this);
    return s;
}

bool SceneSkeleton::isCompatibleWithAnim(const AnimSkeleton* anim) const {
    // Example: parents -1, 0, 0 against an animation with parents -1, 0, 1 fail at joint 2. A null
    // animation, or a different joint count, fails at once.
    if (!anim || anim->getNumJoints() != joints.count) return false;
    for (int j = 0; j < joints.count; ++j)
        if (anim->getJoint(j).parent != joints[j].parent) return false;
    return true;
}

bool SceneSkeleton::acceptsAnim(int type, const Animation* a) const {
    // The base test runs first; a null skeleton from the animation then fails in
    // isCompatibleWithAnim.
    return SceneObject::acceptsAnim(type, a) && isCompatibleWithAnim(a->getSkeleton());
}

void SceneSkeleton::getJointMatrices(FlexArray<TransformMatrix>* out, const TransformMatrix& root) const {
    out->clear();
    // Room for every joint is made before the appends below.
    if (out->capacity < joints.count) out->resize(joints.count);
    if (isAnimActive(kSceneAnimSkeleton)) {
        const AnimPlayer& player = getAnimController(kSceneAnimSkeleton)->getPlayer();
        AnimSkeleton* anim = player.getAnimation()->getSkeleton();
        // An animation of other joints (added by code) leaves the rest pose.
        if (isCompatibleWithAnim(anim)) {
            // The animation writes the whole output; the rest pose is not used.
            anim->getJointMatricesAtFrame(out, player.getFrame(), root);
            return;
        }
    }
    for (int j = 0; j < joints.count; ++j) {
        TransformMatrix rest, m;
        joints[j].rest.getMatrix(&rest);
        // Only entries 0 ... j-1 are written yet. Example: joint 2 with parent 0 gets out[0] times
        // its rest matrix, and a root joint (-1) gets root times its rest matrix.
        const TransformMatrix parentMatrix = joints[j].parent >= 0 ? (*out)[joints[j].parent] : root;
        Matrix_Mul3x4(&m, parentMatrix, rest);
        ClearLastColumn(&m);
        out->append(m);
    }
}

// ---------------------------------------------------------------------------
// Materials

SceneMaterial::SceneMaterial(const char* name, Material* m, int set) : SceneObject(name), material(m), lightSet(set) {
    // Paired with the release in the destructor.
    if (material) material->addReference();
}

SceneMaterial::~SceneMaterial() {
    if (material) material->release();
}

SceneMaterial* SceneMaterial::CreateFromData(SceneResource* resource, const SceneMaterialData* record) {
    Material* m = Material::CreateFromData(reinterpret_cast<const MaterialData*>(resource->at(record->materialOffset)),
                                           resource->getBytes(), resource->getSize());
    // Values above 0x7FFFFFFF become -1, for example 0xFFFFFFFF. applySceneLights ignores a
    // negative set.
    const int set = record->lightSet <= 0x7FFFFFFFu ? int(record->lightSet) : -1;
    SceneMaterial* s = new SceneMaterial(record->object.name, m, set);
    // The constructor took its own reference, so the creation reference is dropped and the scene
    // material holds the only one here.
    if (m) m->release();
    s->loadAnims(resource, &record->object);
    // Light masks are applied only when the resource defines light sets.
    if (resource->getNumLightSets() > 0) s->applySceneLights(resource);
    return s;
}

SceneObject* SceneMaterial::createDuplicate() const {
    // The copy gets its own duplicated material, so its animations do not change the source's
    // material.
    Material* m = material ? material->createDuplicate() : nullptr;
    SceneMaterial* s = new SceneMaterial(name, m, lightSet);
    if (m) m->release();
    s->copyAnims(this);
    return s;
}

u32 SceneMaterial::PackColor(const RealColor& c) {
    // Packs as alpha, red, green, blue from the top byte down. Example: r 1, g 0.5, b 0, a 1 gives
    // 0xFFFF7F00.
    return Channel(c.a) << 24 | Channel(c.r) << 16 | Channel(c.g) << 8 | Channel(c.b);
}

void SceneMaterial::apply() {
    if (!material) return;
    // Only the first four slots have animation types (kSceneAnimTextureSlot0 to +3).
    const int slots = material->getNumTextureSlots() < 4 ? material->getNumTextureSlots() : 4;
    for (int s = 0; s < slots; ++s) {
        // Every slot up to four gets a transform on each call; with no active animation it is a
        // default-constructed TransformMatrix.
        TransformMatrix m;
        if (isAnimActive(kSceneAnimTextureSlot0 + s)) {
            Transform t;
            getAnimController(kSceneAnimTextureSlot0 + s)->getPlayer().getTransform(&t);
            t.getMatrix(&m);
        }
        material->getTextureSlotAt(s)->setTransform(m);
    }
    // Colours and alpha are written only while their animation is active; otherwise the material
    // keeps its current values.
    RealColor c = {0, 0, 0, 0};
    if (isAnimActive(kSceneAnimDiffuse)) {
        getAnimController(kSceneAnimDiffuse)->getPlayer().getColor(&c);
        material->setDiffuseColor(PackColor(c));
    }
    if (isAnimActive(kSceneAnimAmbient)) {
        getAnimController(kSceneAnimAmbient)->getPlayer().getColor(&c);
        material->setAmbientColor(PackColor(c));
    }
    if (isAnimActive(kSceneAnimAlpha)) material->setAlpha(getAnimController(kSceneAnimAlpha)->getPlayer().getFloat());
}

void SceneMaterial::applySceneLights(SceneResource* resource) {
    // A set outside 0 ... getNumLightSets()-1 leaves the light mask unchanged.
    if (material && resource && lightSet >= 0 && lightSet < resource->getNumLightSets())
        material->setLightMask(resource->getLightSetAt(lightSet));
}

// ---------------------------------------------------------------------------
// Models

SceneModel::SceneModel(const char* name, RenderModel* renderModel) : SceneNode(name), model(renderModel) {}

// Each override releases its material and deletes its section set. Releasing the cached
// animation's resource balances the reference taken in updateJoints.
SceneModel::~SceneModel() {
    for (Override& o : overrides) {
        o.material->release();
        delete o.sections;
    }
    overrides.clear();
    if (skeleton) skeleton->release();
    if (cachedAnim && cachedAnim->getResource()) cachedAnim->getResource()->release();
    delete blendMap;
    // The render model is owned and deleted here.
    delete model;
}

SceneModel* SceneModel::CreateFromData(SceneResource* resource, const SceneNodeData* record) {
    // dataOffset locates the model block inside the resource.
    const SceneModelData* block = reinterpret_cast<const SceneModelData*>(resource->at(record->dataOffset));
    ModelResource* modelResource = resource->getModelAt(block->modelIndex);
    RenderModel* renderModel = modelResource ? RenderModel::CreateFromResource(modelResource) : nullptr;
    // A missing model is logged but the node is still built with a null model; draw then only
    // applies material animations.
    if (!renderModel) Kernel_Log("SceneModel: %s: model %d is missing", record->object.name, int(block->modelIndex));
    SceneModel* m = new SceneModel(record->object.name, renderModel);
    // Node data (flags, base transform, animations) is loaded before the model-specific parts.
    m->load(resource, record);
    m->loadMaterials(resource, block);
    m->loadAnchors(resource, block);
    // -1 means the model has no skeleton.
    if (block->skeletonIndex != -1) {
        SceneSkeleton* s = SceneSkeleton::CreateFromData(resource, resource->getSkeletonAt(block->skeletonIndex));
        m->setSkeleton(s);
        // setSkeleton took its own reference, so the factory's reference is dropped.
        s->release();
    }
    // An offset of 0 means no blend map.
    if (block->blendMapOffset != 0)
        m->blendMap = TransformBlendMap::CreateFromData(
            reinterpret_cast<const TransformBlendMapData*>(resource->at(block->blendMapOffset)), resource->getBytes(),
            resource->getSize());
    return m;
}

bool SceneModel::isAnimSupported(int type) const {
    return type == kSceneAnimSectionVisibility || SceneNode::isAnimSupported(type);
}

void SceneModel::addOverride(SceneMaterial* material, const IndexSet& sections) {
    material->addReference();
    // The override is kept even when the render model or its material is null; only the section
    // assignment below is skipped.
    overrides.append(Override{material, new IndexSet(sections)});
    if (!model || !material->getMaterial()) return;
    // Example: sections {0, 2} on a three-section model set the material on sections 0 and 2 and
    // leave section 1 alone.
    for (int i = 0; i < model->getNumSections(); ++i)
        if (sections.isSet(unsigned(i))) model->getSectionAt(i)->setMaterial(material->getMaterial());
}

void SceneModel::loadMaterials(SceneResource* resource, const SceneModelData* block) {
    const SceneMaterialBindingData* bindings =
        reinterpret_cast<const SceneMaterialBindingData*>(resource->at(block->materialBindingsOffset));
    for (u32 b = 0; b < block->numMaterialBindings; ++b) {
        const SceneMaterialData* record = resource->getSceneMaterialAt(int(bindings[b].materialIndex));
        // Bindings whose material record is missing are skipped.
        if (!record) continue;
        SceneMaterial* material = SceneMaterial::CreateFromData(resource, record);
        IndexSet sections(kMaxSections);
        // The raw section mask is read as bits into a set of kMaxSections (512) indices.
        sections.setFromRawData(bindings[b].sectionMask, sizeof bindings[b].sectionMask);
        addOverride(material, sections);
        // addOverride took its own reference.
        material->release();
    }
}

void SceneModel::loadAnchors(SceneResource* resource, const SceneModelData* block) {
    const SceneAnchorData* list = reinterpret_cast<const SceneAnchorData*>(resource->at(block->anchorsOffset));
    for (u32 i = 0; i < block->numAnchors; ++i) {
        Anchor a;
        // Copied with a bound of 64 bytes, the size of the anchor name.
        String_MustCopy(a.name, list[i].name, int(sizeof a.name));
        Quaternion q;
        // The stored orientation is in x, y, z, w order.
        q.x = list[i].orientation[0];
        q.y = list[i].orientation[1];
        q.z = list[i].orientation[2];
        q.w = list[i].orientation[3];
        a.transform.set(Vector3(list[i].position[0], list[i].position[1], list[i].position[2]), q);
        a.joint = list[i].joint;
        anchors.append(a);
    }
}

void SceneModel::setSkeleton(SceneSkeleton* s) {
    // The reference is added before the old one is released, so setting the same skeleton again
    // does not free it in between.
    if (s) s->addReference();
    if (skeleton) skeleton->release();
    skeleton = s;
    // The joint cache is dropped. A cachedFrame of -2 means never computed, which makes the next
    // updateJoints recompute even without an animation.
    if (cachedAnim && cachedAnim->getResource()) cachedAnim->getResource()->release();
    cachedAnim = nullptr;
    const int count = s ? s->getNumJoints() : 0;
    if (joints.capacity < count) joints.resize(count);
    cachedFrame = -2.0f;
}

int SceneModel::getNumJoints() const { return skeleton ? skeleton->getNumJoints() : 0; }

void SceneModel::updateJoints(const TransformMatrix& world) {
    if (!skeleton) return;
    const SceneAnimController* c = skeleton->getAnimController(kSceneAnimSkeleton);
    bool sameWorld = true;
    // Each of the 16 elements must differ from the cached world matrix by a tiny amount only.
    for (int i = 0; i < 16 && sameWorld; ++i) sameWorld = Float_IsTiny(world.m[i] - cachedWorld.m[i]);
    if (sameWorld && joints.count == skeleton->getNumJoints()) {
        // With no controller, the last result is reused only when it was also computed without an
        // animation: cachedAnim is null and cachedFrame is not -2.
        if (!c) {
            if (!cachedAnim && cachedFrame != -2.0f) return;
        } else if (c->getPlayer().getAnimation() == cachedAnim && Float_AreNearlyEqual(c->getPlayer().getFrame(), cachedFrame)) {
            return;
        }
    }
    skeleton->getJointMatrices(&joints, world);
    cachedWorld = world;
    const Animation* anim = c ? c->getPlayer().getAnimation() : nullptr;
    // The new resource gets its reference before the old one is released, so a shared resource is
    // not freed in between.
    if (anim && anim->getResource()) anim->getResource()->addReference();
    if (cachedAnim && cachedAnim->getResource()) cachedAnim->getResource()->release();
    cachedAnim = anim;
    // -1 marks a computation made without an animation controller.
    cachedFrame = c ? c->getPlayer().getFrame() : -1.0f;
    // Counts only the computations actually made.
    ++jointComputations;
}

const TransformMatrix* SceneModel::getJointMatrixAt(int i) {
    if (i < 0 || i >= getNumJoints()) return nullptr;
    // The second check covers a joint array left shorter than the skeleton.
    updateJoints(getWorldMatrix());
    return i < joints.count ? &joints[i] : nullptr;
}

bool SceneModel::getAnchorMatrixAt(TransformMatrix* out, int i) {
    if (!out || i < 0 || i >= anchors.count) return false;
    TransformMatrix a;
    anchors[i].transform.getMatrix(&a);
    // A joint index outside the skeleton gives null here, and the anchor then hangs from the
    // node's world matrix.
    const TransformMatrix* joint = anchors[i].joint >= 0 ? getJointMatrixAt(anchors[i].joint) : nullptr;
    const TransformMatrix parentMatrix = joint ? *joint : getWorldMatrix();
    Matrix_Mul3x4(out, parentMatrix, a);
    ClearLastColumn(out);
    return true;
}

bool SceneModel::getAnchorMatrix(TransformMatrix* out, const char* wanted) {
    if (!wanted) return false;
    for (int i = 0; i < anchors.count; ++i)
        if (String_AreEqual(anchors[i].name, wanted)) return getAnchorMatrixAt(out, i);
    return false;
}

void SceneModel::getMountMatrix(TransformMatrix* out, int anchor) {
    // A negative or invalid anchor mounts the effect on the node's world matrix. updateEffects
    // reaches this through getMountMatrix.
    if (anchor < 0 || !getAnchorMatrixAt(out, anchor)) *out = getWorldMatrix();
}

SceneMaterial* SceneModel::getMaterialWithName(const char* wanted) const {
    if (!wanted) return nullptr;
    // The first override whose material has this name wins.
    for (const Override& o : overrides)
        if (String_AreEqual(o.material->getName(), wanted)) return o.material;
    return nullptr;
}

void SceneModel::applySceneLights(SceneResource* resource) {
    for (Override& o : overrides) o.material->applySceneLights(resource);
}

void SceneModel::applyVisibilityAnim() {
    const SceneAnimController* c = getAnimController(kSceneAnimSectionVisibility);
    if (!model || !c || !c->getPlayer().getAnimation()) return;
    const AnimRaw* raw = c->getPlayer().getAnimation()->getRaw();
    if (!raw) return;
    // One bit per section: 512 / 8 = 64 bytes, all cleared first.
    unsigned char bits[kMaxSections / 8] = {};
    raw->getValueAtFrame(bits, int(sizeof bits), raw->getFrameForPosition(c->getPlayer().getFrame()));
    IndexSet visible(kMaxSections);
    visible.setFromRawData(bits, sizeof bits);
    // A clear bit hides the section and a set bit shows it.
    for (int i = 0; i < model->getNumSections(); ++i) model->getSectionAt(i)->setHidden(!visible.isSet(unsigned(i)));
}

bool SceneModel::attachToAnchorAndPassOwnershipOfEffect(WorldEffect* effect, int anchor) {
    // -1 is accepted and mounts the effect on the node itself. Because ownership has passed, a
    // refused effect is deleted.
    if (anchor < -1 || anchor >= anchors.count) {
        Kernel_Log("SceneModel: %s: no anchor %d for an effect", name, anchor);
        delete effect;
        return false;
    }
    appendEffect(effect, anchor);
    return true;
}

void SceneModel::update(f32 seconds) {
    // The base update handles the node's own animations, effects and children. The materials and
    // skeleton then advance their own animations.
    SceneNode::update(seconds);
    for (Override& o : overrides) o.material->update(seconds);
    if (skeleton) skeleton->update(seconds);
}

void SceneModel::resetAnims() {
    SceneObject::resetAnims();
    for (Override& o : overrides) o.material->resetAnims();
}

void SceneModel::draw() {
    // Material animations are applied before drawing. The world matrix is refreshed even when
    // there is no model to draw.
    for (Override& o : overrides) o.material->apply();
    if (isAnimActive(kSceneAnimSectionVisibility)) applyVisibilityAnim();
    const TransformMatrix world = getWorldMatrix();
    if (!model) return;
    if (!skeleton) {
        model->draw(world);
        return;
    }
    updateJoints(world);
    // Skinned drawing uses the cached joints, recomputed only when updateJoints finds a change.
    model->drawSkinned(joints.items, joints.count);
}

void SceneModel::copy(const SceneModel* other) {
    // A null source or self-copy does nothing.
    if (!other || other == this) return;
    SceneNode::copy(other);
    for (const Override& o : other->overrides) {
        // Materials and the skeleton are duplicated, not shared. Each duplicate's creation
        // reference is dropped after the model takes its own.
        SceneMaterial* d = static_cast<SceneMaterial*>(o.material->createDuplicate());
        addOverride(d, *o.sections);
        d->release();
    }
    if (other->skeleton) {
        SceneSkeleton* d = static_cast<SceneSkeleton*>(other->skeleton->createDuplicate());
        setSkeleton(d);
        d->release();
    }
    // The blend map is replaced; anchors are cleared, then copied.
    delete blendMap;
    blendMap = other->blendMap ? TransformBlendMap::CreateDuplicate(other->blendMap) : nullptr;
    anchors.clear();
    for (const Anchor& a : other->anchors) anchors.append(a);
}

SceneObject* SceneModel::createDuplicate() const {
    // The render model is duplicated, and the new scene model owns the duplicate.
    SceneModel* m = new SceneModel(name, model ? model->createDuplicate() : nullptr);
    m->copy(this);
    return m;
}

}  // namespace brisvel
