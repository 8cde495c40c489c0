/*
 * Lists a container as text, section by section, and stops at the first structural damage.
 * DumpFile reads a file, locates the container in it and hands those bytes to DumpContainer, which
 * runs one Dumper over them. Header and Directory must come first, since they set the scrambling
 * flag and the section table that the later steps read through a Reader. Texts collects the names
 * that the trees print, and the three trees are decoded before the first is printed. Data that
 * runs past its section throws Damaged, which Run turns into a last line and a false result.
 */
#include "tools/builder/container_dump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "base/executable_image.h"
#include "base/func_codes.h"
#include "base/little_endian.h"
#include "base/text_scrambling.h"
#include "host/sound_decoder.h"
#include "values/sound_conversion.h"
#include "values/palette.h"
#include "tools/builder/bounded_file.h"
#include "tools/builder/container_format.h"
#include "tools/builder/text_encoding.h"
#include "values/image_codec.h"

namespace kolvo::builder {
namespace {

std::string Quote(const std::string& utf8) {
  std::string out = "\"";
  // The unsigned loop variable keeps UTF-8 bytes from 0x80 up positive, where a plain char could
  // be negative.
  for (unsigned char c : utf8) {
    AppendQuotedByte(&out, c);
  }
  return out + "\"";
}

// Seventeen significant digits are enough to tell any two doubles apart, at the price of long
// output: 0.1 is listed as 0.10000000000000001.
std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Thrown inside the dumper only; DumpContainer turns it into the report line.
struct Damaged {
  std::string message;
};

// Serves one run: names_, trees_ and expand_budget_ change as the sections are read and are not
// reset. The input bytes are not copied, so they must outlive the object.
class Dumper {
 public:
  Dumper(const uint8_t* data, size_t size, std::ostream& out) : data_(data), size_(size), out_(out) {}

  // The order of the calls is the order of the listing, and also a dependency: the Readers need
  // the table from Directory(), and the trees need the names from Texts(). What was printed before
  // a failure stays in the output. Only Damaged is caught here; other exceptions pass to the
  // caller.
  bool Run() {
    try {
      Header();
      Directory();
      Imports();
      Texts();
      Trees();
      Reals();
      Bools();
      Icons();
      Maps();
      Pictures();
      Sprites();
      Sounds();
      Musics();
      Palette();
      return true;
    } catch (const Damaged& damaged) {
      out_ << "damaged: " << damaged.message << "\n";
      return false;
    }
  }

 private:
  // One directory entry plus its computed position. The offset has 64 bits because it is a sum of
  // 32-bit sizes, which could wrap in 32 bits before Directory() compares it with the container
  // size.
  struct Section {
    uint64_t offset = 0;
    uint32_t size = 0;
    uint32_t count = 0;
    int32_t params[4] = {0, 0, 0, 0};
  };

  // Being noreturn, it lets the checks below go on without a return or an else after a failure.
  [[noreturn]] void Fail(const std::string& message) { throw Damaged{message}; }

  // A reader confined to one section's bytes.
  class Reader {
   public:
    // Takes offset and size from the section table without checking them, so a Reader may be made
    // only after Directory() has accepted every section.
    Reader(Dumper* d, int section) : d_(d), section_(section) {
      const Section& s = d->sections_[section];
      begin_ = d->data_ + s.offset;
      size_ = s.size;
    }
    // Returns a pointer into the input and moves on by n bytes. The test compares n with what is
    // left instead of adding it to at_, so a huge length from the file cannot wrap: with 10 bytes
    // in the section and 6 taken, n = 4 passes and n = 5 fails. at_ thus never exceeds size_,
    // which keeps the subtraction valid. The section name is cut at its first space, as names are
    // padded.
    const uint8_t* Take(size_t n, const std::string& what) {
      if (n > size_ - at_) {
        d_->Fail(std::string(kSectionNames[section_]).substr(0, std::string(kSectionNames[section_]).find(' ')) +
                 ": " + what + " runs past the end of the section (offset " + std::to_string(at_) + " of " +
                 std::to_string(size_) + ")");
      }
      const uint8_t* p = begin_ + at_;
      at_ += n;
      return p;
    }
    uint32_t U32At(const std::string& what) { return ReadU32(Take(4, what)); }
    size_t left() const { return size_ - at_; }

