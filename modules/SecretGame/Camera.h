// The SecretGame view: 256 pixels a metre, the world's y axis down the frame.
// It keeps a smoothed horizontal span around the points it is asked to show;
// the span moves the picture sideways but never zooms it. It shakes on request.
#pragma once

#include "brisvel/math/Transform.h"

namespace SecretGame {

class Camera {
public:
    // The horizontal range of the world that may be shown, in metres, and the
    // share of the frame's height at which world y = 0 lies. Seeds the random
    // generator from the high-resolution timer.
    Camera(float minX, float maxX, float yFactor);

    void ClearFocus();
    void AddFocus(float x, float y);
    void Update(float dt);
    // The world-to-frame transform. Draws two random numbers on every call.
    brisvel::Transform Transform();
    void Shake(float x, float y, float time);

    float _Width() const { return focusMax - focusMin; }
    float _AmountTooSmall() const { return requiredWidth - _Width(); }
    float DefaultYOffset() const { return yFactor * screenHeight; }

    float FocusMin() const { return focusMin; }
    float FocusMax() const { return focusMax; }
    float FocusBottom() const { return focusBottom; }
    float RequiredWidth() const { return requiredWidth; }
    float ViewMin() const { return viewMin; }
    float ViewMax() const { return viewMax; }
    float ShakeTime() const { return shakeTime; }

private:
    float minX, maxX;
    float yFactor;
    float screenWidth, screenHeight;
    float focusMin, focusMax;
    float focusBottom = 0.0f;
    float requiredWidth = 0.0f;
    float viewMin, viewMax;
    float shakeX = 0.0f, shakeY = 0.0f;
    float shakeTime = 0.0f;
};

}  // namespace SecretGame
