/*
 * Compiles a source that spells out a container record by record, and turns it into the
 * container's bytes. The whole text is tokenized first; then the header settings are read, then
 * the sections in directory order, and the pieces are joined at the end. Each section's reader
 * appends encoded records to that section's buffer and counts them. The sections are not
 * independent: the header's scrambling choice decides how texts are stored, and tree elements look
 * up the IMPORT names and may add to them. Errors leave as BuildError.
 */
#include "tools/builder/record_source.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

#include "base/container.h"
#include "base/func_codes.h"
#include "base/little_endian.h"
#include "base/text_scrambling.h"
#include "tools/builder/bounded_file.h"
#include "tools/builder/build_error.h"
#include "tools/builder/container_format.h"
#include "tools/builder/image_export.h"
#include "tools/builder/midi_import.h"
#include "tools/builder/png_import.h"
#include "tools/builder/source_lexer.h"
#include "tools/builder/text_encoding.h"
#include "tools/builder/wav_import.h"
#include "values/image_codec.h"
#include "values/palette.h"

namespace kolvo::builder {

namespace {

// Nested elements deeper than this are refused: building recurses on them.
constexpr int kMaxNesting = 4000;

// One row of the table LanguageTag searches from the top. The tags are string literals, so the
// pointers it hands out stay valid for the whole run.
struct Tags {
  uint32_t id;
  const char* tag;
};
constexpr Tags kLanguageTags[] = {
    {0x02, "bg"}, {0x05, "cs"}, {0x06, "da"}, {0x07, "de"}, {0x08, "el"}, {0x09, "en"}, {0x0A, "es"},
    {0x0B, "fi"}, {0x0C, "fr"}, {0x0E, "hu"}, {0x0F, "is"}, {0x10, "it"}, {0x13, "nl"}, {0x14, "no"},
    {0x15, "pl"}, {0x16, "pt"}, {0x18, "ro"}, {0x19, "ru"}, {0x1A, "hr"}, {0x1B, "sk"}, {0x1C, "sq"},
    {0x1D, "sv"}, {0x1F, "tr"}, {0x00, "neutral"}};

void PutU8(std::vector<uint8_t>& b, uint8_t v) { b.push_back(v); }
// Low byte first, whatever the host's byte order: 0x1234 is stored as 34 12. The 32-bit and 64-bit
// writers follow the same rule.
void PutU16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The bit pattern is copied into an integer so that the shifts fix the byte order. Nothing is
// rounded, and NaN patterns are written like other values.
void PutF64(std::vector<uint8_t>& b, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}
void PutBytes(std::vector<uint8_t>& b, const std::vector<uint8_t>& bytes) { b.insert(b.end(), bytes.begin(), bytes.end()); }

// A section while it is being built. `name` holds exactly 8 bytes with no terminator and has no
// initial value; Section() fills it before anything else. `count` is the number of records, not of
// bytes, and goes into the directory beside the size.
struct SectionOut {
  std::vector<uint8_t> bytes;
  uint32_t count = 0;
  uint8_t name[8];
  int32_t params[4] = {0, 0, 0, 0};
};

class RecordParser {
 public:
  // tokens_ is declared before file_ and so is initialized first; Tokenize therefore still sees
  // file_name before it is moved from. Swapping the two members would hand it a moved-from string.
  RecordParser(std::string_view source, std::string file_name, std::string base_dir)
      : tokens_(Tokenize(source, file_name)), file_(std::move(file_name)), base_dir_(std::move(base_dir)) {}

  // The header must come first because Texts() needs scrambled_. Assemble() must come last because
  // an element in a tree can still append a name to the IMPORT section, changing its size and
  // count.
  std::vector<uint8_t> Run() {
    Container();
    for (int n = 0; n < kSectionCount; ++n) Section(n);
    if (Peek().kind != TokenKind::kEnd) Fail(Peek().pos, "expected the end of the source after the PALETTE section");
    return Assemble();
  }

 private:
  // ---- tokens ------------------------------------------------------------------------

  const Token& Peek(size_t ahead = 0) const {
    // Looking past the end gives the last token again, so lookahead needs no bounds check by the
    // caller. The token list must not be empty, or size() - 1 would wrap. tokens_ does not change
    // after construction, which is why callers may hold on to the returned reference while reading
    // further.
    size_t i = std::min(at_ + ahead, tokens_.size() - 1);
    return tokens_[i];
  }
  const Token& Next() {
    const Token& t = Peek();
    // The last token is not consumed. A loop waiting for '}' in an unfinished source therefore
    // keeps meeting the end token, and the reader inside the loop reports it instead of running
    // off the list.
    if (at_ < tokens_.size() - 1) ++at_;
    return t;
  }
  [[noreturn]] void Fail(SourcePos pos, const std::string& message) const { throw BuildError(file_, pos, message); }
  static std::string Describe(const Token& t) {
    switch (t.kind) {
      case TokenKind::kEnd: return "the end of the source";
      case TokenKind::kString: return "a text";
      case TokenKind::kNumber: return "the number " + t.text;
      case TokenKind::kCode: return "@" + t.text;
      case TokenKind::kColor: return "#" + t.text;
      default: return "'" + t.text + "'";
    }
  }
  void ExpectPunct(const char* punct) {
    const Token& t = Next();
    if (!t.IsPunct(punct)) Fail(t.pos, std::string("expected '") + punct + "', not " + Describe(t));
  }
  void ExpectWord(const char* word) {
    const Token& t = Next();
    if (!t.IsWord(word)) Fail(t.pos, std::string("expected '") + word + "', not " + Describe(t));
  }
  // Tests and consumes in one step: on a mismatch nothing is consumed, so callers can try one
  // alternative after another.
  bool TakeWord(const char* word) {
    if (!Peek().IsWord(word)) return false;
    Next();
    return true;
  }
  bool TakePunct(const char* punct) {
    if (!Peek().IsPunct(punct)) return false;
    Next();
    return true;
  }
  std::string String() {
    const Token& t = Next();
    if (t.kind != TokenKind::kString) Fail(t.pos, "expected a text in double quotes, not " + Describe(t));
    return t.text;
  }
  // Reads a whole number and checks it against both bounds, which are inclusive. `what` names the
  // value in messages, as in "a map width is a whole number from 0 to 4294967295".
  int64_t Integer(int64_t low, int64_t high, const char* what) {
    const Token& t = Next();
    if (t.kind != TokenKind::kNumber) Fail(t.pos, std::string("expected ") + what + ", not " + Describe(t));
    // strtoll reports overflow through errno but does not clear it on success, so it is cleared
    // here. A text such as 2.5 stops the conversion at the dot and is refused by the *end test.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(t.text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) {
      Fail(t.pos, std::string(what) + " is a whole number from " + std::to_string(low) + " to " +
                      std::to_string(high) + ", not " + t.text);
    }
    return v;
  }
  uint32_t U32(const char* what) { return static_cast<uint32_t>(Integer(0, UINT32_MAX, what)); }
  // The full signed range, so -1 passes; ParseItem uses that value for an absent data, icon or
  // name index.
  int32_t I32(const char* what) { return static_cast<int32_t>(Integer(INT32_MIN, INT32_MAX, what)); }

