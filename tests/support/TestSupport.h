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

// Runs fn; when it panics (Kernel_Panic / Kernel_Halt) returns true and the
// last log line in *message. The engine's halt path throws a test-only
// exception through the halt callback, so fn must not catch (...).
bool CatchPanic(const std::function<void()>& fn, std::string* message = nullptr);

// A fresh empty folder under the test's temporary root, removed at exit.
std::string MakeTempDir(const char* tag);

// Reads a whole file; empty when missing.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// The source tree and the generated data folder (set by CTest).
std::string SourceDir();
std::string DataDir();

}  // namespace testsupport
