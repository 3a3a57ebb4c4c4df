// The invisible companions of every fighter and of the ball: the attack box, whose mask
// is the current attack's hitbox and which carries that attack's hit values; the hurt
// box, whose mask is the body that can be struck; and the throw box, where a fighter can
// grab or be grabbed.
#pragma once

#include <vector>

#include "games/Drossifax/AttackInfo.h"
#include "games/Drossifax/GameObject.h"

namespace Drossifax {

class Player;

class AttackRect : public GameObject {
public:
    AttackRect(Room* room, float x, float y);
    // A fighter that this box struck forgets it, so no fighter holds the box past its life.
    ~AttackRect() override;

    // Loads a record's hit values (the second argument is not used); none clears only
    // the record.
    void SetAttack(const Attacks::AttackInfo* record, int unused);
    bool DamagedArrayContains(const Player* player) const;
    // The hit test against a fighter's hurt box; true when it struck the fighter now.
    bool CheckMeeting(Player* player);

    Player* owner = nullptr;
    brisvel::u8 isBall = 0;
    int hitValue47 = -1, hitValue48 = -1, hitValue49 = -1;
    int hitCount = -1;
    float hitImage = -1;
    float knockbackX = 0, knockbackY = 0;
    int facingValue = 0;
    int hitValue54 = 0;
    brisvel::u8 awayFlag = 0;
    int damage = 0;
    int hitValue41 = 0;
    const Attacks::AttackInfo* attack = nullptr;
    std::vector<Player*> damaged;
    brisvel::u8 carriesBall = 0;  // the box belongs to a throw and carries the ball
};

class HitRect : public GameObject {
public:
    HitRect(Room* room, float x, float y);
    void Process() override;

    brisvel::u8 invulnerable = 0;
    int invulnerableAlarm = -1;
};

class ThrowRect : public GameObject {
public:
    ThrowRect(Room* room, float x, float y);
    void SetAmPlayer();
    void SetAmBall();

    brisvel::u8 isPlayer = 0;
    brisvel::u8 isBall = 0;
};

}  // namespace Drossifax
