// Inner records of the sound system, shared by its source files only.
#pragma once

#include <cstdint>

#include "platform/sound/Sound.h"

namespace sound {

class Decoder;
class Output;

// The mixer renders in blocks of this many frames (the DSP units process one
// block at a time).
enum { kBlockFrames = 256 };
// Frames decoded per System_Update for all non-blocking loads together.
enum { kLoadFramesPerUpdate = 1 << 18 };
// The largest sample sound decoded into memory (frames); longer ones should be
// streams.
static const int64_t kMaxSampleFrames = int64_t(1) << 25;
enum { kMaxDsps = 8, kMaxSystems = 16 };

// The ring of decoded frames between a stream's decoder (main thread, in
// System_Update) and its channel (the mixer). Frame numbers count from the last
// reset ("ring coordinates"); frame f lives at ring[(f % capacity) * channels].
// writeFrame, readFrame, eof and starving are shared with the mixer: read and
// written only under the audio lock.
struct StreamBuffer {
    float* ring = nullptr;
    int64_t capacity = 0;    // frames
    int64_t writeFrame = 0;  // frames written since the reset
    int64_t readFrame = 0;   // the oldest frame the channel still needs
    bool eof = false;        // the decoder has given its last frame (non-looping)
    bool starving = false;   // the channel waited for data in the last mix
    int64_t baseFilePos = 0;  // the file frame of ring frame 0
    int voiceIndex = -1;      // the channel slot playing the stream, or -1
    // Main thread only.
    float* staging = nullptr;
    int64_t stagingFrames = 0;
    int64_t decodePos = 0;  // the file frame the decoder reads next
    bool used = false;  // played since the last rewind
    bool decodeFailed = false;
};

struct Sound {
    System* system = nullptr;  // null once the system has been released
    unsigned mode = 0;
    bool isStream = false;
    int channels = 0;    // 1 or 2 (files with more are folded to two)
    int sampleRate = 0;  // the file's rate, the default frequency
    int64_t lengthFrames = 0;  // exact for a ready sample; a stream's header value
    float* data = nullptr;  // sample sounds: channels floats per frame
    int64_t dataCapacity = 0;
    int64_t dataFrames = 0;
    OpenState state = kOpenStateLoading;
    Result loadResult = kOk;
    Decoder* decoder = nullptr;  // open while loading, and for a stream's whole life
    StreamBuffer* stream = nullptr;
    char name[256] = {};  // the path it was created from (cut to fit)
    float defFrequency = 0.0f;
    float defVolume = 1.0f;
    float defPan = 0.0f;
    int defPriority = kDefaultPriority;
    Sound* prev = nullptr;  // the system's list of sounds
    Sound* next = nullptr;
    bool loop() const { return (mode & kModeLoopNormal) != 0; }
};

struct ChannelGroup {
    System* system = nullptr;
    float volume = 1.0f;
    bool paused = false;
    bool master = false;
    char name[64] = {};
    ChannelGroup* prev = nullptr;
    ChannelGroup* next = nullptr;
};

// One channel slot of the mixer.
struct Voice {
    uint32_t generation = 0;        // of the play now (or last) on the slot
    uint32_t stolenGeneration = 0;  // the play last taken over on this slot
    bool active = false;
    bool paused = false;
    bool isVirtual = false;
    bool fresh = true;  // no gain applied yet: the first block takes the target at once
    Sound* sound = nullptr;
    ChannelGroup* group = nullptr;
    float volume = 1.0f;
    float pan = 0.0f;
    float frequency = 0.0f;
    int priority = kDefaultPriority;
    double position = 0.0;  // frames: in the sound, or in ring coordinates for a stream
    uint64_t order = 0;     // start order, older first
    float gainL = 0.0f;     // the gains of the last block (ramped toward the new ones)
    float gainR = 0.0f;
};

// An effect unit on the whole output.
struct DSP {
    explicit DSP(System* owner, DspType t) : system(owner), type(t) {}
    virtual ~DSP() = default;
    virtual int parameterCount() const = 0;
    virtual Result setParameter(int index, float value) = 0;
    virtual float getParameter(int index) const = 0;
    // Processes one block of interleaved stereo frames in place.
    virtual void process(float* buffer, int frames) = 0;
    virtual void reset() = 0;

