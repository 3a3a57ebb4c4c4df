// POSIX stand-ins for the operating-system services the engine asks for: the
// per-user folder, the user name, message boxes, the high-resolution clock, sleeping, language
// and debugger detection.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace os {

// The user's local application-data folder: $XDG_DATA_HOME, else
// $HOME/.local/share. False when neither can be found.
bool GetLocalAppDataFolder(char* out, int size);
// Creates a folder and every missing parent (mode 0777 less the umask); '\\'
// separates too. True when the folder exists afterwards.
bool CreateFolderTree(const char* path);

// The current account's user name (getpwuid_r), cut to fit. False, with the
// system error in *error, when the account has no name that can be found.
bool GetUserName(char* out, int size, int* error);

enum MessageBoxKind {
    kMessageBoxInformation,   // OK
    kMessageBoxError,         // OK, error icon
    kMessageBoxYesNo,         // Yes / No, question
    kMessageBoxAbortRetryIgnore,
};
enum MessageBoxAnswer { kAnswerOk = 1, kAnswerYes, kAnswerNo, kAnswerAbort, kAnswerRetry, kAnswerIgnore };

// Shows a modal box and returns the answer. Without a display (or with CI set)
// the text goes to stderr and the first button is the answer, so a box never
// blocks a headless run.
MessageBoxAnswer ShowMessageBox(const char* title, const char* text, MessageBoxKind kind);

// Tests record boxes and script answers through this hook; null removes it.
typedef MessageBoxAnswer (*MessageBoxHook)(const char* title, const char* text, MessageBoxKind kind);
void SetMessageBoxHook(MessageBoxHook hook);

// The window that owns message boxes (hidden while a box shows, as the kernel
// asks); null when there is no main window.
void SetDialogParent(SDL_Window* window);
SDL_Window* GetDialogParent();
void HideDialogParent();
void ShowDialogParent();

// Microseconds on the monotonic clock.
int64_t GetMonotonicMicroseconds();
void SleepMilliseconds(int ms);

// The primary language number of the user's language, with the Windows
// numbering the locale code maps (German 7, English 9, Spanish 10, French 12,
// Italian 16, Japanese 17, Korean 18); 0 when unknown. From LC_ALL,
// LC_MESSAGES, then LANG.
int GetUserLanguageNumber();
// 1 for U.S. customary units, 0 for metric, -1 when unknown.
int GetMeasurementSystem();

bool IsDebuggerPresent();

}  // namespace os