  // Two digits make a byte, high half first, in either letter case: "7F" gives 7 * 16 + 15 = 127.
  // An empty text gives no bytes. All messages point at the token `at`, not at the digit inside
  // it.
  std::vector<uint8_t> HexText(const Token& at, const std::string& text) {
    if (text.size() % 2 != 0) Fail(at.pos, "hexadecimal bytes come in pairs of digits");
    std::vector<uint8_t> out;
    out.reserve(text.size() / 2);
    auto digit = [&](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      Fail(at.pos, std::string("'") + c + "' is not a hexadecimal digit");
    };
    for (size_t i = 0; i < text.size(); i += 2) out.push_back(static_cast<uint8_t>(digit(text[i]) * 16 + digit(text[i + 1])));
    return out;
  }
  std::vector<uint8_t> HexString() {
    const Token& at = Peek();
    return HexText(at, String());
  }

  // Relative paths are taken from the source's folder; absolute paths and an empty path come back
  // unchanged. Messages quote the path as written, not the resolved one.
  std::string Resolve(const std::string& path) const {
    if (path.empty() || path[0] == '/' || base_dir_.empty()) return path;
    return base_dir_ + "/" + path;
  }
  std::vector<uint8_t> ReadFile(SourcePos pos, const std::string& path) const {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadRegularFile(Resolve(path), kAssetSizeCap, "assets", &bytes, &error)) {
      Fail(pos, "cannot read '" + path + "': " + error);
    }
    return bytes;
  }
  std::vector<uint8_t> FileNamed() {
    // The position is taken before String() moves on, so that a file that cannot be read is
    // reported at its name.
    const SourcePos pos = Peek().pos;
    return ReadFile(pos, String());
  }
  // hex "..." or file "..."
  std::vector<uint8_t> Blob() {
    if (TakeWord("hex")) return HexString();
    if (TakeWord("file")) return FileNamed();
    Fail(Peek().pos, "expected hex \"...\" or file \"...\", not " + Describe(Peek()));
  }

  // ---- header --------------------------------------------------------------------------

  void Container() {
    ExpectWord("container");
    ExpectPunct("{");
    // The settings may come in any order and may be left out, in which case the member defaults
    // stand. A repeated setting replaces the earlier one.
    while (!TakePunct("}")) {
      const Token& t = Next();
      if (t.IsWord("magic")) {
        if (TakeWord("plain")) {
          scrambled_ = false;
        } else if (TakeWord("scrambled")) {
          scrambled_ = true;
        } else {
          Fail(Peek().pos, "the magic is plain or scrambled, not " + Describe(Peek()));
        }
      } else if (t.IsWord("header")) {
        editor_ = U32("the editor's header value");
        const Token& at = Peek();
        offset_ = U32("the section data offset");
        // The subtraction of kDirectoryEnd below is unsigned and relies on this check; the default
        // offset_ equals kDirectoryEnd and passes it too.
        if (offset_ < kDirectoryEnd) Fail(at.pos, "the section data cannot start inside the directory (528 bytes)");
        entries_ = U32("the directory entry count");
      } else if (t.IsWord("gap")) {
        gap_ = Blob();
      } else if (t.IsWord("trailer")) {
        trailer_ = Blob();
      } else {
        Fail(t.pos, "expected magic, header, gap or trailer, not " + Describe(t));
      }
    }
    // Checked after the closing brace because header and gap may come in either order. The gap has
    // to fill the space from the directory's end to the offset exactly: with the directory ending
    // at 528, an offset of 532 needs 4 gap bytes. Otherwise the section data would not start where
    // the header says.
    if (gap_.size() != offset_ - kDirectoryEnd) {
      Fail(Peek().pos, "the gap before the section data holds " + std::to_string(gap_.size()) + " bytes, but the header's offset " +
                           std::to_string(offset_) + " leaves " + std::to_string(offset_ - kDirectoryEnd));
    }
  }

  // ---- sections --------------------------------------------------------------------------

