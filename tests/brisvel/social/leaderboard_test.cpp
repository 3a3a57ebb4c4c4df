/*
 * Tests for the offline leaderboards, driven through the social layer. MakeFile builds leaderboard
 * files byte by byte in the manager's layout, so tests can compare files on disk or hand the
 * manager damaged ones. Begin starts the layer with generated board keys and a RecordingDelegate.
 * Each Post or Scores call sends one async request and completes it with a single Social_Update,
 * then reads the result the delegate captured. The tests cover ordering, full boards, retrieval
 * windows, request slots, tampering, failed writes and refused files being kept aside.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "SocialTestSupport.h"
#include "brisvel/social/OfflineLeaderboard.h"
#include "brisvel/social/Social.h"
#include "brisvel/social/User.h"

using namespace brisvel;
namespace fs = std::filesystem;

namespace {

typedef std::vector<unsigned char> Bytes;
typedef std::vector<std::pair<std::string, uint64_t>> Board;

// Writes v little-endian. For example, 436 = 0x1B4 becomes B4 01 00 00, the bytes in the golden
// header below.
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = (unsigned char)(v >> (8 * i));
}
// The low 32 bits go first, then the high 32 bits, so a 64-bit score is little-endian too.
void Put64(Bytes& b, size_t at, uint64_t v) {
    Put32(b, at, uint32_t(v));
    Put32(b, at + 4, uint32_t(v >> 32));
}

// A leaderboard file laid out as the manager writes it.
Bytes MakeFile(uint32_t boards, uint32_t m, const std::vector<Board>& content = {}, uint32_t tamper = 0) {
    // The file is a 20-byte header, then 8 table bytes per board, then m entries of 40 bytes per
    // board. For 2 boards and m = 10: 20 + 2 × (8 + 400) = 836.
    Bytes b(20 + boards * (8 + 40 * m), 0);
    // The header holds version 1, the tamper word, the maximum entries per board, the table offset
    // (always 20 here) and the board count.
    Put32(b, 0, 1);
    Put32(b, 4, tamper);
    Put32(b, 8, m);
    Put32(b, 12, 20);
    Put32(b, 16, boards);
    for (uint32_t i = 0; i < boards; ++i) {
        // Boards follow the table back to back. For 2 boards and m = 10, board 1 starts at 20 + 16
        // + 400 = 436.
        uint32_t offset = 20 + 8 * boards + 40 * m * i;
        // Each table slot holds the board's offset, then at +4 the number of entries in use.
        Put32(b, 20 + 8 * i, offset);
        if (i < content.size()) {
            Put32(b, 24 + 8 * i, uint32_t(content[i].size()));
            for (size_t e = 0; e < content[i].size(); ++e) {
                // An entry is a name area of 32 bytes, zero-filled except for the copied name,
                // then a 64-bit score at +32.
                std::memcpy(&b[offset + 40 * e], content[i][e].first.data(), content[i][e].first.size());
                Put64(b, offset + 40 * e + 32, content[i][e].second);
            }
        }
    }
    return b;
}

std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// kNone means no post callback has arrived since the last reset.
enum PostResult { kNone, kPosted, kNotPosted, kFailed };

struct RecordingDelegate : ISocialDelegate {
    void notifyLeaderboardDidPostScore(const LeaderboardUplink*) override { last = kPosted; }
    void notifyLeaderboardDidNotPostScore(const LeaderboardUplink*) override { last = kNotPosted; }
    void notifyLeaderboardFailedToPostScore(const LeaderboardUplink*) override { last = kFailed; }
    void notifyLeaderboardDidRetrieveScores(const LeaderboardDownlink* link) override {
        // The static_cast relies on the offline layer handing over its own downlink type.
        const OfflineLeaderboardDownlink* d = static_cast<const OfflineLeaderboardDownlink*>(link);
        retrieved.clear();
        ranks.clear();
        // Each callback replaces the previous window, keeping names, scores and ranks at the same
        // positions.
        for (int i = 0; i < d->count; ++i) {
            retrieved.emplace_back(d->entries[i].name, d->entries[i].score);
            ranks.push_back(d->entries[i].rank);
        }
        ++retrievals;
    }
    PostResult last = kNone;
    Board retrieved;
    std::vector<int> ranks;
    int retrievals = 0;
};

class Leaderboards : public socialtest::Fixture {
protected:
    void Begin(int boards, int maxEntries, const char* fileName = "scores.lb") {
        // keys is a member because the config keeps a pointer into its data. Board keys are 100,
        // 101 and so on.
        keys.clear();
        for (int i = 0; i < boards; ++i) keys.push_back(100 + i);
        delegate = new RecordingDelegate();
        SocialConfig config;
        config.leaderboardKeys = keys.data();
        config.leaderboardCount = boards;
        config.delegate = delegate;
        config.leaderboardFileName = fileName;
        config.maxLeaderboardEntries = maxEntries;
        Social_Begin(config);
        user = Social_GetUserAt(0);
    }
    PostResult Post(int board, uint64_t score) {
        // last is reset first, so a request that produces no callback shows up as kNone.
        delegate->last = kNone;
        EXPECT_NE(Social_GetLeaderboardAt(board)->postScoreAsync(user, score), nullptr);
        Social_Update();
        return delegate->last;
    }
    Board Scores(int board, int start = 0, int count = 100) {
        EXPECT_NE(Social_GetLeaderboardAt(board)->retrieveScoresAsync(kLeaderboardFilterGlobal, user, start, count),
                  nullptr);
        Social_Update();
        return delegate->retrieved;
    }
    Board Named(std::initializer_list<uint64_t> scores) const {
        Board b;
        for (uint64_t s : scores) b.emplace_back(user->getName(), s);
        return b;
    }
    // This path matches only Begin's default file name.
    std::string FilePath() const { return SavePath("scores.lb"); }

    std::vector<int> keys;
    RecordingDelegate* delegate = nullptr;
    User* user = nullptr;
};

}  // namespace

TEST_F(Leaderboards, NewFileLayout) {
    Begin(2, 10);
    Bytes expected = MakeFile(2, 10);
    // 20 + 2 × (8 + 40 × 10) = 836. The first 36 bytes are the header plus both table slots:
    // offsets 36 and 436, both with 0 entries.
    ASSERT_EQ(expected.size(), 836u);
    Bytes header(expected.begin(), expected.begin() + 36);
    const Bytes golden = {1, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 2, 0, 0, 0,
                          36, 0, 0, 0, 0, 0, 0, 0, 0xB4, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(header, golden);  // board 1's entries at 436
    EXPECT_EQ(testsupport::ReadFile(FilePath()), AsString(expected));
    // No file existed before the start, so opening fails, is logged, and a new empty file is
    // written.
    EXPECT_TRUE(LoggedStartingWith("leaderboard: failed to open file"));
}

TEST_F(Leaderboards, ScoresAreKeptSortedWithEqualsInArrivalOrder) {
    Begin(2, 10);
    EXPECT_EQ(Post(0, 50), kPosted);
    EXPECT_EQ(Post(0, 40), kPosted);
    // Equal scores are placed after the ones already present. Arrival order is kept, and ranks
    // still run 1 to 4 without sharing.
    EXPECT_EQ(Post(0, 40), kPosted);
    EXPECT_EQ(Post(0, 40), kPosted);
    EXPECT_EQ(Post(1, 7), kPosted);
    EXPECT_EQ(Scores(0), Named({50, 40, 40, 40}));
    EXPECT_EQ(delegate->ranks, std::vector<int>({1, 2, 3, 4}));
    EXPECT_EQ(Scores(1), Named({7}));

    // The file on disk holds the same boards, and a new run reads them.
    Social_End();
    Begin(2, 10);
    EXPECT_EQ(Scores(0), Named({50, 40, 40, 40}));
}

TEST_F(Leaderboards, AFullBoardDropsItsLastEntry) {
    Begin(1, 3);
    OfflineLeaderboardManager* manager = OfflineLeaderboardManager::LoadFromFile(FilePath().c_str());
    ASSERT_NE(manager, nullptr);
    Leaderboard* board = Social_GetLeaderboardAt(0);
    // addScore returns the index where the score went. On the full three-entry board, 45 goes in
    // at 1 and pushes 30 out, leaving 50, 45, 40.
    EXPECT_EQ(manager->addScore(board, user, 50), 0);
    EXPECT_EQ(manager->addScore(board, user, 40), 1);
    EXPECT_EQ(manager->addScore(board, user, 30), 2);
    EXPECT_EQ(manager->addScore(board, user, 45), 1);
    std::string before = testsupport::ReadFile(FilePath());
    // A score below every entry of a full board returns -1 and leaves the file byte for byte as it
    // was.
    EXPECT_EQ(manager->addScore(board, user, 20), -1);
    EXPECT_EQ(testsupport::ReadFile(FilePath()), before);
    Leaderboard outsider("outsider", 1);
    // A board the manager was not configured with returns -1.
    EXPECT_EQ(manager->addScore(&outsider, user, 99), -1);
    FlexArray<LeaderboardEntry> entries;
    manager->getScores(&entries, board, 0, 10);
    ASSERT_EQ(entries.count, 3);
    EXPECT_EQ(entries[0].score, 50u);
    EXPECT_EQ(entries[1].score, 45u);
    EXPECT_EQ(entries[2].score, 40u);
    delete manager;
}

TEST_F(Leaderboards, RetrievalWindows) {
    Begin(1, 10);
    for (uint64_t s : {10, 20, 30, 40}) ASSERT_EQ(Post(0, s), kPosted);
    struct Case {
        int start, count;
        Board expected;
        std::vector<int> ranks;
    };
    const Case cases[] = {
        {0, 2, Named({40, 30}), {1, 2}},
        {1, 10, Named({30, 20, 10}), {2, 3, 4}},
        {3, 1, Named({10}), {4}},
        {4, 5, {}, {}},
        {9, 5, {}, {}},
        {-1, 5, {}, {}},
        {0, 0, {}, {}},
        {0, -3, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "," << c.count);
        EXPECT_EQ(Scores(0, c.start, c.count), c.expected);
        EXPECT_EQ(delegate->ranks, c.ranks);
    }
}

TEST_F(Leaderboards, SlotsAreLimited) {
    Begin(1, 10);
    Leaderboard* board = Social_GetLeaderboardAt(0);
    // A board accepts four pending retrievals and eight pending posts. The next request of each
    // kind returns null until Social_Update completes the pending ones.
    for (int i = 0; i < 4; ++i) EXPECT_NE(board->retrieveScoresAsync(kLeaderboardFilterGlobal, user, 0, 1), nullptr);
    EXPECT_EQ(board->retrieveScoresAsync(kLeaderboardFilterGlobal, user, 0, 1), nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_NE(board->postScoreAsync(user, u64(i)), nullptr);
    EXPECT_EQ(board->postScoreAsync(user, 99), nullptr);
    Social_Update();
    EXPECT_EQ(delegate->retrievals, 4);
    EXPECT_NE(board->retrieveScoresAsync(kLeaderboardFilterGlobal, user, 0, 1), nullptr);
    EXPECT_NE(board->postScoreAsync(user, 99), nullptr);

    // Requests still pending when the layer stops are dropped with it.
    Social_End();
    Begin(1, 10);
    Social_Update();
    EXPECT_EQ(delegate->retrievals, 0);
    EXPECT_EQ(delegate->last, kNone);
}

TEST_F(Leaderboards, WithoutAFileNothingCanBeRequested) {
    // Without a file name, both kinds of request are refused and nothing is written to the save
    // folder.
    Begin(1, 10, nullptr);
    EXPECT_EQ(Social_GetLeaderboardAt(0)->retrieveScoresAsync(kLeaderboardFilterGlobal, user, 0, 1), nullptr);
    EXPECT_EQ(Social_GetLeaderboardAt(0)->postScoreAsync(user, 1), nullptr);
    EXPECT_TRUE(fs::is_empty(saves));
}

TEST_F(Leaderboards, TamperedFileIsFrozen) {
    // A nonzero tamper word makes the board read-only. Posts come back not posted, the stored
    // scores stay readable, and the file is not rewritten.
    testsupport::WriteFile(FilePath(), AsString(MakeFile(1, 5, {{{"ann", 9}}}, 1)));
    Begin(1, 5);
    EXPECT_TRUE(Logged("leaderboard: tampering detected; new scores will not be accepted"));
    EXPECT_EQ(Post(0, 100), kNotPosted);
    EXPECT_EQ(Scores(0), Board({{"ann", 9}}));
    EXPECT_EQ(testsupport::ReadFile(FilePath()), AsString(MakeFile(1, 5, {{{"ann", 9}}}, 1)));
}

TEST_F(Leaderboards, AScoreThatCannotBeWrittenIsNotPosted) {
    Begin(1, 5);
    ASSERT_EQ(Post(0, 10), kPosted);
    // A directory where the temporary file would be written makes the write fail. The score is
    // then reported not posted and is not kept in memory either.
    fs::create_directory(FilePath() + ".tmp");
    EXPECT_EQ(Post(0, 20), kNotPosted);
    EXPECT_TRUE(LoggedStartingWith("leaderboard: failed to write"));
    EXPECT_EQ(Scores(0), Named({10}));
    fs::remove(FilePath() + ".tmp");
    EXPECT_EQ(Post(0, 20), kPosted);
    EXPECT_EQ(Scores(0), Named({20, 10}));
}

TEST_F(Leaderboards, FileWithFewerBoardsThanConfigured) {
    testsupport::WriteFile(FilePath(), AsString(MakeFile(1, 4, {{{"ann", 9}}})));
    Begin(2, 4);
    // The file holds fewer boards than configured, so the missing board 1 refuses posts and
    // returns nothing, while board 0 keeps working.
    EXPECT_TRUE(Logged("leaderboard: file holds 1 boards, 2 configured"));
    EXPECT_EQ(Post(1, 5), kNotPosted);
    EXPECT_EQ(Scores(1), Board());
    EXPECT_EQ(Post(0, 10), kPosted);
    EXPECT_EQ(Scores(0), Board({{user->getName(), 10}, {"ann", 9}}));
}

TEST_F(Leaderboards, EntryNamesWithoutTerminatorAreCut) {
    Bytes file = MakeFile(1, 2, {{{"x", 3}}});
    // With one board, the table ends at 28, so this fills all 32 name bytes of entry 0. The name
    // then reads back cut to 31 characters.
    std::memset(&file[28], 'N', 32);
    testsupport::WriteFile(FilePath(), AsString(file));
    Begin(1, 2);
    EXPECT_EQ(Scores(0), Board({{std::string(31, 'N'), 3}}));
}

TEST_F(Leaderboards, MalformedFilesAreRefused) {
    // No file name is given, so the managers used below read only what they are handed.
    Begin(2, 4, nullptr);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> mutate;
    };
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"truncated header", [](Bytes& b) { b.resize(19); }},
        {"truncated table", [](Bytes& b) { b.resize(30); }},
        {"truncated entries", [](Bytes& b) { b.pop_back(); }},
        {"version 2", [](Bytes& b) { Put32(b, 0, 2); }},
        {"huge board count", [](Bytes& b) { Put32(b, 16, 0xFFFFFFFF); }},
        {"board count past the end", [](Bytes& b) { Put32(b, 16, 40); }},
        {"table past the end", [](Bytes& b) { Put32(b, 12, 0xFFFFFFF0); }},
        {"table over the header", [](Bytes& b) { Put32(b, 12, 0); }},
        {"huge maximum", [](Bytes& b) { Put32(b, 8, 0x10000000); }},
        {"maximum past the end", [](Bytes& b) { Put32(b, 8, 5); }},
        {"board past the end", [](Bytes& b) { Put32(b, 28, 0xFFFFFF00); }},
        {"board wraps", [](Bytes& b) { Put32(b, 28, 0xFFFFFFFF); }},
        {"board over the table", [](Bytes& b) { Put32(b, 20, 20); }},
        {"boards overlap", [](Bytes& b) { Put32(b, 28, 36 + 40); }},
        {"more in use than the maximum", [](Bytes& b) { Put32(b, 24, 5); }},
        {"huge count in use", [](Bytes& b) { Put32(b, 32, 0x80000000); }},
    };
    // good holds 2 boards with at most 4 entries each: board 0 at 36 with 2 in use, board 1 at 196
    // with 1 in use, 356 bytes in all. For example, 76 for board 1 starts inside board 0's entries
    // at 36..195, and a maximum of 5 needs 20 + 2 × 208 = 436 bytes.
    const Bytes good = MakeFile(2, 4, {{{"a", 2}, {"b", 1}}, {{"c", 5}}});
    {
        OfflineLeaderboardManager* manager = OfflineLeaderboardManager::CreateEmpty(SavePath("probe.lb").c_str(), 4);
        ASSERT_NE(manager, nullptr);
        Bytes exact(good);
        EXPECT_TRUE(manager->loadFromMemory(exact.data(), unsigned(exact.size())));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Bytes bad(good);
            c.mutate(bad);
            // The allocation is trimmed to match the size, so the buffer ends exactly where the
            // data does.
            bad.shrink_to_fit();
            // An empty case passes a null pointer with size 0.
            EXPECT_FALSE(manager->loadFromMemory(bad.empty() ? nullptr : bad.data(), unsigned(bad.size())));
        }
        // A refused file leaves the manager with what it had.
        FlexArray<LeaderboardEntry> entries;
        manager->getScores(&entries, Social_GetLeaderboardAt(1), 0, 10);
        ASSERT_EQ(entries.count, 1);
        EXPECT_STREQ(entries[0].name, "c");
        delete manager;
    }
}

TEST_F(Leaderboards, ARefusedFileIsKeptAsideAndReplaced) {
    Bytes bad = MakeFile(2, 10);
    // Version 7 is refused. The file is kept aside as ".bad" byte for byte, and a fresh empty file
    // takes its place, which then accepts scores.
    Put32(bad, 0, 7);
    testsupport::WriteFile(FilePath(), AsString(bad));
    Begin(2, 10);
    EXPECT_TRUE(Logged("leaderboard: file version mismatch"));
    EXPECT_EQ(testsupport::ReadFile(FilePath() + ".bad"), AsString(bad));
    EXPECT_EQ(testsupport::ReadFile(FilePath()), AsString(MakeFile(2, 10)));
    EXPECT_EQ(Post(0, 1), kPosted);
}

// A refused file never takes the place of one kept before it: past a ".bad"
// the player made, the first goes to ".bad.1" and a second refused file at a
// later start to ".bad.2", each byte for byte.
TEST_F(Leaderboards, RefusedFilesAreKeptAsideWithoutReplacingEarlierOnes) {
    const std::string mine = "the player's own copy";
    // A ".bad" file already exists before the start and must stay untouched.
    testsupport::WriteFile(FilePath() + ".bad", mine);
    Bytes first = MakeFile(1, 5, {{{"ann", 9}}});
    Put32(first, 0, 7);
    testsupport::WriteFile(FilePath(), AsString(first));
    Begin(1, 5);
    EXPECT_TRUE(Logged("leaderboard: kept unreadable file as " + FilePath() + ".bad.1"));
    EXPECT_EQ(Post(0, 3), kPosted);
    Social_End();

    Bytes second = MakeFile(1, 5, {{{"bob", 4}}});
    // Dropping one byte makes the second file refused as truncated. It goes to ".bad.2" because
    // ".bad" and ".bad.1" are already taken.
    second.pop_back();
    testsupport::WriteFile(FilePath(), AsString(second));
    Begin(1, 5);
    EXPECT_EQ(Scores(0), Board()) << "a new, empty file";
    EXPECT_EQ(testsupport::ReadFile(FilePath() + ".bad"), mine);
    EXPECT_EQ(testsupport::ReadFile(FilePath() + ".bad.1"), AsString(first));
    EXPECT_EQ(testsupport::ReadFile(FilePath() + ".bad.2"), AsString(second));
    // The save folder holds four files: the new file, ".bad", ".bad.1" and ".bad.2".
    EXPECT_EQ(testsupport::CountEntries(saves), 4);
}

TEST_F(Leaderboards, AnEmptyFileIsReplaced) {
    // An empty file is treated as missing. It is replaced with a fresh layout and not kept aside
    // as ".bad".
    testsupport::WriteFile(FilePath(), "");
    Begin(1, 2);
    EXPECT_TRUE(Logged("leaderboard: nonexistent or empty file " + FilePath()));
    EXPECT_EQ(testsupport::ReadFile(FilePath()), AsString(MakeFile(1, 2)));
    EXPECT_FALSE(fs::exists(FilePath() + ".bad"));
}
