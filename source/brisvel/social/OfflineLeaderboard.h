// Offline leaderboards: one binary file in the save-data folder holding, for
// every configured board, a table of the best entries (a player name and a
// 64-bit score) sorted from the highest score down. Requests take a free slot
// and finish at the next Social_Update, which notifies the social delegates.
//
// File layout (little-endian), written whole after every accepted score:
//   0   u32 version (1)
//   4   u32 tamper flag (non-zero: no new scores are taken)
//   8   u32 maximum entries per board (M)
//   12  u32 offset of the board table (20)
//   16  u32 number of boards (B)
//   20  per board: u32 offset of its entries, u32 number of entries in use
//   20 + 8B   the boards' entry tables, M entries of 40 bytes each:
//             char name[32], u64 score
// A new file is 20 + B * (8 + 40M) bytes.
#pragma once

#include <string>

#include "brisvel/file/Data.h"
#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/social/Social.h"

namespace brisvel {

// One leaderboard entry as handed to callers; rank 1 is the best.
struct LeaderboardEntry {
    char name[32];
    u32 reserved;
    int rank;
    u64 score;
};

class LeaderboardDownlink {
public:
    virtual ~LeaderboardDownlink() = default;
    virtual void abort() {}
};

class LeaderboardUplink {
public:
    virtual ~LeaderboardUplink() = default;
    virtual void abort() {}
};

// A retrieval request: `entries` holds the result and `count` the number of
// entries found once it has finished.
class OfflineLeaderboardDownlink : public LeaderboardDownlink {
public:
    Leaderboard* board = nullptr;
    LeaderboardFilter filter = kLeaderboardFilterGlobal;
    User* user = nullptr;
    int start = 0;
    int count = 0;
    FlexArray<LeaderboardEntry> entries;
    bool inUse = false;
};

class OfflineLeaderboardUplink : public LeaderboardUplink {
public:
    Leaderboard* board = nullptr;
    User* user = nullptr;
    u64 score = 0;
    bool inUse = false;
};

class OfflineLeaderboardManager {
public:
    enum : u32 {
        kVersion = 1,
        kHeaderSize = 20,
        kTableRecordSize = 8,
        kEntrySize = 40,
        kEntryNameSize = 32,
        // The largest leaderboard file this manager reads or makes.
        kMaxFileSize = 0x4000000,
    };

    struct Header {
        u32 version;
        u32 tamperFlag;
        u32 maxEntries;
        u32 tableOffset;
        u32 boardCount;
    };
    struct BoardRecord {
        u32 entriesOffset;
        u32 entriesInUse;
    };

    // Loads an existing file; null (logged) when it is missing or refused.
    static OfflineLeaderboardManager* LoadFromFile(const char* path);
    // Makes a new file for the social layer's boards; null (logged) when it
    // cannot be written.
    static OfflineLeaderboardManager* CreateEmpty(const char* path, int maxEntries);
    ~OfflineLeaderboardManager();
    OfflineLeaderboardManager(const OfflineLeaderboardManager&) = delete;
    OfflineLeaderboardManager& operator=(const OfflineLeaderboardManager&) = delete;

    bool load(const char* path);
    // Takes the contents of a leaderboard file after checking every count
    // and offset in it against its size.
    bool loadFromMemory(const void* bytes, unsigned size);
    bool initEmptyFile(int maxEntries);
    // Writes the whole contents to the file (through a temporary file and a
    // rename, so the file is never left torn).
    bool writeToFile();

    Header getHeader() const;
    // Board i's table record; false for a board the file does not hold.
    bool getLeaderboardAt(int index, BoardRecord* out) const;
    // The entries from `start` on, at most `count`; none when `start` is
    // past the entries in use.
    void getScores(FlexArray<LeaderboardEntry>* out, const Leaderboard* board, int start, int count) const;
    // Adds a score; its new position, or -1 when it is not taken (frozen
    // file, table full of better scores, unknown board, failed write).
    int addScore(const Leaderboard* board, const User* user, u64 score);
    u32 calcChecksum() const { return 0; }

    int getMaxEntries() const { return maxEntries; }
    bool isAcceptingScores() const { return acceptScores; }
    int getBoardCount() const { return boardCount; }
    const Data* getContents() const { return contents; }

private:
    OfflineLeaderboardManager() = default;
    // The index of the board in this file, or -1.
    int getBoardIndex(const Leaderboard* board) const;

    std::string path;
    Data* contents = nullptr;
    int maxEntries = 0;
    int boardCount = 0;
    bool acceptScores = true;
};

void Leaderboard_Begin(const SocialConfig& config);
void Leaderboard_End();
void Leaderboard_Update();

}  // namespace brisvel