   private:
    Dumper* d_;
    int section_;
    const uint8_t* begin_;
    size_t size_;
    size_t at_ = 0;
  };

  void Header() {
    // This check covers the reads of both Header() and Directory(), which use fixed offsets below
    // kDirectoryEnd.
    if (size_ < kDirectoryEnd) {
      Fail("the container has " + std::to_string(size_) + " bytes, fewer than its header and directory need (" +
           std::to_string(kDirectoryEnd) + ")");
    }
    if (std::memcmp(data_, kPlainMagic, 4) == 0) {
      scrambled_ = false;
    } else if (std::memcmp(data_, kScrambledMagic, 4) == 0) {
      scrambled_ = true;
    } else {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%02X %02X %02X %02X", data_[0], data_[1], data_[2], data_[3]);
      Fail(std::string("wrong magic ") + buf + " (neither KLV\\x01 nor REL\\x01)");
    }
    out_ << "container: " << size_ << " bytes";
    // Only a remark: a small container is still listed in full.
    if (size_ < 500) out_ << " (the runtime refuses containers under 500 bytes)";
    out_ << "\nheader: magic " << (scrambled_ ? "REL\\x01 (texts scrambled)" : "KLV\\x01 (texts plain)")
         << ", editor value " << ReadU32(data_ + 4) << ", first section at " << ReadU32(data_ + 8) << ", "
         << ReadU32(data_ + 12) << " directory entries\n";
  }

  // The file stores no offset per section. The header gives the first one and each further section
  // starts where the previous ends: with a start of 600 and sizes of 100 and 40, the sections
  // begin at 600, 700 and 740. The loop runs over kSectionCount entries whatever entry count the
  // header claims.
  void Directory() {
    uint64_t at = ReadU32(data_ + 8);
    out_ << "directory:\n";
    for (int n = 0; n < kSectionCount; ++n) {
      // An entry is 32 bytes: size, count, eight name bytes, then four parameters from byte 16 on.
      const uint8_t* e = data_ + kHeaderSize + n * kDirectoryEntrySize;
      Section& s = sections_[n];
      s.size = ReadU32(e);
      s.count = ReadU32(e + 4);
      for (int p = 0; p < 4; ++p) s.params[p] = ReadI32(e + 16 + 4 * p);
      s.offset = at;
      std::string name(reinterpret_cast<const char*>(e + 8), 8);
      // The name comes from the file, so bytes outside printable ASCII are replaced to keep the
      // listing one line per entry. Later headings use kSectionNames or fixed words instead.
      for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
      }
      char line[160];
      std::snprintf(line, sizeof line, "  %2d %s offset %8llu size %8u count %6u parameters %d %d %d %d\n", n,
                    name.c_str(), static_cast<unsigned long long>(at), s.size, s.count, s.params[0], s.params[1],
                    s.params[2], s.params[3]);
      out_ << line;
      at += s.size;
    }
    // Checked only after the whole table is printed, so a damaged container still shows the
    // entries that explain the message. No Reader exists yet at this point.
    for (int n = 0; n < kSectionCount; ++n) {
      if (sections_[n].offset + sections_[n].size > size_) {
        Fail("section " + std::to_string(n) + " (" + std::string(kSectionNames[n]) + ") ends at " +
             std::to_string(sections_[n].offset + sections_[n].size) + ", past the container's end at " +
             std::to_string(size_));
      }
    }
  }

  void Imports() {
    Reader r(this, kSectionImport);
    out_ << "IMPORT: " << sections_[kSectionImport].count << " names\n";
    // The count is the file's claim and may be far too high. Each round takes at least the length
    // byte, so the loop ends with a Damaged message once the section is used up; the other record
    // loops are bounded by their reads in the same way.
    for (uint32_t i = 0; i < sections_[kSectionImport].count; ++i) {
      uint8_t n = *r.Take(1, "name length " + std::to_string(i));
      const uint8_t* name = r.Take(n, "name " + std::to_string(i));
      imports_.emplace_back(reinterpret_cast<const char*>(name), n);
      out_ << "  " << i << " " << imports_.back() << "\n";
    }
  }

