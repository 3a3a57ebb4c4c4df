/*
 * Sets up the three invisible boxes that go with a fighter or the ball: an attack box, a hurt box
 * and a throw box. An attack box takes its hit values from an attack record through SetAttack and
 * strikes fighters through CheckMeeting. It lists each fighter it struck in damaged, so it strikes
 * any fighter at most once. When the box is destroyed, it clears every pointer its owner and the
 * room's fighters hold to it. A hurt box counts down its invulnerability, and a throw box switches
 * its kind bits between player and ball.
 */
#include "games/Drossifax/Boxes.h"

#include <algorithm>
#include <cmath>

#include "DrxSprites.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Room.h"

namespace Drossifax {

AttackRect::AttackRect(Room* r, float px, float py) : GameObject(r, px, py) {
    kind = kKindAttackRect;
    depth = -2;
    alpha = 0.5f;
    visible = 0;
}

AttackRect::~AttackRect() {
    // The owner's pointer is cleared only while it still names this box, so a newer box the owner
    // holds is kept.
    if (owner && owner->attackRect == this) owner->attackRect = nullptr;
    if (!room) return;
    // The room's list holds only live objects: a deleted object leaves it first.
    for (GameObject* o : room->Objects()) {
        // Only objects with the actor kind bit are cast, and the cast gives null for any actor
        // that is not a Player.
        Player* p = (o->kind & kKindActor) ? dynamic_cast<Player*>(o) : nullptr;
        if (p && p->struckBy == this) p->struckBy = nullptr;
        if (p && p->releaseBox == this) p->releaseBox = nullptr;
    }
}

void AttackRect::SetAttack(const Attacks::AttackInfo* record, int) {
    attack = record;
    if (!record) return;
    awayFlag = record->away;
    knockbackX = static_cast<float>(record->knockbackX);
    // An away attack always stores a non-negative knockback: -300 becomes 300.
    if (awayFlag) knockbackX = std::fabs(knockbackX);
    knockbackY = static_cast<float>(record->knockbackY);
    // With no owner the facing counts as 1, so throwX is stored as it is.
    facingValue = record->throwX * (owner ? owner->facing : 1);
    hitValue54 = record->throwY;
    damage = record->damage;
    hitValue41 = record->hitValue41;
    hitValue47 = record->hitValue47;
    hitValue48 = record->hitValue48;
    hitValue49 = record->hitValue49;
}

bool AttackRect::DamagedArrayContains(const Player* player) const {
    return std::find(damaged.begin(), damaged.end(), player) != damaged.end();
}

bool AttackRect::CheckMeeting(Player* player) {
    if (!player || !player->hitRect) return false;
    if (!InstancePlace(x, y, player->hitRect)) return false;
    // A fighter already in damaged is skipped, even while the boxes still overlap.
    if (DamagedArrayContains(player)) return false;
    if (player->hitRect->invulnerable || !player->active) return false;
    // hitCount starts at -1, so after the first strike it reads 0.
    ++hitCount;
    hitImage = imageIndex;
    damaged.push_back(player);
    // The owner is counted and recorded when it meets its own box, but gets no struck state.
    if (player == owner) return true;
    player->struckBy = this;
    player->attacker = owner;
    if (owner) owner->hitSomeone = 1;
    // prevBeenHit keeps the flag from before this strike, so a change from 0 to 1 can be told
    // apart from a repeated hit.
    player->prevBeenHit = player->beenHit;
    player->beenHit = 1;
    return true;
}

HitRect::HitRect(Room* r, float px, float py) : GameObject(r, px, py) {
    kind = kKindHitRect;
    depth = -1;
    alpha = 0.5f;
    visible = 0;
}

void HitRect::Process() {
    GameObject::Process();
    if (TickAlarm(invulnerableAlarm)) invulnerable = 0;
}

ThrowRect::ThrowRect(Room* r, float px, float py) : GameObject(r, px, py) {
    kind = kKindThrowRect;
    depth = 0;
    alpha = 0.5f;
    colour = Colors::Green;
    visible = 0;
    SetSprite(&Sprites::sNone);
    imageSpeed = 0;
}

void ThrowRect::SetAmPlayer() {
    isPlayer = 1;
    isBall = 0;
    // Only the two throw kind bits are swapped, and every other kind bit stays as it was.
    kind = (kind & ~unsigned(kKindBallThrowRect)) | kKindThrowRect;
}

void ThrowRect::SetAmBall() {
    isPlayer = 0;
    isBall = 1;
    kind = (kind & ~unsigned(kKindThrowRect)) | kKindBallThrowRect;
}

}  // namespace Drossifax
