// The view of the physics modules: it maps world metres (y growing down the
// frame) to the 1920 x 1080 frame. Every frame it is given the points that
// must be seen, widens their span to the width that also shows the highest of
// them, eases a view span towards that span and adds a random shake that
// shrinks to nothing as its time runs out.
//
// The modules differ only in the setup they pass: the margin kept beside each
// point, the y factor (the share of the frame's height at which world y = 0
// lies), and how the frame is placed (a fixed scale around the frame's centre,
// a fixed scale that the view span moves sideways, or a scale that fits the
// view span to the frame's width).
#pragma once

#include "brisvel/math/Transform.h"

namespace Common {

class Camera {
public:
    enum class Framing {
        // A fixed scale; world (0, 0) stays at the frame's centre whatever the view span.
        kCentred,
        // A fixed scale; the view span moves the picture sideways but never zooms it.
        kPan,
        // The view span fills the frame's width.
        kFit,
    };

    struct Setup {
        float margin;   // metres kept beside each focus point
        float yFactor;  // share of the frame's height at which world y = 0 lies
        float scale;    // pixels a metre (kCentred and kPan)
        Framing framing;
    };

    // The horizontal range of the world that may be shown, in metres. Seeds the
    // random generator from the high-resolution timer.
    Camera(float minX, float maxX, const Setup& setup);

    // Empties the focus: the span is inverted (minimum at maxX, maximum at minX).
    void ClearFocus();
    // Takes in one point, clamped to the range, with the margin to either side
    // and 4 m above; the highest point is never above -25.
    void AddFocus(float x, float y);
    // Widens the focus span to the required width, eases the view span 7.5 %
    // towards it (once per call, whatever dt) and counts the shake down by dt.
    void Update(float dt);
    // The world-to-frame transform. Draws two random numbers on every call.
    brisvel::Transform Transform();
    // Starts a shake, replacing any running one: amplitudes per second of shake left.
    void Shake(float x, float y, float time);

    // The frame row of world y = 0.
    float DefaultYOffset() const { return setup.yFactor * viewHeight; }
    float _Width() const { return focusMaxX - focusMinX; }
    float _AmountTooSmall() const { return requiredWidth - _Width(); }

    const Setup& GetSetup() const { return setup; }
    float MinX() const { return minX; }
    float MaxX() const { return maxX; }
    float ScreenHeight() const { return viewHeight; }
    float FocusMinX() const { return focusMinX; }
    float FocusMaxX() const { return focusMaxX; }
    float FocusTop() const { return focusTop; }
    float RequiredWidth() const { return requiredWidth; }
    float ViewLeft() const { return viewLeft; }
    float ViewRight() const { return viewRight; }
    float ShakeTime() const { return shakeTime; }

private:
    float minX, maxX;
    Setup setup;
    float viewWidth = 1920.0f, viewHeight = 1080.0f;
    float focusMinX, focusMaxX;
    float focusTop = 0.0f;
    float requiredWidth = 0.0f;
    float viewLeft, viewRight;
    float shakeX = 0.0f, shakeY = 0.0f;
    float shakeTime = 0.0f;
};

}  // namespace Common
