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

// Writes the planar block as interleaved stereo frames.
void Interleave(const float* left, const float* right, float* out, int frames) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= frames; i += 4) {
        const __m128 l = _mm_loadu_ps(left + i), r = _mm_loadu_ps(right + i);
        _mm_storeu_ps(out + 2 * i, _mm_unpacklo_ps(l, r));
        _mm_storeu_ps(out + 2 * i + 4, _mm_unpackhi_ps(l, r));
    }
#endif
    for (; i < frames; i++) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
}

// Mixes n frames of a sample sound in which every frame read and the one after
// it lie inside the sound, into the planar block outL / outR. The position is
// 32.32 fixed point here. With kRamp the gains ramp linearly: frame i of the run
// gets the start gain plus (i + 1) steps, computed from the frame's number (no
// running sum, so no chain from one frame to the next); without it the gains
// hold. The fraction of frame k is the low half of its position: it is kept in
// 32-bit lanes that wrap exactly as the low half of the 64-bit sum does, and
// goes to float through its upper 31 bits.
const float kFractionScale = 1.0f / 2147483648.0f;

inline float FractionOf(uint32_t low) { return float(int32_t(low >> 1)) * kFractionScale; }

template <int kChannels, bool kRamp>
void MixRunScalar(const float* d, float* outL, float* outR, int i, int n, uint64_t& p, uint64_t step, float gl0,
                  float gr0, float dl, float dr) {
    for (; i < n; i++) {
        const uint64_t idx = p >> 32;
        const float frac = FractionOf(uint32_t(p));
        const float l = kRamp ? gl0 + dl * float(i + 1) : gl0;
        const float r = kRamp ? gr0 + dr * float(i + 1) : gr0;
        if (kChannels == 1) {
            const float a = d[idx];
            const float x = a + (d[idx + 1] - a) * frac;
            outL[i] += x * l;
            outR[i] += x * r;
        } else {
            const float* f = d + 2 * idx;
            outL[i] += (f[0] + (f[2] - f[0]) * frac) * l;
            outR[i] += (f[1] + (f[3] - f[1]) * frac) * r;
        }
        p += step;
    }
}

#if defined(__SSE2__)
// Two consecutive floats of the source, as the low half of a vector.
inline __m128i LoadPair(const float* s) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)); }

// Four frames at a time. The source reads stay one by one (a frame and the one
// after it per load); everything else is in vectors.
template <int kChannels, bool kRamp>
int MixRunSse(const float* d, float* outL, float* outR, int n, uint64_t& p, uint64_t step, float gl0, float gr0,
              float dl, float dr) {
    const uint32_t stepLow = uint32_t(step);
    const uint32_t low = uint32_t(p);
    __m128i fraction = _mm_setr_epi32(int(low), int(low + stepLow), int(low + 2 * stepLow), int(low + 3 * stepLow));
    const __m128i fraction4 = _mm_set1_epi32(int(4 * stepLow));
    const __m128 scale = _mm_set1_ps(kFractionScale);
    const __m128 startL = _mm_set1_ps(gl0), startR = _mm_set1_ps(gr0);
    const __m128 stepL = _mm_set1_ps(dl), stepR = _mm_set1_ps(dr);
    __m128 number = _mm_setr_ps(1.0f, 2.0f, 3.0f, 4.0f);
    const __m128 four = _mm_set1_ps(4.0f);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const uint64_t p1 = p + step, p2 = p1 + step, p3 = p2 + step;
        __m128 a, b, c, e;  // c, e: the right side of a stereo source
        if (kChannels == 1) {
            const __m128 v01 = _mm_castsi128_ps(_mm_unpacklo_epi64(LoadPair(d + (p >> 32)), LoadPair(d + (p1 >> 32))));
            const __m128 v23 =
                _mm_castsi128_ps(_mm_unpacklo_epi64(LoadPair(d + (p2 >> 32)), LoadPair(d + (p3 >> 32))));
            a = _mm_shuffle_ps(v01, v23, _MM_SHUFFLE(2, 0, 2, 0));
            b = _mm_shuffle_ps(v01, v23, _MM_SHUFFLE(3, 1, 3, 1));
            c = e = a;
        } else {
            // Each load holds a frame and the one after it: L R L' R'.
            const __m128 v0 = _mm_loadu_ps(d + 2 * (p >> 32));
            const __m128 v1 = _mm_loadu_ps(d + 2 * (p1 >> 32));
            const __m128 v2 = _mm_loadu_ps(d + 2 * (p2 >> 32));
            const __m128 v3 = _mm_loadu_ps(d + 2 * (p3 >> 32));
            const __m128 lo01 = _mm_unpacklo_ps(v0, v1), hi01 = _mm_unpackhi_ps(v0, v1);
            const __m128 lo23 = _mm_unpacklo_ps(v2, v3), hi23 = _mm_unpackhi_ps(v2, v3);
            a = _mm_movelh_ps(lo01, lo23);
            c = _mm_movehl_ps(lo23, lo01);
            b = _mm_movelh_ps(hi01, hi23);
            e = _mm_movehl_ps(hi23, hi01);
        }
        p = p3 + step;
        const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(fraction, 1)), scale);
        fraction = _mm_add_epi32(fraction, fraction4);
        const __m128 x = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), f));
        const __m128 y = kChannels == 1 ? x : _mm_add_ps(c, _mm_mul_ps(_mm_sub_ps(e, c), f));
        __m128 gl = startL, gr = startR;
        if (kRamp) {
            gl = _mm_add_ps(startL, _mm_mul_ps(stepL, number));
            gr = _mm_add_ps(startR, _mm_mul_ps(stepR, number));
            number = _mm_add_ps(number, four);
        }
        _mm_storeu_ps(outL + i, _mm_add_ps(_mm_loadu_ps(outL + i), _mm_mul_ps(x, gl)));
        _mm_storeu_ps(outR + i, _mm_add_ps(_mm_loadu_ps(outR + i), _mm_mul_ps(y, gr)));
    }
    return i;
}
#endif

