/*
 * Each update, gathers a focus span from points (ClearFocus, then AddFocus for each point, then
 * Update). The span is widened to the width needed to show down to the lowest point, and the view
 * eases toward it. Transform builds the draw transform with a decaying random shake.
 */
#include "modules/Zonq/Camera.h"

#include <algorithm>

#include "brisvel/kernel/Time.h"
#include "brisvel/util/Random.h"

namespace Zonq {

Camera::Camera(float minX_, float maxX_)
    : minX(minX_), maxX(maxX_), screenWidth(1920.0f), screenHeight(1080.0f),
      focusMin(maxX_), focusMax(minX_), viewMin(minX_), viewMax(maxX_) {
    // Seeds the shared random source with the low 32 bits of the timer.
    brisvel::srand(unsigned(brisvel::Time_GetHighResTimer() & 0xFFFFFFFF));
}

void Camera::ClearFocus() {
    focusMin = maxX;
    focusMax = minX;
    focusBottom = 0.0f;
}

void Camera::AddFocus(float x, float y) {
    // Adds a 1 m margin on each side, clamped to the world's bounds.
    focusMin = std::min(focusMin, std::max(minX, x - 1.0f));
    focusMax = std::max(focusMax, std::min(maxX, x + 1.0f));
    // Tracks the lowest point less 4 m, never below -25. It starts from 0 after ClearFocus.
    focusBottom = std::max(-25.0f, std::min(focusBottom, y - 4.0f));
}

void Camera::Update(float dt) {
    // The width that shows everything down to the focus bottom at the frame's aspect.
    requiredWidth = -2.0f * focusBottom / 1080.0f * 1920.0f;
    float shortfall = requiredWidth - (focusMax - focusMin);
    if (shortfall > 0.0f) {
        float half = shortfall * 0.5f;
        // Grows toward the side with more room. The opposite edge is then set requiredWidth away
        // from the moved one.
        if (maxX - focusMax > focusMin - minX) {
            focusMin = std::max(minX, focusMin - half);
            focusMax = focusMin + requiredWidth;
        } else {
            focusMax = std::min(maxX, focusMax + half);
            focusMin = focusMax - requiredWidth;
        }
    }
    // Eases each edge 7.5% of the way toward the focus per update.
    viewMin = 0.925f * viewMin + 0.075f * focusMin;
    viewMax = 0.925f * viewMax + 0.075f * focusMax;
    // The shake amplitude shrinks linearly as shakeTime counts down to 0.
    if (shakeTime > 0.0f) shakeTime = std::max(0.0f, shakeTime - dt);
}

brisvel::Transform Camera::Transform() {
    float r1 = float(brisvel::rand()) / 32767.0f;
    float r2 = float(brisvel::rand()) / 32767.0f;
    brisvel::Transform t;
    // The transform uses only the fixed scale, the frame centre and the shake; the view edges are
    // not read here.
    t.setScale(brisvel::Vector3(64.0f, 64.0f, 1.0f));
    t.setTranslation(brisvel::Vector3(960.0f + (2.0f * r2 - 1.0f) * shakeTime * shakeX,
                                      540.0f + (2.0f * r1 - 1.0f) * shakeTime * shakeY, 1.0f));
    return t;
}

void Camera::Shake(float x, float y, float time) {
    shakeX = x;
    shakeY = y;
    shakeTime = time;
}

}  // namespace Zonq
