#include "brisvel/social/OfflineLeaderboard.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/social/User.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

enum { kDownlinkSlots = 4, kUplinkSlots = 8, kMaxPath = 260 };

OfflineLeaderboardManager* sManager = nullptr;
OfflineLeaderboardDownlink sDownlinks[kDownlinkSlots];
OfflineLeaderboardUplink sUplinks[kUplinkSlots];

u32 GetU32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

void PutU32(u8* p, u32 value) {
    p[0] = u8(value);
    p[1] = u8(value >> 8);
    p[2] = u8(value >> 16);
    p[3] = u8(value >> 24);
}

u64 GetU64(const u8* p) { return u64(GetU32(p)) | u64(GetU32(p + 4)) << 32; }

void PutU64(u8* p, u64 value) {
    PutU32(p, u32(value));
    PutU32(p + 4, u32(value >> 32));
}

template <typename Fn>
void NotifyDelegates(Fn fn) {
    FlexArray<ISocialDelegate*>* list = Social_GetDelegateList();
    for (i32 i = 0; i < list->count; ++i)
        if (ISocialDelegate* d = list->items[i]) fn(d);
}

struct Range {
    u64 begin;
    u64 end;
};

}  // namespace

// Manager --------------------------------------------------------------------

OfflineLeaderboardManager::~OfflineLeaderboardManager() { SafeRelease(contents); }

OfflineLeaderboardManager* OfflineLeaderboardManager::LoadFromFile(const char* filePath) {
    u64 size = 0;
    if (!socialfs::GetFileSize(filePath, &size)) {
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
    Data* buffer = nullptr;
    socialfs::ReadResult result = socialfs::ReadWholeFile(filePath, kMaxFileSize, &buffer);
    if (result == socialfs::kReadMissing || (result == socialfs::kReadOk && buffer->size == 0)) {
        Kernel_Log("leaderboard: nonexistent or empty file %s", filePath);
        SafeRelease(buffer);
        return false;
    }
    if (result == socialfs::kReadTooLarge) {
        Kernel_Log("leaderboard: file too large %s", filePath);
        return false;
    }
    if (result != socialfs::kReadOk) {
        u64 size = 0;
        socialfs::GetFileSize(filePath, &size);
        Kernel_Log("leaderboard: failed to read %d bytes (%u/%u)", int(size), 0u, unsigned(size));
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
    if (GetU32(p) != kVersion) {
        Kernel_Log("leaderboard: file version mismatch");
        return false;
    }
    u32 tamper = GetU32(p + 4);
    u32 fileMaxEntries = GetU32(p + 8);
    u32 tableOffset = GetU32(p + 12);
    u32 boards = GetU32(p + 16);

    // Every count and offset is checked against the size before anything is
    // read through it, and no board may overlap the header, the table or
    // another board, because a score written to one would corrupt the other.
    u64 tableEnd = u64(tableOffset) + u64(boards) * kTableRecordSize;
    if (tableOffset < kHeaderSize || tableEnd > size) {
        Kernel_Log("leaderboard: invalid board table (%u boards at %u)", boards, tableOffset);
        return false;
    }
    u64 boardBytes = u64(fileMaxEntries) * kEntrySize;
    if (boardBytes > size) {
        Kernel_Log("leaderboard: invalid maximum entries %u", fileMaxEntries);
        return false;
    }
    std::vector<Range> ranges;
    ranges.push_back(Range{0, tableEnd});
    for (u32 i = 0; i < boards; ++i) {
        const u8* record = p + tableOffset + u64(i) * kTableRecordSize;
        u32 offset = GetU32(record);
        u32 inUse = GetU32(record + 4);
        if (inUse > fileMaxEntries || u64(offset) + boardBytes > size) {
            Kernel_Log("leaderboard: invalid board %u (offset %u, %u entries)", i, offset, inUse);
            return false;
        }
        if (boardBytes > 0) ranges.push_back(Range{offset, u64(offset) + boardBytes});
    }
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
    for (size_t i = 1; i < ranges.size(); ++i) {
        if (ranges[i].begin < ranges[i - 1].end) {
            Kernel_Log("leaderboard: overlapping boards");
            return false;
        }
    }
    int configured = Social_GetNumLeaderboards();
    if (int(boards) != configured)
        Kernel_Log("leaderboard: file holds %u boards, %d configured", boards, configured);

    SafeRelease(contents);
    contents = socialfs::CreateDataWithCopy(p, size);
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
    u64 size = kHeaderSize + u64(boards) * (kTableRecordSize + u64(entries) * kEntrySize);
    if (size > kMaxFileSize) {
        Kernel_Log("leaderboard: %d boards of %d entries are too large", boards, entries);
        return false;
    }
    Data* fresh = Data::CreateEmpty(u32(size));
    u8* bytes = fresh->bytes;
    std::memset(bytes, 0, size_t(size));
    PutU32(bytes + 0, kVersion);
    PutU32(bytes + 4, 0);
    PutU32(bytes + 8, u32(entries));
    PutU32(bytes + 12, kHeaderSize);
    PutU32(bytes + 16, u32(boards));
    u32 tableEnd = kHeaderSize + u32(boards) * kTableRecordSize;
    for (int i = 0; i < boards; ++i) {
        u8* record = bytes + kHeaderSize + u32(i) * kTableRecordSize;
        PutU32(record, tableEnd + u32(entries) * kEntrySize * u32(i));
        PutU32(record + 4, 0);
    }
    fresh->size = u32(size);
    SafeRelease(contents);
    contents = fresh;
    maxEntries = entries;
    boardCount = boards;
    acceptScores = true;
    return writeToFile();
}

bool OfflineLeaderboardManager::writeToFile() {
    if (!contents) return false;
    if (!socialfs::WriteFileAtomically(path.c_str(), contents->bytes, contents->size)) {
        Kernel_Log("leaderboard: failed to write %d bytes", int(contents->size));
        return false;
    }
    return true;
}

OfflineLeaderboardManager::Header OfflineLeaderboardManager::getHeader() const {
    Header header = {0, 0, 0, 0, 0};
    if (!contents || contents->size < kHeaderSize) return header;
    const u8* p = contents->bytes;
    header.version = GetU32(p);
    header.tamperFlag = GetU32(p + 4);
    header.maxEntries = GetU32(p + 8);
    header.tableOffset = GetU32(p + 12);
    header.boardCount = GetU32(p + 16);
    return header;
}

bool OfflineLeaderboardManager::getLeaderboardAt(int index, BoardRecord* out) const {
    if (!contents || index < 0 || index >= boardCount) return false;
    const u8* record = contents->bytes + getHeader().tableOffset + u32(index) * kTableRecordSize;
    out->entriesOffset = GetU32(record);
    out->entriesInUse = GetU32(record + 4);
    return true;
}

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
        entry.score = GetU64(source + kEntryNameSize);
        out->append(entry);
    }
}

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
        if (GetU64(entries + u32(i) * kEntrySize + kEntryNameSize) < score) {
            position = i;
            break;
        }
    }
    if (position < 0) {
        if (n >= m) return -1;
        position = n;
    }

    // Keep the board as it was, to put back when the file cannot be written:
    // a score that is not on disk is not reported as posted.
    std::vector<u8> saved(entries, entries + size_t(m) * kEntrySize);
    int newCount = std::min(n + 1, m);
    int moving = newCount - 1 - position;
    if (moving > 0)
        std::memmove(entries + u32(position + 1) * kEntrySize, entries + u32(position) * kEntrySize,
                     size_t(moving) * kEntrySize);
    u8* entry = entries + u32(position) * kEntrySize;
    std::memset(entry, 0, kEntrySize);
    const char* name = user ? user->getName() : "";
    size_t length = std::min(std::strlen(name), size_t(kEntryNameSize - 1));
    std::memcpy(entry, name, length);
    PutU64(entry + kEntryNameSize, score);
    PutU32(recordBytes + 4, u32(newCount));

    if (!writeToFile()) {
        if (!saved.empty()) std::memcpy(entries, saved.data(), saved.size());
        PutU32(recordBytes + 4, u32(n));
        return -1;
    }
    return position;
}

