// The compiled-in character data of the fighters and the ball: the physics record, the
// box parameters, the sprite set and the attack set of each character.
#pragma once

#include "brisvel/kernel/Types.h"
#include "games/Drossifax/AttackInfo.h"
#include "games/Drossifax/SpriteInfo.h"

namespace Drossifax {
namespace Constants {

enum Character : int { MONK = 0, SARI = 1, POPO = 2, BALL = 3, kCharacterCount = 4 };

// The probes of a fighter's collision box: the four sides and the two upper corners.
enum CollisionType : int {
    kCollideLeft = 0,
    kCollideRight = 1,
    kCollideAbove = 2,
    kCollideBelow = 3,
    kCollideUpperLeft = 4,
    kCollideUpperRight = 5,
};

}  // namespace Constants

// Left, top, right, bottom of a box relative to the fighter's origin.
struct Bounds {
    int left, top, right, bottom;
};

// One character's physics record: 41 words, read by word number (the fighter code names
// the words it uses where it reads them).
enum { kCharacterDataWords = 41 };
struct CharacterData {
    float w[kCharacterDataWords];
};

// One character's box parameters.
struct CharacterParams {
    float gettingUpImageSpeed;  // word 0
    int unused1, unused2;       // words 1, 2
    float ringSize;             // word 3: energy-dot ring size
    int ringOffsetX;            // word 4, times the facing
    int ringOffsetY;            // word 5, in half base-scale units
    Bounds standing;            // words 6 to 9
    Bounds ducking;             // words 10 to 13
    Bounds throwBox;            // words 14 to 17
};

enum { kSpriteSlots = 38, kAttackSlots = 24 };

extern const CharacterData CharacterDataEntries[Constants::kCharacterCount];
extern const CharacterParams CharacterParamsEntries[Constants::kCharacterCount];
// One row per fighting character (the ball has none).
extern const SpriteInfo* const CharacterSpriteDataEntries[3][kSpriteSlots];

namespace Attacks {
// The attack sets, by slot: 0 chargeAttack, 1 neutralAttack, 2 running, 3 crouchAttack,
// 4 upAttack, 5 chargeAirAttack, 6 neutralAirAttack, 7 upAerialAttack, 8 meteorAttack,
// 9 fwdAerial, 10 throwItemNeutral, 11 throwItemCrouch, 12 throwItemNeutralAir,
// 13 throwItemUp, 14 throwItemDown, 15 throwItem, 16 diagUpThrowItem, 17 diagDownThrowItem,
// 18 taunt, 19 secretTaunt; the ball has only slot 20, ballAttack.
enum AttackSlot : int {
    kChargeAttack = 0,
    kNeutralAttack,
    kRunning,
    kCrouchAttack,
    kUpAttack,
    kChargeAirAttack,
    kNeutralAirAttack,
    kUpAerialAttack,
    kMeteorAttack,
    kFwdAerial,
    kThrowItemNeutral,
    kThrowItemCrouch,
    kThrowItemNeutralAir,
    kThrowItemUp,
    kThrowItemDown,
    kThrowItem,
    kDiagUpThrowItem,
    kDiagDownThrowItem,
    kTaunt,
    kSecretTaunt,
    kBallAttack,
};
extern const AttackInfo* const CharacterAttacks_MONK[kAttackSlots];
extern const AttackInfo* const CharacterAttacks_SARI[kAttackSlots];
extern const AttackInfo* const CharacterAttacks_POPO[kAttackSlots];
extern const AttackInfo* const CharacterAttacks_BALL[kAttackSlots];
}  // namespace Attacks

// The per-character sounds.
struct CharacterSounds {
    int chargeLoop[4];  // by slot
    int hit[3];
    int taunt;
    int lostBall;
    int runStep[2];
};
extern const CharacterSounds CharacterSoundEntries[3];

}  // namespace Drossifax
