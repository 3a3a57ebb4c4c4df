/*
 * POSIX versions of the engine's operating-system services. The user folder and user name come
 * from the environment first, then from the password-database lookup in LookUpAccount. Folder
 * trees are built one level at a time with os::MakeDirectory. A message box goes to the test hook
 * if one is set, to stderr when the run is headless, and to SDL otherwise. The file-scope sHook
 * and sDialogParent are set only through their setters. The language and the measurement system
 * are read from locale variables, and a tracer is detected through /proc.
 */
#include "platform/os/Os.h"

#include <SDL.h>
#include <errno.h>
#include <pwd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/Filesystem.h"

namespace os {

namespace {

// When set, ShowMessageBox returns this hook's answer and shows or prints nothing.
MessageBoxHook sHook = nullptr;
// Only stored here and hidden or shown on request; ShowMessageBox never attaches a box to it.
SDL_Window* sDialogParent = nullptr;

// Needs room for the terminating null: "abc" needs size 4. On false, out is left untouched.
bool CopyOut(char* out, int size, const std::string& s) {
    if (size <= 0 || s.size() + 1 > size_t(size)) return false;
    std::memcpy(out, s.c_str(), s.size() + 1);
    return true;
}

const char* KindName(MessageBoxKind kind) {
    switch (kind) {
        case kMessageBoxError: return "error";
        case kMessageBoxYesNo: return "question";
        case kMessageBoxAbortRetryIgnore: return "assertion";
        default: return "message";
    }
}

MessageBoxAnswer FirstAnswer(MessageBoxKind kind) {
    switch (kind) {
        case kMessageBoxYesNo: return kAnswerYes;
        case kMessageBoxAbortRetryIgnore: return kAnswerAbort;
        default: return kAnswerOk;
    }
}

// CI counts when it is set to anything but "", "0" or "false". Otherwise the run is headless under
// the dummy SDL video driver, or when neither DISPLAY nor WAYLAND_DISPLAY is non-empty.
bool IsHeadless() {
    const char* ci = std::getenv("CI");
    if (ci && *ci && std::strcmp(ci, "0") != 0 && std::strcmp(ci, "false") != 0) return true;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::strcmp(driver, "dummy") == 0) return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(display && *display) && !(wayland && *wayland);
}

// The password-database entry of the current account; false with the system
// error (ENOENT when there is no entry). The strings of *entry point into
// *buffer.
bool LookUpAccount(struct passwd* entry, std::vector<char>* buffer, int* error) {
    // sysconf returns -1 when the system sets no limit; 1024 bytes is then the starting size.
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    buffer->resize(suggested > 0 ? size_t(suggested) : 1024);
    for (;;) {
        struct passwd* result = nullptr;
        int rc = getpwuid_r(getuid(), entry, buffer->data(), buffer->size(), &result);
        // ERANGE doubles the buffer (1024, 2048, ...) until it reaches 1 MiB. After that, ERANGE
        // is returned as the error.
        if (rc == ERANGE && buffer->size() < (1u << 20)) {
            buffer->resize(buffer->size() * 2);
            continue;
        }
        // rc 0 with a null result means the account has no entry.
        if (rc != 0 || !result) {
            *error = rc != 0 ? rc : ENOENT;
            return false;
        }
        *error = 0;
        return true;
    }
}

}  // namespace

bool GetLocalAppDataFolder(char* out, int size) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME is used; a relative or empty value falls through to HOME.
    if (xdg && xdg[0] == '/') return CopyOut(out, size, xdg);
    const char* home = std::getenv("HOME");
    if (home && *home) return CopyOut(out, size, std::string(home) + "/.local/share");
    struct passwd pw;
    std::vector<char> buffer;
    int error = 0;
    // pw_dir points into buffer, which is still in scope while it is copied.
    if (LookUpAccount(&pw, &buffer, &error) && pw.pw_dir)
        return CopyOut(out, size, std::string(pw.pw_dir) + "/.local/share");
    return false;
}

bool GetUserName(char* out, int size, int* error) {
    *error = 0;
    struct passwd pw;
    std::vector<char> buffer;
    if (!LookUpAccount(&pw, &buffer, error)) return false;
    if (!pw.pw_name || !pw.pw_name[0]) {
        *error = ENOENT;
        return false;
    }
    if (size <= 0) {
        *error = ERANGE;
        return false;
    }
    // The name is cut to size-1 bytes: "alice" with size 4 gives "ali" and still returns true.
    size_t length = std::min(std::strlen(pw.pw_name), size_t(size) - 1);
    std::memcpy(out, pw.pw_name, length);
    out[length] = '\0';
    return true;
}

bool CreateFolderTree(const char* path) {
    if (!path || !*path) return false;
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    // Starting at 1 skips the empty prefix before a leading '/'. Each prefix ending before a '/'
    // is created, and so is the whole path: "a/b/c" makes "a", "a/b", then "a/b/c".
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == '/') {
            int error = 0;
            if (!MakeDirectory(p.substr(0, i).c_str(), &error) && error != EEXIST) return false;
        }
    }
    // EEXIST is also reported when a non-folder holds the name, so this check confirms the result
    // is a folder.
    FileStatus status;
    return GetFileStatus(p.c_str(), &status) && status.isDirectory;
}