  void Section(int n) {
    // Reads one section: its word, then name, params and count in any order, then a raw body, the
    // standard palette or a braced list of records. The usual name is put in first and stays
    // unless the source gives another.
    SectionOut& s = out_[n];
    std::memcpy(s.name, kSectionNames[n], 8);
    const Token& head = Next();
    if (!head.IsWord("section")) Fail(head.pos, "expected the section " + Word(n) + ", not " + Describe(head));
    const Token& word = Next();
    if (!word.IsWord(Word(n))) Fail(word.pos, "expected the section " + Word(n) + " here (sections come in directory order), not " + Describe(word));
    // Optional, so that a written "count 0" can be told from no count at all.
    std::optional<uint32_t> count;
    while (true) {
      if (TakeWord("name")) {
        std::vector<uint8_t> name;
        const Token& at = Peek();
        if (TakeWord("bytes")) {
          name = HexString();
        } else {
          std::string text = String();
          name.assign(text.begin(), text.end());
        }
        // Nothing is padded here: a name of five letters must be written with its three filler
        // bytes.
        if (name.size() != 8) Fail(at.pos, "a section name is 8 bytes long");
        std::memcpy(s.name, name.data(), 8);
      } else if (TakeWord("params")) {
        for (int32_t& p : s.params) p = I32("a section parameter");
      } else if (TakeWord("count")) {
        count = U32("the record count");
      } else {
        break;
      }
    }
    if (TakeWord("raw")) {
      s.bytes = Blob();
      // Raw bytes are copied without being parsed, so the number of records in them cannot be
      // worked out and has to be given.
      if (!count) Fail(Peek().pos, "a raw section needs its record count (count N)");
      s.count = *count;
      return;
    }
    if (count) Fail(Peek().pos, "only a raw section gives its record count; the others count their records");
    if (n == kSectionPalette && TakeWord("standard")) {
      s.bytes = StandardPaletteBytes();
      s.count = kPaletteColours;
      return;
    }
    // The opening brace is consumed here; the reader chosen below consumes the closing one. The
    // three tree sections share a reader because their records have the same form.
    ExpectPunct("{");
    switch (n) {
      case kSectionImport: Imports(s); break;
      case kSectionGlobal:
      case kSectionLocal:
      case kSectionProgram: Tree(s); break;
      case kSectionReal: Reals(s); break;
      case kSectionText: Texts(s); break;
      case kSectionBool: Bools(s); break;
      case kSectionPicture: Icons(s); break;
      case kSectionMap: Maps(s); break;
      case kSectionBackground: Pictures(s); break;
      case kSectionSprite: Sprites(s); break;
      case kSectionSound: Sounds(s); break;
      case kSectionMusic: Musics(s); break;
      default: Fail(Peek().pos, "the section " + Word(n) + " is written raw, standard (PALETTE) or not at all");
    }
  }

  // The section's word is its directory name up to the first space. Without a space find() returns
  // npos and substr() keeps the whole name.
  static std::string Word(int n) {
    std::string name = kSectionNames[n];
    return name.substr(0, name.find(' '));
  }

  void Imports(SectionOut& s) {
    // Set even for an empty list, so that tree elements may add names to it. A raw IMPORT section
    // leaves it false, and its elements then need an explicit [import N].
    import_is_list_ = true;
    while (!TakePunct("}")) {
      const Token& at = Peek();
      std::string name = String();
      // The length is stored in a single byte, hence the limit of 255.
      if (name.size() > 255) Fail(at.pos, "an element name is at most 255 bytes long");
      for (unsigned char c : name) {
        if (c < 0x20 || c >= 0x7F) Fail(at.pos, "element names are plain ASCII");
      }
      // A repeated name is still written as a record of its own, but lookups give the first one.
      // For "a", "b", "a" the section has three records and "a" stands for index 0.
      if (!import_of_.count(name)) import_of_[name] = static_cast<int32_t>(s.count);
      PutU8(s.bytes, static_cast<uint8_t>(name.size()));
      s.bytes.insert(s.bytes.end(), name.begin(), name.end());
      ++s.count;
    }
  }

  // ---- trees ------------------------------------------------------------------------------

  struct Item {
    ProgramItem record;
    std::vector<Item> children;
  };

  // Accepts a section number or the section's word in lower case, so TEXT is written as "text".
  // The number form is not limited to existing sections and can carry -1.
  int32_t SectionByWord() {
    const Token& t = Peek();
    if (t.kind == TokenKind::kNumber) return I32("a section number");
    Next();
    for (int n = 0; n < kSectionCount; ++n) {
      std::string word = Word(n);
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (t.IsWord(word)) return n;
    }
    Fail(t.pos, "expected a section (real, text, local, ...) or its number, not " + Describe(t));
  }

