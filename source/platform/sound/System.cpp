// The sound system's calls: systems, sounds, channels, channel groups and effect
// units. See Sound.h for the rules every call keeps.
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "platform/sound/SoundInternal.h"

namespace sound {

namespace {

// Registry of live systems. A system's index here is its System::slot and goes into bits 16-19 of
// its channel handles. System_Create takes the first empty entry and System_Release clears it, so
// at most kMaxSystems systems live at once.
System* sSystems[kMaxSystems] = {};
// Generations are unique across all systems, so a handle of a released system
// never matches a channel of a later one.
uint32_t sGeneration = 0;
// Copied into requestedOutput by System_Create, so changing it affects only systems created
// afterwards.
OutputType sDefaultOutput = kOutputAuto;

// Frames decoded per decoder read into a stream's staging buffer before they are copied into the
// ring under the lock.
enum { kStreamStagingFrames = 8192 };

// Wraps past zero back to 1, so a live play never has generation 0. ChannelAccess relies on this
// to reject any handle whose generation bits are zero.
uint32_t NextGeneration() {
    if (++sGeneration == 0) sGeneration = 1;
    return sGeneration;
}

// The steady clock only moves forward, so the null output's frame count in System_Update cannot go
// negative when the wall clock is changed.
int64_t NowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

bool IsFinite(float x) { return std::isfinite(x); }

// Callers refuse NaN through IsFinite before clamping; a NaN here would fail both compares and
// come back unchanged.
float Clamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }

// Resolves a channel handle and holds the audio lock while the access lives.
class ChannelAccess {
public:
    // Decodes the fields that MakeChannelHandle packs. For example, (7 << 20) | (2 << 16) | 6
    // gives index 5 in system slot 2 with generation 7. The result stays kErrInvalidHandle until
    // every check passes.
    explicit ChannelAccess(Channel* channel) {
        uintptr_t h = reinterpret_cast<uintptr_t>(channel);
        result = kErrInvalidHandle;
        if (h == 0) return;
        int idx = int(h & 0xFFFF) - 1;
        int slot = int((h >> 16) & 0xF);
        uint32_t gen = uint32_t(h >> 20);
        System* s = sSystems[slot];
        if (!s || !s->initialized || idx < 0 || idx >= s->maxChannels || gen == 0) return;
        // The lock is taken before the voice is read, so the mixer cannot end or reuse the slot
        // between the generation check and the caller's access. On success the lock is held until
        // release().
        s->lock();
        Voice& v = s->voices[idx];
        if (v.generation != gen || !v.active) {
            // A handle whose play was taken over by System_PlaySound reports kErrChannelStolen.
            // Any other mismatch, such as an ended play or a slot reused after its end, reports
            // kErrInvalidHandle.
            result = v.stolenGeneration == gen ? kErrChannelStolen : kErrInvalidHandle;
            s->unlock();
            return;
        }
        system = s;
        voice = &v;
        index = idx;
        result = kOk;
    }
    ~ChannelAccess() { release(); }
    // Lets a caller drop the lock before the access ends, as Channel_SetPosition does before a
    // stream seek. Clearing system keeps the destructor from unlocking a second time.
    void release() {
        if (system) system->unlock();
        system = nullptr;
    }
    ChannelAccess(const ChannelAccess&) = delete;
    ChannelAccess& operator=(const ChannelAccess&) = delete;

