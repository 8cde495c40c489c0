#pragma once
// What the POSIX locale environment says about the user's language, in the
// Windows terms the system asks for: a LANGID and an ANSI code page.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolvo {

// The language part ("cs" of "cs_CZ.UTF-8@euro") of the first non-empty of
// LC_ALL, LC_MESSAGES and LANG, lower-cased; empty for C, POSIX or none.
// Arguments may be null (unset).
std::string LocaleLanguageCode(const char* lc_all, const char* lc_messages, const char* lang);

// The same, read from the process environment.
std::string LocaleLanguageCodeFromEnvironment();

// Windows primary language id of an ISO 639 code; absent when unknown.
std::optional<uint32_t> PrimaryLanguageId(std::string_view code);

// The ISO 639 code of a Windows primary language id; empty when unknown.
std::string LanguageCodeOfPrimaryId(uint32_t primary_id);

// Windows LANGID (default sublanguage) for the code; English (US) for an
// empty or unknown code.
uint32_t LangIdForLanguageCode(std::string_view code);

// The ANSI code page the system would run with for that language.
uint32_t AnsiCodePageForLanguageCode(std::string_view code);

// A language number as written in the configuration: decimal or 0x hex,
// fitting 32 bits, nothing else around it. Absent for null or unparsable text.
std::optional<uint32_t> ParseLanguageNumber(const char* text);

}  // namespace kolvo
