// The animatable, reference-counted base of everything in a scene, and the
// controllers that drive one animated property each. A controller holds the
// animations bound to its property (a reference on each one's resource) and
// plays one of them. Only animations of the property's kind are taken:
// transforms for node and texture-slot transforms, raw values for
// visibilities, colours for material colours, floats for alpha,
// skeletons for skeletons.
#pragma once

#include "brisvel/anim/AnimPlayer.h"
#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/ReferencedObject.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/scene/SceneData.h"

namespace brisvel {

class Animation;
class SceneObject;
class SceneResource;

class SceneAnimController {
public:
    static SceneAnimController* CreateEmpty(SceneObject* owner, int type);
    // A controller of c's type for `owner` with c's animations added in order
    // (automatic play applies), then c's player copied.
    static SceneAnimController* CreateDuplicate(SceneObject* owner, const SceneAnimController* c);
    ~SceneAnimController();
    SceneAnimController(const SceneAnimController&) = delete;
    SceneAnimController& operator=(const SceneAnimController&) = delete;

    // Whether an animation of that kind can drive a property.
    static bool AcceptsAnim(int type, const Animation* a);

    // Binds an animation; one flagged to play automatically (bit 1) starts when
    // the player is stopped. False (nothing bound) for an animation of another kind.
    bool addAnim(const Animation* a);
    void playAnim(const Animation* a);
    void playAnimOnce(const Animation* a);
    void stop() { player.stop(); }
    // Stops, then plays the first automatically played animation, if any.
    void reset();
    void update(f32 seconds) { player.update(seconds); }
    const Animation* getAnimWithName(const char* name) const;

    int getType() const { return type; }
    SceneObject* getOwner() const { return owner; }
    int getNumAnims() const { return anims.count; }
    const Animation* getAnimAt(int i) const { return i >= 0 && i < anims.count ? anims[i] : nullptr; }
    AnimPlayer& getPlayer() { return player; }
    const AnimPlayer& getPlayer() const { return player; }

private:
    SceneAnimController(SceneObject* o, int t) : owner(o), type(t) {}

    SceneObject* owner;
    int type;
    FlexArray<const Animation*> anims;
    AnimPlayer player;
};

class SceneObject : public ReferencedObject {
public:
    ~SceneObject() override;

    virtual int getType() const = 0;
    virtual bool isAnimSupported(int type) const = 0;
    virtual void resetAnims();
    // Updates every controller; bit n of the active mask is set when the
    // controller of type n has an animation.
    virtual void update(f32 seconds);
    virtual SceneObject* createDuplicate() const = 0;

    const char* getName() const { return name; }
    u32 getActiveMask() const { return activeMask; }
    bool isAnimActive(int type) const { return type >= 0 && type < 32 && (activeMask >> type & 1u); }
    bool isAnimPlaying(int type) const;
    bool isAnimated() const;
    SceneAnimController* getAnimController(int type) const;
    SceneAnimController* addAnimController(int type);
    int getNumAnimControllers() const { return controllers.count; }

    // Binds the record's animations from the resource's animation set; a
    // binding the object refuses is logged and skipped.
    void loadAnims(SceneResource* resource, const SceneObjectData* record);
    // The name and duplicates of the other object's controllers.
    void copy(const SceneObject* other);
    void copyAnims(const SceneObject* other);

protected:
    explicit SceneObject(const char* name);
    // Whether an animation may be bound to a property of this object (kind and
    // support; a skeleton also checks its joints).
    virtual bool acceptsAnim(int type, const Animation* a) const;

    char name[48] = {};
    FlexArray<SceneAnimController*> controllers;
    u32 activeMask = 0;
};

}  // namespace brisvel
