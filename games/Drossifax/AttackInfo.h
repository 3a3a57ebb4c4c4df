// One compiled-in attack record: its phases, sprites, thrusts and the values its hitbox
// gives a fighter it strikes. The records and the characters' attack sets are generated
// with the art (DrxAttacks.cpp).
#pragma once

#include "brisvel/kernel/Types.h"
#include "games/Drossifax/SpriteInfo.h"

namespace Drossifax {
namespace Attacks {

enum { kMaxAttackPhases = 16 };

struct AttackInfo {
    // Phase lengths in frames; -1 ends the list, 999 marks a repeat point and a value
    // above 1000 a phase held while the attack button is held.
    float phases[kMaxAttackPhases];
    int unused16, unused17, unused18;
    const SpriteInfo* body;       // one image per phase
    const SpriteInfo* body2;      // equal to body
    const SpriteInfo* hurtMask;   // the fighter's hurt box during the attack
    const SpriteInfo* boxMask;    // the hitbox, or none
    const SpriteInfo* woosh;      // swing trail, or none
    int wooshStart, wooshStopBeforeEnd;
    int thrustX, thrustXStart, thrustXEnd;
    int thrustY, thrustYStart, thrustYEnd;
    int knockbackX, knockbackY;
    float recoilX, recoilY;
    int aimLimitX, aimLimitY;
    brisvel::u8 away;    // knockback always pushes away from the attacker
    brisvel::u8 homing;
    int damage;
    int hitValue41;      // the hit pause
    float steerX, steerY;
    float keepSpeed;     // percent of horizontal speed kept per frame
    int hitValue47, hitValue48, hitValue49;
    brisvel::u8 steering;    // the held stick steers the fighter during the attack
    brisvel::u8 facingLock;  // the facing is locked from the attack's start
    int landEnd;         // above 0: a hit lag that ends on ground ends the attack
    int comboFrame;      // 0: no combo
    int throwX;          // multiplied by the attacker's facing
    int throwY;
    brisvel::u8 damping;
    const AttackInfo* next;  // the combo's follow-up, or none
    const char* name;        // MOVEIdDS_CHARACTER_STEP
};

}  // namespace Attacks
}  // namespace Drossifax