  // Texts are read before the trees so that the trees can show names.
  void Texts() {
    Reader r(this, kSectionText);
    const Section& s = sections_[kSectionText];
    // Parameter 1 holds the number of language blocks, while the section's count is the number of
    // texts in each block, not in all of them.
    int32_t blocks = s.params[1];
    out_ << "TEXT: " << blocks << " language blocks of " << s.count << " texts\n";
    if (blocks < 0) Fail("TEXT: negative language block count");
    for (int32_t b = 0; b < blocks; ++b) {
      uint32_t language = r.U32At("the language of block " + std::to_string(b));
      uint32_t code_page = r.U32At("the code page of block " + std::to_string(b));
      out_ << "  block " << b << ": language " << language << ", code page " << code_page << "\n";
      std::vector<std::string> texts;
      for (uint32_t t = 0; t < s.count; ++t) {
        uint32_t n = r.U32At("the length of text " + std::to_string(t) + " in block " + std::to_string(b));
        const uint8_t* p = r.Take(n, "text " + std::to_string(t) + " in block " + std::to_string(b));
        // Unscrambling works in place, so it needs a copy; the input bytes are const. The writer
        // applies the same ScrambleText to plain text, so the function has to undo itself.
        std::string bytes(reinterpret_cast<const char*>(p), n);
        if (scrambled_) ScrambleText(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        std::string text = DecodeFromCodePage(bytes, code_page);
        // Empty texts are not listed, but they keep their index, so the printed numbers can have
        // gaps.
        if (n > 0) out_ << "    " << t << ": " << Quote(text) << "\n";
        texts.push_back(text);
      }
      // The first block supplies the names, and later blocks only fill those still empty: with
      // "door" and "" in block 0 and "Tür" and "Haus" in block 1, the names become "door" and
      // "Haus". Every block has s.count texts, so names_[t] exists for each t.
      if (names_.empty()) names_ = texts;
      for (size_t t = 0; t < texts.size(); ++t) {
        if (names_[t].empty()) names_[t] = texts[t];
      }
    }
    if (r.left() > 0) out_ << "  (" << r.left() << " bytes after the last block)\n";
  }

  // Pixels that may still be expanded, 268435456 at the start, shared by icons, pictures and
  // sprites. Sixteen images of the largest size allowed for one, 16777216 pixels, use it up.
  uint64_t expand_budget_ = uint64_t{1} << 28;

  // A negative index or one past the last name gives an empty text instead of a failure, so a tree
  // with bad name numbers is still listed.
  std::string NameText(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= names_.size()) return "";
    return names_[static_cast<size_t>(index)];
  }

  // Decodes all three trees before printing any, because an item can refer to a definition in a
  // tree that is printed later, or further down in its own.
  void Trees() {
    for (int n : {kSectionGlobal, kSectionLocal, kSectionProgram}) {
      Reader r(this, n);
      uint32_t count = sections_[n].count;
      std::vector<ProgramItem>& items = trees_[n];
      for (uint32_t i = 0; i < count; ++i) {
        items.push_back(DecodeProgramItem(r.Take(kProgramItemSize, "item " + std::to_string(i))));
      }
    }
    for (int n : {kSectionGlobal, kSectionLocal, kSectionProgram}) PrintTree(n);
  }

  // A code that is not in the table is shown as its number, such as @123, and does not stop the
  // listing.
  std::string ElementName(int32_t code) const {
    const FuncCodeInfo* info = FindFuncCode(code);
    return info ? std::string(info->name) : "@" + std::to_string(code);
  }

