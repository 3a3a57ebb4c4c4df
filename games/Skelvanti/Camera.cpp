/*
 * Tracks a horizontal window over the arena. After ClearFocus, each AddFocus widens a focus span.
 * Update widens that span to the required width and eases the view towards it. Transform maps the
 * view onto the screen with a random shake.
 */
#include "games/Skelvanti/Camera.h"

#include <algorithm>

#include "brisvel/kernel/Time.h"
#include "brisvel/util/Random.h"

namespace Skelvanti {

Camera::Camera(float minX_, float maxX_, float groundFraction_)
    : minX(minX_), maxX(maxX_), groundFraction(groundFraction_), focusMinX(maxX_), focusMaxX(minX_),
      viewLeft(minX_), viewRight(maxX_) {
    // Seeded from the timer, so shakes differ between runs.
    brisvel::srand(unsigned(brisvel::Time_GetHighResTimer()));
}

void Camera::ClearFocus() {
    // An inverted span, so the first AddFocus sets both edges.
    focusMinX = maxX;
    focusMaxX = minX;
    focusTop = 0.0f;
}

void Camera::AddFocus(float x, float y) {
    focusMinX = std::min(focusMinX, std::max(minX, x - 5.0f));
    focusMaxX = std::max(focusMaxX, std::min(maxX, x + 5.0f));
    // Keeps the smallest y less 4 m, never below -25.
    focusTop = std::max(-25.0f, std::min(focusTop, y - 4.0f));
}

void Camera::Update(float dt) {
    requiredWidth = -(focusTop + (1.0f - groundFraction) * focusTop) / viewHeight * viewWidth;
    float shortfall = _AmountTooSmall();
    if (shortfall > 0.0f) {
        // Grows towards the side with more room, then sets the other edge from the required width.
        if (maxX - focusMaxX <= focusMinX - minX) {
            focusMaxX = std::min(focusMaxX + shortfall / 2.0f, maxX);
            focusMinX = focusMaxX - requiredWidth;
        } else {
            focusMinX = std::max(focusMinX - shortfall / 2.0f, minX);
            focusMaxX = focusMinX + requiredWidth;
        }
    }
    // Each update closes 7.5% of the gap to the focus.
    viewLeft = 0.925f * viewLeft + 0.075f * focusMinX;
    viewRight = 0.925f * viewRight + 0.075f * focusMaxX;
    if (shakeTime > 0.0f) {
        shakeTime -= dt;
        if (shakeTime < 0.0f) shakeTime = 0.0f;
    }
}

brisvel::Transform Camera::Transform() {
    brisvel::Transform t;
    float span = viewRight - viewLeft;
    float s = span != 0.0f ? viewWidth / span : 1.0f;
    t.setScale(brisvel::Vector3(s, s, 1.0f));
    // The shake offset shrinks linearly as shakeTime counts down to 0.
    float uy = float(brisvel::rand()) / 32767.0f;
    float ux = float(brisvel::rand()) / 32767.0f;
    t.setTranslation(brisvel::Vector3(-viewLeft * s + (2.0f * ux - 1.0f) * shakeTime * shakeX,
                                      groundFraction * viewHeight + (2.0f * uy - 1.0f) * shakeTime * shakeY,
                                      1.0f));
    return t;
}

void Camera::Shake(float x, float y, float time) {
    shakeX = x;
    shakeY = y;
    shakeTime = time;
}

}  // namespace Skelvanti
