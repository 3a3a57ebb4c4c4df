/*
 * Keeps an offline leaderboard file in memory and answers score requests from it. The file has a
 * header (version, tamper flag, entries per board, table offset, board count), a table with each
 * board's entries offset and entries in use, and a fixed block of name-and-score entries for each
 * board. loadFromMemory checks every offset against the size and against overlap before keeping a
 * copy. addScore edits that copy in place, writes the whole file and undoes the edit when the
 * write fails. Leaderboard requests fill fixed slot arrays and are answered by the next
 * Leaderboard_Update, which notifies the delegates and frees the slot. Leaderboard_Begin loads or
 * creates the file, and Leaderboard_End clears all of it.
 */
#include "brisvel/social/OfflineLeaderboard.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "brisvel/file/File.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/social/User.h"
#include "brisvel/util/LittleEndian.h"
#include "brisvel/util/String.h"
#include "platform/os/Filesystem.h"

namespace brisvel {

namespace {

// At most four retrievals and eight posts wait at a time; a request that finds every slot busy
// gets null.
enum { kDownlinkSlots = 4, kUplinkSlots = 8, kMaxPath = 260 };

// While this is null, requests return null and updates report failure.
OfflineLeaderboardManager* sManager = nullptr;
OfflineLeaderboardDownlink sDownlinks[kDownlinkSlots];
OfflineLeaderboardUplink sUplinks[kUplinkSlots];

// A half-open byte span [begin, end), used by the overlap test.
struct Range {
    u64 begin;
    u64 end;
};

bool IsRegularFile(const char* path) {
    os::FileStatus status;
    return os::GetFileStatus(path, &status) && status.isRegularFile;
}

}  // namespace

// Manager --------------------------------------------------------------------

OfflineLeaderboardManager::~OfflineLeaderboardManager() { SafeRelease(contents); }

// Refuses a path that is not a regular file; on a failed load the manager is deleted and null
// returned.
OfflineLeaderboardManager* OfflineLeaderboardManager::LoadFromFile(const char* filePath) {
    if (!IsRegularFile(filePath)) {
        Kernel_Log("leaderboard: failed to open file %s", filePath);
        return nullptr;
    }
    OfflineLeaderboardManager* manager = new OfflineLeaderboardManager();
    if (!manager->load(filePath)) {
        delete manager;
        return nullptr;
    }
    return manager;
}

// Writes a fresh file at once; when that write fails the manager is deleted and null returned.
OfflineLeaderboardManager* OfflineLeaderboardManager::CreateEmpty(const char* filePath, int entries) {
    OfflineLeaderboardManager* manager = new OfflineLeaderboardManager();
    manager->path = filePath;
    if (!manager->initEmptyFile(entries)) {
        Kernel_Log("leaderboard: failed to create file %s", filePath);
        delete manager;
        return nullptr;
    }
    return manager;
}

bool OfflineLeaderboardManager::load(const char* filePath) {
    path = filePath;
    os::FileStatus status;
    bool exists = os::GetFileStatus(filePath, &status);
    // An empty regular file is treated like a missing one.
    if (!exists || (status.isRegularFile && status.size == 0)) {
        Kernel_Log("leaderboard: nonexistent or empty file %s", filePath);
        return false;
    }
    if (status.isRegularFile && status.size > kMaxFileSize) {
        Kernel_Log("leaderboard: file too large %s", filePath);
        return false;
    }
    Data* buffer = status.isRegularFile ? Data::CreateFromFile(filePath) : nullptr;
    if (!buffer) {
        u64 size = status.isRegularFile ? status.size : 0;
        Kernel_Log("leaderboard: failed to read %d bytes (%u/%u)", int(size), 0u, unsigned(size));
        return false;
    }
    // The read may still come back empty when the file changed after the status call.
    if (buffer->size == 0) {
        Kernel_Log("leaderboard: nonexistent or empty file %s", filePath);
        buffer->release();
        return false;
    }
    bool ok = loadFromMemory(buffer->bytes, buffer->size);
    buffer->release();
    return ok;
}

bool OfflineLeaderboardManager::loadFromMemory(const void* bytes, unsigned size) {
    const u8* p = static_cast<const u8*>(bytes);
    if (!p || size < kHeaderSize) {
        Kernel_Log("leaderboard: file too small (%u bytes)", size);
        return false;
    }
    if (size > kMaxFileSize) {
        Kernel_Log("leaderboard: file too large (%u bytes)", size);
        return false;
    }
    if (LittleEndian_ReadU32(p) != kVersion) {
        Kernel_Log("leaderboard: file version mismatch");
        return false;
    }
    // A nonzero tamper flag still lets the file load, but turns off new scores below.
    u32 tamper = LittleEndian_ReadU32(p + 4);
    u32 fileMaxEntries = LittleEndian_ReadU32(p + 8);
    u32 tableOffset = LittleEndian_ReadU32(p + 12);
    u32 boards = LittleEndian_ReadU32(p + 16);

    // Every count and offset is checked against the size before anything is
    // read through it, and no board may overlap the header, the table or
    // another board, because a score written to one would corrupt the other.
    u64 tableEnd = u64(tableOffset) + u64(boards) * kTableRecordSize;
    // The table's end is summed in 64 bits, so a huge board count cannot wrap past the size check.
    if (tableOffset < kHeaderSize || tableEnd > size) {
        Kernel_Log("leaderboard: invalid board table (%u boards at %u)", boards, tableOffset);
        return false;
    }
    // Every board gets the same block of fileMaxEntries entries, however many are in use.
    u64 boardBytes = u64(fileMaxEntries) * kEntrySize;
    if (boardBytes > size) {
        Kernel_Log("leaderboard: invalid maximum entries %u", fileMaxEntries);
        return false;
    }
    std::vector<Range> ranges;
    // The header and table form the first range, starting at 0, so a board placed over them is
    // caught as an overlap.
    ranges.push_back(Range{0, tableEnd});
    for (u32 i = 0; i < boards; ++i) {
        const u8* record = p + tableOffset + u64(i) * kTableRecordSize;
        u32 offset = LittleEndian_ReadU32(record);
        u32 inUse = LittleEndian_ReadU32(record + 4);
        // Bounding entries in use by the block size keeps every entry that is read inside its
        // board.
        if (inUse > fileMaxEntries || u64(offset) + boardBytes > size) {
            Kernel_Log("leaderboard: invalid board %u (offset %u, %u entries)", i, offset, inUse);
            return false;
        }
        // A zero-byte board is left out because it cannot overlap anything.
        if (boardBytes > 0) ranges.push_back(Range{offset, u64(offset) + boardBytes});
    }
    // After sorting by start, only neighbours need comparing: with [0,40), [40,100) and [90,150)
    // the third begins before the second ends and is refused, while ranges that merely touch are
    // accepted.
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
    for (size_t i = 1; i < ranges.size(); ++i) {
        if (ranges[i].begin < ranges[i - 1].end) {
            Kernel_Log("leaderboard: overlapping boards");
            return false;
        }
    }
    // A mismatch is only logged; getBoardIndex then answers -1 for configured boards past the
    // file's count.
    int configured = Social_GetNumLeaderboards();
    if (int(boards) != configured)
        Kernel_Log("leaderboard: file holds %u boards, %d configured", boards, configured);

    SafeRelease(contents);
    // A copy is kept so the caller's buffer may be released.
    contents = Data::CreateWithCopy(p, size);
    maxEntries = int(fileMaxEntries);
    boardCount = int(boards);
    acceptScores = true;
    if (tamper != 0) {
        Kernel_Log("leaderboard: tampering detected; new scores will not be accepted");
        acceptScores = false;
    }
    return true;
}

bool OfflineLeaderboardManager::initEmptyFile(int entries) {
    int boards = Social_GetNumLeaderboards();
    if (entries < 0 || boards < 0) return false;
    // Computed in 64 bits before narrowing, then refused when above the largest file accepted.
    u64 size = kHeaderSize + u64(boards) * (kTableRecordSize + u64(entries) * kEntrySize);
    if (size > kMaxFileSize) {
        Kernel_Log("leaderboard: %d boards of %d entries are too large", boards, entries);
        return false;
    }
    Data* fresh = Data::CreateEmpty(u32(size));
    u8* bytes = fresh->bytes;
    std::memset(bytes, 0, size_t(size));
    LittleEndian_WriteU32(bytes + 0, kVersion);
    LittleEndian_WriteU32(bytes + 4, 0);
    LittleEndian_WriteU32(bytes + 8, u32(entries));
    LittleEndian_WriteU32(bytes + 12, kHeaderSize);
    LittleEndian_WriteU32(bytes + 16, u32(boards));
    u32 tableEnd = kHeaderSize + u32(boards) * kTableRecordSize;
    for (int i = 0; i < boards; ++i) {
        u8* record = bytes + kHeaderSize + u32(i) * kTableRecordSize;
        // Boards follow the table back to back: with 10 entries, board 2 starts at tableEnd plus
        // 20 entry sizes.
        LittleEndian_WriteU32(record, tableEnd + u32(entries) * kEntrySize * u32(i));
        LittleEndian_WriteU32(record + 4, 0);
    }
    fresh->size = u32(size);
    SafeRelease(contents);
    contents = fresh;
    maxEntries = entries;
    boardCount = boards;
    acceptScores = true;
    // The state is replaced before the write; when the write fails, CreateEmpty deletes the
    // manager.
    return writeToFile();
}

bool OfflineLeaderboardManager::writeToFile() {
    if (!contents) return false;
    if (!os::WriteFileAtomically(path.c_str(), contents->bytes, contents->size)) {
        Kernel_Log("leaderboard: failed to write %d bytes", int(contents->size));
        return false;
    }
    return true;
}

// All zero when nothing is loaded.
OfflineLeaderboardManager::Header OfflineLeaderboardManager::getHeader() const {
    Header header = {0, 0, 0, 0, 0};
    if (!contents || contents->size < kHeaderSize) return header;
    const u8* p = contents->bytes;
    header.version = LittleEndian_ReadU32(p);
    header.tamperFlag = LittleEndian_ReadU32(p + 4);
    header.maxEntries = LittleEndian_ReadU32(p + 8);
    header.tableOffset = LittleEndian_ReadU32(p + 12);
    header.boardCount = LittleEndian_ReadU32(p + 16);
    return header;
}

bool OfflineLeaderboardManager::getLeaderboardAt(int index, BoardRecord* out) const {
    if (!contents || index < 0 || index >= boardCount) return false;
    // The offsets read here were checked at load or made by initEmptyFile.
    const u8* record = contents->bytes + getHeader().tableOffset + u32(index) * kTableRecordSize;
    out->entriesOffset = LittleEndian_ReadU32(record);
    out->entriesInUse = LittleEndian_ReadU32(record + 4);
    return true;
}

// An index past the file's boards gives -1.
int OfflineLeaderboardManager::getBoardIndex(const Leaderboard* board) const {
    int index = Social_GetLeaderboardIndex(board);
    return index >= 0 && index < boardCount ? index : -1;
}

void OfflineLeaderboardManager::getScores(FlexArray<LeaderboardEntry>* out, const Leaderboard* board, int start,
                                          int count) const {
    out->clear();
    BoardRecord record;
    int index = getBoardIndex(board);
    if (index < 0 || !getLeaderboardAt(index, &record)) return;
    int inUse = int(record.entriesInUse);
    if (start < 0 || start >= inUse || count <= 0) return;
    // Ranks count from 1 by position: with 5 entries in use, start 3 and count 10 give two
    // entries, ranked 4 and 5.
    int n = std::min(count, inUse - start);
    const u8* entries = contents->bytes + record.entriesOffset;
    for (int i = start; i < start + n; ++i) {
        const u8* source = entries + u32(i) * kEntrySize;
        LeaderboardEntry entry;
        std::memset(&entry, 0, sizeof(entry));
        size_t length = 0;
        while (length < kEntryNameSize - 1 && source[length]) ++length;
        std::memcpy(entry.name, source, length);
        entry.rank = i + 1;
        entry.score = LittleEndian_ReadU64(source + kEntryNameSize);
        out->append(entry);
    }
}

// Returns the 0-based place of the new score, or -1 when it was not recorded.
int OfflineLeaderboardManager::addScore(const Leaderboard* board, const User* user, u64 score) {
    if (!acceptScores) return -1;
    BoardRecord record;
    int index = getBoardIndex(board);
    if (index < 0 || !getLeaderboardAt(index, &record)) return -1;
    u8* recordBytes = contents->bytes + getHeader().tableOffset + u32(index) * kTableRecordSize;
    u8* entries = contents->bytes + record.entriesOffset;
    int n = int(record.entriesInUse);
    int m = maxEntries;

    // Equal scores keep their places ahead of the new one.
    int position = -1;
    for (int i = 0; i < n; ++i) {
        // The strict comparison places a new score after equal ones: with 90, 80, 80 a new 80 goes
        // to position 3.
        if (LittleEndian_ReadU64(entries + u32(i) * kEntrySize + kEntryNameSize) < score) {
            position = i;
            break;
        }
    }
    if (position < 0) {
        // A full board with no lower score refuses the new one.
        if (n >= m) return -1;
        position = n;
    }

    // Keep the board as it was, to put back when the file cannot be written:
    // a score that is not on disk is not reported as posted.
    std::vector<u8> saved(entries, entries + size_t(m) * kEntrySize);
    // On a full board the last entry drops off: with room for 3, scores 90, 80, 70 and a new 85,
    // position is 1, 80 moves to slot 2 and 70 is lost.
    int newCount = std::min(n + 1, m);
    int moving = newCount - 1 - position;
    // The source and target overlap, hence memmove.
    if (moving > 0)
        std::memmove(entries + u32(position + 1) * kEntrySize, entries + u32(position) * kEntrySize,
                     size_t(moving) * kEntrySize);
    u8* entry = entries + u32(position) * kEntrySize;
    // Zeroing pads the name with NULs; a null user posts an empty name.
    std::memset(entry, 0, kEntrySize);
    const char* name = user ? user->getName() : "";
    size_t length = std::min(std::strlen(name), size_t(kEntryNameSize - 1));
    std::memcpy(entry, name, length);
    LittleEndian_WriteU64(entry + kEntryNameSize, score);
    LittleEndian_WriteU32(recordBytes + 4, u32(newCount));

    if (!writeToFile()) {
        // Restores both the entries and the count, so memory matches the file on disk.
        if (!saved.empty()) std::memcpy(entries, saved.data(), saved.size());
        LittleEndian_WriteU32(recordBytes + 4, u32(n));
        return -1;
    }
    return position;
}

// Requests ---------------------------------------------------------------------

LeaderboardDownlink* Leaderboard::retrieveScoresAsync(LeaderboardFilter filter, User* user, int start, int count) {
    // Each request takes the first free slot and is answered on the next update.
    if (!sManager) return nullptr;
    for (OfflineLeaderboardDownlink& slot : sDownlinks) {
        if (slot.inUse) continue;
        slot.board = this;
        slot.filter = filter;
        slot.user = user;
        slot.start = start;
        slot.count = count;
        slot.entries.clear();
        slot.inUse = true;
        return &slot;
    }
    return nullptr;
}

LeaderboardUplink* Leaderboard::postScoreAsync(User* user, u64 score) {
    if (!sManager) return nullptr;
    for (OfflineLeaderboardUplink& slot : sUplinks) {
        if (slot.inUse) continue;
        slot.board = this;
        slot.user = user;
        slot.score = score;
        slot.inUse = true;
        return &slot;
    }
    return nullptr;
}

void Leaderboard_Begin(const SocialConfig& config) {
    if (!config.leaderboardFileName) return;
    const char* folder = File_GetSaveDataDirectory();
    // An empty save directory turns leaderboards off.
    if (!folder[0]) return;
    char filePath[kMaxPath];
    // A false result is treated as a path that does not fit.
    if (!String_Printf(filePath, kMaxPath, "%s/%s", folder, config.leaderboardFileName)) {
        Kernel_Log("leaderboard: path too long for %s", config.leaderboardFileName);
        return;
    }
    // Any earlier manager is replaced.
    delete sManager;
    sManager = OfflineLeaderboardManager::LoadFromFile(filePath);
    if (sManager) return;

    // A file that is there but refused is kept aside rather than replaced, so
    // that its scores are not lost: as ".bad", or ".bad.1", ".bad.2", ... when
    // an earlier one holds that name. When that fails the run goes on without
    // leaderboards.
    os::FileStatus status;
    // Only a non-empty regular file is moved aside; a missing or empty one is simply created
    // again.
    if (os::GetFileStatus(filePath, &status) && status.isRegularFile && status.size > 0) {
        char base[kMaxPath];
        char aside[kMaxPath + 8];  // room for ".99"
        if (!String_Printf(base, kMaxPath, "%s.bad", filePath) ||
            !os::MoveToFreeName(filePath, base, aside, int(sizeof(aside)))) {
            Kernel_Log("leaderboard: cannot move unreadable file %s aside", filePath);
            return;
        }
        Kernel_Log("leaderboard: kept unreadable file as %s", aside);
    }
    // This may still be null, which leaves leaderboards off.
    sManager = OfflineLeaderboardManager::CreateEmpty(filePath, config.maxLeaderboardEntries);
}

void Leaderboard_End() {
    delete sManager;
    sManager = nullptr;
    // Requests still pending name boards that are about to be deleted.
    for (OfflineLeaderboardDownlink& slot : sDownlinks) {
        slot.board = nullptr;
        slot.user = nullptr;
        slot.start = slot.count = 0;
        slot.entries.clear();
        slot.entries.resize(0);
        slot.inUse = false;
    }
    for (OfflineLeaderboardUplink& slot : sUplinks) {
        slot.board = nullptr;
        slot.user = nullptr;
        slot.score = 0;
        slot.inUse = false;
    }
}

void Leaderboard_Update() {
    // Retrievals run before posts, so a retrieval sees no score posted in the same update.
    for (OfflineLeaderboardDownlink& slot : sDownlinks) {
        if (!slot.inUse) continue;
        if (sManager) {
            sManager->getScores(&slot.entries, slot.board, slot.start, slot.count);
            // The count becomes the number of entries actually returned.
            slot.count = slot.entries.count;
            Social_NotifyDelegates([&slot](ISocialDelegate* d) { d->notifyLeaderboardDidRetrieveScores(&slot); });
        } else {
            slot.entries.clear();
            slot.count = 0;
            Social_NotifyDelegates([&slot](ISocialDelegate* d) { d->notifyLeaderboardFailedToRetrieveScores(&slot); });
        }
        // Freed only after the delegates ran, so they read the slot while it is intact; after this
        // it may be reused.
        slot.inUse = false;
    }
    for (OfflineLeaderboardUplink& slot : sUplinks) {
        if (!slot.inUse) continue;
        if (!sManager) {
            Social_NotifyDelegates([&slot](ISocialDelegate* d) { d->notifyLeaderboardFailedToPostScore(&slot); });
        } else if (sManager->addScore(slot.board, slot.user, slot.score) >= 0) {
            Social_NotifyDelegates([&slot](ISocialDelegate* d) { d->notifyLeaderboardDidPostScore(&slot); });
        } else {
            Social_NotifyDelegates([&slot](ISocialDelegate* d) { d->notifyLeaderboardDidNotPostScore(&slot); });
        }
        slot.inUse = false;
    }
}

}  // namespace brisvel
