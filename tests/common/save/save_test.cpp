// Settings (config.ini) and save data (save.dat): defaults, clamping and text
// forms, round trips, rejected and damaged files, and writes that fail half-way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include <iniparser.h>

#include "Save.h"
#include "TestSupport.h"

namespace Save = Common::Save;
using testsupport::LogCapture;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

void PutU32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) bytes[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

class SaveData : public ::testing::Test {
protected:
    void SetUp() override {
        userData.reset(new testsupport::UserDataFolder("userdata"));
        home = userData->home;
        folder = userData->saves;
        Save::Init();
    }
    void TearDown() override {
        userData.reset();
        Save::Init();
    }

    std::string Path(const char* name) const { return folder + "/" + name; }
    void WriteConfig(const std::string& text) { WriteFile(Path("config.ini"), text); }

    // A config.ini of one entry ("section:key" = value), then Load.
    void LoadWith(const std::string& key, const std::string& value) {
        size_t colon = key.find(':');
        WriteConfig("[" + key.substr(0, colon) + "]\n" + key.substr(colon + 1) + " = " + value + "\n");
        Save::Init();
        Save::Load();
    }

    // The value text of a key in a written config.ini.
    std::string ValueIn(const std::string& text, const std::string& name) {
        size_t at = text.find("\n" + name + " ");
        if (at == std::string::npos) return "<missing>";
        size_t eq = text.find('=', at);
        size_t end = text.find('\n', eq);
        std::string v = text.substr(eq + 1, end - eq - 1);
        v.erase(0, v.find_first_not_of(' '));
        v.erase(v.find_last_not_of(" \r") + 1);
        return v;
    }

    // Fills the progress fields with recognisable values.
    static void SetProgress(Save::Game* g, uint8_t tag) {
        g->pennetFlag = 1;
        g->pennetWeekdays = 0x15;
        g->tambloFlagA = 0;
        g->tambloFlagB = 1;
        g->drossifaxCounter = 7;
        g->skelvantiLevel5Unlocked = 1;
        Save::TambloArenaSlot& slot = g->arenaSlots[53];
        std::memset(&slot, 0, sizeof(slot));
        std::strcpy(slot.name, "LAGOON");
        slot.name[7] = char(tag);
        slot.icon = 5;
        slot.starts[0] = uint16_t(10 | (20 << 8));
        slot.cells[0] = {Save::kCellGoalTeam1, {3, 4}};
        slot.cells[1] = {Save::kCellMarsh, {62, 34}};
    }

    LogCapture log;
    std::unique_ptr<testsupport::UserDataFolder> userData;
    std::string home, folder;
};

TEST_F(SaveData, MissingFilesAreWrittenWithTheDefaults) {
    Save::Load();
    EXPECT_TRUE(LogCapture::Contains("Unsuccesful load of config file " + Path("config.ini")));
    EXPECT_TRUE(LogCapture::Contains("Cannot open " + Path("save.dat") + " for load"));
    EXPECT_TRUE(LogCapture::Contains("Saved config to " + Path("config.ini")));
    EXPECT_TRUE(LogCapture::Contains("Saved data to " + Path("save.dat")));
    EXPECT_EQ(ReadFile(Path("save.dat")).size(), size_t(Save::kSaveFileSize));
    std::string ini = ReadFile(Path("config.ini"));
    EXPECT_NE(ini.find("[meta]"), std::string::npos);
    EXPECT_EQ(ValueIn(ini, "version"), "20140711");
    EXPECT_EQ(ValueIn(ini, "rumble"), "True");
    EXPECT_EQ(ValueIn(ini, "screen_scale"), "1.000");
    EXPECT_EQ(ValueIn(ini, "suddendeath_time"), "2.0");
    EXPECT_EQ(ValueIn(ini, "music_volume"), "10");
    EXPECT_EQ(ValueIn(ini, "lives"), "1");
    EXPECT_EQ(ValueIn(ini, "resurrection_attempts"), "-1");
    EXPECT_EQ(ValueIn(ini, "announcer"), "Pulcet");
    EXPECT_EQ(ValueIn(ini, "showicons"), "True");  // the library writes keys in lower case
    EXPECT_EQ(Save::GetState(), Save::kStateReady);
    EXPECT_TRUE(Save::HasLoaded());

    // Read back: nothing changes.
    LogCapture::Lines().clear();
    Save::Init();
    Save::Load();
    EXPECT_TRUE(LogCapture::Contains("Loaded config from"));
    EXPECT_TRUE(LogCapture::Contains("Loaded save game from"));
    const Save::Game* g = Save::Get();
    EXPECT_EQ(g->pennet.sensitivity, 2.0f);
    EXPECT_EQ(g->pennet.resurrectionAttempts, -1.0f);
    EXPECT_EQ(g->tambloScreenScale, 1.0f);
    EXPECT_EQ(g->drossifaxCounter, 12u);
    EXPECT_EQ(g->tambloFlagA, 1);
    EXPECT_EQ(g->gameRumble, 1);
    EXPECT_EQ(g->skelvantiShowIcons, 1);
}

TEST_F(SaveData, NumbersAreClampedAndRoundedToTheirSteps) {
    const struct {
        const char* key;
        const char* text;
        float Save::Game::*field;
        float Save::Pennet::*pennetField;
        float expect;
    } cases[] = {
        {"menu:music_volume", "15", &Save::Game::menuMusicVolume, nullptr, 10.0f},
        {"menu:music_volume", "-3", &Save::Game::menuMusicVolume, nullptr, 0.0f},
        {"pennet:sensitivity", "3.7", nullptr, &Save::Pennet::sensitivity, 4.0f},
        {"pennet:sensitivity", "abc", nullptr, &Save::Pennet::sensitivity, 1.0f},
        {"pennet:lives", "-1", nullptr, &Save::Pennet::lives, -1.0f},
        {"pennet:lives", "-5", nullptr, &Save::Pennet::lives, -1.0f},
        {"pennet:lives", "0", nullptr, &Save::Pennet::lives, 1.0f},
        {"pennet:lives", "-0.4", nullptr, &Save::Pennet::lives, 1.0f},
        {"pennet:suddendeath_time", "2.26", nullptr, &Save::Pennet::suddenDeathTime, 2.5f},
        {"pennet:userpitch_slow", "77", nullptr, &Save::Pennet::userPitchSlow, 75.0f},  // not stored: default
        {"tamblo:screen_scale", "0.2", &Save::Game::tambloScreenScale, nullptr, 0.7f},
        {"tamblo:screen_scale", "0.85671", &Save::Game::tambloScreenScale, nullptr, 0.857f},
        {"drx:ringoutpenalty2v2", "nan", &Save::Game::drxRingOutPenalty2v2, nullptr, 1.0f},
        {"drx:duration2v2", "inf", &Save::Game::drxDuration2v2, nullptr, 3.0f},
        {"drx:duration2v2", "1e30", &Save::Game::drxDuration2v2, nullptr, 12.0f},
    };
    for (const auto& k : cases) {
        LoadWith(k.key, k.text);
        const Save::Game* g = Save::Get();
        float got = k.field ? g->*k.field : g->pennet.*k.pennetField;
        EXPECT_NEAR(got, k.expect, 1e-6) << k.key << " = " << k.text;
        EXPECT_TRUE(std::isfinite(got));
    }
}

TEST_F(SaveData, BooleansAndEnumerationsAsWritten) {
    const struct {
        const char* key;
        const char* text;
        uint8_t Save::Game::*field;
        uint8_t expect;
    } flags[] = {
        {"game:rumble", "no", &Save::Game::gameRumble, 0},
        {"game:rumble", "False", &Save::Game::gameRumble, 0},
        {"game:rumble", "maybe", &Save::Game::gameRumble, 1},
        {"drx:choosejumps", "1", &Save::Game::drxChooseJumps, 1},
        {"drx:choosejumps", "Yes", &Save::Game::drxChooseJumps, 1},
        {"drx:choosejumps", "", &Save::Game::drxChooseJumps, 0},
    };
    for (const auto& k : flags) {
        LoadWith(k.key, k.text);
        EXPECT_EQ(Save::Get()->*k.field, k.expect) << k.key << " = " << k.text;
    }

    LoadWith("pennet:teams", "traitors");
    EXPECT_EQ(Save::Get()->pennet.teams, 0u);
    EXPECT_TRUE(LogCapture::Contains("Invalid enum value traitors in pennet:teams save enumerator"));
    LoadWith("pennet:teams", "Traitors");
    EXPECT_EQ(Save::Get()->pennet.teams, 3u);
    LoadWith("pennet:teams", std::string(300, 'T'));
    EXPECT_EQ(Save::Get()->pennet.teams, 0u);

    // Read through the five-announcer row, whose names are all ten; written
    // through the ten-announcer row.
    LoadWith("pennet:announcer", "Grevane");
    EXPECT_EQ(Save::Get()->pennet.announcer, 9u);
    Save::Save();
    EXPECT_EQ(ValueIn(ReadFile(Path("config.ini")), "announcer"), "Grevane");

    // A value with no name is left out and logged.
    Save::Get()->pennet.tempoChangeFreq = 7;
    Save::Save();
    EXPECT_TRUE(LogCapture::Contains("Could not find value 7 in pennet:tempochangefreq save enumerator"));
    EXPECT_EQ(ValueIn(ReadFile(Path("config.ini")), "tempochangefreq"), "<missing>");
}

TEST_F(SaveData, AWrittenFileReadsBackEqual) {
    auto written = std::make_unique<Save::Game>();
    Save::Game& g = *written;
    g.gameRumble = 0;
    g.menuMusicVolume = 4.0f;
    g.menuNoMonkeys = 1;
    g.pennet.sensitivity = 9.0f;
    g.pennet.allowDualShock = 1;
    g.pennet.announcer = 6;
    g.pennet.gameplaySounds = 0;
    g.pennet.speedUps = 0;
    g.pennet.freezes = 1;
    g.pennet.tempoChangeFreq = 2;
    g.pennet.conductor = 1;
    g.pennet.conductorControls = 1;
    g.pennet.conductorSensitivity = 3.0f;
    g.pennet.teams = 4;
    g.pennet.suddenDeath = 1;
    g.pennet.suddenDeathTime = 9.5f;
    g.pennet.suddenDeathSensitivity = 2.0f;
    g.pennet.allowNoWinners = 1;
    g.pennet.invincibility = 1;
    g.pennet.invincibilityDrain = 1.5f;
    g.pennet.invincibilityCharge = 19.5f;
    g.pennet.resurrection = 1;
    g.pennet.resurrectionAttempts = 4.0f;
    g.pennet.resurrectionDuration = 19.0f;
    g.pennet.lives = -1.0f;
    g.pennet.livesRespawnTime = 29.0f;
    g.pennet.scoreTally = 1;
    g.pennet.secretPassword = 1;
    g.skelvantiScoreLimit = 6.0f;
    g.skelvantiDuration = 2.0f;
    g.skelvantiShowIcons = 0;
    g.tambloScreenScale = 0.75f;
    g.tambloMusicVolume = 0.0f;
    g.tambloPlayerTypes = 1;
    g.drxChooseSpecials = 0;
    g.drxChooseJumps = 1;
    g.drxGoalValue1v1 = 6.0f;
    g.drxRingOutPenalty1v1 = 0.0f;
    g.drxScoreLimit1v1 = 8.0f;
    g.drxDuration1v1 = 11.0f;
    g.drxGoalValue2v2 = 5.0f;
    g.drxRingOutPenalty2v2 = 6.0f;
    g.drxScoreLimit2v2 = 1.0f;
    g.drxDuration2v2 = 12.0f;
    SetProgress(&g, 'a');
    Save::Save(g);
    std::string ini = ReadFile(Path("config.ini"));
    EXPECT_EQ(ValueIn(ini, "screen_scale"), "0.750");
    EXPECT_EQ(ValueIn(ini, "suddendeath_time"), "9.5");
    EXPECT_EQ(ValueIn(ini, "invincibility_charge"), "19.5");
    EXPECT_EQ(ValueIn(ini, "lives"), "-1");
    EXPECT_EQ(ValueIn(ini, "teams"), "Random");
    EXPECT_EQ(ValueIn(ini, "rumble"), "False");

    Save::Init();
    Save::Load();
    const Save::Game& r = *Save::Get();
    EXPECT_EQ(r.gameRumble, g.gameRumble);
    EXPECT_EQ(r.menuMusicVolume, g.menuMusicVolume);
    EXPECT_EQ(r.menuNoMonkeys, g.menuNoMonkeys);
    EXPECT_EQ(std::memcmp(&r.pennet, &g.pennet, sizeof(g.pennet)), 0);
    EXPECT_EQ(r.skelvantiScoreLimit, g.skelvantiScoreLimit);
    EXPECT_EQ(r.skelvantiDuration, g.skelvantiDuration);
    EXPECT_EQ(r.skelvantiShowIcons, g.skelvantiShowIcons);
    EXPECT_NEAR(r.tambloScreenScale, g.tambloScreenScale, 1e-6);
    EXPECT_EQ(r.tambloMusicVolume, g.tambloMusicVolume);
    EXPECT_EQ(r.tambloPlayerTypes, g.tambloPlayerTypes);
    EXPECT_EQ(r.drxChooseSpecials, g.drxChooseSpecials);
    EXPECT_EQ(r.drxChooseJumps, g.drxChooseJumps);
    for (auto f : {&Save::Game::drxGoalValue1v1, &Save::Game::drxRingOutPenalty1v1, &Save::Game::drxScoreLimit1v1,
                   &Save::Game::drxDuration1v1, &Save::Game::drxGoalValue2v2, &Save::Game::drxRingOutPenalty2v2,
                   &Save::Game::drxScoreLimit2v2, &Save::Game::drxDuration2v2})
        EXPECT_EQ(r.*f, g.*f);
    // The progress record.
    EXPECT_EQ(r.pennetFlag, 1);
    EXPECT_EQ(r.pennetWeekdays, 0x15u);
    EXPECT_EQ(r.tambloFlagA, 0);
    EXPECT_EQ(r.tambloFlagB, 1);
    EXPECT_EQ(r.drossifaxCounter, 7u);
    EXPECT_EQ(r.skelvantiLevel5Unlocked, 1);
    EXPECT_EQ(std::memcmp(r.arenaSlots, g.arenaSlots, sizeof(g.arenaSlots)), 0);
}

TEST_F(SaveData, SaveDatLayout) {
    SetProgress(Save::Get(), 'b');
    Save::Save();
    std::string bytes = ReadFile(Path("save.dat"));
    ASSERT_EQ(bytes.size(), 477820u);
    auto u32At = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; i--) v = (v << 8) | uint8_t(bytes[at + size_t(i)]);
        return v;
    };
    EXPECT_EQ(u32At(0), 20140711u);
    EXPECT_EQ(u32At(4), 0xFADEu);
    EXPECT_EQ(uint8_t(bytes[8]), 1);
    EXPECT_EQ(u32At(12), 0x15u);
    EXPECT_EQ(uint8_t(bytes[16]), 0);
    EXPECT_EQ(uint8_t(bytes[17]), 1);
    size_t slot53 = 18 + 53 * 8848;
    EXPECT_EQ(bytes.substr(slot53, 6), "LAGOON");
    EXPECT_EQ(uint8_t(bytes[slot53 + 17]), 5);
    EXPECT_EQ(uint8_t(bytes[slot53 + 28]), 3);
    EXPECT_EQ(u32At(477812), 7u);
    EXPECT_EQ(uint8_t(bytes[477816]), 1);
}

