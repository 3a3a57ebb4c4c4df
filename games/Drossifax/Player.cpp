#include "games/Drossifax/Player.h"

namespace Drossifax {

Player::Player(Room* r, float px, float py) : GameObject(r, px, py) { kind = kKindActor | kKindFighter; }

}  // namespace Drossifax
