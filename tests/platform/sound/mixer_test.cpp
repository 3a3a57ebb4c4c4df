// The mixer through the offline output: pitch, pan, gains, priorities and
// stealing, virtual voices, handles, loads, streams and the effect units.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "SoundTestUtil.h"
#include "TestSupport.h"
#include "platform/sound/Sound.h"

using namespace sound;
using namespace soundtest;

namespace {

// Output rate of every offline mix, set in Start. Tone files default to 44100 Hz, so each sound is
// resampled by 44100/48000 unless a test changes its frequency, and Render sizes its buffers in
// frames of this rate.
const int kRate = 48000;

// Fixture for tests that drive the system through the offline output: each test calls Start before
// touching `system`, loads through Load or Stream so TearDown can release what it made, and uses
// Drop to release a sound early without a double release.
class Mixer : public ::testing::Test {
protected:
    // A fresh directory per test lets tests reuse file names such as "stereo.wav" without seeing
    // another test's files.
    void SetUp() override { dir = testsupport::MakeTempDir("mixer"); }
    // Sounds are released before the system; `system` stays null when a test never called Start,
    // and then only the sounds are checked.
    void TearDown() override {
        for (Sound* s : sounds) EXPECT_EQ(Sound_Release(s), kOk);
        if (system) {
            EXPECT_EQ(System_Release(system), kOk);
        }
    }

    // Output, software format and voice count are set before System_Init because the system
    // refuses setup after Init (see CallsOutOfOrderAreRefused). `channels` is the number of
    // channel slots, which StealingTakesTheLeastImportantChannel lowers to 4. `realVoices` limits
    // how many channels are heard, which OnlyTheMostImportantChannelsAreHeard lowers to 1. An
    // ASSERT failure here returns from Start only, so the calling test goes on with whatever state
    // was reached.
    void Start(int channels = 1024, unsigned flags = kInitNormal, int realVoices = kDefaultRealVoices) {
        ASSERT_EQ(System_Create(&system), kOk);
        ASSERT_EQ(System_SetOutput(system, kOutputOffline), kOk);
        ASSERT_EQ(System_SetSoftwareFormat(system, kRate), kOk);
        ASSERT_EQ(System_SetSoftwareChannels(system, realVoices), kOk);
        ASSERT_EQ(System_Init(system, channels, flags, nullptr), kOk);
    }

    // Frames are seconds times kRate, and the buffer holds interleaved left and right floats. For
    // example, 0.1 s is 4800 frames or 9600 floats. A failed render is recorded, and the zeroed
    // buffer is still returned.
    std::vector<float> Render(double seconds) {
        std::vector<float> out(size_t(seconds * kRate) * 2);
        EXPECT_EQ(System_RenderOffline(system, out.data(), int(out.size() / 2)), kOk);
        return out;
    }

    // Defaults to a mono 16-bit WAV at 44100 Hz and amplitude 0.5, which is why unscaled playback
    // in these tests peaks near 0.5.
    std::string Tone(const char* name, double seconds, double hertz, int format = kWav16, int rate = 44100,
                     int channels = 1, double amplitude = 0.5) {
        return WriteTone(dir + "/" + name, format, rate, channels, seconds, hertz, amplitude);
    }

    // A failed load is recorded and yields null; only non-null sounds are tracked, so TearDown
    // never releases a null handle.
    Sound* Load(const std::string& path, unsigned mode = kModeDefault) {
        Sound* s = nullptr;
        EXPECT_EQ(System_CreateSound(system, path.c_str(), mode, nullptr, &s), kOk) << path;
        if (s) sounds.push_back(s);
        return s;
    }

    // Same as Load but opens a stream; streams are tracked in the same list and released the same
    // way.
    Sound* Stream(const std::string& path, unsigned mode = kModeDefault) {
        Sound* s = nullptr;
        EXPECT_EQ(System_CreateStream(system, path.c_str(), mode, nullptr, &s), kOk) << path;
        if (s) sounds.push_back(s);
        return s;
    }

    // Releases a sound before the end of the test.
    void Drop(Sound* s) {
        // The sound is erased from the list before it is released, so TearDown will not release it
        // a second time.
        for (size_t i = 0; i < sounds.size(); i++) {
            if (sounds[i] == s) {
                sounds.erase(sounds.begin() + long(i));
                EXPECT_EQ(Sound_Release(s), kOk);
                return;
            }
        }
        // An unknown pointer fails the test and is not released.
        ADD_FAILURE() << "not a tracked sound";
    }

    // kChannelFree lets the system pick the slot. Starting paused lets a test set frequency, pan
    // or volume before any frame of the sound is mixed.
    Channel* Play(Sound* s, bool paused = false) {
        Channel* c = nullptr;
        EXPECT_EQ(System_PlaySound(system, kChannelFree, s, paused, &c), kOk);
        return c;
    }

