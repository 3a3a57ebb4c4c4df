// The fighters' jump indicators: one object over every fighter that draws each one's
// energy dots and, in two against two, its player number.
#pragma once

#include "games/Drossifax/GameObject.h"

namespace Drossifax {

class Jumps : public GameObject {
public:
    Jumps(Room* room, float x, float y);
    // While the match's scoring is open: the dots of each fighter of slots 0 to 3.
    void Draw() override;
};

}  // namespace Drossifax
