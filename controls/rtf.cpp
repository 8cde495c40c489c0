/*
 * Converts between RTF and a list of RichRun, pieces of UTF-8 text with one format each. Reader
 * goes through the input once: Read saves and restores the state at braces, ControlWord cuts out
 * the controls and Apply carries them out. Text passes through Begin, which closes the current run
 * when the format changes, and Flush adds finished runs to the result. WriteRtf collects fonts and
 * colours into tables first and then writes only the changes of format between runs. It ends with
 * a paragraph mark that ReadRtf takes off again.
 */
#include "controls/rtf.h"

#include <algorithm>
#include <cstdio>

#include "host/code_page.h"

namespace kolvo {
namespace {

// Limit on saved states; groups nested deeper are only counted.
constexpr int kMaxDepth = 256;
constexpr size_t kMaxFonts = 1024;
constexpr size_t kMaxColours = 1024;

// Compares all but the text, to decide whether two pieces can share one run.
bool SameFormat(const RichRun& a, const RichRun& b) {
  return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
         a.strike_out == b.strike_out && a.face == b.face && a.half_points == b.half_points &&
         a.colour == b.colour;
}

// Appends a UTF-8 code point.
void AppendUtf8(std::string* out, uint32_t c) {
  // One to four bytes by size: 0x20AC takes three, E2 82 AC.
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code points of UTF-8 text; a bad byte stands for itself.
std::vector<uint32_t> CodePoints(std::string_view utf8) {
  std::vector<uint32_t> points;
  size_t k = 0;
  while (k < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[k]);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    uint32_t c = extra == 3 ? (b & 0x07u) : extra == 2 ? (b & 0x0Fu) : extra == 1 ? (b & 0x1Fu) : b;
    // A sequence cut off by the end of the text: E2 82 at the end gives the two points E2 and 82
    // instead of reading past it.
    if (extra > 0 && k + static_cast<size_t>(extra) >= utf8.size()) {
      extra = 0;
      c = b;
    }
    for (int j = 1; j <= extra; ++j) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[k + static_cast<size_t>(j)]) & 0x3Fu);
    }
    points.push_back(c);
    k += 1 + static_cast<size_t>(extra);
  }
  return points;
}

void AppendEscapedFace(std::string* out, std::string_view face) {
  for (char c : face) {
    // These would end the entry or start a control; EndFontEntry drops the same four when reading.
    if (c == '\\' || c == '{' || c == '}' || c == ';') continue;
    *out += c;
  }
}

struct Format {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  // The number given in the font table, not a position; if no entry has it, the run's face stays
  // empty.
  int32_t font = -1;
  // 0 means no size was given; WriteRtf then puts in its default.
  int32_t half_points = 0;
  int32_t colour = 0;  // index into the colour table; 0 = automatic
  int32_t skip_after_unicode = 1;
};

// Where characters go: into runs, nowhere, or into one of the two tables.
enum class Destination : uint8_t { kText, kSkip, kFontTable, kColourTable };

// Saved at '{' and restored at '}', so format and destination end with their group.
struct State {
  Format format;
  Destination destination = Destination::kText;
};

struct Font {
  int32_t number = 0;
  std::string name;
};

struct Colour {
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
};

class Reader {
 public:
  // Keeps only a view, so the RTF text must outlive the reader.
  Reader(std::string_view rtf, uint32_t code_page) : in_(rtf), code_page_(code_page) {}

  std::vector<RichRun> Read() {
    State state;
    std::vector<State> stack;
    int depth = 0;  // groups beyond the stack's limit
    size_t k = 0;
    while (k < in_.size()) {
      const char c = in_[k];
      if (c == '{') {
        ++k;
        if (stack.size() < kMaxDepth) {
          stack.push_back(state);
        } else {
          // The closing braces of these groups must use up this count first, or they would restore
          // the state of an outer group too early.
          ++depth;
        }
        continue;
      }
      if (c == '}') {
        ++k;
        if (depth > 0) {
          --depth;
        } else if (!stack.empty()) {
          // The last font may lack its ';', so it is closed before the destination changes back.
          // If it had one, the call does nothing.
          if (state.destination == Destination::kFontTable) EndFontEntry();
          state = stack.back();
          stack.pop_back();
        }
        continue;
      }
      if (c == '\\') {
        k = ControlWord(k + 1, &state);
        continue;
      }
      ++k;
      // Line breaks in the source are layout; paragraphs come from controls.
      if (c == '\r' || c == '\n') continue;
      Character(static_cast<unsigned char>(c), state);
    }
    // The last run is still open here. The result is moved out, so Read works once per reader.
    Flush();
    return std::move(runs_);
  }

