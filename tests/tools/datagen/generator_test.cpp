// Runs the data generator itself: reproducible output, the sound kinds and formats,
// the table formats, the clean-up of the output folder and its errors.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "DataReaders.h"
#include "GeneratorRun.h"
#include "Localization.h"
#include "TestSupport.h"
#include "brisvel/file/Data.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/resource/StringTableResource.h"
#include "platform/sound/SoundInternal.h"

using namespace datacheck;
namespace fs = std::filesystem;

namespace {

class GeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_regular_file(Generator())) << "no generator at " << Generator();
    }
};

TEST_F(GeneratorTest, ARunWithOtherWorkersWritesTheBuildsBytes) {
    // The build made its folder with one worker a core; three workers here give
    // a different split of the jobs, and must give the same bytes.
    std::string src = testsupport::SourceDir() + "/data-src";
    std::string a = testsupport::MakeTempDir("datagen-a");
    std::string deps = a + "/../data.d", stamp = a + "/../data.stamp";
    RunResult ra = RunGenerator(src, a, "--jobs 3 --depfile '" + deps + "' --stamp '" + stamp + "'", BuildGenerator());
    ASSERT_EQ(ra.status, 0) << ra.output;
    // Each module's files, bytes and seconds are listed.
    EXPECT_NE(ra.output.find("datagen: zonq "), std::string::npos) << ra.output;
    EXPECT_NE(ra.output.find("datagen: common "), std::string::npos) << ra.output;
    // The build's dependencies: every manifest and every source a manifest names.
    EXPECT_TRUE(fs::exists(stamp));
    std::string depText = testsupport::ReadFile(deps);
    EXPECT_EQ(depText.rfind(stamp + ":", 0), 0u) << depText;
    for (const char* in : {"/zonq/manifest.txt", "/common/manifest.txt", "/zonq/zonq.glsl", "/common/shaders/bloom.glsl"})
        EXPECT_NE(depText.find(src + in), std::string::npos) << in;
    EXPECT_EQ(depText.find("README"), std::string::npos);
    auto ta = ReadTree(a);
    ASSERT_GT(ta.size(), 30u);
    size_t bytes = 0;
    for (const auto& kv : ta) bytes += kv.second.size();
    EXPECT_LT(bytes, 200u << 20) << "the data folder's budget on disk";
    auto built = ReadTree(testsupport::DataDir());
    EXPECT_EQ(built.size(), ta.size());
    for (const auto& kv : ta) EXPECT_TRUE(built.count(kv.first) && built[kv.first] == kv.second) << kv.first << " differs";
}

float LoopJump(const std::vector<float>& s) {
    // The step from the last sample back to the first, against the largest step
    // inside the sound.
    float inner = 0;
    for (size_t i = 1; i < s.size(); ++i) inner = std::max(inner, std::fabs(s[i] - s[i - 1]));
    return std::fabs(s.front() - s.back()) / inner;
}

std::vector<float> Decode(const std::string& path, int* major) {
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    *major = info.format & SF_FORMAT_TYPEMASK;
    std::vector<float> v(static_cast<size_t>(info.frames) * info.channels);
    v.resize(static_cast<size_t>(sf_readf_float(f, v.data(), info.frames)) * info.channels);
    sf_close(f);
    return v;
}

