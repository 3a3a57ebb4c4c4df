// The program's entry: the arguments joined by blanks form the command line.
#include <string>

#include "Program.h"

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return Program::Run(commandLine.c_str());
}
