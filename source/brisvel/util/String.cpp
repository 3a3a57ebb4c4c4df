/*
 * Every equality and ordering helper is the private Compare with a length limit and a case flag,
 * tested against zero. The plain copy, append and format functions cut text to fit the buffer,
 * keep it NUL-terminated and return whether it all fitted; each Must version calls its plain twin
 * and passes a failure to Kernel_Panic.
 */
#include "brisvel/util/String.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "brisvel/kernel/Kernel.h"

namespace brisvel {

namespace {

inline int Lower(unsigned char c) { return std::tolower(c); }

// Three-way comparison of at most n bytes (n < 0: no limit), optionally folding case.
int Compare(const char* a, const char* b, int n, bool ci) {
    // With n < 0 the count never ends the loop; it ends at the first differing byte or when both
    // strings end together.
    for (int i = 0; n < 0 || i < n; ++i) {
        int ca = (unsigned char)a[i], cb = (unsigned char)b[i];
        if (ci) {
            // Folding uses std::tolower, so it follows the current C locale.
            ca = Lower((unsigned char)ca);
            cb = Lower((unsigned char)cb);
        }
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
    return 0;
}

bool IsOneOf(const char* s, bool ci, va_list args) {
    bool found = false;
    // Arguments are still read after a match, up to the nullptr that ends the list.
    for (const char* candidate = va_arg(args, const char*); candidate; candidate = va_arg(args, const char*))
        if (!found && Compare(s, candidate, -1, ci) == 0) found = true;
    return found;
}

}  // namespace

bool String_AreEqual(const char* a, const char* b) { return Compare(a, b, -1, false) == 0; }
bool String_AreEqualCI(const char* a, const char* b) { return Compare(a, b, -1, true) == 0; }
bool String_AreEqualWithin(const char* a, const char* b, int n) { return Compare(a, b, n, false) == 0; }
bool String_AreEqualWithinCI(const char* a, const char* b, int n) { return Compare(a, b, n, true) == 0; }
bool String_DictionaryLessThan(const char* a, const char* b) { return Compare(a, b, -1, false) < 0; }
bool String_DictionaryLessThanWithin(const char* a, const char* b, int n) { return Compare(a, b, n, false) < 0; }
bool String_DictionaryLessThanCI(const char* a, const char* b) { return Compare(a, b, -1, true) < 0; }
bool String_DictionaryLessThanWithinCI(const char* a, const char* b, int n) { return Compare(a, b, n, true) < 0; }
bool String_DictionaryMoreThan(const char* a, const char* b) { return Compare(a, b, -1, false) > 0; }
bool String_DictionaryMoreThanWithin(const char* a, const char* b, int n) { return Compare(a, b, n, false) > 0; }
bool String_DictionaryMoreThanCI(const char* a, const char* b) { return Compare(a, b, -1, true) > 0; }
bool String_DictionaryMoreThanWithinCI(const char* a, const char* b, int n) { return Compare(a, b, n, true) > 0; }
int String_CompareCI(const char* a, const char* b) { return Compare(a, b, -1, true); }

bool String_IsOneOf(const char* s, ...) {
    va_list args;
    va_start(args, s);
    bool found = IsOneOf(s, false, args);
    va_end(args);
    return found;
}

bool String_IsOneOfCI(const char* s, ...) {
    va_list args;
    va_start(args, s);
    bool found = IsOneOf(s, true, args);
    va_end(args);
    return found;
}

bool String_Copy(char* dst, const char* src, int size) {
    if (!dst || size <= 0) return false;
    if (!src) src = "";
    size_t length = std::strlen(src);
    // At most size - 1 bytes are copied: size 4 with "abcd" writes "abc" and returns false.
    // memmove lets dst and src overlap.
    size_t copied = length < size_t(size - 1) ? length : size_t(size - 1);
    std::memmove(dst, src, copied);
    dst[copied] = 0;
    return length < size_t(size);
}

void String_MustCopy(char* dst, const char* src, int size) {
    if (!String_Copy(dst, src, size))
        Kernel_Panic("string: failed to copy string '%s' (%d < %d)", src ? src : "", size, int(src ? std::strlen(src) : 0));
}

bool String_Append(char* dst, const char* src, int size) {
    if (!dst || size <= 0) return false;
    // strnlen stops at size, so a dst with no NUL in its buffer gives false; the room after the
    // existing text goes to String_Copy.
    int length = int(strnlen(dst, size_t(size)));
    if (length >= size) return false;
    return String_Copy(dst + length, src, size - length);
}

void String_MustAppend(char* dst, const char* src, int size) {
    // size - length is the room after the existing text; String_MustCopy panics when src does not
    // fit in it.
    int length = dst ? int(strnlen(dst, size_t(size > 0 ? size : 0))) : 0;
    String_MustCopy(dst + length, src, size - length);
}

bool String_Vprintf(char* dst, int size, const char* format, va_list args) {
    if (!dst || size <= 0) return false;
    // vsnprintf returns the full length: size 8 with nine digits gives 9, keeps seven digits and
    // returns false.
    int written = std::vsnprintf(dst, size_t(size), format, args);
    // Terminates the buffer even when vsnprintf reports an error.
    dst[size - 1] = 0;
    return written >= 0 && written < size;
}

bool String_Printf(char* dst, int size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool fitted = String_Vprintf(dst, size, format, args);
    va_end(args);
    return fitted;
}

void String_MustPrintf(char* dst, int size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool fitted = String_Vprintf(dst, size, format, args);
    va_end(args);
    if (!fitted) Kernel_Panic("string: failed to copy formatted string '%s'", format);
}

char* String_CreateDuplicate(const char* s, int* size) {
    if (!s) s = "";
    // n counts the terminator, so "ab" gives 3.
    size_t n = std::strlen(s) + 1;
    char* copy = new char[n];
    std::memcpy(copy, s, n);
    if (size) *size = int(n);
    return copy;
}

bool String_ContainsAnyCharInSet(const char* s, const char* set) {
    if (!s || !set) return false;
    for (; *s; ++s)
        if (std::strchr(set, *s)) return true;
    return false;
}

void String_StripCharsInSet(char* s, const char* set) {
    if (!s || !set) return;
    char* out = s;
    // out never moves ahead of in, so kept bytes shift left over removed ones in place.
    for (const char* in = s; *in; ++in)
        if (!std::strchr(set, *in)) *out++ = *in;
    *out = 0;
}

bool String_GetUriScheme(char* out, int size, const char* s) {
    if (!s) return false;
    const char* colon = std::strchr(s, ':');
    if (!colon) return false;
    int length = int(colon - s);
    if (length >= size) return false;
    std::memcpy(out, s, size_t(length));
    out[length] = 0;
    return true;
}

}  // namespace brisvel