 private:
  // Reads the control after a backslash; returns where reading goes on.
  size_t ControlWord(size_t k, State* state) {
    if (k >= in_.size()) return k;
    const char c = in_[k];
    if (!IsLetter(c)) {
      switch (c) {
        case '\\': case '{': case '}':
          // Goes through Character so that an escaped sign obeys destination and skip count like
          // any other.
          Character(static_cast<unsigned char>(c), *state);
          return k + 1;
        case '\'': {
          // \'hh: one byte of the code page.
          if (k + 2 < in_.size()) {
            const int high = HexValue(in_[k + 1]);
            const int low = HexValue(in_[k + 2]);
            if (high >= 0 && low >= 0) {
              if (skip_ > 0) {
                --skip_;
              } else {
                // \'e9 becomes 14 * 16 + 9 = 233.
                Character(static_cast<unsigned char>(high * 16 + low), *state);
              }
              return k + 3;
            }
          }
          return k + 1;
        }
        case '~':
          Character(0xA0, *state);
          return k + 1;
        case '*':
          // Skips the rest of the group, unless a following fonttbl or colortbl sets the
          // destination anew.
          state->destination = Destination::kSkip;
          return k + 1;
        case '\r': case '\n':
          // A backslash before a line break means the same as \par; of a CR LF pair, Read then
          // drops the LF.
          Paragraph(*state);
          return k + 1;
        default:
          return k + 1;
      }
    }
    const size_t start = k;
    while (k < in_.size() && IsLetter(in_[k]) && k - start < 32) ++k;
    const std::string_view word = in_.substr(start, k - start);
    bool has_number = false;
    bool negative = false;
    int64_t number = 0;
    if (k < in_.size() && in_[k] == '-') {
      negative = true;
      ++k;
    }
    size_t digits = 0;
    while (k < in_.size() && in_[k] >= '0' && in_[k] <= '9') {
      // Digits after the tenth are read but not counted, so the 64-bit number cannot overflow; the
      // clamp below brings it into 32 bits.
      if (digits < 10) number = number * 10 + (in_[k] - '0');
      ++digits;
      ++k;
      has_number = true;
    }
    if (negative) number = -number;
    // One space belongs to the control word; a second one is text.
    if (k < in_.size() && in_[k] == ' ') ++k;
    Apply(word, has_number, static_cast<int32_t>(std::clamp<int64_t>(number, -2147483647, 2147483647)), state);
    return k;
  }

