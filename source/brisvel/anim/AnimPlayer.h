// Plays one animation: advances a frame position by the animation's frames per
// second, loops or stops at the end frame, and samples the animation's track
// at the position. A player holds one reference on the resource that owns its
// animation. Positions run from 0 to the end frame; the start frame takes no
// part in playback.
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Transform.h"
#include "brisvel/math/Vector.h"

namespace brisvel {

class Animation;

class AnimPlayer {
public:
    enum State { kStopped = 0, kStarted = 1, kPlaying = 2, kPaused = 3 };

    AnimPlayer() = default;
    ~AnimPlayer();
    AnimPlayer(const AnimPlayer&) = delete;
    // Stops, then takes the other player's animation (with its reference),
    // frame position, flags and state.
    AnimPlayer& operator=(const AnimPlayer& other);

    // Takes a reference on the animation's resource, copies its flags and
    // rewinds to 0; the state stays as it is.
    void setAnimation(const Animation* animation);
    const Animation* getAnimation() const { return animation; }

    void play();
    void playOnce();
    void pause();
    void stop() { state = kStopped; }
    void setLooping(bool loop);
    void update(f32 seconds);
    void setFrame(f32 frame);
    void setTime(f32 seconds);

    f32 getFrame() const { return frame; }
    int getState() const { return state; }
    i32 getFlags() const { return flags; }
    bool isLooping() const { return (flags & 1) != 0; }

    // All 0 without an animation; the duration and time are 0 at 0 frames per second.
    int getStartFrame() const;
    int getEndFrame() const;
    f32 getFPS() const;
    f32 getDuration() const;
    f32 getTime() const;
    int getType() const;

    // Samples at the frame position. Each needs an animation of the matching
    // type: otherwise getFloat gives 0 and the others leave the output as it is.
    f32 getFloat() const;
    void getVector2(Vector2* out) const;
    void getVector3(Vector3* out) const;
    void getTransform(Transform* out) const;
    void getColor(RealColor* out) const;

private:
    const Animation* animation = nullptr;
    f32 frame = 0.0f;
    i32 flags = 0;
    i32 state = kStopped;
};

}  // namespace brisvel