template <int kChannels, bool kRamp>
void MixRun(const float* d, float* outL, float* outR, int n, uint64_t& p, uint64_t step, float gl0, float gr0,
            float dl, float dr) {
    // The position stays in a local: the vector stores may alias anything in
    // memory, so a position behind a reference would be stored and reloaded on
    // every iteration.
    uint64_t q = p;
    int i = 0;
#if defined(__SSE2__)
    i = MixRunSse<kChannels, kRamp>(d, outL, outR, n, q, step, gl0, gr0, dl, dr);
#endif
    MixRunScalar<kChannels, kRamp>(d, outL, outR, i, n, q, step, gl0, gr0, dl, dr);
    p = q;
}

// One run of a sample sound; the gains move on by n steps.
template <int kChannels>
void MixRunOf(const float* d, float* outL, float* outR, int n, uint64_t& p, uint64_t step, float& gl, float& gr,
              float dl, float dr) {
    if (dl != 0.0f || dr != 0.0f) {
        MixRun<kChannels, true>(d, outL, outR, n, p, step, gl, gr, dl, dr);
        gl = gl + dl * float(n);
        gr = gr + dr * float(n);
    } else {
        MixRun<kChannels, false>(d, outL, outR, n, p, step, gl, gr, dl, dr);
    }
}

const double kFixedOne = 4294967296.0;  // 1.0 in 32.32 fixed point

// How many frames, at most maxRun, step from p while p stays below limit.
inline int RunLength(uint64_t p, uint64_t limit, uint64_t step, int maxRun) {
    if (step == 0) return maxRun;
    const uint64_t steps = (limit - p + step - 1) / step;
    return steps < uint64_t(maxRun) ? int(steps) : maxRun;
}

