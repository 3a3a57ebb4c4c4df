// Thin wrappers over the shared sound layer: a one-shot effect and a looping
// sound whose volume is sent only when it changes, scaled by the game's music
// volume setting for music loops.
#pragma once

#include <memory>

namespace Common {
namespace Sound {
class Effect;
class Persistent;
}  // namespace Sound
}  // namespace Common

namespace Tamblo {

class SoundEffect {
public:
    SoundEffect();
    ~SoundEffect();
    SoundEffect(const SoundEffect&) = delete;
    SoundEffect& operator=(const SoundEffect&) = delete;
    void Load(const char* file);
    void Play();
    void Play(float volume);
    bool Loaded() const { return effect != nullptr; }
    // Plays so far (tests).
    int plays = 0;
    float lastVolume = 0.0f;

private:
    std::unique_ptr<Common::Sound::Effect> effect;
};

class SoundEffectInstance {
public:
    SoundEffectInstance();
    ~SoundEffectInstance();
    SoundEffectInstance(const SoundEffectInstance&) = delete;
    SoundEffectInstance& operator=(const SoundEffectInstance&) = delete;
    void Load(const char* file, bool loop, bool music);
    void Play();
    void Stop();
    void SetVolume(float v);
    float Volume() const { return volume; }
    bool Stopped() const { return stopped; }
    bool Loaded() const { return sound != nullptr; }
    // The value last sent to the sound layer and how many were sent (tests).
    float sentVolume = 0.0f;
    int volumeSends = 0;

private:
    float volume = 1.0f;
    bool stopped = true;
    std::unique_ptr<Common::Sound::Persistent> sound;
    bool music = false;
};

}  // namespace Tamblo
