/*
 * Runs one sound system whose state lives at file scope. Init creates it, and Shutdown removes the
 * reverb and compressor before closing it. Update runs each frame: it pushes the master volume,
 * advances the system, clears finished loads from the loading table and steps the duck fade.
 * Effect and Persistent each resolve a path and create their sound when built, and release it when
 * destroyed. Sounds created non-blocking go into the loading table until Update sees them ready or
 * failed. Both classes set the channel priority and read the sound's default frequency lazily, on
 * first use. Failed sound calls are logged through ERRCHECK and the step is skipped.
 */
#include "Sound.h"

#include "brisvel/kernel/Kernel.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/String.h"
#include "platform/os/Filesystem.h"

namespace Common {
namespace Sound {

namespace {

// Hooks of platforms with controller speakers and other start-up needs; this
// platform has none of them.
namespace Platform {
void Init() {}
void Shutdown() {}
unsigned ExtraStartupFlags() { return 0; }
void* ExtraDriverData() { return nullptr; }
void InitControllerSound(sound::System*) {}
void ShutdownControllerSound() {}
// A null group makes PlayOnController play nothing, so on this platform controller playback is
// silent.
sound::ChannelGroup* GetChannelForController(int) { return nullptr; }
}  // namespace Platform

// Null before Init, after a failed Init and after Shutdown; the calls that touch the sound library
// test it first and do nothing while it is null.
sound::System* _system = nullptr;
sound::DSP* _reverb = nullptr;
sound::DSP* _compressor = nullptr;
// A null slot is free. A slot holds a sound created non-blocking that Update has not yet seen
// ready or failed.
sound::Sound* _loadingSounds[kMaxLoadingSounds] = {};
bool _anyLoading = false;
// Written onto the master channel group at the start of each Update, so SetMasterVolume is heard
// from the next frame on and the duck fade then moves it.
float _masterVolume = 1.0f;
bool _ducked = false;
PlayHook _playHook = nullptr;

// Size of the resolved-path buffers of Effect and Persistent, and of the name buffer handed to the
// play hook.
enum { kPathSize = 256 };

// The resource base directory. The sound service also runs without the
// resource system (tools and tests start it alone); it then takes the "data"
// folder under the working directory, which is what the program's start-up
// gives the resource system.
void GetResourceBaseDirectory(char* out, int size) {
    const char* base = brisvel::Resource_GetBaseDirectory();
    if (base[0]) {
        brisvel::String_MustCopy(out, base, size);
        return;
    }
    char cwd[260];
    // If the working directory cannot be read, "." is used instead, giving "./data".
    if (!os::GetWorkingDirectory(cwd, sizeof(cwd))) brisvel::String_Copy(cwd, ".", sizeof(cwd));
    // For a working directory /games the result is "/games/data".
    brisvel::String_MustPrintf(out, size, "%s/data", cwd);
}

// A path beginning with '/' is taken as it is; any other names a file in the
// Sound folder of the resources.
void ResolvePath(const char* path, char* out) {
    // A null path becomes an empty name, which resolves to "<base>/Sound/".
    if (path && path[0] == '/')
        brisvel::String_Copy(out, path, kPathSize);
    else
        _GetFullSoundPath(path ? path : "", out, kPathSize);
}

// Tells the play hook, if any, that the sound has started.
void NotifyPlayed(sound::Sound* s) {
    if (!_playHook) return;
    char name[kPathSize];
    // The hook receives the name the sound library reports for the sound. If that lookup fails,
    // the hook is not called.
    if (sound::Sound_GetName(s, name, sizeof(name)) == sound::kOk) _playHook(name);
}

}  // namespace

void SetPlayHook(PlayHook hook) { _playHook = hook; }

// Returns true on failure so callers can write if (ERRCHECK(...)) return; a success logs nothing.
bool ERRCHECK(sound::Result result) {
    if (result == sound::kOk) return false;
    brisvel::Kernel_Log("FMOD error! (%d) %s", int(result), sound::ErrorString(int(result)));
    return true;
}

// The intermediate buffers are 260 bytes whatever capacity is. For example, base "data" and name
// "hit.wav" give "data/Sound/hit.wav".
void _GetFullSoundPath(const char* name, char* out, int capacity) {
    char base[260];
    GetResourceBaseDirectory(base, sizeof(base));
    char full[260];
    brisvel::String_MustPrintf(full, sizeof(full), "%s/Sound/%s", base, name);
    brisvel::String_MustCopy(out, full, capacity);
}

int GetChannelPriority(Priority priority) {
    switch (priority) {
        case kPriorityLow: return 196;
        case kPriorityNormal: return 128;
        case kPriorityHigh: return 64;
    }
    brisvel::Kernel_Panic("Invalid priority %d", int(priority));
}

// _anyLoading is raised before the search. The first free slot takes the sound; with all 512 slots
// in use the program stops.
void AddLoadingSound(sound::Sound* s) {
    _anyLoading = true;
    for (int i = 0; i < kMaxLoadingSounds; i++) {
        if (!_loadingSounds[i]) {
            _loadingSounds[i] = s;
            return;
        }
    }
    brisvel::Kernel_Panic("Could not find an empty slot for new sound");
}

// Clears every slot that holds the sound, so a duplicate entry goes too. _anyLoading is left for
// Update to lower.
void RemoveLoadingSound(sound::Sound* s) {
    if (!s) return;
    for (int i = 0; i < kMaxLoadingSounds; i++)
        if (_loadingSounds[i] == s) _loadingSounds[i] = nullptr;
}

sound::System* GetSystem() { return _system; }

void Init(bool virtualWhenSilent) {
    brisvel::Kernel_Log("Start Sound Init");
    // A second start without a stop would leave the first system (and its audio
    // device) behind.
    if (_system) Shutdown();
    _system = nullptr;
    Platform::Init();
    sound::System* system = nullptr;
    // After a failed create or init _system stays null, so later calls do nothing and objects
    // built afterwards keep a null sound.
    if (ERRCHECK(sound::System_Create(&system))) return;
    unsigned flags = (virtualWhenSilent ? sound::kInitVol0BecomesVirtual : sound::kInitNormal) |
                     Platform::ExtraStartupFlags();
    if (ERRCHECK(sound::System_Init(system, kSystemChannels, flags, Platform::ExtraDriverData()))) {
        // A system that was created but failed to initialize is released here, since _system never
        // takes it.
        ERRCHECK(sound::System_Release(system));
        return;
    }
    // State is reset only once a working system exists. The effect pointers are cleared because a
    // preceding Shutdown has already released both effects.
    _system = system;
    _reverb = nullptr;
    _compressor = nullptr;
    for (int i = 0; i < kMaxLoadingSounds; i++) _loadingSounds[i] = nullptr;
    _anyLoading = false;
    _masterVolume = 1.0f;
    _ducked = false;
    brisvel::Kernel_Log("End Sound Init");
}

void Shutdown() {
    if (!_system) return;
    brisvel::Kernel_Log("Start Sound Shutdown");
    // Disabling goes through SetReverb and SetCompressor while _system is still set, so both
    // effects are removed and released. The level arguments are ignored when disabling.
    SetReverb(false, -12.0f, 0.2f);
    SetCompressor(false, -10.0f, 5.0f);
    Platform::ShutdownControllerSound();
    ERRCHECK(sound::System_Close(_system));
    ERRCHECK(sound::System_Release(_system));
    // Clearing _system makes IsLoading false and turns this module's library calls into no-ops
    // until the next Init.
    _system = nullptr;
    Platform::Shutdown();
    _anyLoading = false;
    brisvel::Kernel_Log("End Sound Shutdown");
}

void Update() {
    if (!_system) return;
    sound::ChannelGroup* master = nullptr;
    // The volume is set before System_Update, so the fade step computed at the end of the previous
    // frame is heard this frame.
    if (!ERRCHECK(sound::System_GetMasterChannelGroup(_system, &master)))
        ERRCHECK(sound::ChannelGroup_SetVolume(master, _masterVolume));
    ERRCHECK(sound::System_Update(_system));

    if (_anyLoading) {
        bool anySeen = false;
        for (int i = 0; i < kMaxLoadingSounds; i++) {
            sound::Sound* s = _loadingSounds[i];
            if (!s) continue;
            anySeen = true;
            // The state starts as loading, so a failed query leaves the slot to be checked again
            // next frame.
            sound::OpenState state = sound::kOpenStateLoading;
            ERRCHECK(sound::Sound_GetOpenState(s, &state, nullptr, nullptr));
            // A load that failed is over as well: it must not hold the loading
            // screen up for ever (the error is logged above).
            if (state == sound::kOpenStateReady || state == sound::kOpenStateError) _loadingSounds[i] = nullptr;
        }
        // A pass that clears the last slot has still seen it, so the flag only drops on the Update
        // after that.
        if (!anySeen) _anyLoading = false;
    }

    // The bound is checked before the step, so the fade can pass it by one step: 0.32 falls to
    // 0.27 and stops, and 0.98 rises to 1.03. While not ducked, any volume below 1.0 climbs back
    // to 1.0, including one set by SetMasterVolume.
    if (_ducked) {
        if (_masterVolume > 0.3f) _masterVolume -= 0.05f;
    } else if (_masterVolume < 1.0f) {
        _masterVolume += 0.05f;
    }
}

bool IsLoading() { return _system && _anyLoading; }

void SetMasterVolume(float volume) { _masterVolume = volume; }
float GetMasterVolume() { return _masterVolume; }
void DuckVolume(bool ducked) { _ducked = ducked; }

// Enabling while a reverb exists keeps its old parameters; to change them, disable and then
// enable. Room and dry level are fixed at -3.
void SetReverb(bool enable, float reverbLevel, float decayTime) {
    if (!_system) return;
    if (enable) {
        if (_reverb) return;
        ERRCHECK(sound::System_CreateDSPByType(_system, sound::kDspSfxReverb, &_reverb));
        ERRCHECK(sound::DSP_SetParameter(_reverb, sound::kReverbRoom, -3.0f));
        ERRCHECK(sound::DSP_SetParameter(_reverb, sound::kReverbDryLevel, -3.0f));
        ERRCHECK(sound::DSP_SetParameter(_reverb, sound::kReverbReverbLevel, reverbLevel));
        ERRCHECK(sound::DSP_SetParameter(_reverb, sound::kReverbDecayTime, decayTime));
        ERRCHECK(sound::System_AddDSP(_system, _reverb));
    } else if (_reverb) {
        ERRCHECK(sound::DSP_Remove(_reverb));
        ERRCHECK(sound::DSP_Release(_reverb));
        _reverb = nullptr;
    }
}

// Enabling while a compressor exists keeps its old settings. The attack is fixed at 10 for every
// compressor made here.
void SetCompressor(bool enable, float threshold, float gainMakeUp) {
    if (!_system) return;
    if (enable) {
        if (_compressor) return;
        ERRCHECK(sound::System_CreateDSPByType(_system, sound::kDspCompressor, &_compressor));
        ERRCHECK(sound::DSP_SetParameter(_compressor, sound::kCompressorThreshold, threshold));
        ERRCHECK(sound::DSP_SetParameter(_compressor, sound::kCompressorGainMakeUp, gainMakeUp));
        ERRCHECK(sound::DSP_SetParameter(_compressor, sound::kCompressorAttack, 10.0f));
        ERRCHECK(sound::System_AddDSP(_system, _compressor));
    } else if (_compressor) {
        ERRCHECK(sound::DSP_Remove(_compressor));
        ERRCHECK(sound::DSP_Release(_compressor));
        _compressor = nullptr;
    }
}

void InitControllerSound() {
    if (_system) Platform::InitControllerSound(_system);
}

void ShutdownControllerSound() {
    if (_system) Platform::ShutdownControllerSound();
}

// --- Effect ---------------------------------------------------------------

Effect::Effect(const char* path, Priority p) : sound(nullptr), defaultFrequency(0.0f), priority(p), initiated(false) {
    // Without a running system the effect keeps a null sound, and every play returns at once.
    if (!_system) return;
    char full[kPathSize];
    ResolvePath(path, full);
    sound::Sound* s = nullptr;
    // Non-blocking creation returns before the file is read, which is why the sound is entered in
    // the loading table.
    unsigned mode = sound::kModeNonBlocking | sound::kModeHardware | sound::kMode2D;
    if (ERRCHECK(sound::System_CreateSound(_system, full, mode, nullptr, &s))) return;
    sound = s;
    AddLoadingSound(sound);
}

// The sound leaves the loading table before it is released, so Update never queries a released
// sound.
Effect::~Effect() {
    if (!sound) return;
    RemoveLoadingSound(sound);
    ERRCHECK(sound::Sound_Release(sound));
}

// Called from PlayInternal on first play. It writes the mapped channel priority into the sound's
// defaults while keeping the sound's own frequency, volume and pan. It also stores the frequency,
// which pitch scales.
void Effect::Initiate() {
    float frequency = 0.0f, volume = 1.0f, pan = 0.0f;
    int channelPriority = 0;
    int wanted = GetChannelPriority(priority);
    // Without the sound's own frequency every play would be at frequency 0:
    // try again on the next play.
    if (ERRCHECK(sound::Sound_GetDefaults(sound, &frequency, &volume, &pan, &channelPriority))) return;
    defaultFrequency = frequency;
    ERRCHECK(sound::Sound_SetDefaults(sound, frequency, volume, pan, wanted));
    initiated = true;
}

void Effect::Play(float volume, float pan, float pitch) { PlayInternal(nullptr, volume, pan, pitch); }

// On this platform GetChannelForController returns null, so this never plays.
void Effect::PlayOnController(int pad, float volume, float pan, float pitch) {
    sound::ChannelGroup* group = Platform::GetChannelForController(pad);
    if (group) PlayInternal(group, volume, pan, pitch);
}

void Effect::PlayInternal(sound::ChannelGroup* group, float volume, float pan, float pitch) {
    if (!sound || !_system) return;
    if (!initiated) Initiate();
    sound::Channel* channel = nullptr;
    // Started paused so group, volume, pan and frequency are all set before any sample is heard.
    if (ERRCHECK(sound::System_PlaySound(_system, sound::kChannelFree, sound, true, &channel))) return;
    if (group) ERRCHECK(sound::Channel_SetChannelGroup(channel, group));
    ERRCHECK(sound::Channel_SetVolume(channel, volume));
    ERRCHECK(sound::Channel_SetPan(channel, pan));
    // Pitch scales the sound's own rate: pitch 1.5 on a 44100 Hz sound sets 66150 Hz.
    ERRCHECK(sound::Channel_SetFrequency(channel, pitch * defaultFrequency));
    // The hook is told only when the unpause succeeds.
    if (!ERRCHECK(sound::Channel_SetPaused(channel, false))) NotifyPlayed(sound);
}

// --- Persistent -----------------------------------------------------------

namespace {

// The channel has ended or was taken over: not an error for a persistent sound.
bool IsGone(sound::Result r) { return r == sound::kErrInvalidHandle || r == sound::kErrChannelStolen; }

// Used for settings on a channel that may have ended. Those results are dropped silently, and any
// other failure is logged.
void CheckChannel(sound::Result r) {
    if (!IsGone(r)) ERRCHECK(r);
}

}  // namespace

Persistent::Persistent(const char* path, bool loop, bool stream, Priority p, bool tolerateUnsupported)
    : sound(nullptr),
      channel(nullptr),
      defaultFrequency(0.0f),
      priority(p),
      initiated(false),
      volume(1.0f),
      pan(0.0f),
      frequencyFactor(1.0f) {
    if (!_system) return;
    char full[kPathSize];
    ResolvePath(path, full);
    unsigned mode = sound::kModeHardware | sound::kMode2D;
    if (loop) mode |= sound::kModeLoopNormal;
    sound::Sound* s = nullptr;
    sound::Result r;
    // Streams are opened blocking and stay out of the loading table. Samples are created
    // non-blocking and are tracked there.
    if (stream)
        r = sound::System_CreateStream(_system, full, mode, nullptr, &s);
    else
        r = sound::System_CreateSound(_system, full, mode | sound::kModeNonBlocking, nullptr, &s);
    // With tolerateUnsupported, a format error leaves the sound null without logging, and Valid()
    // reports false.
    if (r == sound::kErrFormat && tolerateUnsupported) return;
    if (ERRCHECK(r)) return;
    sound = s;
    if (!stream) AddLoadingSound(sound);
}

Persistent::~Persistent() {
    if (!sound) return;
    RemoveLoadingSound(sound);
    // As with Effect, the loading-table entry is removed before the release.
    ERRCHECK(sound::Sound_Release(sound));
}

void Persistent::Initiate() {
    float frequency = 0.0f, defVolume = 1.0f, defPan = 0.0f;
    int channelPriority = 0;
    int wanted = GetChannelPriority(priority);
    // If the defaults cannot be read, defaultFrequency stays 0, but a channel is still reserved
    // below. ApplySettings then leaves the frequency alone.
    if (!ERRCHECK(sound::Sound_GetDefaults(sound, &frequency, &defVolume, &defPan, &channelPriority))) {
        defaultFrequency = frequency;
        ERRCHECK(sound::Sound_SetDefaults(sound, frequency, defVolume, defPan, wanted));
    }
    if (!_system) return;
    channel = nullptr;
    // The channel is created paused and kept for the object's life; Play unpauses it.
    ERRCHECK(sound::System_PlaySound(_system, sound::kChannelFree, sound, true, &channel));
    initiated = true;
}

void Persistent::ApplySettings() {
    CheckChannel(sound::Channel_SetVolume(channel, volume));
    CheckChannel(sound::Channel_SetPan(channel, pan));
    // Restores the last requested settings on a fresh channel. Volume and pan go through
    // CheckChannel, so a channel that is gone again logs nothing.
    if (defaultFrequency > 0.0f) CheckChannel(sound::Channel_SetFrequency(channel, frequencyFactor * defaultFrequency));
}

void Persistent::Play() {
    if (!sound) return;
    if (!initiated) Initiate();
    // The result is compared directly instead of through ERRCHECK. Any failure to unpause takes
    // the fresh-channel path below without being logged, not only a channel that has gone.
    if (sound::Channel_SetPaused(channel, false) == sound::kOk) {
        NotifyPlayed(sound);
        return;
    }
    // The channel ended or was taken over: start anew, with the volume, pan and
    // frequency asked for before.
    if (!_system) return;
    sound::Channel* fresh = nullptr;
    if (ERRCHECK(sound::System_PlaySound(_system, sound::kChannelFree, sound, true, &fresh))) return;
    channel = fresh;
    ApplySettings();
    if (!ERRCHECK(sound::Channel_SetPaused(channel, false))) NotifyPlayed(sound);
}

void Persistent::SetVolume(float v) {
    if (!sound) return;
    if (!initiated) Initiate();
    // The value is stored even when the channel has ended, so a fresh channel started by Play gets
    // it too. SetPanning and SetFrequency do the same.
    volume = v;
    CheckChannel(sound::Channel_SetVolume(channel, v));
}

void Persistent::SetPanning(float p) {
    if (!sound) return;
    if (!initiated) Initiate();
    pan = p;
    CheckChannel(sound::Channel_SetPan(channel, p));
}

void Persistent::SetFrequency(float factor) {
    if (!sound) return;
    if (!initiated) Initiate();
    // Stored as a multiplier: 0.5 halves the sound's own frequency now and on any fresh channel.
    frequencyFactor = factor;
    CheckChannel(sound::Channel_SetFrequency(channel, factor * defaultFrequency));
}

bool Persistent::IsPlaying() {
    if (!sound) return false;
    if (!initiated) Initiate();
    bool playing = false;
    sound::Result r = sound::Channel_IsPlaying(channel, &playing);
    // A channel that has ended or been taken over counts as not playing rather than as an error.
    // Pause, Stop and Rewind rely on this and do nothing to such a channel.
    if (IsGone(r)) return false;
    ERRCHECK(r);
    return playing;
}

bool Persistent::IsPaused() {
    if (!sound) return false;
    if (!initiated) Initiate();
    bool paused = false;
    sound::Result r = sound::Channel_GetPaused(channel, &paused);
    if (IsGone(r)) return false;
    ERRCHECK(r);
    return paused;
}

void Persistent::Pause() {
    if (!sound) return;
    if (IsPlaying()) ERRCHECK(sound::Channel_SetPaused(channel, true));
}

void Persistent::Stop() {
    if (!sound) return;
    if (IsPlaying()) {
        sound::Result r = sound::Channel_Stop(channel);
        // Unlike CheckChannel, only an invalid handle is left unlogged here.
        if (r != sound::kErrInvalidHandle) ERRCHECK(r);
    }
}

void Persistent::Rewind() {
    if (!sound) return;
    if (IsPlaying()) {
        // Seeks the live channel back to its start; a sound that is not playing is left alone.
        sound::Result r = sound::Channel_SetPosition(channel, 0, sound::kTimeUnitMs);
        if (r != sound::kErrInvalidHandle) ERRCHECK(r);
    }
}

}  // namespace Sound
}  // namespace Common