// A save.dat that is rejected keeps the record's progress, stays on disk as it
// is and is reported; the next save keeps it aside before writing anew.
TEST_F(SaveData, ARejectedSaveIsKeptAndReported) {
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"short", "Failed to read save data from "},
        {"version", "Invalid save version in "},
        {"check", "Save file check invalid in "},
        {"empty", "Failed to read version from "},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        for (const char* name : {"config.ini", "save.dat"}) std::remove(Path(name).c_str());
        Save::Init();
        SetProgress(Save::Get(), 'c');
        Save::Save();
        std::string bad = ReadFile(Path("save.dat"));
        if (std::string(k.name) == "short") bad.resize(477819);
        if (std::string(k.name) == "version") PutU32(bad, 0, 20140710);
        if (std::string(k.name) == "check") PutU32(bad, 4, 0);
        if (std::string(k.name) == "empty") bad.clear();
        WriteFile(Path("save.dat"), bad);

        Save::Init();
        Save::Get()->drossifaxCounter = 3;
        Save::Get()->pennetFlag = 0;
        Save::Load();
        EXPECT_TRUE(LogCapture::Contains(k.message + Path("save.dat")));
        EXPECT_EQ(Save::Get()->drossifaxCounter, 3u);
        EXPECT_EQ(Save::Get()->pennetFlag, 0);
        EXPECT_EQ(Save::Get()->arenaSlots[53].name[0], 0);
        EXPECT_EQ(ReadFile(Path("save.dat")), bad);
        EXPECT_EQ(Save::GetState(), Save::kStateSaveCorrupt);
        EXPECT_FALSE(Save::HasLoaded());

        Save::Save();
        EXPECT_EQ(ReadFile(Path("save.dat.bak")), bad);
        EXPECT_EQ(ReadFile(Path("save.dat")).size(), 477820u);
        EXPECT_EQ(Save::GetState(), Save::kStateReady);
        EXPECT_TRUE(Save::HasLoaded());
        Save::Load();
        EXPECT_EQ(Save::Get()->drossifaxCounter, 3u);
        std::remove(Path("save.dat.bak").c_str());
    }
}

