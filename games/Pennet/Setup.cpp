/*
 * Builds a match's run-time Setup from a saved options record, copying most fields and deriving
 * the rest. Some options override others: dual-shock mode switches off the conductor, teams,
 * invincibility and resurrection and fixes lives at 1. An active conductor forces speed-ups and
 * freezes on and keeps sudden death off. The 1-to-10 sliders pass through SliderScale.
 */
#include <cstring>

#include "games/Pennet/Settings.h"
#include "games/Pennet/UserMusic.h"

namespace Pennet {

// Maps a slider linearly so that a higher setting gives a smaller scale: 1 gives 1.0, 5.5 gives
// 0.5 and 10 gives 0.0.
float SliderScale(float slider) { return 1.0f - (slider - 1.0f) / 9.0f; }

Setup MakeSetup(const Common::Save::Pennet& o, unsigned char unlockFlag) {
    Setup s;
    const bool dualShock = o.allowDualShock != 0;
    s.sensitivityScale = SliderScale(o.sensitivity);
    s.allowDualShock = dualShock;
    s.announcer = int(o.announcer);
    // The conductor needs dual-shock mode off, and the next two lines depend on this result, so it
    // must be computed first.
    s.conductorActive = o.conductor != 0 && !dualShock;
    s.speedUps = o.speedUps != 0 || s.conductorActive;
    s.freezes = o.freezes != 0 || s.conductorActive;
    s.conductorUsesMotion = o.conductorControls == 0;
    s.conductorScale = SliderScale(o.conductorSensitivity);
    // False only when the slider sits at exactly 10, where SliderScale returns 0.
    s.conductorSensitive = s.conductorScale != 0.0f;
    const int teams = int(o.teams);
    // Saved 1 to 3 are kept as team counts, and 0 or dual-shock mode turns teams off. Any other
    // value, such as 4 or a negative one, picks kTeamsRandom.
    if (dualShock || teams == 0)
        s.teamMode = kTeamsOff;
    else if (teams >= 1 && teams <= 3)
        s.teamMode = teams;
    else
        s.teamMode = kTeamsRandom;
    // A lives value of exactly -1 also keeps sudden death off, as does an active conductor.
    s.suddenDeath = o.suddenDeath != 0 && !s.conductorActive && o.lives != -1.0f;
    s.suddenDeathTime = o.suddenDeathTime * 60.0f;
    s.suddenDeathScale = SliderScale(o.suddenDeathSensitivity);
    s.allowNoWinners = o.allowNoWinners != 0;
    s.invincibility = o.invincibility != 0 && !dualShock;
    s.invincibilityCharge = o.invincibilityCharge;
    s.invincibilityDrain = o.invincibilityDrain;
    s.resurrection = o.resurrection != 0 && !dualShock;
    s.resurrectionAttempts = int(o.resurrectionAttempts);
    s.resurrectionDuration = o.resurrectionDuration;
    s.lives = dualShock ? 1 : int(o.lives);
    s.respawnTime = o.livesRespawnTime;
    // Twice the total flash time divided by the respawn time. For example, 3 flashes of 0.1 over a
    // respawn time of 2 gives 0.3.
    s.respawnFlashRate = 2.0f * float(Settings::NUM_RESPAWN_SIGNAL_FLASHES) * Settings::DURATION_RESPAWN_SIGNAL_FLASH /
                         o.livesRespawnTime;
    // An unknown frequency takes the regular row.
    const float* row = Settings::DURATION_REGULAR;
    // Frequency 1 picks the often row and 2 picks the seldom row.
    if (o.tempoChangeFreq == 1) row = Settings::DURATION_OFTEN;
    if (o.tempoChangeFreq == 2) row = Settings::DURATION_SELDOM;
    // Copies exactly sizeof tempoDurations bytes, so every Settings row must hold at least that
    // many floats.
    std::memcpy(s.tempoDurations, row, sizeof s.tempoDurations);
    s.scoreTally = o.scoreTally != 0;
    // Stores the playlist as an index, converted from the saved ID.
    s.userPlaylist = UserMusic::GetIndexFromID(int(o.userPlaylist));
    s.unlockFlag = unlockFlag;
    s.userShuffle = o.userShuffle != 0;
    s.userPitchSlow = o.userPitchSlow / 100.0f;
    s.userPitchFast = o.userPitchFast / 100.0f;
    s.gameplaySounds = o.gameplaySounds != 0;
    return s;
}

}  // namespace Pennet