TEST_F(GeneratorTest, EverySoundKindInEveryFormat) {
    std::string src = Sources(
        "sound Sound/t/blip.wav blip freq=660 to=330 length=0.1\n"
        "sound Sound/t/click.ogg click length=0.02\n"
        "sound Sound/t/chord.mp3 chord notes=261.6,329.6,392 length=0.5\n"
        "sound Sound/t/melody.ogg melody notes=392,523,659 step=0.1 ring=0.4\n"
        "sound Sound/t/loop.wav loop notes=220,277,330,440 bpm=120 beats=4\n"
        "sound Sound/t/loop.ogg loop notes=220,277,330,440 bpm=120 beats=4\n");
    std::string out = testsupport::MakeTempDir("datagen-sounds"), again = testsupport::MakeTempDir("datagen-sounds");
    RunResult r = RunGenerator(src, out);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(RunGenerator(src, again).status, 0);
    const std::map<std::string, int> formats = {{"blip.wav", SF_FORMAT_WAV},  {"click.ogg", SF_FORMAT_OGG},
                                                {"chord.mp3", SF_FORMAT_MPEG}, {"melody.ogg", SF_FORMAT_OGG},
                                                {"loop.wav", SF_FORMAT_WAV},  {"loop.ogg", SF_FORMAT_OGG}};
    for (const auto& kv : formats) {
        SCOPED_TRACE(kv.first);
        std::string path = out + "/Sound/t/" + kv.first;
        int major = 0;
        std::vector<float> s = Decode(path, &major);
        ASSERT_GT(s.size(), 100u);
        EXPECT_EQ(major, kv.second);
        // Ogg streams get a random serial number from the encoder; ours are fixed.
        EXPECT_EQ(testsupport::ReadFile(path), testsupport::ReadFile(again + "/Sound/t/" + kv.first));
    }
    // 4 beats at 120 per minute: exactly two seconds, and the end meets the start.
    int major = 0;
    std::vector<float> loop = Decode(out + "/Sound/t/loop.wav", &major);
    EXPECT_EQ(loop.size(), 88200u);
    EXPECT_LT(LoopJump(loop), 1.0f);
    // Every Ogg page checksum is right (the serial was rewritten after encoding).
    std::string ogg = testsupport::ReadFile(out + "/Sound/t/loop.ogg");
    size_t pages = 0;
    for (size_t at = 0; at + 27 <= ogg.size();) {
        ASSERT_EQ(ogg.compare(at, 4, "OggS"), 0);
        size_t segs = static_cast<uint8_t>(ogg[at + 26]), body = 0;
        for (size_t i = 0; i < segs; ++i) body += static_cast<uint8_t>(ogg[at + 27 + i]);
        std::string page = ogg.substr(at, 27 + segs + body);
        uint32_t stored = Blob{page}.u32(22);
        std::memset(&page[22], 0, 4);
        uint32_t crc = 0;
        for (unsigned char c : page) {
            crc ^= static_cast<uint32_t>(c) << 24;
            for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
        EXPECT_EQ(crc, stored) << "page " << pages;
        at += page.size();
        ++pages;
    }
    EXPECT_GE(pages, 3u);
}

// How like itself a sound is when shifted by a lag of at least `minLag`
// seconds, as a normalised correlation (1: the shifted sound is the same),
// over lags that leave at least a quarter of the sound overlapping.
struct Likeness {
    double best = -1, bestLag = 0;  // the strongest, and its lag in seconds
    double firstLag = 0;            // the shortest lag at which it reaches `threshold`; 0: none
};
Likeness SelfLikeness(const std::vector<float>& sound, double minLag, double threshold) {
    // Averaged down to a quarter of the rate: the notes' pitch and rhythm stay.
    const size_t kDown = 4;
    const double rate = 44100.0 / kDown;
    std::vector<double> x(sound.size() / kDown);
    double mean = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        for (size_t k = 0; k < kDown; ++k) x[i] += sound[i * kDown + k];
        mean += x[i] /= kDown;
    }
    mean /= static_cast<double>(x.size());
    for (double& v : x) v -= mean;
    // The correlation at every lag at once: the inverse transform of the power
    // spectrum, padded so that the ends do not wrap onto each other.
    size_t n = x.size(), size = 1;
    while (size < 2 * n) size <<= 1;
    std::vector<std::complex<double>> f(size);
    for (size_t i = 0; i < n; ++i) f[i] = x[i];
    auto transform = [&](bool inverse) {
        for (size_t i = 1, j = 0; i < size; ++i) {
            size_t bit = size >> 1;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
            if (i < j) std::swap(f[i], f[j]);
        }
        for (size_t len = 2; len <= size; len <<= 1) {
            double angle = 2 * M_PI / static_cast<double>(len) * (inverse ? 1 : -1);
            std::complex<double> step(std::cos(angle), std::sin(angle));
            for (size_t i = 0; i < size; i += len) {
                std::complex<double> w(1);
                for (size_t k = 0; k < len / 2; ++k, w *= step) {
                    std::complex<double> a = f[i + k], b = f[i + k + len / 2] * w;
                    f[i + k] = a + b;
                    f[i + k + len / 2] = a - b;
                }
            }
        }
    };
    transform(false);
    for (auto& c : f) c = std::norm(c);
    transform(true);
    std::vector<double> energy(n + 1, 0.0);  // energy[i]: x[0..i)
    for (size_t i = 0; i < n; ++i) energy[i + 1] = energy[i] + x[i] * x[i];
    Likeness out;
    for (size_t lag = static_cast<size_t>(minLag * rate); lag <= n - n / 4; ++lag) {
        double both = (energy[n - lag] - energy[0]) * (energy[n] - energy[lag]);
        if (both <= 0) continue;
        double c = f[lag].real() / static_cast<double>(size) / std::sqrt(both);
        if (c >= threshold && out.firstLag == 0) out.firstLag = lag / rate;
        if (c > out.best) {
            out.best = c;
            out.bestLag = lag / rate;
        }
    }
    return out;
}

