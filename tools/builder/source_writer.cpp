/*
 * Converts a program container into source text plus asset files, arranged so that the same bytes
 * can be built again. Writer reads header and directory, then appends one block per section to a
 * growing text and collects pictures, sounds and long byte runs as files in memory. Where a
 * picture or sound would not come back identical, its raw bytes are kept. Import names and texts
 * are read before the trees, which use them for shorthand and comments. Damaged input throws
 * SourceWriteError; WriteSourceFromFile turns that into a message and saves files only after the
 * whole conversion.
 */
#include "tools/builder/source_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "base/container.h"
#include "base/executable_image.h"
#include "base/func_codes.h"
#include "base/little_endian.h"
#include "base/text_scrambling.h"
#include "tools/builder/bounded_file.h"
#include "tools/builder/container_format.h"
#include "tools/builder/image_export.h"
#include "tools/builder/midi_import.h"
#include "tools/builder/output_file.h"
#include "tools/builder/record_source.h"
#include "tools/builder/source_lexer.h"
#include "tools/builder/text_encoding.h"
#include "tools/builder/wav_import.h"
#include "values/image_codec.h"
#include "values/palette.h"

namespace kolvo::builder {
namespace {

// Because this does not return, callers need no break or return after it, as in the switch in
// Header.
[[noreturn]] void Damaged(const std::string& message) { throw SourceWriteError(message); }

// Cuts the name at its first space. A name without one is returned whole, because find then gives
// npos.
std::string SectionWord(int n) {
  std::string name = kSectionNames[n];
  return name.substr(0, name.find(' '));
}

// High half of the byte first: 0x2F becomes 2f.
std::string Hex(const uint8_t* bytes, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

// A text for the lexer: the escapes it reads, everything else as it is.
std::string Quote(const std::string& utf8) {
  std::string out = "\"";
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // C1 controls (U+0080..U+009F) are invisible: written as escapes.
    if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned char>(utf8[i + 1]) - 0x80 + 0x80);
      out += buf;
      // U+0085 is stored as the bytes C2 85 and comes out as one escape. The second byte is used
      // up here, so that it is not written again on its own.
      ++i;
      continue;
    }
    AppendQuotedByte(&out, c);
  }
  return out + "\"";
}

// A double the lexer reads back to the same bits, or its bits.
std::string Real(double value) {
  // Starts from 17 significant digits, which are enough for any finite double, then tries 1 to 16
  // and takes the first that reads back to the same bits. 0.1 is found with one digit.
  if (std::isfinite(value)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", value);
    // The shortest text that reads back exactly.
    for (int digits = 1; digits < 17; ++digits) {
      char shorter[64];
      std::snprintf(shorter, sizeof shorter, "%.*g", digits, value);
      double back = std::strtod(shorter, nullptr);
      if (std::memcmp(&back, &value, 8) == 0) {
        std::snprintf(buf, sizeof buf, "%s", shorter);
        break;
      }
    }
    return buf;
  }
  uint8_t bytes[8];
  std::memcpy(bytes, &value, 8);
  uint8_t big[8];
  // Infinity and NaN are written as their eight bytes in hex, highest byte first on a
  // little-endian host: positive infinity gives 7ff0000000000000.
  for (int i = 0; i < 8; ++i) big[i] = bytes[7 - i];
  return "bits \"" + Hex(big, 8) + "\"";
}

// An element name that the lexer reads as one word, or null.
bool NameLexesAsOneWord(std::string_view name) {
  // A tree repeats the same element names, so each is tokenized once and its answer kept for the
  // life of the process.
  static std::map<std::string, bool> cache;
  auto it = cache.find(std::string(name));
  if (it != cache.end()) return it->second;
  bool ok = false;
  try {
    // One word gives exactly two tokens, the word and kEnd. A name with a space inside gives more,
    // and "=" comes back as punctuation; both are refused. Comparing the text makes sure that the
    // lexer dropped nothing.
    std::vector<Token> tokens = Tokenize(name, "");
    // "code" starts a FuncCode written as a number in the record form.
    ok = tokens.size() == 2 && tokens[0].kind == TokenKind::kIdentifier && tokens[0].text == name && name != "code";
  } catch (const BuildError&) {
    ok = false;
  }
  cache.emplace(std::string(name), ok);
  return ok;
}

// Prefers the name, then '@' and the number. A negative code cannot follow '@', which takes digits
// alone, so -5 is written as "code -5".
std::string ElementHead(int32_t code) {
  const FuncCodeInfo* info = FindFuncCode(code);
  if (info && NameLexesAsOneWord(info->name)) return std::string(info->name);
  if (code >= 0) return "@" + std::to_string(code);
  return "code " + std::to_string(code);
}

// One directory entry and the bytes it describes. data points into the container and is not owned,
// so a Section is usable only while the caller's buffer lives.
struct Section {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t count = 0;
  uint8_t name[8] = {};
  int32_t params[4] = {};
};

// A reader confined to one section's bytes.
class Cursor {
 public:
  Cursor(const Section& s, int n) : data_(s.data), size_(s.size), n_(n) {}
  const uint8_t* Take(uint64_t count, const char* what) {
    // at_ does not exceed size_, so this subtraction cannot wrap, whatever count the data asks
    // for.
    if (count > size_ - at_) {
      Damaged(SectionWord(n_) + ": " + what + " runs past the end of the section (at byte " + std::to_string(at_) +
              " of " + std::to_string(size_) + ")");
    }
    const uint8_t* p = data_ + at_;
    at_ += count;
    return p;
  }
  uint32_t U32(const char* what) { return ReadU32(Take(4, what)); }
  uint64_t left() const { return size_ - at_; }
  uint64_t at() const { return at_; }
  // Called after the last record. Without it, leftover bytes would be dropped unnoticed and a
  // rebuilt container would differ.
  void ExpectEnd(const char* what) {
    if (at_ != size_) {
      Damaged(SectionWord(n_) + ": " + std::to_string(size_ - at_) + " bytes after the last " + what);
    }
  }

 private:
  const uint8_t* data_;
  uint64_t size_;
  uint64_t at_ = 0;
  int n_;
};