  // Reads one element in the order '~', element, '->' reference, '[...]' attributes and '{...}'
  // children; only the element itself is required. It calls itself for the children with depth +
  // 1. Tree() starts at 0, and both this recursion and the one in Lay() are bounded by the check
  // on kMaxNesting.
  Item ParseItem(int depth) {
    const Token& first = Peek();
    if (depth > kMaxNesting) Fail(first.pos, "elements nested deeper than " + std::to_string(kMaxNesting));
    Item item;
    ProgramItem& r = item.record;
    // -1 marks an index as absent, and stays in the record unless an attribute below replaces it.
    r.data_section = r.data_index = r.icon_index = r.name_index = -1;
    bool off = TakePunct("~");
    const Token& head = Next();
    if (head.kind == TokenKind::kCode) {
      errno = 0;
      long long code = std::strtoll(head.text.c_str(), nullptr, 10);
      // errno catches digits too long for a long long; the second test catches values that fit
      // there but not in the record's 32-bit field.
      if (errno != 0 || code > INT32_MAX) Fail(head.pos, "FuncCode @" + head.text + " is out of range");
      r.func_code = static_cast<int32_t>(code);
    } else if (head.IsWord("code")) {
      r.func_code = I32("a FuncCode");
    } else if (head.kind == TokenKind::kIdentifier) {
      const FuncCodeInfo* info = FindFuncCodeByName(head.text);
      if (!info) Fail(head.pos, "'" + head.text + "' is not an element of the FuncCode table");
      r.func_code = info->code;
    } else {
      Fail(head.pos, "expected an element, not " + Describe(head));
    }
    bool import_given = false;
    if (TakePunct("->")) {
      if (TakeWord("global")) {
        r.ref_section = 2;
      } else if (TakeWord("local")) {
        r.ref_section = 3;
      } else {
        r.ref_section = I32("a reference section");
      }
      r.ref_index = I32("a definition's record number");
    }
    uint32_t extra = 0;
    // At least one attribute must follow the bracket. They may come in any order, and a repeated
    // one replaces the earlier value.
    if (TakePunct("[")) {
      do {
        const Token& attr = Next();
        if (attr.IsWord("import")) {
          r.ref_index = I32("an IMPORT index");
          import_given = true;
        } else if (attr.IsWord("data")) {
          r.data_section = SectionByWord();
          r.data_index = I32("a record number");
        } else if (attr.IsWord("icon")) {
          r.icon_index = I32("an icon number");
        } else if (attr.IsWord("name")) {
          r.name_index = I32("a text number");
        } else if (attr.IsWord("flags")) {
          extra = U32("flags");
        } else {
          Fail(attr.pos, "expected import, data, icon, name or flags, not " + Describe(attr));
        }
      } while (TakePunct(","));
      ExpectPunct("]");
    }
    // The element refers to IMPORT by name and has no index yet. The name is looked up from the
    // code, so an element written by name and the same one written as @N end up with the same
    // index.
    if (r.ref_section == 0 && !import_given) {
      const FuncCodeInfo* info = FindFuncCode(r.func_code);
      auto it = info ? import_of_.find(std::string(info->name)) : import_of_.end();
      if (it == import_of_.end()) {
        // An element added to the source: its name joins the IMPORT list.
        if (!import_is_list_ || !info) {
          Fail(head.pos, "the element is not in the IMPORT section; add its name there or give [import N]");
        }
        SectionOut& imports = out_[kSectionImport];
        PutU8(imports.bytes, static_cast<uint8_t>(info->name.size()));
        imports.bytes.insert(imports.bytes.end(), info->name.begin(), info->name.end());
        // The postfix increment yields the new record's index before counting it: with 12 names
        // present, the new one gets index 12 and the count becomes 13. Storing it in import_of_
        // makes later uses share the record instead of adding another.
        it = import_of_.emplace(std::string(info->name), static_cast<int32_t>(imports.count++)).first;
      }
      r.ref_index = it->second;
    }
    // These two bits are derived from the braces and the '~', so a written value could contradict
    // them. The next-sibling bit is left for Lay() to judge, since only there is it known whether
    // the element is at the top.
    if (extra & (kItemHasChildren | kItemSwitchedOff)) {
      Fail(head.pos, "flags 1 and 16 are written as children and '~'");
    }
    r.flags = extra | (off ? kItemSwitchedOff : 0);
    if (TakePunct("{")) {
      while (!TakePunct("}")) {
        // Catches the end of the source here so that the message names the unclosed braces;
        // ParseItem would report a missing element instead.
        if (Peek().kind == TokenKind::kEnd) Fail(Peek().pos, "the element's children are not closed with '}'");
        item.children.push_back(ParseItem(depth + 1));
      }
    }
    return item;
  }

  // Writes an element and then its children, depth first. A root with children A and B, where A
  // has a child C, comes out as root, A, C, B: root and A have the children flag, A also the
  // sibling flag, and C and B neither. Each record is flags plus seven 32-bit values, 32 bytes in
  // all.
  void Lay(const Item& item, bool root, bool has_next, SectionOut& s) {
    ProgramItem r = item.record;
    // Below the top the sibling flag follows from the position. At the top it is kept as written
    // in the source, as has_next is passed as false there and not used.
    if (!root) {
      if (r.flags & kItemHasNextSibling) Fail({}, "flag 2 of an element below the top is written by its position");
      if (has_next) r.flags |= kItemHasNextSibling;
    }
    if (!item.children.empty()) r.flags |= kItemHasChildren;
    PutU32(s.bytes, r.flags);
    for (int32_t v : {r.ref_section, r.ref_index, r.data_section, r.data_index, r.icon_index, r.name_index, r.func_code}) {
      PutU32(s.bytes, static_cast<uint32_t>(v));
    }
    ++s.count;
    for (size_t i = 0; i < item.children.size(); ++i) Lay(item.children[i], false, i + 1 < item.children.size(), s);
  }

  void Tree(SectionOut& s) {
    while (!TakePunct("}")) {
      const SourcePos pos = Peek().pos;
      Item root = ParseItem(0);
      // An Item keeps no source position, so Lay() throws without one. The error is raised again
      // here at the start of the top-level element it belongs to.
      try {
        Lay(root, true, false, s);
      } catch (const BuildError& e) {
        Fail(pos, e.what());
      }
    }
  }

  // ---- numbers, logical values ---------------------------------------------------------