  void Apply(std::string_view word, bool has_number, int32_t n, State* state) {
    Format& f = state->format;
    // \b and \b1 switch on, \b0 switches off.
    const bool on = !has_number || n != 0;
    // The words that choose a destination are tested first, so they work whatever the current
    // destination is.
    if (word == "fonttbl") { state->destination = Destination::kFontTable; return; }
    // A later colour table replaces the earlier one, while fonts add up.
    if (word == "colortbl") { state->destination = Destination::kColourTable; colours_.clear(); return; }
    if (word == "stylesheet" || word == "info" || word == "pict" || word == "object" ||
        word == "header" || word == "footer" || word == "footnote" || word == "listtable" ||
        word == "listoverridetable" || word == "themedata" || word == "generator") {
      state->destination = Destination::kSkip;
      return;
    }
    if (state->destination == Destination::kFontTable) {
      if (word == "f" && has_number) {
        // Closes an entry that had no ';' before the next one starts.
        EndFontEntry();
        entry_number_ = n;
        in_entry_ = true;
      }
      return;
    }
    if (state->destination == Destination::kColourTable) {
      // The parts wait in pending_ until Character sees the ';'.
      if (word == "red") pending_.red = std::clamp(n, 0, 255);
      if (word == "green") pending_.green = std::clamp(n, 0, 255);
      if (word == "blue") pending_.blue = std::clamp(n, 0, 255);
      return;
    }
    if (state->destination == Destination::kSkip) return;
    if (word == "ansicpg" && has_number && n > 0) { code_page_ = static_cast<uint32_t>(n); return; }
    if (word == "b") { f.bold = on; return; }
    if (word == "i") { f.italic = on; return; }
    if (word == "ul") { f.underline = on; return; }
    if (word == "ulnone") { f.underline = false; return; }
    if (word == "strike") { f.strike_out = on; return; }
    if (word == "f" && has_number) { f.font = n; return; }
    if (word == "fs" && has_number) { f.half_points = std::clamp(n, 0, 3276); return; }
    if (word == "cf" && has_number) { f.colour = std::max(n, 0); return; }
    if (word == "uc" && has_number) { f.skip_after_unicode = std::clamp(n, 0, 8); return; }
    if (word == "plain") {
      // \plain resets the character format, but the skip count is not part of that and must
      // survive.
      const int32_t skip = f.skip_after_unicode;
      f = Format{};
      f.skip_after_unicode = skip;
      return;
    }
    if (word == "par" || word == "line") { Paragraph(*state); return; }
    if (word == "tab") { Character('\t', *state); return; }
    if (word == "u" && has_number) {
      // Codes above 32767 are written as negative numbers: -3913 + 65536 = 61623. The mask keeps
      // 21 bits, as many as four UTF-8 bytes can hold.
      const uint32_t code = static_cast<uint32_t>(n < 0 ? n + 65536 : n) & 0x1FFFFF;
      Unicode(code, *state);
      // Set after the character itself, so that only its fallback is skipped.
      skip_ = f.skip_after_unicode;
      return;
    }
  }

  void Character(unsigned char c, const State& state) {
    if (state.destination == Destination::kFontTable) {
      // Text before the first \f of the table belongs to no name.
      if (!in_entry_) return;
      if (c == ';') {
        EndFontEntry();
      } else if (entry_name_.size() < 256) {
        entry_name_ += static_cast<char>(c);
      }
      return;
    }
    if (state.destination == Destination::kColourTable) {
      if (c == ';' && colours_.size() < kMaxColours) {
        // Each ';' makes an entry, even an empty one, so "\colortbl ;" fills entry 0 and \cf1
        // means the colour after it.
        colours_.push_back(pending_);
        pending_ = Colour{};
      }
      return;
    }
    if (state.destination == Destination::kSkip) return;
    if (skip_ > 0) {
      --skip_;
      return;
    }
    Begin(state.format);
    // Bytes are gathered and converted together, so a character of several bytes in the code page
    // is not torn apart.
    bytes_ += static_cast<char>(c);
  }

  void Unicode(uint32_t code, const State& state) {
    if (state.destination != Destination::kText) return;
    Begin(state.format);
    // Earlier bytes must be converted first, or this character would land in front of them.
    FlushBytes();
    AppendUtf8(&current_.text, code);
  }

  void Paragraph(const State& state) {
    if (state.destination != Destination::kText) return;
    Begin(state.format);
    bytes_ += "\r\n";
  }

  void EndFontEntry() {
    if (!in_entry_) return;
    if (fonts_.size() < kMaxFonts) {
      // A name keeps only what the writer can write back.
      std::string name;
      for (char c : entry_name_) {
        if (c != '\\' && c != '{' && c != '}' && c != ';') name += c;
      }
      while (!name.empty() && name.front() == ' ') name.erase(name.begin());
      while (!name.empty() && name.back() == ' ') name.pop_back();
      // The number is kept with the name, since entries need not be in order.
      fonts_.push_back(Font{entry_number_, name});
    }
    in_entry_ = false;
    entry_name_.clear();
  }

