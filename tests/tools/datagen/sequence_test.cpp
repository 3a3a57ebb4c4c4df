// Numbered sequences of frames and sounds, expressions in manifests, long frame names,
// paths made twice and sheets too large for one texture: the generator run on small
// manifests, its output read back byte by byte and through the engine's sheet reader.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "DataReaders.h"
#include "GeneratorRun.h"
#include "SpriteSheet.h"
#include "TestSupport.h"
#include "brisvel/file/Data.h"
#include "brisvel/kernel/Kernel.h"

using namespace datacheck;
namespace fs = std::filesystem;

namespace {

class Sequences : public ::testing::Test {
protected:
    // SetUp asserts that the path Generator() returns is a regular file, so each test stops before
    // running anything and prints that path when the generator is absent.
    void SetUp() override { ASSERT_TRUE(fs::is_regular_file(Generator())) << "no generator at " << Generator(); }

    // Runs the generator on one manifest; the data folder it wrote.
    std::string Generate(const std::string& manifest) {
        std::string out = testsupport::MakeTempDir("datagen-seq");
        RunResult r = RunGenerator(Sources(manifest), out);
        // This is EXPECT, not ASSERT, so a failed run still returns the folder and prints the
        // generator's output. The test then goes on to its own reads and fails there too.
        EXPECT_EQ(r.status, 0) << r.output;
        return out;
    }

