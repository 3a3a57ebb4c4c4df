/*
 * Turns one controller's motion or buttons into a proposed music speed, and drives that
 * controller's light to match. UpdateMove samples the accelerometer into a ring each frame and,
 * once the ring is filled, classifies the recent movement. Update, UpdateWaiting or UpdateInactive
 * then choose the light target and adopt either the motion result or the button result as the
 * proposal. Reset must run before a round so the thresholds and counters start fresh.
 */
#include "games/Pennet/Conductor.h"

#include "games/Pennet/Controllers.h"
#include "games/Pennet/Motion.h"

namespace Pennet {

Conductor::Conductor() {
    for (brisvel::Vector4& v : ring) v = brisvel::Vector4();
}

void Conductor::Reset(float s) {
    writeIndex = 0;
    // The first kSamples calls of UpdateMove only fill the ring and return the previous speed.
    skipCount = kSamples;
    proposed = motionSpeed = Speed::kFreeze;
    fastCounter = 0;
    light = 0.3f;
    // For example, s = 0.5 gives 6900 and 3900.
    fastThreshold = 4200.0f * s + 4800.0f;
    slowThreshold = 2200.0f * s + 2800.0f;
}

int Conductor::UpdateMove() {
    StoreSample(ring, kSamples, &writeIndex, controller->GetAccelerometer());
    if (skipCount > 0) {
        --skipCount;
        return motionSpeed;
    }
    // MeanStep fills distances from the ring, and its result is kept as mean for MoveSpeed.
    mean = MeanStep(ring, kSamples, distances);
    motionSpeed = MoveSpeed();
    return motionSpeed;
}

int Conductor::MoveSpeed() {
    if (skipCount > 0) return Speed::kSlow;
    if (kSamples < 2) return Speed::kFreeze;
    // A frozen conductor needs some step above 600 to start moving, while a moving one stays
    // moving as long as any step exceeds 200.
    const float limit = proposed == Speed::kFreeze ? 600.0f : 200.0f;
    bool still = true;
    for (float d : distances)
        if (d > limit) still = false;
    if (still) return Speed::kFreeze;
    // Once fast, the mean must fall to the lower slow threshold to lose ground, so the speed does
    // not flicker around one value.
    const float threshold = proposed == Speed::kFast ? slowThreshold : fastThreshold;
    if (mean <= threshold) {
        if (--fastCounter <= -1) {
            fastCounter = 0;
            return Speed::kSlow;
        }
    } else {
        // The counter climbs by 2 and falls by 1, clamped to 0..12. From 0, four frames above the
        // threshold reach 8 and fast; from 12, six frames below reach 6 and slow.
        fastCounter += 2;
        if (fastCounter > 12) {
            fastCounter = 12;
            return Speed::kFast;
        }
    }
    return fastCounter >= 7 ? Speed::kFast : Speed::kSlow;
}

int Conductor::ButtonSpeed() {
    const int change = controller->ButtonSpeedChange();
    if (change > 0) {
        if (proposed == Speed::kFreeze) return Speed::kSlow;
        if (proposed == Speed::kSlow) return Speed::kFast;
    } else if (change < 0) {
        if (proposed == Speed::kFast) return Speed::kSlow;
        if (proposed == Speed::kSlow) return Speed::kFreeze;
    }
    return proposed;
}

int Conductor::Update(float dt, const Setup* setup) {
    // The light follows the speed proposed last frame, because proposed is replaced only after
    // UpdateLight.
    lightTarget = proposed == Speed::kFreeze ? 0.3f : (proposed == Speed::kSlow ? 0.5f : 1.0f);
    UpdateLight(dt);
    proposed = setup->conductorUsesMotion ? motionSpeed : ButtonSpeed();
    return proposed;
}

bool Conductor::UpdateWaiting(float dt, const Setup* setup) {
    // These exact comparisons hold because UpdateLight snaps to its target, so the light pulses
    // between 0.3 and 1.0.
    if (light == 0.3f) lightTarget = 1.0f;
    if (light == 1.0f) lightTarget = 0.3f;
    UpdateLight(dt);
    proposed = setup->conductorUsesMotion ? motionSpeed : ButtonSpeed();
    return proposed != Speed::kFreeze;
}

void Conductor::UpdateInactive(float dt) {
    lightTarget = 0.3f;
    UpdateLight(dt);
}

void Conductor::UpdateLight(float dt) {
    const float step = 2.0f * dt;
    if (light < lightTarget)
        light = light + step >= lightTarget ? lightTarget : light + step;
    else if (light > lightTarget)
        light = light - step <= lightTarget ? lightTarget : light - step;
    // Squared for display: levels 0.3, 0.5 and 1.0 show as 0.09, 0.25 and 1.0.
    const float l = light * light;
    if (controller) controller->SetColor(l, l, l);
}

}  // namespace Pennet
