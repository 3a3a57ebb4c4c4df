// Tunables of the Skelvanti game shared by the match, the players and the
// entry, and the tags its Box2D bodies and fixtures carry. A body's or
// fixture's user data holds the address of one of the tag constants (or of a
// player's own index); none reads as 0.
#pragma once

#include <cstdint>

namespace Skelvanti {
namespace Assets {

inline constexpr int HANDLE_START = 2;
inline constexpr float rainbowPoleLength = 740.4f;
inline constexpr float standardPoleLength = 780.4f;
inline constexpr float shortPoleLength = 633.4f;
inline constexpr float sharedPoleLength = 908.4f;
inline constexpr float kickBallStrength = 1400.0f;
inline constexpr float kickPlayerStrength = 700.0f;
inline constexpr float spinSpeedFactor = 12.0f;
inline constexpr float poleSwingTorque = 440.0f;
inline constexpr float poleLinearDamping = 0.2f;
inline constexpr float poleAngularDamping = 0.4f;
inline constexpr float ballDamping = 1.1f;
inline constexpr float linearDamping = 0.33f;
inline constexpr float deathDelay = 3.0f;
inline constexpr float ratio = 64.0f;
inline constexpr float step = 0.016666668f;

// Tags. Each is an object with an address, so user data can point at it.
extern const int32_t BODY_PLAYER1, BODY_PLAYER2, BODY_PLAYER3, BODY_PLAYER4;
extern const int32_t BODY_GROUND, BODY_WALL, BODY_POLE, BODY_BALL, BODY_ANCHOR, BODY_NONE, BODY_DELETER,
    BODY_HAMMER, BODY_SEA, FIXTURE_SENSOR, FIXTURE_IMPALE;
enum Tag : int32_t {
    kPlayer1 = 0,
    kPlayer2 = 1,
    kPlayer3 = 2,
    kPlayer4 = 3,
    kGround = 4,
    kWall = 5,
    kPole = 6,
    kBall = 7,
    kAnchor = 8,
    kNone = 9,
    kDeleter = 10,
    kHammer = 11,
    kSea = 12,
    kSensor = 13,
    kImpale = 17,
};
// The user-data word that points at a tag constant.
inline uintptr_t TagData(const int32_t& tag) { return reinterpret_cast<uintptr_t>(&tag); }
// The tag a user-data word points at; 0 for none.
inline int TagOf(uintptr_t data) { return data ? *reinterpret_cast<const int32_t*>(data) : 0; }

// Settings, set by the entry's Begin (showIcons by every match).
extern bool shouldRumble;
extern float roundTime;
extern int32_t maxScore;
extern int32_t currentLevel;
extern bool showIcons;
// Run-time switches.
extern bool snake, pencil, christmas, chineseNewYear;
extern int32_t winStreak;
extern bool level5unlocked;
extern int32_t ballSoundIndex;
// When set, every match attaches the physics debug drawer.
extern bool debug;

// Back to the values before the first Begin.
void ResetTunables();

}  // namespace Assets
}  // namespace Skelvanti