  // The items lie in one flat list, parents before their children; two flag bits rebuild the
  // depth. `open` holds the ancestors of the item being printed, and its size gives the
  // indentation.
  void PrintTree(int n) {
    const std::vector<ProgramItem>& items = trees_[n];
    std::string title(kSectionNames[n]);
    out_ << title.substr(0, title.find(' ')) << ": " << items.size() << " items\n";
    std::vector<size_t> open;
    for (size_t i = 0; i < items.size(); ++i) {
      const ProgramItem& item = items[i];
      std::ostringstream line;
      line << "  " << i << " " << std::string(2 * open.size(), ' ') << ElementName(item.func_code);
      char flags[16];
      std::snprintf(flags, sizeof flags, "0x%02X", item.flags);
      line << " flags " << flags;
      if (item.flags & kItemSwitchedOffMask) line << " off";
      // Section 0 as the reference means that ref_index counts import names; other values name the
      // section of a definition.
      if (item.ref_section == 0) {
        line << " import " << item.ref_index;
      } else {
        line << " ref " << item.ref_section << "," << item.ref_index;
        // Only the global and local trees hold definitions. The index is tested against the tree's
        // size before it is used, since it comes from the file.
        if ((item.ref_section == kSectionGlobal || item.ref_section == kSectionLocal) && item.ref_index >= 0 &&
            static_cast<size_t>(item.ref_index) < trees_[item.ref_section].size()) {
          std::string def = NameText(trees_[item.ref_section][static_cast<size_t>(item.ref_index)].name_index);
          if (!def.empty()) line << " (" << def << ")";
        } else {
          line << " (no such definition)";
        }
      }
      // Data is left out only when both numbers are -1, so a half-set reference stays visible.
      if (item.data_section != -1 || item.data_index != -1) line << " data " << item.data_section << "," << item.data_index;
      if (item.icon_index != -1) line << " icon " << item.icon_index;
      if (item.name_index != -1) line << " name " << item.name_index << " " << Quote(NameText(item.name_index));
      out_ << line.str() << "\n";
      // An item with children becomes the parent of the next one. Otherwise each level that ends
      // here is closed: an item without a next sibling ends its parent's children, and the
      // parent's own flag then decides whether the level above ends too. If item 0 has a child and
      // a next sibling, and item 1 is its last child, item 0 is popped after item 1 and item 2
      // prints at depth 0. An empty stack ends the loop even if the flags do not agree.
      if (item.flags & kItemHasChildren) {
        open.push_back(i);
      } else {
        uint32_t last = item.flags;
        while (!(last & kItemHasNextSibling) && !open.empty()) {
          last = items[open.back()].flags;
          open.pop_back();
        }
      }
    }
  }

  void Reals() {
    Reader r(this, kSectionReal);
    out_ << "REAL: " << sections_[kSectionReal].count << " numbers\n";
    for (uint32_t i = 0; i < sections_[kSectionReal].count; ++i) {
      out_ << "  " << i << ": " << Number(ReadF64(r.Take(8, "number " + std::to_string(i)))) << "\n";
    }
  }

  void Bools() {
    Reader r(this, kSectionBool);
    out_ << "BOOL: " << sections_[kSectionBool].count << " logical values\n";
    for (uint32_t i = 0; i < sections_[kSectionBool].count; ++i) {
      // Any nonzero byte counts as true.
      out_ << "  " << i << ": " << (*r.Take(1, "value " + std::to_string(i)) ? "true" : "false") << "\n";
    }
  }

  // Expands a stream to check it and to count the colours it uses.
  std::string ImageSummary(const uint8_t* stream, uint32_t n, uint32_t width, uint32_t height) {
    // The product is formed in 64 bits, so large claimed sizes are not mistaken for small ones.
    uint64_t pixels = static_cast<uint64_t>(width) * height;
    std::string text = std::to_string(n) + " compressed bytes";
    // Each image and all images together are expanded only up to a budget, so
    // that the dump's time stays bounded whatever sizes a file claims.
    if (pixels == 0 || pixels > (1ull << 24) || pixels > expand_budget_) return text + ", not expanded";
    expand_budget_ -= pixels;
    std::vector<uint8_t> image(pixels);
    bool sound = Expand(image.data(), static_cast<int64_t>(pixels), stream, n, width);
    int transparent = 0;
    // Colour index 0 is the transparent one.
    for (uint8_t p : image) transparent += p == 0;
    text += sound ? ", expands" : ", DAMAGED stream";
    if (transparent) text += ", " + std::to_string(transparent) + " transparent pixels";
    // The pixel exists only from 17 columns and rows on. For a 32 x 32 icon it is byte 16 * 32 +
    // 16 = 528 of the expanded image.
    if (width >= 17 && height >= 17) {
      text += ", pixel (16,16) = " + std::to_string(image[16 * width + 16]);
    }
    return text;
  }