    std::string dir;
    System* system = nullptr;
    std::vector<Sound*> sounds;
};

// With no channel, every sample must be exactly zero, not merely quiet.
TEST_F(Mixer, NothingPlayingIsSilence) {
    Start();
    auto mix = Render(0.1);
    EXPECT_EQ(Peak(mix), 0.0);
}

// The channel frequency is the rate at which source frames are read. A 440 Hz file read at 88200
// instead of 44100 therefore sounds at 880 Hz in the 48000 Hz output. Looping keeps the one-second
// file running through every one-second render.
TEST_F(Mixer, FrequencySetsThePitch) {
    Start();
    Sound* s = Load(Tone("a440.wav", 1.0, 440.0), kModeLoopNormal);
    Channel* c = Play(s);
    float hz = 0.0f;
    ASSERT_EQ(Channel_GetFrequency(c, &hz), kOk);
    // Until it is changed, the channel frequency is the file's own rate.
    EXPECT_EQ(hz, 44100.0f);  // the file's own rate

    const struct {
        float factor;
        double expect;
    } cases[] = {{1.0f, 440.0}, {2.0f, 880.0}, {0.5f, 220.0}, {1.5f, 660.0}};
    for (const auto& k : cases) {
        // For example, factor 1.5 reads at 66150 frames per second, and 440 Hz becomes 660 Hz.
        ASSERT_EQ(Channel_SetFrequency(c, 44100.0f * k.factor), kOk);
        Render(0.01);  // past the block in which the rate changed
        auto mix = Render(1.0);
        // The pitch is measured on the left channel only, from rising zero crossings, within 1 Hz.
        EXPECT_NEAR(MeasureHertz(ChannelOf(mix, 0), kRate), k.expect, 1.0) << k.factor;
    }
    Drop(s);
}

// A balance pan: the side opposite the pan keeps full gain and the near side is scaled by 1 −
// |pan|. At 0.5 the left falls to 0.5 × 0.5 = 0.25 while the right stays at 0.5. Pan 0 leaves both
// sides at the file's 0.5, with no centre attenuation. A pan of −3 must behave exactly like −1.
TEST_F(Mixer, PanMovesAMonoSoundBetweenTheSides) {
    Start();
    Sound* s = Load(Tone("pan.wav", 1.0, 500.0), kModeLoopNormal);
    Channel* c = Play(s);
    const struct {
        float pan;
        double left, right;
    } cases[] = {{-1.0f, 1.0, 0.0}, {0.0f, 1.0, 1.0}, {0.5f, 0.5, 1.0}, {1.0f, 0.0, 1.0}, {-3.0f, 1.0, 0.0}};
    for (const auto& k : cases) {
        ASSERT_EQ(Channel_SetPan(c, k.pan), kOk);
        Render(0.01);
        auto mix = Render(0.2);
        EXPECT_NEAR(Peak(ChannelOf(mix, 0)), 0.5 * k.left, 0.01) << k.pan;
        EXPECT_NEAR(Peak(ChannelOf(mix, 1)), 0.5 * k.right, 0.01) << k.pan;
    }
    // The last case set −3.0, so reading the pan back shows whether the stored value was clamped.
    float pan = 0.0f;
    EXPECT_EQ(Channel_GetPan(c, &pan), kOk);
    EXPECT_EQ(pan, -1.0f);  // clamped
    // NaN is refused outright rather than clamped.
    EXPECT_EQ(Channel_SetPan(c, NAN), kErrInvalidParam);
}

TEST_F(Mixer, StereoFilesKeepTheirSides) {
    Start();
    // The helper writes the right channel at half the left's level.
    Sound* s = Load(Tone("stereo.wav", 0.5, 300.0, kWav16, 44100, 2));
    int channels = 0;
    // Only the channel count is asked for; the null second pointer skips the other format field.
    EXPECT_EQ(Sound_GetFormat(s, &channels, nullptr), kOk);
    EXPECT_EQ(channels, 2);
    Play(s);
    auto mix = Render(0.3);
    // At pan 0, each file channel goes to its own side at full gain, with no mix-down to mono.
    EXPECT_NEAR(Peak(ChannelOf(mix, 0)), 0.5, 0.01);
    EXPECT_NEAR(Peak(ChannelOf(mix, 1)), 0.25, 0.01);
}

// Every output frame against a straightforward model: linear interpolation at
// the resampled position, the balance pan, and a gain that moves from the old
// to the new volume across the block after a change.
TEST_F(Mixer, ResampledFramesFollowTheInterpolationAndTheGainRamp) {
    // The ratio 0.77 puts most output frames between two source frames, so the interpolation is
    // exercised. The float WAV is read back through libsndfile so the model uses the very samples
    // the mixer decodes.
    Start();
    const float ratio = 0.77f, pan = 0.25f, volumeBefore = 0.8f, volumeAfter = 0.4f;
    const int block = 256;
    // Mono feeds both sides from column 0; stereo feeds each side from its own column.
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        std::string path = Tone(channels == 1 ? "mono.wav" : "stereo.wav", 0.5, 440.0, kWavFloat, 44100, channels);
        SF_INFO info = {};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr);
        std::vector<float> source(size_t(info.frames) * size_t(channels));
        sf_readf_float(f, source.data(), info.frames);
        sf_close(f);

        Sound* s = Load(path);
        // Started paused so that frequency, pan and volume are all in place before the first mixed
        // frame, which puts output frame 0 at source frame 0.
        Channel* c = Play(s, true);
        ASSERT_EQ(Channel_SetFrequency(c, 44100.0f * ratio), kOk);
        ASSERT_EQ(Channel_SetPan(c, pan), kOk);
        ASSERT_EQ(Channel_SetVolume(c, volumeBefore), kOk);
        ASSERT_EQ(Channel_SetPaused(c, false), kOk);
        // Two blocks of 256 frames; the second render writes 2 × block floats in, which is frame
        // 256.
        std::vector<float> mix(size_t(2 * block) * 2);
        ASSERT_EQ(System_RenderOffline(system, mix.data(), block), kOk);
        ASSERT_EQ(Channel_SetVolume(c, volumeAfter), kOk);
        ASSERT_EQ(System_RenderOffline(system, mix.data() + 2 * block, block), kOk);

        // The source frames read per output frame: 44100 × 0.77 / 48000 = 0.7074375. The last
        // frame, 511, sits at about source frame 361.5, well inside the file's 22050 frames.
        const double step = 44100.0 * ratio / kRate;
        double worst = 0.0;
        for (int i = 0; i < 2 * block; i++) {
            // The first block plays at 0.8. In the second, the gain moves linearly and reaches the
            // new volume on its last frame. At i = 256 it is 0.8 − 0.4 × 1/256 = 0.7984375; at i =
            // 511 it is exactly 0.4.
            double volume = i < block ? volumeBefore
                                      : volumeBefore + (volumeAfter - volumeBefore) * double(i - block + 1) / block;
            // Pan 0.25 leaves the right at full volume and scales the left by 0.75.
            double gains[2] = {volume * (1.0 - pan), volume};
            double pos = step * i;
            size_t idx = size_t(pos);
            double frac = pos - double(idx);
            for (int side = 0; side < 2; side++) {
                int from = channels == 1 ? 0 : side;
                double a = source[idx * channels + from], b = source[(idx + 1) * channels + from];
                double expect = (a + (b - a) * frac) * gains[side];
                worst = std::max(worst, std::fabs(double(mix[size_t(2 * i + side)]) - expect));
            }
        }
        // One maximum error over both sides and all 512 frames; 1e-4 allows for float rounding
        // only.
        EXPECT_LT(worst, 1e-4);
        // The stop's result is not checked; it frees the channel before the next channel count
        // starts.
        Channel_Stop(c);
        Drop(s);
    }
}

// A one-shot 0.1 s sound resampled to 48000 ends after 4800 output frames.
TEST_F(Mixer, HandlesGoInvalidWhenTheSoundEnds) {
    Start();
    Sound* s = Load(Tone("short.wav", 0.1, 440.0));
    Channel* c = Play(s);
    bool playing = false;
    EXPECT_EQ(Channel_IsPlaying(c, &playing), kOk);
    EXPECT_TRUE(playing);
    int count = 0;
    EXPECT_EQ(System_GetChannelsPlaying(system, &count), kOk);
    EXPECT_EQ(count, 1);

    auto mix = Render(0.2);
    // The tone must be present up to 4320 frames and absent from 5280 on. This leaves a margin
    // either side of the end at 4800.
    EXPECT_GT(Peak(ChannelOf(mix, 0, 0, size_t(0.09 * kRate))), 0.4);
    EXPECT_EQ(Peak(ChannelOf(mix, 0, size_t(0.11 * kRate))), 0.0);
    // Once a sound has ended, each call on its channel handle fails with kErrInvalidHandle, and
    // IsPlaying also writes false.
    EXPECT_EQ(Channel_IsPlaying(c, &playing), kErrInvalidHandle);
    EXPECT_FALSE(playing);
    EXPECT_EQ(Channel_SetVolume(c, 0.5f), kErrInvalidHandle);
    EXPECT_EQ(Channel_SetPaused(c, false), kErrInvalidHandle);
    EXPECT_EQ(System_GetChannelsPlaying(system, &count), kOk);
    EXPECT_EQ(count, 0);

    // The slot is used again; the old handle stays dead.
    Channel* again = Play(s);
    // The new handle must differ even if the same slot is reused, so a stale handle never controls
    // a new sound.
    EXPECT_NE(again, c);
    EXPECT_EQ(Channel_IsPlaying(c, &playing), kErrInvalidHandle);
    EXPECT_EQ(Channel_Stop(again), kOk);
    // Stopping ends the channel, so a second stop on the same handle fails.
    EXPECT_EQ(Channel_Stop(again), kErrInvalidHandle);
    // A null handle is treated like an ended one.
    EXPECT_EQ(Channel_IsPlaying(nullptr, &playing), kErrInvalidHandle);
}