  // Starts a run of this format unless the current one has it.
  void Begin(const Format& format) {
    // Font and colour numbers are looked up right here, so the tables must come before the text
    // that uses them.
    RichRun run;
    run.bold = format.bold;
    run.italic = format.italic;
    run.underline = format.underline;
    run.strike_out = format.strike_out;
    run.half_points = format.half_points;
    for (const Font& font : fonts_) {
      // No break: if a number occurs twice, the later entry wins.
      if (font.number == format.font) run.face = font.name;
    }
    // Entry 0 of the table (usually empty) is the automatic colour.
    if (format.colour > 0 && static_cast<size_t>(format.colour) < colours_.size()) {
      const Colour& c = colours_[static_cast<size_t>(format.colour)];
      // Red is in the lowest byte: red 255, green 128, blue 0 gives 0x0080FF.
      run.colour = static_cast<uint32_t>(c.red) | (static_cast<uint32_t>(c.green) << 8) |
                   (static_cast<uint32_t>(c.blue) << 16);
    }
    if (open_ && SameFormat(run, current_)) return;
    // Closes the old run, with its waiting bytes, before its format is overwritten.
    Flush();
    current_ = run;
    open_ = true;
  }

  void FlushBytes() {
    if (bytes_.empty()) return;
    current_.text += CodePageToUtf8(bytes_, code_page_);
    bytes_.clear();
  }

  void Flush() {
    if (!open_) return;
    FlushBytes();
    // Runs without text are dropped, and neighbours of equal format are joined.
    if (!current_.text.empty()) {
      if (!runs_.empty() && SameFormat(runs_.back(), current_)) {
        runs_.back().text += current_.text;
      } else {
        runs_.push_back(current_);
      }
    }
    current_ = RichRun{};
    open_ = false;
  }

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  std::string_view in_;
  uint32_t code_page_;
  std::vector<RichRun> runs_;
  RichRun current_;
  // True while current_ is a started run that Flush has not yet closed.
  bool open_ = false;
  std::string bytes_;  // code-page bytes of the current run not yet converted
  int32_t skip_ = 0;   // characters still to skip after a \u
  std::vector<Font> fonts_;
  bool in_entry_ = false;
  int32_t entry_number_ = 0;
  std::string entry_name_;
  std::vector<Colour> colours_;
  // The colour being read, reset to black after each ';'.
  Colour pending_;
};

}  // namespace

// Looks at the start only; a shorter or empty text simply fails the comparison.
bool LooksLikeRtf(std::string_view text) { return text.substr(0, 5) == "{\\rtf"; }

