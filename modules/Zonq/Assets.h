// Tuning constants of the Zonq game and the tags that mark its Box2D bodies and
// fixtures. Bodies and fixtures carry a pointer to one of the tag constants as
// their user data; one without user data counts as tag 0.
#pragma once

namespace Zonq {
namespace Assets {

// Prismatic motor speed per metre of bat height error.
inline constexpr float batSpeedFactor = 2.7f;
// Prismatic motor force per metre of bat height error.
inline constexpr float batForce = 180.0f;
// Swing motor speed per radian of bat angle error.
inline constexpr float batSwingSpeedFactor = 104.0f;
// Swing motor torque per radian of bat angle error.
inline constexpr float batTorque = 2240.0f;
inline constexpr float angularDamping = 0.4f;
inline constexpr float linearDamping = 0.6f;
// Pixels of the 1920 by 1080 frame per metre.
inline constexpr float ratio = 64.0f;

inline constexpr int FIXTURE_SENSOR = 4;
inline constexpr int BODY_WALL = 3;
inline constexpr int BODY_BALL = 2;
inline constexpr int BODY_PLAYER2 = 1;
inline constexpr int BODY_PLAYER1 = 0;

// When set, a play state built afterwards draws the physics shapes.
extern bool debug;

}  // namespace Assets
}  // namespace Zonq
