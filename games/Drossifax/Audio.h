// The match's ambient audio: sea waves between moments of danger, and the clash sound
// that escalates while the same two fighters keep clashing.
#pragma once

#include <functional>
#include <vector>

#include "games/Drossifax/GameObject.h"

namespace Drossifax {

// Row L holds the two clash sounds of level L (sounds 84 + 2L and 85 + 2L).
extern const int ClashArray[5][2];

class Audio : public GameObject {
public:
    struct ClashState {
        int first, second;  // fighter slots
        int timer;          // steps until the pair is forgotten
        int level;
        int count;
    };

    explicit Audio(Room* room);
    void UpdateAlarms() override;
    // Counts the fighters with at most one jump left and paces the waves by it.
    void HelplessCheck();
    void HelplessCheck(int helpless);
    void PlayClashSound(int first, int second);
    void EndRound();

    brisvel::u8 helplessWave = 0;
    int waveAlarm = 600;
    std::vector<ClashState> clashes;
    // How many fighters have at most one jump left; the fighters' code answers it
    // (none while no fighter can tell).
    std::function<int()> countHelpless;
    // The clash row played last (-1 before any), for the display and for checks.
    int lastClashRow = -1;
};

}  // namespace Drossifax