// Only four slots exist. Each play sets the sound's defaults first, so every channel starts with
// the priority and volume given here. A lower priority number is more important: 64 is never
// taken, and 200 loses to everything.
TEST_F(Mixer, StealingTakesTheLeastImportantChannel) {
    Start(4);
    Sound* s = Load(Tone("steal.wav", 1.0, 440.0));
    // `expect` is what System_PlaySound must return, and `c` stays whatever the call wrote.
    auto playAt = [&](int priority, float volume, Result expect) {
        EXPECT_EQ(Sound_SetDefaults(s, 44100.0f, volume, 0.0f, priority), kOk);
        Channel* c = nullptr;
        EXPECT_EQ(System_PlaySound(system, kChannelFree, s, false, &c), expect) << priority;
        return c;
    };
    Channel* a = playAt(196, 1.0f, kOk);
    Channel* b = playAt(196, 0.2f, kOk);
    Channel* c = playAt(128, 1.0f, kOk);
    Channel* d = playAt(64, 1.0f, kOk);

    // All four are busy: a 128 takes the quieter of the two 196s.
    Channel* e = playAt(128, 1.0f, kOk);
    bool playing = false;
    // A stolen handle reports kErrChannelStolen, not kErrInvalidHandle, so callers can tell
    // stealing from a natural end.
    EXPECT_EQ(Channel_IsPlaying(b, &playing), kErrChannelStolen);
    EXPECT_EQ(Channel_SetVolume(b, 1.0f), kErrChannelStolen);
    EXPECT_EQ(Channel_IsPlaying(a, &playing), kOk);

    // Equal priority takes the remaining 196.
    Channel* f = playAt(196, 1.0f, kOk);
    EXPECT_EQ(Channel_IsPlaying(a, &playing), kErrChannelStolen);

    // Less important than every channel: nothing is taken.
    playAt(200, 1.0f, kErrChannelAlloc);
    for (Channel* live : {c, d, e, f}) EXPECT_EQ(Channel_IsPlaying(live, &playing), kOk);

    // Among equals the oldest goes first.
    playAt(196, 1.0f, kOk);
    EXPECT_EQ(Channel_IsPlaying(f, &playing), kErrChannelStolen);
}

// Sixteen slots share one audible voice. With kInitVol0BecomesVirtual, a channel at volume 0 also
// gives up its voice.
TEST_F(Mixer, OnlyTheMostImportantChannelsAreHeard) {
    Start(16, kInitVol0BecomesVirtual, 1);
    Sound* low = Load(Tone("low.wav", 2.0, 1000.0));
    Sound* high = Load(Tone("high.wav", 2.0, 440.0));
    // Both files have the same 44100 rate and volume; only the priority differs, so which tone is
    // heard shows which channel holds the voice.
    ASSERT_EQ(Sound_SetDefaults(low, 44100.0f, 1.0f, 0.0f, 128), kOk);
    ASSERT_EQ(Sound_SetDefaults(high, 44100.0f, 1.0f, 0.0f, 64), kOk);
    Channel* l = Play(low);
    Channel* h = Play(high);
    auto mix = Render(0.5);
    // Only the 440 Hz tone of the priority-64 sound reaches the output.
    EXPECT_NEAR(MeasureHertz(ChannelOf(mix, 0), kRate), 440.0, 1.0);
    bool isVirtual = false;
    EXPECT_EQ(Channel_IsVirtual(l, &isVirtual), kOk);
    EXPECT_TRUE(isVirtual);
    EXPECT_EQ(Channel_IsVirtual(h, &isVirtual), kOk);
    EXPECT_FALSE(isVirtual);
    // The virtual channel kept time.
    unsigned ms = 0;
    EXPECT_EQ(Channel_GetPosition(l, &ms, kTimeUnitMs), kOk);
    // After 0.5 s of output, the position of the unheard channel must be about 500 ms, within 6
    // ms.
    EXPECT_NEAR(double(ms), 500.0, 6.0);

    // Silent channels give their voice away.
    EXPECT_EQ(Channel_SetVolume(h, 0.0f), kOk);
    mix = Render(0.5);
    // The first 512 frames are skipped; they cover the switch of the voice from one channel to the
    // other. After them the 1000 Hz sound must be heard.
    EXPECT_NEAR(MeasureHertz(ChannelOf(mix, 0, 512), kRate), 1000.0, 2.0);
    EXPECT_EQ(Channel_IsVirtual(h, &isVirtual), kOk);
    EXPECT_TRUE(isVirtual);
}

TEST_F(Mixer, VolumesOfChannelGroupAndMasterMultiply) {
    Start();
    Sound* s = Load(Tone("vol.wav", 1.0, 500.0), kModeLoopNormal);
    Channel* c = Play(s);
    ChannelGroup* master = nullptr;
    ChannelGroup* group = nullptr;
    ASSERT_EQ(System_GetMasterChannelGroup(system, &master), kOk);
    ASSERT_EQ(System_CreateChannelGroup(system, "music", &group), kOk);
    // The first 0.01 s render absorbs the ramp after a volume change, so the peak is read only at
    // the settled level.
    auto level = [&]() {
        Render(0.01);
        return Peak(ChannelOf(Render(0.1), 0));
    };
    EXPECT_NEAR(level(), 0.5, 0.01);
    ASSERT_EQ(Channel_SetVolume(c, 0.5f), kOk);
    EXPECT_NEAR(level(), 0.25, 0.01);
    ASSERT_EQ(Channel_SetChannelGroup(c, group), kOk);
    ASSERT_EQ(ChannelGroup_SetVolume(group, 0.5f), kOk);
    EXPECT_NEAR(level(), 0.125, 0.01);
    ASSERT_EQ(ChannelGroup_SetVolume(master, 0.5f), kOk);
    EXPECT_NEAR(level(), 0.0625, 0.005);
    int n = 0;
    EXPECT_EQ(ChannelGroup_GetNumChannels(group, &n), kOk);
    EXPECT_EQ(n, 1);
    ASSERT_EQ(ChannelGroup_SetPaused(group, true), kOk);
    // A paused group must silence its channel completely.
    EXPECT_EQ(level(), 0.0);
    // Releasing the group hands its channels to the master group.
    ASSERT_EQ(ChannelGroup_Release(group), kOk);
    ChannelGroup* now = nullptr;
    EXPECT_EQ(Channel_GetChannelGroup(c, &now), kOk);
    EXPECT_EQ(now, master);
    // After the group is released, the channel 0.5 and master 0.5 still apply: 0.5 × 0.5 × 0.5 =
    // 0.125.
    EXPECT_NEAR(level(), 0.125, 0.01);
    // The master group can never be released.
    EXPECT_EQ(ChannelGroup_Release(master), kErrInvalidParam);
}