// Requests ---------------------------------------------------------------------

LeaderboardDownlink* Leaderboard::retrieveScoresAsync(LeaderboardFilter filter, User* user, int start, int count) {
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
    std::string folder = socialfs::GetSaveDataDirectory();
    if (folder.empty()) return;
    char filePath[kMaxPath];
    if (!String_Printf(filePath, kMaxPath, "%s/%s", folder.c_str(), config.leaderboardFileName)) {
        Kernel_Log("leaderboard: path too long for %s", config.leaderboardFileName);
        return;
    }
    delete sManager;
    sManager = OfflineLeaderboardManager::LoadFromFile(filePath);
    if (sManager) return;

    // A file that is there but refused is kept aside rather than replaced, so
    // that its scores are not lost; when that fails the run goes on without
    // leaderboards.
    u64 size = 0;
    if (socialfs::GetFileSize(filePath, &size) && size > 0) {
        char aside[kMaxPath];
        if (!String_Printf(aside, kMaxPath, "%s.bad", filePath) || !socialfs::RenameFile(filePath, aside)) {
            Kernel_Log("leaderboard: cannot move unreadable file %s aside", filePath);
            return;
        }
        Kernel_Log("leaderboard: kept unreadable file as %s", aside);
    }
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
    for (OfflineLeaderboardDownlink& slot : sDownlinks) {
        if (!slot.inUse) continue;
        if (sManager) {
            sManager->getScores(&slot.entries, slot.board, slot.start, slot.count);
            slot.count = slot.entries.count;
            NotifyDelegates([&slot](ISocialDelegate* d) { d->notifyLeaderboardDidRetrieveScores(&slot); });
        } else {
            slot.entries.clear();
            slot.count = 0;
            NotifyDelegates([&slot](ISocialDelegate* d) { d->notifyLeaderboardFailedToRetrieveScores(&slot); });
        }
        slot.inUse = false;
    }
    for (OfflineLeaderboardUplink& slot : sUplinks) {
        if (!slot.inUse) continue;
        if (!sManager) {
            NotifyDelegates([&slot](ISocialDelegate* d) { d->notifyLeaderboardFailedToPostScore(&slot); });
        } else if (sManager->addScore(slot.board, slot.user, slot.score) >= 0) {
            NotifyDelegates([&slot](ISocialDelegate* d) { d->notifyLeaderboardDidPostScore(&slot); });
        } else {
            NotifyDelegates([&slot](ISocialDelegate* d) { d->notifyLeaderboardDidNotPostScore(&slot); });
        }
        slot.inUse = false;
    }
}

}  // namespace brisvel
