// A sprite that plays its animation once where something happened (sparks, dust,
// splashes) and removes itself; it may also fade out, blink out or splash into water.
#pragma once

#include "games/Drossifax/GameObject.h"

namespace Drossifax {

class FX : public GameObject {
public:
    enum FXType { kPlain = 0, kType1 = 1, kDust = 2 };

    FX(Room* room, float x, float y);
    void SetType(FXType t);
    void Process() override;
    void Step() override;
    void AnimationEnd() override;
    bool IsRemoved() const { return removed; }

    FXType type = kPlain;
    int word1 = -1;
    float values[4] = {0, 0, 0, 0};
    int word2 = 16;
    int word3 = 0;
    float toggleCount = 0;
    brisvel::u8 flag = 0;
    brisvel::u8 splashes = 0;
    int fadeAlarm = -1;
    int toggleAlarm = -1;

private:
    void Remove();
    bool removed = false;
};

}  // namespace Drossifax