  double Real() {
    // The bits form gives the exact 64-bit pattern, including NaN patterns that decimal digits
    // cannot express. The digits are written most significant first, so 3FF0000000000000 is 1.0;
    // PutF64 then stores them in the opposite order.
    if (TakeWord("bits")) {
      const Token& at = Peek();
      std::vector<uint8_t> big = HexString();
      if (big.size() != 8) Fail(at.pos, "the bits of a number are 16 hexadecimal digits");
      uint64_t bits = 0;
      for (uint8_t b : big) bits = bits << 8 | b;
      double v;
      std::memcpy(&v, &bits, 8);
      return v;
    }
    const Token& t = Next();
    if (t.kind != TokenKind::kNumber) Fail(t.pos, "expected a number, not " + Describe(t));
    return std::strtod(t.text.c_str(), nullptr);
  }

  void Reals(SectionOut& s) {
    while (!TakePunct("}")) {
      PutF64(s.bytes, Real());
      ++s.count;
    }
  }

  void Bools(SectionOut& s) {
    while (!TakePunct("}")) {
      // The byte is kept as given, so values other than 0 and 1 survive.
      PutU8(s.bytes, static_cast<uint8_t>(Integer(0, 255, "a logical value's byte")));
      ++s.count;
    }
  }

  // ---- TEXT ----------------------------------------------------------------------------

  struct Block {
    std::string tag;
    uint32_t language = 0;
    uint32_t code_page = 0;
    std::vector<std::string> texts;
  };

  std::string TextIn(const Block& block) {
    const Token& at = Peek();
    // The bytes form skips the code page conversion, for texts that are to be stored exactly as
    // given.
    if (TakeWord("bytes")) {
      std::vector<uint8_t> bytes = HexString();
      return std::string(bytes.begin(), bytes.end());
    }
    std::string utf8 = String();
    std::string bytes, error;
    if (!EncodeInCodePage(utf8, block.code_page, &bytes, &error)) Fail(at.pos, error + " (language '" + block.tag + "')");
    return bytes;
  }

  // Reads the language list, then the texts, and writes the section block by block: language id,
  // code page, then each text with its length in front. The texts are collected first because the
  // source groups them by text while the section groups them by language.
  void Texts(SectionOut& s) {
    std::vector<Block> blocks;
    ExpectWord("languages");
    ExpectPunct("{");
    while (!TakePunct("}")) {
      const Token& tag = Next();
      if (tag.kind != TokenKind::kIdentifier) Fail(tag.pos, "expected a language tag, not " + Describe(tag));
      for (const Block& b : blocks) {
        if (b.tag == tag.text) Fail(tag.pos, "a second language block tagged '" + tag.text + "'");
      }
      Block block;
      block.tag = tag.text;
      block.language = U32("a language id");
      block.code_page = U32("a code page");
      blocks.push_back(std::move(block));
    }
    size_t count = 0;
    while (!TakePunct("}")) {
      if (blocks.empty()) Fail(Peek().pos, "texts need a language block");
      blocks[0].texts.push_back(TextIn(blocks[0]));
      // Each other block gets an empty text at the same index, which a translation below may
      // replace. Without it, a text lacking a translation would shift all later ones in that
      // block.
      for (size_t b = 1; b < blocks.size(); ++b) blocks[b].texts.emplace_back();
      // The colon is what marks a translation. A word alone may be the "bytes" that begins the
      // next text, so two tokens have to be checked before either is consumed.
      while (Peek().kind == TokenKind::kIdentifier && Peek(1).IsPunct(":")) {
        const Token& tag = Next();
        Next();
        size_t b = 0;
        while (b < blocks.size() && blocks[b].tag != tag.text) ++b;
        if (b == blocks.size()) Fail(tag.pos, "unknown language '" + tag.text + "'");
        if (b == 0) Fail(tag.pos, "'" + tag.text + "' is the first block, which takes the text written first");
        // Replaces the empty placeholder. A second translation with the same tag replaces the
        // first.
        blocks[b].texts.back() = TextIn(blocks[b]);
      }
      ++count;
    }
    for (const Block& block : blocks) {
      PutU32(s.bytes, block.language);
      PutU32(s.bytes, block.code_page);
      // Copied by value because ScrambleText works in place. The length is written before that and
      // stays readable; just the characters are scrambled.
      for (std::string text : block.texts) {
        PutU32(s.bytes, static_cast<uint32_t>(text.size()));
        if (scrambled_) ScrambleText(reinterpret_cast<uint8_t*>(text.data()), text.size());
        s.bytes.insert(s.bytes.end(), text.begin(), text.end());
      }
    }
    // Counts the texts of one block, not of all blocks together: 3 texts in 2 languages give a
    // count of 3, though 6 strings are written.
    s.count = static_cast<uint32_t>(count);
    // The parameter comes from the section's params line and is not filled in here, so adding a
    // language means changing it as well.
    if (s.params[1] != static_cast<int32_t>(blocks.size())) {
      Fail(Peek().pos, "TEXT's parameter 1 counts its language blocks: " + std::to_string(blocks.size()));
    }
  }

  // ---- images --------------------------------------------------------------------------

  struct Png {
    SourcePos pos;
    std::string path;
    RgbaImage image;
  };

  Png ReadPngNamed() {
    Png png;
    png.pos = Peek().pos;
    png.path = String();
    std::string error;
    // The file's kind and size are checked before the decoder opens it.
    if (!CheckRegularFile(Resolve(png.path), kAssetSizeCap, "assets", &error)) {
      Fail(png.pos, "cannot read '" + png.path + "': " + error);
    }
    if (!ReadPng(Resolve(png.path), &png.image, &error)) Fail(png.pos, "'" + png.path + "' is not a readable PNG file: " + error);
    return png;
  }

