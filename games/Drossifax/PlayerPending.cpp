// Minimal stand-ins for the fighter's attack, hit and drawing operations, so that the
// fighter core builds and runs on its own. Each one goes when its real body lands next
// to the attacks (PlayerAttack.cpp, PlayerHit.cpp, the attack tables) or the drawing
// (PlayerDraw.cpp); never keep two definitions of one function.
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/Player.h"

namespace Drossifax {

using namespace Constants;

// ---------------------------------------------------------------- attack tables
namespace Attacks {
const AttackInfo* const CharacterAttacks_MONK[kAttackSlots] = {};
const AttackInfo* const CharacterAttacks_SARI[kAttackSlots] = {};
const AttackInfo* const CharacterAttacks_POPO[kAttackSlots] = {};
const AttackInfo* const CharacterAttacks_BALL[kAttackSlots] = {};
}  // namespace Attacks

// ---------------------------------------------------------------- attacks
const Attacks::AttackInfo* Player::GetAttackID() { return attack; }
void Player::ScrPerformAttack(const Attacks::AttackInfo* r) {
    attack = r;
    inAttack = 1;
    if (!r) PlayerExitAttack();
}
void Player::GetAttackData() {}
void Player::ManualImageIndex() {}
void Player::DoCombo() {}
bool Player::CheckCancel() { return false; }
void Player::PlayerExitAttack() {
    attack = nullptr;
    inAttack = 0;
    charging = 0;
    chargeAmount = 0;
    afterOn = 0;
    if (!OnGround()) {
        moveState = JUMPING;
        dragTarget = Rec(14);
        state = jumpsUsed + 1 < maxJumps ? JUMPING : FALLINGHELPLESS;
    } else {
        moveState = STANDING;
        yVel = 0;
        dragTarget = Rec(13);
        state = downHeld ? DUCKING : (leftHeld || rightHeld) ? RUNNING : STANDING;
    }
}
void Player::ClearAttackBox() {
    attack = nullptr;
    if (attackRect) {
        attackRect->SetAttack(nullptr, 0);
        attackRect->damaged.clear();
    }
}
const Attacks::AttackInfo* Player::GetComboAttackID() const { return attack ? attack->next : nullptr; }
void Player::StopCharging() { charging = 0; }
void Player::ClearCharge() {
    chargeAmount = 0;
    chargeEase[0] = chargeEase[1] = chargeEase[2] = 0;
}
int Player::GetThrowDirection() { return throwDirection; }
void Player::SyncHitboxes() {}
void Player::UpdateCharge() {}
void Player::UpdateAttack() {}
void Player::UpdateClash() {}

// ---------------------------------------------------------------- hits
void Player::CheckHitSomeone() { hitSomeone = 0; }
void Player::CheckBeenHit() {
    beenHit = 0;
    struckBy = nullptr;
}
void Player::CheckHitPause() {}
void Player::ResetHitStun() {
    hitDamage = 0;
    stunCounter = 0;
    tumble = tumbleEntered = tumbleLanding = tumbleBounce = 0;
}
void Player::DoDI() {}
float Player::GetThisXKnockback(const Player*) const { return 0; }
void Player::DoClash(Player*) {}
void Player::PlayerRecover() { active = 1; }
void Player::HitLagAim() {}

// ---------------------------------------------------------------- drawing
void Player::Draw() { GameObject::Draw(); }
void Player::DrawTrails() {}
void Player::DrawPrep() {}
void Player::DrawJumps() {}
void Player::CharacterSprite() {}
void Player::DrawWoosh() {}

}  // namespace Drossifax
