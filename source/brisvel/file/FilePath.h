// File paths: a fixed-size path string and the path algebra over it.
//
// '/' and '\\' both separate components on input; paths the engine builds itself
// are written with '/'. Components compare without regard to case. Normalisation
// works on a token list in which every run of separators is one token of its own
// and names are the text between them; "." names are dropped and "name/.." pairs
// collapse.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"

namespace brisvel {

enum { kFilePathMax = 260 };

// The separator the engine writes into paths it formats.
enum : char { kFilePathSeparator = '/' };

class FilePath {
public:
    FilePath() { path[0] = '\0'; }
    FilePath(const char* text);          // copy, stops the program when it does not fit
    FilePath(const FilePath& other);
    FilePath& operator=(const FilePath& other);

    void set(const char* text);          // copy, stops the program when it does not fit
    void set(const FilePath& other);
    // Formats into the path (cut to fit) and turns every '\\' into '/'.
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Empty path: the name; otherwise "path/name". Stops the program when it
    // does not fit.
    void appendComponent(const char* name);

    const char* c_str() const { return path; }
    operator const char*() const { return path; }
    bool isEmpty() const { return path[0] == '\0'; }

    char path[kFilePathMax];
};

// One token of a tokenised path: a separator (length 1, the separator
// character) or a name.
struct PathComponent {
    const char* start;
    i32 length;
};

// Splits a path into tokens and resolves "." and "..". False for a path that
// climbs above its root ("/../x"); tokens then holds what was read so far.
bool FilePath_Tokenize(FlexArray<PathComponent>* tokens, const char* path);

bool FilePath_IsAbsolute(const char* path);
bool FilePath_ContainsDelimiter(const char* path);
bool FilePath_AreEqual(const char* a, const char* b);
bool FilePath_AreEqual(const FilePath& a, const FilePath& b);
// The rest of path after base (a pointer into path, leading separators
// skipped), "." when nothing remains, null when path does not lie under base.
const char* FilePath_GetRelative(const char* path, const char* base);
bool FilePath_IsRelativeTo(const char* path, const char* base);
// The text before the last separator; "." without one, "/" when it is the
// first character. False when it does not fit.
bool FilePath_GetDirectory(char* out, int size, const char* path);
void FilePath_MustGetDirectory(char* out, int size, const char* path);
// The text after the last separator (or the whole text).
const char* FilePath_GetName(const char* path);
// The text after the last '.' of the name part; null when the name has none.
const char* FilePath_GetExtension(const char* path);
bool FilePath_HasExtension(const char* path, const char* extension);
bool FilePath_ReplaceExtension(char* path, int size, const char* extension);
void FilePath_MustReplaceExtension(char* path, int size, const char* extension);
// Cuts the name part at its last '.'; the directories are left alone.
void FilePath_RemoveExtension(char* path);
// Normalises in place: separators become single '/', "." and "name/.." are
// resolved. False (path unchanged) when the path climbs above its root.
bool FilePath_Cleanup(char* path);

}  // namespace brisvel