    System* system = nullptr;
    Voice* voice = nullptr;
    int index = -1;
    Result result;
};

// Runs fn(access) on a live channel with the audio lock held; a stale or
// invalid handle returns its error without calling fn.
template <typename Fn>
Result WithChannel(Channel* channel, Fn fn) {
    // The lock is released when c leaves scope, after fn has returned.
    ChannelAccess c(channel);
    if (c.result != kOk) return c.result;
    return fn(c);
}

// Copies one field of a live channel's voice to *out.
template <typename T>
Result GetVoiceField(Channel* channel, T* out, T Voice::*field) {
    // A null out pointer is refused before the handle is resolved, so the lock is never taken for
    // it.
    if (!out) return kErrInvalidParam;
    return WithChannel(channel, [&](ChannelAccess& c) {
        *out = c.voice->*field;
        return kOk;
    });
}

// Sets a float field of an accessed voice, clamped to [lo, hi]; NaN and
// infinities are refused.
Result SetVoiceFloat(ChannelAccess& c, float Voice::*field, float value, float lo, float hi) {
    // Refuses NaN and infinities first. A finite value out of range is clamped, not refused: a
    // volume of 1.5 is stored as 1.0.
    if (!IsFinite(value)) return kErrInvalidParam;
    c.voice->*field = Clamp(value, lo, hi);
    return kOk;
}

// Handle-taking form for fields with fixed bounds; Channel_SetFrequency uses the other form
// because its bound depends on the system's rate.
Result SetVoiceFloat(Channel* channel, float Voice::*field, float value, float lo, float hi) {
    return WithChannel(channel, [&](ChannelAccess& c) { return SetVoiceFloat(c, field, value, lo, hi); });
}

// Copies one field of a channel group to *out.
template <typename T>
Result GetGroupField(ChannelGroup* group, T* out, T ChannelGroup::*field) {
    // Reads the group directly, without the audio lock.
    if (!group || !out) return kErrInvalidParam;
    *out = group->*field;
    return kOk;
}

// Frees the per-channel arrays System_Init allocates.
void FreeVoiceArrays(System* system) {
    // Every pointer is set back to null after deletion, so a later System_Init starts from a clean
    // state and a repeated call frees nothing twice.
    delete[] system->voices;
    delete[] system->candidates;
    delete[] system->playing;
    delete[] system->audibility;
    delete[] system->mix;
    delete[] system->discard;
    system->voices = nullptr;
    system->candidates = nullptr;
    system->playing = nullptr;
    system->audibility = nullptr;
    system->mix = system->discard = nullptr;
}

// Pushes the sound onto the front of the list, so the list runs newest first. System_Update walks
// it in that order when it shares its load budget.
void LinkSound(System* s, Sound* sound) {
    sound->prev = nullptr;
    sound->next = s->sounds;
    if (s->sounds) s->sounds->prev = sound;
    s->sounds = sound;
}

void UnlinkSound(System* s, Sound* sound) {
    // A sound with no prev is the head only if the list actually starts with it; the check leaves
    // the list untouched for a sound that was never linked.
    if (sound->prev)
        sound->prev->next = sound->next;
    else if (s->sounds == sound)
        s->sounds = sound->next;
    if (sound->next) sound->next->prev = sound->prev;
    sound->prev = sound->next = nullptr;
}

// Frees the decoder, the stream buffers and the sample data; it does not unlink. Callers unlink
// first, or the sound was never linked, or its system is gone.
void FreeSound(Sound* sound) {
    delete sound->decoder;
    if (sound->stream) {
        delete[] sound->stream->ring;
        delete[] sound->stream->staging;
        delete sound->stream;
    }
    delete[] sound->data;
    delete sound;
}

// The decoder is closed on both outcomes. On success the length becomes the count actually
// decoded, replacing the header's estimate. On failure the data is dropped and the error is kept
// for System_PlaySound and Sound_GetOpenState to return.
void FinishLoad(Sound* s, Result result) {
    delete s->decoder;
    s->decoder = nullptr;
    if (result == kOk) {
        s->state = kOpenStateReady;
        s->lengthFrames = s->dataFrames;
    } else {
        s->state = kOpenStateError;
        s->loadResult = result;
        delete[] s->data;
        s->data = nullptr;
        s->dataFrames = s->dataCapacity = 0;
    }
}

// Decodes up to budget frames of a sample sound that is loading; returns the
// frames decoded.
int64_t LoadSome(Sound* s, int64_t budget) {
    // Loops until the budget is spent or the load finishes. Each pass grows the buffer when it is
    // full and reads as much as fits, without going over what is left of the budget.
    int64_t done = 0;
    while (s->state == kOpenStateLoading && done < budget) {
        if (s->dataFrames == s->dataCapacity) {
            // A full buffer that has already reached the cap means the file holds more than
            // kMaxSampleFrames frames, so the load fails instead of growing again.
            if (s->dataCapacity >= kMaxSampleFrames) {
                brisvel::Kernel_Log("sound: a sound longer than %lld frames must be a stream",
                                    (long long)kMaxSampleFrames);
                FinishLoad(s, kErrMemory);
                break;
            }
            // Growth starts at 65536 frames and then adds half each time: 0 becomes 65536, then
            // 98304, then 147456, and so on, stopping at kMaxSampleFrames.
            int64_t cap = s->dataCapacity < 65536 ? 65536 : s->dataCapacity + s->dataCapacity / 2;
            if (cap > kMaxSampleFrames) cap = kMaxSampleFrames;
            float* grown = new float[size_t(cap) * size_t(s->channels)];
            if (s->dataFrames) std::memcpy(grown, s->data, sizeof(float) * size_t(s->dataFrames) * size_t(s->channels));
            delete[] s->data;
            s->data = grown;
            s->dataCapacity = cap;
        }
        int64_t want = s->dataCapacity - s->dataFrames;
        // Example: with a budget of 262144, 200000 already done and 100000 frames of room, this
        // pass asks for 62144 frames.
        if (want > budget - done) want = budget - done;
        int64_t n = s->decoder->read(s->data + s->dataFrames * s->channels, want);
        if (n < 0) {
            FinishLoad(s, kErrFileBad);
            break;
        }
        s->dataFrames += n;
        done += n;
        // A short read marks the end of the file. This is why CreateSoundInternal allocates one
        // frame more than the header gives: a header that is exact then ends on a short read, with
        // no extra grow step.
        if (n < want) FinishLoad(s, kOk);
    }
    return done;
}

// Decodes into a stream's ring until it is full or the file ends.
void FillStream(System* system, Sound* s) {
    // Nothing is decoded after a read or seek failure. The ring was already marked ended when that
    // failure happened.
    StreamBuffer* sb = s->stream;
    if (!s->decoder || sb->decodeFailed) return;
    bool justSought = false;
    for (;;) {
        int64_t room;
        bool eof;
        {
            // The lock is held only to read the counters the mixer changes. Decoding below runs
            // outside the lock, so the audio thread never waits on file reads.
            AudioLock lock(system);
            room = sb->capacity - (sb->writeFrame - sb->readFrame);
            eof = sb->eof;
        }
        // Example: capacity 48000, writeFrame 50000 and readFrame 10000 leave 8000 frames of room,
        // so min(8000, 8192) = 8000 frames are requested.
        if (eof || room <= 0) break;
        int64_t want = room < sb->stagingFrames ? room : sb->stagingFrames;
        int64_t n = s->decoder->read(sb->staging, want);
        if (n < 0) {
            brisvel::Kernel_Log("sound: a stream could not be read; it ends here");
            sb->decodeFailed = true;
            AudioLock lock(system);
            sb->eof = true;
            break;
        }
        if (n == 0) {
            // The end of the file: a looping stream starts over (and learns the
            // file's true length); an empty file ends.
            if (s->loop() && !justSought && s->decoder->seek(0)) {
                // decodePos counts file frames up to the end, so at the first wrap it holds the
                // file's true length, replacing the header's value.
                s->lengthFrames = sb->decodePos;
                sb->decodePos = 0;
                justSought = true;
                continue;
            }
            AudioLock lock(system);
            sb->eof = true;
            break;
        }
        justSought = false;
        sb->decodePos += n;
        AudioLock lock(system);
        const int ch = s->channels;
        for (int64_t i = 0; i < n; i++) {
            // The write position wraps around the ring. With capacity 48000, ring frame 48000 goes
            // to slot 0, overwriting only frames the channel has already passed, since room kept
            // writeFrame - readFrame within capacity.
            float* dst = sb->ring + ((sb->writeFrame + i) % sb->capacity) * ch;
            const float* src = sb->staging + i * ch;
            dst[0] = src[0];
            if (ch == 2) dst[1] = src[1];
        }
        sb->writeFrame += n;
    }
}

// Starts a stream again from a file frame: empties the ring, seeks, refills.
void RewindStream(System* system, Sound* s, int64_t fileFrame) {
    // The ring counters, the base file position and the playing voice's position are reset
    // together under one lock. A stream voice's position is in ring coordinates, so it must return
    // to 0 when the ring restarts.
    StreamBuffer* sb = s->stream;
    {
        AudioLock lock(system);
        sb->writeFrame = sb->readFrame = 0;
        sb->eof = false;
        sb->starving = false;
        sb->baseFilePos = fileFrame;
        if (sb->voiceIndex >= 0) system->voices[sb->voiceIndex].position = 0.0;
    }
    sb->decodeFailed = false;
    sb->decodePos = fileFrame;
    // On a failed seek the ring is left empty and marked ended.
    if (!s->decoder->seek(fileFrame)) {
        brisvel::Kernel_Log("sound: a stream could not seek to frame %lld", (long long)fileFrame);
        sb->decodeFailed = true;
        AudioLock lock(system);
        sb->eof = true;
        return;
    }
    FillStream(system, s);
}

// Units are only marked detached and are not freed; the caller still owns them and releases them
// with DSP_Release.
void DetachDsps(System* s) {
    for (int i = 0; i < s->chainCount; i++) s->chain[i]->attached = false;
    s->chainCount = 0;
}

// Opens the decoder first, so a missing or unreadable file fails before any sound is allocated.
// Streams are ready at once, while sample sounds start out loading.
Result CreateSoundInternal(System* system, const char* path, unsigned mode, bool stream, Sound** out) {
    if (!out) return kErrInvalidParam;
    *out = nullptr;
    if (!system || !path) return kErrInvalidParam;
    if (!system->initialized) return kErrUninitialized;
    Decoder* decoder = nullptr;
    Result r = Decoder::Open(path, &decoder);
    if (r != kOk) return r;

    Sound* s = new Sound();
    s->system = system;
    s->mode = mode;
    s->isStream = stream;
    s->decoder = decoder;
    s->channels = decoder->channels();
    s->sampleRate = decoder->sampleRate();
    s->lengthFrames = decoder->frames();
    s->defFrequency = float(s->sampleRate);
    // Sound's name array starts zero-filled and strncpy writes at most 255 bytes, so the last byte
    // stays a terminator when a long path is cut.
    std::strncpy(s->name, path, sizeof(s->name) - 1);

    if (stream) {
        StreamBuffer* sb = new StreamBuffer();
        // The ring holds one second of audio at the file's own rate, for example 44100 frames for
        // a 44.1 kHz file.
        sb->capacity = s->sampleRate;  // one second
        sb->ring = new float[size_t(sb->capacity) * size_t(s->channels)];
        sb->stagingFrames = kStreamStagingFrames;
        sb->staging = new float[size_t(sb->stagingFrames) * size_t(s->channels)];
        s->stream = sb;
        s->state = kOpenStateReady;
        LinkSound(system, s);
        // The ring is filled before returning, so the first play has data without waiting for
        // System_Update.
        FillStream(system, s);
        *out = s;
        return kOk;
    }

    // When the header gives a usable length, the buffer is allocated at once. Otherwise the
    // capacity stays 0 and LoadSome grows it as it decodes.
    if (s->lengthFrames > 0 && s->lengthFrames < kMaxSampleFrames) {
        // One more than the header says, so the end shows as a short read.
        s->dataCapacity = s->lengthFrames + 1;
        s->data = new float[size_t(s->dataCapacity) * size_t(s->channels)];
    }
    s->state = kOpenStateLoading;
    if (!(mode & kModeNonBlocking)) {
        // Without kModeNonBlocking, the whole file is decoded now with no budget. A failed load
        // frees the sound and returns the stored error, so no half-made sound is ever linked.
        LoadSome(s, INT64_MAX);
        if (s->state != kOpenStateReady) {
            Result err = s->loadResult;
            FreeSound(s);
            return err;
        }
    }
    LinkSound(system, s);
    *out = s;
    return kOk;
}

}  // namespace

