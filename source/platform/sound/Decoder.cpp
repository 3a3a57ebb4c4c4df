// Reading sound files with libsndfile: every format it knows (WAV, Ogg Vorbis,
// MP3, FLAC, ...), delivered as mono or stereo float frames.
#include <sndfile.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>

#include "platform/sound/SoundInternal.h"

namespace sound {

namespace {

enum { kMaxFileChannels = 64, kFoldFrames = 1024 };
const int kMinRate = 1000;
const int kMaxRate = 768000;

SNDFILE* File(void* p) { return static_cast<SNDFILE*>(p); }

// Float files hold their samples as they are, so damage to one can leave a
// value no recording has: not a number, infinite, or far beyond full scale.
// Mixed, it would stay in the effects' echoes and drown every later sound; data
// holding one is damaged.
const float kMaxSampleMagnitude = 1000.0f;  // 60 dB above full scale

bool AreSamplesSound(const float* samples, int64_t count) {
    for (int64_t i = 0; i < count; i++)
        if (!(std::fabs(samples[i]) <= kMaxSampleMagnitude)) return false;  // NaN fails too
    return true;
}

}  // namespace

Result Decoder::Open(const char* path, Decoder** out) {
    *out = nullptr;
    if (!path || !path[0]) return kErrInvalidParam;
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return kErrFileNotFound;

    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    SNDFILE* f = sf_open(path, SFM_READ, &info);
    if (!f) return kErrFormat;
    if (info.channels < 1 || info.channels > kMaxFileChannels || info.samplerate < kMinRate ||
        info.samplerate > kMaxRate || info.frames < 0) {
        sf_close(f);
        return kErrFormat;
    }
    // Integer files are scaled to [-1, 1]; float files are taken as they are.
    Decoder* d = new Decoder();
    d->file = f;
    d->fileChannels = info.channels;
    d->outChannels = info.channels == 1 ? 1 : 2;
    d->rate = info.samplerate;
    // A damaged file may report the largest count: the length is unknown then.
    d->fileFrames = info.frames == SF_COUNT_MAX ? 0 : info.frames;
    if (info.channels > 2) d->scratch = new float[size_t(kFoldFrames) * size_t(info.channels)];
    *out = d;
    return kOk;
}

Decoder::~Decoder() {
    if (file) sf_close(File(file));
    delete[] scratch;
}

int64_t Decoder::read(float* out, int64_t count) {
    if (count <= 0) return 0;
    if (fileChannels <= 2) {
        sf_count_t n = sf_readf_float(File(file), out, count);
        // Damaged data (a decoder that lost sync): the read fails.
        if (n < count && sf_error(File(file)) != SF_ERR_NO_ERROR) return -1;
        if (n > 0 && !AreSamplesSound(out, n * outChannels)) return -1;
        return n;
    }
    // Fold more channels into two: even channels to the left, odd to the right.
    int64_t done = 0;
    while (done < count) {
        int64_t want = count - done < int64_t(kFoldFrames) ? count - done : int64_t(kFoldFrames);
        sf_count_t n = sf_readf_float(File(file), scratch, want);
        if (n < want && sf_error(File(file)) != SF_ERR_NO_ERROR) return -1;
        if (n <= 0) break;
        if (!AreSamplesSound(scratch, n * fileChannels)) return -1;
        int leftCount = (fileChannels + 1) / 2;
        int rightCount = fileChannels / 2;
        for (sf_count_t i = 0; i < n; i++) {
            const float* in = scratch + i * fileChannels;
            float l = 0.0f, r = 0.0f;
            for (int c = 0; c < fileChannels; c++) {
                if (c & 1)
                    r += in[c];
                else
                    l += in[c];
            }
            out[(done + i) * 2] = l / float(leftCount);
            out[(done + i) * 2 + 1] = r / float(rightCount);
        }
        done += n;
        if (n < want) break;
    }
    return done;
}

bool Decoder::seek(int64_t frame) {
    return sf_seek(File(file), frame, SEEK_SET) >= 0;
}

}  // namespace sound