  void Icons() {
    Reader r(this, kSectionPicture);
    out_ << "PICTURE: " << sections_[kSectionPicture].count << " icons\n";
    for (uint32_t i = 0; i < sections_[kSectionPicture].count; ++i) {
      uint32_t n = r.U32At("the size of icon " + std::to_string(i));
      const uint8_t* stream = r.Take(n, "icon " + std::to_string(i));
      out_ << "  " << i << ": 32 x 32, " << ImageSummary(stream, n, 32, 32) << "\n";
    }
  }

  void Maps() {
    Reader r(this, kSectionMap);
    out_ << "MAP: " << sections_[kSectionMap].count << " maps\n";
    for (uint32_t i = 0; i < sections_[kSectionMap].count; ++i) {
      uint32_t w = r.U32At("the width of map " + std::to_string(i));
      uint32_t h = r.U32At("the height of map " + std::to_string(i));
      uint64_t cells = static_cast<uint64_t>(w) * h;
      if (cells * 8 > r.left()) Fail("MAP: map " + std::to_string(i) + " of " + std::to_string(w) + " x " +
                                     std::to_string(h) + " cells runs past the end of the section");
      out_ << "  " << i << ": " << w << " x " << h << " cells";
      if (cells == 0) {
        // Nothing to list: one line however large the other side claims to be.
        out_ << " (no cells)\n";
        continue;
      }
      std::ostringstream rows;
      for (uint32_t y = 0; y < h; ++y) {
        rows << "    row " << y << ":";
        for (uint32_t x = 0; x < w; ++x) {
          const uint8_t* cell = r.Take(8, "a cell");
          // The icon is read as signed, so the bytes FF FF FF FF show as -1. The parameter is
          // added only when it is not zero: icon 5 with parameter 3 prints as 5:3.
          int32_t icon = ReadI32(cell);
          uint32_t parameter = ReadU32(cell + 4);
          rows << " " << icon;
          if (parameter) rows << ":" << parameter;
        }
        rows << "\n";
      }
      out_ << " (icon:parameter, row 0 at the bottom)\n" << rows.str();
    }
  }

  void Pictures() {
    Reader r(this, kSectionBackground);
    out_ << "BACKGRND: " << sections_[kSectionBackground].count << " pictures\n";
    for (uint32_t i = 0; i < sections_[kSectionBackground].count; ++i) {
      uint32_t w = r.U32At("the width of picture " + std::to_string(i));
      uint32_t h = r.U32At("the height of picture " + std::to_string(i));
      uint32_t n = r.U32At("the size of picture " + std::to_string(i));
      const uint8_t* stream = r.Take(n, "picture " + std::to_string(i));
      out_ << "  " << i << ": " << w << " x " << h << ", " << ImageSummary(stream, n, w, h) << "\n";
    }
  }

