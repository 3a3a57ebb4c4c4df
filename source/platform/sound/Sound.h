// The sound system: a software mixer with an FMOD-Ex-style interface.
//
// A System owns up to 4096 channels (the game asks for 1024), a master channel
// group, further channel groups, sounds and effect units on the whole output.
// Sounds are decoded by libsndfile (.wav, .ogg, .mp3 and every other format it
// reads); a sample sound is decoded into memory (in System_Update slices when it
// is created non-blocking), a stream is decoded while it plays, refilled from
// System_Update. The mix goes to SDL2 audio, to a real-time null output, or to
// an offline output that renders only when the caller asks (tests, tools).
//
// Every function returns a Result. All calls come from one thread (the main
// thread); the SDL output's callback runs on SDL's audio thread and shares the
// mixer state with the calls only under the audio device lock.
//
// Channels are handles, not objects: a handle goes invalid when its sound ends
// (kErrInvalidHandle) or when its channel is taken by a more important sound
// (kErrChannelStolen). Sounds, channel groups and effect units are objects whose
// pointers stay valid until they are released.
#pragma once

#include <cstdint>

namespace sound {

struct System;
struct Sound;
struct Channel;  // an opaque handle, never dereferenced
struct ChannelGroup;
struct DSP;

// Result codes. The numbers of kErrChannelStolen, kErrFormat and
// kErrInvalidHandle are the ones the game layer tests for.
enum Result {
    kOk = 0,
    kErrChannelAlloc = 10,   // no free channel and none of lesser importance to take
    kErrChannelStolen = 11,  // the channel was taken over by another sound
    kErrFileBad = 19,        // the file could not be read or its data is damaged
    kErrFileNotFound = 23,
    kErrFormat = 25,         // unsupported or unrecognised format
    kErrInitialized = 33,    // not allowed once the system is initialised
    kErrInvalidHandle = 36,  // the channel has ended (or the handle was never valid)
    kErrInvalidParam = 37,
    kErrMemory = 43,
    kErrNotReady = 46,       // a non-blocking sound is still loading
    kErrOutputInit = 61,     // the output device could not be opened
    kErrUninitialized = 76,  // the system has not been initialised
    kErrUnsupported = 79,    // the operation does not apply to this object
};

// A text for a result code: known codes have their own, other codes below 96 a
// general text, and anything else "Unknown error.".
const char* ErrorString(int result);

// Modes of System_CreateSound / System_CreateStream.
enum Mode : unsigned {
    kModeDefault = 0x0,
    kModeLoopOff = 0x1,
    kModeLoopNormal = 0x2,
    kMode2D = 0x8,
    kModeHardware = 0x20,  // accepted; the mixer is software only
    kModeSoftware = 0x40,
    kModeCreateStream = 0x80,
    kModeNonBlocking = 0x10000,
};

// Flags of System_Init.
enum InitFlags : unsigned {
    kInitNormal = 0x0,
    kInitVol0BecomesVirtual = 0x80,  // silent channels take no real voice
};

enum { kChannelFree = -1, kChannelReuse = -2 };
enum { kMaxChannels = 4096, kDefaultRealVoices = 64, kDefaultSampleRate = 48000 };
enum { kDefaultPriority = 128 };  // 0 most important, 256 least

enum TimeUnit { kTimeUnitMs = 1, kTimeUnitPcm = 2 };

enum OpenState { kOpenStateReady = 0, kOpenStateLoading = 1, kOpenStateError = 2 };

enum DspType { kDspCompressor = 16, kDspSfxReverb = 17 };

// Parameters of the SFX reverb (the I3DL2 set). Levels are in millibels
// (hundredths of a decibel), times in seconds, frequencies in hertz.
enum SfxReverbParam {
    kReverbDryLevel = 0,          // -10000..0, default 0
    kReverbRoom = 1,              // -10000..0, default -10000 (no reverb)
    kReverbRoomHF = 2,            // -10000..0, default 0
    kReverbDecayTime = 3,         // 0.1..20 s, default 1.0
    kReverbDecayHFRatio = 4,      // 0.1..2, default 0.5
    kReverbReflectionsLevel = 5,  // -10000..1000, default -10000
    kReverbReflectionsDelay = 6,  // 0..0.3 s, default 0.02
    kReverbReverbLevel = 7,       // -10000..2000, default 0
    kReverbReverbDelay = 8,       // 0..0.1 s, default 0.04
    kReverbDiffusion = 9,         // 0..100 %, default 100
    kReverbDensity = 10,          // 0..100 %, default 100
    kReverbHFReference = 11,      // 20..20000 Hz, default 5000
    kReverbRoomLF = 12,           // -10000..0, default 0
    kReverbLFReference = 13,      // 20..1000 Hz, default 250
    kReverbParamCount = 14,
};

// Parameters of the compressor: above the threshold the level is held at the
// threshold; the make-up gain is applied after.
enum CompressorParam {
    kCompressorThreshold = 0,   // -60..0 dB, default 0
    kCompressorAttack = 1,      // 10..200 ms, default 50
    kCompressorRelease = 2,     // 20..1000 ms, default 50
    kCompressorGainMakeUp = 3,  // 0..30 dB, default 0
    kCompressorParamCount = 4,
};

enum OutputType {
    kOutputAuto = 0,     // SDL audio; when no device opens, the null output
    kOutputSdl = 1,      // SDL audio only; failing to open it fails System_Init
    kOutputNoSound = 2,  // real time, mixed from System_Update and thrown away
    kOutputOffline = 3,  // mixed only by System_RenderOffline
};

// The output System_Create gives new systems (kOutputAuto at program start;
// tests choose kOutputOffline).
void SetDefaultOutput(OutputType type);
OutputType GetDefaultOutput();

// System
Result System_Create(System** system);
Result System_SetOutput(System* system, OutputType type);                  // before Init
Result System_GetOutput(System* system, OutputType* type);                 // the output in use
Result System_SetSoftwareFormat(System* system, int sampleRate);          // before Init
Result System_GetSoftwareFormat(System* system, int* sampleRate);
Result System_SetSoftwareChannels(System* system, int realVoices);        // before Init
Result System_Init(System* system, int maxChannels, unsigned flags, void* extraDriverData);
Result System_Close(System* system);    // stops every channel, closes the output
Result System_Release(System* system);  // closes and frees; sounds left are detached
Result System_Update(System* system);   // non-blocking loads, streams, the null output
Result System_GetMasterChannelGroup(System* system, ChannelGroup** group);
Result System_CreateChannelGroup(System* system, const char* name, ChannelGroup** group);
Result System_CreateSound(System* system, const char* path, unsigned mode, void* exinfo, Sound** sound);
Result System_CreateStream(System* system, const char* path, unsigned mode, void* exinfo, Sound** sound);
Result System_PlaySound(System* system, int channelId, Sound* sound, bool paused, Channel** channel);
Result System_GetChannelsPlaying(System* system, int* channels);
Result System_CreateDSPByType(System* system, DspType type, DSP** dsp);
Result System_AddDSP(System* system, DSP* dsp);
// Mixes `frames` stereo frames into `out` (interleaved L, R floats, not clipped).
// Offline output only.
Result System_RenderOffline(System* system, float* out, int frames);

// Sounds
Result Sound_Release(Sound* sound);
Result Sound_GetOpenState(Sound* sound, OpenState* state, unsigned* percentBuffered, bool* starving);
Result Sound_GetDefaults(Sound* sound, float* frequency, float* volume, float* pan, int* priority);
Result Sound_SetDefaults(Sound* sound, float frequency, float volume, float pan, int priority);
Result Sound_GetLength(Sound* sound, unsigned* length, TimeUnit unit);
Result Sound_GetFormat(Sound* sound, int* channels, int* sampleRate);
Result Sound_GetMode(Sound* sound, unsigned* mode);
// The path the sound was created from, cut to fit length bytes with its terminator.
Result Sound_GetName(Sound* sound, char* name, int length);

// Channels
Result Channel_SetChannelGroup(Channel* channel, ChannelGroup* group);  // null: the master group
Result Channel_GetChannelGroup(Channel* channel, ChannelGroup** group);
Result Channel_SetVolume(Channel* channel, float volume);     // 0..1
Result Channel_GetVolume(Channel* channel, float* volume);
Result Channel_SetPan(Channel* channel, float pan);           // -1 left .. 1 right
Result Channel_GetPan(Channel* channel, float* pan);
Result Channel_SetFrequency(Channel* channel, float hertz);   // playback rate; the sound's own is its default
Result Channel_GetFrequency(Channel* channel, float* hertz);
Result Channel_SetPaused(Channel* channel, bool paused);
Result Channel_GetPaused(Channel* channel, bool* paused);
Result Channel_SetPriority(Channel* channel, int priority);
Result Channel_GetPriority(Channel* channel, int* priority);
Result Channel_IsPlaying(Channel* channel, bool* playing);    // true while it holds its sound, paused or not
Result Channel_IsVirtual(Channel* channel, bool* isVirtual);  // playing but not heard (no real voice)
Result Channel_Stop(Channel* channel);
Result Channel_SetPosition(Channel* channel, unsigned position, TimeUnit unit);
Result Channel_GetPosition(Channel* channel, unsigned* position, TimeUnit unit);
Result Channel_GetCurrentSound(Channel* channel, Sound** sound);

// Channel groups
Result ChannelGroup_SetVolume(ChannelGroup* group, float volume);
Result ChannelGroup_GetVolume(ChannelGroup* group, float* volume);
Result ChannelGroup_SetPaused(ChannelGroup* group, bool paused);
Result ChannelGroup_GetPaused(ChannelGroup* group, bool* paused);
Result ChannelGroup_Stop(ChannelGroup* group);
Result ChannelGroup_GetNumChannels(ChannelGroup* group, int* channels);
Result ChannelGroup_Release(ChannelGroup* group);  // its channels move to the master group

// Effect units on the whole output (applied in the order they were added)
Result DSP_SetParameter(DSP* dsp, int index, float value);
Result DSP_GetParameter(DSP* dsp, int index, float* value);
Result DSP_Remove(DSP* dsp);
Result DSP_Release(DSP* dsp);
Result DSP_GetType(DSP* dsp, DspType* type);

}  // namespace sound
