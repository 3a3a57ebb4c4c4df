// The shared sound layer over the offline output: the loading table, ducking,
// effects and persistent sounds, priorities, the reverb and the compressor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "../../platform/sound/SoundTestUtil.h"
#include "Sound.h"
#include "SoundLog.h"
#include "TestSupport.h"
#include "brisvel/file/FilePath.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/String.h"

using namespace soundtest;
namespace CS = Common::Sound;

namespace {

// Rate of the offline mix as the tests assume it: Render turns seconds into frames with it, and
// the frequency measurements and sample offsets use it too.
const int kRate = 48000;

// Each test routes the shared layer to the offline output and writes a two-second 440 Hz mono tone
// at amplitude 0.5 into a fresh temporary folder. TearDown shuts the layer down so that the next
// test starts with no system, and it restores the automatic output choice.
class SharedSound : public ::testing::Test {
protected:
    void SetUp() override {
        sound::SetDefaultOutput(sound::kOutputOffline);
        dir = testsupport::MakeTempDir("sound");
        tone = WriteTone(dir + "/tone.wav", kWav16, 44100, 1, 2.0, 440.0, 0.5);
    }
    void TearDown() override {
        CS::Shutdown();
        sound::SetDefaultOutput(sound::kOutputAuto);
    }

    std::vector<float> Render(double seconds) {
        // The output is interleaved stereo, two floats per frame, so 0.5 s is 24000 frames and
        // 48000 floats.
        std::vector<float> out(size_t(seconds * kRate) * 2);
        EXPECT_EQ(sound::System_RenderOffline(CS::GetSystem(), out.data(), int(out.size() / 2)), sound::kOk);
        return out;
    }

    // Frames of 1/60 s: an update, then the mix of that frame.
    std::vector<float> RunFrames(int frames) {
        std::vector<float> all;
        for (int i = 0; i < frames; i++) {
            // Each iteration does one update and then mixes 1/60 s, which is 800 frames at 48000.
            CS::Update();
            auto mix = Render(1.0 / 60.0);
            all.insert(all.end(), mix.begin(), mix.end());
        }
        return all;
    }

    // Reads the volume actually set on the master channel group, which can lag GetMasterVolume by
    // a frame; the value stays -1 if the read fails.
    float MasterGroupVolume() {
        sound::ChannelGroup* master = nullptr;
        sound::System_GetMasterChannelGroup(CS::GetSystem(), &master);
        float v = -1.0f;
        sound::ChannelGroup_GetVolume(master, &v);
        return v;
    }