  void Sprites() {
    Reader r(this, kSectionSprite);
    out_ << "SPRITE: " << sections_[kSectionSprite].count << " sprites\n";
    for (uint32_t i = 0; i < sections_[kSectionSprite].count; ++i) {
      // The fixed part is 32 bytes: three counts, two 16-bit sizes, delay and level, and a double
      // from byte 24 on. The picture streams follow, each with its own byte count.
      const uint8_t* h = r.Take(32, "the header of sprite " + std::to_string(i));
      uint32_t phases = ReadU32(h), directions = ReadU32(h + 4), rest = ReadU32(h + 8);
      uint16_t width = ReadU16(h + 12), height = ReadU16(h + 14);
      out_ << "  " << i << ": " << phases << " phases, " << directions << " directions, " << rest
           << " resting, " << width << " x " << height << ", delay " << ReadU32(h + 16) << ", level "
           << ReadI32(h + 20) << ", steps " << Number(ReadF64(h + 24)) << "\n";
      uint64_t pictures = static_cast<uint64_t>(phases) * directions;
      if (pictures * 4 > r.left()) Fail("SPRITE: sprite " + std::to_string(i) + " has more pictures than the section holds");
      for (uint64_t k = 0; k < pictures; ++k) {
        uint32_t n = r.U32At("the size of picture " + std::to_string(k));
        const uint8_t* stream = r.Take(n, "picture " + std::to_string(k) + " of sprite " + std::to_string(i));
        // Pictures are stored phase by phase within a direction. With 3 phases, picture 7 is phase
        // 1 of direction 2. The division is reached only when there are pictures, so phases is not
        // zero here.
        out_ << "    picture " << k << " (phase " << k % phases << ", direction " << k / phases << "): "
             << ImageSummary(stream, n, width, height) << "\n";
      }
    }
  }

  void Sounds() {
    Reader r(this, kSectionSound);
    out_ << "SOUND: " << sections_[kSectionSound].count << " sounds\n";
    for (uint32_t i = 0; i < sections_[kSectionSound].count; ++i) {
      // The header is the byte count, the rate, the format tag, and one byte each for channels and
      // bits. The data follows it directly.
      const uint8_t* h = r.Take(12, "the header of sound " + std::to_string(i));
      uint32_t n = ReadU32(h);
      const uint8_t* data = r.Take(n, "the data of sound " + std::to_string(i));
      uint16_t tag = ReadU16(h + 8);
      const uint32_t rate = ReadU32(h + 4);
      out_ << "  " << i << ": " << n << " bytes, " << rate << " samples per second, format " << tag
           << FormatName(tag) << ", " << static_cast<int>(h[10]) << " channels, " << static_cast<int>(h[11])
           << " bits";
      // The header counts only as far as the data goes, as the loader reads it.
      uint32_t header = 0;
      // PCM data is samples alone. Other formats begin with an 18-byte header whose last two bytes
      // count extra header bytes: with an extra of 32 and 1000 bytes of data, the header takes 50
      // and the coded stream 950. With only 40 bytes of data it is cut to 40 and marked in the
      // listing.
      if (tag != 1) {
        if (n < 18) {
          out_ << ", format header MISSING";
          header = n;
        } else {
          uint16_t extra = ReadU16(data + 16);
          out_ << ", format header " << 18 + extra << " bytes" << (18u + extra > n ? " (runs past the data)" : "");
          header = std::min<uint32_t>(18u + extra, n);
        }
      }
      // The length is passed on as a signed 32-bit number, so longer data is listed without a
      // duration.
      if (n <= 0x7FFFFFFF) {
        const double seconds = SoundDuration(static_cast<int32_t>(n), static_cast<int32_t>(rate), tag, h[10], h[11],
                                             static_cast<int32_t>(header), data);
        out_ << ", " << FormatSeconds(seconds) << " seconds";
      }
      // Decoding is tried only when the whole format header lies within the data. The test for 18
      // bytes must stand before the read at byte 16.
      if (tag != 1 && header >= 18 && 18u + ReadU16(data + 16) <= n) {
        std::unique_ptr<SoundDecoder> decoder = SoundDecoder::OpenCoded(data, header, data + header, n - header);
        if (decoder == nullptr) {
          out_ << ", cannot be decoded here";
        } else {
          out_ << ", decodes to " << decoder->frames() << " frames of " << decoder->channels() << " channels at "
               << decoder->samples_per_second();
        }
      }
      out_ << "\n";
    }
  }

  static std::string FormatName(uint16_t tag) {
    switch (tag) {
      case 1: return " (PCM)";
      case 2: return " (MS ADPCM)";
      case 3: return " (IEEE float)";
      case 6: return " (A-law)";
      case 7: return " (u-law)";
      case 0x11: return " (IMA ADPCM)";
      case 0x31: return " (GSM 6.10)";
      case 0x50: return " (MPEG)";
      case 0x55: return " (MPEG layer 3)";
      case 0xFFFE: return " (extensible)";
      default: return "";
    }
  }

