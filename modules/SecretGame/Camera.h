// The SecretGame view: the shared camera at 256 pixels a metre (the module's
// ratio), the world's y axis down the frame with y = 0 at the y factor's share
// of its height. It keeps a smoothed horizontal span around the points it is
// asked to show (1 m beside each); the span moves the picture sideways but
// never zooms it.
#pragma once

#include "common/Camera.h"
#include "modules/SecretGame/Assets.h"

namespace SecretGame {

class Camera : public Common::Camera {
public:
    Camera(float minX, float maxX, float yFactor)
        : Common::Camera(minX, maxX, Setup{1.0f, yFactor, Assets::ratio, Framing::kPan}) {}
};

}  // namespace SecretGame