  // The stream kept beside a picture is used while the picture shows what the
  // stream does; an edited picture is compressed anew.
  static bool Shows(const RgbaImage& image, int x, int y, int width, int height, const std::vector<uint8_t>& stream) {
    // The stream is expanded to palette indices and rendered, and the colours are compared instead
    // of the indices. Two indices with the same colour thus count as equal. The rectangle must lie
    // inside the image; callers check the image's size first.
    std::vector<uint8_t> indices(static_cast<size_t>(width) * height);
    Expand(indices.data(), static_cast<int64_t>(indices.size()), stream.data(), static_cast<int64_t>(stream.size()), width);
    RgbaImage rendered = RenderIndices(indices, width, height);
    // Compared row by row because the rectangle may be one cell of a wider sheet. In a sheet 64
    // pixels wide, row 1 of the cell at x = 32, y = 0 starts at byte (1 * 64 + 32) * 4 = 384.
    for (int row = 0; row < height; ++row) {
      if (std::memcmp(rendered.pixels.data() + static_cast<size_t>(row) * width * 4,
                      image.pixels.data() + (static_cast<size_t>(y + row) * image.width + x) * 4,
                      static_cast<size_t>(width) * 4) != 0) {
        return false;
      }
    }
    return true;
  }

  // Takes a PNG, a stream, or both in that order. With both, the stream's own bytes are returned
  // while they still show the same picture, so an untouched picture keeps its exact compressed
  // form; otherwise the PNG is compressed.
  std::vector<uint8_t> Image(int width, int height) {
    std::optional<Png> png;
    std::optional<std::vector<uint8_t>> stream;
    if (TakeWord("png")) png = ReadPngNamed();
    if (TakeWord("stream")) stream = FileNamed();
    if (!png && !stream) Fail(Peek().pos, "expected png \"FILE\" or stream \"FILE\", not " + Describe(Peek()));
    // A stream on its own is returned unexamined, and width and height play no part.
    if (!png) return *stream;
    if (png->image.width != width || png->image.height != height) {
      Fail(png->pos, "'" + png->path + "' is " + std::to_string(png->image.width) + " x " +
                         std::to_string(png->image.height) + " pixels; this picture is " + std::to_string(width) +
                         " x " + std::to_string(height));
    }
    if (stream && Shows(png->image, 0, 0, width, height, *stream)) return *stream;
    return CompressImage(ToPaletteIndices(png->image, 0, 0, width, height), width);
  }

  void Icons(SectionOut& s) {
    while (!TakePunct("}")) {
      // An icon record stores no size, only the stream's length, so the 32 x 32 is fixed here.
      std::vector<uint8_t> stream = Image(32, 32);
      PutU32(s.bytes, static_cast<uint32_t>(stream.size()));
      PutBytes(s.bytes, stream);
      ++s.count;
    }
  }

  void Maps(SectionOut& s) {
    while (!TakePunct("}")) {
      ExpectWord("map");
      const SourcePos pos = Peek().pos;
      const uint32_t width = U32("a map width");
      const uint32_t height = U32("a map height");
      ExpectPunct("{");
      PutU32(s.bytes, width);
      PutU32(s.bytes, height);
      uint64_t cells = 0;
      while (!TakePunct("}")) {
        // All bits set stands for a cell without an icon, written as "_". Such a cell may still
        // have a parameter.
        uint32_t icon = 0xFFFFFFFFu;
        if (!TakeWord("_")) icon = U32("a cell's icon number or _");
        uint32_t parameter = 0;
        if (TakePunct(":")) parameter = U32("a cell parameter");
        PutU32(s.bytes, icon);
        PutU32(s.bytes, parameter);
        ++cells;
      }
      // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and match an empty list.
      // The cells are already in the buffer by now, but the exception abandons the whole build.
      if (cells != static_cast<uint64_t>(width) * height) {
        Fail(pos, "the map is " + std::to_string(width) + " x " + std::to_string(height) + " cells but lists " +
                      std::to_string(cells));
      }
      ++s.count;
    }
  }

  void Pictures(SectionOut& s) {
    while (!TakePunct("}")) {
      ExpectWord("picture");
      const uint32_t width = U32("a picture width");
      const uint32_t height = U32("a picture height");
      std::vector<uint8_t> stream;
      if (Peek().IsWord("png") && (width == 0 || height == 0 || width > 32768 || height > 32768)) {
        Fail(Peek().pos, "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels has no PNG form; keep its stream");
      }
      // The clamp keeps the conversion to int in range. It changes a value just for a stream
      // without a PNG, where Image() ignores the size; the record below gets the unclamped width
      // and height.
      stream = Image(static_cast<int>(std::min<uint32_t>(width, 32768)), static_cast<int>(std::min<uint32_t>(height, 32768)));
      PutU32(s.bytes, width);
      PutU32(s.bytes, height);
      PutU32(s.bytes, static_cast<uint32_t>(stream.size()));
      PutBytes(s.bytes, stream);
      ++s.count;
    }
  }

