// The fighter's per-frame step, alarms and end step.
#include "games/Drossifax/Player.h"

namespace Drossifax {

void Player::Process() {}
void Player::UpdateAlarms() {}
void Player::ScrMovement() {}
void Player::EndStep() {}

}  // namespace Drossifax