    // The pixels of one frame of a sheet, row by row.
    static std::vector<uint32_t> Pixels(const Sheet& s, const Frame& f) {
        // The walk is row-major over the frame's rectangle. Two frames compare equal only when
        // they have the same size and every pixel matches at the same relative position.
        std::vector<uint32_t> px;
        for (int y = f.y; y < f.y + f.h; ++y)
            for (int x = f.x; x < f.x + f.w; ++x) px.push_back(s.tex.image.at(x, y));
        return px;
    }
};

// Number of sign changes of a mono sound file (a measure of its pitch).
int ZeroCrossings(const std::string& path) {
    SF_INFO info;
    // In read mode, libsndfile expects the format field to be zero, so the whole struct is cleared
    // before the call.
    std::memset(&info, 0, sizeof info);
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    // An unopenable file yields -1. The caller then fails, because -1 is never above last + 20.
    if (!f) return -1;
    // The buffer holds one float per frame, which fits only a single-channel file.
    std::vector<float> s(static_cast<size_t>(info.frames));
    sf_readf_float(f, s.data(), info.frames);
    sf_close(f);
    int n = 0;
    // Each adjacent pair whose signs differ counts once, and zero counts as non-negative. For
    // example, samples 0.5, -0.2, -0.1, 0.3 give 2.
    for (size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}

}  // namespace

TEST_F(Sequences, TwelveFramesComeInOrderWithTheirRectanglesAndMoveWithTheIndex) {
    std::string data = Generate(
        "sheet Textures/seq.ssht texture=seq.qztex\n"
        "frame head 6x6\n"
        "  fill #0000FF\n"
        "frames body_%03d 12 40x10 first=3 offset=-2,5\n"
        "  rect {k*2} 0 4 10 #FF0000\n"
        "  disc 34 5 {1 + 3*p} #00FF00\n"
        "frame tail 6x6\n"
        "  fill #FFFF00\n");
    Sheet s = LoadSheetFile(data, "Textures/seq.ssht");
    // There are 14 frames: head, the twelve members of the sequence, then tail, in manifest order.
    ASSERT_EQ(s.frames.size(), 14u);
    EXPECT_EQ(s.frames.front().name, "head");
    EXPECT_EQ(s.frames.back().name, "tail");
    for (int k = 0; k < 12; ++k) {
        // Index 0 is head, so member k sits at 1 + k. Its name uses first=3: k=0 is body_003 and
        // k=11 is body_014, zero-padded by %03d.
        const Frame& f = s.frames[1 + k];
        char name[32];
        std::snprintf(name, sizeof name, "body_%03d", 3 + k);
        SCOPED_TRACE(name);
        EXPECT_EQ(f.name, name);
        EXPECT_EQ(f.w, 40);
        EXPECT_EQ(f.h, 10);
        EXPECT_EQ(f.ox, -2);
        EXPECT_EQ(f.oy, 5);
        // The frame must lie wholly inside the texture before its pixels are read.
        ASSERT_TRUE(f.x >= 0 && f.y >= 0 && f.x + f.w <= s.tex.width && f.y + f.h <= s.tex.height);
        for (const Frame& g : s.frames) {
            if (&g == &f) continue;
            // This is an overlap test on half-open ranges. Two frames that only share an edge (f.x
            // + f.w == g.x) do not count as overlapping.
            EXPECT_FALSE(f.x < g.x + g.w && g.x < f.x + f.w && f.y < g.y + g.h && g.y < f.y + f.h) << g.name;
        }
        // The red bar starts at 2k: fully red there, clear just left of it.
        uint32_t inBar = s.tex.image.at(f.x + 2 * k + 1, f.y + 5);
        // The bar is drawn at {k*2} with width 4. At k=3 it covers x 6..9, so 2k+1 = 7 lies inside
        // it.
        EXPECT_EQ(inBar, 0xFFFF0000u);
        if (k > 0) {
            EXPECT_EQ(s.tex.image.alpha(f.x + 2 * k - 1, f.y + 5), 0);
            // s.frames[k] is the previous member. For k=1, that is body_003, compared with
            // body_004.
            EXPECT_NE(Pixels(s, f), Pixels(s, s.frames[k])) << "the same picture as the frame before";
        }
        // The green disc grows with the phase.
        if (k == 0 || k >= 8) {
            // The point is two pixels above the disc's centre. The test expects it clear at k=0
            // and covered from k=8 on, and leaves the frames between unchecked.
            EXPECT_EQ(s.tex.image.alpha(f.x + 34, f.y + 3), k >= 8 ? 255 : 0);
        }
    }
}

TEST_F(Sequences, ExpressionsInNumbersAndTexts) {
    std::string data = Generate(
        "texture Textures/e.qztex 16x4\n"
        "  rect {2*cos(60) + min(3, 5, 9) - abs(-1)} 0 {floor(7/2)} {max(1,4)} #FF0000\n"
        "sheet Textures/t.ssht texture=t.qztex\n"
        "frame lit 24x14\n"
        "  print DejaVuSans 12 #FFFFFF 1 12 \"{{7}}\"\n"
        "frames t%d 2 24x14 first=6\n"
        "  print DejaVuSans 12 #FFFFFF 1 12 \"{{{i}}}\"\n");
    TextureData e = LoadQzTexFile(data + "/Textures/e.qztex");
    ASSERT_EQ(e.image.width, 16);
    // The row is filled only for x 3..5. That needs the x expression to be 3: 2*cos(60) must give
    // 1, plus 3 minus 1. The width floor(7/2) must give 3, and the height max(1,4) = 4 covers row
    // 2.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(e.image.alpha(x, 2), x >= 3 && x < 6 ? 255 : 0) << x;
    Sheet t = LoadSheetFile(data, "Textures/t.ssht");
    ASSERT_EQ(t.frames.size(), 3u);
    // At least some ink confirms that the literal frame drew text rather than nothing.
    EXPECT_GT(t.inkPixels(t.frames[0]), 10);
    // Doubled braces print a single brace, and {i} is the member's number. With first=6, t7 prints
    // {7}, which matches the literal frame's text.
    EXPECT_EQ(Pixels(t, t.frames[2]), Pixels(t, t.frames[0])) << "t7 reads {7}, as the literal braces do";
    EXPECT_NE(Pixels(t, t.frames[1]), Pixels(t, t.frames[0])) << "t6 reads {6}";
}

TEST_F(Sequences, SoundSequenceMakesNumberedDistinctClips) {
    std::string data = Generate(
        "sounds Sound/s/boom%d.wav 4 blip first=1 freq={200*(k+1)} to={200*(k+1)} length={0.1+0.02*k}\n");
    int last = 0;
    for (int i = 1; i <= 4; ++i) {
        std::string path = data + "/Sound/s/boom" + std::to_string(i) + ".wav";
        SCOPED_TRACE(path);
        ASSERT_TRUE(fs::is_regular_file(path));
        int crossings = ZeroCrossings(path);
        // last starts at 0, so the first clip must already exceed 20 crossings. Each later clip
        // must beat the previous one by more than 20.
        EXPECT_GT(crossings, last + 20) << "each clip higher than the one before";
        last = crossings;
    }
    // With first=1 and 4 members, only numbers 1..4 are written.
    EXPECT_FALSE(fs::exists(data + "/Sound/s/boom0.wav"));
    EXPECT_FALSE(fs::exists(data + "/Sound/s/boom5.wav"));
}

TEST_F(Sequences, SixtyThreeCharacterNamesReachTheEngineAndStayOutOfTheSectionTable) {
    // %02d adds two digits, so the two members are stem00 and stem01, 63 characters each.
    const std::string stem(61, 'n');  // + two digits = 63 characters
    std::string data = Generate("sheet Textures/long.ssht texture=long.qztex\n"
                                "frame short 4x4\n"
                                "  fill #FFFFFF\n"
                                "frames " + stem + "%02d 2 5x3\n"
                                "  rect 0 0 {k+1} 3 #FFFFFF\n");
    Sheet s = LoadSheetFile(data, "Textures/long.ssht");
    ASSERT_EQ(s.frames.size(), 3u);
    EXPECT_EQ(s.frames[1].name, stem + "00");
    ASSERT_EQ(s.tex.sections.size(), 1u) << "a texture section holds 31 characters: long names are left out";
    EXPECT_EQ(s.tex.sections[0].name, "short");

    // The sheet lives in the inner block, so it is destroyed before Kernel_End runs.
    brisvel::Kernel_Begin(brisvel::KernelConfig());
    {
        // The frames as the engine reads them (without the texture, which needs a device).
        std::string bytes = testsupport::ReadFile(data + "/Textures/long.ssht");
        // The size check guarantees that bytes 4..67 exist before these 64 bytes are zeroed.
        // Clearing them is what keeps the engine reader away from the texture.
        ASSERT_GT(bytes.size(), 72u);
        std::memset(&bytes[4], 0, 64);
        brisvel::Data* raw = brisvel::Data::CreateEmpty(unsigned(bytes.size()));
        std::memcpy(raw->bytes, bytes.data(), bytes.size());
        // The size is set explicitly to the file's length after copying into the buffer.
        raw->size = unsigned(bytes.size());
        SpriteSheetResource sheet(0);
        sheet.loadFromData(raw);
        raw->release();
        ASSERT_EQ(sheet.GetFrameCount(), 3);
        for (int k = 0; k < 2; ++k) {
            const Frame& want = s.frames[1 + k];
            ASSERT_EQ(want.name.size(), 63u);
            // The lookup uses the full 63-character name, which the texture's section table could
            // not hold.
            const SpriteFrame* f = sheet.GetSpriteFrame(want.name.c_str());
            ASSERT_NE(f, nullptr) << want.name;
            EXPECT_EQ(f->record->x, want.x);
            EXPECT_EQ(f->record->y, want.y);
            EXPECT_EQ(f->record->width, 5);
        }
    }
    brisvel::Kernel_End();
}

TEST_F(Sequences, ErrorsNameTheManifestLine) {
    const std::string sheet = "sheet Textures/s.ssht texture=s.qztex\n";
    const std::pair<std::string, std::string> cases[] = {
        {sheet + "frames " + std::string(62, 'a') + "%d 11 4x4\n",
         "manifest.txt:2: frame name '" + std::string(62, 'a') + "10' is 64 characters long; at most 63 fit"},
        {sheet + "frames body 3 4x4\n", "manifest.txt:2: 'body' must hold exactly one integer conversion"},
        {sheet + "frames b%d_%d 3 4x4\n", "manifest.txt:2: 'b%d_%d' must hold exactly one integer conversion"},
        {sheet + "frames b%s 3 4x4\n", "manifest.txt:2: 'b%s' must hold one integer conversion"},
        {sheet + "frames b%d 0 4x4\n", "manifest.txt:2: a sequence holds 1..10000 members"},
        {sheet + "frames b%d 3 4x4 step=2\n", "manifest.txt:2: unknown option 'step'"},
        {sheet + "frames b%d 3 4x4\nframes b%d 2 4x4 first=2\n", "manifest.txt:3: frame 'b2' listed twice"},
        {"frames b%d 3 4x4\n", "manifest.txt:1: 'frames' outside a sheet"},
        {sheet + "frames b%d 3 4x4\n  rect 0 0 {4/(k-1)} 2 #FFFFFF\n", "manifest.txt:3: in {4/(k-1)}: division by zero"},
        {sheet + "frames b%d 3 4x4\n  rect 0 0 {q} 2 #FFFFFF\n", "manifest.txt:3: in {q}: unknown variable 'q'"},
        {sheet + "frames b%d 3 4x4\n  rect 0 0 {tan(k)} 2 #FFFFFF\n", "unknown function 'tan'"},
        {sheet + "frames b%d 3 4x4\n  rect 0 0 {1+} 2 #FFFFFF\n", "manifest.txt:3: in {1+}: missing a value"},
        {sheet + "frames b%d 3 4x4\n  rect 0 0 {(1 2 #FFFFFF\n", "manifest.txt:3: '{' without its '}'"},
        {"sounds Sound/a.wav 2 blip\n", "manifest.txt:1: 'Sound/a.wav' must hold exactly one integer conversion"},
        {"sounds Sound/a%d.wav 2 blip pitch={k}\n", "manifest.txt:1: sound kind 'blip' has no option 'pitch'"},
        {"sounds a%d.wav 2 blip\n", "manifest.txt:1: sounds live under Sound/"},
        {"sounds Sound/a%d.wav 2 blip first=1 first=2\n", "manifest.txt:1: option 'first' given twice"},
        {sheet + "frames f%d 5 2000x2000\n", "sheet Textures/s.ssht overflows"},
    };
    // Each case gets its own output folder. That way, the package.toc check cannot see a file left
    // by another case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::string out = testsupport::MakeTempDir("datagen-err");
        RunResult r = RunGenerator(Sources(c.first), out);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(c.second), std::string::npos) << r.output;
        // A failed run must not leave a package index behind.
        EXPECT_FALSE(fs::exists(out + "/package.toc"));
    }
}

