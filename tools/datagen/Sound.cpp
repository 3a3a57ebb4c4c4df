#include "Sound.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "Bytes.h"

namespace datagen {

namespace {

const double kTwoPi = 6.283185307179586;

// Reads and checks the options of a sound line.
class Params {
public:
    Params(const SoundSpec& s, std::set<std::string> allowed) : s_(s) {
        allowed.insert("volume");
        for (const auto& kv : s.params)
            if (!allowed.count(kv.first)) s.at.fail("sound kind '" + s.kind + "' has no option '" + kv.first + "'");
    }
    double num(const char* key, double def, double lo, double hi) const {
        auto it = s_.params.find(key);
        if (it == s_.params.end()) return def;
        double v = s_.at.toFloat(it->second, key);
        if (v < lo || v > hi) s_.at.fail(std::string(key) + " out of range");
        return v;
    }
    std::vector<double> list(const char* key) const {
        auto it = s_.params.find(key);
        if (it == s_.params.end()) s_.at.fail(std::string("sound needs ") + key + "=");
        std::vector<double> out;
        std::stringstream ss(it->second);
        std::string part;
        while (std::getline(ss, part, ',')) {
            double v = s_.at.toFloat(part, key);
            if (v < 20 || v > 20000) s_.at.fail(std::string(key) + " must be frequencies in Hz (20..20000)");
            out.push_back(v);
        }
        if (out.empty()) s_.at.fail(std::string("empty ") + key);
        return out;
    }
    std::string word(const char* key, const std::string& def) const {
        auto it = s_.params.find(key);
        return it == s_.params.end() ? def : it->second;
    }

private:
    const SoundSpec& s_;
};

// One period of a waveform at phase p (in cycles).
double Wave(const std::string& shape, double p) {
    p -= std::floor(p);
    if (shape == "square") return p < 0.5 ? 0.6 : -0.6;
    if (shape == "pulse") return p < 0.25 ? 0.75 : -0.25;  // a quarter high, no offset
    if (shape == "triangle") return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    if (shape == "saw") return 2 * p - 1;
    return std::sin(kTwoPi * p);
}

void CheckWave(const SoundSpec& s, const std::string& shape) {
    if (shape != "sine" && shape != "square" && shape != "pulse" && shape != "triangle" && shape != "saw")
        s.at.fail("wave must be sine, square, pulse, triangle or saw");
}

size_t Samples(double seconds) { return static_cast<size_t>(std::lround(seconds * kSampleRate)); }

// Short attack, exponential decay.
double Pluck(double t, double attack, double decay) {
    if (t < 0) return 0;
    double a = t < attack ? t / attack : 1.0;
    return a * std::exp(-t / decay);
}

// Fades the last milliseconds to silence so that no sound ends in a click.
void FadeTail(std::vector<float>& v, double seconds) {
    size_t n = std::min(v.size(), Samples(seconds));
    for (size_t i = 0; i < n; ++i) v[v.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

void Normalise(std::vector<float>& v, double peak) {
    float m = 0;
    for (float s : v) m = std::max(m, std::fabs(s));
    if (m > 0)
        for (float& s : v) s = static_cast<float>(s / m * peak);
}

// The step that a band-limited edge adds around phase 0 (polyBLEP), for a
// phase advance of dt a sample.
double EdgeStep(double p, double dt) {
    if (p < dt) {
        p /= dt;
        return p + p - p * p - 1;
    }
    if (p > 1 - dt) {
        p = (p - 1) / dt;
        return p * p + p + p + 1;
    }
    return 0;
}

// Wave() with its jumps smoothed, so that high notes do not alias.
double SmoothWave(const std::string& shape, double p, double dt) {
    p -= std::floor(p);
    if (shape == "square" || shape == "pulse") {
        double duty = shape == "square" ? 0.5 : 0.25, half = shape == "square" ? 0.6 : 0.5;  // half the jump
        double fall = p - duty + (p < duty ? 1 : 0);
        return Wave(shape, p) + half * (EdgeStep(p, dt) - EdgeStep(fall, dt));
    }
    if (shape == "saw") return Wave(shape, p) - EdgeStep(p, dt);
    return Wave(shape, p);
}

// A note name such as A4, C#5 or Bb2 in Hz (equal temperament, A4 = 440 Hz).
bool NoteFrequency(const std::string& name, double* hz) {
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return false;
    int semitone = kSemitone[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#' || name[at] == 'b') semitone += name[at++] == '#' ? 1 : -1;
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') return false;
    int midi = 12 * (name[at] - '0' + 1) + semitone;
    *hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

// One note of a voice: its first row, its length in rows and its pitch.
struct RowNote {
    size_t row, rows;
    double hz;
};

// A voice's rows: a note name starts a note, "." holds what came before (a
// note rings on, a rest stays silent), "-" is silence.
std::vector<RowNote> ReadRows(const std::vector<Line>& lines, size_t* rowCount) {
    std::vector<RowNote> notes;
    size_t row = 0;
    bool sounding = false;
    for (const Line& line : lines)
        for (const Token& t : line.tokens) {
            if (t.text == ".") {
                if (sounding) ++notes.back().rows;
            } else if (t.text == "-") {
                sounding = false;
            } else {
                double hz = 0;
                if (t.quoted || !NoteFrequency(t.text, &hz))
                    line.fail("'" + t.text + "' is not a row: a note such as A4, C#5 or Bb2, '.' or '-'");
                notes.push_back(RowNote{row, 1, hz});
                sounding = true;
            }
            ++row;
        }
    *rowCount = row;
    return notes;
}

// How a voice sounds: its wave, its level, and its envelope (a fast attack,
// a decay towards the sustain level, and a release that reaches silence at
// the note's end), with a vibrato that sets in on long notes.
struct Voice {
    std::string wave;
    double level, sustain, decay, vibrato;
};

// Adds a note of `samples` samples at `start`. The envelope is 0 at both ends,
// so notes join without a click, and so does the end of a loop its start.
void AddNote(std::vector<float>& out, size_t start, size_t samples, double hz, const Voice& v) {
    double length = static_cast<double>(samples) / kSampleRate;
    double release = std::min(0.04, length / 4);
    double phase = 0;
    for (size_t k = 0; k < samples; ++k) {
        double t = static_cast<double>(k) / kSampleRate;
        double env = (1 - std::exp(-t / 0.004)) * (v.sustain + (1 - v.sustain) * std::exp(-t / v.decay)) *
                     std::min(1.0, (length - t) / release);
        double depth = v.vibrato * std::min(1.0, std::max(0.0, (t - 0.2) / 0.3));
        double dt = hz * (1 + depth * std::sin(kTwoPi * 5.5 * t)) / kSampleRate;
        out[start + k] += static_cast<float>(v.level * SmoothWave(v.wave, phase, dt) * env);
        phase += dt;
    }
}

// A loop of two voices, melody and bass, written as rows of `steps` a beat.
// A voice shorter than the other repeats, as long as it fits a whole number
// of times.
std::vector<float> RowLoop(const SoundSpec& s) {
    Params p(s, {"bpm", "steps", "wave", "basswave"});
    double bpm = p.num("bpm", 120, 30, 300);
    int steps = static_cast<int>(p.num("steps", 2, 1, 16));
    Voice melody{p.word("wave", "pulse"), 0.6, 0.55, 0.3, 0.004};
    Voice bass{p.word("basswave", "triangle"), 0.7, 0.35, 0.15, 0};
    CheckWave(s, melody.wave);
    CheckWave(s, bass.wave);
    size_t melodyRows = 0, bassRows = 0;
    std::vector<RowNote> melodyNotes = ReadRows(s.melody, &melodyRows);
    std::vector<RowNote> bassNotes = ReadRows(s.bass, &bassRows);
    size_t rows = std::max(melodyRows, bassRows);
    if (rows == 0) s.at.fail("a loop needs notes= or melody and bass rows");
    for (size_t n : {melodyRows, bassRows})
        if (n && rows % n) s.at.fail("the shorter voice must fit the longer a whole number of times");
    size_t rowLen = Samples(60.0 / bpm / steps);
    std::vector<float> out(rows * rowLen, 0.0f);
    auto play = [&](const std::vector<RowNote>& notes, size_t voiceRows, const Voice& v) {
        for (size_t first = 0; voiceRows && first < rows; first += voiceRows)
            for (const RowNote& n : notes) AddNote(out, (first + n.row) * rowLen, n.rows * rowLen, n.hz, v);
    };
    play(melodyNotes, melodyRows, melody);
    play(bassNotes, bassRows, bass);
    Normalise(out, p.num("volume", 0.7, 0, 1));
    return out;
}

}  // namespace

std::vector<float> Synthesise(const SoundSpec& s) {
    std::vector<float> out;
    if (s.kind == "blip") {
        // A tone gliding from freq to `to`, plucked.
        Params p(s, {"freq", "to", "length", "wave", "decay"});
        double f0 = p.num("freq", 440, 20, 20000), f1 = p.num("to", f0, 20, 20000);
        double len = p.num("length", 0.15, 0.005, 10), decay = p.num("decay", len / 3, 0.001, 10);
        std::string shape = p.word("wave", "sine");
        CheckWave(s, shape);
        out.resize(Samples(len));
        double phase = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            double t = static_cast<double>(i) / kSampleRate;
            double f = f0 * std::pow(f1 / f0, t / len);
            out[i] = static_cast<float>(Wave(shape, phase) * Pluck(t, 0.003, decay));
            phase += f / kSampleRate;
        }
        FadeTail(out, 0.004);
        Normalise(out, p.num("volume", 0.8, 0, 1));
    } else if (s.kind == "click") {
        // A burst of high-passed noise with a faint ping.
        Params p(s, {"length", "tone"});
        double len = p.num("length", 0.03, 0.002, 1), tone = p.num("tone", 2400, 20, 20000);
        out.resize(Samples(len));
        uint32_t seed = 0x2545F491u;
        double prevIn = 0, prevOut = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            double t = static_cast<double>(i) / kSampleRate;
            seed = seed * 1664525u + 1013904223u;
            double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
            double hp = 0.7 * (prevOut + noise - prevIn);
            prevIn = noise;
            prevOut = hp;
            double env = Pluck(t, 0.0005, len / 6);
            out[i] = static_cast<float>((hp + 0.4 * std::sin(kTwoPi * tone * t)) * env);
        }
        FadeTail(out, 0.002);
        Normalise(out, p.num("volume", 0.8, 0, 1));
    } else if (s.kind == "chord") {
        // Notes struck together (or strummed), ringing out.
        Params p(s, {"notes", "length", "wave", "strum"});
        std::vector<double> notes = p.list("notes");
        double len = p.num("length", 0.8, 0.01, 30), strum = p.num("strum", 0, 0, 1);
        std::string shape = p.word("wave", "triangle");
        CheckWave(s, shape);
        out.resize(Samples(len));
        for (size_t n = 0; n < notes.size(); ++n)
            for (size_t i = 0; i < out.size(); ++i) {
                double t = static_cast<double>(i) / kSampleRate - strum * n;
                if (t < 0) continue;
                out[i] += static_cast<float>(Wave(shape, notes[n] * t) * Pluck(t, 0.01, len / 3));
            }
        FadeTail(out, 0.02);
        Normalise(out, p.num("volume", 0.8, 0, 1));
    } else if (s.kind == "melody") {
        // Notes one after the other, `step` seconds apart; the last one rings.
        Params p(s, {"notes", "step", "wave", "ring"});
        std::vector<double> notes = p.list("notes");
        double step = p.num("step", 0.12, 0.01, 5), ring = p.num("ring", 0.6, 0.01, 30);
        std::string shape = p.word("wave", "square");
        CheckWave(s, shape);
        out.resize(Samples(step * (notes.size() - 1) + ring));
        for (size_t n = 0; n < notes.size(); ++n) {
            double decay = n + 1 == notes.size() ? ring / 3 : step;
            for (size_t i = 0; i < out.size(); ++i) {
                double t = static_cast<double>(i) / kSampleRate - step * n;
                if (t < 0) continue;
                double v = Wave(shape, notes[n] * t) + 0.5 * Wave("sine", notes[n] * 0.5 * t);
                out[i] += static_cast<float>(v * Pluck(t, 0.004, decay));
            }
        }
        FadeTail(out, 0.02);
        Normalise(out, p.num("volume", 0.8, 0, 1));
    } else if (s.kind == "loop" && (!s.melody.empty() || !s.bass.empty())) {
        out = RowLoop(s);
    } else if (s.kind == "loop") {
        // A bar of music that repeats seamlessly: a drone whose every partial fits a
        // whole number of cycles into the loop, and one plucked note per beat whose
        // envelope starts and ends at zero inside its beat.
        Params p(s, {"notes", "bpm", "beats", "wave"});
        std::vector<double> notes = p.list("notes");
        double bpm = p.num("bpm", 120, 30, 300);
        int beats = static_cast<int>(p.num("beats", 8, 1, 256));
        std::string shape = p.word("wave", "triangle");
        CheckWave(s, shape);
        size_t beatLen = Samples(60.0 / bpm);
        size_t total = beatLen * beats;
        double loopSeconds = static_cast<double>(total) / kSampleRate;
        out.assign(total, 0.0f);
        double drone = std::max(1.0, std::round(notes[0] * 0.5 * loopSeconds)) / loopSeconds;
        for (size_t i = 0; i < total; ++i) {
            double t = static_cast<double>(i) / kSampleRate;
            out[i] += static_cast<float>(0.35 * std::sin(kTwoPi * drone * t) + 0.12 * std::sin(kTwoPi * 2 * drone * t));
        }
        for (int b = 0; b < beats; ++b) {
            double f = notes[b % notes.size()];
            for (size_t k = 0; k < beatLen; ++k) {
                double t = static_cast<double>(k) / kSampleRate;
                double u = static_cast<double>(k) / beatLen;
                double env = (1 - std::exp(-t / 0.004)) * std::pow(1 - u, 3);
                out[b * beatLen + k] += static_cast<float>(0.6 * Wave(shape, f * t) * env);
            }
        }
        Normalise(out, p.num("volume", 0.7, 0, 1));
    } else {
        s.at.fail("unknown sound kind '" + s.kind + "' (blip, click, chord, melody, loop)");
    }
    return out;
}

namespace {

// libsndfile writes through these callbacks into memory.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    sf_count_t pos = 0;
};

sf_count_t MemLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
    MemoryFile* m = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : static_cast<sf_count_t>(m->bytes.size());
    if (base + offset < 0) return -1;
    m->pos = base + offset;
    return m->pos;
}
sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
    MemoryFile* m = static_cast<MemoryFile*>(user);
    sf_count_t avail = std::max<sf_count_t>(0, static_cast<sf_count_t>(m->bytes.size()) - m->pos);
    sf_count_t n = std::min(count, avail);
    if (n > 0) std::memcpy(ptr, m->bytes.data() + m->pos, static_cast<size_t>(n));
    m->pos += n;
    return n;
}
sf_count_t MemWrite(const void* ptr, sf_count_t count, void* user) {
    MemoryFile* m = static_cast<MemoryFile*>(user);
    size_t end = static_cast<size_t>(m->pos + count);
    if (end > m->bytes.size()) m->bytes.resize(end, 0);
    std::memcpy(m->bytes.data() + m->pos, ptr, static_cast<size_t>(count));
    m->pos += count;
    return count;
}
sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

uint32_t OggCrc(const uint8_t* p, size_t n) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            table[i] = r;
        }
        ready = true;
    }
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ p[i]) & 0xFF];
    return crc;
}

}  // namespace

