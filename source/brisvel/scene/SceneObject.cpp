/*
 * Implements the per-property animation controllers and the scene object base that owns them. An
 * object gets one controller per property type from its record's bindings through loadAnims. Each
 * controller takes a reference on every bound animation's resource and gives it back when
 * destroyed. Each update advances all controllers and rebuilds the active mask from scratch. copy
 * and copyAnims give another object duplicates of the controllers rather than sharing them.
 */
#include "brisvel/scene/SceneObject.h"

#include "brisvel/anim/AnimResource.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/scene/SceneResource.h"
#include "brisvel/util/String.h"

namespace brisvel {

SceneAnimController* SceneAnimController::CreateEmpty(SceneObject* owner, int type) {
    return new SceneAnimController(owner, type);
}

SceneAnimController* SceneAnimController::CreateDuplicate(SceneObject* owner, const SceneAnimController* c) {
    // Going through addAnim gives the copy its own resource references and lets automatic play
    // start. The player is then overwritten with c's player, so the copy ends up in c's playback
    // state rather than the one addAnim chose.
    SceneAnimController* copy = new SceneAnimController(owner, c->type);
    for (const Animation* a : c->anims) copy->addAnim(a);
    copy->player = c->player;
    return copy;
}

// Releases one reference per bound animation, matching the addReference in addAnim. An animation
// without a resource took no reference and releases nothing.
SceneAnimController::~SceneAnimController() {
    for (const Animation* a : anims)
        if (a->getResource()) a->getResource()->release();
}

bool SceneAnimController::AcceptsAnim(int type, const Animation* a) {
    if (!a) return false;
    const int kind = a->getType();
    switch (type) {
    case kSceneAnimTransform:
        return kind == kAnimTypeTransform;
    case kSceneAnimVisibility:
    case kSceneAnimSectionVisibility:
        return kind == kAnimTypeRaw;
    case kSceneAnimDiffuse:
    case kSceneAnimAmbient:
        return kind == kAnimTypeColor;
    case kSceneAnimAlpha:
        return kind == kAnimTypeFloat;
    case kSceneAnimSkeleton:
        return kind == kAnimTypeSkeleton;
    default:
        // The default case covers the four texture-slot properties. For example,
        // kSceneAnimTextureSlot0 + 3 takes a transform animation, while kSceneAnimTextureSlot0 + 4
        // refuses every animation.
        return type >= kSceneAnimTextureSlot0 && type < kSceneAnimTextureSlot0 + 4 && kind == kAnimTypeTransform;
    }
}

bool SceneAnimController::addAnim(const Animation* a) {
    if (!AcceptsAnim(type, a)) return false;
    if (a->getResource()) a->getResource()->addReference();
    anims.append(a);
    // Starts only when the player is stopped, so when two automatic animations are bound, the
    // first one bound keeps playing.
    if ((a->getFlags() & kAnimFlagAutoPlay) && player.getState() == AnimPlayer::kStopped) playAnim(a);
    return true;
}

void SceneAnimController::playAnim(const Animation* a) {
    player.stop();
    player.setAnimation(a);
    player.play();
}

void SceneAnimController::playAnimOnce(const Animation* a) {
    playAnim(a);
    // Looping is switched off only after playAnim has set and started the animation.
    player.setLooping(false);
}

void SceneAnimController::reset() {
    player.stop();
    for (const Animation* a : anims) {
        // Only the first automatic animation in binding order plays, which is the same one addAnim
        // would have started on a stopped player.
        if (a->getFlags() & kAnimFlagAutoPlay) {
            playAnim(a);
            return;
        }
    }
}

const Animation* SceneAnimController::getAnimWithName(const char* name) const {
    if (!name) return nullptr;
    for (const Animation* a : anims)
        if (String_AreEqual(a->getName(), name)) return a;
    return nullptr;
}

// The copy is bounded by the 48-byte name buffer; a null name gives an empty one.
SceneObject::SceneObject(const char* objectName) { String_Copy(name, objectName ? objectName : "", int(sizeof name)); }

SceneObject::~SceneObject() {
    for (SceneAnimController* c : controllers) delete c;
}

void SceneObject::resetAnims() {
    for (SceneAnimController* c : controllers) c->reset();
}

void SceneObject::update(f32 seconds) {
    // Cleared on every update, so a bit shows only what the controllers hold now. A controller
    // counts once its player has an animation, whether or not it is playing. For example, type 3
    // sets 0x8; types outside 0..31 set nothing.
    activeMask = 0;
    for (SceneAnimController* c : controllers) {
        c->update(seconds);
        if (c->getPlayer().getAnimation() && c->getType() >= 0 && c->getType() < 32) activeMask |= 1u << c->getType();
    }
}

bool SceneObject::isAnimPlaying(int type) const {
    const SceneAnimController* c = getAnimController(type);
    if (!c) return false;
    const int state = c->getPlayer().getState();
    // A paused or stopped player does not count as playing.
    return state == AnimPlayer::kStarted || state == AnimPlayer::kPlaying;
}

bool SceneObject::isAnimated() const {
    for (int type = 0; type < kSceneAnimTypeCount; ++type)
        if (isAnimSupported(type) && getAnimController(type)) return true;
    return false;
}

SceneAnimController* SceneObject::getAnimController(int type) const {
    for (SceneAnimController* c : controllers)
        if (c->getType() == type) return c;
    return nullptr;
}

// Does not look for an existing controller of the same type. getAnimController returns the first
// match, so a second controller of that type would never be found by it; loadAnims looks up first
// to avoid this.
SceneAnimController* SceneObject::addAnimController(int type) {
    SceneAnimController* c = SceneAnimController::CreateEmpty(this, type);
    controllers.append(c);
    return c;
}

bool SceneObject::acceptsAnim(int type, const Animation* a) const {
    return isAnimSupported(type) && SceneAnimController::AcceptsAnim(type, a);
}

void SceneObject::loadAnims(SceneResource* resource, const SceneObjectData* record) {
    if (!resource || !record || record->numBindings == 0) return;
    const SceneAnimBindingData* bindings = resource->getBindings(record);
    AnimResource* set = resource->getAnimResource();
    for (u32 i = 0; i < record->numBindings; ++i) {
        // Copied by value before use. Bindings of one type share the single controller created for
        // the first of them, and their animations are added in binding order.
        const SceneAnimBindingData b = bindings[i];
        const Animation* a =
            set && b.animIndex >= 0 && b.animIndex < set->getNumAnimations() ? set->getAnimationAt(b.animIndex) : nullptr;
        if (!a || !acceptsAnim(b.animType, a)) {
            Kernel_Log("SceneObject: %s: binding %u (animation %d, type %d) refused", name, i, int(b.animIndex),
                       int(b.animType));
            continue;
        }
        SceneAnimController* c = getAnimController(b.animType);
        if (!c) c = addAnimController(b.animType);
        c->addAnim(a);
    }
}

void SceneObject::copy(const SceneObject* other) {
    // A null source or a copy onto itself does nothing.
    if (!other || other == this) return;
    String_Copy(name, other->name, int(sizeof name));
    copyAnims(other);
}

void SceneObject::copyAnims(const SceneObject* other) {
    if (!other || other == this) return;
    // Appends without clearing, so controllers this object already had stay ahead of the copies
    // and are the ones getAnimController finds.
    for (const SceneAnimController* c : other->controllers)
        controllers.append(SceneAnimController::CreateDuplicate(this, c));
}

}  // namespace brisvel