    // Held for the fixture's lifetime; the checks search it through the static
    // LogCapture::Contains.
    LogCapture log;
    std::string dir;
    std::string tone;
};

TEST_F(SharedSound, IsLoadingFollowsTheLoadingTable) {
    {
        // No system: nothing loads and nothing is reported.
        CS::Effect orphan(tone.c_str(), CS::kPriorityNormal);
        EXPECT_FALSE(CS::IsLoading());
        orphan.Play(1.0f, 0.0f, 1.0f);
    }
    // This is the first system in the test, which is why the effect made above neither loaded nor
    // reported loading.
    CS::Init(false);
    EXPECT_TRUE(LogCapture::Contains("End Sound Init"));
    EXPECT_FALSE(CS::IsLoading());
    CS::Persistent streamed(tone.c_str(), true, true, CS::kPriorityHigh, false);
    EXPECT_FALSE(CS::IsLoading());  // streams open at once
    CS::Effect effect(tone.c_str(), CS::kPriorityNormal);
    // Unlike the streamed sound above, this effect and this persistent sound both enter the
    // loading table.
    CS::Persistent loaded(tone.c_str(), false, false, CS::kPriorityNormal, false);
    EXPECT_TRUE(CS::IsLoading());
    CS::Update();  // both finish; the table is seen empty only on the next frame
    EXPECT_TRUE(CS::IsLoading());
    CS::Update();
    EXPECT_FALSE(CS::IsLoading());
    EXPECT_FALSE(LogCapture::Contains("FMOD error!"));
}

TEST_F(SharedSound, ASoundReleasedWhileLoadingLeavesTheTable) {
    CS::Init(false);
    auto effect = std::make_unique<CS::Effect>(tone.c_str(), CS::kPriorityNormal);
    auto persistent = std::make_unique<CS::Persistent>(tone.c_str(), true, false, CS::kPriorityNormal, false);
    EXPECT_TRUE(CS::IsLoading());
    // Released before any Update, both sounds leave the table, so a single Update is enough to see
    // it empty.
    effect.reset();
    persistent.reset();
    CS::Update();
    EXPECT_FALSE(CS::IsLoading());
    // A load that fails is over too: it does not hold the loading screen.
    std::string flac = testsupport::ReadFile(WriteTone(dir + "/whole.flac", kFlac, 44100, 1, 10.0, 440.0));
    // Overwrites the last two thirds of a valid FLAC file with a byte pattern, so the load fails
    // partway through.
    for (size_t i = flac.size() / 3; i < flac.size(); i++) flac[i] = char((i * 131 + 7) & 0xFF);
    testsupport::WriteFile(dir + "/damaged.flac", flac);
    CS::Effect damaged((dir + "/damaged.flac").c_str(), CS::kPriorityNormal);
    EXPECT_TRUE(CS::IsLoading());
    CS::Update();
    // As with a load that succeeds, the table reads empty only after the second Update.
    CS::Update();
    EXPECT_FALSE(CS::IsLoading());
    EXPECT_TRUE(LogCapture::Contains("FMOD error! (19)"));
    damaged.Play(1.0f, 0.0f, 1.0f);  // logged, nothing plays

    // A full table stops the program; a released sound frees its slot first.
    for (int i = 0; i < CS::kMaxLoadingSounds + 8; i++) CS::Effect shortLived(tone.c_str(), CS::kPriorityLow);
}

TEST_F(SharedSound, DuckingTakesFourteenFramesEachWay) {
    CS::Init(true);
    CS::Effect effect(tone.c_str(), CS::kPriorityNormal);
    CS::Update();
    effect.Play(1.0f, 0.0f, 1.0f);
    // The duck ramp advances one step per Update, and the loop counts the frames in which the
    // master volume changed.
    CS::DuckVolume(true);
    float previous = CS::GetMasterVolume();
    int steps = 0;
    for (int frame = 0; frame < 30; frame++) {
        CS::Update();
        // The volume reaches the mix one frame later.
        EXPECT_EQ(MasterGroupVolume(), previous);
        if (CS::GetMasterVolume() != previous) steps++;
        previous = CS::GetMasterVolume();
    }
    // Fourteen changed frames out of thirty: after them the volume holds just below 0.3.
    EXPECT_EQ(steps, 14);
    EXPECT_LT(CS::GetMasterVolume(), 0.3f);
    EXPECT_GT(CS::GetMasterVolume(), 0.29f);
    CS::Update();
    // The 0.5-amplitude tone at full effect volume peaks at 0.5 times the ducked master volume,
    // about 0.15.
    EXPECT_NEAR(Peak(ChannelOf(Render(0.1), 0)), 0.5 * CS::GetMasterVolume(), 0.01);

    CS::DuckVolume(false);
    steps = 0;
    for (int frame = 0; frame < 30; frame++) {
        CS::Update();
        if (CS::GetMasterVolume() != previous) steps++;
        previous = CS::GetMasterVolume();
    }
    EXPECT_EQ(steps, 14);
    // The way back ends exactly at 1.0, and the group volume has caught up because the last change
    // happened frames before the loop ended.
    EXPECT_EQ(CS::GetMasterVolume(), 1.0f);
    EXPECT_EQ(MasterGroupVolume(), 1.0f);
}

TEST_F(SharedSound, EffectsPlayWithVolumePanAndPitch) {
    CS::Init(false);
    CS::Effect effect(tone.c_str(), CS::kPriorityNormal);
    CS::Update();
    // Volume 0.5 on the 0.5 tone peaks at 0.25. Pitch 2 turns 440 Hz into the 880 Hz heard on the
    // left (pan -1), and pitch 0.5 turns it into the 220 Hz heard on the right (pan 1).
    effect.Play(0.5f, -1.0f, 2.0f);
    effect.Play(0.5f, 1.0f, 0.5f);  // plays over the first
    auto mix = Render(0.5);
    EXPECT_NEAR(Peak(ChannelOf(mix, 0)), 0.25, 0.01);
    EXPECT_NEAR(MeasureHertz(ChannelOf(mix, 0), kRate), 880.0, 1.0);
    EXPECT_NEAR(MeasureHertz(ChannelOf(mix, 1), kRate), 220.0, 1.0);
    int playing = 0;
    sound::System_GetChannelsPlaying(CS::GetSystem(), &playing);
    // Each play holds its own channel.
    EXPECT_EQ(playing, 2);
    // Nothing plays on a controller speaker on this platform.
    effect.PlayOnController(0, 1.0f, 0.0f, 1.0f);
    sound::System_GetChannelsPlaying(CS::GetSystem(), &playing);
    EXPECT_EQ(playing, 2);
}

TEST_F(SharedSound, PersistentSoundsKeepTheirSettingsOnANewChannel) {
    CS::Init(false);
    CS::Persistent music(tone.c_str(), true, false, CS::kPriorityLow, false);
    CS::Update();
    EXPECT_TRUE(music.Valid());
    EXPECT_TRUE(music.IsPlaying());  // the channel is made, paused
    EXPECT_TRUE(music.IsPaused());
    // Set while paused: volume 0.5 on the 0.5 tone gives 0.25, pan 1 leaves the left channel
    // silent, and frequency 2 gives 880 Hz. check expects exactly this after each fresh Play.
    music.SetVolume(0.5f);
    music.SetPanning(1.0f);
    music.SetFrequency(2.0f);
    music.Play();
    auto check = [&](const char* when) {
        auto mix = Render(0.3);
        EXPECT_EQ(Peak(ChannelOf(mix, 0)), 0.0) << when;
        EXPECT_NEAR(Peak(ChannelOf(mix, 1)), 0.25, 0.01) << when;
        EXPECT_NEAR(MeasureHertz(ChannelOf(mix, 1), kRate), 880.0, 1.5) << when;
    };
    check("first play");
    // Stop ends the channel, so the next Play makes a new one, and that channel must still carry
    // the kept settings.
    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
    music.SetVolume(0.5f);  // on an ended channel: kept, not logged
    music.Play();
    check("after stop");

    // Taken over by more important sounds: every one of the 1024 channels.
    CS::Effect alarm(tone.c_str(), CS::kPriorityHigh);
    CS::Update();
    // These high-priority plays are silent at volume 0 and take the low-priority music's channel
    // as well.
    for (int i = 0; i < CS::kSystemChannels; i++) alarm.Play(0.0f, 0.0f, 1.0f);
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_FALSE(LogCapture::Contains("FMOD error!"));
    music.Play();  // nothing less important left to take
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_TRUE(LogCapture::Contains("FMOD error! (10)"));
}

TEST_F(SharedSound, PauseRewindAndStop) {
    CS::Init(false);
    CS::Persistent music(tone.c_str(), false, true, CS::kPriorityNormal, false);
    music.Play();
    // Thirty frames reach half a second into the two-second tone.
    RunFrames(30);
    music.Pause();
    EXPECT_TRUE(music.IsPaused());
    // While paused, five frames mix silence.
    EXPECT_EQ(Peak(RunFrames(5)), 0.0);
    music.Rewind();
    music.Play();
    // After Rewind and Play, the tone is audible again near its 0.5 amplitude.
    EXPECT_GT(Peak(RunFrames(5)), 0.4);
    RunFrames(2 * 60);  // to the end of the two seconds
    EXPECT_FALSE(music.IsPlaying());
    music.Rewind();  // nothing to rewind
    music.Play();    // starts over
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_FALSE(LogCapture::Contains("FMOD error!"));
}

// The play log sees each start of a sound on a channel, by file name: every play of an
// effect, every Play of a persistent sound, but not a channel only made ready, nor a
// play that found no channel, nor a sound that never loaded.
TEST_F(SharedSound, ThePlayLogSeesEachSoundThatStarts) {
    CS::Init(false);
    const std::string beep = WriteTone(dir + "/beep.wav", kWav16, 44100, 1, 0.2, 880.0);
    CS::Effect effect(tone.c_str(), CS::kPriorityNormal);
    CS::Persistent music(beep.c_str(), true, false, CS::kPriorityLow, false);
    // This file does not exist, so its Play later must add nothing to the log.
    CS::Effect broken((dir + "/missing.wav").c_str(), CS::kPriorityNormal);
    CS::Update();
    testsupport::SoundLog played;
    EXPECT_TRUE(music.IsPlaying());  // the channel made ready, paused: not a start
    effect.Play(1.0f, 0.0f, 1.0f);
    effect.Play(0.5f, 0.0f, 1.0f);
    broken.Play(1.0f, 0.0f, 1.0f);
    music.Play();
    // Two effect plays and one music Play are logged; the broken effect adds nothing.
    EXPECT_EQ(played.Played(), (std::vector<std::string>{"tone.wav", "tone.wav", "beep.wav"}));
    music.Stop();
    music.Play();  // anew on a fresh channel
    EXPECT_EQ(played.Count("beep.wav"), 2);
    // Every channel taken by more important sounds: the music finds none and is not
    // logged.
    CS::Effect alarm(tone.c_str(), CS::kPriorityHigh);
    CS::Update();
    for (int i = 0; i < CS::kSystemChannels; i++) alarm.Play(0.0f, 0.0f, 1.0f);
    played.Clear();
    music.Play();
    EXPECT_TRUE(played.Played().empty());
    EXPECT_EQ(played.Count({"beep.wav", "tone.wav"}), 0);
}

TEST_F(SharedSound, AnInvalidPriorityStopsTheProgram) {
    CS::Init(false);
    // Priority(3) is none of the three named priorities. Construction and Update accept it, and
    // the panic comes only at Play.
    CS::Effect effect(tone.c_str(), CS::Priority(3));
    CS::Update();
    std::string message;
    EXPECT_TRUE(testsupport::CatchPanic([&] { effect.Play(1.0f, 0.0f, 1.0f); }, &message));
    EXPECT_EQ(message, "Invalid priority 3");
    // A less important priority maps to a larger channel value: 196 for low, 128 for normal, 64
    // for high.
    EXPECT_EQ(CS::GetChannelPriority(CS::kPriorityLow), 196);
    EXPECT_EQ(CS::GetChannelPriority(CS::kPriorityNormal), 128);
    EXPECT_EQ(CS::GetChannelPriority(CS::kPriorityHigh), 64);
}

TEST_F(SharedSound, UnsupportedFilesMayBeTolerated) {
    CS::Init(false);
    std::string text = dir + "/notes.ogg";
    testsupport::WriteFile(text, "not a sound");
    // The last argument true tolerates an unsupported file: the sound is invalid but nothing is
    // logged.
    CS::Persistent optional(text.c_str(), true, true, CS::kPriorityNormal, true);
    EXPECT_FALSE(optional.Valid());
    EXPECT_FALSE(LogCapture::Contains("FMOD error!"));
    // Calls on an invalid sound do nothing, and it reports neither playing nor paused.
    optional.Play();
    optional.SetVolume(1.0f);
    EXPECT_FALSE(optional.IsPlaying());
    EXPECT_FALSE(optional.IsPaused());
    CS::Persistent required(text.c_str(), true, false, CS::kPriorityNormal, false);
    EXPECT_FALSE(required.Valid());
    EXPECT_TRUE(LogCapture::Contains("FMOD error! (25)"));
    // Toleration covers only an unsupported file: a missing file is still logged even with the
    // last argument true.
    CS::Persistent missing((dir + "/missing.ogg").c_str(), true, true, CS::kPriorityNormal, true);
    EXPECT_FALSE(missing.Valid());
    EXPECT_TRUE(LogCapture::Contains("FMOD error! (23)"));
    EXPECT_FALSE(CS::IsLoading());
}

TEST_F(SharedSound, BareNamesAreFoundInTheSoundFolder) {
    char cwd[1024];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // Bare names resolve against data/Sound under the working directory, so the test moves into
    // the temporary folder first.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    std::filesystem::create_directories(dir + "/data/Sound/menu");
    WriteTone(dir + "/data/Sound/menu/bare.wav", kWav16, 44100, 1, 0.2, 440.0);
    char path[256];
    CS::_GetFullSoundPath("menu/bare.wav", path, sizeof(path));
    EXPECT_EQ(std::string(path), dir + "/data/Sound/menu/bare.wav");
    CS::Init(false);
    {
        CS::Effect bare("menu/bare.wav", CS::kPriorityNormal);
        EXPECT_TRUE(CS::IsLoading());
        EXPECT_FALSE(LogCapture::Contains("FMOD error!"));
        std::string longName(300, 'x');
        // A 300-character name makes construction panic.
        EXPECT_TRUE(testsupport::CatchPanic([&] { CS::Effect tooLong(longName.c_str(), CS::kPriorityNormal); }));
    }
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(SharedSoundPaths, BareNamesFollowTheResourceBaseDirectory) {
    std::string data = testsupport::DataDir();
    // Skips unless a generated data folder exists, recognised by its package.toc.
    if (testsupport::ReadFile(data + "/package.toc").empty()) GTEST_SKIP() << "no generated data folder at " << data;
    char cwd[1024];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // If the base directory were cwd/data, the two path checks below could not tell the resource
    // path from the fallback.
    ASSERT_NE(std::string(cwd) + "/data", data) << "the test needs a base directory apart from the fallback";
    brisvel::Kernel_Begin(brisvel::KernelConfig());
    brisvel::ResourceConfig config;
    brisvel::String_MustCopy(config.baseDirectory, data.c_str(), int(sizeof(config.baseDirectory)));
    brisvel::Resource_Begin(config);
    std::string base = brisvel::Resource_GetBaseDirectory();
    EXPECT_TRUE(brisvel::FilePath_AreEqual(base.c_str(), data.c_str())) << base;
    char path[256];
    CS::_GetFullSoundPath("menu/bare.wav", path, sizeof(path));
    // While the resource system runs, bare names go under its base directory plus /Sound.
    EXPECT_EQ(std::string(path), base + "/Sound/menu/bare.wav");
    brisvel::Resource_End();
    // Without the resource system the data folder under the working directory.
    CS::_GetFullSoundPath("menu/bare.wav", path, sizeof(path));
    EXPECT_EQ(std::string(path), std::string(cwd) + "/data/Sound/menu/bare.wav");
    brisvel::Kernel_End();
}

TEST_F(SharedSound, ReverbKeepsItsFirstValuesUntilSwitchedOff) {
    CS::Init(false);
    std::string click = WriteTone(dir + "/click.wav", kWav16, 48000, 1, 1.0, 1000.0, 0.5, 0.01);
    CS::Effect effect(click.c_str(), CS::kPriorityNormal);
    CS::Update();
    // Plays the click, renders 0.8 s, and returns the RMS of the left channel after its first 0.3
    // s. The extra three seconds let any tail die out before the next call.
    auto tail = [&]() {
        effect.Play(1.0f, 0.0f, 1.0f);
        auto mix = Render(0.8);
        Render(3.0);
        return Rms(ChannelOf(mix, 0, size_t(0.3 * kRate)));
    };
    // Without reverb the click is over by 0.3 s, so nothing remains to measure.
    EXPECT_EQ(tail(), 0.0);
    CS::SetReverb(true, -12.0f, 0.2f);
    double shortTail = tail();
    EXPECT_GT(shortTail, 0.0);
    CS::SetReverb(true, -12.0f, 3.0f);  // already on: unchanged
    EXPECT_NEAR(tail(), shortTail, shortTail * 0.05);
    CS::SetReverb(false, -12.0f, 0.2f);
    EXPECT_EQ(tail(), 0.0);
    // Switching off and on again lets the 3.0 setting take effect, giving a tail more than ten
    // times the 0.2 one.
    CS::SetReverb(true, -12.0f, 3.0f);
    EXPECT_GT(tail(), shortTail * 10.0);
    EXPECT_FALSE(LogCapture::Contains("FMOD error!"));
}

TEST_F(SharedSound, CompressorSquashesLoudSounds) {
    CS::Init(false);
    // A full-scale float tone, so the uncompressed peak is 1.0.
    std::string loud = WriteTone(dir + "/loud.wav", kWavFloat, 48000, 1, 1.0, 500.0, 1.0);
    CS::Effect effect(loud.c_str(), CS::kPriorityNormal);
    CS::Update();
    effect.Play(1.0f, 0.0f, 1.0f);
    EXPECT_NEAR(Peak(ChannelOf(Render(0.5), 0)), 1.0, 0.01);
    CS::SetCompressor(true, -10.0f, 5.0f);
    effect.Play(1.0f, 0.0f, 1.0f);
    // Skipping the first 0.2 s, the compressed peak settles near -5 dB, that is 10^(-5/20) ≈
    // 0.562.
    EXPECT_NEAR(Peak(ChannelOf(Render(0.5), 0, size_t(0.2 * kRate))), std::pow(10.0, -5.0 / 20.0), 0.03);
    CS::SetCompressor(false, -10.0f, 5.0f);
    EXPECT_FALSE(LogCapture::Contains("FMOD error!"));
}

TEST_F(SharedSound, SoundsMayOutliveTheSystem) {
    CS::Init(false);
    CS::Init(true);  // a second start replaces the first system
    auto effect = std::make_unique<CS::Effect>(tone.c_str(), CS::kPriorityNormal);
    auto music = std::make_unique<CS::Persistent>(tone.c_str(), true, true, CS::kPriorityNormal, false);
    CS::Update();
    music->Play();
    effect->Play(1.0f, 0.0f, 1.0f);
    CS::SetReverb(true, -12.0f, 0.2f);
    // With the sounds still alive, every call after Shutdown (plays, Update, SetReverb) must be
    // harmless.
    CS::Shutdown();
    EXPECT_TRUE(LogCapture::Contains("End Sound Shutdown"));
    EXPECT_FALSE(CS::IsLoading());
    effect->Play(1.0f, 0.0f, 1.0f);
    music->Play();
    EXPECT_FALSE(music->IsPlaying());
    CS::Update();
    CS::SetReverb(true, -12.0f, 0.2f);
    // The sounds are destroyed only after their system is gone.
    effect.reset();
    music.reset();
}

}  // namespace
