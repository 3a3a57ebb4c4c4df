/*
 * Tests the resource package and database: checking package.toc bytes, path lookups in the package
 * tree, DLC packages, database rows and IDs, and base folders given as relative paths. BadTocs
 * derives each malformed TOC from the bytes of SmallTree by changing one field or name at a known
 * offset, and each must be refused by CheckData and by loadFromData. The lookup tests start the
 * system on a folder written from a tree and compare resolved paths with that folder plus the path
 * stored in the TOC. Failures are caught with CatchPanic and checked by their exact message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ResourceFixture.h"

using namespace brisvel;
using namespace resourcetest;

namespace {

// The tree holds a top file, a nested "textures/deep" directory and a sibling "tex". That name is
// a prefix of "textures", so the lookups show that a directory is not matched by prefix.
TocDir SmallTree() {
    TocDir root;
    root.files = {"top.tst"};
    root.dirs = {TocDir{"textures", {TocDir{"deep", {}, {"d.tst"}}}, {"a.tst"}}, TocDir{"tex", {}, {"x.tst"}}};
    return root;
}

// Takes the TOC by value, so each bad case changes its own copy and good stays unchanged.
std::string Mutated(std::string toc, size_t at, uint32_t value) {
    PutU32(&toc, at, value);
    return toc;
}

// The TOC of SmallTree: root record at 44; its sub-directory records at 92
// (textures) and 140 (tex); root's file record at 188.
struct BadToc {
    // A label for the case, printed with any failed expectation.
    const char* what;
    std::string bytes;
    // The status CheckData must return. Cases marked kResourceTocVersionMismatch must also give
    // the version message instead of the generic one.
    ResourceTocStatus status;
};

std::vector<BadToc> BadTocs() {
    // Every offset below assumes this layout: version at 4, total size at 8, and each directory
    // record has its name in 32 bytes, then sub-directory count, sub-directory offset, file count
    // and file offset at +32, +36, +40 and +44.
    const std::string good = BuildToc(SmallTree());
    const uint32_t size = uint32_t(good.size());
    std::string unterminated = good;
    // Fills all 32 name bytes of the textures record, so no terminating zero is left in the name
    // field.
    std::memset(&unterminated[92], 'a', 32);
    std::string dotdot = good;
    // The root's single file record at 188 is "top.tst". The next cases put other names there, or
    // at 92, the textures record.
    std::memcpy(&dotdot[188], "..\0", 3);
    std::string emptyName = good;
    emptyName[188] = '\0';
    std::string separator = good;
    std::memcpy(&separator[92], "a/b\0", 4);
    std::string colon = good;
    std::memcpy(&colon[188], "c:x\0", 4);
    std::string percent = good;
    std::memcpy(&percent[188], "%HOME%\0", 7);
    // The two names differ only in case, so a lookup that ignores case could not tell them apart.
    TocDir twinDirs{"", {TocDir{"Textures", {}, {"a.tst"}}, TocDir{"TEXTURES", {}, {"b.tst"}}}, {}};
    TocDir twinFiles{"", {}, {"a.tst", "b.tst", "A.TST"}};
    TocDir deep;
    TocDir* at = &deep;
    // Thirty nested levels with names of 10 or 11 characters each make a path of more than 300
    // characters, which is meant to pass the path limit.
    for (int i = 0; i < 30; ++i) {
        at->dirs.push_back(TocDir{"level" + std::to_string(i) + "xxxx", {}, {}});
        at = &at->dirs.back();
    }
    return {
        {"truncated", good.substr(0, 8), kResourceTocInvalid},
        {"truncated with matching size", Mutated(good.substr(0, 60), 8, 60), kResourceTocInvalid},
        {"size field one byte more", Mutated(good, 8, size + 1), kResourceTocInvalid},
        {"size field one byte less", Mutated(good, 8, size - 1), kResourceTocInvalid},
        {"version 2", Mutated(good, 4, 2), kResourceTocVersionMismatch},
        {"version 4", Mutated(good, 4, 4), kResourceTocVersionMismatch},
        {"huge file count", Mutated(good, 44 + 40, 0xFFFFFFFFu), kResourceTocInvalid},
        {"huge directory count", Mutated(good, 44 + 32, 0x10000000u), kResourceTocInvalid},
        {"directory offset past the end", Mutated(good, 44 + 36, size), kResourceTocInvalid},
        {"file offset past the end", Mutated(good, 44 + 44, size - 20), kResourceTocInvalid},
        {"offset wrapping around", Mutated(good, 44 + 44, 0xFFFFFFF0u), kResourceTocInvalid},
        {"directory name not terminated", unterminated, kResourceTocInvalid},
        {"file name ..", dotdot, kResourceTocInvalid},
        {"empty file name", emptyName, kResourceTocInvalid},
        {"separator in a name", separator, kResourceTocInvalid},
        {"colon in a name", colon, kResourceTocInvalid},
        {"name starting with %", percent, kResourceTocInvalid},
        {"directory loop", Mutated(Mutated(good, 92 + 32, 1), 92 + 36, 44), kResourceTocInvalid},
        {"path too long", BuildToc(deep), kResourceTocInvalid},
        {"directories differing only in case", BuildToc(twinDirs), kResourceTocInvalid},
        {"files differing only in case", BuildToc(twinFiles), kResourceTocInvalid},
    };
}

// Adds nothing to the fixture; each test starts the system on its own folder, or not at all.
class Packages : public ResourceFixture {};

}  // namespace

TEST_F(Packages, MalformedTocsAreRefusedWithAClearMessage) {
    const std::string good = BuildToc(SmallTree());
    const char* reason = "unset";
    EXPECT_EQ(ResourcePackage::CheckData(reinterpret_cast<const u8*>(good.data()), u32(good.size()), 20, &reason),
              kResourceTocValid);
    // A valid TOC must clear reason to null, so the bad cases below can show that each one sets
    // it.
    EXPECT_EQ(reason, nullptr);

    for (const BadToc& bad : BadTocs()) {
        const u8* bytes = reinterpret_cast<const u8*>(bad.bytes.data());
        u32 size = u32(bad.bytes.size());
        EXPECT_EQ(ResourcePackage::CheckData(bytes, size, 20, &reason), bad.status) << bad.what;
        EXPECT_NE(reason, nullptr) << bad.what;

        ResourcePackage package("base");
        std::string message;
        // loadFromData must panic rather than return, for every bad case, including the ones only
        // the deeper checks catch.
        EXPECT_TRUE(testsupport::CatchPanic([&] { package.loadFromData("/some/data/dir", bytes, size); }, &message))
            << bad.what;
        if (bad.status == kResourceTocVersionMismatch) {
            // Byte 4 is the low byte of the little-endian version field, so "version 2" gives "(2
            // != 3)".
            EXPECT_EQ(message, "ResourcePackage: version mismatch (" + std::to_string(bytes[4]) + " != 3)");
        } else {
            EXPECT_EQ(message, "ResourcePackage: invalid TOC") << bad.what;
        }
        // A failed load leaves no partial tree behind.
        EXPECT_EQ(package.getRoot(), nullptr) << "nothing is built from a bad TOC";
    }
}

TEST_F(Packages, BadTocOnDiskStopsTheStartWithoutLeaks) {
    std::string folder = testsupport::MakeTempDir("badtoc") + "/data";
    // A root file count of 1000 points records far past the end of the file, so the start panics
    // after the database exists.
    testsupport::WriteFile(folder + "/package.toc", Mutated(BuildToc(SmallTree()), 44 + 40, 1000));
    std::string message;
    EXPECT_TRUE(testsupport::CatchPanic([&] { StartOn(folder); }, &message));
    EXPECT_EQ(message, "ResourcePackage: invalid TOC");
    started = true;  // Resource_End cleans up the database

    std::string none = testsupport::MakeTempDir("notoc");
    // A folder with no package.toc fails at the load step, with a different message.
    EXPECT_TRUE(testsupport::CatchPanic([&] { StartOn(none); }, &message));
    EXPECT_EQ(message, "Failed to load resource package base");
}

TEST_F(Packages, DirectoryLookups) {
    // Lookups ignore case, accept backslashes, doubled separators and a leading "./", and resolve
    // ".." inside the package. They fail above the package root or for an unknown package prefix.
    // Hits give the folder plus the path as stored in the TOC.
    Start(SmallTree());
    FilePath path;
    struct Case {
        const char* name;
        const char* found;
    } cases[] = {
        {"top.tst", "/top.tst"},
        {"TOP.TST", "/top.tst"},
        {"textures/a.tst", "/textures/a.tst"},
        {"TEXTURES\\A.tst", "/textures/a.tst"},
        {"textures//deep/d.tst", "/textures/deep/d.tst"},
        {"./textures/deep/d.tst", "/textures/deep/d.tst"},
        {"tex/x.tst", "/tex/x.tst"},
        {"tex/a.tst", nullptr},  // 'tex' is not 'textures'
        {"texture/a.tst", nullptr},
        {"textures/deep/../a.tst", "/textures/a.tst"},
        {"../data/top.tst", nullptr},
        {"base:textures/a.tst", "/textures/a.tst"},
        {"dlc9:top.tst", nullptr},
    };
    for (const Case& c : cases) {
        bool found = Resource_GetFilePath(&path, c.name);
        EXPECT_EQ(found, c.found != nullptr) << c.name;
        // Testing c.found as well keeps the string from being built from a null pointer when a
        // lookup that should fail succeeds.
        if (found && c.found) {
            EXPECT_EQ(std::string(path.c_str()), folder + c.found) << c.name;
        }
    }
    ResourcePackage* base = Resource_GetBasePackage();
    EXPECT_TRUE(base->containsFile("textures/deep/d.tst"));
    // containsFile takes the absolute path under the base folder as well as the package-relative
    // one.
    EXPECT_TRUE(base->containsFile((folder + "/top.tst").c_str()));
    EXPECT_FALSE(base->containsFile("deep/d.tst"));
    std::string message;
    // getDirectoryForFile panics, rather than returning null, when no directory matches.
    EXPECT_TRUE(testsupport::CatchPanic([&] { base->getDirectoryForFile("nowhere/x.tst"); }, &message));
    EXPECT_EQ(message, "ResourcePackage: directory not found for nowhere/x.tst in package base");

    // The location may be an absolute folder or a package-relative one, and the name is resolved
    // inside it; "a.tst" is not in "tex", and "/elsewhere" is outside the package.
    EXPECT_TRUE(Resource_GetPathAtLocation(&path, "d.tst", (folder + "/textures/deep").c_str()));
    EXPECT_EQ(std::string(path.c_str()), folder + "/textures/deep/d.tst");
    EXPECT_TRUE(Resource_GetPathAtLocation(&path, "deep/d.tst", "textures"));
    EXPECT_FALSE(Resource_GetPathAtLocation(&path, "a.tst", (folder + "/tex").c_str()));
    EXPECT_FALSE(Resource_GetPathAtLocation(&path, "a.tst", "/elsewhere"));
}

// Only ".." itself climbs above the package; folders whose names merely
// begin with dots are found like any other, through every path query.
TEST_F(Packages, FolderNamesBeginningWithTwoDots) {
    TocDir root;
    root.files = {"top.tst"};
    // "..x" and "..." begin with dots but are plain names; only the exact component ".." moves up.
    root.dirs = {TocDir{"..x", {TocDir{"...", {}, {"deep.tst"}}}, {"a.tst"}}};
    Start(root);
    ResourcePackage* base = Resource_GetBasePackage();
    FilePath path;
    struct Case {
        const char* name;
        const char* found;
    } cases[] = {
        {"..x/a.tst", "/..x/a.tst"},
        {"..X\\A.TST", "/..x/a.tst"},
        {"..x/.../deep.tst", "/..x/.../deep.tst"},
        {"..x/../top.tst", "/top.tst"},
        {"../top.tst", nullptr},
        {"../..x/a.tst", nullptr},
        {"..\\top.tst", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Resource_GetFilePath(&path, c.name), c.found != nullptr);
        if (c.found) {
            EXPECT_EQ(std::string(path.c_str()), folder + c.found);
            // Each path that resolves must also be reported by containsFile and have a directory,
            // so the three queries agree.
            EXPECT_TRUE(base->containsFile(c.name));
            EXPECT_NE(base->getDirectoryForFile(c.name), nullptr);
        } else {
            EXPECT_FALSE(base->containsFile(c.name));
        }
    }
    EXPECT_TRUE(Resource_GetPathAtLocation(&path, "deep.tst", "..x/..."));
    EXPECT_EQ(std::string(path.c_str()), folder + "/..x/.../deep.tst");
    EXPECT_TRUE(Resource_GetPathAtLocation(&path, ".../deep.tst", "..x"));
    // ".." as the location, or at the start of the name, would go above the package and fails.
    EXPECT_FALSE(Resource_GetPathAtLocation(&path, "top.tst", ".."));
    EXPECT_FALSE(Resource_GetPathAtLocation(&path, "../top.tst", "..x"));
}

TEST_F(Packages, DlcPackages) {
    TocDir root = SmallTree();
    Start(root);
    // Written after the start, because a DLC package reads its own package.toc from a folder of
    // its name under the base folder when it is created.
    testsupport::WriteFile(folder + "/dlc2/package.toc", BuildToc(TocDir{"", {}, {"extra.tst"}}));
    testsupport::WriteFile(folder + "/dlc2/extra.tst", "from the dlc");

    std::string message;
    // The name check ignores case, so "BASE" clashes with the base package.
    EXPECT_TRUE(testsupport::CatchPanic([] { Resource_CreateDlcPackage("BASE", 0, nullptr); }, &message));
    EXPECT_EQ(message, "resource: duplicate package name BASE");

    // With no dlc1 folder the package has no tree, so every lookup in it fails but creating it
    // does not.
    ResourcePackage* empty = Resource_CreateDlcPackage("dlc1", 0, nullptr);
    EXPECT_EQ(empty->getRoot(), nullptr);
    FilePath path;
    EXPECT_FALSE(Resource_GetFilePath(&path, "dlc1:top.tst"));
    EXPECT_FALSE(empty->containsFile("top.tst"));

    ResourcePackage* dlc = Resource_CreateDlcPackage("dlc2", 0, nullptr);
    // Both DLC packages count, the empty one as well, and index 1 is dlc2 by order of creation.
    EXPECT_EQ(Resource_GetNumDlcPackages(), 2);
    EXPECT_EQ(Resource_GetDlcPackageWithName("DLC2"), dlc);
    EXPECT_EQ(Resource_GetDlcPackageAt(1), dlc);
    EXPECT_EQ(Resource_GetPackageForFile("dlc2:extra.tst"), dlc);
    ASSERT_TRUE(Resource_GetFilePath(&path, "dlc2:extra.tst"));
    EXPECT_EQ(std::string(path.c_str()), folder + "/dlc2/extra.tst");
    EXPECT_TRUE(testsupport::CatchPanic([] { Resource_CreateDlcPackage("dlc2", 0, nullptr); }));
    // "muchtoolong" panics for its length; the check before it panics for reusing "dlc2".
    EXPECT_TRUE(testsupport::CatchPanic([] { Resource_CreateDlcPackage("muchtoolong", 0, nullptr); }));

    Resource* r = Resource_LoadFromFile("dlc2:extra.tst");
    EXPECT_EQ(static_cast<TestResource*>(r)->text, "from the dlc");
    // The entry in the DLC's own tree keeps the loaded resource.
    EXPECT_EQ(dlc->getRoot()->getResourceWithName("extra.tst")->resource, r);
    r->release();
}

TEST_F(Packages, DatabaseRowsFreeListAndExhaustion) {
    // Row 0 never holds an entry (getEntryForID(0) is null), so the first entry gets row 1 and
    // this database has rows 1 to 3 to give out.
    ResourceDatabase db(4);
    ResourceEntry* e1 = db.createEntry("one");
    EXPECT_EQ(db.getIndex(e1), 1u);
    unsigned d2 = db.allocDynamicID("two", 7);
    unsigned d3 = db.allocDynamicID("three", 7);
    // The ID packs the type 7 in the top byte, the 0x800000 bit and the row, here row 3, in the
    // low bits.
    EXPECT_EQ(d2, (7u << 24) | 0x800000u | 3u);
    db.freeDynamicID(d2);
    db.freeDynamicID(d3);
    db.freeDynamicID(d3);  // a second free is ignored
    // Freed rows come back in the order 3 then 2, and with rows 1 to 3 in use again the next entry
    // panics.
    EXPECT_EQ(db.getIndex(db.createEntry("again")), 3u) << "the last freed row first";
    EXPECT_EQ(db.getIndex(db.createEntry("again2")), 2u);
    EXPECT_EQ(db.getEntryForID(0), nullptr);
    // 0x7FFFFF is the largest row below the 0x800000 bit, far past this database, so the lookup
    // returns null.
    EXPECT_EQ(db.getEntryForID(0x7FFFFF), nullptr);
    std::string message;
    EXPECT_TRUE(testsupport::CatchPanic([&] { db.createEntry("full"); }, &message));
    EXPECT_EQ(message, "ResourceDatabase: ran out of IDs!");
    ResourceDatabase fresh(4);
    // A 48-character name cannot be copied into the entry and panics, even in an empty database.
    EXPECT_TRUE(testsupport::CatchPanic([&] { fresh.createEntry(std::string(48, 'n').c_str()); }, &message));
    EXPECT_NE(message.find("string: failed to copy string"), std::string::npos);
}

TEST_F(Packages, RelativeBaseDirectory) {
    std::string absolute = MakeDataFolder("relative", SmallTree());
    // The base is given relative to the working directory, so the loaded path depends on resolving
    // it from there.
    std::string relative = std::filesystem::relative(absolute).string();
    ASSERT_FALSE(FilePath_IsAbsolute(relative.c_str()));
    StartOn(relative);
    Resource* r = Resource_LoadFromFile("textures/deep/d.tst");
    EXPECT_EQ(static_cast<TestResource*>(r)->text, "content of d.tst");
    r->release();
}

// The working directory itself as the base: "." holds every relative path.
TEST_F(Packages, WorkingDirectoryAsBase) {
    std::string folder = MakeDataFolder("dot", SmallTree());
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    // Puts the old working directory back when the test body ends, even on an early return, so
    // later tests do not run inside the temporary folder.
    struct Restore {
        std::filesystem::path path;
        ~Restore() { std::filesystem::current_path(path); }
    } restore{previous};
    StartOn(".");
    for (const char* name : {"top.tst", "textures/deep/d.tst"}) {
        Resource* r = Resource_LoadFromFile(name);
        EXPECT_EQ(static_cast<TestResource*>(r)->text, std::string("content of ") + FilePath_GetName(name)) << name;
        r->release();
    }
    // Relative to ".", a relative path is returned unchanged, "." gives ".", and an absolute path
    // has no relative form and gives null.
    EXPECT_STREQ(FilePath_GetRelative("a/b", "."), "a/b");
    EXPECT_STREQ(FilePath_GetRelative(".", "."), ".");
    EXPECT_EQ(FilePath_GetRelative("/a/b", "."), nullptr);
}
