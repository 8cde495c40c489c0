#pragma once
// The current language's view of 8-bit texts, through ICU: case mapping and
// collation in the language's locale, and conversion between its code page
// (kolvo::Language.code_page) and UTF-16 / UTF-8 where texts leave the system.
// Converters, collators and case tables are made once per code page or
// language and kept for the rest of the run.
#include <cstdint>

namespace kolvo::text_locale {

// ICU locale name for a Windows primary language id ("en" for unknown ids).
const char* LocaleName(uint32_t language_id);

// Case mapping of n bytes in place, one character at a time. A character
// whose mapping is not a single character of the code page stays as it is,
// so the length never changes.
void ToUpper(uint8_t* p, int32_t n);
void ToLower(uint8_t* p, int32_t n);

// Collation order of two byte strings: negative, 0 or positive.
int Compare(const uint8_t* a, int32_t a_length, const uint8_t* b, int32_t b_length);

// UTF-16 into the code page; characters it cannot hold are dropped. Writes at
// most `capacity` bytes and returns the number written.
int32_t FromWide(const char16_t* w, int32_t n, uint8_t* out, int32_t capacity);

// The code page into UTF-16; writes at most `capacity` units and returns the
// number written. A byte without a character becomes U+FFFD, or the C1
// control of the same number where the code page's table maps it so.
int32_t ToWide(const uint8_t* p, int32_t n, char16_t* out, int32_t capacity);

// UTF-8 (file names, the environment) into the code page, as FromWide.
int32_t FromUtf8(const char* s, int32_t n, uint8_t* out, int32_t capacity);

// The code page into UTF-8; writes at most `capacity` bytes (never a partial
// character) and returns the number written.
int32_t ToUtf8(const uint8_t* p, int32_t n, char* out, int32_t capacity);

}  // namespace kolvo::text_locale
