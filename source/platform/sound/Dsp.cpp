// The two effect units the game puts on the whole output: an SFX reverb with the
// I3DL2 parameter set and a compressor.
#include <cmath>
#include <cstring>

#include "platform/sound/SoundInternal.h"

namespace sound {

namespace {

struct Range {
    float min, max, def;
};

inline float MillibelsToGain(float mB) { return mB <= -10000.0f ? 0.0f : std::pow(10.0f, mB / 2000.0f); }

inline float Flush(float x) { return std::fabs(x) < 1e-18f ? 0.0f : x; }

bool SetChecked(float* params, const Range* ranges, int count, int index, float value) {
    if (index < 0 || index >= count) return false;
    if (!(value >= ranges[index].min && value <= ranges[index].max)) return false;  // NaN fails too
    params[index] = value;
    return true;
}

// --- SFX reverb -------------------------------------------------------------

const Range kReverbRanges[kReverbParamCount] = {
    {-10000.0f, 0.0f, 0.0f},         // dry level
    {-10000.0f, 0.0f, -10000.0f},    // room
    {-10000.0f, 0.0f, 0.0f},         // room HF
    {0.1f, 20.0f, 1.0f},             // decay time
    {0.1f, 2.0f, 0.5f},              // decay HF ratio
    {-10000.0f, 1000.0f, -10000.0f}, // reflections level
    {0.0f, 0.3f, 0.02f},             // reflections delay
    {-10000.0f, 2000.0f, 0.0f},      // reverb level
    {0.0f, 0.1f, 0.04f},             // reverb delay
    {0.0f, 100.0f, 100.0f},          // diffusion
    {0.0f, 100.0f, 100.0f},          // density
    {20.0f, 20000.0f, 5000.0f},      // HF reference
    {-10000.0f, 0.0f, 0.0f},         // room LF
    {20.0f, 1000.0f, 250.0f},        // LF reference
};

// Comb and all-pass lengths at 44.1 kHz (mutually prime), the right side longer
// by a spread; early reflection taps in milliseconds after the reflections delay.
const int kCombTuning[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
const int kAllpassTuning[4] = {556, 441, 341, 225};
const int kStereoSpread = 23;
const float kTapMsL[6] = {0.0f, 3.1f, 7.3f, 11.9f, 17.2f, 23.5f};
const float kTapMsR[6] = {1.7f, 5.2f, 9.4f, 14.1f, 19.8f, 26.3f};
const float kTapGain[6] = {0.45f, 0.36f, 0.29f, 0.23f, 0.18f, 0.14f};
const float kCombInput = 0.03f;
const float kLateScale = 3.0f;

struct DelayLine {
    float* buf = nullptr;
    int maxLen = 0;
    int len = 0;
    int pos = 0;
    float store = 0.0f;     // the comb's damping filter
    float feedback = 0.0f;  // the comb's loop gain
    void allocate(int n) {
        maxLen = n;
        len = n;
        buf = new float[size_t(n)];
        std::memset(buf, 0, sizeof(float) * size_t(n));
    }
    void clear() {
        std::memset(buf, 0, sizeof(float) * size_t(maxLen));
        pos = 0;
        store = 0.0f;
    }
    ~DelayLine() { delete[] buf; }
};

class SfxReverb : public DSP {
public:
    SfxReverb(System* owner, int rate) : DSP(owner, kDspSfxReverb), sampleRate(rate) {
        for (int i = 0; i < kReverbParamCount; i++) params[i] = kReverbRanges[i].def;
        float scale = float(rate) / 44100.0f;
        for (int i = 0; i < 8; i++) {
            combL[i].allocate(int(kCombTuning[i] * scale) + 1);
            combR[i].allocate(int((kCombTuning[i] + kStereoSpread) * scale) + 1);
        }
        for (int i = 0; i < 4; i++) {
            allL[i].allocate(int(kAllpassTuning[i] * scale) + 1);
            allR[i].allocate(int((kAllpassTuning[i] + kStereoSpread) * scale) + 1);
        }
        // Reflections delay + reverb delay + the last early tap, with room to spare.
        preLen = int(0.45f * float(rate)) + 4;
        pre = new float[size_t(preLen)];
        update();
        reset();
    }
    ~SfxReverb() override { delete[] pre; }

    int parameterCount() const override { return kReverbParamCount; }
    Result setParameter(int index, float value) override {
        if (!SetChecked(params, kReverbRanges, kReverbParamCount, index, value)) return kErrInvalidParam;
        update();
        return kOk;
    }
    float getParameter(int index) const override { return params[index]; }

    void reset() override {
        for (auto& c : combL) c.clear();
        for (auto& c : combR) c.clear();
        for (auto& a : allL) a.clear();
        for (auto& a : allR) a.clear();
        std::memset(pre, 0, sizeof(float) * size_t(preLen));
        prePos = 0;
        lowHF = lowLF = 0.0f;
    }

    void process(float* buffer, int frames) override {
        for (int f = 0; f < frames; f++) {
            float inL = buffer[2 * f];
            float inR = buffer[2 * f + 1];
            float x = (inL + inR) * 0.5f;
            // Room tone: a high shelf at the HF reference, a low shelf at the LF one.
            lowHF = Flush(lowHF + hfCoef * (x - lowHF));
            x = lowHF + (x - lowHF) * roomHFGain;
            lowLF = Flush(lowLF + lfCoef * (x - lowLF));
            x = (x - lowLF) + lowLF * roomLFGain;
            pre[prePos] = x;

            float earlyL = 0.0f, earlyR = 0.0f;
            if (earlyGain > 0.0f) {
                for (int t = 0; t < 6; t++) {
                    earlyL += kTapGain[t] * pre[wrap(prePos - reflDelay - tapL[t])];
                    earlyR += kTapGain[t] * pre[wrap(prePos - reflDelay - tapR[t])];
                }
            }
            float lateIn = pre[wrap(prePos - reflDelay - lateDelay)] * kCombInput;
            float lateL = 0.0f, lateR = 0.0f;
            for (int i = 0; i < 8; i++) {
                lateL += comb(combL[i], lateIn);
                lateR += comb(combR[i], lateIn);
            }
            for (int i = 0; i < 4; i++) {
                lateL = allpass(allL[i], lateL);
                lateR = allpass(allR[i], lateR);
            }
            if (++prePos == preLen) prePos = 0;

            buffer[2 * f] = inL * dryGain + earlyL * earlyGain + lateL * lateGain;
            buffer[2 * f + 1] = inR * dryGain + earlyR * earlyGain + lateR * lateGain;
        }
    }

private:
    int wrap(int i) const { return i < 0 ? i + preLen : i; }

    float comb(DelayLine& c, float in) {
        float out = c.buf[c.pos];
        c.store = Flush(out * (1.0f - damp) + c.store * damp);
        c.buf[c.pos] = in + c.store * c.feedback;
        if (++c.pos >= c.len) c.pos = 0;
        return out;
    }

    float allpass(DelayLine& a, float in) {
        float b = a.buf[a.pos];
        a.buf[a.pos] = Flush(in + b * allpassGain);
        if (++a.pos >= a.len) a.pos = 0;
        return b - in;
    }

    // Derives the coefficients from the parameters (main thread, under the lock).
    void update() {
        float rate = float(sampleRate);
        float room = MillibelsToGain(params[kReverbRoom]);
        dryGain = MillibelsToGain(params[kReverbDryLevel]);
        roomHFGain = MillibelsToGain(params[kReverbRoomHF]);
        roomLFGain = MillibelsToGain(params[kReverbRoomLF]);
        earlyGain = room * MillibelsToGain(params[kReverbReflectionsLevel]);
        lateGain = room * MillibelsToGain(params[kReverbReverbLevel]) * kLateScale;
        hfCoef = 1.0f - std::exp(-2.0f * 3.14159265f * params[kReverbHFReference] / rate);
        lfCoef = 1.0f - std::exp(-2.0f * 3.14159265f * params[kReverbLFReference] / rate);
        float density = 0.6f + 0.4f * params[kReverbDensity] / 100.0f;
        float decay = params[kReverbDecayTime];
        for (int i = 0; i < 8; i++) {
            setComb(combL[i], density, decay);
            setComb(combR[i], density, decay);
        }
        float ratio = params[kReverbDecayHFRatio];
        damp = ratio >= 1.0f ? 0.0f : std::fmin(0.85f, (1.0f - ratio) * 0.9f);
        allpassGain = 0.1f + 0.5f * params[kReverbDiffusion] / 100.0f;
        reflDelay = int(params[kReverbReflectionsDelay] * rate);
        lateDelay = int(params[kReverbReverbDelay] * rate);
        float tapScale = 0.5f + 0.5f * params[kReverbDensity] / 100.0f;
        for (int t = 0; t < 6; t++) {
            tapL[t] = int(kTapMsL[t] * 0.001f * rate * tapScale);
            tapR[t] = int(kTapMsR[t] * 0.001f * rate * tapScale);
        }
    }

    void setComb(DelayLine& c, float density, float decay) {
        int len = int(float(c.maxLen) * density);
        if (len < 1) len = 1;
        if (len > c.maxLen) len = c.maxLen;
        c.len = len;
        if (c.pos >= len) c.pos = 0;
        // The loop gain that brings the tail down by 60 dB in the decay time.
        c.feedback = std::pow(10.0f, -3.0f * float(len) / (float(sampleRate) * decay));
    }

    int sampleRate;
    float params[kReverbParamCount];
    DelayLine combL[8], combR[8], allL[4], allR[4];
    float* pre = nullptr;
    int preLen = 0;
    int prePos = 0;
    float lowHF = 0.0f, lowLF = 0.0f;
    float dryGain = 1.0f, roomHFGain = 1.0f, roomLFGain = 1.0f, earlyGain = 0.0f, lateGain = 0.0f;
    float hfCoef = 0.0f, lfCoef = 0.0f, damp = 0.0f, allpassGain = 0.5f;
    int reflDelay = 0, lateDelay = 0;
    int tapL[6] = {}, tapR[6] = {};
};

// --- Compressor -------------------------------------------------------------

const Range kCompressorRanges[kCompressorParamCount] = {
    {-60.0f, 0.0f, 0.0f},   // threshold dB
    {10.0f, 200.0f, 50.0f}, // attack ms
    {20.0f, 1000.0f, 50.0f},// release ms
    {0.0f, 30.0f, 0.0f},    // gain make-up dB
};

// A stereo-linked peak compressor: the envelope follows the louder channel's
// peaks with the attack and release times; above the threshold the gain holds
// the level at the threshold; the make-up gain applies to everything.
class Compressor : public DSP {
public:
    Compressor(System* owner, int rate) : DSP(owner, kDspCompressor), sampleRate(rate) {
        for (int i = 0; i < kCompressorParamCount; i++) params[i] = kCompressorRanges[i].def;
        update();
    }
    int parameterCount() const override { return kCompressorParamCount; }
    Result setParameter(int index, float value) override {
        if (!SetChecked(params, kCompressorRanges, kCompressorParamCount, index, value)) return kErrInvalidParam;
        update();
        return kOk;
    }
    float getParameter(int index) const override { return params[index]; }
    void reset() override { envelope = held = 0.0f; }

    void process(float* buffer, int frames) override {
        for (int f = 0; f < frames; f++) {
            float l = buffer[2 * f];
            float r = buffer[2 * f + 1];
            float peak = std::fmax(std::fabs(l), std::fabs(r));
            // A decoupled peak detector: the held peak falls with the release
            // time, and the envelope follows it with the attack time.
            held = Flush(std::fmax(peak, release * held + (1.0f - release) * peak));
            envelope = Flush(attack * envelope + (1.0f - attack) * held);
            float gain = envelope > threshold ? threshold / envelope : 1.0f;
            gain *= makeUp;
            buffer[2 * f] = l * gain;
            buffer[2 * f + 1] = r * gain;
        }
    }

private:
    void update() {
        threshold = std::pow(10.0f, params[kCompressorThreshold] / 20.0f);
        makeUp = std::pow(10.0f, params[kCompressorGainMakeUp] / 20.0f);
        attack = std::exp(-1.0f / (0.001f * params[kCompressorAttack] * float(sampleRate)));
        release = std::exp(-1.0f / (0.001f * params[kCompressorRelease] * float(sampleRate)));
    }

    int sampleRate;
    float params[kCompressorParamCount];
    float threshold = 1.0f, makeUp = 1.0f, attack = 0.0f, release = 0.0f;
    float envelope = 0.0f;
    float held = 0.0f;
};

}  // namespace

DSP* CreateSfxReverb(System* system, int sampleRate) { return new SfxReverb(system, sampleRate); }
DSP* CreateCompressor(System* system, int sampleRate) { return new Compressor(system, sampleRate); }

}  // namespace sound
