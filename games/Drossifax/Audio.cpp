/*
 * Drives the match's wave and clash sounds from alarms. UpdateAlarms ticks the wave alarm into
 * HelplessCheck, which paces the waves by how many fighters are helpless. It also counts each
 * remembered clash pair down and drops it when its timer runs out. PlayClashSound escalates per
 * pair, and EndRound resets the wave pacing.
 */
#include "games/Drossifax/Audio.h"

#include "games/Drossifax/Settings.h"
#include "Social.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/util/Random.h"
#include "games/Drossifax/SoundManager.h"

namespace Drossifax {

namespace {
enum { kSoundWave0 = 112, kSoundWave1 = 113, kSoundWave2 = 114 };
}

const int ClashArray[5][2] = {{84, 85}, {86, 87}, {88, 89}, {90, 91}, {92, 93}};

Audio::Audio(Room* r) : GameObject(r, 0, 0) {
    visible = 0;
    active = 0;
    SoundManager::PlaySoundRandom(kSoundWave0, kSoundWave1, kSoundWave2);
}

void Audio::UpdateAlarms() {
    if (TickAlarm(waveAlarm)) HelplessCheck();
    for (size_t i = 0; i < clashes.size();) {
        // Compares before decrementing, so a pair is erased on the step its timer goes from 1 to
        // 0. Erasing skips the index increment so the element moved into slot i is still checked.
        if (clashes[i].timer-- == 1) {
            clashes.erase(clashes.begin() + static_cast<long>(i));
            continue;
        }
        ++i;
    }
}

void Audio::HelplessCheck() { HelplessCheck(countHelpless ? countHelpless() : 0); }

// While in a helpless wave, the count is rechecked every 15 steps until it reaches 0, when a wave
// plays and the pace returns to 60. Outside one, two or more helpless fighters start it.
void Audio::HelplessCheck(int helpless) {
    if (helplessWave) {
        if (helpless > 0) {
            waveAlarm = 15;
            return;
        }
        helplessWave = 0;
        SoundManager::PlaySoundRandom(kSoundWave0, kSoundWave1, kSoundWave2);
        waveAlarm = 60;
        return;
    }
    if (helpless < 2) {
        waveAlarm = 60;
        return;
    }
    helplessWave = 1;
    waveAlarm = 15;
}

void Audio::PlayClashSound(int first, int second) {
    ClashState* found = nullptr;
    // Matches the pair in either order. If several match, the last one wins.
    for (ClashState& c : clashes)
        if ((c.first == first && c.second == second) || (c.first == second && c.second == first)) found = &c;
    if (found) {
        brisvel::Kernel_Log("Found existing clash! (#%d)\n", found->level + 1);
    } else {
        clashes.push_back({first, second, 90, 0, 0});
        found = &clashes.back();
        brisvel::Kernel_Log("New clash\n");
    }
    // The level rises before playing, so a pair's first clash plays row 1 (sounds 86 or 87) and
    // row 4 is the ceiling.
    if (found->level < 4) ++found->level;
    ++found->count;
    found->timer = 90;
    lastClashRow = found->level;
    SoundManager::PlaySoundRandom(ClashArray[found->level][0], ClashArray[found->level][1]);
    // From a pair's fifth clash on, every clash unlocks the achievement for both slots. A slot
    // outside 0 to 3 passes controller -1.
    if (found->count > 4)
        for (int slot : {first, second}) {
            const int controller = slot >= 0 && slot < 4 ? CurrentSettings.controller[slot] : -1;
            Common::Achievements::UnlockAchievement(Common::Achievements::kAchievement13, controller);
        }
}

void Audio::EndRound() {
    helplessWave = 0;
    waveAlarm = 600;
}

}  // namespace Drossifax
