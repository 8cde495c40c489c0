#pragma once
// File aliases: a display name per language for a file, kept in the
// settings file "ALIASES.INI" of the file's own directory, in the section
// "LANGID n" of the language (n its Windows language id in decimal), under
// the file's name without its directory.
#include "values/text_value.h"

namespace kolvo {

// The alias of the file: the first value found in the sections of the
// current language, the language start-up chose, English (table entry 5)
// and then every other language in table order; without one, the file's
// name up to its first ".".
TextValue FileAlias(const TextValue& file_name);

// Stores the alias in the current language's section (an empty text removes
// it); false when the settings file cannot be written.
bool StoreFileAlias(const TextValue& file_name, const TextValue& alias);

// The alias file's Windows name and the key for a file name.
struct AliasLocation {
  TextValue alias_file;
  TextValue key;
};
AliasLocation AliasLocationOf(const TextValue& file_name);

// The element routines: the read file's alias (text 751) and storing the
// write file's (command 751).
void ReadFileAliasRoutine(TextValue& result);
void WriteFileAliasRoutine();

}  // namespace kolvo
