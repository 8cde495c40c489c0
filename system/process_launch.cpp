#include "system/process_launch.h"

#include <optional>

#include "base/language.h"
#include "host/code_page.h"
#include "host/file_names.h"
#include "host/host.h"
#include "system/file_error.h"

namespace kolvo {

namespace {

bool IsBlank(char c) { return static_cast<uint8_t>(c) <= 32; }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsWordSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeading(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  return text.substr(start);
}

std::string_view TrimTrailing(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return text.substr(0, end);
}

// Leading blanks go; then trailing blanks and one trailing separator at a
// time, for as long as a separator ends the text.
std::string_view NormalisePath(std::string_view path) {
  path = TrimLeading(path);
  for (;;) {
    path = TrimTrailing(path);
    if (path.empty() || !IsSeparator(path.back())) return path;
    path.remove_suffix(1);
  }
}

// A path of the program, in the form the host takes: UTF-8 with "/", the
// drive through the drive table; empty for a drive the table does not have.
std::string HostPath(std::string_view path) {
  return HostPathOfCodePage(path, Language.code_page).value_or(std::string());
}

size_t LastSeparator(std::string_view text) {
  for (size_t k = text.size(); k > 0; --k) {
    if (IsSeparator(text[k - 1])) return k - 1;
  }
  return std::string_view::npos;
}

size_t FirstSeparator(std::string_view text) {
  for (size_t k = 0; k < text.size(); ++k) {
    if (IsSeparator(text[k])) return k;
  }
  return std::string_view::npos;
}

// "cd" in either case followed by a tab, a space, "." or a separator.
bool IsDirectoryChange(std::string_view text) {
  if (text.size() <= 2) return false;
  const char c = text[2];
  return (text[0] == 'c' || text[0] == 'C') && (text[1] == 'd' || text[1] == 'D') &&
         (c == '\t' || c == ' ' || c == '.' || IsSeparator(c));
}

int32_t Failed() {
  SetFileError();
  return 1;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && IsWordSpace(text[i])) ++i;
  if (i >= n) return words;

  // The program: quotes group, backslashes are path separators.
  {
    std::string word;
    bool quoted = false;
    while (i < n) {
      const char c = text[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && IsWordSpace(c)) {
        break;
      } else {
        word += c == '\\' ? '/' : c;
      }
      ++i;
    }
    words.push_back(std::move(word));
  }

  for (;;) {
    while (i < n && IsWordSpace(text[i])) ++i;
    if (i >= n) break;
    std::string word;
    bool quoted = false;
    while (i < n) {
      const char c = text[i];
      if (!quoted && IsWordSpace(c)) break;
      if (c == '\\') {
        size_t end = i;
        while (end < n && text[end] == '\\') ++end;
        const size_t count = end - i;
        if (end < n && text[end] == '"') {
          word.append(count / 2, '\\');
          if (count % 2 != 0) {
            word += '"';
            ++end;
          }
        } else {
          word.append(count, '\\');
        }
        i = end;
        continue;
      }
      if (c == '"') {
        if (quoted && i + 1 < n && text[i + 1] == '"') {
          word += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      word += c;
      ++i;
    }
    words.push_back(std::move(word));
  }
  return words;
}

int32_t RunCommand(std::string_view command, bool wait) {
  command = TrimLeading(command);
  if (command.empty()) return 0;
  Host& host = CurrentHost();
  const std::string utf8 = CodePageToUtf8(command, Language.code_page);

  if (const std::optional<uint32_t> code = host.StartProcess(SplitCommandLine(utf8), wait)) {
    return static_cast<int32_t>(*code);
  }
  // A drive change: this platform has no drives.
  if (command.size() == 2 && command[1] == ':') return Failed();
  if (IsDirectoryChange(command)) {
    const std::string_view target = TrimTrailing(TrimLeading(command.substr(2)));
    return host.SetCurrentDirectory(HostPath(target)) ? 0 : Failed();
  }
  // The shell's built-in commands and syntax.
  const std::optional<uint32_t> code = host.StartProcess({"/bin/sh", "-c", utf8}, wait);
  if (!code.has_value()) return Failed();
  return static_cast<int32_t>(*code);
}

bool CreateDirectoryOne(std::string_view path) {
  const std::string host_path = HostPath(NormalisePath(path));
  Host& host = CurrentHost();
  if (host.CreateDirectory(host_path)) return true;
  return host.IsDirectory(host_path);
}

bool CreateDirectoryPath(std::string_view path) {
  if (CreateDirectoryOne(path)) return true;
  const std::string_view full = NormalisePath(path);

  // Upwards to the deepest part that exists or can be made.
  std::string_view prefix = full;
  for (;;) {
    const size_t cut = LastSeparator(prefix);
    if (cut == std::string_view::npos) break;
    prefix = prefix.substr(0, cut);
    if (CreateDirectoryOne(prefix)) break;
  }

  // Downwards again, one part at a time; the last part is made below.
  while (prefix.size() < full.size()) {
    const std::string_view rest = full.substr(prefix.size() + 1);
    const size_t next = FirstSeparator(rest);
    if (next == std::string_view::npos) break;
    prefix = full.substr(0, prefix.size() + 1 + next);
    if (!CreateDirectoryOne(prefix)) return false;
  }
  return CreateDirectoryOne(full);
}

}  // namespace kolvo
