#include "brisvel/kernel/Time.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "brisvel/kernel/Kernel.h"
#include "platform/os/Os.h"

namespace brisvel {

namespace {
// The timer counts microseconds since Time_Begin on the monotonic clock.
const i64 kFrequency = 1000000;
i64 sHighResFrequency = kFrequency;
i64 sBase = 0;
TimeSource sSource = nullptr;
}  // namespace

void Time_Begin() {
    // A 1 ms scheduler period needs no request here: sleeps are already fine-grained.
    sHighResFrequency = kFrequency;
    sBase = os::GetMonotonicMicroseconds();
    Kernel_Log("time: high res timer has frequency of %lld", (long long)sHighResFrequency);
}

void Time_End() {}

i64 Time_GetHighResTimer() {
    if (sSource) return sSource();
    return os::GetMonotonicMicroseconds() - sBase;
}

i64 Time_GetHighResTimerFrequency() { return sHighResFrequency; }

namespace {
// ticks x scale / frequency, truncated as the plain product and quotient would be,
// without the product overflowing: microsecond ticks times a million pass the
// 64-bit range after some 106 days.
i64 ScaleTicks(i64 ticks, i64 scale) {
    i64 whole = ticks / sHighResFrequency;
    i64 rest = ticks % sHighResFrequency;
    return whole * scale + rest * scale / sHighResFrequency;
}
}  // namespace

i64 Time_GetMilliseconds(i64 ticks) { return ScaleTicks(ticks, 1000); }
i64 Time_GetMicroseconds(i64 ticks) { return ScaleTicks(ticks, 1000000); }

void Time_SetSource(TimeSource source) { sSource = source; }

LanguageType Locale_GetLanguage() {
    int primary = os::GetUserLanguageNumber();
    switch (primary) {
        case 7: return kLanguageGerman;
        case 9: return kLanguageEnglish;
        case 10: return kLanguageSpanish;
        case 12: return kLanguageFrench;
        case 16: return kLanguageItalian;
        case 17: return kLanguageJapanese;
        default:
            Kernel_Log("locale: unsupported language %d; defaulting to English", primary);
            return kLanguageEnglish;
    }
}

bool Locale_GetMeasurementSystem() { return os::GetMeasurementSystem() == 1; }

const char* Locale_GetLanguageCode(LanguageType language) {
    switch (language) {
        case kLanguageFrench: return "fr";
        case kLanguageItalian: return "it";
        case kLanguageGerman: return "de";
        case kLanguageSpanish: return "es";
        case kLanguageJapanese: return "ja";
        case kLanguageKorean: return "ko";
        default: return "en";
    }
}

MappedFile::~MappedFile() { close(); }

bool MappedFile::open(const char* path) {
    close();
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Kernel_Log("MappedFile: could not open file '%s'", path);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > off_t(0xFFFFFFFFu)) {
        Kernel_Log("MappedFile: could not create mapping for file '%s'", path);
        close();
        return false;
    }
    size = u32(st.st_size);
    if (size == 0) {
        // An empty file maps to nothing; it is open with no bytes.
        return true;
    }
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
        Kernel_Log("MappedFile: could not map view of file '%s'", path);
        close();
        return false;
    }
    view = static_cast<const u8*>(p);
    return true;
}

void MappedFile::close() {
    if (view) munmap(const_cast<u8*>(view), size);
    view = nullptr;
    size = 0;
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace brisvel
