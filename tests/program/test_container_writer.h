#pragma once
// A small writer of program containers for the loader's tests: sections are
// filled record by record, byte by byte, so that tests can also write
// records that are damaged on purpose.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/container.h"

namespace kolvo::test {

struct TestSection {
  std::vector<uint8_t> bytes;
  uint32_t count = 0;
  int32_t parameters[4] = {};

  TestSection& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  TestSection& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
  TestSection& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
  TestSection& F64(double v) {
    uint8_t raw[8];
    std::memcpy(raw, &v, 8);
    bytes.insert(bytes.end(), raw, raw + 8);
    return *this;
  }
  TestSection& Bytes(const std::vector<uint8_t>& v) {
    bytes.insert(bytes.end(), v.begin(), v.end());
    return *this;
  }
  TestSection& Bytes(std::string_view v) {
    bytes.insert(bytes.end(), v.begin(), v.end());
    return *this;
  }
  // A 32-bit byte count, then the bytes (icons, pictures, music).
  TestSection& Counted(const std::vector<uint8_t>& v) {
    return U32(static_cast<uint32_t>(v.size())).Bytes(v);
  }
  TestSection& Item(uint32_t flags, int32_t ref_section, int32_t ref_index,
                    int32_t data_section, int32_t data_index, int32_t icon_index,
                    int32_t name_index, int32_t func_code) {
    U32(flags).U32(uint32_t(ref_section)).U32(uint32_t(ref_index)).U32(uint32_t(data_section));
    U32(uint32_t(data_index)).U32(uint32_t(icon_index)).U32(uint32_t(name_index));
    U32(uint32_t(func_code));
    ++count;
    return *this;
  }
};

class TestContainer {
 public:
  explicit TestContainer(bool scrambled = false) : scrambled_(scrambled) {}

  TestSection& operator[](int n) { return sections_[n]; }

  // One language block of TEXT, written as given (scramble the bytes
  // yourself for a scrambled container); the section's count is the
  // number of texts of the last block added.
  void AddTextBlock(uint32_t language_id, const std::vector<std::string>& texts) {
    TestSection& text = sections_[kSectionText];
    text.U32(language_id).U32(1252);
    for (const std::string& t : texts) text.U32(uint32_t(t.size())).Bytes(t);
    text.count = static_cast<uint32_t>(texts.size());
    text.parameters[0] = 1;
    ++text.parameters[1];
  }

  // Header, directory and sections. Editor data in CLASS (which nothing
  // reads) keeps every container above the minimum size, so that the last
  // section written ends where the container ends.
  std::vector<uint8_t> Build() const {
    TestSection sections[kSectionCount];
    for (int n = 0; n < kSectionCount; ++n) sections[n] = sections_[n];
    if (sections[kSectionClass].bytes.empty()) {
      sections[kSectionClass].bytes.assign(kMinContainerSize, 0);
    }
    TestSection out;
    out.Bytes(scrambled_ ? std::string_view("REL\x01", 4) : std::string_view("KLV\x01", 4));
    out.U32(kHeaderEditorValue).U32(kDirectoryEnd).U32(kSectionCount);
    for (int n = 0; n < kSectionCount; ++n) {
      out.U32(static_cast<uint32_t>(sections[n].bytes.size())).U32(sections[n].count);
      out.Bytes(std::string_view(kSectionNames[n], 8));
      for (int32_t p : sections[n].parameters) out.U32(static_cast<uint32_t>(p));
    }
    for (const TestSection& s : sections) out.Bytes(s.bytes);
    return out.bytes;
  }

 private:
  bool scrambled_;
  TestSection sections_[kSectionCount];
};

}  // namespace kolvo::test
