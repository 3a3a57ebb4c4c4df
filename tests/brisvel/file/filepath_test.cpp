/*
 * Tests path-string helpers. FilePath_Cleanup normalises separators and dot components in place.
 * The comparison, relative-path, extension, directory and absolute-path functions follow the same
 * separator rules, accepting backslashes as well as '/'. A path that climbs above a leading root
 * is refused and left as it was. The Must variants and the FilePath constructor report failure by
 * panicking, which testsupport::CatchPanic turns into a message to compare.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "TestSupport.h"
#include "brisvel/file/FilePath.h"

using namespace brisvel;

namespace {

// Cleanup rewrites in place, so the input is copied into a kFilePathMax buffer first; callers must
// pass strings shorter than kFilePathMax.
std::string Cleaned(const char* path, bool* ok = nullptr) {
    char buffer[kFilePathMax];
    std::strcpy(buffer, path);
    bool result = FilePath_Cleanup(buffer);
    if (ok) *ok = result;
    return buffer;
}

// Turns a null result into readable text so EXPECT_STREQ can print it.
const char* OrNull(const char* s) { return s ? s : "(null)"; }

}  // namespace

TEST(FilePath, CleanupResolvesDotsAndSeparators) {
    // "a/b/.." becomes "a/", keeping the trailing separator. A ".." that nothing cancels stays at
    // the front, and "a/../../b" cancels one ".." against "a" and keeps the other. A leading "/"
    // is kept, so "/a/../b" gives "/b", and empty or "." come back unchanged.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a//b/./c/../d", "a/b/d"},
        {"a\\b\\c", "a/b/c"},
        {"./a", "a"},
        {"a/.", "a"},
        {"a/b/..", "a/"},
        {"../x", "../x"},
        {"../../x", "../../x"},           // a chain of ".." stays whole
        {"a/../../b", "../b"},
        {"x/../../../y", "../../y"},
        {"/a/../b", "/b"},
        {".a/b", ".a/b"},                 // a two-character name starting with '.' is a name
        {"a/.b/c", "a/.b/c"},
        {"a/.b", "a/.b"},
        {".", "."},
        {"", ""},
        {"data//textures///a.tga", "data/textures/a.tga"},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(Cleaned(c.in, &ok), c.out) << c.in;
        EXPECT_TRUE(ok) << c.in;
    }
}

TEST(FilePath, PathsAboveTheRootAreRefusedNotFatal) {
    // Each path reaches above a root, either at once or after cancelling "/a". Cleanup therefore
    // returns false, AreEqual refuses even two identical arguments, and GetRelative returns null.
    for (const char* bad : {"\\..\\x", "/../x", "//..", "/a/../../x"}) {
        bool ok = true;
        std::string out = Cleaned(bad, &ok);
        EXPECT_FALSE(ok) << bad;
        EXPECT_EQ(out, bad) << "a refused path stays unchanged";
        EXPECT_FALSE(FilePath_AreEqual(bad, bad)) << bad;
        EXPECT_EQ(FilePath_GetRelative(bad, "/"), nullptr) << bad;
    }
}

TEST(FilePath, NamesExtensionsAndDirectories) {
    // GetExtension looks only at the final name, so the dot in "dir.old" does not count, and it
    // takes the text after the last dot ("gz" for "b.tar.gz"). HasExtension ignores case.
    EXPECT_EQ(FilePath_GetExtension("dir.old/file"), nullptr);
    EXPECT_STREQ(FilePath_GetExtension("a/b.tar.gz"), "gz");
    EXPECT_STREQ(FilePath_GetName("a\\b/c.tga"), "c.tga");
    EXPECT_STREQ(FilePath_GetName("plain"), "plain");
    EXPECT_TRUE(FilePath_HasExtension("A.TGA", "tga"));
    EXPECT_FALSE(FilePath_HasExtension("a", "tga"));

    // A bare name gives ".", a name in the root gives "/", a trailing separator is simply dropped,
    // and backslashes are kept as written.
    struct DirCase {
        const char* in;
        const char* out;
    } dirs[] = {{"file.txt", "."}, {"/file.txt", "/"}, {"a/b/", "a/b"}, {"a\\b\\c.x", "a\\b"}};
    for (const DirCase& c : dirs) {
        char out[kFilePathMax];
        EXPECT_TRUE(FilePath_GetDirectory(out, sizeof(out), c.in));
        EXPECT_STREQ(out, c.out) << c.in;
    }
    // A 4-byte buffer holds only "abc" and the terminator, so GetDirectory returns false but still
    // writes the truncated prefix; the Must form panics instead.
    char small[4];
    EXPECT_FALSE(FilePath_GetDirectory(small, sizeof(small), "abcd/e"));
    EXPECT_STREQ(small, "abc");
    std::string message;
    EXPECT_TRUE(testsupport::CatchPanic([&] { FilePath_MustGetDirectory(small, sizeof(small), "abcd/e"); }, &message));
    EXPECT_EQ(message, "string: failed to copy directory: dst too small");
}

TEST(FilePath, RemoveExtensionCutsOnlyTheName) {
    // Only a dot inside the final name is cut, so "dir.v2/file" is unchanged and "a.b.c" loses
    // only ".c".
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"dir.v2/file", "dir.v2/file"}, {"dir.v2/file.tga", "dir.v2/file"}, {"a.b.c", "a.b"}, {"x", "x"}};
    for (const Case& c : cases) {
        char buffer[kFilePathMax];
        std::strcpy(buffer, c.in);
        FilePath_RemoveExtension(buffer);
        EXPECT_STREQ(buffer, c.out) << c.in;
    }
}

TEST(FilePath, ReplaceExtension) {
    // "dir.x/name.tga" needs 15 of the 16 bytes, and "png" replaces "tga" rather than being
    // appended. "dir.x/name.qzshader" would need 20 bytes, so it is refused.
    char path[16] = "dir.x/name";
    EXPECT_TRUE(FilePath_ReplaceExtension(path, sizeof(path), "tga"));
    EXPECT_STREQ(path, "dir.x/name.tga");
    EXPECT_TRUE(FilePath_ReplaceExtension(path, sizeof(path), "png"));
    EXPECT_STREQ(path, "dir.x/name.png");
    EXPECT_FALSE(FilePath_ReplaceExtension(path, sizeof(path), "qzshader"));
    // All 8 bytes are in use, so ".a" cannot be added and the string is left unchanged.
    char full[8] = "1234567";
    EXPECT_FALSE(FilePath_ReplaceExtension(full, sizeof(full), "a"));
    EXPECT_STREQ(full, "1234567");
    std::string message;
    EXPECT_TRUE(testsupport::CatchPanic([&] { FilePath_MustReplaceExtension(full, sizeof(full), "a"); }, &message));
    EXPECT_EQ(message, "string: failed to replace extension");
}

TEST(FilePath, AbsoluteEqualAndRelative) {
    // IsAbsolute expands %NAME% variables. An unset one counts as absolute here, a variable whose
    // value is its own %NAME% form is not expanded endlessly, and one set to "/opt" makes the path
    // absolute.
    unsetenv("VELMORACK_NO_SUCH_VAR");
    EXPECT_TRUE(FilePath_IsAbsolute("%VELMORACK_NO_SUCH_VAR%\\x"));
    setenv("VELMORACK_SELF_VAR", "%VELMORACK_SELF_VAR%", 1);
    EXPECT_FALSE(FilePath_IsAbsolute("%VELMORACK_SELF_VAR%"));  // a self-naming variable does not loop
    setenv("VELMORACK_ROOT_VAR", "/opt", 1);
    EXPECT_TRUE(FilePath_IsAbsolute("%VELMORACK_ROOT_VAR%/x"));
    EXPECT_FALSE(FilePath_IsAbsolute("textures\\a.tga"));
    // A leading double backslash, a drive letter with a colon, or a leading '/' each make a path
    // absolute.
    EXPECT_TRUE(FilePath_IsAbsolute("\\\\server\\x"));
    EXPECT_TRUE(FilePath_IsAbsolute("C:/x"));
    EXPECT_TRUE(FilePath_IsAbsolute("/home/x"));

    // AreEqual ignores case, treats repeated separators of either kind as one, and resolves "..".
    // A leading '/' or a longer final name still makes two paths differ.
    EXPECT_TRUE(FilePath_AreEqual("A\\\\B", "a//b"));
    EXPECT_FALSE(FilePath_AreEqual("/a", "a"));
    EXPECT_FALSE(FilePath_AreEqual("a/b", "a/bc"));
    EXPECT_TRUE(FilePath_AreEqual("a/x/../b", "a/b"));

    // GetRelative matches the base without regard to case and returns the rest in the path's own
    // separators. Equal paths give ".", and it returns null when the path only shares part of a
    // name ("datax") or lies above the base.
    EXPECT_STREQ(OrNull(FilePath_GetRelative("C:\\data\\tex\\a.tga", "c:/DATA")), "tex\\a.tga");
    EXPECT_STREQ(OrNull(FilePath_GetRelative("/w/data", "/w/data")), ".");
    EXPECT_EQ(FilePath_GetRelative("/w/datax/a", "/w/data"), nullptr);
    EXPECT_EQ(FilePath_GetRelative("/w", "/w/data"), nullptr);
    EXPECT_TRUE(FilePath_IsRelativeTo("/w/data/a", "/w//data/"));
}

TEST(FilePath, FormattingAndCopies) {
    FilePath p;
    // printf formats into the path and then turns backslashes into '/', as the second call shows.
    p.printf("%s/%s", "a", "b");
    EXPECT_STREQ(p.c_str(), "a/b");
    p.printf("%s\\%s", "a", "b");
    EXPECT_STREQ(p.c_str(), "a/b");
    FilePath q;
    q.appendComponent("x");
    q.appendComponent("y.tga");
    EXPECT_STREQ(q.c_str(), "x/y.tga");
    // kFilePathMax characters need one byte more than fits. The constructor panics on such a
    // string, while printf cuts it to kFilePathMax - 1 characters.
    std::string longText(kFilePathMax, 'a');
    std::string message;
    EXPECT_TRUE(testsupport::CatchPanic([&] { FilePath r(longText.c_str()); }, &message));
    EXPECT_NE(message.find("string: failed to copy string"), std::string::npos);
    p.printf("%s", longText.c_str());
    EXPECT_EQ(std::strlen(p.c_str()), size_t(kFilePathMax - 1));
}
