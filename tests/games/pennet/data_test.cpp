// Pennet's generated sound data: the music is long enough for a round and keeps
// a steady beat of its own tempo, and every announcer clip is a short phrase of
// its own.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../../support/TestSupport.h"

namespace pennettest {

namespace {

struct Decoded {
    std::vector<float> samples;  // the first channel
    int rate = 0;
};

Decoded Decode(const std::string& path) {
    Decoded d;
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return d;
    std::vector<float> all(static_cast<size_t>(info.frames) * info.channels);
    const sf_count_t got = sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    d.rate = info.samplerate;
    for (sf_count_t i = 0; i < got; ++i) d.samples.push_back(all[static_cast<size_t>(i * info.channels)]);
    return d;
}

// The tempo in beats a minute at which the loudness repeats most strongly,
// looked for between 80 and 150; 0 without a clear beat (the best repetition
// no stronger than twice the average). Loudness is the energy of 20 ms, longer
// than a low note's cycle, in steps of 4 ms.
double Tempo(const Decoded& d) {
    const size_t hop = static_cast<size_t>(d.rate / 250), window = 5 * hop;
    std::vector<double> energy;
    double mean = 0;
    for (size_t at = 0; at + window <= d.samples.size(); at += hop) {
        double e = 0;
        for (size_t i = at; i < at + window; ++i) e += double(d.samples[i]) * d.samples[i];
        energy.push_back(e);
        mean += e;
    }
    if (energy.empty()) return 0;
    mean /= double(energy.size());
    for (double& e : energy) e -= mean;
    const double hopSeconds = double(hop) / d.rate;
    const size_t shortest = size_t(60.0 / 150.0 / hopSeconds), longest = size_t(60.0 / 80.0 / hopSeconds);
    std::vector<double> r(longest + 2, 0.0);
    for (size_t lag = shortest - 1; lag <= longest + 1; ++lag)
        for (size_t i = lag; i < energy.size(); ++i) r[lag] += energy[i] * energy[i - lag];
    double sum = 0;
    size_t best = shortest;
    for (size_t lag = shortest; lag <= longest; ++lag) {
        sum += std::fabs(r[lag]);
        if (r[lag] > r[best]) best = lag;
    }
    if (r[best] < 2 * sum / double(longest - shortest + 1)) return 0;
    // The peak between whole steps, from the parabola through its neighbours.
    const double a = r[best - 1], b = r[best], c = r[best + 1];
    const double shift = a - 2 * b + c != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
    return 60.0 / ((double(best) + shift) * hopSeconds);
}

}  // namespace

TEST(PennetData, EveryTrackLastsARoundWithASteadyBeatOfItsOwn) {
    const std::string data = testsupport::DataDir();
    if (!std::filesystem::exists(data + "/package.toc")) GTEST_SKIP() << "no generated data at " << data;
    const char* tracks[] = {"pennet/music/kestrane-1-i.mp3",   "pennet/music/kestrane-2-i.mp3",
                            "pennet/music/kestrane-2-iii.mp3", "pennet/music/kestrane-3-i.mp3",
                            "pennet/music/kestrane-3-iii.mp3", "pennet/music/kestrane-5-i.mp3",
                            "pennet/music/kestrane-5-iii.mp3", "pennet/music/kestrane-6-i.mp3",
                            "pennet/music/kestrane-6-iii.mp3", "pennet/music/omblin.mp3",
                            "pennet/music/grevane.ogg"};
    std::vector<double> tempos;
    for (const char* t : tracks) {
        SCOPED_TRACE(t);
        const Decoded d = Decode(data + "/Sound/" + t);
        ASSERT_GT(d.rate, 0);
        const double seconds = double(d.samples.size()) / d.rate;
        EXPECT_GE(seconds, 45.0);
        EXPECT_LE(seconds, 60.0);
        const double bpm = Tempo(d);
        EXPECT_GE(bpm, 88.5);  // 90 to 132, and the estimate's own error
        EXPECT_LE(bpm, 133.5);
        for (double other : tempos) EXPECT_GT(std::fabs(bpm - other), 1.0) << "tempo " << bpm << " twice";
        tempos.push_back(bpm);
    }
}

TEST(PennetData, EveryAnnouncerClipIsAShortPhraseOfItsOwn) {
    const std::string data = testsupport::DataDir();
    if (!std::filesystem::exists(data + "/package.toc")) GTEST_SKIP() << "no generated data at " << data;
    const std::string root = data + "/Sound/pennet/announcer";
    std::set<std::vector<float>> phrases;
    int clips = 0;
    for (const auto& voice : std::filesystem::directory_iterator(root))
        for (const auto& clip : std::filesystem::directory_iterator(voice.path())) {
            SCOPED_TRACE(clip.path().string());
            const Decoded d = Decode(clip.path().string());
            ASSERT_GT(d.rate, 0);
            EXPECT_GT(d.samples.size(), 0u);
            EXPECT_LE(double(d.samples.size()) / d.rate, 0.8);
            EXPECT_TRUE(phrases.insert(d.samples).second) << "the same phrase twice";
            ++clips;
        }
    EXPECT_GE(clips, 9 * 30);
}

}  // namespace pennettest
