// The drxsprite directive: the sprite tables and masks the generator writes for the
// game, and the manifest errors it names by line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DataReaders.h"
#include "GeneratorRun.h"
#include "TestSupport.h"

using namespace datacheck;
namespace fs = std::filesystem;

namespace {

const std::string kSheet = "sheet Textures/drossifax/Drossifax.ssht texture=drossifax/Drossifax.qztex\n";

TEST(DrxSprite, TablesGiveTightBoxesAndMasksFromOpaquePixelsOnly) {
    ASSERT_TRUE(fs::is_regular_file(Generator()));
    // Frame k of sBox grows by a pixel; sSoft is too faint for a mask bit and is
    // not precise, so its box is every pixel with any alpha.
    std::string src = Sources(kSheet +
                              "drxsprite sBox 8x4 frames=2 origin=4,0 precise\n"
                              "  rect 2 1 {2+k} 2 #FFFFFF\n"
                              "drxsprite sSoft 6x6 frames=1 origin=3,3\n"
                              "  rect 1 1 2 2 #FFFFFF40\n"
                              "drxsprite sNone 4x4 frames=1 origin=0,0 precise mask=empty\n"
                              "  fill #FFFFFF\n");
    std::string gen = MakeDrxTables(src, "drx-gen");
    std::string listing = testsupport::ReadFile(gen + "/DrxSprites.txt");
    EXPECT_NE(listing.find("sBox 8x4 2 4,0 1 precise 2,1,4,2"), std::string::npos) << listing;
    EXPECT_NE(listing.find("sSoft 6x6 1 3,3 1 box 1,1,2,2"), std::string::npos) << listing;
    std::string code = testsupport::ReadFile(gen + "/DrxSprites.cpp");
    EXPECT_NE(code.find("sBox_0_mask"), std::string::npos);
    EXPECT_NE(code.find("sBox_1_mask"), std::string::npos);
    EXPECT_EQ(code.find("sSoft_0_mask"), std::string::npos) << "only precise sprites carry masks";
    EXPECT_NE(code.find("sNone_0_mask"), std::string::npos);
    EXPECT_TRUE(fs::exists(gen + "/DrxSprites.h"));

    // The same manifest makes the frames in the data folder.
    std::string out = testsupport::MakeTempDir("drx-data");
    RunResult data = RunGenerator(src, out);
    EXPECT_EQ(data.status, 0) << data.output;
    EXPECT_TRUE(fs::exists(out + "/Textures/drossifax/Drossifax.ssht"));
}

TEST(DrxSprite, AFinerCopyPaintsTheSameShapesScaledWithSharpEdges) {
    // sFine paints sBox's operations three times finer: size, origin and box all grow
    // threefold, and an edge on a unit boundary stays one pixel sharp (no mask bit and no
    // box pixel outside the scaled rectangle).
    std::string src = Sources(kSheet +
                              "drxsprite sBox 8x4 frames=2 origin=4,0 precise\n"
                              "  rect 2 1 {2+k} 2 #FFFFFF\n"
                              "drxsprite sFine 8x4 frames=2 origin=4,0 precise scale=3 like=sBox\n"
                              "drxsprite sBig 4x4 frames=1 origin=2,2 scale=2\n"
                              "  disc 2 2 1 #FFFFFF\n");
    std::string gen = MakeDrxTables(src, "drx-gen");
    std::string listing = testsupport::ReadFile(gen + "/DrxSprites.txt");
    EXPECT_NE(listing.find("sBox 8x4 2 4,0 1 precise 2,1,4,2"), std::string::npos) << listing;
    EXPECT_NE(listing.find("sFine 24x12 2 12,0 1 precise 6,3,14,8"), std::string::npos) << listing;
    // A disc of radius 1 unit at (2, 2) is a disc of radius 2 pixels at (4, 4) at scale 2:
    // pixels 2 to 5, its rim a pixel wide and not two.
    EXPECT_NE(listing.find("sBig 8x8 1 4,4 1 box 2,2,5,5"), std::string::npos) << listing;
    RunResult data = RunGenerator(src, testsupport::MakeTempDir("drx-data"));
    EXPECT_EQ(data.status, 0) << data.output;
}

TEST(DrxSprite, APlacedCopySetsTheShapesIntoItsOwnFrameAndAtSpreadsTheMotionOverItsFrames) {
    // sBar's bar steps a unit right each of its three frames. sBig sets its operations
    // into a 40x20 frame, 2 pixels a unit from pixel (10, 2), over five frames taking
    // sBar's motion at k / 2: frame k's bar (2 pixels wide) starts at pixel 10 + k, half
    // a unit's step that sBar itself never draws in between.
    std::string src = Sources(kSheet +
                              "drxsprite sBar 8x4 frames=3 origin=0,0\n"
                              "  rect {k} 1 1 2 #FFFFFF\n"
                              "drxsprite sBig 40x20 frames=5 origin=20,10 like=sBar place=10,2,2 at={k/2}\n");
    std::string gen = MakeDrxTables(src, "drx-gen");
    std::string listing = testsupport::ReadFile(gen + "/DrxSprites.txt");
    EXPECT_NE(listing.find("sBig 40x20 5 20,10 1 box 10,4,15,7"), std::string::npos) << listing;
    std::string out = testsupport::MakeTempDir("drx-data");
    RunResult data = RunGenerator(src, out);
    ASSERT_EQ(data.status, 0) << data.output;
    Sheet sheet = LoadSheetFile(out, "Textures/drossifax/Drossifax.ssht");
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const Frame* f = sheet.find("sBig_" + std::to_string(k));
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->w, 40);
        ASSERT_EQ(f->h, 20);
        auto alpha = [&](int x, int y) { return sheet.tex.image.alpha(f->x + x, f->y + y); };
        for (int y : {4, 7}) {
            EXPECT_EQ(alpha(10 + k, y), 255);
            EXPECT_EQ(alpha(11 + k, y), 255);
            EXPECT_EQ(alpha(9 + k, y), 0);
            EXPECT_EQ(alpha(12 + k, y), 0);
        }
        EXPECT_EQ(alpha(10 + k, 3), 0);
        EXPECT_EQ(alpha(10 + k, 8), 0);
    }
}