  void Sprites(SectionOut& s) {
    while (!TakePunct("}")) {
      ExpectWord("sprite");
      const SourcePos pos = Peek().pos;
      ExpectPunct("{");
      // Values for settings the source leaves out. The settings may come in any order, so
      // everything that depends on more than one of them waits until the closing brace.
      uint32_t phases = 1, directions = 1, rest = 1, delay = 55, level = 1000;
      uint32_t width = 32, height = 32;
      double steps = 8.0;
      std::optional<Png> sheet;
      std::optional<std::vector<uint8_t>> pictures;
      SourcePos pictures_pos;
      while (!TakePunct("}")) {
        const Token& t = Next();
        if (t.IsWord("phases")) {
          phases = U32("a phase count");
        } else if (t.IsWord("directions")) {
          directions = U32("a direction count");
        } else if (t.IsWord("rest")) {
          rest = U32("a resting phase count");
        } else if (t.IsWord("size")) {
          width = static_cast<uint32_t>(Integer(0, 65535, "a width"));
          height = static_cast<uint32_t>(Integer(0, 65535, "a height"));
        } else if (t.IsWord("delay")) {
          delay = U32("a delay");
        } else if (t.IsWord("level")) {
          level = U32("a depth level");
        } else if (t.IsWord("steps")) {
          steps = Real();
        } else if (t.IsWord("sheet")) {
          sheet = ReadPngNamed();
        } else if (t.IsWord("pictures")) {
          pictures_pos = Peek().pos;
          pictures = FileNamed();
        } else {
          Fail(t.pos, "expected phases, directions, rest, size, delay, level, steps, sheet or pictures, not " + Describe(t));
        }
      }
      // Widened before multiplying, since two 32-bit counts can have a product that does not fit
      // in 32 bits.
      const uint64_t count = static_cast<uint64_t>(phases) * directions;
      // The kept pictures: u32 n and n bytes each, phase + direction * phases.
      std::vector<std::vector<uint8_t>> kept;
      if (pictures) {
        size_t at = 0;
        while (at < pictures->size()) {
          // Both tests compare against the bytes left, not against at + n. `at` does not pass the
          // size, so the subtraction cannot wrap, and a huge n is refused before the iterators are
          // formed.
          if (pictures->size() - at < 4) Fail(pictures_pos, "the pictures file ends inside a picture's length");
          uint32_t n = ReadU32(pictures->data() + at);
          at += 4;
          if (n > pictures->size() - at) Fail(pictures_pos, "the pictures file ends inside a picture");
          kept.emplace_back(pictures->begin() + static_cast<std::ptrdiff_t>(at), pictures->begin() + static_cast<std::ptrdiff_t>(at + n));
          at += n;
        }
        if (kept.size() != count) {
          Fail(pictures_pos, "the pictures file holds " + std::to_string(kept.size()) + " pictures; the sprite has " +
                                 std::to_string(count));
        }
      }
      // A sprite with zero phases or directions has no pictures and needs neither file.
      if (!sheet && !pictures && count > 0) Fail(pos, "the sprite's pictures: sheet \"FILE.png\" or pictures \"FILE\"");
      if (sheet) {
        // The sheet has phases across and directions down, with no spacing. For 4 phases and 2
        // directions of 32 x 32 it must be exactly 128 x 64 pixels.
        if (static_cast<uint64_t>(sheet->image.width) != static_cast<uint64_t>(width) * phases ||
            static_cast<uint64_t>(sheet->image.height) != static_cast<uint64_t>(height) * directions) {
          Fail(sheet->pos, "the sheet of " + std::to_string(phases) + " phases x " + std::to_string(directions) +
                               " directions of " + std::to_string(width) + " x " + std::to_string(height) +
                               " pixels is not " + std::to_string(sheet->image.width) + " x " +
                               std::to_string(sheet->image.height));
        }
        // Makes one empty slot per picture when there is no pictures file; with one, the count was
        // checked above and nothing changes.
        kept.resize(count);
        for (uint64_t k = 0; k < count; ++k) {
          // With 4 phases and 32 x 32 cells, picture 5 is phase 1 of direction 1 and starts at x =
          // 32, y = 32. Zero phases make count 0, so the division is not reached.
          const int x = static_cast<int>((k % phases) * width), y = static_cast<int>((k / phases) * height);
          // A kept stream stays if its cell still looks the same, so editing one cell recompresses
          // that cell alone. Without a pictures file the slot is empty and must be filled.
          if (pictures && Shows(sheet->image, x, y, static_cast<int>(width), static_cast<int>(height), kept[k])) continue;
          kept[k] = CompressImage(ToPaletteIndices(sheet->image, x, y, static_cast<int>(width), static_cast<int>(height)),
                                  static_cast<int>(width));
        }
      }
      PutU32(s.bytes, phases);
      PutU32(s.bytes, directions);
      PutU32(s.bytes, rest);
      // No bits are lost here, because the size setting limits both values to 65535.
      PutU16(s.bytes, static_cast<uint16_t>(width));
      PutU16(s.bytes, static_cast<uint16_t>(height));
      PutU32(s.bytes, delay);
      PutU32(s.bytes, level);
      PutF64(s.bytes, steps);
      // No picture count is written; `kept` holds exactly phases * directions entries on each path
      // that gets here.
      for (const std::vector<uint8_t>& picture : kept) {
        PutU32(s.bytes, static_cast<uint32_t>(picture.size()));
        PutBytes(s.bytes, picture);
      }
      ++s.count;
    }
  }

  // ---- SOUND, MUSIC ------------------------------------------------------------------

  void Sounds(SectionOut& s) {
    // The wav form takes its fields from the file's own header. The sound form gives them in a
    // fixed order and takes the data file as bare samples, without checking that the two agree.
    while (!TakePunct("}")) {
      SoundRecord sound;
      const Token& t = Next();
      if (t.IsWord("wav")) {
        const SourcePos pos = Peek().pos;
        const std::string path = String();
        std::string error;
        if (!ParseWav(ReadFile(pos, path), &sound, &error)) Fail(pos, "'" + path + "': " + error);
      } else if (t.IsWord("sound")) {
        ExpectWord("rate");
        sound.rate = U32("a sampling rate");
        ExpectWord("format");
        sound.format_tag = static_cast<uint16_t>(Integer(0, 65535, "a format tag"));
        ExpectWord("channels");
        sound.channels = static_cast<uint8_t>(Integer(0, 255, "a channel count"));
        ExpectWord("bits");
        sound.bits = static_cast<uint8_t>(Integer(0, 255, "a sample size"));
        ExpectWord("data");
        sound.data = FileNamed();
      } else {
        Fail(t.pos, "expected wav \"FILE\" or sound rate ..., not " + Describe(t));
      }
      // The data length comes first, then the format fields, making 12 bytes in front of the
      // samples.
      PutU32(s.bytes, static_cast<uint32_t>(sound.data.size()));
      PutU32(s.bytes, sound.rate);
      PutU16(s.bytes, sound.format_tag);
      PutU8(s.bytes, sound.channels);
      PutU8(s.bytes, sound.bits);
      PutBytes(s.bytes, sound.data);
      ++s.count;
    }
  }

