/*
 * Keeps a display name for a file in an ALIASES.INI in the file's own directory, with one section
 * per language. AliasLocationOf splits the file name into that file's path and the key. Reading
 * tries several languages and falls back to the name itself, while storing changes only the
 * current language's section. The two element routines work on the shared Files.read_name and
 * Files.write_name and report failure through SetFileError.
 */
#include "system/file_aliases.h"

#include <optional>
#include <string>

#include "base/code.h"
#include "base/language.h"
#include "host/file_system.h"
#include "host/profile_file.h"
#include "system/file_error.h"
#include "system/file_manager.h"

namespace kolvo {

namespace {

std::string_view View(const TextValue& text) {
  return std::string_view(text.CStr(), static_cast<size_t>(text.Length()));
}

std::string SectionOf(int index) {
  return "LANGID " + std::to_string(LanguageTable[index].language_id);
}

}  // namespace

AliasLocation AliasLocationOf(const TextValue& file_name) {
  // "C:\docs\a.txt" is cut after its last slash into "C:\docs\" and "a.txt"; the colon counts only
  // when there is no slash, as in "C:a.txt".
  const int32_t slash = std::max(file_name.FindLastCharacter('\\'), file_name.FindLastCharacter('/'));
  const int32_t cut = slash >= 0 ? slash + 1 : file_name.FindLastCharacter(':') + 1;
  AliasLocation location;
  // The relative and the absolute name reach the same file here, so the
  // directory part is kept as the program wrote it.
  location.alias_file = file_name.Left(cut);
  location.alias_file.AppendString("ALIASES.INI");
  location.key = file_name.Right(file_name.Length() - cut);
  return location;
}

TextValue FileAlias(const TextValue& file_name) {
  const AliasLocation location = AliasLocationOf(file_name);
  // The fallback ends at the first dot, so "a.b.txt" gives "a". It is also the result, with no
  // error set, when the alias file is absent or cannot be read.
  const int32_t dot = location.key.FindCharacter('.');
  const TextValue fallback = dot >= 0 ? location.key.Left(dot) : location.key;

  std::string bytes;
  const std::string path = HostFileName(location.alias_file);
  if (path.empty() || !ReadWholeFile(path, bytes)) return fallback;

  // Room for the three preferred languages and then every language once; `tried` skips the
  // repeats.
  int order[kLanguageCount + 3];
  int count = 0;
  order[count++] = Language.current_index;
  order[count++] = Language.startup_index;
  order[count++] = kEnglishIndex;
  for (int k = 0; k < kLanguageCount; ++k) order[count++] = k;
  bool tried[kLanguageCount] = {};
  for (int k = 0; k < count; ++k) {
    const int index = order[k];
    // The range tests must come first, as they keep a bad index from reaching `tried`.
    if (index < 0 || index >= kLanguageCount || tried[index]) continue;
    tried[index] = true;
    const std::optional<std::string> value =
        ProfileValue(bytes, SectionOf(index), View(location.key), Language.code_page);
    // An empty value is no alias: the platform's lookup cannot tell it from a missing one.
    if (value && !value->empty()) {
      return TextValue::FromBytes(value->data(), static_cast<int32_t>(value->size()));
    }
  }
  return fallback;
}

bool StoreFileAlias(const TextValue& file_name, const TextValue& alias) {
  const AliasLocation location = AliasLocationOf(file_name);
  // A name that ends in a separator leaves no key to store under.
  if (location.key.IsEmpty()) return false;
  const std::string path = HostFileName(location.alias_file);
  if (path.empty()) return false;
  std::string bytes;
  const bool existed = PathExists(path);
  // Going on with empty bytes would replace the existing file with this one entry and lose the
  // rest.
  if (existed && !ReadWholeFile(path, bytes)) return false;
  // The view points into `alias`, which has to live until the new contents are built.
  const std::optional<std::string_view> value =
      alias.IsEmpty() ? std::nullopt : std::optional<std::string_view>(View(alias));
  const std::string changed = WithProfileValue(bytes, SectionOf(Language.current_index),
                                               View(location.key), value, Language.code_page);
  // Unchanged contents are not written, and clearing an alias where no file exists does not create
  // one.
  if (changed == bytes && (existed || !value)) return true;
  return ReplaceFileContents(path, changed);
}

void ReadFileAliasRoutine(TextValue& result) {
  if (Files.read_name.IsEmpty()) {
    SetFileError();
    result = TextValue();
    return;
  }
  result = FileAlias(Files.read_name);
}

void WriteFileAliasRoutine() {
  TextValue alias;
  // Evaluated before the name is tested, so the operand is consumed even when the routine fails.
  EvaluateText(alias);
  if (Files.write_name.IsEmpty() || !StoreFileAlias(Files.write_name, alias)) SetFileError();
}

}  // namespace kolvo
