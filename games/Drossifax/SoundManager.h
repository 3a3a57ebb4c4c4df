// Every sound of the game is a number into one table; the manager loads them all when
// the module begins and plays, tests and stops them by number.
#pragma once

namespace Common {
namespace Sound {
class Effect;
class Persistent;
}  // namespace Sound
}  // namespace Common

namespace Drossifax {

typedef int SoundEffects;
enum { kSoundCount = 140, kSoundClashA = 6, kSoundClashB = 7, kSoundPlayerOut = 30, kSoundScreenBounce = 35,
       kSoundRoundEnd = 112,
       kSoundTallyLoop1 = 134, kSoundSuddenDeath = 137, kSoundWaveLoop = 139,
       kSoundWaterHard = 116, kSoundWaterSoft = 117 };

struct SoundEffectInfo {
    const char* file;
    unsigned char flags[4];  // 0: persistent; 1: persistent and looping; 2, 3: not read here
    float volume;            // of a one-shot
};
extern const SoundEffectInfo SoundEffectTable[kSoundCount];

class SoundManager {
public:
    static void Initialize();
    static void Finalize();
    static void PlaySound(SoundEffects n);
    static void PlaySoundRandom(SoundEffects a, SoundEffects b);
    static void PlaySoundRandom(SoundEffects a, SoundEffects b, SoundEffects c);
    static void PlaySoundRandom(SoundEffects a, SoundEffects b, SoundEffects c, SoundEffects d);
    static bool IsSoundPlaying(SoundEffects n);
    static void StopSound(SoundEffects n);

    static bool IsPersistent(SoundEffects n);
    static Common::Sound::Persistent* GetPersistent(SoundEffects n);

private:
    static void* m_Sounds[kSoundCount];
};

}  // namespace Drossifax
