// A list of arguments in one fixed buffer from which modules "eat" the options
// they understand: each successful query removes what it used. Options are
// written "-name value" or "-name=value" and matched without regard to case.
#pragma once

#include "brisvel/kernel/FlexArray.h"

namespace brisvel {

enum { kCommandLineBufferSize = 512 };

class CommandLine {
public:
    CommandLine();
    CommandLine(int argc, const char** argv);
    explicit CommandLine(const char* text);
    CommandLine(const CommandLine& other);
    CommandLine& operator=(const CommandLine& other);

    // Splits the text at blanks, tabs, CR and LF (runs count as one).
    void set(const char* text);
    void clear();
    void addArg(const char* arg);
    void addArgf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Bytes of the buffer in use.
    int getBufLen() const;

    int getNumArgs() const { return arguments.count; }
    const char* getArgAt(int index) const { return arguments[index]; }

    // Removes count arguments from first on (clipped to the list).
    void eatArgs(int first, int count);
    // "-name": removed, true.
    bool eatSwitch(const char* name);
    // "-name value" or "-name=value": the value; false when the option is absent.
    bool eatString(char* out, int size, const char* name);
    bool eatInt(int* out, const char* name);
    bool eatFloat(float* out, const char* name);
    // "true"/"yes" and "false"/"no"; any other value is false (and used up).
    bool eatBool(bool* out, const char* name);
    // The arguments joined by blanks; returns the length.
    int convertToString(char* out, int size) const;

    char buffer[kCommandLineBufferSize];
    FlexArray<char*> arguments;

private:
    // Copies the value of an option into value (stopping the program when it
    // does not fit) and removes what was used; false when the option is absent.
    bool findValue(char* value, int size, const char* name);
    void copyFrom(const CommandLine& other);
};

}  // namespace brisvel
