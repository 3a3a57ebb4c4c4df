// An animated scalar that pulses between target - amplitude and target + amplitude
// at the pulse rate; given a new target it first glides there at the target rate,
// then resumes pulsing about it. Optional bounds clamp everything.
#pragma once

#include "brisvel/kernel/Types.h"

namespace brisvel {

class PulseValue {
public:
    f32 value = 0.0f;
    f32 target = 0.0f;
    f32 minimum = 0.0f;
    f32 maximum = 0.0f;
    f32 pulseRate = 0.0f;   // units per second; its sign is the current direction
    f32 targetRate = 0.0f;  // units per second
    f32 amplitude = 0.0f;
    bool bounded = false;
    bool gliding = false;

    // value = target = v (clamped when bounded); stops a glide.
    void setValue(f32 v);
    // Glides to t (clamped when bounded); nothing when t is nearly the current target.
    void setTarget(f32 t);
    void setPulseRate(f32 rate) { pulseRate = rate; }
    void setTargetRate(f32 rate) { targetRate = rate; }
    void setAmplitude(f32 a) { amplitude = a; }
    void setBounds(f32 lo, f32 hi);
    // Advances by dt seconds.
    void update(f32 dt);

private:
    f32 clamp(f32 v) const;
};

}  // namespace brisvel
