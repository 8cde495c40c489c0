#include "program/language_switch.h"

#include "base/code.h"
#include "base/language.h"
#include "program/loader.h"
#include "program/loader_bindings.h"
#include "base/number_conversion.h"
#include "values/program_stacks.h"

namespace kolvo {
namespace {

constexpr int16_t kLanguageCode = 397;

bool InGlobalTextLists(int32_t i) {
  return i >= Loader.global_list_texts_begin && i < Loader.global_list_texts_end;
}

bool CarriesSerial(int32_t i, int32_t serial) {
  return Stacks.texts.Get(i).body()->cache == serial;
}

// Puts `text` (serial `serial`) wherever a copy of that TEXT entry still
// stands: the copies above the TEXT entries (text constants, locals), from
// the top down, and the TEXT entry itself.
void ReplaceCopies(const TextValue& text, int32_t serial) {
  const int32_t first = Loader.text_count;
  for (int32_t i = Stacks.texts.length() - 1; i >= first; --i) {
    if (InGlobalTextLists(i)) continue;
    if (CarriesSerial(i, serial)) Stacks.texts.Set(i, text);
  }
  if (CarriesSerial(serial, serial)) Stacks.texts.Set(serial, text);
}

}  // namespace

void SwitchLanguage(int32_t language_id) {
  if (language_id >= 0 && static_cast<uint32_t>(language_id) == Language.language_id) return;
  int index = language_id >= 0 ? FindLanguageIndex(static_cast<uint32_t>(language_id)) : -1;
  if (index < 0) index = Loader.startup_language_index;
  SelectLanguage(index);
  // The keyboard layout of the language and the window's caption and status
  // texts are the display's and the host's part; this host has no layouts.
  ResetTextCursors();
  for (int32_t c = 0; c < Loader.text_count; ++c) {
    const TextValue text = LoadText();
    ReplaceCopies(text, c);
  }
}

void LanguageCommandRoutine() { SwitchLanguage(NumberToInt(EvaluateNumber())); }

double LanguageNumberRoutine() { return static_cast<double>(Language.language_id); }

namespace {

constexpr RoutineBinding kBindings[] = {
    {kLanguageCode, CodeType::kCommand, LanguageCommandRoutine, Routine()},
    {kLanguageCode, CodeType::kNumber, LanguageNumberRoutine, Routine()},
};

}  // namespace

std::span<const RoutineBinding> LanguageSwitchBindings() { return kBindings; }

}  // namespace kolvo
