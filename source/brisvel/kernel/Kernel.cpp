/*
 * Starts and stops the engine modules under a reference count: only the first Kernel_Begin brings
 * up memory, the log file and log manager, events, time, input and files, and only the last
 * Kernel_End takes them down and closes the log. Kernel_Update does the per-frame work, running
 * file work on every call but the input, event and dialog pumps only when not already inside an
 * update. A shutdown is just a stored flag and exit code for the main loop to read. Kernel_Panic
 * and Kernel_Halt form the fatal path: log, show a message box, flush, restore the display, stop
 * time, call the halt callback and end the process with SIGILL.
 */
#include "brisvel/kernel/Kernel.h"

#include <signal.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "brisvel/file/File.h"
#include "brisvel/input/Input.h"
#include "brisvel/kernel/Event.h"
#include "brisvel/kernel/Log.h"
#include "brisvel/kernel/SystemDialog.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/memory/Memory.h"
#include "brisvel/util/String.h"
#include "brisvel/window/Display.h"
#include "platform/os/Os.h"

namespace brisvel {

namespace {

// Bound on every path buffer here, including the stored log path.
enum { kMaxPath = 260 };

// Counts balanced Kernel_Begin calls; only the 0 to 1 step starts the modules and only the 1 to 0
// step stops them.
i32 sRefCount = 0;
bool sEnableAssertions = true;
FILE* sLogFile = nullptr;
char sLogPath[kMaxPath] = "";
bool sHasShutdown = false;
i32 sExitCode = 0;
KernelHaltCallback sHaltCallback = nullptr;
// Guards the pumps in Kernel_Update against re-entry: a nested call made from inside an input,
// event or dialog handler runs only File_Update.
bool sInUpdate = false;
// Set while a fatal error is on its way out: a second one raised by the first's
// own path (an allocation failing inside its message box) halts at once instead
// of recursing.
bool sPanicking = false;

// Opens log.txt in the per-user folder, creating the folder first so that a
// first run in a fresh account logs too.
void OpenLogFile(const char* applicationName) {
    char base[kMaxPath];
    char folder[kMaxPath];
    // Without a per-user folder no log file is opened and sLogPath stays empty.
    if (!os::GetLocalAppDataFolder(base, kMaxPath)) return;
    String_MustPrintf(folder, kMaxPath, "%s/%s", base, applicationName);
    String_MustPrintf(sLogPath, kMaxPath, "%s/log.txt", folder);
    os::CreateFolderTree(folder);
    // Mode "wt" truncates, so each run's log replaces the last one.
    sLogFile = std::fopen(sLogPath, "wt");
    // A failed open also empties the path.
    if (!sLogFile) sLogPath[0] = 0;
}

void LogSystem() {
    struct utsname info;
    if (uname(&info) == 0)
        Kernel_Log("OS: %s %s %s (%s)", info.sysname, info.release, info.version, info.machine);
    else
        Kernel_Log("OS: failed to get system version info");
}

}  // namespace

// Every formatted line goes to stdout and, when open, to the log file, flushed per line so the
// file already holds it if the process ends through Kernel_Halt's abrupt exit.
void logCallback(SeverityLevel, const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    if (sLogFile) {
        std::fputs(line, sLogFile);
        std::fputc('\n', sLogFile);
        std::fflush(sLogFile);
    }
}

void Kernel_Begin(const KernelConfig& config) {
    // Taken on every Begin, nested ones included, so the latest caller's setting wins.
    sEnableAssertions = config.enableAssertions;
    if (sRefCount == 0) {
        // Reset here so a full End followed by a new Begin starts with no pending shutdown and
        // exit code 0.
        sHasShutdown = false;
        sExitCode = 0;
        Memory_Begin(config);
        if (config.applicationName) OpenLogFile(config.applicationName);
        // Kernel_Log returns at once while gDefaultLog is null, so nothing logged before this line
        // is kept; LogSystem comes after it for that reason.
        LogManager::CreateWithCallback(logCallback);
        LogSystem();
        Event_Begin(config);
        Time_Begin();
        Input_Begin(config);
        File_Begin(config);
    }
    // Runs on every Begin, nested ones too.
    Kernel_Log("kernel flags: DEBUG %d, TEST %d, RELEASE %d, DEVELOPMENT %d, PROFILE %d, TOOL %d", 0, 0, 1, 0, 0, 0);
    ++sRefCount;
}

void Kernel_End() {
    // An End without a matching Begin is ignored, so the count never goes negative.
    if (sRefCount <= 0) return;
    if (--sRefCount > 0) return;
    // The modules log while they stop, so the log closes last.
    File_End();
    Time_End();
    Input_End();
    Event_End();
    Memory_End();
    // Destroying the manager clears gDefaultLog and frees the ring, so later Kernel_Log calls are
    // dropped and Kernel_Panic formats its message directly.
    delete gLogManager;
    if (sLogFile) {
        std::fclose(sLogFile);
        sLogFile = nullptr;
    }
}

void Kernel_Update() {
    // File_Update comes before the re-entry guard, so file work runs on nested calls too.
    File_Update();
    if (sInUpdate) return;
    sInUpdate = true;
    Input_Update();
    Event_Update();
    SystemDialog::Update();
    sInUpdate = false;
}

// The shutdown is a request the main loop polls. No quit event is posted: it
// would come back through the system delegate as a new quit request with code 0.
void Kernel_Shutdown(int code) {
    sExitCode = code;
    sHasShutdown = true;
}

bool Kernel_HasShutdown() { return sHasShutdown; }
int Kernel_GetExitCode() { return sExitCode; }

void Kernel_Log(const char* format, ...) {
    if (!gDefaultLog) return;
    va_list args;
    va_start(args, format);
    gDefaultLog->log(kSeverityInfo, format, args);
    va_end(args);
}

void Kernel_Panic(const char* format, ...) {
    // A second panic raised while the first is in progress skips the log and the message box,
    // writes straight to stderr and halts.
    if (sPanicking) {
        va_list args;
        va_start(args, format);
        std::fputs("Fatal error while stopping for a fatal error: ", stderr);
        std::vfprintf(stderr, format, args);
        std::fputc('\n', stderr);
        va_end(args);
        Kernel_Halt();
    }
    sPanicking = true;
    Kernel_Log("Fatal error");
    // The dialog parent is hidden and, since the process halts next, never shown again.
    os::HideDialogParent();
    char message[kLogEntrySize];
    va_list args;
    va_start(args, format);
    if (gDefaultLog) {
        gDefaultLog->log(kSeverityFatal, format, args);
        // The message is read back from the ring entry just written, so it is cut to
        // kLogEntrySize; the default log's name is empty, so no prefix is added.
        String_Copy(message, gLogManager->getLastLog(), int(sizeof(message)));
    } else {
        // With no log, the message is formatted directly and echoed to stderr, so it still appears
        // somewhere besides the box.
        String_Vprintf(message, int(sizeof(message)), format, args);
        std::fprintf(stderr, "%s\n", message);
    }
    va_end(args);
    os::ShowMessageBox("Fatal error", message, os::kMessageBoxError);
    Kernel_Halt();
}

void Kernel_Halt() {
    // A failure while restoring the display must not bring us back here.
    static bool sHalting = false;
    if (!sHalting) {
        sHalting = true;
        Kernel_FlushLogs();
        Display_ExitModeOfMainDisplay();
        Time_End();
        sHalting = false;
    }
    // The halt callback runs after logs are flushed, the display is restored and time is stopped.
    sPanicking = false;
    if (sHaltCallback) sHaltCallback();
    // The process ends as on an illegal instruction.
    signal(SIGILL, SIG_DFL);
    raise(SIGILL);
    _exit(128 + SIGILL);
}

void Kernel_SetHaltCallback(KernelHaltCallback callback) { sHaltCallback = callback; }

// Returns 1 to ignore once, 2 to ignore all and 0 for any other answer. Without a debugger, or
// with assertions off, it only logs at debug severity and returns 1.
int Kernel_FailAssertion(const char* expression, const char* file, int line) {
    if (gDefaultLog) gDefaultLog->log(kSeverityDebug, "ASSERTION FAILED (%s:%d):\n  %s", file, line, expression);
    if (!Kernel_IsDebuggerAttached() || !sEnableAssertions) return 1;
    char text[512];
    String_Printf(text, int(sizeof(text)), "%s\n%s, line %d", expression, file, line);
    os::HideDialogParent();
    os::MessageBoxAnswer answer =
        os::ShowMessageBox("Assertion failed (retry = ignore once, ignore = all)", text, os::kMessageBoxAbortRetryIgnore);
    if (answer == os::kAnswerRetry) {
        // The dialog parent comes back only on the two ignore answers; on a 0 return it stays
        // hidden.
        os::ShowDialogParent();
        Kernel_Log("ignoring...");
        return 1;
    }
    if (answer == os::kAnswerIgnore) {
        os::ShowDialogParent();
        Kernel_Log("ignoring all...");
        return 2;
    }
    return 0;
}

void Kernel_DisplayMessage(const char* title, const char* text) {
    os::HideDialogParent();
    os::ShowMessageBox(title, text, os::kMessageBoxInformation);
    os::ShowDialogParent();
}

bool Kernel_DisplayConfirmation(const char* title, const char* text) {
    os::HideDialogParent();
    bool yes = os::ShowMessageBox(title, text, os::kMessageBoxYesNo) == os::kAnswerYes;
    os::ShowDialogParent();
    return yes;
}

// Always returns false and leaves the buffer untouched.
bool Kernel_QueryForString(const char*, const char*, char*, int) { return false; }

int Kernel_GetPlatform() { return 1; }

bool Kernel_IsDebuggerAttached() { return os::IsDebuggerPresent(); }

void Kernel_FlushLogs() {
    if (sLogFile) std::fflush(sLogFile);
    std::fflush(stdout);
    std::fflush(stderr);
}

// Empty whenever no file is open, so a failed open never shows a stale path.
const char* Kernel_GetLogPath() { return sLogFile ? sLogPath : ""; }

}  // namespace brisvel