double Rms(const std::vector<float>& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(count));
}

TEST_F(GeneratorTest, TheScrollersTuneIsLongAndJoinsItsStart) {
    int major = 0;
    std::vector<float> tune = Decode(testsupport::DataDir() + "/Sound/cracktro/music.ogg", &major);
    EXPECT_EQ(major, SF_FORMAT_OGG);
    const size_t second = 44100;
    ASSERT_GE(tune.size(), 30 * second);
    const double kRepeat = 0.95;
    Likeness self = SelfLikeness(tune, 1.0, kRepeat);
    float peak = 0;
    for (float v : tune) peak = std::max(peak, std::fabs(v));
    double rms = Rms(tune, 0, tune.size());
    std::printf("tune: %.2f s, RMS %.3f (%.1f dBFS), peak %.3f, likest shift %.2f s at %.2f\n",
                tune.size() / 44100.0, rms, 20 * std::log10(rms), peak, self.bestLag, self.best);
    // It does not come back whole before its end.
    EXPECT_EQ(self.firstLag, 0) << "repeats after " << self.firstLag << " s";
    // Loud enough to carry the scroller, not clipping.
    EXPECT_GT(rms, 0.05);
    EXPECT_LT(peak, 0.99f);
    // The end runs into the start: no step at the seam beyond what the music
    // itself makes, both ends quiet, and the level goes on as before.
    EXPECT_LT(LoopJump(tune), 0.5f);
    EXPECT_LT(std::fabs(tune.front()), 0.02f);
    EXPECT_LT(std::fabs(tune.back()), 0.02f);
    double endLevel = Rms(tune, tune.size() - second, second), startLevel = Rms(tune, 0, second);
    EXPECT_LT(std::max(endLevel, startLevel) / std::min(endLevel, startLevel), 2.0);

    // The check finds a short loop played over and over: eight bars of 3.6 s.
    std::string src =
        Sources("sound Sound/t/bar.ogg loop notes=220,277,330,440,330,277,247,294 bpm=132 beats=8 wave=square\n");
    std::string out = testsupport::MakeTempDir("datagen-bar");
    ASSERT_EQ(RunGenerator(src, out).status, 0);
    std::vector<float> bar = Decode(out + "/Sound/t/bar.ogg", &major), copies;
    ASSERT_NEAR(bar.size() / 44100.0, 3.64, 0.01);
    for (int i = 0; i < 8; ++i) copies.insert(copies.end(), bar.begin(), bar.end());
    EXPECT_NEAR(SelfLikeness(copies, 1.0, kRepeat).firstLag, 3.64, 0.01);
}

// A name list of two and a string table of four.
const char* const kTablesManifest =
    "names Text/people.names\n"
    "  name \"Ada Lovelace\"\n"
    "  name \"Alan Turing\"\n"
    "strings Text/menu.qzstring\n"
    "  string Title \"Velmorack\"\n"
    "  string Apple \"Apfel\"\n"
    "  string Zebra \"Zebra\"\n"
    "  string Mango \"A longer text, with punctuation!\"\n";

