// The program's life: command line, start-up, main loop, shutdown.
#pragma once

namespace Program {

enum ScreenType { kScreenFakeFullscreen = 0, kScreenFullscreen = 1, kScreenWindowed = 2 };

struct CommandLine {
    int screenType = kScreenFakeFullscreen;
    int windowWidth = 1280;
    int windowHeight = 720;
};

// Reads the command line (tokens separated by blanks). Each problem is shown in
// its own box titled "Velmorack". Returns 0 when the program may start, else
// the exit code (1).
int ParseCommandLine(const char* commandLine, CommandLine* out);

// The whole run; returns the process exit code. The command line excludes the
// program name.
int Run(const char* commandLine);

}  // namespace Program
