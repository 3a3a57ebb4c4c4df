#include "Program.h"

#include <cstdlib>
#include <cstring>

#include "brisvel/debug/Debug.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/memory/Memory.h"
#include "brisvel/util/String.h"

using namespace brisvel;

namespace Program {

namespace {

enum { kCommandLineSize = 8191 };
const char* const kProductName = "Velmorack";

// Base-10 leading digits; no digits give 0.
int ReadInteger(const char* token) {
    long value = 0;
    bool negative = false;
    const char* p = token;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
    }
    return int(negative ? -value : value);
}

}  // namespace

int ParseCommandLine(const char* commandLine, CommandLine* out) {
    static char buffer[kCommandLineSize];
    String_MustCopy(buffer, commandLine ? commandLine : "", kCommandLineSize);

    char* tokens[kCommandLineSize / 2 + 1];
    int count = 0;
    for (char* p = buffer; *p;) {
        while (*p == ' ') *p++ = 0;
        if (!*p) break;
        tokens[count++] = p;
        while (*p && *p != ' ') ++p;
    }

    bool valid = true;
    for (int i = 0; i < count; ++i) {
        const char* token = tokens[i];
        if (std::strcmp(token, "windowed") == 0) {
            out->screenType = kScreenWindowed;
        } else if (std::strcmp(token, "fullscreen") == 0) {
            out->screenType = kScreenFullscreen;
        } else if (std::strcmp(token, "fakefullscreen") == 0) {
            out->screenType = kScreenFakeFullscreen;
        } else if (std::strcmp(token, "resolution") == 0) {
            if (i + 2 >= count) {
                Kernel_DisplayMessage(kProductName, "Error: missing resolution argument, width and height required");
                return 1;
            }
            out->windowWidth = ReadInteger(tokens[++i]);
            out->windowHeight = ReadInteger(tokens[++i]);
            if (out->windowWidth <= 0) {
                Kernel_DisplayMessage(kProductName, "Error: resolution width invalid");
                valid = false;
            }
            if (out->windowHeight <= 0) {
                Kernel_DisplayMessage(kProductName, "Error: resolution height invalid");
                valid = false;
            }
        } else {
            char message[kCommandLineSize];
            String_Printf(message, kCommandLineSize, "Error: Invalid argument \"%s\"", token);
            Kernel_DisplayMessage(kProductName, message);
            valid = false;
        }
    }
    return valid ? 0 : 1;
}

int Run(const char* commandLine) {
    CommandLine options;
    int status = ParseCommandLine(commandLine, &options);
    if (status != 0) return status;

    KernelConfig config;
    config.systemDelegate = nullptr;
    config.applicationName = "velmorack";
    config.gamepadPollInterval = 1.0f;
    config.sharedFileBufferSize = 0;
    config.enableAssertions = true;
    config.gamepadMappingFile = nullptr;
    Kernel_Begin(config);
    Debug_Begin();

    Memory_PrintSummary();
    Debug_End();
    int code = Kernel_GetExitCode();
    Kernel_End();
    return code;
}

}  // namespace Program