void FixOggSerial(std::vector<uint8_t>& ogg, uint32_t serial) {
    size_t at = 0;
    while (at < ogg.size()) {
        if (at + 27 > ogg.size() || std::memcmp(&ogg[at], "OggS", 4) != 0) throw Error("malformed Ogg stream");
        size_t segments = ogg[at + 26];
        if (at + 27 + segments > ogg.size()) throw Error("malformed Ogg stream");
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += ogg[at + 27 + i];
        size_t len = 27 + segments + body;
        if (at + len > ogg.size()) throw Error("malformed Ogg stream");
        for (int i = 0; i < 4; ++i) ogg[at + 14 + i] = static_cast<uint8_t>(serial >> (8 * i));
        std::memset(&ogg[at + 22], 0, 4);
        uint32_t crc = OggCrc(&ogg[at], len);
        for (int i = 0; i < 4; ++i) ogg[at + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
        at += len;
    }
}

std::vector<uint8_t> EncodeSound(const std::vector<float>& samples, const std::string& path) {
    auto ends = [&](const char* e) {
        size_t n = std::strlen(e);
        return path.size() >= n && path.compare(path.size() - n, n, e) == 0;
    };
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    info.samplerate = kSampleRate;
    info.channels = 1;
    if (ends(".wav")) info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    else if (ends(".ogg")) info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    else if (ends(".mp3")) info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    else throw Error(path + ": unknown sound format");
    if (!sf_format_check(&info)) throw Error(path + ": this libsndfile cannot write the format");
    MemoryFile mem;
    SF_VIRTUAL_IO io = {MemLength, MemSeek, MemRead, MemWrite, MemTell};
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &mem);
    if (!f) throw Error(path + ": libsndfile: " + sf_strerror(nullptr));
    if (ends(".ogg")) {
        double quality = 0.5;
        sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    }
    // Handed over in blocks: the Vorbis encoder works on the stack in proportion to
    // what one call gives it, and a long track at once overruns a worker's stack.
    sf_count_t written = 0;
    const size_t kBlock = 4096;
    for (size_t at = 0; at < samples.size(); at += kBlock) {
        sf_count_t n = static_cast<sf_count_t>(std::min(kBlock, samples.size() - at));
        sf_count_t w = sf_writef_float(f, samples.data() + at, n);
        written += w;
        if (w != n) break;
    }
    int rc = sf_close(f);
    if (written != static_cast<sf_count_t>(samples.size()) || rc != 0) throw Error(path + ": libsndfile failed to write");
    if (ends(".ogg")) FixOggSerial(mem.bytes, 0x564C4D4Bu);
    return mem.bytes;
}

}  // namespace datagen
