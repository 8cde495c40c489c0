#include "base/language.h"

namespace kolvo {

namespace {

// The five message sets. Texts are 8-bit in the code page of the entries that
// use them (Czech, Polish and Slovak: 1250); English and German are plain ASCII.
// Literals are split after each escape so that no following letter is read as
// a further hex digit.

// English
constexpr std::string_view kEnglishCancel = "Cancel";
constexpr std::string_view kEnglishAllFiles = "All files";
constexpr std::string_view kEnglishMemoryCaption = "Insufficient Memory";
constexpr std::string_view kEnglishMemoryMessage =
    "Sorry, this program will be terminated due to the insufficient memory!";

// Czech
constexpr std::string_view kCzechCancel = "Storno";
// "Všechny soubory"
constexpr std::string_view kCzechAllFiles = "V\x9a" "echny soubory";
// "Nedostatek paměti"
constexpr std::string_view kCzechMemoryCaption = "Nedostatek pam\xec" "ti";
// "Lituji, program bude ukončen z důvodu nedostatku paměti!"
constexpr std::string_view kCzechMemoryMessage =
    "Lituji, program bude ukon\xe8" "en z d\xf9" "vodu nedostatku pam\xec" "ti!";

// German
constexpr std::string_view kGermanCancel = "Abbrechen";
constexpr std::string_view kGermanAllFiles = "Alle Dateien";
constexpr std::string_view kGermanMemoryCaption = "Speicherplatzmangel";
constexpr std::string_view kGermanMemoryMessage =
    "Ich bedauere, das Programm wird wegen Speicherplatzmangel beendet!";

// Polish
constexpr std::string_view kPolishCancel = "Anuluj";
constexpr std::string_view kPolishAllFiles = "Wszystkie pliki";
// "Brak pamięci"
constexpr std::string_view kPolishMemoryCaption = "Brak pami\xea" "ci";
// "Żałuję, program będzie zakończeny z powodu braku pamięci!"
constexpr std::string_view kPolishMemoryMessage =
    "\xaf" "a\xb3" "uj\xea" ", program b\xea" "dzie zako\xf1" "czeny z powodu braku pami\xea" "ci!";

// Slovak
constexpr std::string_view kSlovakCancel = "Storno";
// "Všetky súbory"
constexpr std::string_view kSlovakAllFiles = "V\x9a" "etky s\xfa" "bory";
// "Nedostatok pamäti"
constexpr std::string_view kSlovakMemoryCaption = "Nedostatok pam\xe4" "ti";
// "Ľutujem, program bude ukončený z dôvodu nedostatku pamäti!"
constexpr std::string_view kSlovakMemoryMessage =
    "\xbc" "utujem, program bude ukon\xe8" "en\xfd" " z d\xf4" "vodu nedostatku pam\xe4" "ti!";

#define KOLVO_ENGLISH_TEXTS \
  kEnglishCancel, kEnglishAllFiles, kEnglishMemoryCaption, kEnglishMemoryMessage
#define KOLVO_CZECH_TEXTS kCzechCancel, kCzechAllFiles, kCzechMemoryCaption, kCzechMemoryMessage
#define KOLVO_GERMAN_TEXTS \
  kGermanCancel, kGermanAllFiles, kGermanMemoryCaption, kGermanMemoryMessage
#define KOLVO_POLISH_TEXTS \
  kPolishCancel, kPolishAllFiles, kPolishMemoryCaption, kPolishMemoryMessage
#define KOLVO_SLOVAK_TEXTS \
  kSlovakCancel, kSlovakAllFiles, kSlovakMemoryCaption, kSlovakMemoryMessage

constexpr int kCzechIndex = 1;
constexpr int kPolishIndex = 14;
constexpr int kSlovakIndex = 19;

}  // namespace

LanguageEntry LanguageTable[kLanguageCount] = {
    {0x02, 1251, 204, nullptr, KOLVO_ENGLISH_TEXTS},  // 0 Bulgarian
    {0x05, 1250, 238, nullptr, KOLVO_CZECH_TEXTS},    // 1 Czech
    {0x06, 1252, 0, nullptr, KOLVO_ENGLISH_TEXTS},    // 2 Danish
    {0x07, 1252, 0, nullptr, KOLVO_GERMAN_TEXTS},     // 3 German
    {0x08, 1253, 161, nullptr, KOLVO_ENGLISH_TEXTS},  // 4 Greek
    {0x09, 1252, 0, nullptr, KOLVO_ENGLISH_TEXTS},    // 5 English
    {0x0A, 1252, 0, nullptr, KOLVO_ENGLISH_TEXTS},    // 6 Spanish
    {0x0B, 1257, 186, nullptr, KOLVO_ENGLISH_TEXTS},  // 7 Finnish
    {0x0C, 1252, 0, nullptr, KOLVO_ENGLISH_TEXTS},    // 8 French
    {0x0E, 1250, 238, nullptr, KOLVO_ENGLISH_TEXTS},  // 9 Hungarian
    {0x0F, 1257, 186, nullptr, KOLVO_ENGLISH_TEXTS},  // 10 Icelandic
    {0x10, 1252, 0, nullptr, KOLVO_ENGLISH_TEXTS},    // 11 Italian
    {0x13, 1252, 0, nullptr, KOLVO_ENGLISH_TEXTS},    // 12 Dutch
    {0x14, 1257, 186, nullptr, KOLVO_ENGLISH_TEXTS},  // 13 Norwegian
    {0x15, 1250, 238, nullptr, KOLVO_POLISH_TEXTS},   // 14 Polish
    {0x16, 1252, 0, nullptr, KOLVO_ENGLISH_TEXTS},    // 15 Portuguese
    {0x18, 1251, 204, nullptr, KOLVO_ENGLISH_TEXTS},  // 16 Romanian
    {0x19, 1251, 204, nullptr, KOLVO_ENGLISH_TEXTS},  // 17 Russian
    {0x1A, 1250, 238, nullptr, KOLVO_ENGLISH_TEXTS},  // 18 Croatian
    {0x1B, 1250, 238, nullptr, KOLVO_SLOVAK_TEXTS},   // 19 Slovak
    {0x1C, 1253, 161, nullptr, KOLVO_ENGLISH_TEXTS},  // 20 Albanian
    {0x1D, 1257, 186, nullptr, KOLVO_ENGLISH_TEXTS},  // 21 Swedish
    {0x1F, 1254, 162, nullptr, KOLVO_ENGLISH_TEXTS},  // 22 Turkish
};

#undef KOLVO_ENGLISH_TEXTS
#undef KOLVO_CZECH_TEXTS
#undef KOLVO_GERMAN_TEXTS
#undef KOLVO_POLISH_TEXTS
#undef KOLVO_SLOVAK_TEXTS

LanguageState Language;

int FindLanguageIndex(uint32_t language_id) {
  for (int i = 0; i < kLanguageCount; ++i) {
    if (LanguageTable[i].language_id == language_id) return i;
  }
  return -1;
}

void SelectLanguage(int index) {
  if (index < 0 || index >= kLanguageCount) index = kEnglishIndex;
  const LanguageEntry& entry = LanguageTable[index];
  Language.current_index = index;
  Language.language_id = entry.language_id;
  Language.code_page = entry.code_page;
  Language.charset = entry.charset;
  switch (index) {
    case kCzechIndex:
      Language.fallback_index = kSlovakIndex;
      break;
    case kPolishIndex:
    case kSlovakIndex:
      Language.fallback_index = kCzechIndex;
      break;
    default:
      Language.fallback_index = kEnglishIndex;
      break;
  }
  Language.decimal_separator = index == kEnglishIndex ? '.' : ',';
}

}  // namespace kolvo