TEST_F(GeneratorTest, NamesAndStringTablesFollowTheirLayouts) {
    std::string src = Sources(kTablesManifest);
    std::string out = testsupport::MakeTempDir("datagen-tables");
    RunResult r = RunGenerator(src, out);
    ASSERT_EQ(r.status, 0) << r.output;

    Blob names = Load(out + "/Text/people.names");
    ASSERT_EQ(names.size(), 8u + 2 * 48);
    EXPECT_EQ(names.u32(4), 2u);
    EXPECT_EQ(names.name(8, 48), "Ada Lovelace");
    EXPECT_EQ(names.name(56, 48), "Alan Turing");

    // The engine finds a string by a binary search that expects descending names.
    Blob st = Load(out + "/Text/menu.qzstring");
    uint32_t header = st.u32(12);
    uint32_t first = st.u32(header + 8), count = st.u32(header + 12);
    ASSERT_EQ(count, 4u);
    ASSERT_TRUE(st.has(first, 36 * count));
    auto lookup = [&](const std::string& key) -> std::string {
        int lo = 0, hi = static_cast<int>(count) - 1;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            std::string name = st.name(first + 36 * mid, 32);
            int c = std::strcmp(key.c_str(), name.c_str());
            if (c == 0) return st.bytes.c_str() + st.u32(first + 36 * mid + 32);
            if (c > 0) hi = mid - 1;
            else lo = mid + 1;
        }
        return "MISSING STRING";
    };
    EXPECT_EQ(lookup("Title"), "Velmorack");
    EXPECT_EQ(lookup("Apple"), "Apfel");
    EXPECT_EQ(lookup("Zebra"), "Zebra");
    EXPECT_EQ(lookup("Mango"), "A longer text, with punctuation!");
    EXPECT_EQ(lookup("Banana"), "MISSING STRING");
}

// What the generator writes, read by the engine's own readers: the name list,
// the string table and a sound in each container.
TEST_F(GeneratorTest, TablesAndSoundsReadBackThroughTheEngine) {
    std::string src = Sources(
        std::string(kTablesManifest) +
        "sound Sound/t/blip.wav blip freq=660 to=330 length=0.1\n"
        "sound Sound/t/chord.ogg chord notes=261.6,329.6,392 length=0.5\n"
        "sound Sound/t/chord.mp3 chord notes=261.6,329.6,392 length=0.5\n");
    std::string out = testsupport::MakeTempDir("datagen-engine");
    RunResult r = RunGenerator(src, out);
    ASSERT_EQ(r.status, 0) << r.output;

    brisvel::Kernel_Begin(brisvel::KernelConfig());
    auto load = [](brisvel::Resource* resource, const std::string& path) {
        std::string bytes = testsupport::ReadFile(path);
        brisvel::Data* data = brisvel::Data::CreateWithCopy(bytes.data(), unsigned(bytes.size()));
        resource->loadFromData(data);
        data->release();
    };
    Common::Names::NamesResource names(0);
    load(&names, out + "/Text/people.names");
    EXPECT_EQ(names.Length(), 2);
    EXPECT_STREQ(names.GetString(0), "Ada Lovelace");
    EXPECT_STREQ(names.GetString(1), "Alan Turing");

    brisvel::StringTableResource table(0);
    load(&table, out + "/Text/menu.qzstring");
    EXPECT_TRUE(table.isLoaded());
    EXPECT_EQ(table.getNumStrings(), 4);
    EXPECT_STREQ(table.getStringWithName("Title"), "Velmorack");
    EXPECT_STREQ(table.getStringWithName("Apple"), "Apfel");
    EXPECT_STREQ(table.getStringWithName("Zebra"), "Zebra");
    EXPECT_STREQ(table.getStringWithName("Mango"), "A longer text, with punctuation!");
    EXPECT_STREQ(table.getStringWithName("Banana"), "MISSING STRING");
    brisvel::Kernel_End();

    // The chord lasts half a second in every container; the compressed ones may
    // pad it by a frame or so of encoder delay.
    for (const char* name : {"blip.wav", "chord.ogg", "chord.mp3"}) {
        SCOPED_TRACE(name);
        sound::Decoder* decoder = nullptr;
        ASSERT_EQ(sound::Decoder::Open((out + "/Sound/t/" + name).c_str(), &decoder), sound::kOk);
        std::vector<float> samples(4096 * size_t(decoder->channels()));
        int64_t frames = 0, n = 0;
        float peak = 0;
        while ((n = decoder->read(samples.data(), 4096)) > 0) {
            frames += n;
            for (int64_t i = 0; i < n * decoder->channels(); ++i) peak = std::max(peak, std::fabs(samples[size_t(i)]));
        }
        EXPECT_EQ(n, 0) << "read to the end without an error";
        const double seconds = double(frames) / decoder->sampleRate();
        if (std::strcmp(name, "blip.wav") == 0) EXPECT_NEAR(seconds, 0.1, 0.005);
        else EXPECT_NEAR(seconds, 0.5, 0.1);
        EXPECT_GT(peak, 0.1f) << "audible";
        EXPECT_LE(peak, 1.0f);
        delete decoder;
    }
}

