/*
 * Checks the timing helpers, locale lookups and the file mapper. Tick counts are converted at a 1
 * MHz rate, including spans of 200 days and negative spans, and the clock source can be swapped
 * for a test function and restored. Language and measurement choice are read from LC_ALL,
 * LC_MESSAGES and LANG, and a whole file is mapped, or a missing one refused with a log line. The
 * time test is bracketed by Time_Begin and Time_End, and the mapped-file test by Kernel_Begin and
 * Kernel_End.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Log.h"
#include "brisvel/kernel/Time.h"

using namespace brisvel;

namespace {
// FakeClock returns whatever sFakeNow holds, so setting it after Time_SetSource decides the next
// reading.
i64 sFakeNow = 0;
i64 FakeClock() { return sFakeNow; }
}  // namespace

TEST(Time, ConversionsAndInjectedClock) {
    Time_Begin();
    // At 1000000 ticks per second a tick is one microsecond, so 16000 ticks are 16 ms.
    EXPECT_EQ(Time_GetHighResTimerFrequency(), 1000000);
    EXPECT_EQ(Time_GetMilliseconds(16000), 16);
    EXPECT_EQ(Time_GetMicroseconds(16000), 16000);
    // Long runs: 200 days of ticks convert without overflowing, and the results
    // truncate toward zero as a plain quotient does.
    const i64 days200 = i64(200) * 24 * 3600 * 1000000;
    EXPECT_EQ(Time_GetMicroseconds(days200 + 7), days200 + 7);
    // days200 divides by 1000 exactly, so 1999 more ticks add only 1 ms and the remaining 999 are
    // dropped.
    EXPECT_EQ(Time_GetMilliseconds(days200 + 1999), days200 / 1000 + 1);
    // -1999 / 1000 truncates toward zero to -1, not -2.
    EXPECT_EQ(Time_GetMilliseconds(-1999), -1);
    EXPECT_EQ(Time_GetMicroseconds(-days200), -days200);
    Time_SetSource(FakeClock);
    sFakeNow = 123456;
    EXPECT_EQ(Time_GetHighResTimer(), 123456);
    // nullptr returns to the built-in clock, whose two successive readings must not go backwards.
    Time_SetSource(nullptr);
    i64 a = Time_GetHighResTimer();
    i64 b = Time_GetHighResTimer();
    EXPECT_LE(a, b);
    Time_End();
}

TEST(Locale, LanguageFromTheEnvironment) {
    // The variables are restored at the end because setenv changes the whole process for later
    // tests; keep holds copies because later setenv calls may change what getenv's pointers point
    // to.
    const char* saved[3] = {getenv("LC_ALL"), getenv("LC_MESSAGES"), getenv("LANG")};
    std::string keep[3];
    for (int i = 0; i < 3; ++i) keep[i] = saved[i] ? saved[i] : "";
    // With both cleared, LANG alone decides the language in the loop.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    struct Case {
        const char* lang;
        LanguageType expected;
    } cases[] = {{"de_DE.UTF-8", kLanguageGerman}, {"en_GB.UTF-8", kLanguageEnglish}, {"es_ES", kLanguageSpanish},
                 {"fr_FR.UTF-8", kLanguageFrench}, {"it_IT", kLanguageItalian},     {"ja_JP.UTF-8", kLanguageJapanese},
                 {"ko_KR.UTF-8", kLanguageEnglish}, {"nl_NL", kLanguageEnglish},    {"C", kLanguageEnglish}};
    // Languages without a value of their own, and the plain "C" locale, fall back to English.
    for (const Case& c : cases) {
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(Locale_GetLanguage(), c.expected) << c.lang;
    }
    setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_TRUE(Locale_GetMeasurementSystem());
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_FALSE(Locale_GetMeasurementSystem());
    setenv("LC_MESSAGES", "fr_FR", 1);
    EXPECT_EQ(Locale_GetLanguage(), kLanguageFrench) << "LC_MESSAGES comes before LANG";
    const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            setenv(names[i], keep[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
    EXPECT_STREQ(Locale_GetLanguageCode(kLanguageJapanese), "ja");
}

TEST(MappedFile, MapsAWholeFileAndReportsMissingOnes) {
    KernelConfig config;
    Kernel_Begin(config);
    std::string dir = testsupport::MakeTempDir("mapped");
    testsupport::WriteFile(dir + "/a.bin", "hello mapped");
    MappedFile file;
    // ASSERT stops the test on failure, so getData is never read from an unopened file.
    ASSERT_TRUE(file.open((dir + "/a.bin").c_str()));
    EXPECT_EQ(file.getSize(), 12u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.getData()), 12), "hello mapped");
    file.close();
    // close resets the size to 0.
    EXPECT_EQ(file.getSize(), 0u);
    EXPECT_FALSE(file.open((dir + "/missing.bin").c_str()));
    // A failed open logs the full path and leaves the file closed.
    EXPECT_EQ(std::string(gLogManager->getLastLog()), "MappedFile: could not open file '" + dir + "/missing.bin'");
    EXPECT_FALSE(file.isOpen());
    Kernel_End();
}
