// Test helpers for the sound tests: tone files written with libsndfile, mixes
// measured by zero crossings and levels, and a recorder of log lines.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "brisvel/kernel/Log.h"

namespace soundtest {

// Writes seconds of a sine (or of silence after `burstSeconds` when that is
// above 0) into a file of the given libsndfile format; returns the path.
inline std::string WriteTone(const std::string& path, int format, int rate, int channels, double seconds,
                             double hertz, double amplitude = 0.5, double burstSeconds = 0.0) {
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return std::string();
    int64_t frames = int64_t(seconds * rate);
    std::vector<float> buf(size_t(frames) * size_t(channels));
    for (int64_t i = 0; i < frames; i++) {
        double t = double(i) / rate;
        double v = amplitude * std::sin(2.0 * M_PI * hertz * t);
        if (burstSeconds > 0.0 && t >= burstSeconds) v = 0.0;
        for (int c = 0; c < channels; c++) buf[size_t(i) * channels + c] = float(c == 0 ? v : v * 0.5);
    }
    sf_writef_float(f, buf.data(), frames);
    sf_close(f);
    return path;
}

const int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
const int kWavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
const int kOgg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
const int kMp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
const int kFlac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;

// One channel (0 left, 1 right) of interleaved stereo frames [from, to).
inline std::vector<float> ChannelOf(const std::vector<float>& mix, int channel, size_t from = 0,
                                    size_t to = size_t(-1)) {
    std::vector<float> out;
    size_t frames = mix.size() / 2;
    if (to > frames) to = frames;
    for (size_t i = from; i < to; i++) out.push_back(mix[2 * i + size_t(channel)]);
    return out;
}

// The frequency of a tone from its rising zero crossings.
inline double MeasureHertz(const std::vector<float>& samples, int rate) {
    int first = -1, last = -1, count = 0;
    for (size_t i = 1; i < samples.size(); i++) {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
            // Interpolated crossing position.
            if (first < 0) first = int(i);
            last = int(i);
            count++;
        }
    }
    if (count < 2) return 0.0;
    return double(count - 1) * rate / double(last - first);
}

inline double Peak(const std::vector<float>& samples) {
    double p = 0.0;
    for (float s : samples) p = std::fmax(p, std::fabs(double(s)));
    return p;
}

inline double Rms(const std::vector<float>& samples) {
    if (samples.empty()) return 0.0;
    double sum = 0.0;
    for (float s : samples) sum += double(s) * s;
    return std::sqrt(sum / double(samples.size()));
}

using testsupport::LogCapture;

}  // namespace soundtest