TEST_F(GeneratorTest, StaleFilesAreRemovedAndForeignFoldersLeftAlone) {
    std::string src = Sources("texture Textures/one.qztex 2x2\n  fill #FF0000\n");
    std::string out = testsupport::MakeTempDir("datagen-stale");
    ASSERT_EQ(RunGenerator(src, out).status, 0);
    testsupport::WriteFile(out + "/Textures/old/gone.qztex", "x");
    ASSERT_EQ(RunGenerator(src, out).status, 0);
    EXPECT_FALSE(fs::exists(out + "/Textures/old"));
    EXPECT_TRUE(fs::exists(out + "/Textures/one.qztex"));

    std::string foreign = testsupport::MakeTempDir("datagen-foreign");
    testsupport::WriteFile(foreign + "/precious.txt", "keep me");
    RunResult r = RunGenerator(src, foreign);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("not a generated data folder"), std::string::npos) << r.output;
    EXPECT_EQ(testsupport::ReadFile(foreign + "/precious.txt"), "keep me");
}

TEST_F(GeneratorTest, ManifestErrorsNameTheLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"frob Textures/x.qztex\n", "manifest.txt:1: unknown directive 'frob'"},
        {"frame ball 8x8\n", "manifest.txt:1: 'frame' outside a sheet"},
        {"texture Textures/x.png 8x8\n", "must end in .qztex"},
        {"texture ../x.qztex 8x8\n", "bad data path"},
        {"texture Textures/x.qztex 8x8\n  fill #GG0000\n", "manifest.txt:2: colour '#GG0000' is not hexadecimal"},
        {"texture Textures/x.qztex 8x8\n  disc 4 4 3\n", "manifest.txt:2: missing colour"},
        {"texture Textures/x.qztex 8x8 colour=red\n", "unknown option 'colour'"},
        {"texture Textures/a.qztex 8x8\ntexture Textures/A.qztex 8x8\n", "already made by"},
        {"sheet Textures/s.ssht texture=s.qztex\nframe " + std::string(64, 'a') + " 4x4\n  fill #FFFFFF\n",
         "manifest.txt:2: frame name '" + std::string(64, 'a') + "' is 64 characters long; at most 63 fit"},
        {"font Fonts/f.qzfnt face=NoSuchFace sizes=12\n", "typeface 'NoSuchFace' not found"},
        {"text Text/t.text\n  string k \"one\"\n  string k \"two\"\n", "key 'k' already has another text"},
        {"text Text/t.text\n  string k \"" + std::string(130, 'x') + "\"\n", "longer than 127 bytes"},
        {"sound Sound/x.wav hum\n", "unknown sound kind 'hum'"},
        {"sound Sound/x.wav blip pitch=3\n", "has no option 'pitch'"},
        {"sound Sound/x.wav loop bpm=120\n  melody A4 . H4\n", "manifest.txt:2: 'H4' is not a row"},
        {"sound Sound/x.wav loop bpm=120\n  melody A4 . C5\n  bass A2 A3\n", "a whole number of times"},
        {"sound Sound/x.wav blip\n  melody A4\n", "manifest.txt:2: 'melody' rows belong under a loop sound"},
        {"sound Sound/x.wav loop bpm=120 beats=4\n  bass A2\n", "has no option 'beats'"},
        {"shader Shaders/s.qzshader source=s.glsl\n  variant v vs=vsMain ps=psMain\n", "has no entry function"},
        {"texture Textures/verylongnameverylongnameverylongname.qztex 2x2\n", "longer than 39 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::string src = Sources(c.first, {{"s.glsl", "vec4 vsOther() { return vec4(0.0); }\n"}});
        std::string out = testsupport::MakeTempDir("datagen-err");
        RunResult r = RunGenerator(src, out);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(c.second), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(out + "/package.toc"));
    }
}

}  // namespace
