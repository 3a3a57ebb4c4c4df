/*
 * Drives a frame position through one animation. play, pause and stop move between the states.
 * update advances the position by seconds times the animation's frames per second. setFrame wraps
 * the position when the loop bit is set, and otherwise clamps it and stops. The sample getters
 * read the animation's track at the current position.
 */
#include "brisvel/anim/AnimPlayer.h"

#include <cmath>

#include "brisvel/anim/AnimResource.h"

namespace brisvel {

// Gives back the reference that setAnimation took.
AnimPlayer::~AnimPlayer() {
    if (animation) animation->getResource()->release();
}

AnimPlayer& AnimPlayer::operator=(const AnimPlayer& other) {
    if (this == &other) return *this;
    stop();
    setAnimation(other.animation);
    frame = other.frame;
    flags = other.flags;
    state = other.state;
    return *this;
}

void AnimPlayer::setAnimation(const Animation* a) {
    // The new reference is taken before the old one is released, so handing in an animation of the
    // same resource never drops that resource's count to zero in between.
    if (a) a->getResource()->addReference();
    flags = a ? a->getFlags() : 0;
    if (animation) animation->getResource()->release();
    animation = a;
    frame = 0.0f;
}

void AnimPlayer::play() {
    if (state == kStopped) {
        frame = 0.0f;
        state = kStarted;
    } else if (state == kPaused) {
        state = kPlaying;
    }
}

void AnimPlayer::playOnce() {
    // Clears bit 1, the kAnimFlagLoop bit, so this run ends at the end frame instead of wrapping.
    flags &= ~1;
    play();
}

void AnimPlayer::pause() {
    if (state == kStarted || state == kPlaying) state = kPaused;
}

void AnimPlayer::setLooping(bool loop) {
    if (loop) flags |= 1;
    else flags &= ~1;
}

void AnimPlayer::update(f32 seconds) {
    if (!animation || (state != kStarted && state != kPlaying)) return;
    const f32 end = f32(animation->getEndFrame());
    const f32 next = frame + seconds * animation->getFPS();
    // On the first update, or while the position is strictly inside 0..end, the new position is
    // clamped. A run therefore first lands exactly on 0 or on the end, and only the following
    // update passes it and lets setFrame wrap or stop. For end 10 at 30 frames per second, frame 9
    // plus 0.1 s gives 12, which is clamped to 10. The next 0.1 s gives 13, which loops to 13 mod
    // 11 = 2.
    if (state == kStarted || (frame > 0.0f && frame < end)) {
        state = kPlaying;
        setFrame(next < 0.0f ? 0.0f : next > end ? end : next);
    } else {
        setFrame(next);
    }
}

void AnimPlayer::setFrame(f32 f) {
    if (!animation) return;
    const f32 end = f32(animation->getEndFrame());
    // Looping wraps over end + 1 frames, 0 through end inclusive.
    if (flags & 1) {
        // An end frame of -1 leaves no frame to loop over: the position holds 0.
        frame = end + 1.0f == 0.0f ? 0.0f : std::fmod(f, end + 1.0f);
        return;
    }
    // Outside the range, a non-looping player is pinned to the nearer bound and stopped.
    if (f < 0.0f) {
        frame = 0.0f;
        state = kStopped;
    } else if (f > end) {
        frame = end;
        state = kStopped;
    } else {
        frame = f;
    }
}

void AnimPlayer::setTime(f32 seconds) {
    if (animation) setFrame(seconds * animation->getFPS());
}

int AnimPlayer::getStartFrame() const { return animation ? animation->getStartFrame() : 0; }
int AnimPlayer::getEndFrame() const { return animation ? animation->getEndFrame() : 0; }
f32 AnimPlayer::getFPS() const { return animation ? animation->getFPS() : 0.0f; }
f32 AnimPlayer::getDuration() const {
    return animation && animation->getFPS() != 0.0f ? f32(animation->getEndFrame()) / animation->getFPS() : 0.0f;
}
f32 AnimPlayer::getTime() const {
    return animation && animation->getFPS() != 0.0f ? frame / animation->getFPS() : 0.0f;
}
int AnimPlayer::getType() const { return animation ? animation->getType() : 0; }

f32 AnimPlayer::getFloat() const {
    AnimValue* value = animation ? animation->getValue() : nullptr;
    return value ? value->getValueAtFrame(frame) : 0.0f;
}

void AnimPlayer::getVector2(Vector2* out) const {
    AnimVector* vector = animation ? animation->getVector() : nullptr;
    if (!vector) return;
    // Only the components the output holds are written.
    Vector4 s = vector->getVectorAtFrame(frame);
    *out = Vector2(s.x, s.y);
}

void AnimPlayer::getVector3(Vector3* out) const {
    AnimVector* vector = animation ? animation->getVector() : nullptr;
    if (!vector) return;
    Vector4 s = vector->getVectorAtFrame(frame);
    *out = Vector3(s.x, s.y, s.z);
}

void AnimPlayer::getTransform(Transform* out) const {
    AnimTransform* transform = animation ? animation->getTransform() : nullptr;
    if (transform) transform->getTransformAtFrame(out, frame);
}

void AnimPlayer::getColor(RealColor* out) const {
    AnimVector* vector = animation ? animation->getVector() : nullptr;
    if (!vector) return;
    Vector4 s = vector->getVectorAtFrame(frame);
    out->r = s.x;
    out->g = s.y;
    out->b = s.z;
    // Tracks with fewer than four components give an opaque alpha of 1.
    out->a = vector->getNumComponents() >= 4 ? s.w : 1.0f;
}

}  // namespace brisvel
