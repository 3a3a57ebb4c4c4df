/*
 * Defines each tag constant with its enum value, so a tag has an address that user data can point
 * at. Also defines the shared tunables with their starting values.
 */
#include "games/Skelvanti/Assets.h"

namespace Skelvanti {
namespace Assets {

const int32_t BODY_PLAYER1 = kPlayer1, BODY_PLAYER2 = kPlayer2, BODY_PLAYER3 = kPlayer3, BODY_PLAYER4 = kPlayer4;
const int32_t BODY_GROUND = kGround, BODY_WALL = kWall, BODY_POLE = kPole, BODY_BALL = kBall,
              BODY_ANCHOR = kAnchor, BODY_NONE = kNone, BODY_DELETER = kDeleter, BODY_HAMMER = kHammer,
              BODY_SEA = kSea, FIXTURE_SENSOR = kSensor, FIXTURE_IMPALE = kImpale;

bool shouldRumble = true;
float roundTime = 180.0f;
int32_t maxScore = 4;
int32_t currentLevel = 3;
bool showIcons = true;
bool snake = false, pencil = false, christmas = false, chineseNewYear = false;
int32_t winStreak = 0;
bool level5unlocked = false;
int32_t ballSoundIndex = 0;
bool debug = false;

// Every value here must match its definition above, so that a reset equals the state before the
// first Begin.
void ResetTunables() {
    shouldRumble = true;
    roundTime = 180.0f;
    maxScore = 4;
    currentLevel = 3;
    showIcons = true;
    snake = pencil = christmas = chineseNewYear = false;
    winStreak = 0;
    level5unlocked = false;
    ballSoundIndex = 0;
    debug = false;
}

}  // namespace Assets
}  // namespace Skelvanti