std::string WriteRtf(const std::vector<RichRun>& all_runs, uint32_t code_page,
                     std::string_view face, int32_t half_points) {
  // A run without a character to show leaves nothing that reads back: its
  // format alone would come back as no run at all.
  std::vector<RichRun> runs;
  for (const RichRun& run : all_runs) {
    // '\r' does not count because the loop below writes nothing for it.
    if (run.text.find_first_not_of('\r') != std::string::npos) runs.push_back(run);
  }
  // The default face is font 0, which runs without a face of their own use.
  std::vector<std::string> faces{std::string(face)};
  std::vector<uint32_t> colours;
  for (const RichRun& run : runs) {
    if (!run.face.empty() && std::find(faces.begin(), faces.end(), run.face) == faces.end()) {
      faces.push_back(run.face);
    }
    if (run.colour != kAutoColour &&
        std::find(colours.begin(), colours.end(), run.colour) == colours.end()) {
      colours.push_back(run.colour);
    }
  }
  std::string out = "{\\rtf1\\ansi\\ansicpg" + std::to_string(code_page) + "\\deff0{\\fonttbl";
  for (size_t k = 0; k < faces.size(); ++k) {
    out += "{\\f" + std::to_string(k) + "\\fnil ";
    AppendEscapedFace(&out, faces[k]);
    out += ";}";
  }
  out += "}";
  if (!colours.empty()) {
    // The empty first entry stands for the automatic colour, so the first real colour is \cf1.
    out += "{\\colortbl ;";
    for (uint32_t c : colours) {
      out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) +
             "\\blue" + std::to_string((c >> 16) & 0xFF) + ";";
    }
    out += "}";
  }
  out += "\r\n\\viewkind4\\uc1\\pard\\f0\\fs" + std::to_string(half_points) + " ";
  RichRun shown;  // the format written so far
  shown.half_points = half_points;
  int32_t shown_font = 0;
  for (const RichRun& run : runs) {
    std::string words;
    const int32_t font = run.face.empty() ? 0
                         : static_cast<int32_t>(std::find(faces.begin(), faces.end(), run.face) -
                                                faces.begin());
    const int32_t size = run.half_points > 0 ? run.half_points : half_points;
    if (run.bold != shown.bold) words += run.bold ? "\\b" : "\\b0";
    if (run.italic != shown.italic) words += run.italic ? "\\i" : "\\i0";
    if (run.underline != shown.underline) words += run.underline ? "\\ul" : "\\ulnone";
    if (run.strike_out != shown.strike_out) words += run.strike_out ? "\\strike" : "\\strike0";
    if (font != shown_font) words += "\\f" + std::to_string(font);
    if (size != shown.half_points) words += "\\fs" + std::to_string(size);
    if (run.colour != shown.colour) {
      const size_t index = run.colour == kAutoColour
                               ? 0
                               : static_cast<size_t>(std::find(colours.begin(), colours.end(),
                                                               run.colour) -
                                                     colours.begin()) + 1;
      words += "\\cf" + std::to_string(index);
    }
    // The space ends the last control word; without it \b before "old" would read as \bold.
    if (!words.empty()) out += words + " ";
    shown = run;
    // Stores the size really in force, since the run's own may be 0.
    shown.half_points = size;
    shown_font = font;
    // Characters of the code page as bytes, the others as \uN with a '?'.
    for (uint32_t c : CodePoints(run.text)) {
      // The '\n' alone writes \par, so CR LF gives one paragraph.
      if (c == '\r') continue;
      if (c == '\n') {
        out += "\\par\r\n";
        continue;
      }
      if (c == '\\' || c == '{' || c == '}') {
        out += '\\';
        out += static_cast<char>(c);
        continue;
      }
      if (c == '\t') {
        out += "\\tab ";
        continue;
      }
      if (c < 0x20) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\'%02x", static_cast<unsigned>(c));
        out += hex;
        continue;
      }
      if (c < 0x80) {
        out += static_cast<char>(c);
        continue;
      }
      std::string utf8;
      AppendUtf8(&utf8, c);
      const std::string bytes = Utf8ToCodePage(utf8, code_page);
      if (bytes.size() == 1 && CodePageToUtf8(bytes, code_page) == utf8) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\'%02x", static_cast<unsigned char>(bytes[0]));
        out += hex;
      } else {
        // 61623 is written as -3913; codes from 0x10000 up stay positive, and Apply reads both
        // forms.
        const int32_t signed_code = c > 0x7FFF && c < 0x10000 ? static_cast<int32_t>(c) - 65536
                                                             : static_cast<int32_t>(c);
        out += "\\u" + std::to_string(signed_code) + "?";
      }
    }
  }
  // This closing mark is the one ReadRtf removes, so the text comes back without an added line
  // end.
  out += "\\par\r\n}\r\n";
  return out;
}

std::vector<RichRun> ReadRtf(std::string_view rtf, uint32_t default_code_page) {
  std::vector<RichRun> runs = Reader(rtf, default_code_page).Read();
  // The closing paragraph mark belongs to the field, not to its text.
  if (!runs.empty()) {
    std::string& last = runs.back().text;
    // Takes off one CR LF only, so empty lines at the end of the text survive.
    if (last.size() >= 2 && last.compare(last.size() - 2, 2, "\r\n") == 0) last.resize(last.size() - 2);
    // A run that held nothing but the closing mark disappears.
    if (last.empty()) runs.pop_back();
  }
  return runs;
}

}  // namespace kolvo