TEST_F(SaveData, ARecordOfAnotherVersionLeavesTheFileAlone) {
    SetProgress(Save::Get(), 'd');
    Save::Save();
    std::string good = ReadFile(Path("save.dat"));
    Save::Get()->version = 20140710;
    Save::Save();
    EXPECT_TRUE(LogCapture::Contains("Trying to save invalid version 20140710"));
    EXPECT_EQ(ReadFile(Path("save.dat")), good);
    EXPECT_EQ(Save::GetState(), Save::kStateReady);  // logged, never a state the menu cannot leave
    Save::Get()->version = Save::kSaveVersion;
    Save::Save();
    EXPECT_EQ(ReadFile(Path("save.dat")).size(), 477820u);
}

TEST_F(SaveData, ACrashBetweenWriteAndRenameLosesNothing) {
    SetProgress(Save::Get(), 'e');
    Save::Get()->menuMusicVolume = 6.0f;
    Save::Save();
    std::string good = ReadFile(Path("save.dat"));
    std::string ini = ReadFile(Path("config.ini"));
    // What a crash part-way through the next save leaves behind: the new files
    // half written beside the old ones.
    WriteFile(Path("save.dat.tmp"), good.substr(0, 1000));
    WriteFile(Path("config.ini.tmp"), "[menu]\nmusic_vol");
    Save::Init();
    Save::Load();
    EXPECT_EQ(Save::GetState(), Save::kStateReady);
    EXPECT_EQ(Save::Get()->menuMusicVolume, 6.0f);
    EXPECT_EQ(Save::Get()->arenaSlots[53].name[7], 'e');
    Save::Save();
    EXPECT_FALSE(std::filesystem::exists(Path("save.dat.tmp")));
    EXPECT_FALSE(std::filesystem::exists(Path("config.ini.tmp")));
    EXPECT_EQ(ReadFile(Path("save.dat")), good);
    EXPECT_EQ(ReadFile(Path("config.ini")), ini);
}