// Codes without a text of their own that are still within 0..95 get a generic text; negative or
// larger codes get the unknown text.
const char* ErrorString(int result) {
    switch (result) {
        case kOk: return "No errors.";
        case kErrChannelAlloc: return "No channel is free and none plays a less important sound.";
        case kErrChannelStolen: return "The channel was taken over by another sound.";
        case kErrFileBad: return "The file could not be read or its data is damaged.";
        case kErrFileNotFound: return "The file was not found.";
        case kErrFormat: return "The file's format is not supported.";
        case kErrInitialized: return "Not allowed once the system is initialised.";
        case kErrInvalidHandle: return "The channel has ended or the handle is invalid.";
        case kErrInvalidParam: return "An invalid parameter was passed.";
        case kErrMemory: return "Not enough memory or resources.";
        case kErrNotReady: return "The sound is still loading.";
        case kErrOutputInit: return "The output device could not be opened.";
        case kErrUninitialized: return "The sound system is not initialised.";
        case kErrUnsupported: return "The operation does not apply to this object.";
        default: break;
    }
    if (result >= 0 && result <= 95) return "An error of the sound system.";
    return "Unknown error.";
}

void SetDefaultOutput(OutputType type) { sDefaultOutput = type; }
OutputType GetDefaultOutput() { return sDefaultOutput; }

