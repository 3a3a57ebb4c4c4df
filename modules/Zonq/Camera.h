// The Zonq view: maps Box2D metres to the 1920 by 1080 frame (64 pixels a
// metre, world origin at the frame's centre) and shakes on request. It also
// keeps a smoothed horizontal span around the points it is asked to show.
#pragma once

#include "brisvel/math/Transform.h"

namespace Zonq {

class Camera {
public:
    // The horizontal range of the world that may be shown, in metres. Seeds the
    // random generator from the high-resolution timer.
    Camera(float minX, float maxX);

    void ClearFocus();
    void AddFocus(float x, float y);
    void Update(float dt);
    // The world-to-frame transform. Draws two random numbers on every call.
    brisvel::Transform Transform();
    void Shake(float x, float y, float time);

    float _Width() const { return focusMax - focusMin; }
    float _AmountTooSmall() const { return requiredWidth - _Width(); }
    float DefaultYOffset() const { return screenHeight; }

    float MinX() const { return minX; }
    float MaxX() const { return maxX; }
    float FocusMin() const { return focusMin; }
    float FocusMax() const { return focusMax; }
    float FocusBottom() const { return focusBottom; }
    float RequiredWidth() const { return requiredWidth; }
    float ViewMin() const { return viewMin; }
    float ViewMax() const { return viewMax; }
    float ShakeTime() const { return shakeTime; }

private:
    float minX, maxX;
    float screenWidth, screenHeight;
    float focusMin, focusMax;
    float focusBottom = 0.0f;
    float requiredWidth = 0.0f;
    float viewMin, viewMax;
    float shakeX = 0.0f, shakeY = 0.0f;
    float shakeTime = 0.0f;
};

}  // namespace Zonq
