/*
 * One object at depth -5 draws every fighter's jump dots through Player::DrawJumps, but only while
 * the match's scoring is open.
 */
#include "games/Drossifax/Jumps.h"

#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Player.h"

namespace Drossifax {

Jumps::Jumps(Room* r, float px, float py) : GameObject(r, px, py) { depth = -5; }

void Jumps::Draw() {
    const GameStateManager* match = GameStateManager::m_Instance;
    if (!match || !match->scoringOpen) return;
    // Entries of the players list that are not Player objects are skipped.
    for (GameObject* o : match->players)
        if (Player* p = dynamic_cast<Player*>(o)) p->DrawJumps();
}

}  // namespace Drossifax
