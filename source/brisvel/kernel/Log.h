// The log manager: every line goes into a ring of the eight most recent lines and
// to the callback set at creation (the kernel's writes stdout and log.txt).
#pragma once

#include <cstdarg>

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"

namespace brisvel {

enum SeverityLevel { kSeverityFatal = 0, kSeverityError = 1, kSeverityWarning = 2, kSeverityInfo = 3, kSeverityDebug = 4 };

typedef void (*LogCallback)(SeverityLevel severity, const char* line);

class FacilityLog {
public:
    explicit FacilityLog(const char* name);
    void log(SeverityLevel severity, const char* format, va_list args);
    void log(SeverityLevel severity, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void logError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void logWarning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void logInfo(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void logDebug(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* getName() const { return name; }

private:
    char name[32];
    i32 nameLength;
};

class LogManager {
public:
    static LogManager* CreateWithCallback(LogCallback callback);
    ~LogManager();
    FacilityLog* createFacilityLog(const char* name);
    FacilityLog* getFacilityLogWithName(const char* name) const;
    const char* getLastLog() const;
    void getRecentActivity(char* buffer, int size) const;

private:
    LogManager() = default;
    FlexArray<FacilityLog*> facilities;
};

enum { kLogRingEntries = 8, kLogEntrySize = 1024 };

extern LogManager* gLogManager;
extern FacilityLog* gDefaultLog;

// The kernel's callback: the line to stdout and to the log file, flushed.
void logCallback(SeverityLevel severity, const char* line);

}  // namespace brisvel
