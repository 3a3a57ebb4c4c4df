// Shared helpers of the test programs: recorded message boxes, panics caught
// in-process, temporary folders.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/os/Os.h"

namespace testsupport {

struct RecordedBox {
    std::string title;
    std::string text;
    os::MessageBoxKind kind;
};

// Every box shown since the last ClearBoxes (the test main installs the hook).
std::vector<RecordedBox>& Boxes();
void ClearBoxes();
// The answer the next boxes give (default: OK / Yes / Abort, the first button).
void SetBoxAnswer(os::MessageBoxAnswer answer);

// Takes the recording hook away while it lives, so that boxes take the path
// of a program outside the tests; the hook is back at the end.
class UnrecordedBoxes {
public:
    UnrecordedBoxes();
    ~UnrecordedBoxes();
    UnrecordedBoxes(const UnrecordedBoxes&) = delete;
    UnrecordedBoxes& operator=(const UnrecordedBoxes&) = delete;
};

// Runs fn; when it panics (Kernel_Panic / Kernel_Halt) returns true and the
// last log line in *message. The engine's halt path throws a test-only
// exception through the halt callback, so fn must not catch (...).
bool CatchPanic(const std::function<void()>& fn, std::string* message = nullptr);

// A fresh empty folder under the test's temporary root, removed at exit.
std::string MakeTempDir(const char* tag);

// A fresh per-user folder for one test: XDG_DATA_HOME points at a new
// temporary folder and the file module is started on it, which makes the
// save-data folder `saves` ("<home>/velmorack") and gives it to
// File_GetSaveDataDirectory(). The destructor stops the file module and puts
// XDG_DATA_HOME back.
class UserDataFolder {
public:
    explicit UserDataFolder(const char* tag);
    ~UserDataFolder();
    UserDataFolder(const UserDataFolder&) = delete;
    UserDataFolder& operator=(const UserDataFolder&) = delete;

    std::string home;
    std::string saves;

private:
    std::string previous;
    bool hadPrevious = false;
};

// Records every log line while it lives: the log manager is made with a
// recording hook (replacing one already running, such as the kernel's) and
// deleted at the end.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines logged since the capture started (a test may clear them).
    static std::vector<std::string>& Lines();
    // Whether a line contains the text.
    static bool Contains(const std::string& text);
    // Every line, each ended by a newline.
    static std::string AllLines();
};

// The number of entries (files and folders) directly in a folder.
int CountEntries(const std::string& dir);

// Reads a whole file; empty when missing.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// The source tree and the generated data folder (set by CTest).
std::string SourceDir();
std::string DataDir();

// While it lives, the working directory is the folder that holds the generated
// "data", where the program looks for it. Without generated data nothing
// changes and HasData() is false (a test then skips).
class DataWorkingDirectory {
public:
    DataWorkingDirectory();
    ~DataWorkingDirectory();
    DataWorkingDirectory(const DataWorkingDirectory&) = delete;
    DataWorkingDirectory& operator=(const DataWorkingDirectory&) = delete;
    bool HasData() const { return changed; }

private:
    std::string previous;
    bool changed = false;
};

}  // namespace testsupport