// --- System ---------------------------------------------------------------

Result System_Create(System** system) {
    // The output is taken from the process default at creation. The master group exists from here
    // on, even before System_Init.
    if (!system) return kErrInvalidParam;
    *system = nullptr;
    int slot = -1;
    for (int i = 0; i < kMaxSystems; i++) {
        if (!sSystems[i]) {
            slot = i;
            break;
        }
    }
    // All kMaxSystems registry entries are in use.
    if (slot < 0) return kErrMemory;
    System* s = new System();
    s->slot = slot;
    s->requestedOutput = sDefaultOutput;
    s->master = new ChannelGroup();
    s->master->system = s;
    s->master->master = true;
    std::strcpy(s->master->name, "master");
    sSystems[slot] = s;
    *system = s;
    return kOk;
}

Result System_SetOutput(System* system, OutputType type) {
    // Rejects values outside the four OutputType values.
    if (!system || type < kOutputAuto || type > kOutputOffline) return kErrInvalidParam;
    if (system->initialized) return kErrInitialized;
    system->requestedOutput = type;
    return kOk;
}

Result System_GetOutput(System* system, OutputType* type) {
    if (!system || !type) return kErrInvalidParam;
    *type = system->output ? system->output->type() : system->requestedOutput;
    return kOk;
}

Result System_SetSoftwareFormat(System* system, int sampleRate) {
    // Accepts rates from 8000 to 192000 Hz; only before Init, since the arrays and output are
    // opened at that rate.
    if (!system || sampleRate < 8000 || sampleRate > 192000) return kErrInvalidParam;
    if (system->initialized) return kErrInitialized;
    system->sampleRate = sampleRate;
    return kOk;
}

Result System_GetSoftwareFormat(System* system, int* sampleRate) {
    if (!system || !sampleRate) return kErrInvalidParam;
    *sampleRate = system->sampleRate;
    return kOk;
}

Result System_SetSoftwareChannels(System* system, int realVoices) {
    if (!system || realVoices < 1 || realVoices > kMaxChannels) return kErrInvalidParam;
    if (system->initialized) return kErrInitialized;
    system->realVoices = realVoices;
    return kOk;
}

// Allocates all mixer scratch first, then opens the output. Any failure frees the scratch and
// leaves the system uninitialised, so Init may be called again.
Result System_Init(System* system, int maxChannels, unsigned flags, void*) {
    if (!system) return kErrInvalidParam;
    if (system->initialized) return kErrInitialized;
    if (maxChannels < 1 || maxChannels > kMaxChannels) return kErrInvalidParam;

    system->maxChannels = maxChannels;
    system->initFlags = flags;
    // Every per-channel array is sized by maxChannels, and mix and discard are one block of stereo
    // frames each. The render path therefore never allocates.
    system->voices = new Voice[size_t(maxChannels)];
    system->candidates = new int[size_t(maxChannels)];
    system->playing = new int[size_t(maxChannels)];
    system->audibility = new float[size_t(maxChannels)];
    system->mix = new float[2 * size_t(kBlockFrames)];
    system->discard = new float[2 * size_t(kBlockFrames)];
    system->playOrder = 0;

    OutputType type = system->requestedOutput;
    Output* out = nullptr;
    Result r = kOk;
    if (type == kOutputAuto || type == kOutputSdl) {
        out = CreateSdlOutput();
        // The output is stored before open, because open for SDL starts the device, and the
        // callback can run as soon as it is unpaused.
        system->output = out;
        r = out->open(system, system->sampleRate);
        if (r != kOk) {
            system->output = nullptr;
            delete out;
            out = nullptr;
            // Only kOutputAuto falls back to the null real-time output; a failed kOutputSdl
            // request returns kErrOutputInit.
            if (type == kOutputAuto) {
                brisvel::Kernel_Log("sound: no audio device; sound is mixed and not heard");
                type = kOutputNoSound;
                r = kOk;
            }
        }
    }
    if (r == kOk && !out) {
        out = CreateNullOutput(type);
        r = out->open(system, system->sampleRate);
        system->output = out;
    }
    // Deleting a null output is harmless, so this path covers both an SDL failure and a null
    // output failure.
    if (r != kOk) {
        delete system->output;
        system->output = nullptr;
        FreeVoiceArrays(system);
        return r;
    }
    // The clock starts now, so the first System_Update mixes only the time since Init.
    system->lastUpdateMicros = NowMicros();
    system->initialized = true;
    return kOk;
}

Result System_Close(System* system) {
    if (!system) return kErrInvalidParam;
    if (!system->initialized) return kErrUninitialized;
    // The output stops first: from here on nothing else runs the mixer.
    system->output->close();
    delete system->output;
    system->output = nullptr;
    // Calls endVoice on every slot, not only active ones, before the arrays it works on are freed.
    for (int i = 0; i < system->maxChannels; i++) system->endVoice(i, false);
    DetachDsps(system);
    system->initialized = false;
    FreeVoiceArrays(system);
    system->maxChannels = 0;
    return kOk;
}

Result System_Release(System* system) {
    if (!system) return kErrInvalidParam;
    // Sounds and DSPs are detached, while channel groups, the master group included, are freed;
    // group pointers the caller still holds are invalid afterwards.
    if (system->initialized) System_Close(system);
    // Sounds and effect units the caller still holds stay valid until they are
    // released; they no longer belong to a system.
    for (Sound* s = system->sounds; s;) {
        Sound* next = s->next;
        s->system = nullptr;
        s->prev = s->next = nullptr;
        s = next;
    }
    system->sounds = nullptr;
    for (ChannelGroup* g = system->groups; g;) {
        ChannelGroup* next = g->next;
        delete g;
        g = next;
    }
    delete system->master;
    // The freed slot can be reused by a new system. Stale handles still fail, because generations
    // are never reused across systems.
    sSystems[system->slot] = nullptr;
    delete system;
    return kOk;
}