// The pictures that a source names, kept exact beside their PNG when the
// importer would not give the same bytes.
// Larger pictures keep only their stream: no program of the 8-bit era
// comes near it, but a damaged size could ask for gigabytes.
constexpr uint64_t kMaxPngPixels = 16u * 1024 * 1024;
// Bounds the recursion of ReadNode, and with it that of WriteNode, which walks the same tree.
constexpr int kMaxNesting = 4000;

// Turns one container into source text. data_ is borrowed and must live until Run returns. Run
// moves the collected result out, so an instance serves for one call.
class Writer {
 public:
  Writer(const uint8_t* data, size_t size, std::string name, std::string origin)
      : data_(data), size_(size), name_(std::move(name)), origin_(std::move(origin)) {}

  // The order matters beyond the layout of the text. Header fills sections_ for all the others,
  // Imports fills import_of_ for WriteNode, and writing the global tree reads the text blocks that
  // Texts uses later.
  WrittenSource Run() {
    Header();
    Imports();
    Raw(kSectionClass);
    for (int n : {kSectionGlobal, kSectionLocal, kSectionProgram}) Tree(n);
    Raw(kSectionStruc);
    Reals();
    Texts();
    Bools();
    Icons();
    Maps();
    Pictures();
    Sprites();
    Sounds();
    Musics();
    Palette();
    result_.source = std::move(out_);
    return std::move(result_);
  }

 private:
  // ---- header and directory -------------------------------------------------------

  void Header() {
    ContainerView view;
    switch (CheckContainer(data_, size_, &view)) {
      case ContainerStatus::kValid: break;
      case ContainerStatus::kMissing: Damaged("there is no container");
      case ContainerStatus::kTooSmall:
        Damaged("the container is " + std::to_string(size_) + " bytes long, smaller than a container can be");
      case ContainerStatus::kBadMagic: Damaged("the container does not start with KLV\\x01 or REL\\x01");
      case ContainerStatus::kOutOfBounds: Damaged("the container's sections run past its end");
    }
    scrambled_ = view.text_scrambled;
    const uint32_t editor = ReadU32(data_ + 4);
    const uint32_t offset = ReadU32(data_ + 8);
    const uint32_t entries = ReadU32(data_ + 12);
    // Data before kDirectoryEnd would overlap the directory, and the length of the gap computed
    // below would wrap.
    if (offset < kDirectoryEnd) Damaged("the section data starts inside the directory (at byte " + std::to_string(offset) + ")");
    // The directory entries give sizes, and the sections follow one another, so each start is the
    // sum of the sizes before it. With data at 500 and sizes 10 and 6, the third section starts at
    // 516. The sum has 64 bits, so large stored sizes cannot wrap it.
    uint64_t at = offset;
    for (int n = 0; n < kSectionCount; ++n) {
      const uint8_t* entry = data_ + kHeaderSize + n * kDirectoryEntrySize;
      Section& s = sections_[n];
      s.size = ReadU32(entry);
      s.count = ReadU32(entry + 4);
      std::memcpy(s.name, entry + 8, 8);
      for (int p = 0; p < 4; ++p) s.params[p] = ReadI32(entry + 16 + 4 * p);
      if (at + s.size > size_) Damaged(SectionWord(n) + " runs past the end of the container");
      s.data = data_ + at;
      at += s.size;
    }
    out_ += "// " + name_ + ": a Kolvo program in record form, from " + origin_ + ".\n";
    out_ += "// Every record stands where the container had it: kolvo-build gives the\n";
    out_ += "// same container back. Pictures are PNG files, sounds WAV, music MIDI.\n";
    out_ += "container {\n";
    out_ += std::string("  magic ") + (scrambled_ ? "scrambled" : "plain") + "\n";
    // editor and entries are passed on as they are and not used otherwise; the loop above goes by
    // kSectionCount, not by entries.
    out_ += "  header " + std::to_string(editor) + " " + std::to_string(offset) + " " + std::to_string(entries) + "\n";
    // The first pass of the loop has shown that offset lies within the container, so the gap can
    // be read.
    if (offset > kDirectoryEnd) out_ += "  gap " + Blob(data_ + kDirectoryEnd, offset - kDirectoryEnd, "gap") + "\n";
    // Bytes behind the last section belong to no record but are kept, since the container could
    // not be rebuilt exactly without them.
    if (at < size_) out_ += "  trailer " + Blob(data_ + at, size_ - at, "trailer") + "\n";
    out_ += "}\n";
  }

  // "section NAME [name ...] [params ...]"
  std::string SectionHead(int n, bool with_count) {
    // The head states what deviates: a name when its eight bytes differ from the usual ones, and
    // all four params when one of them is not zero. The count is added for raw sections, where the
    // text shows no records to count.
    const Section& s = sections_[n];
    std::string head = "section " + SectionWord(n);
    if (std::memcmp(s.name, kSectionNames[n], 8) != 0) {
      bool printable = true;
      // A quote or backslash counts as unprintable here, because the name is put between quotes
      // without escaping.
      for (uint8_t c : s.name) printable &= c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
      head += printable ? " name \"" + std::string(reinterpret_cast<const char*>(s.name), 8) + "\""
                        : " name bytes \"" + Hex(s.name, 8) + "\"";
    }
    if (s.params[0] || s.params[1] || s.params[2] || s.params[3]) {
      head += " params";
      for (int32_t p : s.params) head += " " + std::to_string(p);
    }
    if (with_count) head += " count " + std::to_string(s.count);
    return head;
  }

  std::string Blob(const uint8_t* bytes, size_t n, const std::string& what) {
    // Up to 256 bytes stay in the text, as at most 512 hex digits; longer runs go into a file of
    // their own.
    if (n <= 256) return "hex \"" + Hex(bytes, n) + "\"";
    return "file " + Quote(AddFile(what + ".bin", std::vector<uint8_t>(bytes, bytes + n)));
  }

  // Holds the file in memory and returns its path as the source names it, relative to the source
  // file. leaf must be a plain file name, because WriteSourceFromFile creates the assets folder
  // and nothing below it.
  std::string AddFile(const std::string& leaf, std::vector<uint8_t> bytes) {
    std::string path = name_ + "-assets/" + leaf;
    result_.files.emplace_back(path, std::move(bytes));
    return path;
  }

