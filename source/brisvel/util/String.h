// String helpers on NUL-terminated byte strings in fixed-size buffers. Each copy,
// append and format has a plain twin that cuts to fit and reports false, and a
// Must twin that stops the program through Kernel_Panic when the text does not fit.
#pragma once

#include <cstdarg>

namespace brisvel {

bool String_AreEqual(const char* a, const char* b);
bool String_AreEqualCI(const char* a, const char* b);
bool String_AreEqualWithin(const char* a, const char* b, int n);
bool String_AreEqualWithinCI(const char* a, const char* b, int n);
bool String_DictionaryLessThan(const char* a, const char* b);
bool String_DictionaryLessThanWithin(const char* a, const char* b, int n);
bool String_DictionaryLessThanCI(const char* a, const char* b);
bool String_DictionaryLessThanWithinCI(const char* a, const char* b, int n);
bool String_DictionaryMoreThan(const char* a, const char* b);
bool String_DictionaryMoreThanWithin(const char* a, const char* b, int n);
bool String_DictionaryMoreThanCI(const char* a, const char* b);
bool String_DictionaryMoreThanWithinCI(const char* a, const char* b, int n);
// True when s equals one of the strings that follow; the list ends with nullptr.
bool String_IsOneOf(const char* s, ...);
bool String_IsOneOfCI(const char* s, ...);
int String_CompareCI(const char* a, const char* b);

bool String_Copy(char* dst, const char* src, int size);
void String_MustCopy(char* dst, const char* src, int size);
bool String_Append(char* dst, const char* src, int size);
void String_MustAppend(char* dst, const char* src, int size);
bool String_Vprintf(char* dst, int size, const char* format, va_list args);
bool String_Printf(char* dst, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void String_MustPrintf(char* dst, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// A new char array (delete[] by the caller) holding s; *size gets strlen + 1.
char* String_CreateDuplicate(const char* s, int* size);

bool String_ContainsAnyCharInSet(const char* s, const char* set);
void String_StripCharsInSet(char* s, const char* set);
bool String_GetUriScheme(char* out, int size, const char* s);

}  // namespace brisvel