Result System_Update(System* system) {
    if (!system) return kErrInvalidParam;
    if (!system->initialized) return kErrUninitialized;

    // All loading sample sounds share one budget per update, handed out newest first. Streams are
    // refilled on every update, whatever the budget.
    int64_t budget = kLoadFramesPerUpdate;
    for (Sound* s = system->sounds; s; s = s->next) {
        if (s->isStream) {
            FillStream(system, s);
        } else if (s->state == kOpenStateLoading && budget > 0) {
            budget -= LoadSome(s, budget);
        }
    }

    if (system->output->type() == kOutputNoSound) {
        // Real time without a device: mix what the clock says has passed (at most
        // a second) so that sounds end and streams move on.
        int64_t now = NowMicros();
        int64_t elapsed = now - system->lastUpdateMicros;
        // Example: at 48000 Hz, 10010 µs gives 480 frames and the clock moves by 10000 µs. The 10
        // µs left over are carried into the next update.
        int64_t frames = elapsed * system->sampleRate / 1000000;
        if (frames > system->sampleRate) frames = system->sampleRate;
        if (frames > 0) {
            system->lastUpdateMicros += frames * 1000000 / system->sampleRate;
            // After a gap of more than a second, only one second is mixed and the clock jumps to
            // now, so the rest of the gap is skipped.
            if (elapsed > 1000000) system->lastUpdateMicros = now;
            while (frames > 0) {
                int n = frames < kBlockFrames ? int(frames) : int(kBlockFrames);
                // The mix goes to the discard buffer in blocks of at most kBlockFrames (480 frames
                // becomes 256 + 224). The null output has no audio thread, so mixing runs here on
                // the caller's thread.
                system->renderBlock(system->discard, n);
                frames -= n;
            }
        }
    }
    return kOk;
}

Result System_GetMasterChannelGroup(System* system, ChannelGroup** group) {
    if (!system || !group) return kErrInvalidParam;
    *group = system->master;
    return kOk;
}

// Works before System_Init. A new group is pushed onto the front of the list, and its name is cut
// to 63 bytes plus a terminator.
Result System_CreateChannelGroup(System* system, const char* name, ChannelGroup** group) {
    if (!group) return kErrInvalidParam;
    *group = nullptr;
    if (!system) return kErrInvalidParam;
    ChannelGroup* g = new ChannelGroup();
    g->system = system;
    if (name) {
        std::strncpy(g->name, name, sizeof(g->name) - 1);
        g->name[sizeof(g->name) - 1] = 0;
    }
    g->next = system->groups;
    if (system->groups) system->groups->prev = g;
    system->groups = g;
    *group = g;
    return kOk;
}

Result System_CreateSound(System* system, const char* path, unsigned mode, void*, Sound** sound) {
    // kModeCreateStream in the mode alone decides whether a sound is a sample or a stream.
    return CreateSoundInternal(system, path, mode, (mode & kModeCreateStream) != 0, sound);
}

Result System_CreateStream(System* system, const char* path, unsigned mode, void*, Sound** sound) {
    // The flag is added to the stored mode as well, so Sound_GetMode reports a stream as one.
    return CreateSoundInternal(system, path, mode | kModeCreateStream, true, sound);
}

Result System_PlaySound(System* system, int channelId, Sound* sound, bool paused, Channel** channel) {
    if (channel) *channel = nullptr;
    if (!system || !sound || sound->system != system) return kErrInvalidParam;
    if (!system->initialized) return kErrUninitialized;
    // Only kChannelFree is accepted: the caller cannot choose a slot or reuse one with
    // kChannelReuse.
    if (channelId != kChannelFree) return kErrInvalidParam;
    if (sound->state == kOpenStateLoading) return kErrNotReady;
    if (sound->state == kOpenStateError) return sound->loadResult;

    if (sound->isStream) {
        // A stream plays on one channel at a time; playing it again starts it over.
        StreamBuffer* sb = sound->stream;
        {
            AudioLock lock(system);
            // The stream's earlier channel is ended first, because the stream's one ring can feed
            // only one channel.
            if (sb->voiceIndex >= 0) system->endVoice(sb->voiceIndex, false);
        }
        // A stream that has not played since its last rewind plays from the ring filled at
        // creation; otherwise it is rewound to frame 0 outside the lock.
        if (sb->used) RewindStream(system, sound, 0);
    }

    AudioLock lock(system);
    int index = -1;
    // The lowest-numbered free slot is taken first.
    for (int i = 0; i < system->maxChannels; i++) {
        if (!system->voices[i].active) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        // Every channel is taken: take the least important one (highest priority
        // number, then the quietest, then the oldest), unless it is more
        // important than the new sound.
        int victim = -1;
        float victimAudibility = 0.0f;
        for (int i = 0; i < system->maxChannels; i++) {
            const Voice& v = system->voices[i];
            float a = system->audibilityOf(v);
            if (victim < 0) {
                victim = i;
                victimAudibility = a;
                continue;
            }
            const Voice& w = system->voices[victim];
            bool worse = v.priority != w.priority ? v.priority > w.priority
                         : a != victimAudibility  ? a < victimAudibility
                                                  : v.order < w.order;
            if (worse) {
                victim = i;
                victimAudibility = a;
            }
        }
        // Example: every slot plays at priority 100 and the new sound has priority 128. The
        // victim's 100 is below 128, so nothing is stolen and kErrChannelAlloc is returned. At an
        // equal 128 the victim is taken.
        if (victim < 0 || system->voices[victim].priority < sound->defPriority) return kErrChannelAlloc;
        system->endVoice(victim, true);
        index = victim;
    }

    Voice& v = system->voices[index];
    // A fresh generation makes every earlier handle to this slot stale.
    v.generation = NextGeneration();
    v.active = true;
    v.paused = paused;
    v.isVirtual = false;
    v.fresh = true;
    v.sound = sound;
    // A new play always starts in the master group with the sound's defaults, whichever group the
    // slot's last play used.
    v.group = system->master;
    v.volume = sound->defVolume;
    v.pan = sound->defPan;
    v.frequency = sound->defFrequency;
    v.priority = sound->defPriority;
    v.position = 0.0;
    // playOrder increases with every play, so a lower order means an older play when stealing
    // breaks ties.
    v.order = ++system->playOrder;
    if (sound->isStream) {
        sound->stream->voiceIndex = index;
        sound->stream->used = true;
    }
    // The handle is built only after every field is set, while the lock is still held.
    if (channel) *channel = MakeChannelHandle(system->slot, index, v.generation);
    return kOk;
}

