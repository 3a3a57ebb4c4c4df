#include "games/Pennet/Conductor.h"

#include <cmath>

#include "games/Pennet/Controllers.h"

namespace Pennet {

Conductor::Conductor() {
    for (brisvel::Vector4& v : ring) v = brisvel::Vector4();
}

void Conductor::Reset(float s) {
    writeIndex = 0;
    skipCount = kSamples;
    proposed = motionSpeed = Speed::kFreeze;
    fastCounter = 0;
    light = 0.3f;
    fastThreshold = 4200.0f * s + 4800.0f;
    slowThreshold = 2200.0f * s + 2800.0f;
}

int Conductor::UpdateMove() {
    const brisvel::Vector4 a = controller->GetAccelerometer();
    const float k = Settings::SENSITIVITY_SCALE_CONSTANT;
    ring[writeIndex] = brisvel::Vector4(a.x * k, a.y * k, a.z * k, 0.0f);
    writeIndex = (writeIndex + 1) % kSamples;
    if (skipCount > 0) {
        --skipCount;
        return motionSpeed;
    }
    float sum = 0.0f;
    for (int i = 0; i + 1 < kSamples; ++i) {
        const float dx = ring[i + 1].x - ring[i].x, dy = ring[i + 1].y - ring[i].y, dz = ring[i + 1].z - ring[i].z;
        distances[i] = std::sqrt(dx * dx + dy * dy + dz * dz);
        sum += distances[i];
    }
    mean = sum / float(kSamples - 1);
    motionSpeed = MoveSpeed();
    return motionSpeed;
}

int Conductor::MoveSpeed() {
    if (skipCount > 0) return Speed::kSlow;
    if (kSamples < 2) return Speed::kFreeze;
    const float limit = proposed == Speed::kFreeze ? 600.0f : 200.0f;
    bool still = true;
    for (float d : distances)
        if (d > limit) still = false;
    if (still) return Speed::kFreeze;
    const float threshold = proposed == Speed::kFast ? slowThreshold : fastThreshold;
    if (mean <= threshold) {
        if (--fastCounter <= -1) {
            fastCounter = 0;
            return Speed::kSlow;
        }
    } else {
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
    lightTarget = proposed == Speed::kFreeze ? 0.3f : (proposed == Speed::kSlow ? 0.5f : 1.0f);
    UpdateLight(dt);
    proposed = setup->conductorUsesMotion ? motionSpeed : ButtonSpeed();
    return proposed;
}

bool Conductor::UpdateWaiting(float dt, const Setup* setup) {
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
    const float l = light * light;
    if (controller) controller->SetColor(l, l, l);
}

}  // namespace Pennet
