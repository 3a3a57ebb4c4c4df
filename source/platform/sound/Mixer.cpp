// The mixer: renders the playing channels into stereo blocks, with linear
// interpolation for frequency changes, per-block gain ramps, virtual voices and
// the effect units on the whole output. Everything here runs under the audio
// lock and never allocates.
#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/sound/SoundInternal.h"

namespace sound {

void System::lock() {
    if (output) output->lock();
}

void System::unlock() {
    if (output) output->unlock();
}

float System::audibilityOf(const Voice& v) const {
    float g = v.volume;
    if (v.group) g *= v.group->volume;
    if (v.group != master && master) g *= master->volume;
    return g;
}

void System::endVoice(int index, bool stolen) {
    Voice& v = voices[index];
    if (!v.active) return;
    if (stolen) v.stolenGeneration = v.generation;
    if (v.sound && v.sound->stream && v.sound->stream->voiceIndex == index) v.sound->stream->voiceIndex = -1;
    v.active = false;
    v.sound = nullptr;
    v.group = nullptr;
    v.isVirtual = false;
}

void System::render(float* out, int frames) {
    int done = 0;
    while (done < frames) {
        int n = frames - done < kBlockFrames ? frames - done : int(kBlockFrames);
        renderBlock(out + 2 * done, n);
        done += n;
    }
}

namespace {

// The stereo gains of a channel: volume times the group gains, then a balance
// pan that keeps the centre at full level.
void TargetGains(const System& s, const Voice& v, float* left, float* right) {
    float g = s.audibilityOf(v);
    float pan = v.pan;
    *left = g * std::min(1.0f, 1.0f - pan);
    *right = g * std::min(1.0f, 1.0f + pan);
}

// Mixes n frames of a sample sound in which every frame read and the one after
// it lie inside the sound. The position is 32.32 fixed point here. The gains
// ramp linearly: frame i of the run gets the start gain plus (i + 1) steps,
// computed from the frame's number (no running sum, so no chain from one frame
// to the next). Frames go four (mono) or two (stereo) at a time through SSE:
// only the reads of the source stay one by one.
template <int kChannels>
void MixRun(const float* d, float* out, int n, uint64_t& p, uint64_t step, float& gl, float& gr, float dl,
            float dr) {
    const float toFraction = 1.0f / 4294967296.0f;
    const float gl0 = gl, gr0 = gr;
    int i = 0;
#if defined(__SSE2__)
    if (kChannels == 1) {
        const __m128 startL = _mm_set1_ps(gl0), startR = _mm_set1_ps(gr0);
        const __m128 stepL = _mm_set1_ps(dl), stepR = _mm_set1_ps(dr);
        __m128 number = _mm_set_ps(4.0f, 3.0f, 2.0f, 1.0f);
        const __m128 four = _mm_set1_ps(4.0f);
        const __m128 scale = _mm_set1_ps(toFraction);
        for (; i + 4 <= n; i += 4) {
            // Built in registers: a vector loaded from four scalar stores would
            // wait for the stores to retire.
            const uint64_t p1 = p + step, p2 = p1 + step, p3 = p2 + step;
            const float* s0 = d + (p >> 32);
            const float* s1 = d + (p1 >> 32);
            const float* s2 = d + (p2 >> 32);
            const float* s3 = d + (p3 >> 32);
            const __m128 va = _mm_set_ps(s3[0], s2[0], s1[0], s0[0]);
            const __m128 vb = _mm_set_ps(s3[1], s2[1], s1[1], s0[1]);
            const __m128 fraction = _mm_set_ps(float(uint32_t(p3)), float(uint32_t(p2)), float(uint32_t(p1)),
                                               float(uint32_t(p)));
            p = p3 + step;
            const __m128 x = _mm_add_ps(va, _mm_mul_ps(_mm_sub_ps(vb, va), _mm_mul_ps(fraction, scale)));
            const __m128 left = _mm_mul_ps(x, _mm_add_ps(startL, _mm_mul_ps(stepL, number)));
            const __m128 right = _mm_mul_ps(x, _mm_add_ps(startR, _mm_mul_ps(stepR, number)));
            number = _mm_add_ps(number, four);
            float* o = out + 2 * i;
            _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_unpacklo_ps(left, right)));
            _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), _mm_unpackhi_ps(left, right)));
        }
    } else {
        const __m128 start = _mm_set_ps(gr0, gl0, gr0, gl0);
        const __m128 slope = _mm_set_ps(dr, dl, dr, dl);
        __m128 number = _mm_set_ps(2.0f, 2.0f, 1.0f, 1.0f);
        const __m128 two = _mm_set1_ps(2.0f);
        for (; i + 2 <= n; i += 2) {
            const uint64_t i0 = p >> 32;
            const float f0 = float(uint32_t(p)) * toFraction;
            p += step;
            const uint64_t i1 = p >> 32;
            const float f1 = float(uint32_t(p)) * toFraction;
            p += step;
            // Each load holds a frame and the one after it: L R L' R'.
            const __m128 v0 = _mm_loadu_ps(d + 2 * i0);
            const __m128 v1 = _mm_loadu_ps(d + 2 * i1);
            const __m128 lo = _mm_movelh_ps(v0, v1);
            const __m128 hi = _mm_movehl_ps(v1, v0);
            const __m128 x = _mm_add_ps(lo, _mm_mul_ps(_mm_sub_ps(hi, lo), _mm_set_ps(f1, f1, f0, f0)));
            const __m128 g = _mm_add_ps(start, _mm_mul_ps(slope, number));
            number = _mm_add_ps(number, two);
            float* o = out + 2 * i;
            _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_mul_ps(x, g)));
        }
    }
