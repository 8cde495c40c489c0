#pragma once
// Switching the program's language while it runs: the language state is
// set as at start-up and every text that still holds a text of the TEXT
// section is loaded again in the new language. Variables the program has
// assigned since keep their own texts, and so do the elements of global
// text lists.
#include <cstdint>

namespace kolvo {

// Switches to the language with this Windows primary language id; an id
// that no table entry has selects the language start-up chose. Nothing
// happens when it is the current language id already.
void SwitchLanguage(int32_t language_id);

// The element's two forms: the command (one number operand, the language
// id) and the number (the current language id).
void LanguageCommandRoutine();
double LanguageNumberRoutine();

}  // namespace kolvo
