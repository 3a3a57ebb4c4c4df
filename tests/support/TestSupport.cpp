/*
 * Holds the shared state behind the test helpers: the recorded message boxes and their answer, the
 * temporary root and its folder counter. InitTestEnvironment has to run before MakeTempDir or
 * UserDataFolder, because it sets the root they build paths under, and it installs RecordBox as
 * the message-box hook. CatchPanic turns an engine halt into a C++ exception that unwinds back to
 * it. UserDataFolder, DataWorkingDirectory and LogCapture each change process-wide state in their
 * constructor and undo it in their destructor.
 */
#include "TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "brisvel/file/File.h"
#include "brisvel/kernel/Log.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Log.h"

namespace testsupport {

namespace {

std::vector<RecordedBox> sBoxes;
os::MessageBoxAnswer sAnswer = os::kAnswerOk;
bool sAnswerSet = false;
std::string sRoot;
int sDirCounter = 0;

struct PanicException {};

// Null title or text is recorded as an empty string.
os::MessageBoxAnswer RecordBox(const char* title, const char* text, os::MessageBoxKind kind) {
    sBoxes.push_back(RecordedBox{title ? title : "", text ? text : "", kind});
    // Once SetBoxAnswer has been called, its answer is returned whatever the box kind; until then
    // the box gets the answer of its first button.
    if (sAnswerSet) return sAnswer;
    switch (kind) {
        case os::kMessageBoxYesNo: return os::kAnswerYes;
        case os::kMessageBoxAbortRetryIgnore: return os::kAnswerAbort;
        default: return os::kAnswerOk;
    }
}

// Throwing here means a halt never returns into the engine; the stack unwinds to the catch in
// CatchPanic.
void ThrowOnHalt() { throw PanicException(); }

}  // namespace

std::vector<RecordedBox>& Boxes() { return sBoxes; }
void ClearBoxes() { sBoxes.clear(); }
void SetBoxAnswer(os::MessageBoxAnswer answer) {
    sAnswer = answer;
    sAnswerSet = true;
}

UnrecordedBoxes::UnrecordedBoxes() { os::SetMessageBoxHook(nullptr); }
UnrecordedBoxes::~UnrecordedBoxes() { os::SetMessageBoxHook(RecordBox); }

bool CatchPanic(const std::function<void()>& fn, std::string* message) {
    // The throwing callback is installed only while fn runs; it is taken away again after the try
    // block.
    brisvel::Kernel_SetHaltCallback(ThrowOnHalt);
    bool panicked = false;
    try {
        fn();
    } catch (const PanicException&) {
        panicked = true;
        if (message) {
            // Prefers the log manager's last line, then the text of the last recorded box, and
            // otherwise gives an empty string.
            const char* last = brisvel::gLogManager ? brisvel::gLogManager->getLastLog() : nullptr;
            *message = last ? last : (sBoxes.empty() ? "" : sBoxes.back().text);
        }
    }
    brisvel::Kernel_SetHaltCallback(nullptr);
    return panicked;
}

std::string MakeTempDir(const char* tag) {
    // The counter keeps names unique within a run: two calls with tag "save" give "<root>/save-1"
    // and "<root>/save-2". remove_all empties anything already at that path.
    std::string path = sRoot + "/" + tag + "-" + std::to_string(++sDirCounter);
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

UserDataFolder::UserDataFolder(const char* tag) {
    const char* old = std::getenv("XDG_DATA_HOME");
    hadPrevious = old != nullptr;
    previous = old ? old : "";
    home = MakeTempDir(tag);
    // The variable is set before File_Begin so that the file module is started on the new folder.
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    brisvel::KernelConfig config;
    config.applicationName = "velmorack";
    brisvel::File_Begin(config);
    saves = home + "/velmorack";
}

UserDataFolder::~UserDataFolder() {
    brisvel::File_End();
    // When the variable was absent before, it is removed rather than left set to an empty value.
    if (hadPrevious)
        setenv("XDG_DATA_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

int CountEntries(const std::string& dir) {
    int n = 0;
    // Counts only direct entries; the iterator constructor throws
    // std::filesystem::filesystem_error when the folder is missing.
    for (auto it = std::filesystem::directory_iterator(dir); it != std::filesystem::directory_iterator(); ++it) ++n;
    return n;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives the same empty result as an empty file.
    if (!in) return std::string();
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // Parent folders are created first, and trunc replaces any earlier contents.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string SourceDir() {
    const char* s = std::getenv("VELMORACK_SOURCE_DIR");
    return s ? s : ".";
}

std::string DataDir() {
    const char* s = std::getenv("VELMORACK_DATA_DIR");
    return s ? s : "data";
}

DataWorkingDirectory::DataWorkingDirectory() {
    std::string data = DataDir();
    // A missing or empty package.toc counts as no generated data; changed stays false, so
    // HasData() is false and the destructor does nothing.
    if (ReadFile(data + "/package.toc").empty()) return;
    std::error_code ec;
    previous = std::filesystem::current_path(ec).string();
    if (ec) return;
    std::filesystem::current_path(std::filesystem::path(data).parent_path(), ec);
    changed = !ec;
}

DataWorkingDirectory::~DataWorkingDirectory() {
    if (!changed) return;
    std::error_code ec;
    // Restores the folder only when the constructor moved, and reports a failure to return as a
    // test failure.
    std::filesystem::current_path(previous, ec);
    EXPECT_FALSE(ec) << "back to " << previous;
}

void InitTestEnvironment() {
    char pattern[] = "/tmp/velmorack-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    // mkdtemp rewrites the X's in place; on failure the root falls back to "/tmp", which
    // CleanupTestEnvironment will not delete.
    sRoot = dir ? dir : "/tmp";
    std::string userData = sRoot + "/userdata";
    std::filesystem::create_directories(userData);
    setenv("XDG_DATA_HOME", userData.c_str(), 1);
    // An audio driver the caller chose is kept.
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    os::SetMessageBoxHook(RecordBox);
}

void CleanupTestEnvironment() {
    os::SetMessageBoxHook(nullptr);
    if (!sRoot.empty() && sRoot != "/tmp") {
        std::error_code ec;
        std::filesystem::remove_all(sRoot, ec);
    }
}

namespace {
void RecordLogLine(brisvel::SeverityLevel, const char* line) { LogCapture::Lines().push_back(line); }
}  // namespace

LogCapture::LogCapture() {
    Lines().clear();
    delete brisvel::gLogManager;  // one running already (the kernel's) is replaced
    brisvel::LogManager::CreateWithCallback(RecordLogLine);
}

LogCapture::~LogCapture() { delete brisvel::gLogManager; }

std::vector<std::string>& LogCapture::Lines() {
    // A function-local static, so the lines remain readable after the capture is destroyed, until
    // the next capture clears them.
    static std::vector<std::string> lines;
    return lines;
}

bool LogCapture::Contains(const std::string& text) {
    // Matches a substring anywhere in a line, not the whole line.
    for (const std::string& line : Lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

std::string LogCapture::AllLines() {
    std::string all;
    for (const std::string& line : Lines()) all += line + "\n";
    return all;
}

}  // namespace testsupport