#endif
    for (; i < n; i++) {
        const uint64_t idx = p >> 32;
        const float frac = float(uint32_t(p)) * toFraction;
        const float l = gl0 + dl * float(i + 1);
        const float r = gr0 + dr * float(i + 1);
        if (kChannels == 1) {
            const float a = d[idx];
            const float x = a + (d[idx + 1] - a) * frac;
            out[2 * i] += x * l;
            out[2 * i + 1] += x * r;
        } else {
            const float* f = d + 2 * idx;
            out[2 * i] += (f[0] + (f[2] - f[0]) * frac) * l;
            out[2 * i + 1] += (f[1] + (f[3] - f[1]) * frac) * r;
        }
        p += step;
    }
    gl = gl0 + dl * float(n);
    gr = gr0 + dr * float(n);
}

// Mixes a sample sound; returns false when the sound ended in this block.
bool MixSample(Voice& v, float* mix, int frames, double step, float gl0, float gr0, float gl1, float gr1,
               bool audible) {
    const Sound* s = v.sound;
    const float* d = s->data;
    const int64_t len = s->dataFrames;
    const bool loop = s->loop();
    double pos = v.position;
    if (len <= 0) return false;
    const float inv = 1.0f / float(frames);
    const float dl = (gl1 - gl0) * inv;
    const float dr = (gr1 - gr0) * inv;
    if (!audible) {
        pos += step * frames;
        if (pos >= double(len)) {
            if (!loop) return false;
            pos = std::fmod(pos, double(len));
        }
        v.position = pos;
        return true;
    }
    const double kOne = 4294967296.0;
    const uint64_t stepFixed = uint64_t(step * kOne + 0.5);
    const uint64_t limit = uint64_t(len - 1) << 32;  // below it, the next frame is inside too
    float gl = gl0, gr = gr0;
    int i = 0;
    while (i < frames) {
        int64_t idx = int64_t(pos);
        if (idx >= len) {
            if (!loop) {
                v.position = pos;
                return false;
            }
            pos = std::fmod(pos, double(len));
            idx = int64_t(pos);
        }
        uint64_t p = uint64_t(pos * kOne);
        if (p < limit) {
            // A run of frames that needs no checks.
            int run = frames - i;
            if (stepFixed > 0) {
                uint64_t steps = (limit - p + stepFixed - 1) / stepFixed;
                if (steps < uint64_t(run)) run = int(steps);
            }
            if (s->channels == 1)
                MixRun<1>(d, mix + 2 * i, run, p, stepFixed, gl, gr, dl, dr);
            else
                MixRun<2>(d, mix + 2 * i, run, p, stepFixed, gl, gr, dl, dr);
            pos = double(p) / kOne;
            i += run;
            continue;
        }
        // The last frame of the sound: the next one is the first (looping) or
        // the same.
        float frac = float(pos - double(idx));
        int64_t nxt = idx + 1 < len ? idx + 1 : (loop ? 0 : idx);
        gl += dl;
        gr += dr;
        if (s->channels == 1) {
            float a = d[idx];
            float x = a + (d[nxt] - a) * frac;
            mix[2 * i] += x * gl;
            mix[2 * i + 1] += x * gr;
        } else {
            float a = d[2 * idx], b = d[2 * idx + 1];
            mix[2 * i] += (a + (d[2 * nxt] - a) * frac) * gl;
            mix[2 * i + 1] += (b + (d[2 * nxt + 1] - b) * frac) * gr;
        }
        pos += step;
        i++;
    }
    if (pos >= double(len)) {
        if (!loop) {
            v.position = pos;
            return false;
        }
        pos = std::fmod(pos, double(len));
    }
    v.position = pos;
    return true;
}

