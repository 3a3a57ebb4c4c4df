/*
 * Works on paths as text. FilePath keeps a fixed kFilePathMax buffer; the free functions take
 * plain strings. FilePath_Tokenize is the base of comparison and cleanup: it splits a path into
 * alternating name and separator tokens that point into the caller's text, then folds "." and ".."
 * away. AreEqual, GetRelative and Cleanup compare or rewrite those tokens, with names matched
 * without regard to case.
 */
#include "brisvel/file/FilePath.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }

inline bool IsName(const PathComponent& t) { return !(t.length == 1 && IsSeparator(t.start[0])); }

inline bool IsDot(const PathComponent& t) { return t.length == 1 && t.start[0] == '.'; }

inline bool IsDotDot(const PathComponent& t) { return t.length == 2 && t.start[0] == '.' && t.start[1] == '.'; }

// Separator tokens match whatever their character, and names compare letter by letter after
// tolower, so "Data/x" and "DATA\\x" match.
bool TokensMatch(const PathComponent& a, const PathComponent& b) {
    bool nameA = IsName(a), nameB = IsName(b);
    if (nameA != nameB) return false;
    if (!nameA) return true;
    if (a.length != b.length) return false;
    for (i32 i = 0; i < a.length; ++i)
        if (std::tolower(static_cast<unsigned char>(a.start[i])) != std::tolower(static_cast<unsigned char>(b.start[i])))
            return false;
    return true;
}

// Removes count tokens starting at index.
void RemoveTokens(FlexArray<PathComponent>* tokens, i32 index, i32 count) {
    for (i32 k = 0; k < count; ++k) tokens->removeAt(index);
}

// The last separator of the text, or null.
const char* LastSeparator(const char* path) {
    const char* last = nullptr;
    for (const char* p = path; *p; ++p)
        if (IsSeparator(*p)) last = p;
    return last;
}

}  // namespace

FilePath::FilePath(const char* text) { set(text); }

FilePath::FilePath(const FilePath& other) { set(other.path); }

FilePath& FilePath::operator=(const FilePath& other) {
    if (this != &other) set(other.path);
    return *this;
}

void FilePath::set(const char* text) { String_MustCopy(path, text ? text : "", kFilePathMax); }

void FilePath::set(const FilePath& other) {
    if (this != &other) set(other.path);
}

void FilePath::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    String_Vprintf(path, kFilePathMax, format, args);
    va_end(args);
    // Backslashes become kFilePathSeparator after formatting, so arguments written with '\\' come
    // out with one kind of separator.
    for (char* p = path; *p; ++p)
        if (*p == '\\') *p = kFilePathSeparator;
}

void FilePath::appendComponent(const char* name) {
    if (path[0] == '\0') {
        set(name);
        return;
    }
    char joined[kFilePathMax];
    // A path ending in a separator gets a doubled one ("a/" and "b" make "a//b"); Tokenize treats
    // the run as one.
    String_MustPrintf(joined, kFilePathMax, "%s/%s", path, name);
    std::memcpy(path, joined, sizeof(path));
}

bool FilePath_Tokenize(FlexArray<PathComponent>* tokens, const char* path) {
    // The tokens point into path and are only valid while that text is unchanged.
    tokens->clear();
    if (!path) return true;

    // 1. Separator runs and names.
    const char* p = path;
    // Example: "a//b/./c/../d" gives a, /, b, /, ., /, c, /, .., /, d.
    while (*p) {
        if (IsSeparator(*p)) {
            tokens->append(PathComponent{p, 1});
            while (IsSeparator(*p)) ++p;
        } else {
            const char* start = p;
            while (*p && !IsSeparator(*p)) ++p;
            tokens->append(PathComponent{start, i32(p - start)});
        }
    }

    // 2. Resolve "." and "..". Names and separators alternate, so the token
    // before a separator is always a name.
    i32 i = 0;
    while (i < tokens->count) {
        const PathComponent& t = (*tokens)[i];
        if (IsName(t) && IsDot(t)) {
            if (i + 1 < tokens->count) {
                // In the example the "." and the "/" after it go, leaving a, /, b, /, c, /, .., /,
                // d.
                RemoveTokens(tokens, i, 2);
            } else if (i > 0 && tokens->count > 2) {
                // A trailing "." takes the separator before it, so "a/." becomes "a"; a lone "."
                // stays.
                RemoveTokens(tokens, i - 1, 2);
            } else {
                ++i;
            }
        } else if (IsName(t) && IsDotDot(t)) {
            if (i == 0) {
                ++i;
            } else if (i == 1) {
                return false;  // "/.." climbs above the root
            } else if (IsDotDot((*tokens)[i - 2])) {
                ++i;  // "../.." chains stay
            } else {
                i32 first = i - 2;
                // In the example, ".." at index 6 removes c, /, .., / and leaves a, /, b, /, d. At
                // the end of a path no separator follows, so three tokens go and "/a/.." keeps
                // only the leading "/".
                i32 count = (i + 1 < tokens->count) ? 4 : 3;
                RemoveTokens(tokens, first, count);
                // Going back to first rechecks the token that moved there, so "a/b/../../c" folds
                // to "c".
                i = first;
            }
        } else {
            ++i;
        }
    }
    return true;
}