    System* system;  // null once the system has been released
    DspType type;
    bool attached = false;
};

DSP* CreateSfxReverb(System* system, int sampleRate);
DSP* CreateCompressor(System* system, int sampleRate);

struct System {
    int slot = -1;  // index in the registry of live systems
    OutputType requestedOutput = kOutputAuto;
    Output* output = nullptr;
    bool initialized = false;
    int sampleRate = kDefaultSampleRate;
    int realVoices = kDefaultRealVoices;
    int maxChannels = 0;
    unsigned initFlags = 0;
    Voice* voices = nullptr;
    uint64_t playOrder = 0;
    ChannelGroup* master = nullptr;
    ChannelGroup* groups = nullptr;  // list of the other groups
    Sound* sounds = nullptr;         // list of every sound
    DSP* chain[kMaxDsps] = {};
    int chainCount = 0;
    // Mixer scratch, allocated by System_Init (the render path never allocates).
    float* mix = nullptr;       // kBlockFrames stereo frames
    int* candidates = nullptr;  // maxChannels indices
    int* playing = nullptr;     // maxChannels indices
    float* audibility = nullptr;
    // The null output's clock.
    int64_t lastUpdateMicros = 0;
    float* discard = nullptr;

    // Mixes frames stereo frames into out. Runs under the audio lock.
    void render(float* out, int frames);
    void renderBlock(float* out, int frames);
    void endVoice(int index, bool stolen);
    float audibilityOf(const Voice& v) const;
    void lock();
    void unlock();
};

// Scoped audio lock.
class AudioLock {
public:
    explicit AudioLock(System* system) : s(system) { s->lock(); }
    ~AudioLock() { s->unlock(); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

private:
    System* s;
};

// The decoder: a libsndfile reader that gives mono or stereo float frames.
class Decoder {
public:
    // Opens the file and reads its header. kErrFileNotFound when there is no
    // such file, kErrFormat when libsndfile does not read it or its header holds
    // values out of range.
    static Result Open(const char* path, Decoder** out);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    int channels() const { return outChannels; }
    int sampleRate() const { return rate; }
    int64_t frames() const { return fileFrames; }  // the header's count (may be an estimate; 0 unknown)
    // Reads up to count frames; returns the number read (0 at the end) or -1 on
    // a read error.
    int64_t read(float* out, int64_t count);
    bool seek(int64_t frame);

private:
    Decoder() = default;
    void* file = nullptr;  // SNDFILE*
    int fileChannels = 0;
    int outChannels = 0;
    int rate = 0;
    int64_t fileFrames = 0;
    float* scratch = nullptr;  // for files of more than two channels
};

// Where the mix goes.
class Output {
public:
    virtual ~Output() = default;
    virtual Result open(System* system, int sampleRate) = 0;
    virtual void close() = 0;
    virtual void lock() {}
    virtual void unlock() {}
    virtual OutputType type() const = 0;
};

Output* CreateSdlOutput();
Output* CreateNullOutput(OutputType type);  // kOutputNoSound or kOutputOffline

// Channel handles: slot index + 1 in bits 0-15, the system's registry slot in
// bits 16-19, the play's generation in bits 20-51.
inline Channel* MakeChannelHandle(int systemSlot, int index, uint32_t generation) {
    uintptr_t h = (uintptr_t(generation) << 20) | (uintptr_t(systemSlot) << 16) | uintptr_t(index + 1);
    return reinterpret_cast<Channel*>(h);
}

}  // namespace sound
