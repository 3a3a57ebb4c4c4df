// The fighter's state machine: the transition table, the frame's request queue and the
// entry actions of the states.
#include "games/Drossifax/Player.h"

namespace Drossifax {

void Player::MakeStates() { stateTable.assign(kStateTableSize * kStateTableSize, -1); }

}  // namespace Drossifax
