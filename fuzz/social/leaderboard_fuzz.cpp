// libFuzzer target: the offline leaderboard file reader. Any input must be
// refused or taken whole; a taken file must answer retrievals and accept or
// refuse scores without touching memory outside its contents.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "brisvel/social/OfflineLeaderboard.h"
#include "brisvel/social/Social.h"
#include "brisvel/social/User.h"

namespace {
brisvel::OfflineLeaderboardManager* sManager = nullptr;
brisvel::UserNull* sUser = nullptr;
const int kKeys[] = {1, 2};
std::string sFolder;

void Cleanup() {
    delete sManager;
    delete sUser;
    brisvel::Social_End();
    std::error_code ignored;
    if (!sFolder.empty()) std::filesystem::remove_all(sFolder, ignored);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Everything the social layer writes goes to a private folder.
    char pattern[] = "/tmp/velmorack-fuzz-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder) return 0;
    sFolder = folder;
    setenv("XDG_DATA_HOME", folder, 1);
    brisvel::SocialConfig config;
    config.leaderboardKeys = kKeys;
    config.leaderboardCount = 2;
    brisvel::Social_Begin(config);
    sUser = new brisvel::UserNull("fuzzer");
    sManager = brisvel::OfflineLeaderboardManager::CreateEmpty((std::string(folder) + "/fuzz.lb").c_str(), 4);
    atexit(Cleanup);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (!sManager || size > brisvel::OfflineLeaderboardManager::kMaxFileSize) return 0;
    if (!sManager->loadFromMemory(bytes, unsigned(size))) return 0;
    brisvel::FlexArray<brisvel::LeaderboardEntry> entries;
    for (int board = 0; board < 2; ++board) {
        brisvel::Leaderboard* b = brisvel::Social_GetLeaderboardAt(board);
        sManager->getScores(&entries, b, 0, 1 << 20);
        sManager->getScores(&entries, b, 1, 2);
        uint64_t score = size >= 8 ? uint64_t(bytes[size - 1]) << 8 | bytes[size - 2] : 0;
        sManager->addScore(b, sUser, score);
        sManager->getScores(&entries, b, 0, 1 << 20);
    }
    return 0;
}