Result System_GetChannelsPlaying(System* system, int* channels) {
    if (!system || !channels) return kErrInvalidParam;
    *channels = 0;
    // An uninitialised system counts as having no channels playing, not as an error.
    if (!system->initialized) return kOk;
    AudioLock lock(system);
    for (int i = 0; i < system->maxChannels; i++)
        if (system->voices[i].active) ++*channels;
    return kOk;
}

Result System_CreateDSPByType(System* system, DspType type, DSP** dsp) {
    if (!dsp) return kErrInvalidParam;
    *dsp = nullptr;
    if (!system) return kErrInvalidParam;
    if (!system->initialized) return kErrUninitialized;
    if (type == kDspSfxReverb)
        *dsp = CreateSfxReverb(system, system->sampleRate);
    else if (type == kDspCompressor)
        *dsp = CreateCompressor(system, system->sampleRate);
    else
        return kErrInvalidParam;
    return kOk;
}

Result System_AddDSP(System* system, DSP* dsp) {
    // A unit can only be added to the system that created it, and only once.
    if (!system || !dsp || dsp->system != system || dsp->attached) return kErrInvalidParam;
    if (!system->initialized) return kErrUninitialized;
    // The chain holds at most kMaxDsps units.
    if (system->chainCount >= kMaxDsps) return kErrMemory;
    AudioLock lock(system);
    // The unit is reset before it enters the chain, so state left from an earlier attachment does
    // not sound in the first block.
    dsp->reset();
    system->chain[system->chainCount++] = dsp;
    dsp->attached = true;
    return kOk;
}

Result System_RenderOffline(System* system, float* out, int frames) {
    if (!system || !out || frames < 0) return kErrInvalidParam;
    if (!system->initialized) return kErrUninitialized;
    if (system->output->type() != kOutputOffline) return kErrUnsupported;
    // Mixes on the caller's thread; a request for zero frames is accepted.
    system->render(out, frames);
    return kOk;
}

// --- Sounds ---------------------------------------------------------------

Result Sound_Release(Sound* sound) {
    // Channels still playing the sound are ended under the lock before its memory is freed. After
    // System_Release the sound has no system and is simply freed.
    if (!sound) return kErrInvalidParam;
    System* system = sound->system;
    if (system) {
        if (system->initialized) {
            AudioLock lock(system);
            for (int i = 0; i < system->maxChannels; i++)
                if (system->voices[i].active && system->voices[i].sound == sound) system->endVoice(i, false);
        }
        UnlinkSound(system, sound);
    }
    FreeSound(sound);
    return kOk;
}

// While loading, the percentage is the decoded frames over the header length, capped at 99 until
// ready: 500 of 1000 frames gives 50. For a stream it is how full the ring is: 24000 of 48000
// frames gives 50.
Result Sound_GetOpenState(Sound* sound, OpenState* state, unsigned* percentBuffered, bool* starving) {
    if (!sound) return kErrInvalidParam;
    unsigned percent = 100;
    bool starve = false;
    if (sound->state == kOpenStateLoading) {
        percent = 0;
        if (sound->lengthFrames > 0) {
            int64_t p = sound->dataFrames * 100 / sound->lengthFrames;
            percent = unsigned(p > 99 ? 99 : p);
        }
    } else if (sound->isStream && sound->system && sound->system->initialized) {
        AudioLock lock(sound->system);
        StreamBuffer* sb = sound->stream;
        starve = sb->starving;
        percent = unsigned((sb->writeFrame - sb->readFrame) * 100 / sb->capacity);
    }
    if (state) *state = sound->state;
    if (percentBuffered) *percentBuffered = percent;
    if (starving) *starving = starve;
    // A sound that failed to load reports its stored error along with the state.
    return sound->state == kOpenStateError ? sound->loadResult : kOk;
}

Result Sound_GetDefaults(Sound* sound, float* frequency, float* volume, float* pan, int* priority) {
    if (!sound) return kErrInvalidParam;
    if (frequency) *frequency = sound->defFrequency;
    if (volume) *volume = sound->defVolume;
    if (pan) *pan = sound->defPan;
    if (priority) *priority = sound->defPriority;
    return kOk;
}

Result Sound_SetDefaults(Sound* sound, float frequency, float volume, float pan, int priority) {
    // Any non-finite value refuses the whole call, so no default changes in that case.
    if (!sound || !IsFinite(frequency) || !IsFinite(volume) || !IsFinite(pan)) return kErrInvalidParam;
    if (priority < 0 || priority > 256) return kErrInvalidParam;
    // The frequency ceiling is 64 times the highest software rate, 12288000 Hz; each channel later
    // clamps again to its own system's rate.
    sound->defFrequency = Clamp(frequency, 0.0f, 64.0f * 192000.0f);
    sound->defVolume = Clamp(volume, 0.0f, 1.0f);
    sound->defPan = Clamp(pan, -1.0f, 1.0f);
    sound->defPriority = priority;
    return kOk;
}

