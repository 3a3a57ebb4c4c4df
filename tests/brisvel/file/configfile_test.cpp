/*
 * Tests a key-value settings parser and writer. ParseLine decides which single lines are entries,
 * and LoadFromFile collects those entries from a file. Typed getters read the entries back, while
 * setters plus writeToFile merge changes into the file on disk. The update test checks that a
 * write keeps every unrelated line in order, changes matching entries in place, appends new keys
 * at the end, and replaces the file with a new inode that keeps the old permission bits.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <cstring>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "brisvel/file/ConfigFile.h"

using namespace brisvel;
namespace fs = std::filesystem;

using testsupport::CountEntries;

// Each case gives a raw line, whether ParseLine should accept it, and the expected key and value.
// Spaces around '=' are required, so "speed=10" is refused. Leading tabs and a trailing CR LF are
// stripped, but trailing spaces inside the value are kept. A 31-character value fits and 32 does
// not, and a 34-character key is refused.
TEST(ConfigFile, LineForms) {
    struct Case {
        const char* line;
        bool fits;
        const char* key;
        const char* value;
    } cases[] = {
        {"speed = 10", true, "speed", "10"},
        {"  \tspeed\t=\t10\r\n", true, "speed", "10"},
        {"speed =", true, "speed", ""},
        {"name = two words ", true, "name", "two words "},
        {"speed=10", false, "", ""},
        {"# speed = 10", false, "", ""},
        {"", false, "", ""},
        {"sp-eed = 1", false, "", ""},
        {"k = 1234567890123456789012345678901", true, "k", "1234567890123456789012345678901"},
        {"k = 12345678901234567890123456789012", false, "", ""},  // 32-character value
        {"k123456789012345678901234567890123 = 1", false, "", ""},
    };
    for (const Case& c : cases) {
        ConfigEntry e;
        // Key and value are compared only when both sides say the line fits, so a disagreement on
        // fits is reported once, by the check above, and not again through fields of an entry that
        // was never filled.
        bool fits = ConfigFile::ParseLine(c.line, int(std::strlen(c.line)), &e);
        EXPECT_EQ(fits, c.fits) << c.line;
        if (fits && c.fits) {
            EXPECT_STREQ(e.key, c.key);
            EXPECT_STREQ(e.value, c.value);
        }
    }
}

TEST(ConfigFile, LoadAndTypedValues) {
    std::string dir = testsupport::MakeTempDir("config");
    std::string path = dir + "/settings.cfg";
    // The file mixes a comment, a repeated key "speed", the upper-case value "YES" and a
    // 300-character key. Five entries are expected, so the comment and the long-key line are
    // dropped while the second speed is kept.
    testsupport::WriteFile(path, "# comment\nspeed = 10\nfast = YES\nslow = yes\nratio = 0.25\nspeed = 99\n" +
                                     std::string(300, 'x') + " = 1\n");
    std::unique_ptr<ConfigFile> c(ConfigFile::LoadFromFile(path.c_str()));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getNumEntries(), 5);  // the duplicate too; the 300-character line is not a line of the form
    int speed = 0;
    EXPECT_TRUE(c->getIntValue(&speed, "speed"));
    EXPECT_EQ(speed, 10);  // the first entry wins
    bool flag = true;
    EXPECT_TRUE(c->getBoolValue(&flag, "fast"));
    EXPECT_FALSE(flag);  // only "yes" is true
    EXPECT_TRUE(c->getBoolValue(&flag, "slow"));
    EXPECT_TRUE(flag);
    float ratio = 0;
    EXPECT_TRUE(c->getFloatValue(&ratio, "ratio"));
    EXPECT_FLOAT_EQ(ratio, 0.25f);
    EXPECT_FALSE(c->getIntValue(&speed, "Speed"));  // keys are case-sensitive
    // A missing file yields null, not an empty object.
    EXPECT_EQ(ConfigFile::LoadFromFile((dir + "/none").c_str()), nullptr);
    // A path that opens but cannot be read (a folder) is no settings file either.
    EXPECT_EQ(ConfigFile::LoadFromFile(dir.c_str()), nullptr);
}

TEST(ConfigFile, UpdateKeepsEveryOtherLineAndReplacesByRename) {
    std::string dir = testsupport::MakeTempDir("config-update");
    std::string path = dir + "/settings.cfg";
    // The original holds a comment, a blank line, a line without '=', a line whose 280-character
    // key is too long to parse, and a last line with no newline. All of them must survive the
    // write byte for byte except the volume value, and a newline is added after "last = 1" before
    // the new keys.
    const std::string original =
        "# my settings\n\nspeed = 10\nweird line\n" + std::string(280, 'y') + " = 2\nvolume = 5\nlast = 1";
    testsupport::WriteFile(path, original);
    // Mode 0640 is set before loading so the check on st2 can show that the replacement file
    // carries over the permission bits.
    chmod(path.c_str(), 0640);
    std::unique_ptr<ConfigFile> c(ConfigFile::LoadFromFile(path.c_str()));
    ASSERT_TRUE(c);
    c->setIntValue("volume", 7);
    c->setBoolValue("music", true);
    // As the expected text shows, true is written as "yes" (the one value the getter reads as
    // true) and a float is written with three decimals, so 1.5f becomes "1.500".
    c->setFloatValue("gain", 1.5f);
    struct stat st1;
    stat(path.c_str(), &st1);
    ASSERT_TRUE(c->writeToFile(path.c_str()));
    EXPECT_EQ(testsupport::ReadFile(path),
              "# my settings\n\nspeed = 10\nweird line\n" + std::string(280, 'y') +
                  " = 2\nvolume = 7\nlast = 1\nmusic = yes\ngain = 1.500\n");
    struct stat st2;
    stat(path.c_str(), &st2);
    // Different inode numbers before and after show that the write goes to a new file that then
    // takes the path, rather than overwriting the old file.
    EXPECT_NE(st1.st_ino, st2.st_ino) << "the file is replaced, not rewritten in place";
    EXPECT_EQ(st2.st_mode & 0777, 0640u);
    EXPECT_EQ(CountEntries(dir), 1) << "no temporary file stays behind";

    // Saving again changes nothing and appends nothing.
    ASSERT_TRUE(c->writeToFile(path.c_str()));
    // Repeated writes must produce identical bytes, so keys appended by the first write are
    // matched on later writes and not appended again.
    std::string once = testsupport::ReadFile(path);
    ASSERT_TRUE(c->writeToFile(path.c_str()));
    EXPECT_EQ(testsupport::ReadFile(path), once);
}

TEST(ConfigFile, CreateAndEmptyWrites) {
    std::string dir = testsupport::MakeTempDir("config-create");
    std::string path = dir + "/new.cfg";
    // CreateEmpty gives an object with no entries; writeToFile still returns true for it but
    // creates no file.
    std::unique_ptr<ConfigFile> empty(ConfigFile::CreateEmpty());
    EXPECT_TRUE(empty->writeToFile(path.c_str()));
    EXPECT_FALSE(fs::exists(path)) << "an empty object does not touch the file";

    std::unique_ptr<ConfigFile> c(ConfigFile::CreateEmpty());
    c->setStringValue("name", "player one");
    // The cut matches the 31-character value limit that ParseLine applies when reading.
    c->setStringValue("long", std::string(40, 'v').c_str());  // cut to 31
    ASSERT_TRUE(c->writeToFile(path.c_str()));
    EXPECT_EQ(testsupport::ReadFile(path), "name = player one\nlong = " + std::string(31, 'v') + "\n");
    EXPECT_EQ(CountEntries(dir), 1);
    // A write into a missing folder returns false and, as the count shows, leaves no extra file in
    // dir.
    EXPECT_FALSE(c->writeToFile((dir + "/no/such/dir/x.cfg").c_str()));
    EXPECT_EQ(CountEntries(dir), 1);
}