TEST_F(SaveData, AFailedWriteKeepsTheOldFiles) {
    SetProgress(Save::Get(), 'f');
    Save::Save();
    EXPECT_TRUE(Save::LastSaveWritten());
    std::string good = ReadFile(Path("save.dat"));
    std::string ini = ReadFile(Path("config.ini"));
    std::filesystem::create_directory(Path("save.dat.tmp"));
    std::filesystem::create_directory(Path("config.ini.tmp"));
    Save::Get()->drossifaxCounter = 1;
    Save::Get()->menuMusicVolume = 2.0f;
    Save::Save();
    EXPECT_FALSE(Save::LastSaveWritten()) << "the caller learns that save.dat was not written";
    EXPECT_TRUE(LogCapture::Contains("Cannot open " + Path("save.dat") + " for save"));
    EXPECT_TRUE(LogCapture::Contains("Cannot open config file " + Path("config.ini") + " for save"));
    EXPECT_EQ(ReadFile(Path("save.dat")), good);
    EXPECT_EQ(ReadFile(Path("config.ini")), ini);
    EXPECT_EQ(Save::GetState(), Save::kStateReady);
    std::filesystem::remove(Path("save.dat.tmp"));
    std::filesystem::remove(Path("config.ini.tmp"));
    Save::Save();
    EXPECT_TRUE(Save::LastSaveWritten());
    Save::Init();
    Save::Load();
    EXPECT_EQ(Save::Get()->drossifaxCounter, 1u);
    EXPECT_EQ(Save::Get()->menuMusicVolume, 2.0f);
}