Result Sound_GetLength(Sound* sound, unsigned* length, TimeUnit unit) {
    if (!sound || !length) return kErrInvalidParam;
    int64_t frames = sound->lengthFrames;
    int64_t v;
    // Milliseconds are frames*1000/rate, rounded down: 66150 frames at 44100 Hz gives 1500. A
    // stream reports its header length until its first loop learns the true one.
    if (unit == kTimeUnitPcm)
        v = frames;
    else if (unit == kTimeUnitMs)
        v = sound->sampleRate > 0 ? frames * 1000 / sound->sampleRate : 0;
    else
        return kErrInvalidParam;
    *length = unsigned(v > int64_t(UINT_MAX) ? UINT_MAX : v);
    return kOk;
}

Result Sound_GetFormat(Sound* sound, int* channels, int* sampleRate) {
    if (!sound) return kErrInvalidParam;
    if (channels) *channels = sound->channels;
    if (sampleRate) *sampleRate = sound->sampleRate;
    return kOk;
}

Result Sound_GetMode(Sound* sound, unsigned* mode) {
    if (!sound || !mode) return kErrInvalidParam;
    *mode = sound->mode;
    return kOk;
}

Result Sound_GetName(Sound* sound, char* name, int length) {
    if (!sound || !name || length <= 0) return kErrInvalidParam;
    // Copies at most length-1 bytes and always terminates the result: with length 1, only the
    // terminator is written.
    std::strncpy(name, sound->name, size_t(length) - 1);
    name[length - 1] = 0;
    return kOk;
}

// --- Channels -------------------------------------------------------------

Result Channel_SetChannelGroup(Channel* channel, ChannelGroup* group) {
    return WithChannel(channel, [&](ChannelAccess& c) {
        // Null means the system's master group; a group belonging to another system is refused.
        ChannelGroup* target = group ? group : c.system->master;
        if (target->system != c.system) return kErrInvalidParam;
        c.voice->group = target;
        return kOk;
    });
}

Result Channel_GetChannelGroup(Channel* channel, ChannelGroup** group) {
    return GetVoiceField(channel, group, &Voice::group);
}

Result Channel_SetVolume(Channel* channel, float volume) {
    return SetVoiceFloat(channel, &Voice::volume, volume, 0.0f, 1.0f);
}

Result Channel_GetVolume(Channel* channel, float* volume) {
    return GetVoiceField(channel, volume, &Voice::volume);
}

Result Channel_SetPan(Channel* channel, float pan) {
    return SetVoiceFloat(channel, &Voice::pan, pan, -1.0f, 1.0f);
}

Result Channel_GetPan(Channel* channel, float* pan) {
    return GetVoiceField(channel, pan, &Voice::pan);
}

Result Channel_SetFrequency(Channel* channel, float hertz) {
    // The upper bound depends on the system's rate: 64 * 48000 = 3072000 Hz.
    return WithChannel(channel, [&](ChannelAccess& c) {
        // No reverse playback: negative rates stop the channel in place. The
        // fastest rate reads 64 source frames per output frame.
        return SetVoiceFloat(c, &Voice::frequency, hertz, 0.0f, 64.0f * float(c.system->sampleRate));
    });
}

Result Channel_GetFrequency(Channel* channel, float* hertz) {
    return GetVoiceField(channel, hertz, &Voice::frequency);
}

Result Channel_SetPaused(Channel* channel, bool paused) {
    return WithChannel(channel, [&](ChannelAccess& c) {
        c.voice->paused = paused;
        return kOk;
    });
}

Result Channel_GetPaused(Channel* channel, bool* paused) {
    return GetVoiceField(channel, paused, &Voice::paused);
}

Result Channel_SetPriority(Channel* channel, int priority) {
    return WithChannel(channel, [&](ChannelAccess& c) {
        // The range is checked only after the handle resolves, so a stale handle reports its
        // handle error even for a bad priority.
        if (priority < 0 || priority > 256) return kErrInvalidParam;
        c.voice->priority = priority;
        return kOk;
    });
}

Result Channel_GetPriority(Channel* channel, int* priority) {
    return GetVoiceField(channel, priority, &Voice::priority);
}

Result Channel_IsPlaying(Channel* channel, bool* playing) {
    // Stays false for a stale handle, and returns kErrChannelStolen or kErrInvalidHandle along
    // with it; a paused or virtual channel counts as playing.
    if (!playing) return kErrInvalidParam;
    *playing = false;
    ChannelAccess c(channel);
    if (c.result != kOk) return c.result;
    *playing = true;
    return kOk;
}

Result Channel_IsVirtual(Channel* channel, bool* isVirtual) {
    return GetVoiceField(channel, isVirtual, &Voice::isVirtual);
}

Result Channel_Stop(Channel* channel) {
    return WithChannel(channel, [&](ChannelAccess& c) {
        // Ends the play, so this handle and any copy of it become invalid.
        c.system->endVoice(c.index, false);
        return kOk;
    });
}

Result Channel_SetPosition(Channel* channel, unsigned position, TimeUnit unit) {
    ChannelAccess c(channel);
    if (c.result != kOk) return c.result;
    Sound* s = c.voice->sound;
    int64_t frame;
    // Example: 1500 ms at 44100 Hz gives 1500 * 44100 / 1000 = 66150 frames.
    if (unit == kTimeUnitPcm)
        frame = int64_t(position);
    else if (unit == kTimeUnitMs)
        frame = int64_t(position) * s->sampleRate / 1000;
    else
        return kErrInvalidParam;
    // A position exactly equal to the length is allowed; beyond a known length it is refused.
    if (s->lengthFrames > 0 && frame > s->lengthFrames) return kErrInvalidParam;
    if (!s->isStream) {
        // A sample can only be positioned inside the frames it has decoded.
        if (frame > s->dataFrames) return kErrInvalidParam;
        c.voice->position = double(frame);
        return kOk;
    }
    System* system = c.system;
    // RewindStream takes the lock itself and decodes outside it, so this access lets go of the
    // lock first; the voice is not touched through c after that.
    c.release();  // the stream seeks and refills outside the lock
    RewindStream(system, s, frame);
    return kOk;
}