bool FilePath_IsAbsolute(const char* path) {
    if (!path) return false;
    const char* text = path;
    // Environment variables at the front ("%APPDATA%\x"). A bounded number of
    // rounds, so a variable whose value names itself cannot loop.
    for (int round = 0; round < 16 && text[0] == '%'; ++round) {
        const char* end = std::strchr(text + 1, '%');
        if (!end) break;
        char name[kFilePathMax];
        size_t length = size_t(end - (text + 1));
        if (length >= sizeof(name)) break;
        std::memcpy(name, text + 1, length);
        name[length] = '\0';
        const char* value = std::getenv(name);
        // An unset variable counts as absolute. Once a value replaces the text, only that value is
        // examined: with HOME set to "/home/u", "%HOME%/x" is absolute because the value starts
        // with a separator.
        if (!value) return true;
        text = value;
    }
    if (IsSeparator(text[0])) return true;
    const char* p = text;
    while (std::isalnum(static_cast<unsigned char>(*p))) ++p;
    // A drive-style prefix of letters or digits, a ':' and a separator, as in "C:\\games", also
    // counts.
    return p != text && p[0] == ':' && IsSeparator(p[1]);
}

bool FilePath_ContainsDelimiter(const char* path) {
    return path && (std::strchr(path, '/') != nullptr || std::strchr(path, '\\') != nullptr);
}

bool FilePath_AreEqual(const char* a, const char* b) {
    // Paths are equal only with the same absoluteness and the same tokens after folding, so
    // "a/./b" equals "A\\b". A path that climbs above the root equals nothing, not even itself.
    if (FilePath_IsAbsolute(a) != FilePath_IsAbsolute(b)) return false;
    FlexArray<PathComponent> ta, tb;
    if (!FilePath_Tokenize(&ta, a) || !FilePath_Tokenize(&tb, b)) return false;
    if (ta.count != tb.count) return false;
    for (i32 i = 0; i < ta.count; ++i)
        if (!TokensMatch(ta[i], tb[i])) return false;
    return true;
}

bool FilePath_AreEqual(const FilePath& a, const FilePath& b) { return FilePath_AreEqual(a.path, b.path); }

const char* FilePath_GetRelative(const char* path, const char* base) {
    if (!path || !base) return nullptr;
    FlexArray<PathComponent> tp, tb;
    if (!FilePath_Tokenize(&tp, path) || !FilePath_Tokenize(&tb, base)) return nullptr;
    // The base "." (the current folder) holds every relative path that does
    // not climb out of it.
    if (tb.count == 1 && IsName(tb[0]) && IsDot(tb[0])) {
        if (FilePath_IsAbsolute(path) || (tp.count > 0 && IsDotDot(tp[0]))) return nullptr;
        if (tp.count == 1 && IsDot(tp[0])) return ".";
        tb.clear();
    }
    if (tb.count > tp.count) return nullptr;
    for (i32 i = 0; i < tb.count; ++i)
        if (!TokensMatch(tp[i], tb[i])) return nullptr;
    i32 i = tb.count;
    while (i < tp.count && !IsName(tp[i])) ++i;
    // The result points into path and is not a copy. Base "a/b" with path "a/b/c/d" gives "c/d".
    // Text after that first name is returned as written, so "a/b/c/./d" gives "c/./d". Tokens
    // match whole, so base "a/b" does not hold "a/bc".
    if (i >= tp.count) return ".";
    return tp[i].start;
}