TEST_F(Mixer, PausedChannelsHoldTheirPlace) {
    Start();
    Sound* s = Load(Tone("pause.wav", 2.0, 440.0));
    Channel* c = Play(s, true);
    Render(0.2);
    unsigned pcm = 99;
    EXPECT_EQ(Channel_GetPosition(c, &pcm, kTimeUnitPcm), kOk);
    // Time spent paused does not advance the position.
    EXPECT_EQ(pcm, 0u);
    EXPECT_EQ(Channel_SetPaused(c, false), kOk);
    Render(0.5);
    EXPECT_EQ(Channel_GetPosition(c, &pcm, kTimeUnitPcm), kOk);
    // PCM positions count source frames. 0.5 s of output at the file's 44100 Hz is 22050 frames,
    // not the 24000 output frames.
    EXPECT_EQ(pcm, 22050u);
    EXPECT_EQ(Channel_SetPosition(c, 1500, kTimeUnitMs), kOk);
    EXPECT_EQ(Channel_GetPosition(c, &pcm, kTimeUnitMs), kOk);
    EXPECT_EQ(pcm, 1500u);
    // 5000 ms lies beyond the 2 s sound, so the seek is refused.
    EXPECT_EQ(Channel_SetPosition(c, 5000, kTimeUnitMs), kErrInvalidParam);
    bool paused = true;
    EXPECT_EQ(Channel_GetPaused(c, &paused), kOk);
    EXPECT_FALSE(paused);
    // From 1.5 s, a 0.6 s render ends the 2 s sound.
    Render(0.6);  // runs past the end
    bool playing = false;
    EXPECT_EQ(Channel_IsPlaying(c, &playing), kErrInvalidHandle);
}

// Non-blocking sounds stay in the loading state until System_Update decodes them. The 8 s file is
// sized so that it needs more than one update.
TEST_F(Mixer, NonBlockingLoadsFinishInUpdates) {
    Start();
    Sound* small = Load(Tone("small.wav", 0.5, 440.0), kModeNonBlocking);
    // Longer than one update's share of decoding.
    Sound* large = Load(Tone("large.wav", 8.0, 440.0), kModeNonBlocking);
    OpenState state = kOpenStateReady;
    EXPECT_EQ(Sound_GetOpenState(small, &state, nullptr, nullptr), kOk);
    EXPECT_EQ(state, kOpenStateLoading);
    Channel* c = nullptr;
    // A sound still loading cannot be played, and the output channel is left null.
    EXPECT_EQ(System_PlaySound(system, kChannelFree, small, false, &c), kErrNotReady);
    EXPECT_EQ(c, nullptr);
    // The header is read at once: the defaults are known while loading.
    float hz = 0.0f;
    EXPECT_EQ(Sound_GetDefaults(small, &hz, nullptr, nullptr, nullptr), kOk);
    EXPECT_EQ(hz, 44100.0f);

    // At most ten updates, so a load that never finishes cannot hang the test.
    int updates = 0;
    OpenState largeState = kOpenStateLoading;
    while (largeState == kOpenStateLoading && updates < 10) {
        ASSERT_EQ(System_Update(system), kOk);
        updates++;
        unsigned percent = 0;
        // The result is not checked here; only the state and percent are read.
        Sound_GetOpenState(large, &largeState, &percent, nullptr);
        if (largeState == kOpenStateLoading) {
            // While the large file loads, its progress must be strictly between 0 and 100.
            EXPECT_GT(percent, 0u);
            EXPECT_LT(percent, 100u);
        }
    }
    // The 8 s file must take exactly two updates, so one update's share of decoding is more than 4
    // s and less than 8 s of this file.
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(Sound_GetOpenState(small, &state, nullptr, nullptr), kOk);
    EXPECT_EQ(state, kOpenStateReady);
    unsigned length = 0;
    EXPECT_EQ(Sound_GetLength(large, &length, kTimeUnitPcm), kOk);
    // The full length is 8 × 44100 = 352800 frames, so the non-blocking load decoded the whole
    // file.
    EXPECT_EQ(length, 8u * 44100u);
    c = Play(large);
    EXPECT_NEAR(MeasureHertz(ChannelOf(Render(0.5), 0), kRate), 440.0, 1.0);

    // Released while loading, or while playing: nothing is left behind.
    Sound* dropped = Load(Tone("dropped.wav", 1.0, 440.0), kModeNonBlocking);
    // Released while still loading.
    Drop(dropped);
    Drop(large);
    bool playing = true;
    // Releasing a playing sound ends its channel and invalidates that handle.
    EXPECT_EQ(Channel_IsPlaying(c, &playing), kErrInvalidHandle);
    // An update after these releases must still succeed.
    EXPECT_EQ(System_Update(system), kOk);
}

// Every format is written by libsndfile at 1 s, 440 Hz and amplitude 0.5, then checked for length,
// pitch and level.
TEST_F(Mixer, DecodesWavOggMp3AndFlac) {
    Start();
    const struct {
        const char* name;
        int format;
    } cases[] = {{"t.wav", kWav16}, {"f.wav", kWavFloat}, {"t.ogg", kOgg}, {"t.mp3", kMp3}, {"t.flac", kFlac}};
    for (const auto& k : cases) {
        std::string path = Tone(k.name, 1.0, 440.0, k.format);
        // Tone returns an empty path when libsndfile cannot write a format, and the test stops
        // there.
        ASSERT_FALSE(path.empty()) << k.name;
        Sound* s = Load(path);
        ASSERT_NE(s, nullptr) << k.name;
        unsigned ms = 0;
        EXPECT_EQ(Sound_GetLength(s, &ms, kTimeUnitMs), kOk);
        EXPECT_NEAR(double(ms), 1000.0, 60.0) << k.name;  // MP3 adds encoder padding
        Channel* c = Play(s);
        ASSERT_EQ(Channel_SetPosition(c, 100, kTimeUnitMs), kOk);  // past any encoder delay
        auto left = ChannelOf(Render(0.5), 0);
        EXPECT_NEAR(MeasureHertz(left, kRate), 440.0, 2.0) << k.name;
        // 0.05 of tolerance leaves room for the level changes of lossy codecs.
        EXPECT_NEAR(Peak(left), 0.5, 0.05) << k.name;
        Drop(s);
    }
}

