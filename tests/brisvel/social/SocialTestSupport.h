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

inline std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

inline void Record(brisvel::SeverityLevel, const char* line) { Lines().push_back(line); }

class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        brisvel::LogManager::CreateWithCallback(Record);
        userData.reset(new testsupport::UserDataFolder("social"));
        home = userData->home;
        saves = userData->saves;
        Lines().clear();  // only what the test itself logs
    }
    void TearDown() override {
        brisvel::Social_End();
        userData.reset();
        delete brisvel::gLogManager;
    }

    bool Logged(const std::string& line) const {
        return std::find(Lines().begin(), Lines().end(), line) != Lines().end();
    }
    bool LoggedStartingWith(const std::string& prefix) const {
        for (const std::string& l : Lines())
            if (l.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    }
    std::string SavePath(const std::string& name) const { return saves + "/" + name; }

    std::unique_ptr<testsupport::UserDataFolder> userData;
    std::string home;
    std::string saves;
};

}  // namespace socialtest