Result Channel_GetPosition(Channel* channel, unsigned* position, TimeUnit unit) {
    if (!position) return kErrInvalidParam;
    ChannelAccess c(channel);
    if (c.result != kOk) return c.result;
    const Sound* s = c.voice->sound;
    // The mixer steps in fixed point: a position a hair below a whole frame
    // counts as that frame.
    int64_t frame = int64_t(c.voice->position + 1e-4);
    // A stream's position is in ring coordinates and is turned back into a file frame. Example:
    // base 1000 and position 99000.99995 give 99001 + 1000 = 100001, which is 1 for a looping file
    // of 100000 frames.
    if (s->isStream) {
        frame += s->stream->baseFilePos;
        if (s->loop() && s->lengthFrames > 0) frame %= s->lengthFrames;
    }
    if (unit == kTimeUnitPcm)
        *position = unsigned(frame);
    else if (unit == kTimeUnitMs)
        *position = unsigned(frame * 1000 / s->sampleRate);
    else
        return kErrInvalidParam;
    return kOk;
}

Result Channel_GetCurrentSound(Channel* channel, Sound** sound) {
    return GetVoiceField(channel, sound, &Voice::sound);
}

// --- Channel groups -------------------------------------------------------

Result ChannelGroup_SetVolume(ChannelGroup* group, float volume) {
    // Clamped to 0..1; the lock keeps the mixer from reading the volume half-way through a change.
    if (!group || !IsFinite(volume)) return kErrInvalidParam;
    AudioLock lock(group->system);
    group->volume = Clamp(volume, 0.0f, 1.0f);
    return kOk;
}

Result ChannelGroup_GetVolume(ChannelGroup* group, float* volume) {
    return GetGroupField(group, volume, &ChannelGroup::volume);
}

Result ChannelGroup_SetPaused(ChannelGroup* group, bool paused) {
    if (!group) return kErrInvalidParam;
    AudioLock lock(group->system);
    group->paused = paused;
    return kOk;
}

Result ChannelGroup_GetPaused(ChannelGroup* group, bool* paused) {
    return GetGroupField(group, paused, &ChannelGroup::paused);
}

Result ChannelGroup_Stop(ChannelGroup* group) {
    if (!group) return kErrInvalidParam;
    System* s = group->system;
    // A system that is not initialised has no voices array, so there is nothing to stop.
    if (!s->initialized) return kOk;
    AudioLock lock(s);
    for (int i = 0; i < s->maxChannels; i++)
        if (s->voices[i].active && s->voices[i].group == group) s->endVoice(i, false);
    return kOk;
}

Result ChannelGroup_GetNumChannels(ChannelGroup* group, int* channels) {
    if (!group || !channels) return kErrInvalidParam;
    *channels = 0;
    System* s = group->system;
    if (!s->initialized) return kOk;
    AudioLock lock(s);
    for (int i = 0; i < s->maxChannels; i++)
        if (s->voices[i].active && s->voices[i].group == group) ++*channels;
    return kOk;
}

Result ChannelGroup_Release(ChannelGroup* group) {
    // The master group cannot be released; it lives until System_Release.
    if (!group || group->master) return kErrInvalidParam;
    System* s = group->system;
    if (s->initialized) {
        AudioLock lock(s);
        // Every slot is checked, including inactive ones, so no slot keeps a pointer to the freed
        // group.
        for (int i = 0; i < s->maxChannels; i++)
            if (s->voices[i].group == group) s->voices[i].group = s->master;
    }
    if (group->prev)
        group->prev->next = group->next;
    else
        s->groups = group->next;
    // Unlinks the group from the system's list before freeing it.
    if (group->next) group->next->prev = group->prev;
    delete group;
    return kOk;
}

// --- Effect units ---------------------------------------------------------

Result DSP_SetParameter(DSP* dsp, int index, float value) {
    if (!dsp) return kErrInvalidParam;
    // Only an attached unit can be in use by the mixer, so only then is the lock taken; a detached
    // unit is changed directly.
    if (dsp->attached && dsp->system) {
        AudioLock lock(dsp->system);
        return dsp->setParameter(index, value);
    }
    return dsp->setParameter(index, value);
}

Result DSP_GetParameter(DSP* dsp, int index, float* value) {
    // The index range is checked here against the unit's own parameter count, before getParameter
    // is called.
    if (!dsp || !value || index < 0 || index >= dsp->parameterCount()) return kErrInvalidParam;
    *value = dsp->getParameter(index);
    return kOk;
}

Result DSP_Remove(DSP* dsp) {
    if (!dsp) return kErrInvalidParam;
    // Removing a unit that is not attached succeeds and changes nothing.
    if (!dsp->attached || !dsp->system) return kOk;
    System* s = dsp->system;
    AudioLock lock(s);
    int w = 0;
    // Compacts the chain and keeps its order: removing B from A, B, C leaves A, C. The freed end
    // entries are set to null.
    for (int i = 0; i < s->chainCount; i++)
        if (s->chain[i] != dsp) s->chain[w++] = s->chain[i];
    for (int i = w; i < s->chainCount; i++) s->chain[i] = nullptr;
    s->chainCount = w;
    dsp->attached = false;
    return kOk;
}

Result DSP_Release(DSP* dsp) {
    if (!dsp) return kErrInvalidParam;
    // The unit is taken out of any chain first, so the mixer never holds a pointer to the deleted
    // unit.
    DSP_Remove(dsp);
    delete dsp;
    return kOk;
}

Result DSP_GetType(DSP* dsp, DspType* type) {
    if (!dsp || !type) return kErrInvalidParam;
    *type = dsp->type;
    return kOk;
}

}  // namespace sound
