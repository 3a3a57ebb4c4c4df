// Minimal stand-ins for the fighter's attack, hit and drawing operations, so that the
// fighter core builds and runs on its own. Each one goes when its real body lands next
// to the attacks (PlayerAttack.cpp, PlayerHit.cpp, the attack tables) or the drawing
// (PlayerDraw.cpp); never keep two definitions of one function.
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/Player.h"

namespace Drossifax {

using namespace Constants;

// ---------------------------------------------------------------- drawing
void Player::Draw() { GameObject::Draw(); }
void Player::DrawTrails() {}
void Player::DrawPrep() {}
void Player::DrawJumps() {}
void Player::CharacterSprite() {}
void Player::DrawWoosh() {}

}  // namespace Drossifax