  // Sections the runtime never reads: their bytes as they are.
  void Raw(int n) {
    const Section& s = sections_[n];
    out_ += "\n" + SectionHead(n, true) + " raw " + Blob(s.data, s.size, SectionWord(n)) + "\n";
  }

  // ---- IMPORT -------------------------------------------------------------------

  void Imports() {
    const Section& s = sections_[kSectionImport];
    std::vector<std::string> names;
    Cursor c(s, kSectionImport);
    // An entry is a length byte and that many characters. If the entries break off, hold
    // unprintable characters or leave bytes over, the whole section is written raw. import_of_
    // then stays empty, and elements state their import number themselves.
    bool clean = true;
    for (uint64_t i = 0; i < s.count && clean; ++i) {
      if (c.left() < 1) {
        clean = false;
        break;
      }
      uint8_t n = *c.Take(1, "a name");
      if (c.left() < n) {
        clean = false;
        break;
      }
      const uint8_t* p = c.Take(n, "a name");
      std::string name(reinterpret_cast<const char*>(p), n);
      for (unsigned char ch : name) clean &= ch >= 0x20 && ch < 0x7F;
      names.push_back(name);
    }
    if (!clean || c.left() != 0) {
      Raw(kSectionImport);  // not a list of names: kept as it is
      return;
    }
    for (size_t i = 0; i < names.size(); ++i) {
      // The first of several equal names counts. A reference to a later one then differs from the
      // implied number and is written out.
      if (!import_of_.count(names[i])) import_of_[names[i]] = static_cast<int32_t>(i);
    }
    out_ += "\n" + SectionHead(kSectionImport, false) + " {";
    // Starts above the limit of 90, so that the first name opens a new line.
    size_t column = 1000;
    for (const std::string& name : names) {
      std::string q = Quote(name);
      if (column + q.size() > 90) {
        out_ += "\n ";
        column = 1;
      }
      out_ += " " + q;
      column += q.size() + 1;
    }
    out_ += "\n}\n";
  }

  // ---- the trees ------------------------------------------------------------------

  struct Node {
    ProgramItem item;
    int32_t index = 0;
    std::vector<Node> children;
  };

  // index is not checked here: callers must keep it below the number of records the section's
  // bytes hold. The product is widened so that it does not wrap at 32 bits.
  ProgramItem ItemAt(const Section& s, uint32_t index) {
    return DecodeProgramItem(s.data + static_cast<uint64_t>(index) * kProgramItemSize);
  }

  // After this check a record number below count also lies within the bytes, which ReadNode relies
  // on.
  void CheckTreeSize(int n) {
    const Section& s = sections_[n];
    if (static_cast<uint64_t>(s.count) * kProgramItemSize != s.size) {
      Damaged(SectionWord(n) + ": " + std::to_string(s.size) + " bytes do not hold " + std::to_string(s.count) +
              " records of 32 bytes");
    }
  }

  // A parent record is followed by its children, each with its own subtree behind it. The position
  // is shared by the whole recursion and moves one record per call. With A (has children), B (has
  // next sibling) and C, the call for A reads B, sees the sibling flag, reads C and stops: A { B C
  // }.
  Node ReadNode(int n, uint32_t* at, int depth) {
    const Section& s = sections_[n];
    if (depth > kMaxNesting) Damaged(SectionWord(n) + ": elements nested deeper than " + std::to_string(kMaxNesting));
    Node node;
    node.index = static_cast<int32_t>(*at);
    node.item = ItemAt(s, (*at)++);
    if (node.item.flags & kItemHasChildren) {
      while (true) {
        // Checked before each child, because the flags come from the data and may promise more
        // records than there are.
        if (*at >= s.count) {
          Damaged(SectionWord(n) + ": record " + std::to_string(node.index) +
                  " promises a child or a sibling that the section does not hold");
        }
        Node child = ReadNode(n, at, depth + 1);
        // Read before child is moved into the list.
        const bool more = child.item.flags & kItemHasNextSibling;
        node.children.push_back(std::move(child));
        if (!more) break;
      }
    }
    return node;
  }

  // Top-level records follow one another until count is used up. Their sibling flag plays no part
  // in this, so WriteNode has to write it out for roots.
  std::vector<Node> ReadForest(int n) {
    CheckTreeSize(n);
    std::vector<Node> roots;
    uint32_t at = 0;
    while (at < sections_[n].count) roots.push_back(ReadNode(n, &at, 0));
    return roots;
  }

  // The first block's text of a TEXT index, for comments.
  std::string TextComment(int32_t index) {
    // An index without a text gives no comment instead of an error, since nothing but the comment
    // depends on it.
    if (index < 0 || static_cast<size_t>(index) >= comment_texts_.size()) return "";
    std::string text = comment_texts_[static_cast<size_t>(index)];
    std::string out;
    for (char c : text) {
      // A line break would end the // comment and turn the rest of the text into source.
      if (c == '\r' || c == '\n') {
        out += ' ';
      } else {
        out += c;
      }
      if (out.size() > 40) {
        out += "...";
        break;
      }
    }
    return out;
  }

  void Tree(int n) {
    // Needed before the first tree is written. It gathers names from both the global and the local
    // section, because an element may refer to either.
    if (n == kSectionGlobal) PrepareComments();
    std::vector<Node> roots = ReadForest(n);
    out_ += "\n" + SectionHead(n, false) + " {\n";
    for (const Node& root : roots) WriteNode(root, 1, true);
    out_ += "}\n";
  }

  static std::string DataSectionWord(int32_t section) {
    if (section >= 0 && section < kSectionCount) {
      std::string word = SectionWord(section);
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return word;
    }
    return std::to_string(section);
  }