  static std::string FormatSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
  }

  void Musics() {
    Reader r(this, kSectionMusic);
    out_ << "MUSIC: " << sections_[kSectionMusic].count << " pieces\n";
    for (uint32_t i = 0; i < sections_[kSectionMusic].count; ++i) {
      uint32_t n = r.U32At("the size of music " + std::to_string(i));
      const uint8_t* data = r.Take(n, "music " + std::to_string(i));
      out_ << "  " << i << ": " << n << " bytes";
      // A MIDI header chunk takes 14 bytes, and the length is tested first so that the comparison
      // and the reads below stay inside the data. MIDI numbers are big-endian, unlike those of the
      // container: the bytes 01 02 mean 258 tracks.
      if (n >= 14 && std::memcmp(data, "MThd", 4) == 0) {
        out_ << ", MIDI format " << ((data[8] << 8) | data[9]) << ", " << ((data[10] << 8) | data[11]) << " tracks";
      } else if (n > 0) {
        out_ << ", not a MIDI file";
      }
      out_ << "\n";
    }
  }

  void Palette() {
    Reader r(this, kSectionPalette);
    uint32_t count = sections_[kSectionPalette].count;
    out_ << "PALETTE: " << count << " colours";
    BuildStdPalette();
    int differ = -1;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* q = r.Take(4, "colour " + std::to_string(i));
      // The index is held at 255 for longer palettes, to stay inside the table; those entries
      // count as different anyway. Only the first difference is kept, and a differing fourth byte
      // counts as one.
      const RgbQuad& s = StdPalette.colours[i < 256 ? i : 255];
      if (differ < 0 && (i >= 256 || q[0] != s.blue || q[1] != s.green || q[2] != s.red || q[3] != 0)) {
        differ = static_cast<int>(i);
      }
    }
    if (differ >= 0) {
      out_ << ", differs from the standard palette at entry " << differ << "\n";
    } else {
      // A palette of another length whose entries all match gets no remark, as it is neither
      // different nor complete.
      out_ << (count == kPaletteColours ? ", the standard palette\n" : "\n");
    }
  }

  const uint8_t* data_;
  size_t size_;
  std::ostream& out_;
  bool scrambled_ = false;
  Section sections_[kSectionCount];
  std::vector<std::string> imports_;
  std::vector<std::string> names_;
  std::vector<ProgramItem> trees_[kSectionCount];
};

}  // namespace

bool DumpContainer(const uint8_t* data, size_t size, std::ostream& out) {
  return Dumper(data, size, out).Run();
}

bool DumpFile(const std::string& path, std::ostream& out, std::ostream& err) {
  std::vector<uint8_t> bytes;
  std::string error;
  // A failed read goes to `err`; everything about the contents, damage included, goes to `out`.
  if (!ReadRegularFile(path, kDumpSizeCap, "files to list", &bytes, &error)) {
    err << path << ": cannot read the file: " << error << "\n";
    return false;
  }
  ContainerLocation where = LocateContainerInFile(bytes.data(), bytes.size());
  switch (where.source) {
    // Without a container there is nothing to list, so this counts as a failure although the file
    // itself was read.
    case ContainerSource::kNone:
      out << path << ": an executable without a container\n";
      return false;
    case ContainerSource::kEmbedded:
      out << path << ": executable, container at file offset " << where.offset << "\n";
      break;
    case ContainerSource::kWindowsSection:
      out << path << ": Windows executable, .klvprg section at file offset " << where.offset << "\n";
      break;
    case ContainerSource::kBare:
      out << path << ": container file\n";
      break;
  }
  // The Dumper sees the container alone, so the offsets it prints count from the container's
  // start. For a container at file offset 1000, a section listed at 700 lies at byte 1700 of the
  // file.
  return DumpContainer(bytes.data() + where.offset, static_cast<size_t>(where.size), out);
}

}  // namespace kolvo::builder
