/*
 * Keeps a command line as argument strings packed into one fixed buffer, with the arguments array
 * pointing into that buffer. The argc/argv constructor and addArg lay arguments end to end, each
 * followed by a terminator, while set copies a text and cuts it at blanks in place. The eat and
 * find methods remove only pointers, never bytes, so getBufLen measures up to the end of the last
 * remaining argument. A copy must rebase every pointer onto its own buffer.
 */
#include "brisvel/file/CommandLine.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// String_MustCopy into the room left at the end of a buffer; a buffer with no
// room left stops the program the same way.
void MustCopyInto(char* dst, const char* src, long room) {
    if (room <= 0)
        Kernel_Panic("string: failed to copy string '%s' (%d < %d)", src, int(room < 0 ? 0 : room), int(std::strlen(src)));
    String_MustCopy(dst, src, int(room));
}

}  // namespace

CommandLine::CommandLine() { buffer[0] = '\0'; }

CommandLine::CommandLine(int argc, const char** argv) {
    buffer[0] = '\0';
    long position = 0;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i] ? argv[i] : "";
        // The room is what earlier arguments left. Each argument and its terminator advance
        // position, so {"a", "bc"} puts "a" at 0 and "bc" at 2.
        MustCopyInto(buffer + position, arg, long(kCommandLineBufferSize) - position);
        arguments.append(buffer + position);
        position += long(std::strlen(arg)) + 1;
    }
}

CommandLine::CommandLine(const char* text) {
    buffer[0] = '\0';
    set(text);
}

CommandLine::CommandLine(const CommandLine& other) {
    buffer[0] = '\0';
    copyFrom(other);
}

CommandLine& CommandLine::operator=(const CommandLine& other) {
    if (this != &other) copyFrom(other);
    return *this;
}

void CommandLine::copyFrom(const CommandLine& other) {
    // The whole buffer is copied, eaten bytes included. Each pointer keeps its offset from the
    // start of the buffer.
    std::memcpy(buffer, other.buffer, sizeof(buffer));
    arguments.clear();
    for (const char* arg : other.arguments) arguments.append(buffer + (arg - other.buffer));
}

void CommandLine::set(const char* text) {
    String_MustCopy(buffer, text ? text : "", kCommandLineBufferSize);
    arguments.clear();
    char* p = buffer;
    while (*p) {
        while (IsBlank(*p)) *p++ = '\0';
        if (!*p) break;
        arguments.append(p);
        while (*p && !IsBlank(*p)) ++p;
    }
}

void CommandLine::clear() {
    buffer[0] = '\0';
    arguments.clear();
}

int CommandLine::getBufLen() const {
    if (arguments.count == 0) return int(strnlen(buffer, sizeof(buffer)));
    const char* last = arguments[arguments.count - 1];
    // Eaten arguments after the last remaining one are not counted, so addArg writes over their
    // bytes.
    return int(last - buffer) + int(std::strlen(last));
}

void CommandLine::addArg(const char* arg) {
    if (!arg) arg = "";
    // The first argument starts at the buffer's beginning. Later ones start just past the
    // terminator of the last one.
    if (arguments.count == 0) {
        String_MustCopy(buffer, arg, kCommandLineBufferSize);
        arguments.append(buffer);
        return;
    }
    long used = getBufLen();
    // Example: a last argument "ab" at offset 0 gives used 2, so the new argument goes at 3. The
    // room leaves out that terminator slot.
    MustCopyInto(buffer + used + 1, arg, long(kCommandLineBufferSize) - 1 - used);
    arguments.append(buffer + used + 1);
}

void CommandLine::addArgf(const char* format, ...) {
    char text[128];
    va_list args;
    va_start(args, format);
    String_Vprintf(text, sizeof(text), format, args);
    va_end(args);
    addArg(text);
}

void CommandLine::eatArgs(int first, int count) {
    if (first < 0) {
        // A negative first gives up the part before 0: first -1 with count 3 eats indices 0 and 1.
        count += first;
        first = 0;
    }
    if (count <= 0 || first >= arguments.count) return;
    if (count > arguments.count - first) count = arguments.count - first;
    for (int i = 0; i < count; ++i) arguments.removeAt(first);
}

bool CommandLine::eatSwitch(const char* name) {
    for (int i = 0; i < arguments.count; ++i) {
        const char* arg = arguments[i];
        // The first switch matching the name case-insensitively after one '-' is removed, and only
        // that one.
        if (arg[0] == '-' && String_AreEqualCI(arg + 1, name)) {
            arguments.removeAt(i);
            return true;
        }
    }
    return false;
}

bool CommandLine::findValue(char* value, int size, const char* name) {
    int length = int(std::strlen(name));
    for (int i = 0; i < arguments.count; ++i) {
        const char* arg = arguments[i];
        if (arg[0] != '-') continue;
        // The name is matched case-insensitively as a prefix. What follows decides the form:
        // "-name value", "-name=value", or anything else, which is skipped.
        if (int(std::strlen(arg + 1)) < length || !String_AreEqualWithinCI(arg + 1, name, length)) continue;
        const char* rest = arg + 1 + length;
        if (rest[0] == '\0') {
            if (i + 1 >= arguments.count) return false;  // no value: the option stays
            String_MustCopy(value, arguments[i + 1], size);
            eatArgs(i, 2);
            return true;
        }
        if (rest[0] == '=') {
            String_MustCopy(value, rest + 1, size);
            eatArgs(i, 1);
            return true;
        }
    }
    return false;
}

bool CommandLine::eatString(char* out, int size, const char* name) { return findValue(out, size, name); }

bool CommandLine::eatInt(int* out, const char* name) {
    char value[kCommandLineBufferSize];
    if (!findValue(value, sizeof(value), name)) return false;
    *out = std::atoi(value);
    return true;
}

bool CommandLine::eatFloat(float* out, const char* name) {
    char value[kCommandLineBufferSize];
    if (!findValue(value, sizeof(value), name)) return false;
    *out = float(std::atof(value));
    return true;
}

bool CommandLine::eatBool(bool* out, const char* name) {
    char value[kCommandLineBufferSize];
    if (!findValue(value, sizeof(value), name)) return false;
    // Any other word returns false with out unchanged, though the option and its value are already
    // eaten.
    if (String_AreEqualCI(value, "true") || String_AreEqualCI(value, "yes")) {
        *out = true;
        return true;
    }
    if (String_AreEqualCI(value, "false") || String_AreEqualCI(value, "no")) {
        *out = false;
        return true;
    }
    return false;
}

int CommandLine::convertToString(char* out, int size) const {
    if (!out || size <= 0) return 0;
    out[0] = '\0';
    for (int i = 0; i < arguments.count; ++i) {
        // Arguments are joined by single spaces, so the first spacing and any eaten arguments are
        // lost.
        if (i > 0) String_MustAppend(out, " ", size);
        String_MustAppend(out, arguments[i], size);
    }
    return int(std::strlen(out));
}

}  // namespace brisvel
