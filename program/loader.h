#pragma once
// The program loader: turns the container's data sections into the bottom
// of the variable stacks (one entry per record, so a global lives at the
// position of its record), chooses every text's language, supplies the
// defaults of empty sections, and runs the compiler's definition passes.
// Icons, pictures, sprite pictures, sounds and music stay in the container
// as static bodies.
//
// Records are walked by their layouts inside their section only: a record
// that would run past the section's end, or a count that promises more
// records than the section can hold, ends that section's walk there; what
// was loaded before it stays.
#include <cstdint>

#include "base/container.h"
#include "base/language.h"
#include "values/text_value.h"

namespace kolvo {

struct LoaderState {
  ContainerView container;
  // TEXT: the texts per language block (as far as the section can hold
  // them) and the section's end, which no cursor passes.
  int32_t text_count = 0;
  const uint8_t* text_end = nullptr;
  // The current entry of every language's block; null when the container
  // has no (more) block for it.
  const uint8_t* cursors[kLanguageCount] = {};
  // Numbers the texts made from TEXT; each carries its number in its
  // body's cache word, which is how the language switch finds its copies.
  int32_t text_serial = 0;
  // The TextStack length before and after the GLOBAL list pass: the entries
  // between them are the elements of global text lists.
  int32_t global_list_texts_begin = 0;
  int32_t global_list_texts_end = 0;
  // The language start-up chose; the language switch falls back to it.
  int startup_language_index = kEnglishIndex;
};

extern LoaderState Loader;

// Fills the stacks from a checked container, then runs the definition
// passes. The stacks are expected empty (as before loading).
void LoadProgram(const ContainerView& container);

// The next text of TEXT in the current language (falling back to the
// fallback language, English, then any language that has it), numbered by
// the serial; advances every cursor past its entry.
TextValue LoadText();

// Points every cursor at the first text of its language's block and sets
// the serial to 0, as before the first LoadText.
void ResetTextCursors();

}  // namespace kolvo
