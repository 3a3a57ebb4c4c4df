// Mixing speed of the sound system: 64 voices playing at 48 kHz, rendered
// offline, measured as a real-time factor (seconds of sound per second of
// work). With OpenAL Soft installed, its loopback device renders the same
// voices (same samples, rates, gains and pans) for comparison. Each figure is
// also given from the CPU time the process spent (every thread), which moves
// less than the wall clock when other work shares the machine.
//
//   bench_sound_mixer [seconds of sound, default 30]
#include <sndfile.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../BenchClock.h"
#include "platform/sound/Sound.h"

#ifdef VELMORACK_BENCH_OPENAL
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#endif

namespace {

// Output rate in Hz, voices started, and frames per render call; each call fills kBlock stereo
// frames, which is 2048 floats.
const int kRate = 48000;
const int kVoices = 64;
const int kBlock = 1024;

// One source sound: a few partials, 2 s, mono or stereo, at its own rate.
struct Source {
    int rate;
    int channels;
    // Interleaved: frame n of channel c is at n x channels + c, with rate x 2 frames in all.
    std::vector<float> samples;
    // The WAV written from samples: our mixer loads this file, while OpenAL is given the samples
    // directly.
    std::string path;
};

// One playing voice.
struct VoiceSetup {
    // Index into the vector from MakeSources.
    int source;
    float pitch;  // playback rate = pitch x the source's rate
    float volume;
    float pan;
};

// Eight sources whose rates cycle through the four below. A source is stereo when i % 3 == 2, so
// sources 2 and 5 are stereo. Each source is 2 s long and is written to dir as a float WAV; the
// process exits if a file cannot be written.
std::vector<Source> MakeSources(const std::string& dir) {
    const int rates[] = {44100, 48000, 22050, 32000};
    std::vector<Source> sources;
    for (int i = 0; i < 8; i++) {
        Source s;
        s.rate = rates[i % 4];
        s.channels = (i % 3 == 2) ? 2 : 1;
        int frames = s.rate * 2;
        s.samples.resize(size_t(frames) * size_t(s.channels));
        // The fundamental runs from 110 Hz for source 0 to 880 Hz for source 7. The upper partials
        // sit slightly off 2x and 3x, and the amplitudes add up to at most 0.35, well inside full
        // scale.
        double f0 = 110.0 * (i + 1);
        for (int n = 0; n < frames; n++) {
            double t = double(n) / s.rate;
            double v = 0.2 * std::sin(2 * M_PI * f0 * t) + 0.1 * std::sin(2 * M_PI * f0 * 2.01 * t) +
                       0.05 * std::sin(2 * M_PI * f0 * 3.02 * t);
            // The second channel of a stereo source carries the same signal at 0.8 of the level.
            for (int c = 0; c < s.channels; c++) s.samples[size_t(n) * s.channels + c] = float(v * (c ? 0.8 : 1.0));
        }
        s.path = dir + "/source" + std::to_string(i) + ".wav";
        SF_INFO info = {};
        info.samplerate = s.rate;
        info.channels = s.channels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* f = sf_open(s.path.c_str(), SFM_WRITE, &info);
        if (!f) {
            std::fprintf(stderr, "cannot write %s\n", s.path.c_str());
            std::exit(1);
        }
        // The count is in frames, not samples, so a stereo source writes twice as many floats.
        sf_writef_float(f, s.samples.data(), frames);
        sf_close(f);
        sources.push_back(std::move(s));
    }
    return sources;
}

std::vector<VoiceSetup> MakeVoices() {
    std::vector<VoiceSetup> voices;
    for (int v = 0; v < kVoices; v++) {
        VoiceSetup s;
        // v % 8 gives each source 8 voices. Since 37 is odd, (v x 37) % 64 takes each value 0..63
        // exactly once, so every voice gets its own pitch: v = 1 gives 37, and 0.75 + 0.5 x 37/63
        // is about 1.044.
        s.source = v % 8;
        s.pitch = 0.75f + 0.5f * float((v * 37) % 64) / 63.0f;  // 0.75 .. 1.25: every voice resamples
        // Volume runs from 0.1 to 0.5 in 16 steps and pan from -1 to 1 in 17 steps. For v = 1,
        // volume is 0.1 + 0.4 x 11/15, about 0.393, and pan is -1 + 2 x 5/16 = -0.375.
        s.volume = 0.1f + 0.4f * float((v * 11) % 16) / 15.0f;
        s.pan = -1.0f + 2.0f * float((v * 5) % 17) / 16.0f;
        voices.push_back(s);
    }
    return voices;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Process CPU across every thread, so a mixer working on threads of its own is counted too.
double CpuSeconds() { return bench::ProcessCpuMs() * 1e-3; }

// The wall-clock and CPU seconds of one measured loop.
struct Timing {
    // Negative values mark a timing that was never taken: BenchOpenAL returns the default when it
    // cannot set up, and main reports only a positive wall time.
    double wall = -1.0;
    double cpu = -1.0;
};

// Times the loop between its construction and stop().
class Stopwatch {
public:
    // Both clocks start at construction, so build it just before the timed loop; stop does not
    // reset it.
    Stopwatch() : wallStart(std::chrono::steady_clock::now()), cpuStart(CpuSeconds()) {}
    Timing stop() const {
        Timing t;
        t.wall = Seconds(std::chrono::steady_clock::now() - wallStart);
        t.cpu = CpuSeconds() - cpuStart;
        return t;
    }

private:
    std::chrono::steady_clock::time_point wallStart;
    double cpuStart;
};

// The real-time factor is seconds of sound over seconds taken: 30 s rendered in 0.25 s gives 120.
void Report(const char* what, double audio, Timing t) {
    std::printf("%-46s %6.1f s of sound in %7.3f s: real-time factor %8.1f (CPU time %7.3f s: %8.1f)\n", what,
                audio, t.wall, audio / t.wall, t.cpu, audio / t.cpu);
}

// Only the render loop is timed; loading, voice setup and release fall outside it. With effects, a
// reverb and then a compressor are added to the system before rendering.
Timing BenchOurs(const std::vector<Source>& sources, const std::vector<VoiceSetup>& voices, double seconds,
                 bool effects) {
    using namespace sound;
    System* system = nullptr;
    System_Create(&system);
    // Offline output at kRate: nothing is played, and System_RenderOffline below produces the mix
    // on request.
    System_SetOutput(system, kOutputOffline);
    System_SetSoftwareFormat(system, kRate);
    System_Init(system, 1024, kInitNormal, nullptr);
    std::vector<Sound*> sounds;
    for (const Source& s : sources) {
        Sound* snd = nullptr;
        // Looping lets the 2 s sources fill a run of any length.
        if (System_CreateSound(system, s.path.c_str(), kModeLoopNormal, nullptr, &snd) != kOk) {
            std::fprintf(stderr, "cannot load %s\n", s.path.c_str());
            std::exit(1);
        }
        sounds.push_back(snd);
    }
    for (const VoiceSetup& v : voices) {
        Channel* c = nullptr;
        // Voices start paused so frequency, volume and pan are all set before any of them is
        // mixed. The frequency is the source's rate times the pitch: 22050 x 0.75 = 16537.5 Hz.
        System_PlaySound(system, kChannelFree, sounds[size_t(v.source)], true, &c);
        Channel_SetFrequency(c, float(sources[size_t(v.source)].rate) * v.pitch);
        Channel_SetVolume(c, v.volume);
        Channel_SetPan(c, v.pan);
        Channel_SetPaused(c, false);
    }
    DSP* reverb = nullptr;
    DSP* compressor = nullptr;
    if (effects) {
        System_CreateDSPByType(system, kDspSfxReverb, &reverb);
        DSP_SetParameter(reverb, kReverbRoom, -3.0f);
        DSP_SetParameter(reverb, kReverbDryLevel, -3.0f);
        DSP_SetParameter(reverb, kReverbReverbLevel, -12.0f);
        DSP_SetParameter(reverb, kReverbDecayTime, 0.2f);
        System_AddDSP(system, reverb);
        System_CreateDSPByType(system, kDspCompressor, &compressor);
        DSP_SetParameter(compressor, kCompressorThreshold, -10.0f);
        DSP_SetParameter(compressor, kCompressorGainMakeUp, 5.0f);
        DSP_SetParameter(compressor, kCompressorAttack, 10.0f);
        System_AddDSP(system, compressor);
    }
    int playing = 0;
    System_GetChannelsPlaying(system, &playing);
    // Only a warning; the run goes on with whatever voices are playing.
    if (playing != kVoices) std::fprintf(stderr, "only %d voices playing\n", playing);

    std::vector<float> out(size_t(kBlock) * 2);
    // Only whole blocks are rendered: 30 s gives 30 x 48000 / 1024 = 1406.25, so 1406 blocks, and
    // the last quarter block is left out.
    long blocks = long(seconds * kRate / kBlock);
    double checksum = 0.0;
    Stopwatch watch;
    for (long b = 0; b < blocks; b++) {
        System_RenderOffline(system, out.data(), kBlock);
        // One sample per block is added up so the output is actually read; the index steps through
        // the 2048 floats of the buffer, one place per block.
        checksum += double(out[b % (2 * kBlock)]);
    }
    const Timing timing = watch.stop();
    if (std::isnan(checksum)) std::printf("(checksum NaN)\n");
    if (reverb) DSP_Release(reverb);
    if (compressor) DSP_Release(compressor);
    for (Sound* s : sounds) Sound_Release(s);
    System_Release(system);
    return timing;
}

#ifdef VELMORACK_BENCH_OPENAL
// Same voices through an OpenAL Soft loopback device. A default Timing (wall -1) comes back when
// the extension, the device or the context is missing.
Timing BenchOpenAL(const std::vector<Source>& sources, const std::vector<VoiceSetup>& voices, double seconds) {
    // The loopback functions are extension entry points, looked up by name.
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") || !openLoopback || !renderSamples) {
        std::printf("OpenAL Soft: no loopback device\n");
        return Timing();
    }
    ALCdevice* device = openLoopback(nullptr);
    if (!device) return Timing();
    int mono = 0, stereo = 0;
    // Voices are counted by their source's channel count, and the context is asked for that many
    // mono and stereo sources; with sources 2 and 5 stereo, that is 16 stereo voices and 48 mono.
    for (const VoiceSetup& v : voices) (sources[size_t(v.source)].channels == 1 ? mono : stereo)++;
    // Stereo float output at kRate, the same format our mixer renders; the list ends with 0.
    ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                      ALC_FREQUENCY, kRate, ALC_MONO_SOURCES, mono, ALC_STEREO_SOURCES, stereo,
                      0};
    ALCcontext* context = alcCreateContext(device, attrs);
    if (!context) {
        alcCloseDevice(device);
        return Timing();
    }
    alcMakeContextCurrent(context);
    // Without float buffers the samples go in as 16-bit; peaks of at most 0.35 times 32767 stay
    // well inside the short range.
    bool floatData = alIsExtensionPresent("AL_EXT_float32");
    std::vector<ALuint> buffers(sources.size());
    alGenBuffers(ALsizei(buffers.size()), buffers.data());
    for (size_t i = 0; i < sources.size(); i++) {
        const Source& s = sources[i];
        if (floatData) {
            ALenum format = s.channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
            alBufferData(buffers[i], format, s.samples.data(), ALsizei(s.samples.size() * sizeof(float)), s.rate);
        } else {
            std::vector<short> pcm(s.samples.size());
            for (size_t n = 0; n < pcm.size(); n++) pcm[n] = short(s.samples[n] * 32767.0f);
            ALenum format = s.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
            alBufferData(buffers[i], format, pcm.data(), ALsizei(pcm.size() * sizeof(short)), s.rate);
        }
    }
    std::vector<ALuint> al(voices.size());
    alGenSources(ALsizei(al.size()), al.data());
    for (size_t i = 0; i < voices.size(); i++) {
        const VoiceSetup& v = voices[i];
        // AL_PITCH scales the buffer's own rate, giving the same rate x pitch that our mixer is
        // given.
        alSourcei(al[i], AL_BUFFER, ALint(buffers[size_t(v.source)]));
        alSourcei(al[i], AL_LOOPING, AL_TRUE);
        alSourcef(al[i], AL_PITCH, v.pitch);
        alSourcef(al[i], AL_GAIN, v.volume);
        alSourcei(al[i], AL_SOURCE_RELATIVE, AL_TRUE);
        // Relative to the listener, each source sits on the unit circle in the x-z plane: pan -1
        // at (-1, 0, 0), pan 0 straight ahead at (0, 0, -1), pan 0.6 at (0.6, 0, -0.8).
        alSource3f(al[i], AL_POSITION, v.pan, 0.0f, -std::sqrt(1.0f - v.pan * v.pan));
    }
    // All sources start in one call, and errors from the whole setup are checked once, only as a
    // message.
    alSourcePlayv(ALsizei(al.size()), al.data());
    if (alGetError() != AL_NO_ERROR) std::printf("OpenAL Soft: an error while setting up\n");