// `s` starts as a non-null dummy value, so the test can see that a failed create writes null back.
TEST_F(Mixer, BadFilesAreRefused) {
    Start();
    Sound* s = reinterpret_cast<Sound*>(1);
    EXPECT_EQ(System_CreateSound(system, (dir + "/missing.wav").c_str(), kModeDefault, nullptr, &s),
              kErrFileNotFound);
    EXPECT_EQ(s, nullptr);
    // A directory path is reported as not found, the same as a missing file.
    EXPECT_EQ(System_CreateSound(system, dir.c_str(), kModeDefault, nullptr, &s), kErrFileNotFound);
    testsupport::WriteFile(dir + "/text.wav", "this is not a sound file at all, just words");
    // Even a non-blocking load rejects a bad header when the sound is created, not later in an
    // update.
    EXPECT_EQ(System_CreateSound(system, (dir + "/text.wav").c_str(), kModeNonBlocking, nullptr, &s), kErrFormat);
    EXPECT_EQ(System_CreateStream(system, (dir + "/text.wav").c_str(), kModeDefault, nullptr, &s), kErrFormat);
    testsupport::WriteFile(dir + "/empty.ogg", "");
    EXPECT_EQ(System_CreateSound(system, (dir + "/empty.ogg").c_str(), kModeDefault, nullptr, &s), kErrFormat);
    EXPECT_EQ(System_CreateSound(system, nullptr, kModeDefault, nullptr, &s), kErrInvalidParam);

    // A WAV cut short keeps what is there.
    std::string whole = testsupport::ReadFile(Tone("whole.wav", 1.0, 440.0));
    // 16-bit mono data takes 2 bytes per frame. Half of a one-second file therefore holds a little
    // under 22050 frames, which is what the bounds check.
    testsupport::WriteFile(dir + "/cut.wav", whole.substr(0, whole.size() / 2));
    s = Load(dir + "/cut.wav");
    ASSERT_NE(s, nullptr);
    unsigned length = 0;
    EXPECT_EQ(Sound_GetLength(s, &length, kTimeUnitPcm), kOk);
    EXPECT_LE(length, 22050u);
    EXPECT_GT(length, 20000u);
    Play(s);
    // The truncated sound must play through to its end.
    Render(1.0);

    // A FLAC file damaged after its first third: loading fails, as a sound and
    // as a stream (which plays up to the damage and ends).
    std::string flac = testsupport::ReadFile(Tone("whole.flac", 10.0, 440.0, kFlac));
    // Every byte from one third onward is overwritten, so the FLAC headers survive and the audio
    // frames do not.
    for (size_t i = flac.size() / 3; i < flac.size(); i++) flac[i] = char((i * 131 + 7) & 0xFF);
    testsupport::WriteFile(dir + "/damaged.flac", flac);
    std::string damaged = dir + "/damaged.flac";
    // A blocking load reports kErrFileBad and writes null.
    EXPECT_EQ(System_CreateSound(system, damaged.c_str(), kModeDefault, nullptr, &s), kErrFileBad);
    EXPECT_EQ(s, nullptr);
    Sound* d = Load(damaged, kModeNonBlocking);
    OpenState state = kOpenStateReady;
    for (int i = 0; i < 4; i++) System_Update(system);
    // After four updates, the non-blocking load must be in the error state, and the state query
    // itself returns kErrFileBad.
    EXPECT_EQ(Sound_GetOpenState(d, &state, nullptr, nullptr), kErrFileBad);
    EXPECT_EQ(state, kOpenStateError);
    Channel* none = nullptr;
    // A sound whose load failed cannot be played.
    EXPECT_EQ(System_PlaySound(system, kChannelFree, d, false, &none), kErrFileBad);
    Sound* ds = Stream(damaged);
    Channel* dc = Play(ds);
    // 120 renders of 0.1 s is 12 s, more than the 10 s file, so the stream has had time to reach
    // the damage and end.
    for (int i = 0; i < 12 * 10; i++) {
        System_Update(system);
        Render(0.1);
    }
    bool playing = true;
    EXPECT_EQ(Channel_IsPlaying(dc, &playing), kErrInvalidHandle);

    // An Ogg file whose second half is garbage (its headers intact).
    std::string ogg = testsupport::ReadFile(Tone("whole.ogg", 10.0, 440.0, kOgg));
    // The Ogg outcome is left open: creation may fail, or succeed and fail later. The test
    // requires only that loading leaves the loading state within four updates and that release
    // succeeds.
    for (size_t i = ogg.size() / 2; i < ogg.size(); i++) ogg[i] = char((i * 131) & 0xFF);
    testsupport::WriteFile(dir + "/garbled.ogg", ogg);
    Sound* g = nullptr;
    Result r = System_CreateSound(system, (dir + "/garbled.ogg").c_str(), kModeNonBlocking, nullptr, &g);
    if (r == kOk) {
        for (int i = 0; i < 4; i++) System_Update(system);
        OpenState state = kOpenStateLoading;
        Sound_GetOpenState(g, &state, nullptr, nullptr);
        EXPECT_NE(state, kOpenStateLoading);
        Channel* c = nullptr;
        if (System_PlaySound(system, kChannelFree, g, false, &c) == kOk) Render(2.5);
        EXPECT_EQ(Sound_Release(g), kOk);
    }
}

// A stream is ready as soon as it is created and is refilled by System_Update between renders.
TEST_F(Mixer, StreamsPlayAcrossRefillsAndEnd) {
    Start();
    Sound* s = Stream(Tone("stream.ogg", 3.0, 440.0, kOgg), kModeDefault);
    OpenState state = kOpenStateLoading;
    EXPECT_EQ(Sound_GetOpenState(s, &state, nullptr, nullptr), kOk);
    EXPECT_EQ(state, kOpenStateReady);
    Channel* c = Play(s);
    // Frames of 1/60 s with an update each.
    std::vector<float> all;
    // 200 frames of 1/60 s is 3.33 s of output, and each Render(1/60) is 800 frames.
    for (int frame = 0; frame < 3 * 60 + 20; frame++) {
        ASSERT_EQ(System_Update(system), kOk);
        auto mix = Render(1.0 / 60.0);
        all.insert(all.end(), mix.begin(), mix.end());
    }
    // The pitch is checked only up to 2.95 s, before the 3 s sound ends.
    auto left = ChannelOf(all, 0, 0, size_t(2.95 * kRate));
    EXPECT_NEAR(MeasureHertz(left, kRate), 440.0, 1.0);
    // No gap: every 10 ms window carries the tone.
    for (size_t w = 0; w + 480 <= left.size(); w += 480)
        ASSERT_GT(Peak(std::vector<float>(left.begin() + w, left.begin() + w + 480)), 0.3) << w;
    // From 3.05 s on the output is exactly silent.
    EXPECT_EQ(Peak(ChannelOf(all, 0, size_t(3.05 * kRate))), 0.0);
    bool playing = true;
    EXPECT_EQ(Channel_IsPlaying(c, &playing), kErrInvalidHandle);

    // Played again, it starts over.
    c = Play(s);
    unsigned pos = 99;
    EXPECT_EQ(Channel_GetPosition(c, &pos, kTimeUnitMs), kOk);
    // A new play of the same stream starts at position 0, not where the last play ended.
    EXPECT_EQ(pos, 0u);
    EXPECT_GT(Peak(ChannelOf(Render(0.2), 0)), 0.3);
    Drop(s);
}

TEST_F(Mixer, AStreamWithoutUpdatesWaitsThenGoesOn) {
    Start();
    Sound* s = Stream(Tone("starve.wav", 4.0, 440.0), kModeDefault);
    Channel* c = Play(s);
    auto mix = Render(1.5);  // the ring holds one second
    // Without updates, the tone lasts to about one second: it is loud up to 0.9 s and silent from
    // 1.1 s.
    EXPECT_GT(Peak(ChannelOf(mix, 0, 0, size_t(0.9 * kRate))), 0.4);
    EXPECT_EQ(Peak(ChannelOf(mix, 0, size_t(1.1 * kRate))), 0.0);
    bool starving = false;
    // Null pointers skip the state and percent; only the starving flag is read.
    EXPECT_EQ(Sound_GetOpenState(s, nullptr, nullptr, &starving), kOk);
    EXPECT_TRUE(starving);
    bool playing = false;
    // A starved stream keeps its channel alive instead of ending it.
    EXPECT_EQ(Channel_IsPlaying(c, &playing), kOk);
    EXPECT_TRUE(playing);
    ASSERT_EQ(System_Update(system), kOk);
    EXPECT_GT(Peak(ChannelOf(Render(0.2), 0)), 0.4);
    unsigned ms = 0;
    EXPECT_EQ(Channel_GetPosition(c, &ms, kTimeUnitMs), kOk);
    // One second played before the ring ran dry, plus 0.2 s after the update, gives about 1200 ms.
    // The 0.5 s of starvation did not move the position.
    EXPECT_NEAR(double(ms), 1200.0, 25.0);
    Drop(s);
}

