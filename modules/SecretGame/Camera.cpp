/*
 * Keeps SecretGame's view around the points it is given. ClearFocus and AddFocus rebuild the focus
 * each update. Update then widens the focus to the width its bottom needs, eases the view toward
 * it and runs down any shake. Transform turns the view into a scale by the module ratio and a
 * translation, and adds a random jitter while a shake lasts.
 */
#include "modules/SecretGame/Camera.h"

#include <algorithm>

#include "brisvel/kernel/Time.h"
#include "brisvel/util/Random.h"
#include "modules/SecretGame/Assets.h"

namespace SecretGame {

Camera::Camera(float minX_, float maxX_, float yFactor_)
    : minX(minX_), maxX(maxX_), yFactor(yFactor_), screenWidth(1920.0f), screenHeight(1080.0f),
      focusMin(maxX_), focusMax(minX_), viewMin(minX_), viewMax(maxX_) {
    // This seeds the shared random generator, which Transform uses for shake jitter.
    brisvel::srand(unsigned(brisvel::Time_GetHighResTimer() & 0xFFFFFFFF));
}

void Camera::ClearFocus() {
    focusMin = maxX;
    focusMax = minX;
    focusBottom = 0.0f;
}

void Camera::AddFocus(float x, float y) {
    focusMin = std::min(focusMin, std::max(minX, x - 1.0f));
    focusMax = std::max(focusMax, std::min(maxX, x + 1.0f));
    // World y grows downward, so this keeps the highest point given, 4 m above it, but never above
    // y = -25 m.
    focusBottom = std::max(-25.0f, std::min(focusBottom, y - 4.0f));
}

void Camera::Update(float dt) {
    // The width that shows the focus bottom, world y = 0 lying yFactor down the frame.
    requiredWidth = -(focusBottom + (1.0f - yFactor) * focusBottom) / 1080.0f * 1920.0f;
    float shortfall = requiredWidth - (focusMax - focusMin);
    if (shortfall > 0.0f) {
        float half = shortfall * 0.5f;
        // A short focus grows toward the side with more room. It is clamped at that bound and then
        // set to exactly the required width from there.
        if (maxX - focusMax > focusMin - minX) {
            focusMin = std::max(minX, focusMin - half);
            focusMax = focusMin + requiredWidth;
        } else {
            focusMax = std::min(maxX, focusMax + half);
            focusMin = focusMax - requiredWidth;
        }
    }
    // Each update moves the view 7.5% of the way to the focus, so it follows smoothly instead of
    // jumping.
    viewMin = 0.925f * viewMin + 0.075f * focusMin;
    viewMax = 0.925f * viewMax + 0.075f * focusMax;
    if (shakeTime > 0.0f) shakeTime = std::max(0.0f, shakeTime - dt);
}

brisvel::Transform Camera::Transform() {
    float r1 = float(brisvel::rand()) / 32767.0f;
    float r2 = float(brisvel::rand()) / 32767.0f;
    brisvel::Transform t;
    t.setScale(brisvel::Vector3(Assets::ratio, Assets::ratio, 1.0f));
    float span = viewMax - viewMin;
    // A collapsed span would divide by zero: the view then stays centred on it.
    float x = span != 0.0f ? -viewMin * screenWidth / span : screenWidth * 0.5f;
    // The jitter lies between -1 and 1 times the time left times the amplitude, provided rand
    // returns 0 to 32767. Shake(80, 80, 0.3) starts at up to 24 pixels and shrinks to none.
    t.setTranslation(brisvel::Vector3(x + (2.0f * r2 - 1.0f) * shakeTime * shakeX,
                                      yFactor * screenHeight + (2.0f * r1 - 1.0f) * shakeTime * shakeY, 1.0f));
    return t;
}

void Camera::Shake(float x, float y, float time) {
    shakeX = x;
    shakeY = y;
    shakeTime = time;
}

}  // namespace SecretGame