// A rejected save.dat that cannot be written over either: the answer to the
// menu's question still lets it go on, and the old file stays.
TEST_F(SaveData, AnswerToARejectedSaveGoesOnWhenTheWriteFails) {
    Save::Save();
    std::string bad = ReadFile(Path("save.dat"));
    PutU32(bad, 4, 0);
    WriteFile(Path("save.dat"), bad);
    Save::Init();
    Save::Load();
    ASSERT_EQ(Save::GetState(), Save::kStateSaveCorrupt);
    std::filesystem::create_directory(Path("save.dat.tmp"));
    Save::Save();
    EXPECT_EQ(Save::GetState(), Save::kStateReady);
    EXPECT_FALSE(Save::HasLoaded());
    EXPECT_EQ(ReadFile(Path("save.dat")), bad);
    std::filesystem::remove(Path("save.dat.tmp"));
    Save::Save();
    EXPECT_TRUE(Save::HasLoaded());
    EXPECT_EQ(ReadFile(Path("save.dat.bak")), bad);
}

TEST_F(SaveData, AnUnreadableSaveIsNeverOverwrittenOnLoad) {
    Save::Load();
    std::filesystem::remove(Path("save.dat"));
    std::filesystem::create_directory(Path("save.dat"));  // opens, but does not read
    Save::Load();
    EXPECT_TRUE(std::filesystem::is_directory(Path("save.dat")));
    EXPECT_EQ(Save::GetState(), Save::kStateLoadFailed);
    EXPECT_FALSE(Save::HasLoaded());
    std::filesystem::remove(Path("save.dat"));

    if (geteuid() != 0) {  // permissions do not bind the superuser
        SetProgress(Save::Get(), 'g');
        Save::Save();
        std::string good = ReadFile(Path("save.dat"));
        chmod(Path("save.dat").c_str(), 0);
        Save::Load();
        EXPECT_TRUE(LogCapture::Contains("Cannot open " + Path("save.dat") + " for load"));
        EXPECT_EQ(Save::GetState(), Save::kStateLoadFailed);
        chmod(Path("save.dat").c_str(), 0600);
        EXPECT_EQ(ReadFile(Path("save.dat")), good);
    }
}

TEST_F(SaveData, AnUnreadableConfigIsKeptAside) {
    std::string text = "[game]\nrumble = no\nthis line is no setting\n";
    WriteConfig(text);
    Save::Load();
    EXPECT_TRUE(LogCapture::Contains("Unsuccesful load of config file"));
    EXPECT_EQ(ReadFile(Path("config.ini")), text);
    EXPECT_EQ(Save::Get()->gameRumble, 1);
    Save::Save();
    EXPECT_EQ(ReadFile(Path("config.ini.bak")), text);
    EXPECT_EQ(ValueIn(ReadFile(Path("config.ini")), "rumble"), "True");
}

