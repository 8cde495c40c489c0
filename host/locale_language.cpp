/*
 * Turns the POSIX locale settings into Windows language numbers, and parses such numbers from
 * text. LocaleLanguageCode yields a lower-case code, which is then the key into two constant
 * tables, one for primary language ids and one for ANSI code pages. The lookups compare exactly,
 * so a code in upper case finds nothing. No state changes between calls, so they can come in any
 * order.
 */
#include "host/locale_language.h"

#include <cstdlib>

#include "host/host.h"

namespace kolvo {

namespace {

struct LanguageCode {
  std::string_view code;
  uint32_t primary_id;
};

// Windows primary language ids. Serbian and Bosnian share Croatian's id, as
// they do on the platform; Norwegian covers its written forms.
constexpr LanguageCode kLanguageCodes[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
    {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C},
    {"he", 0x0D}, {"hu", 0x0E}, {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
    {"nl", 0x13}, {"no", 0x14}, {"nb", 0x14}, {"nn", 0x14}, {"pl", 0x15}, {"pt", 0x16},
    {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sr", 0x1A}, {"bs", 0x1A}, {"sk", 0x1B},
    {"sq", 0x1C}, {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F}, {"uk", 0x22}, {"be", 0x23},
    {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26}, {"lt", 0x27}, {"mk", 0x2F},
};

// A group with fewer than eight codes leaves empty views at the end of the array. An empty code
// would match the first of those, which is why AnsiCodePageForLanguageCode returns before it
// searches.
struct CodePageGroup {
  uint32_t code_page;
  std::string_view codes[8];
};

constexpr CodePageGroup kCodePageGroups[] = {
    {1250, {"cs", "pl", "sk", "hu", "hr", "sl", "ro", "sq"}},
    {1251, {"ru", "uk", "bg", "be", "sr", "mk"}},
    {1253, {"el"}},
    {1254, {"tr"}},
    {1255, {"he"}},
    {1256, {"ar"}},
    {1257, {"et", "lv", "lt"}},
};

// Goes above the ten bits of the primary id: Czech, 0x05, becomes 1 << 10 | 0x05 = 0x0405.
constexpr uint32_t kSublangDefault = 1;

}  // namespace

std::string LocaleLanguageCode(const char* lc_all, const char* lc_messages, const char* lang) {
  const char* chosen = nullptr;
  for (const char* value : {lc_all, lc_messages, lang}) {
    if (value != nullptr && value[0] != '\0') {
      chosen = value;
      break;
    }
  }
  if (chosen == nullptr) return {};
  std::string_view locale(chosen);
  if (locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return {};
  // Without a separator this is npos, and substr then takes the whole string, so "cs" passes
  // unchanged.
  const size_t end = locale.find_first_of("_.@");
  std::string code(locale.substr(0, end));
  for (char& c : code) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return code;
}

std::string LocaleLanguageCodeFromEnvironment() {
  return LocaleLanguageCode(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                            std::getenv("LANG"));
}

std::optional<uint32_t> PrimaryLanguageId(std::string_view code) {
  for (const LanguageCode& entry : kLanguageCodes) {
    if (entry.code == code) return entry.primary_id;
  }
  return std::nullopt;
}

// The first match wins, so table order decides between codes that share an id: 0x14 gives "no",
// never "nb" or "nn", and 0x1A gives "hr".
std::string LanguageCodeOfPrimaryId(uint32_t primary_id) {
  for (const LanguageCode& entry : kLanguageCodes) {
    if (entry.primary_id == primary_id) return std::string(entry.code);
  }
  return {};
}

uint32_t LangIdForLanguageCode(std::string_view code) {
  const std::optional<uint32_t> primary = PrimaryLanguageId(code);
  if (!primary) return kLangIdEnglish;
  return (kSublangDefault << 10) | *primary;
}

uint32_t AnsiCodePageForLanguageCode(std::string_view code) {
  if (code.empty()) return 1252;
  for (const CodePageGroup& group : kCodePageGroups) {
    for (std::string_view member : group.codes) {
      if (member == code) return group.code_page;
    }
  }
  return 1252;
}

std::optional<uint32_t> ParseLanguageNumber(const char* text) {
  if (text == nullptr) return std::nullopt;
  std::string_view digits(text);
  int base = 10;
  // A bare "0x" is too short for this test, stays decimal and is refused at the x.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    // Tested after each digit, so value is at most 32 bits wide before the next multiplication and
    // the 64-bit sum cannot overflow.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace kolvo
