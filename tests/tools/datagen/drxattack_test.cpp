// The drxattack directive: the attack records and attack sets the generator writes for
// the game, the sprites it draws for them, and the manifest errors it names by line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "GeneratorRun.h"
#include "TestSupport.h"

using namespace datacheck;
namespace fs = std::filesystem;

namespace {

const std::string kSheet = "sheet Textures/drossifax/Drossifax2.ssht texture=drossifax/Drossifax2.qztex\n";
// A two-step chain: step 0 names step 1 with next= and combo=3, and step 1 has no follow-up. Step
// 0 lists four phase lengths before the -1, so its sprites get four images.
const std::string kJab =
    "drxattack neutralAttackIdDS_MONK_0 phases=3,2,2,6,-1 sprite=sJab pose=forward damage=12 knockback=260,-180 "
    "pause=3 drag=85 next=neutralAttackIdDS_MONK_1 combo=3\n"
    "drxattack neutralAttackIdDS_MONK_1 phases=3,2,6,-1 sprite=sJab2 damage=12 knockback=260,-180 away\n";

// One manifest is checked in every output: the attack header and code, the MONK attack set, the
// sprite listing, a hitbox mask, and finally a full data run.
TEST(DrxAttack, RecordsSetsAndSpritesComeFromOneLineEach) {
    // Stops at once when the generator binary is missing, instead of failing every file read
    // below.
    ASSERT_TRUE(fs::is_regular_file(Generator()));
    // The throw lines show both ways of getting a body: sprite=sThrow draws it, and uses=sThrow
    // reuses the one an earlier line drew. box=none and fx=none drop those two sprites.
    std::string src = Sources(kSheet + kJab +
                              "drxattack throwItemIdDS_MONK_0 phases=2,4,8,-1 sprite=sThrow box=none fx=none damage=3 "
                              "throw=1600,-250\n"
                              "drxattack throwItemUpIdDS_MONK_0 phases=2,4,8,-1 uses=sThrow box=none throw=0,-1800\n");
    std::string gen = MakeDrxTables(src, "drxattack-gen");
    // The generated attack files are read from the folder that MakeDrxTables returns.
    std::string code = testsupport::ReadFile(gen + "/DrxAttacks.cpp");
    std::string header = testsupport::ReadFile(gen + "/DrxAttacks.h");
    EXPECT_NE(header.find("extern const AttackInfo neutralAttackIdDS_MONK_1;"), std::string::npos);
    // next= on step 0 must put a pointer to step 1 directly before the quoted name of step 0.
    EXPECT_NE(code.find("&neutralAttackIdDS_MONK_1, \"neutralAttackIdDS_MONK_0\""), std::string::npos) << code;
    // The phases 3,2,2,6,-1 are written as floats, and the slot after the -1 holds 0.0f.
    EXPECT_NE(code.find("{3.0f, 2.0f, 2.0f, 6.0f, -1.0f, 0.0f"), std::string::npos);
    // sprite=sJab expands to five pointers: the body twice, then the Hit, Box and FX sprites named
    // from the same base.
    EXPECT_NE(code.find("&Sprites::sJab, &Sprites::sJab, &Sprites::sJabHit, &Sprites::sJabBox, &Sprites::sJabFX"),
              std::string::npos);
    // With box=none and fx=none, the last two of the five pointers are null.
    EXPECT_NE(code.find("&Sprites::sThrow, &Sprites::sThrow, &Sprites::sThrowHit, nullptr, nullptr"), std::string::npos)
        << "a throw shares its body and has no box";
    EXPECT_NE(code.find("1600, -250"), std::string::npos);
    // The set: slot 1 neutralAttack, 13 throwItemUp, 15 throwItem; follow-up steps stay out.
    size_t set = code.find("CharacterAttacks_MONK[24] = {");
    ASSERT_NE(set, std::string::npos);
    // The cut runs from the array to its first "};", so the searches below see only MONK's set and
    // not any other array.
    std::string monk = code.substr(set, code.find("};", set) - set);
    EXPECT_NE(monk.find("nullptr, &neutralAttackIdDS_MONK_0,"), std::string::npos) << monk;
    EXPECT_NE(monk.find("&throwItemUpIdDS_MONK_0, nullptr, &throwItemIdDS_MONK_0,"), std::string::npos) << monk;
    // Only step 0 of a chain enters the set, so no entry may mention step 1.
    EXPECT_EQ(monk.find("MONK_1"), std::string::npos);
    // The hitbox is solid only in the active image (1 by default).
    std::string listing = testsupport::ReadFile(gen + "/DrxSprites.txt");
    // The fields are name, size, image count, origin, sheet number and kind. sJabBox has 4 images,
    // one per phase before the -1, and sheet 2 because kSheet declares Drossifax2.
    EXPECT_NE(listing.find("sJabBox 48x32 4 24,0 2 precise"), std::string::npos) << listing;
    // The body is a "box" sprite and its hitbox is "precise". Only precise sprites carry masks,
    // which is why the mask search below uses sJabBox.
    EXPECT_NE(listing.find("sJab 48x32 4 24,0 2 box"), std::string::npos);
    EXPECT_NE(listing.find("sJabHit 48x32 1 24,0 2 precise"), std::string::npos);
    std::string sprites = testsupport::ReadFile(gen + "/DrxSprites.cpp");
    // 192 equals 48 × 32 / 8, so the mask holds one bit per pixel of the 48x32 image.
    size_t mask0 = sprites.find("sJabBox_0_mask[192] = {");
    ASSERT_NE(mask0, std::string::npos);
    std::string first = sprites.substr(mask0, sprites.find("};", mask0) - mask0);
    // The search starts at the opening brace so that the 192 in the declaration is skipped. Any
    // nonzero digit after it would mean a set bit in image 0.
    EXPECT_EQ(first.find_first_of("123456789", first.find('{')), std::string::npos) << "image 0 strikes nowhere";

    std::string out = testsupport::MakeTempDir("drxattack-data");
    // The same manifest, run through the full generator, must also succeed when it writes the data
    // folder.
    RunResult data = RunGenerator(src, out);
    EXPECT_EQ(data.status, 0) << data.output;
}

TEST(DrxAttack, ErrorsNameTheManifestLine) {
    const std::string a = "drxattack neutralAttackIdDS_MONK_0 ";
    // Each pair is an attack manifest (placed after kSheet) and a message fragment that must
    // appear in the output. Worked cases: sixteen 1s plus -1 is 17 values, over the limit of 16;
    // combo=3 with phases 3,2,6 names image 3 of images 0 to 2; and phases=2,4 gives two phases
    // for the three-frame sA that the uses= line borrows.
    const std::pair<std::string, std::string> cases[] = {
        {a + "phases=3,2,6 sprite=sA\n", "manifest.txt:2: phases must end in -1 within 16 words"},
        {a + "phases=1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,-1 sprite=sA\n", "manifest.txt:2: phases takes 1 to 16 values"},
        {a + "phases=3,0,6,-1 sprite=sA\n", "manifest.txt:2: phase lengths are whole numbers"},
        {a + "phases=-1 sprite=sA\n", "manifest.txt:2: an attack needs at least one phase"},
        {a + "phases=3,2,6,-1 sprite=sA next=neutralAttackIdDS_MONK_1 combo=3\n",
         "manifest.txt:2: combo image outside the phases"},
        {a + "phases=3,2,6,-1 sprite=sA combo=1\n", "manifest.txt:2: next= and combo= go together"},
        {a + "phases=3,2,6,-1 sprite=sA rehit=3\n", "manifest.txt:2: re-hit image outside the phases"},
        {a + "phases=3,2,6,-1 sprite=sA active=1,3\n", "manifest.txt:2: active images outside the phases"},
        {a + "phases=3,2,6,-1\n", "manifest.txt:2: a drxattack needs either sprite=BASE or uses=BASE"},
        {a + "phases=3,2,6,-1 uses=sMissing\n", "manifest.txt:2: no earlier drxattack drew sprite 'sMissing'"},
        {a + "phases=3,2,6,-1 sprite=sA box=sMissing\n", "manifest.txt:2: hitbox sprite 'sMissing' is not listed"},
        {a + "phases=3,2,6,-1 sprite=sA\ndrxattack runningIdDS_MONK_0 phases=2,4,-1 uses=sA\n",
         "manifest.txt:3: body sprite 'sA' has 3 frames for 2 phases"},
        {a + "phases=3,2,6,-1 sprite=sA next=neutralAttackIdDS_MONK_1 combo=1\n",
         "manifest.txt:2: follow-up attack 'neutralAttackIdDS_MONK_1' is not listed"},
        {a + "phases=3,2,6,-1 sprite=sA\ndrxattack neutralAttackIdDS_MONK_1 phases=3,-1 sprite=sB\n",
         "manifest.txt:3: step 1 is no record's follow-up"},
        {"drxattack jabIdDS_MONK_0 phases=3,-1 sprite=sA\n", "manifest.txt:2: unknown move 'jab'"},
        {"drxattack neutralAttackIdDS_ZED_0 phases=3,-1 sprite=sA\n", "manifest.txt:2: unknown character 'ZED'"},
        {"drxattack neutralAttack_MONK_0 phases=3,-1 sprite=sA\n",
         "manifest.txt:2: attack name 'neutralAttack_MONK_0' must be"},
        {a + "phases=3,2,6,-1 sprite=sA pause=11\n", "manifest.txt:2: pause must be 1 to 10, or -1"},
        {a + "phases=3,2,6,-1 sprite=sA shiny\n", "manifest.txt:2: unknown word 'shiny'"},
        {a + "phases=3,-1 sprite=sA\n" + a + "phases=3,-1 sprite=sB\n",
         "manifest.txt:3: attack 'neutralAttackIdDS_MONK_0' already listed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // Each case gets a fresh folder, so a package.toc left by an earlier case cannot hide a
        // failure to stop output here.
        std::string out = testsupport::MakeTempDir("drxattack-err");
        RunResult r = RunGenerator(Sources(kSheet + c.first), out);
        // A manifest error must end the run with status 1 and write no package.toc.
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(c.second), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(out + "/package.toc"));
    }
}

}  // namespace