// Mixes a stream from its ring; returns false when the stream ended. A channel
// that catches up with the decoder waits (silence) until System_Update refills.
bool MixStream(Voice& v, float* mix, int frames, double step, float gl0, float gr0, float gl1, float gr1,
               bool audible) {
    StreamBuffer* sb = v.sound->stream;
    const int ch = v.sound->channels;
    const float* ring = sb->ring;
    const int64_t cap = sb->capacity;
    double pos = v.position;
    const float inv = 1.0f / float(frames);
    const float dl = (gl1 - gl0) * inv;
    const float dr = (gr1 - gr0) * inv;
    sb->starving = false;
    for (int i = 0; i < frames; i++) {
        int64_t idx = int64_t(pos);
        if (idx >= sb->writeFrame) {
            if (sb->eof) {
                v.position = pos;
                sb->readFrame = sb->writeFrame;
                return false;
            }
            sb->starving = true;
            break;
        }
        int64_t nxt = idx + 1;
        if (nxt >= sb->writeFrame) {
            if (!sb->eof) {
                sb->starving = true;
                break;
            }
            nxt = idx;
        }
        if (audible) {
            float frac = float(pos - double(idx));
            float gl = gl0 + dl * float(i + 1);
            float gr = gr0 + dr * float(i + 1);
            const float* a = ring + (idx % cap) * ch;
            const float* b = ring + (nxt % cap) * ch;
            if (ch == 1) {
                float x = a[0] + (b[0] - a[0]) * frac;
                mix[2 * i] += x * gl;
                mix[2 * i + 1] += x * gr;
            } else {
                mix[2 * i] += (a[0] + (b[0] - a[0]) * frac) * gl;
                mix[2 * i + 1] += (a[1] + (b[1] - a[1]) * frac) * gr;
            }
        }
        pos += step;
    }
    v.position = pos;
    int64_t keep = int64_t(pos);
    if (keep > sb->writeFrame) keep = sb->writeFrame;
    if (keep > sb->readFrame) sb->readFrame = keep;
    return true;
}

}  // namespace

void System::renderBlock(float* out, int frames) {
    std::memset(mix, 0, sizeof(float) * 2 * size_t(frames));
    const bool masterPaused = master && master->paused;

    // The channels that play in this block, and which of them get a real voice:
    // the most important first (lower priority number), then the loudest.
    int count = 0;
    const bool silentIsVirtual = (initFlags & kInitVol0BecomesVirtual) != 0;
    for (int i = 0; i < maxChannels; i++) {
        Voice& v = voices[i];
        if (!v.active) continue;
        if (v.paused || masterPaused || (v.group && v.group->paused)) continue;
        float a = audibilityOf(v);
        audibility[i] = a;
        // A silent channel may go virtual: it keeps its place in time, unheard.
        v.isVirtual = silentIsVirtual && a <= 0.0f;
        if (!v.isVirtual) candidates[count++] = i;
    }
    if (count > realVoices) {
        const Voice* vs = voices;
        const float* au = audibility;
        std::nth_element(candidates, candidates + realVoices, candidates + count, [vs, au](int a, int b) {
            if (vs[a].priority != vs[b].priority) return vs[a].priority < vs[b].priority;
            if (au[a] != au[b]) return au[a] > au[b];
            return vs[a].order > vs[b].order;
        });
        for (int k = realVoices; k < count; k++) voices[candidates[k]].isVirtual = true;
    }

    for (int i = 0; i < maxChannels; i++) {
        Voice& v = voices[i];
        if (!v.active) continue;
        if (v.paused || masterPaused || (v.group && v.group->paused)) continue;
        float tl, tr;
        TargetGains(*this, v, &tl, &tr);
        if (v.fresh) {
            v.gainL = tl;
            v.gainR = tr;
            v.fresh = false;
        }
        double step = double(v.frequency) / double(sampleRate);
        bool audible = !v.isVirtual;
        bool alive = v.sound->isStream ? MixStream(v, mix, frames, step, v.gainL, v.gainR, tl, tr, audible)
                                       : MixSample(v, mix, frames, step, v.gainL, v.gainR, tl, tr, audible);
        v.gainL = tl;
        v.gainR = tr;
        if (!alive) endVoice(i, false);
    }

    for (int d = 0; d < chainCount; d++) chain[d]->process(mix, frames);
    std::memcpy(out, mix, sizeof(float) * 2 * size_t(frames));
}

}  // namespace sound
