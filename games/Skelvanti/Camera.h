// The match camera: the shared camera fitting a horizontal window over the
// arena around the points that must be seen (5 m beside each), with the ground
// line at the arena's share of the screen height; it eases towards the new
// framing and adds a decaying random shake.
#pragma once

#include "common/Camera.h"

namespace Skelvanti {

class Camera : public Common::Camera {
public:
    Camera(float minX, float maxX, float groundFraction)
        : Common::Camera(minX, maxX, Setup{5.0f, groundFraction, 0.0f, Framing::kFit}) {}
};

}  // namespace Skelvanti
