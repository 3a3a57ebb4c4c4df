#include "brisvel/util/Pulse.h"

#include <cmath>

#include "brisvel/math/Float.h"

namespace brisvel {

f32 PulseValue::clamp(f32 v) const {
    if (!bounded) return v;
    if (v < minimum) return minimum;
    if (v > maximum) return maximum;
    return v;
}

void PulseValue::setValue(f32 v) {
    v = clamp(v);
    value = v;
    target = v;
    gliding = false;
}

void PulseValue::setTarget(f32 t) {
    t = clamp(t);
    // Only the target decides whether anything changes: a new target that happens to
    // equal the present value must still be taken, or the pulse would stay centred on
    // the old one.
    if (Float_AreNearlyEqual(t, target)) return;
    target = t;
    gliding = true;
    f32 d = t - value;
    f32 magnitude = std::fabs(pulseRate);
    if (d > 0.0f)
        pulseRate = magnitude;
    else if (d < 0.0f)
        pulseRate = -magnitude;
}

void PulseValue::setBounds(f32 lo, f32 hi) {
    minimum = lo;
    maximum = hi;
    bounded = true;
}

void PulseValue::update(f32 dt) {
    if (gliding) {
        f32 diff = target - value;
        f32 distance = std::fabs(diff);
        f32 step = dt * targetRate;
        if (!(distance > step)) step = distance;
        value += std::signbit(diff) ? -step : step;
        gliding = !Float_AreNearlyEqual(value, target);
        return;
    }
    f32 upper = target + amplitude;
    f32 lower = target - amplitude;
    if (bounded) {
        if (upper > maximum) upper = maximum;
        if (lower < minimum) lower = minimum;
    }
    f32 next = value + dt * pulseRate;
    if (next > upper) {
        value = upper;
        pulseRate = -pulseRate;
    } else if (next < lower) {
        value = lower > upper ? upper : lower;
        pulseRate = -pulseRate;
    } else {
        value = next;
    }
}

}  // namespace brisvel
