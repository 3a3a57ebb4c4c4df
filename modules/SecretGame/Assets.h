// Tuning constants of the SecretGame ragdolls and the tags that mark their
// Box2D bodies. Bodies carry a pointer to one of the tag constants as their
// user data; one without user data counts as tag 0.
#pragma once

namespace SecretGame {
namespace Assets {

// Leg joint motor speed per radian of angle error.
inline constexpr float legSpeedFactor = 12.0f;
inline constexpr float legTorque = 140.0f;
// Shoulder motor speed per radian of angle error.
inline constexpr float armSpeedFactor = 64.0f;
inline constexpr float armTorque = 440.0f;
inline constexpr float angularDamping = 0.4f;
inline constexpr float linearDamping = 0.33f;
// Pixels of the 1920 by 1080 frame per metre.
inline constexpr float ratio = 256.0f;

inline constexpr int FIXTURE_SENSOR = 5;
inline constexpr int BODY_HEAD2 = 3;
inline constexpr int BODY_HEAD1 = 2;
inline constexpr int BODY_GROUND = 4;
inline constexpr int BODY_PLAYER2 = 1;
inline constexpr int BODY_PLAYER1 = 0;

// When set, a play state built afterwards draws the physics shapes and joints.
extern bool debug;

}  // namespace Assets
}  // namespace SecretGame