TEST(DrxSprite, ErrorsNameTheManifestLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"drxsprite sA 4x4 frames=1 origin=0,0\n", "manifest.txt:1: declare the sheet Textures/drossifax/Drossifax.ssht"},
        {kSheet + "drxsprite sA 4x4 frames=1 origin=0,0 sheet=2\n", "manifest.txt:2: declare the sheet Textures/drossifax/Drossifax2.ssht"},
        {kSheet + "drxsprite sA 4x4 origin=0,0\n", "manifest.txt:2: a drxsprite needs frames=N and origin=X,Y"},
        {kSheet + "drxsprite sA 4x4 frames=129 origin=0,0\n", "manifest.txt:2: a drxsprite holds 1..128 frames"},
        {kSheet + "drxsprite sA 4x4 frames=0 origin=0,0\n", "manifest.txt:2: a drxsprite holds 1..128 frames"},
        {kSheet + "drxsprite s-A 4x4 frames=1 origin=0,0\n", "manifest.txt:2: sprite name 's-A' must be a C identifier"},
        {kSheet + "drxsprite sA 4 frames=1 origin=0,0\n", "manifest.txt:2: size '4' must be WIDTHxHEIGHT"},
        {kSheet + "drxsprite sA 4x4 frames=1 origin=0\n", "manifest.txt:2: origin must be X,Y"},
        {kSheet + "drxsprite sA 4x4 frames=1 origin=0,0 sheet=3\n", "manifest.txt:2: sheet must be 1 or 2"},
        {kSheet + "drxsprite sA 4x4 frames=1 origin=0,0 mask=empty\n", "manifest.txt:2: mask=empty needs precise"},
        {kSheet + "drxsprite sA 4x4 frames=1 origin=0,0 precise mask=full\n", "manifest.txt:2: mask may only be 'empty'"},
        {kSheet + "drxsprite sA 4x4 frames=1 origin=0,0 shiny\n", "manifest.txt:2: unknown word 'shiny'"},
        {kSheet + "drxsprite sA 4x4 frames=1 origin=0,0\ndrxsprite sA 4x4 frames=1 origin=0,0\n",
         "manifest.txt:3: sprite 'sA' already listed at"},
        {kSheet + "drxsprite sA 4x4 frames=1 origin=0,0 scale=9\n", "manifest.txt:2: scale must be 1 to 8"},
        {kSheet + "drxsprite sA 4x4 frames=1 origin=0,0 like=sB\n",
         "manifest.txt:2: like=sB names no drxsprite listed before"},
        {kSheet + "drxsprite sA 4x4 frames=1 origin=0,0\ndrxsprite sB 4x4 frames=2 origin=0,0 like=sA\n",
         "manifest.txt:3: 'sB' must have the size and frames of 'sA' (4x4, 1 frames)"},
        {kSheet + "drxsprite sA 4x4 frames=1 origin=0,0\ndrxsprite sB 4x4 frames=1 origin=0,0 like=sA\n"
                  "  disc 2 2 1 #FFFFFF\n",
         "manifest.txt:4: 'disc' paints and belongs to a texture or a frame"},
        {kSheet + "drxsprite sA 4x4 frames=1 origin=0,0 scale=2\n  print DejaVuSans 8 #FFFFFF 0 4 \"A\"\n",
         "manifest.txt:3: 'print' cannot be painted at a scale"},
        {kSheet + "drxsprite sA 4x4 frames=1 origin=0,0 place=0,0,2\n", "manifest.txt:2: place= and at= go with like="},
        {kSheet + "drxsprite sA 4x4 frames=1 origin=0,0 at=0\n", "manifest.txt:2: place= and at= go with like="},
        {kSheet + "drxsprite sA 4x4 frames=1 origin=0,0\ndrxsprite sB 8x8 frames=1 origin=0,0 like=sA place=1,2\n",
         "manifest.txt:3: place must be X,Y,S"},
        {kSheet + "drxsprite sA 4x4 frames=1 origin=0,0\ndrxsprite sB 8x8 frames=1 origin=0,0 like=sA place=1,2,0\n",
         "manifest.txt:3: the place's scale must be above 0 and at most 16"},
        {kSheet + "drxsprite sA 4x4 frames=1 origin=0,0\ndrxsprite sB 4x4 frames=1 origin=0,0 like=sA place=0,0,2 scale=2\n",
         "manifest.txt:3: place= sets the scale itself"},
        {kSheet + "drxsprite sA 4x4 frames=2 origin=0,0\ndrxsprite sB 4x4 frames=4 origin=0,0 like=sA at={k}\n",
         "manifest.txt:3: at= gives 3 for frame 3, outside 0..2 (the frames of 'sA')"},
        {kSheet + "drxsprite sA 4x4 frames=2 origin=0,0\ndrxsprite sB 4x4 frames=3 origin=0,0 like=sA at={q}\n",
         "manifest.txt:3: in {q}: unknown variable 'q'"},
        {kSheet + "drxsprite sA 4x4 frames=1 origin=0,0\ndrxsprite sB 8x8 frames=1 origin=0,0 like=sA place=0,0,2\n"
                  "drxsprite sC 8x8 frames=1 origin=0,0 like=sB\n",
         "manifest.txt:4: like=sB names a copy that is itself placed or resampled"},
        {kSheet + "drxsprite sA 4x4 frames=1 origin=0,0\ndrxsprite sB 8x8 frames=1 origin=0,0 like=sA at=0\n",
         "manifest.txt:3: 'sB' must have the size and frames of 'sA' (4x4, 1 frames)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::string out = testsupport::MakeTempDir("drx-err");
        RunResult r = RunGenerator(Sources(c.first), out);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(c.second), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(out + "/package.toc"));
    }
}

}  // namespace