MessageBoxAnswer ShowMessageBox(const char* title, const char* text, MessageBoxKind kind) {
    if (!title) title = "";
    if (!text) text = "";
    // The hook is checked before the headless test, so tests capture boxes even when CI is set.
    if (sHook) return sHook(title, text, kind);
    if (IsHeadless()) {
        std::fprintf(stderr, "[%s] %s: %s\n", KindName(kind), title, text);
        std::fflush(stderr);
        return FirstAnswer(kind);
    }

    // At most three buttons are needed, for Abort/Retry/Ignore.
    SDL_MessageBoxButtonData buttons[3];
    int count = 0;
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    switch (kind) {
        case kMessageBoxError:
            flags = SDL_MESSAGEBOX_ERROR;
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kAnswerOk, "OK"};
            break;
        case kMessageBoxYesNo:
            flags = SDL_MESSAGEBOX_WARNING;
            // Each button id is its MessageBoxAnswer value, so the pressed id is returned directly
            // as the answer.
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kAnswerNo, "No"};
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kAnswerYes, "Yes"};
            break;
        case kMessageBoxAbortRetryIgnore:
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kAnswerAbort, "Abort"};
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kAnswerRetry, "Retry"};
            buttons[count++] = {0, kAnswerIgnore, "Ignore"};
            break;
        default:
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kAnswerOk, "OK"};
            break;
    }
    SDL_MessageBoxData data;
    std::memset(&data, 0, sizeof(data));
    data.flags = flags;
    data.window = nullptr;  // owned by no window: the caller hides and shows its parent
    data.title = title;
    data.message = text;
    data.numbuttons = count;
    data.buttons = buttons;
    int pressed = -1;
    // A failed box, or one closed without a button, falls back to the headless behaviour: print,
    // then return the first answer.
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) {
        std::fprintf(stderr, "[%s] %s: %s\n", KindName(kind), title, text);
        std::fflush(stderr);
        return FirstAnswer(kind);
    }
    return MessageBoxAnswer(pressed);
}

void SetMessageBoxHook(MessageBoxHook hook) { sHook = hook; }

void SetDialogParent(SDL_Window* window) { sDialogParent = window; }
SDL_Window* GetDialogParent() { return sDialogParent; }
void HideDialogParent() {
    if (sDialogParent) SDL_HideWindow(sDialogParent);
}
void ShowDialogParent() {
    if (sDialogParent) SDL_ShowWindow(sDialogParent);
}

int64_t GetMonotonicMicroseconds() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Nanoseconds are truncated: 2 s and 1,500,999 ns give 2,001,500.
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void SleepMilliseconds(int ms) {
    if (ms <= 0) return;
    struct timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    // nanosleep writes the time still left into ts, so after EINTR only the rest is slept. Any
    // other error ends the wait.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

namespace {
// The first non-empty of LC_ALL, LC_MESSAGES, LANG (the order the C library uses).
const char* MessagesLocale() {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* name : names) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return nullptr;
}
}  // namespace

int GetUserLanguageNumber() {
    const char* locale = MessagesLocale();
    // 9 is English in the Windows numbering.
    if (!locale) return 9;  // no locale set: the C locale speaks English
    if (std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0 || std::strncmp(locale, "C.", 2) == 0)
        return 9;
    char code[3] = {0, 0, 0};
    // The locale must start with two letters, which are matched case-insensitively: "fr_CA.UTF-8"
    // gives 12, and "pt_BR" gives 0.
    if (!std::isalpha((unsigned char)locale[0]) || !std::isalpha((unsigned char)locale[1])) return 0;
    code[0] = char(std::tolower((unsigned char)locale[0]));
    code[1] = char(std::tolower((unsigned char)locale[1]));
    struct Entry {
        const char* code;
        int number;
    };
    static const Entry table[] = {{"de", 7}, {"en", 9}, {"es", 10}, {"fr", 12}, {"it", 16}, {"ja", 17}, {"ko", 18}};
    for (const Entry& e : table)
        if (std::strcmp(e.code, code) == 0) return e.number;
    return 0;
}

int GetMeasurementSystem() {
    // Checked in the same precedence as MessagesLocale, with LC_MEASUREMENT in place of
    // LC_MESSAGES.
    const char* v = std::getenv("LC_ALL");
    if (!v || !*v) v = std::getenv("LC_MEASUREMENT");
    if (!v || !*v) v = std::getenv("LANG");
    if (!v || !*v) return -1;
    // The territories that measure in U.S. customary units.
    const char* underscore = std::strchr(v, '_');
    // A locale without a territory, such as "en", counts as metric.
    if (!underscore) return 0;
    const char* territory = underscore + 1;
    // Only the two letters after the first underscore are compared: "en_US.UTF-8" gives 1.
    if (std::strncmp(territory, "US", 2) == 0 || std::strncmp(territory, "LR", 2) == 0 || std::strncmp(territory, "MM", 2) == 0)
        return 1;
    return 0;
}

bool IsDebuggerPresent() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return false;
    char line[256];
    bool traced = false;
    while (std::fgets(line, sizeof(line), f)) {
        // TracerPid is the pid of the tracing process, or 0 when there is none. If the line is
        // absent or the file cannot be opened, the result is false.
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            traced = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(f);
    return traced;
}

}  // namespace os
