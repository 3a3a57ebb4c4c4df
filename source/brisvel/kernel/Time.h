// Time, locale and read-only mapped files.
#pragma once

#include "brisvel/kernel/Types.h"

namespace brisvel {

void Time_Begin();
void Time_End();
i64 Time_GetHighResTimer();
i64 Time_GetHighResTimerFrequency();
i64 Time_GetMilliseconds(i64 ticks);
i64 Time_GetMicroseconds(i64 ticks);

// Replaces the timer's source (tests inject a clock). Null restores the system
// timer. The frequency stays the one Time_Begin read (1,000,000).
typedef i64 (*TimeSource)();
void Time_SetSource(TimeSource source);

enum LanguageType {
    kLanguageEnglish = 1,
    kLanguageFrench = 2,
    kLanguageItalian = 3,
    kLanguageGerman = 4,
    kLanguageSpanish = 5,
    kLanguageJapanese = 6,
    kLanguageKorean = 7,
};

LanguageType Locale_GetLanguage();
bool Locale_GetMeasurementSystem();
// The two-letter code of a language ("en", "fr", ...).
const char* Locale_GetLanguageCode(LanguageType language);

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    bool open(const char* path);
    void close();
    const u8* getData() const { return view; }
    u32 getSize() const { return size; }
    bool isOpen() const { return view != nullptr || fd >= 0; }

private:
    int fd = -1;
    const u8* view = nullptr;
    u32 size = 0;
};

}  // namespace brisvel
