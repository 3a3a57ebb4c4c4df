// The engine kernel: starts and stops the platform modules, runs their per-frame
// work, keeps the shutdown request and exit code, owns the log file and offers the
// last-resort paths (panic, assertion box, message boxes).
#pragma once

#include "brisvel/kernel/Types.h"

namespace brisvel {

class SystemEventDelegate;

// The start-up record given to Kernel_Begin.
struct KernelConfig {
    SystemEventDelegate* systemDelegate = nullptr;
    u32 reserved0 = 0;
    const char* applicationName = nullptr;  // names the per-user folder; null: no log file
    f32 gamepadPollInterval = 1.0f;         // seconds between controller re-scans
    u32 sharedFileBufferSize = 0;           // size of the file queue's shared buffers
    bool enableAssertions = true;
    const char* gamepadMappingFile = nullptr;  // read by Input_Begin; null: none
    u32 reserved1 = 0;
};

void Kernel_Begin(const KernelConfig& config);
void Kernel_End();
void Kernel_Update();
void Kernel_Shutdown(int code);
bool Kernel_HasShutdown();
int Kernel_GetExitCode();
void Kernel_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void Kernel_Panic(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void Kernel_Halt();
typedef void (*KernelHaltCallback)();
void Kernel_SetHaltCallback(KernelHaltCallback callback);
int Kernel_FailAssertion(const char* expression, const char* file, int line);
void Kernel_DisplayMessage(const char* title, const char* text);
bool Kernel_DisplayConfirmation(const char* title, const char* text);
bool Kernel_QueryForString(const char* title, const char* prompt, char* buffer, int size);
int Kernel_GetPlatform();
bool Kernel_IsDebuggerAttached();
void Kernel_FlushLogs();

// The path of the open log file ("" when none is open).
const char* Kernel_GetLogPath();

}  // namespace brisvel