  // Writes one element on a line, with its children indented below and a closing brace. What
  // stands before the // carries the record's fields; the comment is there for the reader. Fields
  // at their usual value are left out, such as -1 for the icon or the name.
  void WriteNode(const Node& node, int depth, bool root) {
    const ProgramItem& item = node.item;
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    if (item.flags & kItemSwitchedOff) line += "~";
    line += ElementHead(item.func_code);
    if (item.ref_section == 2) {
      line += " -> global " + std::to_string(item.ref_index);
    } else if (item.ref_section == 3) {
      line += " -> local " + std::to_string(item.ref_index);
    } else if (item.ref_section != 0) {
      line += " -> " + std::to_string(item.ref_section) + " " + std::to_string(item.ref_index);
    }
    std::vector<std::string> attrs;
    // The import number is left out when it equals the one found under the element's name. A code
    // without a known name, or a name that is not among the imports, shows the number.
    if (item.ref_section == 0) {
      const FuncCodeInfo* info = FindFuncCode(item.func_code);
      std::optional<int32_t> implied;
      if (info) {
        auto it = import_of_.find(std::string(info->name));
        if (it != import_of_.end()) implied = it->second;
      }
      if (!implied || *implied != item.ref_index) attrs.push_back("import " + std::to_string(item.ref_index));
    }
    if (item.data_section != -1 || item.data_index != -1) {
      attrs.push_back("data " + DataSectionWord(item.data_section) + " " + std::to_string(item.data_index));
    }
    if (item.icon_index != -1) attrs.push_back("icon " + std::to_string(item.icon_index));
    if (item.name_index != -1) attrs.push_back("name " + std::to_string(item.name_index));
    // These flags can be seen in the text: braces for children, '~' for switched off, a following
    // element for the sibling flag. The remaining bits are written as a number, and for a root the
    // sibling flag is one of them.
    const uint32_t structural = kItemHasChildren | kItemSwitchedOff | (root ? 0u : kItemHasNextSibling);
    const uint32_t extra = item.flags & ~structural;
    if (extra) attrs.push_back("flags " + std::to_string(extra));
    if (!attrs.empty()) {
      line += " [";
      for (size_t i = 0; i < attrs.size(); ++i) line += (i ? ", " : "") + attrs[i];
      line += "]";
    }
    std::string comment;
    if (item.name_index != -1) comment = TextComment(item.name_index);
    // An element without a name text of its own shows the name of the definition it refers to.
    // This needs 2 and 3 to be the numbers of the sections whose names PrepareComments gathers.
    if (comment.empty() && (item.ref_section == 2 || item.ref_section == 3)) {
      const auto& names = definition_names_[item.ref_section];
      if (item.ref_index >= 0 && static_cast<size_t>(item.ref_index) < names.size()) {
        comment = names[static_cast<size_t>(item.ref_index)];
      }
    }
    // What a number constant's digits say, and a definition's initial value.
    std::string value = ConstantText(node);
    // The initial value is looked up only when the children gave no constant to show.
    if (value.empty()) value = InitialValueText(item);
    if (!value.empty()) comment += (comment.empty() ? "= " : " = ") + value;
    if (!node.children.empty()) line += " {";
    if (!comment.empty()) line += "  // " + comment;
    out_ += line + "\n";
    if (node.children.empty()) return;
    for (const Node& child : node.children) WriteNode(child, depth + 1, false);
    out_ += std::string(static_cast<size_t>(depth) * 2, ' ') + "}\n";
  }

  // The digits of a number constant (FuncCode 16) as one number text.
  static std::string ConstantText(const Node& node) {
    // Number constants and the size item of a list group.
    if ((node.item.func_code != 16 && node.item.func_code != 255) || node.item.ref_section != 0 ||
        node.children.empty()) {
      return "";
    }
    // Each child adds one character. Codes 17 to 26 are the digits 0 to 9, so the children 18, 27,
    // 22 read 1.5. A child with another code gives up the whole text, because part of a number
    // would mislead.
    std::string text;
    for (const Node& digit : node.children) {
      const int32_t code = digit.item.func_code;
      if (code >= 17 && code <= 26) {
        text += static_cast<char>('0' + (code - 17));
      } else if (code == 10) {
        text += '-';
      } else if (code == 27) {
        text += '.';
      } else if (code == 28) {
        text += 'E';
      } else {
        return "";
      }
    }
    // Text and children have the same length here, so a constant of one character gives nothing.
    return text.size() > 1 || node.children.size() > 1 ? text : "";
  }

