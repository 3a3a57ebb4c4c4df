// The conductor: one controller that sets the music's speed by its motion (or
// its buttons) instead of the random tempo schedule.
#pragma once

#include "brisvel/math/Vector.h"
#include "games/Pennet/Settings.h"

namespace Pennet {

class Controller;

class Conductor {
public:
    enum { kSamples = 5 };

    Conductor();
    void SetController(Controller* c) { controller = c; }
    Controller* GetController() const { return controller; }
    // s scales the thresholds: 1 the most sensitive setting's 9000 and 5000,
    // 0 the least's 4800 and 2800.
    void Reset(float s);
    int UpdateMove();
    int Update(float dt, const Setup* setup);
    bool UpdateWaiting(float dt, const Setup* setup);
    void UpdateInactive(float dt);
    int MoveSpeed();
    int ButtonSpeed();
    void UpdateLight(float dt);

    int ProposedSpeed() const { return proposed; }
    float FastThreshold() const { return fastThreshold; }
    float SlowThreshold() const { return slowThreshold; }
    float Light() const { return light; }

private:
    Controller* controller = nullptr;
    int writeIndex = 0;
    int skipCount = kSamples;
    brisvel::Vector4 ring[kSamples];
    int proposed = Speed::kFreeze;
    int motionSpeed = Speed::kFreeze;
    float distances[kSamples - 1] = {};
    float mean = 0.0f;
    float fastThreshold = 4800.0f;
    float slowThreshold = 2800.0f;
    int fastCounter = 0;
    float light = 0.3f;
    float lightTarget = 0.3f;
};

}  // namespace Pennet