// A config.ini that fails part-way through its reading is not taken for a short
// one. Here it is a link to the process's own memory file, which calls itself a
// regular file of size 0 and fails its first read: the settings are the
// defaults, and the next save keeps the link aside as it is.
TEST_F(SaveData, AConfigWhoseReadFailsIsKeptAside) {
    std::filesystem::remove(Path("config.ini"));
    std::filesystem::create_symlink("/proc/self/mem", Path("config.ini"));
    Save::Init();
    Save::Load();
    EXPECT_TRUE(LogCapture::Contains("Failed to read " + Path("config.ini")));
    EXPECT_TRUE(LogCapture::Contains("Unsuccesful load of config file"));
    EXPECT_EQ(Save::Get()->gameRumble, 1);
    EXPECT_EQ(Save::Get()->menuMusicVolume, 10.0f);
    EXPECT_EQ(std::filesystem::read_symlink(Path("config.ini")), "/proc/self/mem") << "left as it is";
    Save::Get()->menuMusicVolume = 4.0f;
    Save::Save();
    EXPECT_EQ(std::filesystem::read_symlink(Path("config.ini.bak")), "/proc/self/mem");
    EXPECT_EQ(ValueIn(ReadFile(Path("config.ini")), "music_volume"), "4");
}

// A config.ini with a line the ini library cannot take is refused as a whole
// (the defaults, the file kept aside at the next save), and the library's
// message reaches the log under the file's own path, with the line number and
// one log line per line of the message. The library's messages go back to
// standard error once the file is read.
TEST_F(SaveData, ABadLineInConfigIsLoggedWithItsPathAndNumber) {
    const struct {
        const char* what;
        std::string text;
        const char* line;     // "(n)", the line the library names
        const char* quoted;   // the bad line as the message quotes it, or null
    } cases[] = {
        {"syntax error", "[game]\nrumble = no\nthis line is no setting\n[menu]\nmusic_volume = 4\n", "(3)",
         "-> this line is no setting"},
        {"line too long", "[game]\nrumble = no ; " + std::string(2000, 'x') + "\n[menu]\nmusic_volume = 4\n", "(2)",
         nullptr},
        // A bad line is quoted as text, never read as a format.
        {"percent signs", "[game]\nrumble = no\nbad 100%% %d line\n[menu]\nmusic_volume = 4\n", "(3)",
         "-> bad 100%% %d line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Path("config.ini.bak"));
        WriteConfig(c.text);
        LogCapture::Lines().clear();
        Save::Init();
        Save::Load();
        EXPECT_TRUE(LogCapture::Contains("Unsuccesful load of config file " + Path("config.ini")));
        EXPECT_EQ(Save::Get()->gameRumble, 1);
        EXPECT_EQ(Save::Get()->menuMusicVolume, 10.0f);
        EXPECT_EQ(ReadFile(Path("config.ini")), c.text);

        const std::string named = Path("config.ini") + " " + c.line;
        int found = 0;
        for (const std::string& line : LogCapture::Lines()) {
            EXPECT_EQ(line.find("/proc/"), std::string::npos) << line;
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
            if (line.find("iniparser: ") == 0 && line.find(named) != std::string::npos) ++found;
        }
        EXPECT_EQ(found, 1) << LogCapture::AllLines();
        if (c.quoted) {
            const std::vector<std::string>& lines = LogCapture::Lines();
            EXPECT_TRUE(std::find(lines.begin(), lines.end(), c.quoted) != lines.end())
                << "no line quotes " << c.quoted << ":\n" << LogCapture::AllLines();
        }

        LogCapture::Lines().clear();
        EXPECT_EQ(iniparser_load(Path("config.ini").c_str()), nullptr);
        EXPECT_FALSE(LogCapture::Contains("iniparser")) << "the library's own messages stay on standard error";

        Save::Save();
        EXPECT_EQ(ReadFile(Path("config.ini.bak")), c.text);
        EXPECT_EQ(ValueIn(ReadFile(Path("config.ini")), "rumble"), "True");
    }
}

// A section header that names a setting ("[game:rumble]") is an entry of
// that key without a value: the setting keeps its default, of every kind, and
// the other settings are read.
TEST_F(SaveData, ASectionNamedLikeASettingGivesItsDefault) {
    WriteConfig("[game:rumble]\n[menu:music_volume]\n[pennet:teams]\n[menu]\nno_monkeys = yes\n");
    Save::Get()->gameRumble = 0;
    Save::Get()->menuMusicVolume = 3.0f;
    Save::Get()->pennet.teams = 2;
    Save::Load();
    EXPECT_TRUE(LogCapture::Contains("Loaded config from"));
    EXPECT_EQ(Save::Get()->gameRumble, 1);
    EXPECT_EQ(Save::Get()->menuMusicVolume, 10.0f);
    EXPECT_EQ(Save::Get()->pennet.teams, 0u);
    EXPECT_EQ(Save::Get()->menuNoMonkeys, 1);
}

// A save that comes before any load (a module started on its own) has read
// neither stored file: both are kept aside, past a .bak the player made, and
// the new files hold what the caller saved, not the old progress.
TEST_F(SaveData, ASaveBeforeTheFirstLoadKeepsTheStoredFiles) {
    SetProgress(Save::Get(), 's');
    Save::Get()->menuMusicVolume = 6.0f;
    Save::Save();
    const std::string oldSave = ReadFile(Path("save.dat"));
    const std::string oldConfig = ReadFile(Path("config.ini"));
    WriteFile(Path("save.dat.bak"), "the player's own copy");

    Save::Init();
    Save::Get()->drossifaxCounter = 2;
    Save::Save();
    EXPECT_TRUE(Save::LastSaveWritten());
    EXPECT_EQ(ReadFile(Path("save.dat.bak")), "the player's own copy");
    EXPECT_EQ(ReadFile(Path("save.dat.bak.1")), oldSave);
    EXPECT_EQ(ReadFile(Path("config.ini.bak")), oldConfig);

    // Once read, a file is written over as usual.
    Save::Init();
    Save::Load();
    EXPECT_EQ(Save::Get()->drossifaxCounter, 2u);
    EXPECT_EQ(Save::Get()->menuMusicVolume, 10.0f);
    EXPECT_EQ(Save::Get()->arenaSlots[53].name[0], 0);
    Save::Save();
    EXPECT_EQ(testsupport::CountEntries(folder), 5) << "nothing more kept aside";
}

TEST_F(SaveData, EveryFieldOfSaveDatIsChecked) {
    Save::Save();
    std::string bytes = ReadFile(Path("save.dat"));
    bytes[8] = 7;                          // pennetFlag
    PutU32(bytes, 12, 0xFFFFFFFF);         // weekdays
    bytes[16] = 2;                         // tambloFlagA
    PutU32(bytes, 477812, 999);            // drossifaxCounter
    bytes[477816] = char(0x80);            // skelvantiLevel5Unlocked
    auto slot = [&](int i) { return size_t(18 + i * 8848); };
    auto record = [&](int i, int r, int type, int x, int y) {
        size_t at = slot(i) + 28 + 3 * size_t(r);
        bytes[at] = char(type);
        bytes[at + 1] = char(x);
        bytes[at + 2] = char(y);
    };
    // Slot 0: a good arena in the far corner of the 64 x 36 grid.
    bytes.replace(slot(0), 5, "FIELD");
    record(0, 0, 5, 63, 35);
    // Slot 1: a 16-character name without its end, an icon out of range.
    bytes.replace(slot(1), 16, "ABCDEFGHIJKLMNOP");
    bytes[slot(1) + 16] = 'Q';
    bytes[slot(1) + 17] = char(200);
    record(1, 0, 3, 1, 1);
    // Slot 2, without a name: a goal, an obstacle off the grid, a record of
    // an unknown type (skipped by every reader), a marsh tile; the list ends
    // with type 0 and the rest is not read.
    record(2, 0, 3, 2, 2);
    record(2, 1, 5, 64, 3);
    record(2, 2, 9, 200, 200);
    record(2, 3, 6, 10, 35);
    record(2, 5, 5, 99, 99);
    // Slot 3: starts off the grid (the ball's and player 4's).
    bytes.replace(slot(3), 3, "OFF");
    record(3, 0, 4, 5, 5);
    bytes[slot(3) + 18] = char(64);
    bytes[slot(3) + 27] = char(36);
    // Slot 4: a free slot (first record type 0) may hold anything else.
    bytes.replace(slot(4), 5, "STALE");
    record(4, 1, 5, 200, 200);
    bytes[slot(4) + 18] = char(250);
    WriteFile(Path("save.dat"), bytes);

    Save::Load();
    EXPECT_EQ(Save::GetState(), Save::kStateReady);
    const Save::Game* g = Save::Get();
    EXPECT_EQ(g->pennetFlag, 1);
    EXPECT_EQ(g->pennetWeekdays, 0x7Fu);
    EXPECT_EQ(g->tambloFlagA, 1);
    EXPECT_EQ(g->drossifaxCounter, 12u);
    EXPECT_EQ(g->skelvantiLevel5Unlocked, 1);
    EXPECT_STREQ(g->arenaSlots[0].name, "FIELD");
    EXPECT_EQ(g->arenaSlots[0].cells[0].type, 5);
    EXPECT_EQ(g->arenaSlots[0].cells[0].position[0], 63);
    EXPECT_EQ(std::string(g->arenaSlots[1].name, 16), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(g->arenaSlots[1].nameEnd, 0);
    EXPECT_EQ(g->arenaSlots[1].icon, 0);
    EXPECT_EQ(g->arenaSlots[1].cells[0].type, 3);
    // The object off the grid is taken out; the others keep their order.
    const Save::TambloArenaSlot& two = g->arenaSlots[2];
    const int types[] = {3, 9, 6, 0, 0};
    for (int r = 0; r < 5; r++) EXPECT_EQ(two.cells[r].type, types[r]) << r;
    EXPECT_EQ(two.cells[2].position[0], 10);
    EXPECT_EQ(two.cells[5].type, 5);  // after the end of the list: not read, kept
    // Off-grid starts become the default start cells.
    const Save::TambloArenaSlot& three = g->arenaSlots[3];
    EXPECT_EQ(three.starts[0], uint16_t(31 | (17 << 8)));
    EXPECT_EQ(three.starts[4], uint16_t(50 | (32 << 8)));
    EXPECT_EQ(three.starts[1], 0);
    EXPECT_EQ(three.cells[0].type, 4);
    EXPECT_STREQ(g->arenaSlots[4].name, "STALE");
    EXPECT_EQ(g->arenaSlots[4].cells[1].type, 5);
    EXPECT_TRUE(LogCapture::Contains("Invalid arena in slot 1 of"));
    EXPECT_TRUE(LogCapture::Contains("Invalid arena in slot 2 of"));
    EXPECT_TRUE(LogCapture::Contains("Invalid arena in slot 3 of"));
    EXPECT_FALSE(LogCapture::Contains("Invalid arena in slot 0 of"));
    EXPECT_FALSE(LogCapture::Contains("Invalid arena in slot 4 of"));
}

TEST_F(SaveData, TheSettingsTable) {
    const Save::SettingMeta* lives = Save::GetMeta(Save::kPennetLives);
    EXPECT_STREQ(lives->key, "pennet:lives");
    EXPECT_EQ(lives->kind, Save::kKindNumber);
    EXPECT_EQ(lives->allowsMinusOne, 1);
    EXPECT_EQ(Save::GetMeta(Save::kPennetResurrectionAttempts)->allowsMinusOne, 1);
    EXPECT_EQ(Save::GetMeta(Save::kPennetSensitivity)->allowsMinusOne, 0);
    const Save::SettingMeta* scale = Save::GetMeta(Save::kTambloScreenScale);
    EXPECT_EQ(scale->min, 0.7f);
    EXPECT_EQ(scale->step, 0.001f);
    const Save::SettingMeta* five = Save::GetMeta(Save::kPennetAnnouncer);
    const Save::SettingMeta* ten = Save::GetMeta(Save::kPennetAnnouncerAll);
    EXPECT_STREQ(five->key, ten->key);
    EXPECT_EQ(five->max, 5.0f);
    EXPECT_EQ(ten->max, 10.0f);
    EXPECT_EQ(std::memcmp(five->enumNames, ten->enumNames, sizeof(five->enumNames)), 0);
    EXPECT_STREQ(ten->enumNames[9], "Grevane");
    EXPECT_EQ(ten->enumNames[10][0], 0);
    const Save::SettingMeta* rumble = Save::GetMeta(Save::kGameRumble);
    EXPECT_EQ(rumble->kind, Save::kKindBoolean);
    EXPECT_EQ(rumble->min + rumble->max + rumble->step, 0.0f);
    EXPECT_STREQ(Save::GetMeta(Save::kDrxDuration2v2)->key, "drx:duration2v2");
    EXPECT_STREQ(Save::GetMeta(Save::kPennetTeams)->enumNames[3], "Traitors");
    EXPECT_EQ(Save::kSettingCount, 49);
}

}  // namespace

// Neither file is opened unless it is a regular file: a pipe would block the
// start until something wrote to it. Each is taken for unreadable, kept aside
// at the next save and replaced by a good file.
TEST_F(SaveData, APipeIsNeverOpenedAndIsKeptAsideOnSave) {
    for (const char* name : {"config.ini", "save.dat"}) {
        SCOPED_TRACE(name);
        Save::Init();
        std::filesystem::remove(Path("config.ini"));
        std::filesystem::remove(Path("save.dat"));
        ASSERT_EQ(mkfifo(Path(name).c_str(), 0600), 0);
        Save::Load();
        EXPECT_TRUE(LogCapture::Contains(Path(name) + " is not a regular file"));
        EXPECT_EQ(std::filesystem::is_fifo(Path(name)), true);
        SetProgress(Save::Get(), 'p');
        Save::Get()->menuMusicVolume = 4.0f;
        Save::Save();
        EXPECT_TRUE(std::filesystem::is_fifo(Path(name) + ".bak"));
        std::filesystem::remove(Path(name) + ".bak");
        Save::Init();
        Save::Load();
        EXPECT_EQ(Save::Get()->menuMusicVolume, 4.0f);
        EXPECT_EQ(Save::Get()->arenaSlots[53].name[7], 'p');
    }
}

// A config.ini over 1 MiB is refused without being read; one just under is
// read.
TEST_F(SaveData, AConfigOverOneMebibyteIsRefusedUnread) {
    for (size_t size : {size_t(1) << 20, (size_t(1) << 20) + 1}) {
        SCOPED_TRACE(size);
        std::string text = "[menu]\nmusic_volume = 3\n";
        // Short comment lines up to the size.
        while (text.size() + 64 < size) text += "; " + std::string(61, 'x') + "\n";
        text += "; " + std::string(size - text.size() - 3, 'x') + "\n";
        ASSERT_EQ(text.size(), size);
        WriteConfig(text);
        Save::Init();
        Save::Load();
        const bool read = size <= (size_t(1) << 20);
        EXPECT_EQ(Save::Get()->menuMusicVolume, read ? 3.0f : 10.0f);
        EXPECT_EQ(ReadFile(Path("config.ini")), text) << "left as it is until the next save";
        std::filesystem::remove(Path("config.ini.bak"));
    }
}