TEST_F(Sequences, APathMadeTwiceNamesBothLines) {
    const std::pair<std::string, std::string> cases[] = {
        {"sound Sound/x1.wav blip\n", "# a clip\nsounds Sound/X%d.wav 2 click\n"},
        {"texture Textures/s.qztex 4x4\n", "\nsheet Textures/s.ssht texture=s.qztex\nframe a 4x4\n"},
        {"sheet Textures/s.ssht texture=a.qztex\nframe a 4x4\n", "\nsheet Textures/s.ssht texture=b.qztex\nframe a 4x4\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        // SourceFiles returns the root it wrote to. The expected message names the first manifest
        // by that root plus its relative path.
        std::string src = SourceFiles({{"a/manifest.txt", c.first}, {"b/manifest.txt", c.second}});
        RunResult r = RunGenerator(src, testsupport::MakeTempDir("datagen-twice"));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find("b/manifest.txt:2: "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("is already made by " + src + "/a/manifest.txt:1"), std::string::npos) << r.output;
    }
    // Fonts and tables are the entries that merge across manifests.
    std::string merged = SourceFiles({{"a/manifest.txt", "font Fonts/f.qzfnt face=DejaVuSans sizes=10\n"
                                                         "text Text/t.text\n  string a \"A\"\n"},
                                      {"b/manifest.txt", "font Fonts/f.qzfnt sizes=12\n"
                                                         "text Text/t.text\n  string a \"A\"\n  string b \"B\"\n"}});
    RunResult r = RunGenerator(merged, testsupport::MakeTempDir("datagen-merge"));
    EXPECT_EQ(r.status, 0) << r.output;
}
