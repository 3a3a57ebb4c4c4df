// The Zonq view: the shared camera at 64 pixels a metre with the world's
// origin held at the frame's centre, so the span it keeps around the points it
// is asked to show never moves the picture. Its differences: a margin of 1 m
// beside each point, the required width reckoned with a y factor of 0 (twice
// the depth of the focus bottom), and a default y offset of the whole frame
// height.
#pragma once

#include "common/Camera.h"
#include "modules/Zonq/Assets.h"

namespace Zonq {

class Camera : public Common::Camera {
public:
    Camera(float minX, float maxX)
        : Common::Camera(minX, maxX, Setup{1.0f, 0.0f, Assets::ratio, Framing::kCentred}) {}

    float DefaultYOffset() const { return ScreenHeight(); }
};

}  // namespace Zonq