bool FilePath_IsRelativeTo(const char* path, const char* base) { return FilePath_GetRelative(path, base) != nullptr; }

bool FilePath_GetDirectory(char* out, int size, const char* path) {
    if (!out || size <= 0) return false;
    const char* last = path ? LastSeparator(path) : nullptr;
    // Example: "a/b/c.txt" gives "a/b", "c.txt" gives "." and "/c.txt" gives "/". When out is too
    // small the text is cut short and false returned.
    if (!last) return String_Copy(out, ".", size);
    if (last == path) return String_Copy(out, "/", size);
    size_t length = size_t(last - path);
    bool fits = length < size_t(size);
    size_t copied = fits ? length : size_t(size - 1);
    // memmove lets out and path be the same buffer.
    std::memmove(out, path, copied);
    out[copied] = '\0';
    return fits;
}

void FilePath_MustGetDirectory(char* out, int size, const char* path) {
    if (!FilePath_GetDirectory(out, size, path)) Kernel_Panic("string: failed to copy directory: dst too small");
}

const char* FilePath_GetName(const char* path) {
    if (!path) return nullptr;
    const char* last = LastSeparator(path);
    return last ? last + 1 : path;
}

const char* FilePath_GetExtension(const char* path) {
    const char* name = FilePath_GetName(path);
    if (!name) return nullptr;
    // Only the last dot of the name counts: "pack.tar.gz" gives "gz", ".profile" gives "profile",
    // and "v1.2/readme" has none.
    const char* dot = std::strrchr(name, '.');
    return dot ? dot + 1 : nullptr;
}

bool FilePath_HasExtension(const char* path, const char* extension) {
    const char* ext = FilePath_GetExtension(path);
    return ext && extension && String_AreEqualCI(ext, extension);
}

bool FilePath_ReplaceExtension(char* path, int size, const char* extension) {
    if (!path || size <= 0 || !extension) return false;
    char* name = const_cast<char*>(FilePath_GetName(path));
    char* dot = std::strrchr(name, '.');
    if (dot) {
        // room is what the buffer has left after the dot. "a/b.txt" in 16 bytes has its dot at
        // index 3, which leaves 12 bytes for the new extension and its terminator.
        long room = long(size) - long(dot + 1 - path);
        if (room <= 0) return false;
        return String_Copy(dot + 1, extension, int(room));
    }
    size_t length = std::strlen(path);
    if (long(length) + 1 >= long(size)) return false;
    path[length] = '.';
    path[length + 1] = '\0';
    return String_Copy(path + length + 1, extension, int(size - long(length) - 1));
}

void FilePath_MustReplaceExtension(char* path, int size, const char* extension) {
    if (!FilePath_ReplaceExtension(path, size, extension)) Kernel_Panic("string: failed to replace extension");
}

void FilePath_RemoveExtension(char* path) {
    if (!path) return;
    char* name = const_cast<char*>(FilePath_GetName(path));
    char* dot = std::strrchr(name, '.');
    if (dot) *dot = '\0';
}

bool FilePath_Cleanup(char* path) {
    if (!path) return false;
    FlexArray<PathComponent> tokens;
    // A path that climbs above the root is left unchanged. Otherwise the text is rewritten in
    // place: each separator run becomes one kFilePathSeparator and folded "." and ".." vanish, so
    // "a//b/./c" becomes a, b and c joined by single separators.
    if (!FilePath_Tokenize(&tokens, path)) return false;
    char* out = path;
    for (const PathComponent& t : tokens) {
        if (!IsName(t)) {
            *out++ = kFilePathSeparator;
        } else {
            // Tokens only ever move towards the front, so this never overtakes
            // text that is still to be read.
            std::memmove(out, t.start, size_t(t.length));
            out += t.length;
        }
    }
    *out = '\0';
    return true;
}

}  // namespace brisvel
