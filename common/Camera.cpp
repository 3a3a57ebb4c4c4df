#include "common/Camera.h"

#include <algorithm>

#include "brisvel/kernel/Time.h"
#include "brisvel/util/Random.h"

namespace Common {

Camera::Camera(float minX_, float maxX_, const Setup& setup_)
    : minX(minX_), maxX(maxX_), setup(setup_), focusMinX(maxX_), focusMaxX(minX_), viewLeft(minX_),
      viewRight(maxX_) {
    brisvel::srand(unsigned(brisvel::Time_GetHighResTimer() & 0xFFFFFFFF));
}

void Camera::ClearFocus() {
    focusMinX = maxX;
    focusMaxX = minX;
    focusTop = 0.0f;
}

void Camera::AddFocus(float x, float y) {
    focusMinX = std::min(focusMinX, std::max(minX, x - setup.margin));
    focusMaxX = std::max(focusMaxX, std::min(maxX, x + setup.margin));
    focusTop = std::max(-25.0f, std::min(focusTop, y - 4.0f));
}

void Camera::Update(float dt) {
    // The width that shows the focus top at the frame's aspect, world y = 0
    // lying yFactor down the frame: the higher the top, the wider the view.
    requiredWidth = -(focusTop + (1.0f - setup.yFactor) * focusTop) / viewHeight * viewWidth;
    float shortfall = _AmountTooSmall();
    if (shortfall > 0.0f) {
        // Half on each side where the range allows; the side with more room
        // goes first and is clamped, the other takes the rest.
        float half = shortfall * 0.5f;
        if (maxX - focusMaxX > focusMinX - minX) {
            focusMinX = std::max(minX, focusMinX - half);
            focusMaxX = focusMinX + requiredWidth;
        } else {
            focusMaxX = std::min(maxX, focusMaxX + half);
            focusMinX = focusMaxX - requiredWidth;
        }
    }
    viewLeft = 0.925f * viewLeft + 0.075f * focusMinX;
    viewRight = 0.925f * viewRight + 0.075f * focusMaxX;
    if (shakeTime > 0.0f) shakeTime = std::max(0.0f, shakeTime - dt);
}

brisvel::Transform Camera::Transform() {
    float uy = float(brisvel::rand()) / 32767.0f;
    float ux = float(brisvel::rand()) / 32767.0f;
    float span = viewRight - viewLeft;
    float scale = setup.scale;
    float x = viewWidth * 0.5f;
    float y = setup.yFactor * viewHeight;
    switch (setup.framing) {
    case Framing::kCentred:
        y = viewHeight * 0.5f;
        break;
    case Framing::kPan:
        // A collapsed span would divide by zero: the view then stays centred.
        if (span != 0.0f) x = -viewLeft * viewWidth / span;
        break;
    case Framing::kFit:
        scale = span != 0.0f ? viewWidth / span : 1.0f;
        x = -viewLeft * scale;
        break;
    }
    brisvel::Transform t;
    t.setScale(brisvel::Vector3(scale, scale, 1.0f));
    t.setTranslation(brisvel::Vector3(x + (2.0f * ux - 1.0f) * shakeTime * shakeX,
                                      y + (2.0f * uy - 1.0f) * shakeTime * shakeY, 1.0f));
    return t;
}

void Camera::Shake(float x, float y, float time) {
    shakeX = x;
    shakeY = y;
    shakeTime = time;
}

}  // namespace Common
