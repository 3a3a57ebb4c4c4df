// Shared fixture of the social tests: a fresh per-user folder for every test
// (XDG_DATA_HOME points at a new temporary folder, and the file module gives
// its save-data folder) and the log lines recorded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "brisvel/kernel/Log.h"
#include "brisvel/social/Social.h"

namespace socialtest {

using testsupport::LogCapture;

class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        log.reset(new LogCapture);
        userData.reset(new testsupport::UserDataFolder("social"));
        home = userData->home;
        saves = userData->saves;
        LogCapture::Lines().clear();  // only what the test itself logs
    }
    void TearDown() override {
        brisvel::Social_End();
        userData.reset();
        log.reset();
    }

    bool Logged(const std::string& line) const {
        const std::vector<std::string>& lines = LogCapture::Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool LoggedStartingWith(const std::string& prefix) const {
        for (const std::string& l : LogCapture::Lines())
            if (l.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    }
    std::string SavePath(const std::string& name) const { return saves + "/" + name; }

    std::unique_ptr<LogCapture> log;
    std::unique_ptr<testsupport::UserDataFolder> userData;
    std::string home;
    std::string saves;
};

}  // namespace socialtest