// A stream plays the same frames as the sample sound of the same file: across
// refills, the ring's wrap, a resampling ratio on both sides of 1 and a gain
// ramp after a volume change.
TEST_F(Mixer, AStreamMixesTheFramesOfItsSampleSound) {
    // The same file is played once as a sample and once as a stream, with identical settings. The
    // two mixes must match sample for sample.
    Start();
    const int chunk = 256;  // one mixer block: every block ramps to a new volume
    for (int channels : {1, 2}) {
        for (float ratio : {0.77f, 1.31f}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, ratio " << ratio);
            std::string path = Tone(channels == 1 ? "same1.wav" : "same2.wav", 2.5, 440.0, kWavFloat, 44100, channels);
            // An update runs before every 256-frame block, so the stream never starves. The
            // alternating volume puts a gain ramp in every block.
            auto play = [&](Sound* s) {
                Channel* c = Play(s, true);
                EXPECT_EQ(Channel_SetFrequency(c, 44100.0f * ratio), kOk);
                EXPECT_EQ(Channel_SetPan(c, 0.3f), kOk);
                EXPECT_EQ(Channel_SetPaused(c, false), kOk);
                std::vector<float> all;
                // 300 blocks is 76800 output frames, 1.6 s. At ratio 1.31 this reads about 92434
                // source frames, roughly 2.1 s of the 2.5 s file, so neither play reaches the end.
                for (int frame = 0; frame < 300; frame++) {
                    EXPECT_EQ(System_Update(system), kOk);
                    EXPECT_EQ(Channel_SetVolume(c, frame % 2 ? 0.3f : 0.6f), kOk);
                    std::vector<float> mix(2 * chunk);
                    EXPECT_EQ(System_RenderOffline(system, mix.data(), chunk), kOk);
                    all.insert(all.end(), mix.begin(), mix.end());
                }
                Channel_Stop(c);
                return all;
            };
            Sound* sample = Load(path);
            Sound* stream = Stream(path);
            // Sample first, then stream, each from a fresh channel.
            const std::vector<float> a = play(sample), b = play(stream);
            ASSERT_EQ(a.size(), b.size());
            double worst = 0.0;
            for (size_t i = 0; i < a.size(); i++) worst = std::max(worst, std::fabs(double(a[i]) - double(b[i])));
            // 1e-5 allows float rounding only.
            EXPECT_LT(worst, 1e-5);
            EXPECT_GT(Peak(ChannelOf(b, 0, size_t(1.5 * kRate))), 0.1);  // still playing past the ring's first lap
            Drop(sample);
            Drop(stream);
        }
    }
}

// The 0.5 s stream loops while the test renders frames of 1/60 s.
TEST_F(Mixer, LoopingStreamsWrapAndSeek) {
    Start();
    Sound* s = Stream(Tone("loop.wav", 0.5, 440.0), kModeLoopNormal);
    Channel* c = Play(s);
    std::vector<float> all;
    for (int frame = 0; frame < 72; frame++) {  // 1.2 s
        ASSERT_EQ(System_Update(system), kOk);
        auto mix = Render(1.0 / 60.0);
        all.insert(all.end(), mix.begin(), mix.end());
    }
    auto left = ChannelOf(all, 0);
    // Each 10 ms window must carry the tone, including those at the loop's wrap points.
    for (size_t w = 0; w + 480 <= left.size(); w += 480)
        ASSERT_GT(Peak(std::vector<float>(left.begin() + w, left.begin() + w + 480)), 0.3) << w;
    unsigned ms = 0;
    EXPECT_EQ(Channel_GetPosition(c, &ms, kTimeUnitMs), kOk);
    // 1.2 s of output into a 0.5 s loop leaves 1.2 − 1.0 = 0.2 s, so about 200 ms.
    EXPECT_NEAR(double(ms), 200.0, 20.0);
    EXPECT_EQ(Channel_SetPosition(c, 400, kTimeUnitMs), kOk);
    EXPECT_EQ(Channel_GetPosition(c, &ms, kTimeUnitMs), kOk);
    EXPECT_EQ(ms, 400u);
    // From 400 ms, 0.3 s of output wraps past the 500 ms end and must stay loud.
    EXPECT_GT(Peak(ChannelOf(Render(0.3), 0)), 0.4);
    // Seeks past the 500 ms loop are refused, not wrapped.
    EXPECT_EQ(Channel_SetPosition(c, 900, kTimeUnitMs), kErrInvalidParam);
    Drop(s);
}

// A 10 ms burst of tone followed by silence.
class Effects : public Mixer {
protected:
    // The click is written at 48000 Hz, so it is not resampled. The burst is 480 frames at 0.5,
    // then silence to one second.
    void SetUp() override {
        Mixer::SetUp();
        Start();
        click = Load(WriteTone(dir + "/click.wav", kWav16, 48000, 1, 1.0, 1000.0, 0.5, 0.01));
    }

    // Energy of the left channel from `from` to `to` seconds after a click.
    double TailAfterClick(double from, double to) {
        Play(click);
        auto left = ChannelOf(Render(to), 0, size_t(from * kRate));
        Render(1.5);  // let the effect units ring out
        return Rms(left);
    }
    Sound* click = nullptr;
};

TEST_F(Effects, ReverbAddsATailThatFollowsItsDecay) {
    // With no effect, nothing follows the 10 ms burst, so the tail is exactly 0.
    EXPECT_EQ(TailAfterClick(0.05, 0.6), 0.0);
    DSP* reverb = nullptr;
    ASSERT_EQ(System_CreateDSPByType(system, kDspSfxReverb, &reverb), kOk);
    ASSERT_EQ(DSP_SetParameter(reverb, kReverbRoom, -3.0f), kOk);
    ASSERT_EQ(DSP_SetParameter(reverb, kReverbDryLevel, -3.0f), kOk);
    ASSERT_EQ(DSP_SetParameter(reverb, kReverbReverbLevel, -12.0f), kOk);
    ASSERT_EQ(DSP_SetParameter(reverb, kReverbDecayTime, 0.2f), kOk);
    ASSERT_EQ(System_AddDSP(system, reverb), kOk);
    // A unit already on the output cannot be added a second time.
    EXPECT_EQ(System_AddDSP(system, reverb), kErrInvalidParam);
    double shortTail = TailAfterClick(0.05, 0.6);
    EXPECT_GT(shortTail, 1e-4);
    ASSERT_EQ(DSP_SetParameter(reverb, kReverbDecayTime, 2.0f), kOk);
    double longTail = TailAfterClick(0.05, 0.6);
    // Raising the decay from 0.2 to 2.0 must more than double the energy of the tail.
    EXPECT_GT(longTail, shortTail * 2.0);
    float value = 0.0f;
    EXPECT_EQ(DSP_GetParameter(reverb, kReverbDecayTime, &value), kOk);
    EXPECT_EQ(value, 2.0f);
    // A zero decay, an out-of-range parameter index and a NaN value are each refused.
    EXPECT_EQ(DSP_SetParameter(reverb, kReverbDecayTime, 0.0f), kErrInvalidParam);
    EXPECT_EQ(DSP_SetParameter(reverb, kReverbParamCount, 0.0f), kErrInvalidParam);
    EXPECT_EQ(DSP_SetParameter(reverb, kReverbRoom, NAN), kErrInvalidParam);

    // The dry level sets the direct sound: -600 mB is half.
    ASSERT_EQ(DSP_SetParameter(reverb, kReverbRoom, -10000.0f), kOk);
    ASSERT_EQ(DSP_SetParameter(reverb, kReverbDryLevel, -600.0f), kOk);
    Play(click);
    EXPECT_NEAR(Peak(ChannelOf(Render(0.01), 0)), 0.25, 0.01);
    Render(1.0);

    // Taken off the output, the mix is dry again.
    ASSERT_EQ(DSP_Remove(reverb), kOk);
    EXPECT_EQ(TailAfterClick(0.05, 0.6), 0.0);
    EXPECT_EQ(DSP_Release(reverb), kOk);
}

