/*
 * Loads and plays sounds through the shared sound layer and keeps counters that tests read. A
 * persistent sound tracks whether it is stopped, so Play and Stop act only on a change, and Stop
 * rewinds so the next Play starts over. Before Load, every call does nothing.
 */
#include "games/Tamblo/SoundEffect.h"

#include "Save.h"
#include "Sound.h"

namespace Tamblo {

SoundEffect::SoundEffect() = default;
SoundEffect::~SoundEffect() = default;

void SoundEffect::Load(const char* file) {
    effect.reset();
    effect.reset(new Common::Sound::Effect(file, Common::Sound::kPriorityNormal));
}

void SoundEffect::Play() { Play(1.0f); }

void SoundEffect::Play(float v) {
    if (!effect) return;
    ++plays;
    lastVolume = v;
    effect->Play(v, 0.0f, 1.0f);
}

SoundEffectInstance::SoundEffectInstance() = default;
SoundEffectInstance::~SoundEffectInstance() = default;

void SoundEffectInstance::Load(const char* file, bool loop, bool isMusic) {
    sound.reset();
    sound.reset(new Common::Sound::Persistent(file, loop, false, Common::Sound::kPriorityNormal, false));
    stopped = true;
    // No call passes -1, so the next SetVolume is always sent, even at 1.0.
    volume = -1.0f;
    music = isMusic;
}

void SoundEffectInstance::Play() {
    if (!sound || !stopped) return;
    sound->Play();
    stopped = false;
}

void SoundEffectInstance::Stop() {
    if (!sound || stopped) return;
    sound->Pause();
    sound->Rewind();
    stopped = true;
}

void SoundEffectInstance::SetVolume(float v) {
    if (!sound || v == volume) return;
    volume = v;
    float out = v;
    if (music) {
        const Common::Save::Game* save = Common::Save::Get();
        // Music volume is scaled by the saved setting out of 10: 0.8 with setting 5 sends 0.4;
        // without a save the setting counts as 10.
        out = v * (save ? save->tambloMusicVolume : 10.0f) / 10.0f;
    }
    sentVolume = out;
    ++volumeSends;
    sound->SetVolume(out);
}

}  // namespace Tamblo
