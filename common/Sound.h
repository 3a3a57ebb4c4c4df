// The shared sound layer of every game and the menu: one sound system per
// module run, a reverb and a compressor on the whole mix, a master volume that
// eases down while the program is paused, and the table of sounds still loading
// that the main loop and the loading screen wait on.
#pragma once

#include "platform/sound/Sound.h"

namespace Common {
namespace Sound {

// How important a sound is when every channel is busy. Low, normal and high map
// to the channel priorities 196, 128 and 64 (a lower number is more important).
enum Priority {
    kPriorityLow = 0,
    kPriorityNormal = 1,
    kPriorityHigh = 2,
};

enum { kMaxLoadingSounds = 512, kSystemChannels = 1024 };

// Starts the sound system (1024 channels; silent channels go virtual when asked).
void Init(bool virtualWhenSilent);
void Shutdown();
// Once per frame: master volume, the system's own update, the loading table,
// ducking.
void Update();
// True while a system exists and a sound created non-blocking has not yet been
// seen to finish loading (or the frame after it was).
bool IsLoading();
void SetMasterVolume(float volume);
float GetMasterVolume();
// While ducked the master volume falls by 0.05 a frame to just below 0.3; after,
// it climbs back to 1.0 by the same steps.
void DuckVolume(bool ducked);
void SetReverb(bool enable, float reverbLevel, float decayTime);
void SetCompressor(bool enable, float threshold, float gainMakeUp);
void InitControllerSound();
void ShutdownControllerSound();

// Logs a failed sound call ("FMOD error! (%d) %s"); true when it failed.
bool ERRCHECK(sound::Result result);
// "<resource base directory>/Sound/<name>" into out; a path that does not fit
// stops the program.
void _GetFullSoundPath(const char* name, char* out, int capacity);
void AddLoadingSound(sound::Sound* sound);
// Takes a sound out of the loading table (a sound released while it loads).
void RemoveLoadingSound(sound::Sound* sound);
// The channel priority of a Priority; any other value stops the program.
int GetChannelPriority(Priority priority);
// The running system, or null (tools and tests read the mix through it).
sound::System* GetSystem();

// Tests watch what is played through this hook: it is called with the sound's path
// each time an effect or a persistent sound starts on its channel. Null removes it.
typedef void (*PlayHook)(const char* path);
void SetPlayHook(PlayHook hook);

// A one-shot sample that may play many times over itself.
class Effect {
public:
    Effect(const char* path, Priority priority);
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    void Play(float volume, float pan, float pitch);
    void PlayOnController(int pad, float volume, float pan, float pitch);

private:
    void Initiate();
    void PlayInternal(sound::ChannelGroup* group, float volume, float pan, float pitch);

    sound::Sound* sound;
    float defaultFrequency;
    Priority priority;
    bool initiated;
};

// A sound with one channel of its own (music, loops, ambiences).
class Persistent {
public:
    Persistent(const char* path, bool loop, bool stream, Priority priority, bool tolerateUnsupported);
    ~Persistent();
    Persistent(const Persistent&) = delete;
    Persistent& operator=(const Persistent&) = delete;

    bool Valid() const { return sound != nullptr; }
    void Play();
    void Pause();
    void Stop();
    void Rewind();
    void SetVolume(float volume);
    void SetPanning(float pan);
    void SetFrequency(float factor);  // times the sound's own frequency
    bool IsPlaying();
    bool IsPaused();

private:
    void Initiate();
    void ApplySettings();

    sound::Sound* sound;
    sound::Channel* channel;
    float defaultFrequency;
    Priority priority;
    bool initiated;
    // The last volume, pan and frequency factor asked for, given again to a
    // channel started anew after the old one ended or was taken over.
    float volume;
    float pan;
    float frequencyFactor;
};

}  // namespace Sound
}  // namespace Common
