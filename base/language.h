#pragma once
// The runtime's language table and the language state that start-up sets:
// which language texts are taken in, its code page, the fallback language and
// the decimal separator of number formatting.
#include <cstdint>
#include <string_view>

namespace kolvo {

constexpr int kLanguageCount = 23;
constexpr int kEnglishIndex = 5;

struct LanguageEntry {
  uint32_t language_id;  // Windows primary language id
  uint32_t code_page;
  uint32_t charset;      // Windows font character set
  const uint8_t* texts;  // first text of this language's TEXT block; set by the loader
  // Message texts, 8-bit in the entry's code page.
  std::string_view cancel_text;
  std::string_view all_files_text;
  std::string_view memory_caption;
  std::string_view memory_message;
};

extern LanguageEntry LanguageTable[kLanguageCount];

struct LanguageState {
  int current_index = kEnglishIndex;
  uint32_t language_id = 9;
  uint32_t code_page = 1252;
  uint32_t charset = 1;
  int fallback_index = kEnglishIndex;
  // The index start-up chose, kept when the program switches languages.
  int startup_index = kEnglishIndex;
  char decimal_separator = '.';
};

extern LanguageState Language;

// Index of the first entry with this language id, or -1.
int FindLanguageIndex(uint32_t language_id);

// Makes `index` the current language and derives the rest of the state.
void SelectLanguage(int index);

}  // namespace kolvo
