/*
 * Loads one sound object for each entry of SoundEffectTable and plays, stops and queries them by
 * their index. An entry whose first or second flag is set becomes a Persistent sound, which can be
 * queried, paused and rewound; any other becomes an Effect that is only ever started. The static
 * slot array is shared by every call, and each call recovers a slot's type by checking the same
 * flags again, so the table has to stay unchanged between Initialize and Finalize. PlaySound does
 * nothing until Initialize has filled a slot, and Finalize empties every slot so that Initialize
 * can load them again.
 */
#include "games/Drossifax/SoundManager.h"

#include <cstdio>

#include "Sound.h"
#include "brisvel/util/Random.h"

namespace Drossifax {

// The row index is the SoundEffects value used everywhere below. The volume is read only when an
// Effect is played. Only flags[0] and flags[1] are read in this file: either one makes the row
// persistent, and flags[1] alone is passed on to the Persistent constructor. Rows naming the same
// file, such as 18 and 20, or 67 to 70, still each load their own object, so each can be stopped
// or queried apart from the others.
const SoundEffectInfo SoundEffectTable[kSoundCount] = {
    {"player_jump0.wav", {0, 0, 0, 0}, 1.0f},  // 0
    {"player_jump1.wav", {0, 0, 0, 0}, 1.0f},  // 1
    {"player_jump2.wav", {0, 0, 0, 0}, 1.0f},  // 2
    {"player_land0.wav", {0, 0, 0, 0}, 1.0f},  // 3
    {"player_land1.wav", {0, 0, 0, 0}, 1.0f},  // 4
    {"sfxLandHard.wav", {0, 0, 0, 0}, 1.0f},  // 5
    {"playerTech0.wav", {0, 0, 0, 0}, 1.0f},  // 6
    {"playerTech1.wav", {0, 0, 0, 0}, 1.0f},  // 7
    {"sfxBreak.wav", {0, 0, 0, 0}, 1.0f},  // 8
    {"player_hitBroken.wav", {0, 0, 0, 0}, 1.0f},  // 9
    {"player_hitBroken2.wav", {0, 0, 0, 0}, 1.0f},  // 10
    {"player_hitHard0.wav", {0, 0, 0, 0}, 1.0f},  // 11
    {"player_hitHard1.wav", {0, 0, 0, 0}, 1.0f},  // 12
    {"playerParry.wav", {0, 0, 0, 0}, 1.0f},  // 13
    {"playerJumpFail.wav", {0, 0, 0, 0}, 1.0f},  // 14
    {"playerNoEnergy.wav", {0, 0, 0, 0}, 1.0f},  // 15
    {"player_jumpRecharge.wav", {0, 0, 0, 0}, 1.0f},  // 16
    {"playerFastfall.wav", {0, 0, 0, 0}, 1.0f},  // 17
    {"playerDash0.wav", {0, 0, 0, 0}, 1.0f},  // 18
    {"playerDash1.wav", {0, 0, 0, 0}, 1.0f},  // 19
    {"playerDash0.wav", {0, 0, 0, 0}, 1.0f},  // 20
    {"playerDash1.wav", {0, 0, 0, 0}, 1.0f},  // 21
    {"player_chargeAttack0.wav", {0, 0, 0, 0}, 1.0f},  // 22
    {"player_chargeAttack1.wav", {0, 0, 0, 0}, 1.0f},  // 23
    {"player_chargeAttack2.wav", {0, 0, 0, 0}, 1.0f},  // 24
    {"player_chargeAttack3.wav", {0, 0, 0, 0}, 1.0f},  // 25
    {"player_cancel.wav", {0, 0, 0, 0}, 1.0f},  // 26
    {"heavyWoosh.wav", {0, 0, 0, 0}, 0.8f},  // 27
    {"lightWoosh.wav", {0, 0, 0, 0}, 0.8f},  // 28
    {"mediumWoosh.wav", {0, 0, 0, 0}, 0.8f},  // 29
    {"playerOut.wav", {0, 0, 0, 0}, 1.0f},  // 30
    {"ballAppear.wav", {0, 0, 0, 0}, 1.0f},  // 31
    {"ball_bounce0.wav", {0, 0, 0, 0}, 0.6f},  // 32
    {"ball_bounce1.wav", {0, 0, 0, 0}, 0.6f},  // 33
    {"ball_bounce2.wav", {0, 0, 0, 0}, 0.6f},  // 34
    {"ball_screenBounce.wav", {0, 0, 0, 0}, 1.0f},  // 35
    {"ball_hit0.wav", {0, 0, 0, 0}, 1.0f},  // 36
    {"ball_hit1.wav", {0, 0, 0, 0}, 1.0f},  // 37
    {"ball_hit2.wav", {0, 0, 0, 0}, 1.0f},  // 38
    {"ball_hitHard0.wav", {0, 0, 0, 0}, 1.0f},  // 39
    {"ball_hitHard1.wav", {0, 0, 0, 0}, 1.0f},  // 40
    {"ball_hitHard2.wav", {0, 0, 0, 0}, 1.0f},  // 41
    {"ball_grab.wav", {0, 0, 0, 0}, 1.0f},  // 42
    {"preGoal.wav", {0, 0, 0, 0}, 0.25f},  // 43
    {"playerScores.wav", {0, 0, 0, 0}, 1.0f},  // 44
    {"sfxTaunt.wav", {0, 0, 0, 0}, 1.0f},  // 45
    {"woodFrog.wav", {0, 0, 0, 0}, 0.7f},  // 46
    {"woodFrog.wav", {0, 1, 0, 0}, 0.7f},  // 47
    {"ball_deadly0.wav", {0, 0, 0, 0}, 1.0f},  // 48
    {"ball_deadly1.wav", {0, 0, 0, 0}, 1.0f},  // 49
    {"ball_deadly2.wav", {0, 0, 0, 0}, 1.0f},  // 50
    {"ball_deadlyPartA.wav", {0, 0, 0, 0}, 1.0f},  // 51
    {"ball_deadlyPartB1.wav", {0, 0, 0, 0}, 1.0f},  // 52
    {"ball_deadlyPartB2.wav", {0, 0, 0, 0}, 1.0f},  // 53
    {"ball_deadlyPartB3.wav", {0, 0, 0, 0}, 1.0f},  // 54
    {"ball_hitLayer0.wav", {0, 0, 0, 0}, 1.0f},  // 55
    {"ball_hitLayer1.wav", {0, 0, 0, 0}, 1.0f},  // 56
    {"ball_hitLayer2.wav", {0, 0, 0, 0}, 1.0f},  // 57
    {"ball_safe.wav", {0, 0, 0, 0}, 1.0f},  // 58
    {"ballPop0.wav", {0, 0, 0, 0}, 1.0f},  // 59
    {"ballPop1.wav", {0, 0, 0, 0}, 1.0f},  // 60
    {"ballPop2.wav", {0, 0, 0, 0}, 1.0f},  // 61
    {"ballPopA.wav", {0, 0, 0, 0}, 1.0f},  // 62
    {"ballPopB.wav", {0, 0, 0, 0}, 1.0f},  // 63
    {"monkHit0.wav", {0, 0, 0, 0}, 1.0f},  // 64
    {"monkHit1.wav", {0, 0, 0, 0}, 1.0f},  // 65
    {"monkHit2.wav", {0, 0, 0, 0}, 1.0f},  // 66
    {"player_chargingMonk.wav", {0, 1, 1, 0}, 1.0f},  // 67
    {"player_chargingMonk.wav", {0, 1, 1, 0}, 1.0f},  // 68
    {"player_chargingMonk.wav", {0, 1, 1, 0}, 1.0f},  // 69
    {"player_chargingMonk.wav", {0, 1, 1, 0}, 1.0f},  // 70
    {"player_chargingPopo.wav", {0, 1, 1, 0}, 1.0f},  // 71
    {"player_chargingPopo.wav", {0, 1, 1, 0}, 1.0f},  // 72
    {"player_chargingPopo.wav", {0, 1, 1, 0}, 1.0f},  // 73
    {"player_chargingPopo.wav", {0, 1, 1, 0}, 1.0f},  // 74
    {"player_chargingSari.wav", {0, 1, 1, 0}, 1.0f},  // 75
    {"player_chargingSari.wav", {0, 1, 1, 0}, 1.0f},  // 76
    {"player_chargingSari.wav", {0, 1, 1, 0}, 1.0f},  // 77
    {"player_chargingSari.wav", {0, 1, 1, 0}, 1.0f},  // 78
    {"player_recovery0.wav", {0, 0, 0, 0}, 1.0f},  // 79
    {"player_recovery1.wav", {0, 0, 0, 0}, 1.0f},  // 80
    {"player_recovery2.wav", {0, 0, 0, 0}, 1.0f},  // 81
    {"player_recovery3.wav", {0, 0, 0, 0}, 1.0f},  // 82
    {"player_recoveryPartB.wav", {0, 0, 0, 0}, 1.0f},  // 83
    {"playerClash00.wav", {0, 0, 0, 0}, 1.0f},  // 84
    {"playerClash01.wav", {0, 0, 0, 0}, 1.0f},  // 85
    {"playerClash10.wav", {0, 0, 0, 0}, 1.0f},  // 86
    {"playerClash11.wav", {0, 0, 0, 0}, 1.0f},  // 87
    {"playerClash20.wav", {0, 0, 0, 0}, 1.0f},  // 88
    {"playerClash21.wav", {0, 0, 0, 0}, 1.0f},  // 89
    {"playerClash30.wav", {0, 0, 0, 0}, 1.0f},  // 90
    {"playerClash31.wav", {0, 0, 0, 0}, 1.0f},  // 91
    {"playerClash40.wav", {0, 0, 0, 0}, 1.0f},  // 92
    {"playerClash41.wav", {0, 0, 0, 0}, 1.0f},  // 93
    {"popoHit0.wav", {0, 0, 0, 0}, 1.0f},  // 94
    {"popoHit1.wav", {0, 0, 0, 0}, 1.0f},  // 95
    {"popoHit2.wav", {0, 0, 0, 0}, 1.0f},  // 96
    {"sariHit0.wav", {0, 0, 0, 0}, 1.0f},  // 97
    {"sariHit1.wav", {0, 0, 0, 0}, 1.0f},  // 98
    {"sariHit2.wav", {0, 0, 0, 0}, 1.0f},  // 99
    {"sfxHitStrikerFar.wav", {0, 0, 0, 0}, 1.0f},  // 100
    {"sfxHitStrikerNear.wav", {0, 0, 0, 0}, 1.0f},  // 101
    {"playerInvincible.wav", {0, 0, 0, 0}, 1.0f},  // 102
    {"sfxMonkTaunt.wav", {0, 0, 0, 0}, 1.0f},  // 103
    {"sfxSariTaunt.wav", {0, 0, 0, 0}, 1.0f},  // 104
    {"sfxPopoTaunt.wav", {0, 0, 0, 0}, 1.0f},  // 105
    {"player_stunAdd.wav", {0, 0, 0, 0}, 1.0f},  // 106
    {"drone0.wav", {0, 0, 0, 0}, 1.0f},  // 107
    {"drone1.wav", {0, 0, 0, 0}, 1.0f},  // 108
    {"drone2.wav", {0, 0, 0, 0}, 1.0f},  // 109
    {"drone3.wav", {0, 0, 0, 0}, 1.0f},  // 110
    {"waves.wav", {0, 0, 0, 0}, 1.0f},  // 111
    {"sWave0.wav", {0, 0, 0, 0}, 1.0f},  // 112
    {"sWave1.wav", {0, 0, 0, 0}, 1.0f},  // 113
    {"sWave2.wav", {0, 0, 0, 0}, 1.0f},  // 114
    {"sWave3.wav", {0, 0, 0, 0}, 1.0f},  // 115
    {"sWaterHard.wav", {0, 0, 0, 0}, 1.0f},  // 116
    {"sWaterSoft.wav", {0, 0, 0, 0}, 1.0f},  // 117
    {"sfxHitIncense.wav", {0, 0, 0, 0}, 1.0f},  // 118
    {"sfxPotteryBreak.wav", {0, 0, 0, 0}, 1.0f},  // 119
    {"monk_run0.wav", {0, 0, 0, 0}, 0.35f},  // 120
    {"monk_run1.wav", {0, 0, 0, 0}, 0.35f},  // 121
    {"popo_run0.wav", {0, 0, 0, 0}, 0.5f},  // 122
    {"popo_run1.wav", {0, 0, 0, 0}, 0.5f},  // 123
    {"sari_run0.wav", {0, 0, 0, 0}, 0.7f},  // 124
    {"sari_run1.wav", {0, 0, 0, 0}, 0.7f},  // 125
    {"monkLostBall.wav", {0, 0, 0, 0}, 1.0f},  // 126
    {"popoLostBall.wav", {0, 0, 0, 0}, 1.0f},  // 127
    {"sariLostBall.wav", {0, 0, 0, 0}, 1.0f},  // 128
    {"playerAppear1.wav", {0, 0, 0, 0}, 1.0f},  // 129
    {"playerAppear2.wav", {0, 0, 0, 0}, 1.0f},  // 130
    {"playerRespawn0.wav", {0, 1, 1, 0}, 1.0f},  // 131
    {"playerRespawn1.wav", {0, 1, 1, 0}, 1.0f},  // 132
    {"intro.wav", {0, 0, 0, 0}, 1.0f},  // 133
    {"tally_loop1.wav", {0, 1, 0, 0}, 1.0f},  // 134
    {"tally_loop2.wav", {0, 1, 0, 0}, 1.0f},  // 135
    {"tally_loop3.wav", {0, 1, 0, 0}, 1.0f},  // 136
    {"suddenDeath.wav", {0, 0, 0, 0}, 1.0f},  // 137
    {"sfxTimer.wav", {0, 0, 0, 0}, 1.0f},  // 138
    {"waveLoop.wav", {1, 1, 0, 0}, 1.0f},  // 139
};

// Each slot holds either a Persistent or an Effect behind void*, so every use must cast by
// IsPersistent(n). A null slot means not loaded.
void* SoundManager::m_Sounds[kSoundCount] = {};

// The range check makes any out-of-table value count as an Effect instead of reading past the
// array. For example, row 46 has flags {0,0,0,0} and gives false, while row 47 names the same file
// with {0,1,0,0} and gives true.
bool SoundManager::IsPersistent(SoundEffects n) {
    return n >= 0 && n < kSoundCount && (SoundEffectTable[n].flags[0] || SoundEffectTable[n].flags[1]);
}

// Gives null for an Effect row or an out-of-range value, so IsSoundPlaying and StopSound quietly
// do nothing for those.
Common::Sound::Persistent* SoundManager::GetPersistent(SoundEffects n) {
    return IsPersistent(n) ? static_cast<Common::Sound::Persistent*>(m_Sounds[n]) : nullptr;
}

void SoundManager::Initialize() {
    for (int n = 0; n < kSoundCount; ++n) {
        // Already filled slots are skipped, so a second Initialize neither reloads a sound nor
        // leaks the first object.
        if (m_Sounds[n]) continue;
        char path[128];
        // snprintf cuts the path at 127 characters and always ends it with a terminator.
        std::snprintf(path, sizeof path, "Drossifax/%s", SoundEffectTable[n].file);
        if (IsPersistent(n))
            m_Sounds[n] = new Common::Sound::Persistent(path, SoundEffectTable[n].flags[1] != 0, false,
                                                        Common::Sound::kPriorityNormal, false);
        else
            m_Sounds[n] = new Common::Sound::Effect(path, Common::Sound::kPriorityNormal);
    }
}

// Each slot is deleted through the type it was created as. Deleting a null slot is a no-op, so
// this is also sound after a partial load or when it runs twice.
void SoundManager::Finalize() {
    for (int n = 0; n < kSoundCount; ++n) {
        // Deleting through void* would skip the destructor, so the cast must match the one
        // Initialize chose.
        if (IsPersistent(n)) delete static_cast<Common::Sound::Persistent*>(m_Sounds[n]);
        else delete static_cast<Common::Sound::Effect*>(m_Sounds[n]);
        m_Sounds[n] = nullptr;
    }
}

// Out-of-range values and unloaded slots are ignored without any error. A Persistent plays with
// its own settings and ignores the table volume, while an Effect gets the row's volume plus the
// fixed arguments 0 and 1.
void SoundManager::PlaySound(SoundEffects n) {
    if (n < 0 || n >= kSoundCount || !m_Sounds[n]) return;
    if (IsPersistent(n)) static_cast<Common::Sound::Persistent*>(m_Sounds[n])->Play();
    else static_cast<Common::Sound::Effect*>(m_Sounds[n])->Play(SoundEffectTable[n].volume, 0, 1);
}

// An even rand() picks b and an odd one picks a, so each of the two comes up about half the time.
void SoundManager::PlaySoundRandom(SoundEffects a, SoundEffects b) { PlaySound(brisvel::rand() % 2 == 0 ? b : a); }

// rand() % 3 indexes the local array. For instance, a rand() of 7 gives index 1, which plays b.
void SoundManager::PlaySoundRandom(SoundEffects a, SoundEffects b, SoundEffects c) {
    const SoundEffects pick[3] = {a, b, c};
    PlaySound(pick[brisvel::rand() % 3]);
}

// The same choice as the three-way form, with rand() % 4 picking one of the four.
void SoundManager::PlaySoundRandom(SoundEffects a, SoundEffects b, SoundEffects c, SoundEffects d) {
    const SoundEffects pick[4] = {a, b, c, d};
    PlaySound(pick[brisvel::rand() % 4]);
}

// True only for a loaded Persistent that reports playing and not paused. An Effect row always
// gives false, even while its sound can be heard.
bool SoundManager::IsSoundPlaying(SoundEffects n) {
    Common::Sound::Persistent* p = GetPersistent(n);
    return p && p->IsPlaying() && !p->IsPaused();
}

// Nothing happens when IsPlaying reports false. Otherwise the sound is paused and then rewound, so
// the next PlaySound starts it from the beginning instead of resuming where it stopped.
void SoundManager::StopSound(SoundEffects n) {
    Common::Sound::Persistent* p = GetPersistent(n);
    if (!p || !p->IsPlaying()) return;
    p->Pause();
    p->Rewind();
}

}  // namespace Drossifax