// Threshold −10 dB, make-up +5 dB and a 10 ms attack. A full-scale tone should settle at −5 dB,
// while a tone far below the threshold gains only the make-up.
TEST_F(Effects, CompressorHoldsLoudSoundsAtTheThreshold) {
    Sound* loud = Load(WriteTone(dir + "/loud.wav", kWavFloat, 48000, 1, 1.0, 500.0, 1.0));
    Sound* quiet = Load(WriteTone(dir + "/quiet.wav", kWavFloat, 48000, 1, 1.0, 500.0, 0.01));
    DSP* comp = nullptr;
    ASSERT_EQ(System_CreateDSPByType(system, kDspCompressor, &comp), kOk);
    ASSERT_EQ(DSP_SetParameter(comp, kCompressorThreshold, -10.0f), kOk);
    ASSERT_EQ(DSP_SetParameter(comp, kCompressorGainMakeUp, 5.0f), kOk);
    ASSERT_EQ(DSP_SetParameter(comp, kCompressorAttack, 10.0f), kOk);
    ASSERT_EQ(System_AddDSP(system, comp), kOk);
    // A make-up gain of 31 is refused.
    EXPECT_EQ(DSP_SetParameter(comp, kCompressorGainMakeUp, 31.0f), kErrInvalidParam);

    Channel* c = Play(loud);
    auto mix = Render(0.5);
    // After the attack, the peak sits at the threshold plus the make-up gain.
    double expected = std::pow(10.0, -5.0 / 20.0);
    EXPECT_NEAR(Peak(ChannelOf(mix, 0, size_t(0.2 * kRate))), expected, 0.06);
    Channel_Stop(c);
    Render(0.5);  // the release
    Play(quiet);
    mix = Render(0.5);
    // The quiet tone at 0.01 (−40 dB) stays below the threshold, so only the make-up applies: 0.01
    // × 10^(5/20) ≈ 0.0178.
    EXPECT_NEAR(Peak(ChannelOf(mix, 0, size_t(0.2 * kRate))), 0.01 * std::pow(10.0, 5.0 / 20.0), 0.002);
    EXPECT_EQ(DSP_Release(comp), kOk);  // removes it from the output too
    // The quiet sound is still playing, now at its raw 0.01, since its 1 s has not run out.
    EXPECT_NEAR(Peak(ChannelOf(Render(0.1), 0)), 0.01, 0.001);
}

// A float WAV damaged in its data can hold samples no recording has: not a
// number, infinite, or far beyond full scale. Such data is refused as damaged,
// as a sound and as a stream (which plays up to it and ends): mixed, one such
// sample would stay in the reverb's echoes and silence every later sound.
TEST_F(Effects, DamagedFloatSamplesAreRefused) {
    DSP* reverb = nullptr;
    ASSERT_EQ(System_CreateDSPByType(system, kDspSfxReverb, &reverb), kOk);
    ASSERT_EQ(DSP_SetParameter(reverb, kReverbRoom, -3.0f), kOk);
    ASSERT_EQ(System_AddDSP(system, reverb), kOk);
    // Mono float samples at 48000 Hz, so sample 24000 is 0.5 s into the file.
    const std::string whole = testsupport::ReadFile(WriteTone(dir + "/whole.wav", kWavFloat, 48000, 1, 1.0, 440.0));
    const size_t data = whole.find("data");
    ASSERT_NE(data, std::string::npos);
    const struct {
        const char* name;
        uint32_t bits;
    } cases[] = {{"nan", 0x7FC00000u}, {"minus infinity", 0xFF800000u}, {"largest float", 0x7F7FFFFFu}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::string bytes = whole;
        // "data" and its 4-byte size take 8 bytes; each float sample then takes 4. Sample 24000
        // starts 96008 bytes past the tag.
        const size_t at = data + 8 + 4 * 24000;  // half-way through
        // The bytes are written low byte first, the byte order of WAV data.
        for (int b = 0; b < 4; b++) bytes[at + size_t(b)] = char((k.bits >> (8 * b)) & 0xFF);
        const std::string path = dir + "/damaged.wav";
        testsupport::WriteFile(path, bytes);
        Sound* s = nullptr;
        EXPECT_EQ(System_CreateSound(system, path.c_str(), kModeDefault, nullptr, &s), kErrFileBad);
        EXPECT_EQ(s, nullptr);
        // Releases the sound only if a create that should have failed returned one anyway.
        if (s) Sound_Release(s);
        Sound* stream = Stream(path);
        ASSERT_NE(stream, nullptr);
        Channel* c = Play(stream);
        // It plays up to the damage, half-way through, and ends there.
        std::vector<float> mix;
        // Six updates with 0.1 s renders is 0.6 s. This is past the damage at 0.5 s.
        for (int i = 0; i < 6; i++) {
            System_Update(system);
            std::vector<float> part = Render(0.1);
            mix.insert(mix.end(), part.begin(), part.end());
        }
        // The first 12000 frames (0.25 s) must carry the tone.
        EXPECT_GT(Peak(ChannelOf(mix, 0, 0, 12000)), 0.3);
        bool playing = true;
        EXPECT_EQ(Channel_IsPlaying(c, &playing), kErrInvalidHandle);
        Drop(stream);
        // Lets the reverb ring out before the check on a later sound.
        Render(1.5);
        // A later sound is heard, through the reverb.
        Play(click);
        mix = Render(0.5);
        // Every output sample must be finite, so no damaged value entered the reverb's state.
        EXPECT_TRUE(std::all_of(mix.begin(), mix.end(), [](float x) { return std::isfinite(x); }));
        EXPECT_GT(Peak(ChannelOf(mix, 0)), 0.2);
        Render(1.5);
    }
    EXPECT_EQ(DSP_Release(reverb), kOk);
}

// Create and update need Init first. Init rejects 0 or more than kMaxChannels channels and rejects
// a second Init. Output changes are refused once initialized. Close works once, and Release still
// succeeds after Close.
TEST(SoundSystem, CallsOutOfOrderAreRefused) {
    System* s = nullptr;
    ASSERT_EQ(System_Create(&s), kOk);
    Sound* snd = nullptr;
    EXPECT_EQ(System_CreateSound(s, "/x.wav", kModeDefault, nullptr, &snd), kErrUninitialized);
    EXPECT_EQ(System_Update(s), kErrUninitialized);
    EXPECT_EQ(System_Init(s, 0, 0, nullptr), kErrInvalidParam);
    EXPECT_EQ(System_Init(s, kMaxChannels + 1, 0, nullptr), kErrInvalidParam);
    ASSERT_EQ(System_SetOutput(s, kOutputOffline), kOk);
    ASSERT_EQ(System_Init(s, 8, 0, nullptr), kOk);
    EXPECT_EQ(System_Init(s, 8, 0, nullptr), kErrInitialized);
    EXPECT_EQ(System_SetOutput(s, kOutputNoSound), kErrInitialized);
    float out[4];
    // Two frames of stereo fill all four floats.
    EXPECT_EQ(System_RenderOffline(s, out, 2), kOk);
    EXPECT_EQ(System_Close(s), kOk);
    EXPECT_EQ(System_Close(s), kErrUninitialized);
    EXPECT_EQ(System_Release(s), kOk);
    EXPECT_STREQ(ErrorString(kErrInvalidHandle), "The channel has ended or the handle is invalid.");
    // A code the system does not know gets a generic text.
    EXPECT_STREQ(ErrorString(96), "Unknown error.");
}