  // The initial value of a number, logical or text definition, or of a list's
  // index and step.
  std::string InitialValueText(const ProgramItem& item) const {
    if (item.ref_section != 0 || item.data_index < 0) return "";
    const uint32_t index = static_cast<uint32_t>(item.data_index);
    // A section number out of range falls back to entry 0 just to form a valid reference. The
    // tests below compare data_section itself, so no value is taken from the wrong section.
    const Section& s = sections_[item.data_section >= 0 && item.data_section < kSectionCount ? item.data_section : 0];
    // The trees are written before Reals and Bools check their sections, so the index is held
    // against both the count and the byte size here.
    if (item.data_section == kSectionReal && index < s.count &&
        (static_cast<uint64_t>(index) + 1) * 8 <= s.size) {
      return Real(ReadF64(s.data + static_cast<uint64_t>(index) * 8));
    }
    if (item.func_code == 63 && item.data_section == kSectionBool && index < s.count && index < s.size) {
      return s.data[index] ? "true" : "false";
    }
    if (item.func_code == 51 && item.data_section == kSectionText && index < comment_texts_.size()) {
      std::string text = comment_texts_[index];
      if (text.size() > 30) text = text.substr(0, 30) + "...";
      for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
      }
      return "\"" + text + "\"";
    }
    return "";
  }

  // ---- REAL, BOOL ----------------------------------------------------------------------

  void Reals() {
    const Section& s = sections_[kSectionReal];
    // Since count times 8 equals a 32-bit size, i * 8 in the loop below cannot wrap either.
    if (static_cast<uint64_t>(s.count) * 8 != s.size) {
      Damaged("REAL: " + std::to_string(s.size) + " bytes do not hold " + std::to_string(s.count) + " numbers");
    }
    out_ += "\n" + SectionHead(kSectionReal, false) + " {";
    for (uint32_t i = 0; i < s.count; ++i) {
      out_ += i % 8 == 0 ? "\n  " : " ";
      out_ += Real(ReadF64(s.data + i * 8));
    }
    out_ += "\n}\n";
  }

  void Bools() {
    const Section& s = sections_[kSectionBool];
    if (s.count != s.size) Damaged("BOOL: " + std::to_string(s.size) + " bytes do not hold " + std::to_string(s.count) + " values");
    out_ += "\n" + SectionHead(kSectionBool, false) + " {";
    for (uint32_t i = 0; i < s.count; ++i) {
      out_ += i % 16 == 0 ? "\n  " : " ";
      // Written as a number, not as true or false, so that a stored byte other than 0 or 1 is
      // kept.
      out_ += std::to_string(s.data[i]);
    }
    out_ += "\n}\n";
  }

  // ---- TEXT -----------------------------------------------------------------------------

  struct TextBlockBytes {
    uint32_t language = 0;
    uint32_t code_page = 0;
    std::vector<std::string> texts;  // plain bytes
  };

  // params[1] gives the number of language blocks. Each block has a language, a code page and
  // count texts, each text with its length in front. Number t thus stands for the same entry in
  // each block, which lets Texts put translations side by side.
  std::vector<TextBlockBytes> ReadTextBlocks() {
    const Section& s = sections_[kSectionText];
    Cursor c(s, kSectionText);
    std::vector<TextBlockBytes> blocks;
    if (s.params[1] < 0) Damaged("TEXT: a negative number of language blocks");
    for (int32_t b = 0; b < s.params[1]; ++b) {
      if (c.left() < 8) Damaged("TEXT: language block " + std::to_string(b) + " runs past the end of the section");
      TextBlockBytes block;
      block.language = c.U32("a language block");
      block.code_page = c.U32("a language block");
      // Each text takes at least the 4 bytes of its length, so this bounds count before memory is
      // reserved. A damaged count cannot ask for more than the section's size justifies.
      if (s.count > c.left() / 4) Damaged("TEXT: the texts of block " + std::to_string(b) + " run past the end of the section");
      block.texts.reserve(s.count);
      for (uint32_t t = 0; t < s.count; ++t) {
        uint32_t n = c.U32("a text");
        const uint8_t* p = c.Take(n, "a text");
        std::string text(reinterpret_cast<const char*>(p), n);
        // Works on the copy and makes it plain in place; the container's own bytes stay as they
        // are.
        if (scrambled_) ScrambleText(reinterpret_cast<uint8_t*>(text.data()), text.size());
        block.texts.push_back(std::move(text));
      }
      blocks.push_back(std::move(block));
    }
    c.ExpectEnd("language block");
    // Texts reads block 0 whenever count is not zero, and this check guarantees that the block
    // exists.
    if (s.params[1] == 0 && s.count != 0) Damaged("TEXT: texts without a language block");
    return blocks;
  }

  // Gathers what the comments in the trees need: the first block's texts in UTF-8, and the names
  // of global and local definitions by record number. The undecoded blocks are kept for Texts.
  void PrepareComments() {
    text_blocks_ = ReadTextBlocks();
    if (!text_blocks_.empty()) {
      for (const std::string& t : text_blocks_[0].texts) {
        comment_texts_.push_back(DecodeFromCodePage(t, text_blocks_[0].code_page));
      }
    }
    for (int n : {kSectionGlobal, kSectionLocal}) {
      // CheckTreeSize has not run yet for these sections, so the number of records is limited to
      // what the bytes hold.
      const uint32_t records = std::min<uint32_t>(sections_[n].count, sections_[n].size / kProgramItemSize);
      for (uint32_t i = 0; i < records; ++i) {
        definition_names_[n].push_back(TextComment(ItemAt(sections_[n], i).name_index));
      }
    }
  }

  // A text in a block's code page as a quoted UTF-8 text when it reads back
  // to the same bytes, else as its bytes.
  static std::string TextValue(const std::string& bytes, uint32_t code_page) {
    std::string utf8 = DecodeFromCodePage(bytes, code_page);
    std::string back, error;
    if (EncodeInCodePage(utf8, code_page, &back, &error) && back == bytes) return Quote(utf8);
    return "bytes \"" + Hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) + "\"";
  }

  void Texts() {
    const Section& s = sections_[kSectionText];
    out_ += "\n" + SectionHead(kSectionText, false) + " {\n";
    std::vector<std::string> tags;
    out_ += "  languages {";
    for (size_t b = 0; b < text_blocks_.size(); ++b) {
      // A block is tagged by its language if that is known, otherwise by b and its number. Tags
      // must differ, so when block 2 has a language whose tag xx is already taken, it becomes
      // xx_2.
      std::string tag = "b" + std::to_string(b);
      const char* known = LanguageTag(text_blocks_[b].language);
      if (known) {
        tag = known;
        for (const std::string& other : tags) {
          if (other == tag) tag = std::string(known) + "_" + std::to_string(b);
        }
      }
      tags.push_back(tag);
      out_ += " " + tag + " " + std::to_string(text_blocks_[b].language) + " " +
              std::to_string(text_blocks_[b].code_page);
    }
    out_ += " }\n";
    for (uint32_t t = 0; t < s.count; ++t) {
      std::string line = "  " + TextValue(text_blocks_[0].texts[t], text_blocks_[0].code_page);
      for (size_t b = 1; b < text_blocks_.size(); ++b) {
        const std::string& bytes = text_blocks_[b].texts[t];
        // An empty text in a later block is left out of the line, while the first block's text is
        // written even when it is empty.
        if (bytes.empty()) continue;
        line += " " + tags[b] + ":" + TextValue(bytes, text_blocks_[b].code_page);
      }
      out_ += line + "  // " + std::to_string(t) + "\n";
    }
    out_ += "}\n";
  }

  // ---- images -------------------------------------------------------------------------

  // A PNG of the stream (when the picture can be one) and whether the
  // importer would compress that PNG back to exactly these bytes.
  struct Exported {
    std::optional<std::vector<uint8_t>> png;
    bool exact = false;
  };

  // Makes a PNG when the size allows one, even if Expand reports a bad stream. exact then stays
  // false, so that the caller keeps the stream beside the picture.
  Exported ExportImage(const uint8_t* stream, uint32_t n, uint64_t width, uint64_t height) {
    Exported e;
    // The size comes from the data and is limited before memory is taken for it. 4096 x 4096 is
    // exactly the 16777216 pixels allowed; one more row and no PNG is made.
    if (width == 0 || height == 0 || width > 32768 || height > 32768 || width * height > kMaxPngPixels) return e;
    std::vector<uint8_t> indices(width * height);
    const bool sound = Expand(indices.data(), static_cast<int64_t>(indices.size()), stream, n, static_cast<int64_t>(width));
    std::vector<uint8_t> png;
    std::string error;
    if (!EncodePng(RenderIndices(indices, static_cast<int>(width), static_cast<int>(height)), &png, &error)) return e;
    e.png = std::move(png);
    // Two things must hold for the PNG to be enough: its import gives back the same indices, and
    // compressing them gives the stored bytes.
    if (sound && IndicesSurviveImport(indices)) {
      std::vector<uint8_t> again = CompressImage(indices, static_cast<int>(width));
      // The lengths are compared first, so that memcmp stays within both buffers.
      e.exact = again.size() == n && std::memcmp(again.data(), stream, n) == 0;
    }
    return e;
  }

  // "png FILE [stream FILE]" or "stream FILE".
  std::string ImageSourceText(const std::string& leaf, const uint8_t* stream, uint32_t n, uint64_t width,
                              uint64_t height) {
    Exported e = ExportImage(stream, n, width, height);
    std::string text;
    if (e.png) text = "png " + Quote(AddFile(leaf + ".png", std::move(*e.png)));
    // Without a PNG exact is false as well, so at least the stream is written and the text is not
    // empty.
    if (!e.exact) {
      text += (text.empty() ? "" : " ") + std::string("stream ") +
              Quote(AddFile(leaf + ".stream", std::vector<uint8_t>(stream, stream + n)));
    }
    return text;
  }

  void Icons() {
    const Section& s = sections_[kSectionPicture];
    Cursor c(s, kSectionPicture);
    out_ += "\n" + SectionHead(kSectionPicture, false) + " {\n";
    for (uint32_t i = 0; i < s.count; ++i) {
      uint32_t n = c.U32("an icon");
      const uint8_t* stream = c.Take(n, "an icon");
      // An icon record carries no size of its own; 32 x 32 is fixed here.
      out_ += "  " + ImageSourceText("icon_" + std::to_string(i), stream, n, 32, 32) + "  // " + std::to_string(i) + "\n";
    }
    c.ExpectEnd("icon");
    out_ += "}\n";
  }

  void Maps() {
    const Section& s = sections_[kSectionMap];
    Cursor c(s, kSectionMap);
    out_ += "\n" + SectionHead(kSectionMap, false) + " {\n";
    for (uint32_t i = 0; i < s.count; ++i) {
      uint32_t width = c.U32("a map");
      uint32_t height = c.U32("a map");
      const uint64_t cells = static_cast<uint64_t>(width) * height;
      // A cell is two 32-bit numbers, 8 bytes. Dividing what is left, instead of multiplying cells
      // by 8, avoids a product that could wrap.
      if (cells > c.left() / 8) Damaged("MAP: the cells of map " + std::to_string(i) + " run past the end of the section");
      out_ += "  map " + std::to_string(width) + " " + std::to_string(height) + " {  // " + std::to_string(i) +
              ", bottom row first\n";
      // A map of width 0 has no cells but may state any height; the test of width keeps the loop
      // from writing that many empty lines.
      for (uint64_t row = 0; width > 0 && row < height; ++row) {
        std::string line = "   ";
        for (uint64_t col = 0; col < width; ++col) {
          uint32_t icon = c.U32("a map cell");
          uint32_t parameter = c.U32("a map cell");
          // 0xFFFFFFFF is written as '_', and a parameter of 0 is left out. Icon 3 with parameter
          // 7 reads 3:7.
          line += " " + (icon == 0xFFFFFFFFu ? std::string("_") : std::to_string(icon));
          if (parameter) line += ":" + std::to_string(parameter);
        }
        out_ += line + "\n";
      }
      out_ += "  }\n";
    }
    c.ExpectEnd("map");
    out_ += "}\n";
  }

  void Pictures() {
    const Section& s = sections_[kSectionBackground];
    Cursor c(s, kSectionBackground);
    out_ += "\n" + SectionHead(kSectionBackground, false) + " {\n";
    for (uint32_t i = 0; i < s.count; ++i) {
      uint32_t width = c.U32("a picture");
      uint32_t height = c.U32("a picture");
      uint32_t n = c.U32("a picture");
      const uint8_t* stream = c.Take(n, "a picture");
      // The size is written out because a picture kept as a bare stream has nothing else in the
      // text that tells it.
      out_ += "  picture " + std::to_string(width) + " " + std::to_string(height) + " " +
              ImageSourceText("picture_" + std::to_string(i), stream, n, width, height) + "  // " +
              std::to_string(i) + "\n";
    }
    c.ExpectEnd("picture");
    out_ += "}\n";
  }

  // A sprite is a 32-byte header and phases x directions streams, each with its length in front.
  // The pictures are drawn into one sheet. If a single one would not come back byte for byte, the
  // streams of the whole sprite are saved beside it.
  void Sprites() {
    const Section& s = sections_[kSectionSprite];
    Cursor c(s, kSectionSprite);
    out_ += "\n" + SectionHead(kSectionSprite, false) + " {\n";
    for (uint32_t i = 0; i < s.count; ++i) {
      const uint8_t* h = c.Take(32, "a sprite header");
      const uint32_t phases = ReadU32(h), directions = ReadU32(h + 4), rest = ReadU32(h + 8);
      const uint16_t width = ReadU16(h + 12), height = ReadU16(h + 14);
      const uint32_t delay = ReadU32(h + 16), level = ReadU32(h + 20);
      const double steps = ReadF64(h + 24);
      const uint64_t count = static_cast<uint64_t>(phases) * directions;
      // Each picture takes at least the 4 bytes of its length, so this bounds the loop below
      // however large the two stored factors are.
      if (count > c.left() / 4) Damaged("SPRITE: the pictures of sprite " + std::to_string(i) + " run past the end of the section");
      const uint64_t first = c.at();
      std::vector<std::pair<const uint8_t*, uint32_t>> streams;
      for (uint64_t k = 0; k < count; ++k) {
        uint32_t n = c.U32("a sprite picture");
        streams.emplace_back(c.Take(n, "a sprite picture"), n);
      }
      // Covers the length fields as well as the streams, so the saved file is a straight copy of
      // this part of the section.
      const uint8_t* all = s.data + first;
      const uint64_t all_size = c.at() - first;
      out_ += "  sprite {  // " + std::to_string(i) + "\n";
      out_ += "    phases " + std::to_string(phases) + " directions " + std::to_string(directions) + " rest " +
              std::to_string(rest) + " size " + std::to_string(width) + " " + std::to_string(height) + "\n";
      out_ += "    delay " + std::to_string(delay) + " level " + std::to_string(level) + " steps " + Real(steps) + "\n";
      // One sheet: phases across, directions down.
      const uint64_t sheet_w = static_cast<uint64_t>(width) * phases, sheet_h = static_cast<uint64_t>(height) * directions;
      // Stays true when no sheet is made; the missing PNG alone then causes the streams to be
      // written.
      bool exact = true;
      std::optional<std::vector<uint8_t>> png;
      if (count > 0 && width > 0 && height > 0 && sheet_w <= 32768 && sheet_h <= 32768 &&
          sheet_w * sheet_h <= kMaxPngPixels) {
        RgbaImage sheet;
        sheet.width = static_cast<int>(sheet_w);
        sheet.height = static_cast<int>(sheet_h);
        sheet.pixels.assign(sheet_w * sheet_h * 4, 0);
        for (uint64_t k = 0; k < count; ++k) {
          std::vector<uint8_t> indices(static_cast<size_t>(width) * height);
          const bool sound = Expand(indices.data(), static_cast<int64_t>(indices.size()), streams[k].first,
                                    streams[k].second, width);
          if (!sound || !IndicesSurviveImport(indices)) exact = false;
          // After one failure the answer is settled, so the remaining pictures are drawn but no
          // longer compressed.
          if (exact) {
            std::vector<uint8_t> again = CompressImage(indices, width);
            exact = again.size() == streams[k].second && std::memcmp(again.data(), streams[k].first, again.size()) == 0;
          }
          RgbaImage cell = RenderIndices(indices, width, height);
          // With 4 phases, picture 5 lies in column 1 (5 % 4) and row 1 (5 / 4). phases is not 0
          // here, because count is above 0.
          const uint64_t x0 = (k % phases) * width, y0 = (k / phases) * height;
          for (int row = 0; row < height; ++row) {
            std::memcpy(sheet.pixels.data() + ((y0 + row) * sheet_w + x0) * 4,
                        cell.pixels.data() + static_cast<size_t>(row) * width * 4, static_cast<size_t>(width) * 4);
          }
        }
        std::vector<uint8_t> bytes;
        std::string error;
        if (EncodePng(sheet, &bytes, &error)) png = std::move(bytes);
      }
      std::string leaf = "sprite_" + std::to_string(i);
      std::string line = "   ";
      if (png) line += " sheet " + Quote(AddFile(leaf + ".png", std::move(*png)));
      if (!png || !exact) line += " pictures " + Quote(AddFile(leaf + ".pictures", std::vector<uint8_t>(all, all + all_size)));
      // A sprite without pictures has neither a sheet nor streams, and its line is left out.
      if (png || count > 0 || all_size > 0) out_ += line + "\n";
      out_ += "  }\n";
    }
    c.ExpectEnd("sprite");
    out_ += "}\n";
  }

  // ---- SOUND, MUSIC ------------------------------------------------------------------

  static void PutU32(std::vector<uint8_t>& b, uint32_t v) {
    // Low byte first, as a RIFF file requires, whatever the byte order of the host.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  static void PutU16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }

  // A WAVE file of a sound record, or nothing when it has no WAVE form.
  static std::optional<std::vector<uint8_t>> WaveOf(const SoundRecord& sound) {
    std::vector<uint8_t> fmt, data;
    if (sound.format_tag == 1) {
      PutU16(fmt, 1);
      PutU16(fmt, sound.channels);
      PutU32(fmt, sound.rate);
      // Bytes per frame, with the bits of a sample rounded up to whole bytes: 2 channels of 16
      // bits give 2 x 2 = 4, which at a rate of 22050 makes 88200 bytes per second.
      const uint32_t align = static_cast<uint32_t>(sound.channels) * ((sound.bits + 7) / 8);
      PutU32(fmt, sound.rate * align);
      PutU16(fmt, static_cast<uint16_t>(align));
      PutU16(fmt, sound.bits);
      data = sound.data;
    } else {
      // With another format tag, the data begins with its own format header: 18 bytes, of which
      // the last two give the number of extra bytes behind them. That header becomes the fmt chunk
      // and the rest the data chunk. Data too short for its header has no WAVE form.
      if (sound.data.size() < 18) return std::nullopt;
      const size_t header = 18u + ReadU16(sound.data.data() + 16);
      if (header > sound.data.size()) return std::nullopt;
      fmt.assign(sound.data.begin(), sound.data.begin() + static_cast<std::ptrdiff_t>(header));
      data.assign(sound.data.begin() + static_cast<std::ptrdiff_t>(header), sound.data.end());
    }
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    PutU32(file, static_cast<uint32_t>(fmt.size()));
    file.insert(file.end(), fmt.begin(), fmt.end());
    // RIFF chunks are padded to an even length, and the padding byte is not counted in the chunk's
    // size.
    if (fmt.size() & 1) file.push_back(0);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    PutU32(file, static_cast<uint32_t>(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    if (data.size() & 1) file.push_back(0);
    // The RIFF size leaves out the first 8 bytes, which are the tag and the size itself. It is
    // known only now, so it replaces the zeros put at bytes 4 to 7.
    const uint32_t riff = static_cast<uint32_t>(file.size() - 8);
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    return file;
  }

  void Sounds() {
    const Section& s = sections_[kSectionSound];
    Cursor c(s, kSectionSound);
    out_ += "\n" + SectionHead(kSectionSound, false) + " {\n";
    for (uint32_t i = 0; i < s.count; ++i) {
      const uint8_t* h = c.Take(12, "a sound header");
      SoundRecord sound;
      const uint32_t n = ReadU32(h);
      sound.rate = ReadU32(h + 4);
      sound.format_tag = ReadU16(h + 8);
      sound.channels = h[10];
      sound.bits = h[11];
      const uint8_t* data = c.Take(n, "a sound");
      sound.data.assign(data, data + n);
      const std::string leaf = "sound_" + std::to_string(i);
      std::optional<std::vector<uint8_t>> wave = WaveOf(sound);
      bool exact = false;
      if (wave) {
        SoundRecord back;
        std::string error;
        // The new file is parsed again and compared field by field, so a WAV is written only when
        // it leads back to the same record. Otherwise the fields go into the text and the data
        // into a file.
        exact = ParseWav(*wave, &back, &error) && back.rate == sound.rate && back.format_tag == sound.format_tag &&
                back.channels == sound.channels && back.bits == sound.bits && back.data == sound.data;
      }
      std::string line = "  ";
      if (exact) {
        line += "wav " + Quote(AddFile(leaf + ".wav", std::move(*wave)));
      } else {
        line += "sound rate " + std::to_string(sound.rate) + " format " + std::to_string(sound.format_tag) +
                " channels " + std::to_string(sound.channels) + " bits " + std::to_string(sound.bits) + " data " +
                Quote(AddFile(leaf + ".data", std::move(sound.data)));
      }
      out_ += line + "  // " + std::to_string(i) + "\n";
    }
    c.ExpectEnd("sound");
    out_ += "}\n";
  }

  void Musics() {
    const Section& s = sections_[kSectionMusic];
    Cursor c(s, kSectionMusic);
    out_ += "\n" + SectionHead(kSectionMusic, false) + " {\n";
    for (uint32_t i = 0; i < s.count; ++i) {
      uint32_t n = c.U32("a piece of music");
      const uint8_t* p = c.Take(n, "a piece of music");
      std::vector<uint8_t> bytes(p, p + n);
      std::string error;
      const std::string leaf = "music_" + std::to_string(i);
      // The check decides only the keyword and the file extension; the bytes are saved unchanged
      // in both cases.
      if (CheckMidi(bytes, &error)) {
        out_ += "  midi " + Quote(AddFile(leaf + ".mid", std::move(bytes))) + "  // " + std::to_string(i) + "\n";
      } else {
        out_ += "  data " + Quote(AddFile(leaf + ".data", std::move(bytes))) + "  // " + std::to_string(i) + "\n";
      }
    }
    c.ExpectEnd("piece of music");
    out_ += "}\n";
  }

  void Palette() {
    const Section& s = sections_[kSectionPalette];
    std::vector<uint8_t> standard = StandardPaletteBytes();
    // A palette equal to the standard one shrinks to a single word. The sizes are compared before
    // the bytes, so that memcmp stays within the standard table. Any other palette is kept raw.
    if (s.count == kPaletteColours && s.size == standard.size() && std::memcmp(s.data, standard.data(), s.size) == 0) {
      out_ += "\n" + SectionHead(kSectionPalette, false) + " standard\n";
    } else {
      Raw(kSectionPalette);
    }
  }

  const uint8_t* data_;
  size_t size_;
  std::string name_;
  std::string origin_;
  bool scrambled_ = false;
  Section sections_[kSectionCount];
  std::string out_;
  WrittenSource result_;
  // The first number under which each import name stands; empty when the section was written raw.
  std::map<std::string, int32_t> import_of_;
  std::vector<TextBlockBytes> text_blocks_;
  // The first language block in UTF-8, by text number. It serves the comments; Texts works from
  // text_blocks_.
  std::vector<std::string> comment_texts_;
  // By section and then by record number; filled for the global and local sections alone.
  std::vector<std::string> definition_names_[kSectionCount];
};

// Creates each leading part in turn: for out/a it makes out, then out/a. A leading slash gives an
// empty part, which is skipped. A folder that exists already is no error, so writing to the same
// place again works.
bool MakeDirectories(const std::string& path, std::string* error) {
  std::string so_far;
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    so_far = path.substr(0, slash);
    at = slash + 1;
    if (so_far.empty()) continue;
    if (mkdir(so_far.c_str(), 0755) != 0 && errno != EEXIST) {
      *error = "cannot create the folder '" + so_far + "': " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

}  // namespace

// Throws SourceWriteError on a damaged container. The result holds copies, so the container's
// bytes may go away after the call.
WrittenSource WriteSource(const uint8_t* container, size_t size, const std::string& name, const std::string& origin) {
  return Writer(container, size, name, origin).Run();
}

// Finds the container in a program file, converts it and saves the result below dir, or in the
// current folder when dir is empty. On failure it returns false with a message in error; written
// is set on success alone.
bool WriteSourceFromFile(const std::string& program, const std::string& dir, std::string* written, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadRegularFile(program, kDumpSizeCap, "programs to write back as source", &bytes, error)) {
    *error = "'" + program + "': " + *error;
    return false;
  }
  const ContainerLocation location = LocateContainerInFile(bytes.data(), bytes.size());
  if (location.source == ContainerSource::kNone) {
    *error = "'" + program + "' holds no program container";
    return false;
  }
  // games/demo.exe gives demo. A dot in first place does not start an extension, so .demo stays
  // whole.
  std::string name = program.substr(program.find_last_of('/') == std::string::npos ? 0 : program.find_last_of('/') + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  if (name.empty()) name = "program";
  const std::string leaf = program.substr(program.find_last_of('/') == std::string::npos ? 0 : program.find_last_of('/') + 1);
  WrittenSource source;
  try {
    source = WriteSource(bytes.data() + location.offset, location.size, name, leaf);
  } catch (const SourceWriteError& damaged) {
    *error = "'" + program + "': " + damaged.what();
    return false;
  }
  // Everything is known before the first file is written.
  const std::string base = dir.empty() ? "." : dir;
  if (!MakeDirectories(base, error)) return false;
  // The folder's name must match the prefix that AddFile puts before each path.
  if (!source.files.empty() && !MakeDirectories(base + "/" + name + "-assets", error)) return false;
  // Assets are saved first and the source last, so a failure on the way does not leave a new
  // source naming files that were not written.
  for (const auto& [path, content] : source.files) {
    if (!WriteFileAtomically(base + "/" + path, content, 0644, error)) return false;
  }
  const std::string kls = base + "/" + name + ".kls";
  if (!WriteFileAtomically(kls, std::vector<uint8_t>(source.source.begin(), source.source.end()), 0644, error)) {
    return false;
  }
  *written = kls;
  return true;
}

}  // namespace kolvo::builder
