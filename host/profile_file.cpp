/*
 * Looks up and edits settings in a file's bytes held in memory. SplitLines records the lines as
 * offsets, Parse classifies the content of one line, and FindSection gives a section's range of
 * lines; reading and editing both build on these three. An edit copies the bytes around a single
 * changed line, which is why lines keep offsets and not text. The parsed names and values are
 * views into the caller's bytes, which must outlive them.
 */
#include "host/profile_file.h"

#include <vector>

#include "host/code_page.h"
#include "host/file_names.h"

namespace kolvo {

namespace {

// For "a=1" with CR LF at the start of the file: start 0, end 3, next 5. Only a last line without
// a line end has next equal to end.
struct Line {
  size_t start = 0;  // the content: [start, end)
  size_t end = 0;
  size_t next = 0;   // where the next line starts (past the line end)
};

std::vector<Line> SplitLines(std::string_view file) {
  std::vector<Line> lines;
  size_t i = 0;
  while (i < file.size()) {
    size_t j = i;
    while (j < file.size() && file[j] != '\r' && file[j] != '\n') ++j;
    size_t next = j;
    if (next < file.size()) {
      // CR LF is passed over as one line end of two bytes; a lone CR or LF takes one.
      next += file[next] == '\r' && next + 1 < file.size() && file[next + 1] == '\n' ? 2 : 1;
    }
    lines.push_back({i, j, next});
    i = next;
  }
  return lines;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

enum class Kind { kBlank, kComment, kSection, kEntry };

struct Parsed {
  Kind kind = Kind::kBlank;
  std::string_view name;   // the section's or the key's
  std::string_view value;
};

Parsed Parse(std::string_view content) {
  const std::string_view text = Trim(content);
  if (text.empty()) return {};
  if (text[0] == ';') return {Kind::kComment, {}, {}};
  if (text[0] == '[') {
    const size_t close = text.find(']');
    // Without a closing bracket the rest of the line is the name; text after the bracket is
    // ignored, so "[a] x" names "a".
    const std::string_view inner =
        close == std::string_view::npos ? text.substr(1) : text.substr(1, close - 1);
    return {Kind::kSection, Trim(inner), {}};
  }
  // The first equals sign splits the line: "k=a=b" has the value "a=b". A line without one is a
  // key with an empty value.
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {Kind::kEntry, text, {}};
  return {Kind::kEntry, Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))};
}

bool SameName(std::string_view a, std::string_view b, uint32_t code_page) {
  // Identical bytes match without any conversion.
  if (a == b) return true;
  return NamesEqualIgnoringCase(CodePageToUtf8(a, code_page), CodePageToUtf8(b, code_page));
}

std::string_view Unquoted(std::string_view value) {
  // The size check keeps a lone quote from counting as both ends of a pair.
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\'')) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::string_view Content(std::string_view file, const Line& line) {
  return file.substr(line.start, line.end - line.start);
}

// The first section of the name: its header's line and the line after its
// last line; absent when there is none.
std::optional<std::pair<size_t, size_t>> FindSection(std::string_view file,
                                                     const std::vector<Line>& lines,
                                                     std::string_view section, uint32_t code_page) {
  for (size_t k = 0; k < lines.size(); ++k) {
    const Parsed parsed = Parse(Content(file, lines[k]));
    if (parsed.kind != Kind::kSection || !SameName(parsed.name, section, code_page)) continue;
    // The end is exclusive and stops at the next header of any name, so a header with no lines
    // after it gives (k, k + 1).
    size_t end = k + 1;
    while (end < lines.size() && Parse(Content(file, lines[end])).kind != Kind::kSection) ++end;
    return std::make_pair(k, end);
  }
  return std::nullopt;
}

std::string EntryLine(std::string_view key, std::string_view value) {
  std::string line(key);
  line += '=';
  line += value;
  return line;
}

}  // namespace

std::optional<std::string> ProfileValue(std::string_view file, std::string_view section,
                                        std::string_view key, uint32_t code_page) {
  const std::vector<Line> lines = SplitLines(file);
  const auto found = FindSection(file, lines, section, code_page);
  if (!found) return std::nullopt;
  for (size_t k = found->first + 1; k < found->second; ++k) {
    const Parsed parsed = Parse(Content(file, lines[k]));
    if (parsed.kind == Kind::kEntry && SameName(parsed.name, key, code_page)) {
      return std::string(Unquoted(parsed.value));
    }
  }
  return std::nullopt;
}

std::string WithProfileValue(std::string_view file, std::string_view section,
                             std::string_view key, std::optional<std::string_view> value,
                             uint32_t code_page) {
  const std::vector<Line> lines = SplitLines(file);
  const auto found = FindSection(file, lines, section, code_page);
  std::string out;
  if (!found) {
    out = file;
    // Removing a key from a section that does not exist leaves the file as it was.
    if (!value) return out;
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += "\r\n";
    out += "[";
    out += section;
    out += "]\r\n";
    out += EntryLine(key, *value);
    out += "\r\n";
    return out;
  }
  const auto [header, end] = *found;
  for (size_t k = header + 1; k < end; ++k) {
    const Parsed parsed = Parse(Content(file, lines[k]));
    if (parsed.kind != Kind::kEntry || !SameName(parsed.name, key, code_page)) continue;
    // Only the first match changes. A replacement resumes at the old line's end and so keeps its
    // line end; a removal resumes at the next line. A later duplicate stays and is what a read
    // finds after the removal.
    out = file.substr(0, lines[k].start);
    if (value) {
      out += EntryLine(key, *value);
      out += file.substr(lines[k].end);
    } else {
      out += file.substr(lines[k].next);
    }
    return out;
  }
  if (!value) return std::string(file);
  // After the section's last line that is not blank.
  size_t last = header;
  // Comments count as content here, so a new key follows them but goes before the blank lines that
  // separate sections. In an empty section it comes straight after the header.
  for (size_t k = header + 1; k < end; ++k) {
    if (Parse(Content(file, lines[k])).kind != Kind::kBlank) last = k;
  }
  const Line& after = lines[last];
  out = file.substr(0, after.next);
  if (after.next == after.end) out += "\r\n";  // the file ended without a line end
  out += EntryLine(key, *value);
  out += "\r\n";
  out += file.substr(after.next);
  return out;
}

}  // namespace kolvo
