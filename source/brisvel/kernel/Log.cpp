/*
 * Log lines live in a ring of kLogRingEntries fixed-size entries that
 * LogManager::CreateWithCallback allocates and zeroes. Each FacilityLog::log formats into the next
 * slot, overwriting the oldest, with a "name: " prefix, and hands the finished slot to the
 * callback. getLastLog and getRecentActivity read back from the same ring. The manager owns its
 * facilities and the ring; destroying it frees both and clears the globals, after which every log
 * call returns early.
 */
#include "brisvel/kernel/Log.h"

#include <cstdio>
#include <cstring>

#include "brisvel/util/String.h"

namespace brisvel {

LogManager* gLogManager = nullptr;
FacilityLog* gDefaultLog = nullptr;

namespace {
LogCallback sCallback = nullptr;
char* sEntryList = nullptr;  // kLogRingEntries lines of kLogEntrySize characters
int sNextIndex = 0;

char* Entry(int index) { return sEntryList + index * kLogEntrySize; }
}  // namespace

FacilityLog::FacilityLog(const char* facilityName) {
    String_Copy(name, facilityName ? facilityName : "", int(sizeof(name)));
    nameLength = i32(std::strlen(name));
}

void FacilityLog::log(SeverityLevel severity, const char* format, va_list args) {
    // Before CreateWithCallback or after the manager is destroyed, lines are dropped and the
    // callback is not called.
    if (!sEntryList) return;
    char* entry = Entry(sNextIndex);
    // The index moves on before formatting, so the slot just written is always (sNextIndex + N -
    // 1) % N: with N entries and sNextIndex at N-1, the line goes to N-1, sNextIndex becomes 0,
    // and (0 + N - 1) % N gives N-1 back.
    sNextIndex = (sNextIndex + 1) % kLogRingEntries;
    int room = kLogEntrySize;
    // For the name "net", five characters "net: " are written and the formatted text gets
    // kLogEntrySize - 5 characters of room.
    if (nameLength > 0) {
        std::memcpy(entry, name, size_t(nameLength));
        entry[nameLength] = ':';
        entry[nameLength + 1] = ' ';
        entry += nameLength + 2;
        room -= nameLength + 2;
    }
    String_Vprintf(entry, room, format, args);
    // The callback gets the whole entry, prefix included, not just the formatted text.
    if (sCallback) sCallback(severity, Entry((sNextIndex + kLogRingEntries - 1) % kLogRingEntries));
}

void FacilityLog::log(SeverityLevel severity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    log(severity, format, args);
    va_end(args);
}

#define BRISVEL_LOG_SHORTHAND(method, level)         \
    void FacilityLog::method(const char* format, ...) { \
        va_list args;                                  \
        va_start(args, format);                        \
        log(level, format, args);                      \
        va_end(args);                                  \
    }
// Each shorthand packs its arguments into a va_list and forwards them with a fixed severity.
BRISVEL_LOG_SHORTHAND(logError, kSeverityError)
BRISVEL_LOG_SHORTHAND(logWarning, kSeverityWarning)
BRISVEL_LOG_SHORTHAND(logInfo, kSeverityInfo)
BRISVEL_LOG_SHORTHAND(logDebug, kSeverityDebug)
#undef BRISVEL_LOG_SHORTHAND

LogManager* LogManager::CreateWithCallback(LogCallback callback) {
    LogManager* manager = new LogManager();
    // Zeroed so slots never written read as empty strings; until the ring has wrapped,
    // getRecentActivity counts them as empty lines.
    sEntryList = new char[kLogRingEntries * kLogEntrySize];
    std::memset(sEntryList, 0, kLogRingEntries * kLogEntrySize);
    sNextIndex = 0;
    sCallback = callback;
    // The default log's empty name means its lines carry no prefix.
    gDefaultLog = manager->createFacilityLog("");
    gLogManager = manager;
    return manager;
}

LogManager::~LogManager() {
    gDefaultLog = nullptr;
    // The global is cleared only when it points to this manager.
    if (gLogManager == this) gLogManager = nullptr;
    for (FacilityLog* f : facilities) delete f;
    facilities.clear();
    delete[] sEntryList;
    sEntryList = nullptr;
    sCallback = nullptr;
}

FacilityLog* LogManager::createFacilityLog(const char* name) {
    FacilityLog* f = new FacilityLog(name);
    facilities.append(f);
    return f;
}

// Linear search; the first facility with the name wins, and duplicates are allowed by
// createFacilityLog.
FacilityLog* LogManager::getFacilityLogWithName(const char* name) const {
    for (FacilityLog* f : facilities)
        if (String_AreEqual(f->getName(), name)) return f;
    return nullptr;
}

const char* LogManager::getLastLog() const {
    if (!sEntryList) return "";
    return Entry((sNextIndex + kLogRingEntries - 1) % kLogRingEntries);
}

// Two passes: the first counts how many of the newest lines fit, each costing its length plus one
// for a line feed or the terminator; the second copies them oldest first. With size 10, newest
// "abc" and before it "de" and then "fghij": 3 + 3 = 6 fits, 6 + 6 = 12 does not, so the buffer
// gets "de\nabc".
void LogManager::getRecentActivity(char* buffer, int size) const {
    if (!buffer || size <= 0) return;
    buffer[0] = 0;
    if (!sEntryList) return;
    int newest = (sNextIndex + kLogRingEntries - 1) % kLogRingEntries;
    // Walk back from the newest line while the lines and their line feeds fit.
    int total = int(std::strlen(Entry(newest)));
    int chosen = 1;
    for (int back = 1; back < kLogRingEntries; ++back) {
        int index = (newest + kLogRingEntries - back) % kLogRingEntries;
        int length = int(std::strlen(Entry(index))) + 1;
        if (total + length >= size) break;
        total += length;
        ++chosen;
    }
    int used = 0;
    for (int back = chosen - 1; back >= 0; --back) {
        int index = (newest + kLogRingEntries - back) % kLogRingEntries;
        const char* line = Entry(index);
        int room = size - used;
        // Stops once only the terminator's byte is left.
        if (room <= 1) break;
        String_Copy(buffer + used, line, room);
        used += int(std::strlen(buffer + used));
        // No line feed follows the newest line.
        if (back > 0 && used < size - 1) {
            buffer[used++] = '\n';
            buffer[used] = 0;
        }
    }
}

}  // namespace brisvel