    std::vector<float> out(size_t(kBlock) * 2);
    long blocks = long(seconds * kRate / kBlock);
    double checksum = 0.0;
    Stopwatch watch;
    for (long b = 0; b < blocks; b++) {
        // The count is in frames, so each call fills 1024 stereo frames, as System_RenderOffline
        // does.
        renderSamples(device, out.data(), kBlock);
        checksum += double(out[b % (2 * kBlock)]);
    }
    const Timing timing = watch.stop();
    if (std::isnan(checksum)) std::printf("(checksum NaN)\n");
    // Sources are stopped and deleted before the buffers they use, and the context is released
    // before the device is closed.
    alSourceStopv(ALsizei(al.size()), al.data());
    alDeleteSources(ALsizei(al.size()), al.data());
    alDeleteBuffers(ALsizei(buffers.size()), buffers.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    return timing;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    // The negated test also sends NaN, zero and negatives back to 30 s; atof gives 0 for text that
    // is not a number.
    if (!(seconds > 0.0)) seconds = 30.0;
    // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array; dir points
    // into it.
    char pattern[] = "/tmp/velmorack-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) return 1;
    std::vector<Source> sources = MakeSources(dir);
    std::vector<VoiceSetup> voices = MakeVoices();

    std::printf("%d voices, %d Hz stereo float output, %d-frame blocks, sources at 22.05-48 kHz resampled\n",
                kVoices, kRate, kBlock);
    // Each call builds and releases its own sound system, so the two runs share only the source
    // files.
    Report("sound mixer", seconds, BenchOurs(sources, voices, seconds, false));
    Report("sound mixer + SFX reverb + compressor", seconds, BenchOurs(sources, voices, seconds, true));
#ifdef VELMORACK_BENCH_OPENAL
    const Timing al = BenchOpenAL(sources, voices, seconds);
    if (al.wall > 0.0) Report("OpenAL Soft loopback (same voices)", seconds, al);
#else
    std::printf("OpenAL Soft: not built (install libopenal-dev)\n");
#endif
    // The files written by MakeSources are removed first, leaving the folder empty for rmdir.
    for (const Source& s : sources) unlink(s.path.c_str());
    rmdir(dir);
    return 0;
}