  void Musics(SectionOut& s) {
    while (!TakePunct("}")) {
      const Token& t = Next();
      std::vector<uint8_t> bytes;
      // The midi form checks the file before accepting it, while the data form takes the bytes as
      // they are. Both store the file's contents unchanged.
      if (t.IsWord("midi")) {
        const SourcePos pos = Peek().pos;
        const std::string path = String();
        bytes = ReadFile(pos, path);
        std::string error;
        if (!CheckMidi(bytes, &error)) Fail(pos, "'" + path + "': " + error);
      } else if (t.IsWord("data")) {
        bytes = FileNamed();
      } else {
        Fail(t.pos, "expected midi \"FILE\" or data \"FILE\", not " + Describe(t));
      }
      PutU32(s.bytes, static_cast<uint32_t>(bytes.size()));
      PutBytes(s.bytes, bytes);
      ++s.count;
    }
  }

  // ---- the bytes ---------------------------------------------------------------------

  std::vector<uint8_t> Assemble() {
    // Writes the magic and three header values, 16 bytes, then a 32-byte directory entry per
    // section, the gap, the section data in directory order and the trailer. Container() has made
    // sure that the gap ends at offset_.
    std::vector<uint8_t> out;
    const uint8_t* magic = scrambled_ ? kScrambledMagic : kPlainMagic;
    out.insert(out.end(), magic, magic + 4);
    PutU32(out, editor_);
    PutU32(out, offset_);
    PutU32(out, entries_);
    uint64_t total = offset_ + trailer_.size();
    for (const SectionOut& s : out_) {
      PutU32(out, static_cast<uint32_t>(s.bytes.size()));
      PutU32(out, s.count);
      out.insert(out.end(), s.name, s.name + 8);
      for (int32_t p : s.params) PutU32(out, static_cast<uint32_t>(p));
      total += s.bytes.size();
    }
    // The total is summed from the full sizes, so it also catches a section whose size was cut to
    // 32 bits in its directory entry above; the bytes built so far are then dropped.
    if (total > UINT32_MAX) Fail({}, "the container would be larger than 4 GB");
    PutBytes(out, gap_);
    for (const SectionOut& s : out_) PutBytes(out, s.bytes);
    PutBytes(out, trailer_);
    return out;
  }

  std::vector<Token> tokens_;
  size_t at_ = 0;
  std::string file_;
  std::string base_dir_;
  // Chooses the magic and whether Texts() scrambles, so that the two agree.
  bool scrambled_ = false;
  uint32_t editor_ = kHeaderEditorValue;
  uint32_t offset_ = kDirectoryEnd;
  uint32_t entries_ = kSectionCount;
  std::vector<uint8_t> gap_, trailer_;
  // Indexed by section number. While a tree is being read, ParseItem() may also append to the
  // IMPORT entry.
  SectionOut out_[kSectionCount];
  // Maps an element name to the index of its first IMPORT record.
  std::map<std::string, int32_t> import_of_;
  bool import_is_list_ = false;  // IMPORT written as names, so that new ones can join
};

}  // namespace

// Looks for the word "container" after leading white space and // comments, without tokenizing. A
// comment that runs to the end of the text leaves nothing, and the answer is no.
bool IsRecordSource(std::string_view source) {
  size_t at = 0;
  while (at < source.size()) {
    const char c = source[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++at;
    } else if (source.substr(at, 2) == "//") {
      const size_t end = source.find('\n', at);
      at = end == std::string_view::npos ? source.size() : end + 1;
    } else {
      break;
    }
  }
  std::string_view rest = source.substr(at);
  if (!rest.starts_with("container")) return false;
  // The word must end there: "container {" matches, "containers" and "container_a" do not. The
  // size test comes first so that rest[9] exists, and the cast keeps isalnum defined for bytes
  // above 127.
  return rest.size() == 9 || !(std::isalnum(static_cast<unsigned char>(rest[9])) || rest[9] == '_');
}

std::vector<uint8_t> CompileRecordSource(std::string_view source, const std::string& file_name,
                                         const std::string& base_dir) {
  // The parser serves for a single Run(), which uses up the tokens and fills the section buffers.
  return RecordParser(source, file_name, base_dir).Run();
}

std::vector<uint8_t> StandardPaletteBytes() {
  // Builds the shared StdPalette before the loop reads it.
  BuildStdPalette();
  std::vector<uint8_t> out;
  for (int i = 0; i < kPaletteColours; ++i) {
    const RgbQuad& q = StdPalette.colours[i];
    // Four bytes per colour, blue first, with a zero in the fourth.
    out.insert(out.end(), {q.blue, q.green, q.red, 0});
  }
  return out;
}

// Returns null for an id that is not in the table, so callers need a tag of their own for that
// case.
const char* LanguageTag(uint32_t language_id) {
  for (const Tags& t : kLanguageTags) {
    if (t.id == language_id) return t.tag;
  }
  return nullptr;
}

}  // namespace kolvo::builder
