/*
 * Checks a LogManager built with a callback: the ring of recent lines and getRecentActivity, the
 * cut of lines too long for their room, the name prefix of facility logs, and the severity numbers
 * passed to the callback. Each test builds a fresh manager in SetUp and deletes it in TearDown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brisvel/kernel/Log.h"

using namespace brisvel;

namespace {
std::vector<std::pair<int, std::string>> sLines;
void Record(SeverityLevel severity, const char* line) { sLines.emplace_back(int(severity), line); }

struct LogFixture : ::testing::Test {
    void SetUp() override {
        sLines.clear();
        // The new manager becomes gLogManager and provides gDefaultLog, and its lines reach
        // Record.
        LogManager::CreateWithCallback(Record);
    }
    void TearDown() override { delete gLogManager; }
};
}  // namespace

TEST_F(LogFixture, RingKeepsTheNewestLine) {
    for (int i = 1; i <= 9; ++i) gDefaultLog->logInfo("line %d", i);
    EXPECT_STREQ(gLogManager->getLastLog(), "line 9");
    char buffer[4096];
    gLogManager->getRecentActivity(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "line 2\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8\nline 9");
}

// Twelve bytes hold "bbbb\ncccc" plus its terminator, 10 bytes in all. Adding "aaaa\n" would need
// 15, so the oldest line is dropped whole.
TEST_F(LogFixture, RecentActivityKeepsWhatFits) {
    gDefaultLog->logInfo("aaaa");
    gDefaultLog->logInfo("bbbb");
    gDefaultLog->logInfo("cccc");
    char buffer[12];
    gLogManager->getRecentActivity(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "bbbb\ncccc");
}

// The 2000 characters are cut to 1023, and the line still reaches the callback once with its
// severity.
TEST_F(LogFixture, LongLinesAreCutAtTheRoom) {
    std::string big(2000, 'x');
    gDefaultLog->logError("%s", big.c_str());
    EXPECT_EQ(std::string(gLogManager->getLastLog()).size(), 1023u);
    ASSERT_EQ(sLines.size(), 1u);
    EXPECT_EQ(sLines[0].first, int(kSeverityError));
}

TEST_F(LogFixture, NamedFacilitiesPrefixTheirName) {
    FacilityLog* sound = gLogManager->createFacilityLog("sound");
    sound->logWarning("channel %d lost", 3);
    EXPECT_STREQ(gLogManager->getLastLog(), "sound: channel 3 lost");
    EXPECT_EQ(gLogManager->getFacilityLogWithName("sound"), sound);
    EXPECT_EQ(gLogManager->getFacilityLogWithName("Sound"), nullptr);
    std::string big(2000, 'y');
    sound->logInfo("%s", big.c_str());
    EXPECT_EQ(std::string(gLogManager->getLastLog()).size(), 1023u);
}

// Fatal arrives as 0 and debug as 4.
TEST_F(LogFixture, SeveritiesReachTheCallback) {
    gDefaultLog->log(kSeverityFatal, "f");
    gDefaultLog->logDebug("d");
    ASSERT_EQ(sLines.size(), 2u);
    EXPECT_EQ(sLines[0].first, 0);
    EXPECT_EQ(sLines[1].first, 4);
}