// The system is released while a sound, a loading sound, a playing channel and an added DSP all
// still exist. Only the channel handle dies; the others must still release on their own.
TEST(SoundSystem, SoundsOutliveTheirSystem) {
    std::string dir = testsupport::MakeTempDir("outlive");
    std::string path = WriteTone(dir + "/t.wav", kWav16, 44100, 1, 0.5, 440.0);
    System* s = nullptr;
    ASSERT_EQ(System_Create(&s), kOk);
    ASSERT_EQ(System_SetOutput(s, kOutputOffline), kOk);
    ASSERT_EQ(System_Init(s, 8, 0, nullptr), kOk);
    Sound* snd = nullptr;
    Sound* loading = nullptr;
    ASSERT_EQ(System_CreateSound(s, path.c_str(), kModeDefault, nullptr, &snd), kOk);
    ASSERT_EQ(System_CreateSound(s, path.c_str(), kModeNonBlocking, nullptr, &loading), kOk);
    Channel* c = nullptr;
    ASSERT_EQ(System_PlaySound(s, kChannelFree, snd, false, &c), kOk);
    DSP* dsp = nullptr;
    ASSERT_EQ(System_CreateDSPByType(s, kDspCompressor, &dsp), kOk);
    ASSERT_EQ(System_AddDSP(s, dsp), kOk);
    ASSERT_EQ(System_Release(s), kOk);
    bool playing = true;
    EXPECT_EQ(Channel_IsPlaying(c, &playing), kErrInvalidHandle);
    EXPECT_EQ(DSP_Release(dsp), kOk);
    EXPECT_EQ(Sound_Release(snd), kOk);
    EXPECT_EQ(Sound_Release(loading), kOk);
}

// With no-sound output, nothing can be rendered offline. Time still moves from System_Update,
// using real elapsed time between updates.
TEST(SoundSystem, NullOutputKeepsTimeFromUpdates) {
    std::string dir = testsupport::MakeTempDir("nosound");
    std::string path = WriteTone(dir + "/t.wav", kWav16, 44100, 1, 0.05, 440.0);
    System* s = nullptr;
    ASSERT_EQ(System_Create(&s), kOk);
    ASSERT_EQ(System_SetOutput(s, kOutputNoSound), kOk);
    ASSERT_EQ(System_Init(s, 8, 0, nullptr), kOk);
    Sound* snd = nullptr;
    ASSERT_EQ(System_CreateSound(s, path.c_str(), kModeDefault, nullptr, &snd), kOk);
    Channel* c = nullptr;
    ASSERT_EQ(System_PlaySound(s, kChannelFree, snd, false, &c), kOk);
    float out[2];
    EXPECT_EQ(System_RenderOffline(s, out, 1), kErrUnsupported);
    // The 50 ms sound ends once the clock has moved on that far (bounded wait).
    bool playing = true;
    // Up to 2000 steps of at least 1 ms each bound the wait for the 50 ms sound.
    for (int i = 0; i < 2000 && Channel_IsPlaying(c, &playing) == kOk; i++) {
        SDL_Delay(1);
        System_Update(s);
    }
    EXPECT_EQ(Channel_IsPlaying(c, &playing), kErrInvalidHandle);
    EXPECT_EQ(Sound_Release(snd), kOk);
    EXPECT_EQ(System_Release(s), kOk);
}

// SDL output on its dummy driver: a device thread mixes by itself, with a reverb added, while this
// thread queries and changes the channel.
TEST(SoundSystem, SdlOutputPlaysOnTheDummyDriver) {
    std::string dir = testsupport::MakeTempDir("sdl");
    std::string path = WriteTone(dir + "/t.wav", kWav16, 44100, 1, 0.3, 440.0);
    System* s = nullptr;
    ASSERT_EQ(System_Create(&s), kOk);
    ASSERT_EQ(System_SetOutput(s, kOutputSdl), kOk);
    ASSERT_EQ(System_Init(s, 64, 0, nullptr), kOk);
    OutputType type = kOutputAuto;
    EXPECT_EQ(System_GetOutput(s, &type), kOk);
    EXPECT_EQ(type, kOutputSdl);
    Sound* snd = nullptr;
    ASSERT_EQ(System_CreateSound(s, path.c_str(), kModeDefault, nullptr, &snd), kOk);
    DSP* reverb = nullptr;
    ASSERT_EQ(System_CreateDSPByType(s, kDspSfxReverb, &reverb), kOk);
    ASSERT_EQ(System_AddDSP(s, reverb), kOk);
    Channel* c = nullptr;
    ASSERT_EQ(System_PlaySound(s, kChannelFree, snd, false, &c), kOk);
    // The device thread mixes on its own; wait (bounded) until the sound ends.
    bool playing = true;
    // The volume is set from this thread on each step while the device thread mixes. The loop is
    // bounded at 5000 steps of at least 1 ms each.
    for (int i = 0; i < 5000 && Channel_IsPlaying(c, &playing) == kOk; i++) {
        Channel_SetVolume(c, 0.5f);
        SDL_Delay(1);
    }
    EXPECT_EQ(Channel_IsPlaying(c, &playing), kErrInvalidHandle);
    ASSERT_EQ(System_PlaySound(s, kChannelFree, snd, false, &c), kOk);
    // The release must succeed even with the sound playing on a fresh channel.
    EXPECT_EQ(Sound_Release(snd), kOk);  // while the device plays it

    // A stream refilled from updates while the device reads it, and moved.
    std::string longer = WriteTone(dir + "/s.ogg", kOgg, 44100, 2, 2.0, 440.0);
    Sound* stream = nullptr;
    ASSERT_EQ(System_CreateStream(s, longer.c_str(), kModeLoopNormal, nullptr, &stream), kOk);
    ASSERT_EQ(System_PlaySound(s, kChannelFree, stream, false, &c), kOk);
    unsigned ms = 0;
    // Updates keep the stream refilled. The loop waits until it has played at least 200 ms, with a
    // bound of 300 steps.
    for (int i = 0; i < 300 && ms < 200; i++) {
        System_Update(s);
        Channel_GetPosition(c, &ms, kTimeUnitMs);
        SDL_Delay(2);
    }
    EXPECT_GE(ms, 200u);
    // After the seek to 1500 ms, the looping 2 s stream wraps rather than ends, so after 50 more
    // steps it is still playing.
    EXPECT_EQ(Channel_SetPosition(c, 1500, kTimeUnitMs), kOk);
    for (int i = 0; i < 50; i++) {
        System_Update(s);
        SDL_Delay(1);
    }
    EXPECT_EQ(Channel_IsPlaying(c, &playing), kOk);
    EXPECT_EQ(Sound_Release(stream), kOk);
    EXPECT_EQ(DSP_Release(reverb), kOk);
    // Closed explicitly before release, which must also succeed.
    EXPECT_EQ(System_Close(s), kOk);
    EXPECT_EQ(System_Release(s), kOk);
}

}  // namespace
