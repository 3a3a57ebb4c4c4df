// The match camera: it fits a horizontal window over the arena around the
// points that must be seen, keeps the ground line at a fixed screen height,
// eases towards the new framing and adds a decaying random shake.
#pragma once

#include "brisvel/math/Transform.h"

namespace Skelvanti {

class Camera {
public:
    Camera(float minX, float maxX, float groundFraction);

    void ClearFocus();
    void AddFocus(float x, float y);
    void Update(float dt);
    brisvel::Transform Transform();
    void Shake(float x, float y, float time);
    float DefaultYOffset() const { return groundFraction * viewHeight; }

    float FocusMinX() const { return focusMinX; }
    float FocusMaxX() const { return focusMaxX; }
    float FocusTop() const { return focusTop; }
    float RequiredWidth() const { return requiredWidth; }
    float ViewLeft() const { return viewLeft; }
    float ViewRight() const { return viewRight; }
    float ShakeTime() const { return shakeTime; }

private:
    float _Width() const { return focusMaxX - focusMinX; }
    float _AmountTooSmall() const { return requiredWidth - (focusMaxX - focusMinX); }

    float minX, maxX;
    float groundFraction;
    float viewWidth = 1920.0f, viewHeight = 1080.0f;
    float focusMinX, focusMaxX;
    float focusTop = 0.0f;
    float requiredWidth = 0.0f;
    float viewLeft, viewRight;
    float shakeX = 0.0f, shakeY = 0.0f;
    float shakeTime = 0.0f;
};

}  // namespace Skelvanti