// Mixes a sample sound; returns false when the sound ended in this block.
bool MixSample(Voice& v, float* mixL, float* mixR, int frames, double step, float gl0, float gr0, float gl1, float gr1,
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
    const uint64_t stepFixed = uint64_t(step * kFixedOne + 0.5);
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
        uint64_t p = uint64_t(pos * kFixedOne);
        if (p < limit) {
            // A run of frames that needs no checks.
            const int run = RunLength(p, limit, stepFixed, frames - i);
            if (s->channels == 1)
                MixRunOf<1>(d, mixL + i, mixR + i, run, p, stepFixed, gl, gr, dl, dr);
            else
                MixRunOf<2>(d, mixL + i, mixR + i, run, p, stepFixed, gl, gr, dl, dr);
            pos = double(p) / kFixedOne;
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
            mixL[i] += x * gl;
            mixR[i] += x * gr;
        } else {
            float a = d[2 * idx], b = d[2 * idx + 1];
            mixL[i] += (a + (d[2 * nxt] - a) * frac) * gl;
            mixR[i] += (b + (d[2 * nxt + 1] - b) * frac) * gr;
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
bool MixStream(Voice& v, float* mixL, float* mixR, int frames, double step, float gl0, float gr0, float gl1, float gr1,
               bool audible) {
    StreamBuffer* sb = v.sound->stream;
    const int ch = v.sound->channels;
    const float* ring = sb->ring;
    const int64_t cap = sb->capacity;
    double pos = v.position;
    const float inv = 1.0f / float(frames);
    const float dl = (gl1 - gl0) * inv;
    const float dr = (gr1 - gr0) * inv;
    const uint64_t stepFixed = uint64_t(step * kFixedOne + 0.5);
    sb->starving = false;
    for (int i = 0; i < frames; i++) {
        int64_t idx = int64_t(pos);
        if (audible && idx + 1 < sb->writeFrame) {
            // A run of frames whose next frame is decoded and in the same lap of
            // the ring as the frame itself: mixed as a sample sound whose frame 0
            // is the lap's first.
            const int64_t base = idx - idx % cap;
            const int64_t last = std::min(sb->writeFrame - 1, base + cap - 1);
            const uint64_t p0 = uint64_t((pos - double(base)) * kFixedOne);
            const uint64_t limit = uint64_t(last - base) << 32;
            if (p0 < limit) {
                uint64_t p = p0;
                const int run = RunLength(p, limit, stepFixed, frames - i);
                float gl = gl0 + dl * float(i), gr = gr0 + dr * float(i);
                if (ch == 1)
                    MixRunOf<1>(ring, mixL + i, mixR + i, run, p, stepFixed, gl, gr, dl, dr);
                else
                    MixRunOf<2>(ring, mixL + i, mixR + i, run, p, stepFixed, gl, gr, dl, dr);
                pos = double(base) + double(p) / kFixedOne;
                i += run - 1;
                continue;
            }
        }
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
                mixL[i] += x * gl;
                mixR[i] += x * gr;
            } else {
                mixL[i] += (a[0] + (b[0] - a[0]) * frac) * gl;
                mixR[i] += (a[1] + (b[1] - a[1]) * frac) * gr;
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
    // The block is mixed planar (all left samples, then all right ones) and
    // interleaved once at the end.
    float* mixL = mix;
    float* mixR = mix + kBlockFrames;
    std::memset(mixL, 0, sizeof(float) * size_t(frames));
    std::memset(mixR, 0, sizeof(float) * size_t(frames));
    const bool masterPaused = master && master->paused;

    // The channels that play in this block, and which of them get a real voice:
    // the most important first (lower priority number), then the loudest.
    int count = 0, playingCount = 0;
    const bool silentIsVirtual = (initFlags & kInitVol0BecomesVirtual) != 0;
    for (int i = 0; i < maxChannels; i++) {
        Voice& v = voices[i];
        if (!v.active) continue;
        if (v.paused || masterPaused || (v.group && v.group->paused)) continue;
        playing[playingCount++] = i;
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

    for (int k = 0; k < playingCount; k++) {
        const int i = playing[k];
        Voice& v = voices[i];
        // Stereo gains: the audibility times a balance pan that keeps the centre
        // at full level.
        const float g = audibility[i];
        const float tl = g * std::min(1.0f, 1.0f - v.pan);
        const float tr = g * std::min(1.0f, 1.0f + v.pan);
        if (v.fresh) {
            v.gainL = tl;
            v.gainR = tr;
            v.fresh = false;
        }
        double step = double(v.frequency) / double(sampleRate);
        bool audible = !v.isVirtual;
        bool alive = v.sound->isStream
                         ? MixStream(v, mixL, mixR, frames, step, v.gainL, v.gainR, tl, tr, audible)
                         : MixSample(v, mixL, mixR, frames, step, v.gainL, v.gainR, tl, tr, audible);
        v.gainL = tl;
        v.gainR = tr;
        if (!alive) endVoice(i, false);
    }

    Interleave(mixL, mixR, out, frames);
    for (int d = 0; d < chainCount; d++) chain[d]->process(out, frames);
}

}  // namespace sound
