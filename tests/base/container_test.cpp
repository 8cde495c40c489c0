#include "base/container.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/launcher/fixture_bytes.h"

namespace kolvo {
namespace {

using fixtures::BuildContainer;
using fixtures::Bytes;
using fixtures::ContainerSpec;
using fixtures::MinimalProgramSpec;

// The worked example's directory: (size, count, parameters 0..1).
ContainerSpec ExampleSpec() {
  ContainerSpec spec;
  const uint32_t sizes[16] = {344, 0, 576, 160, 3776, 0, 56, 6283, 0, 1673, 2408, 0, 7916, 0, 0, 896};
  const uint32_t counts[16] = {46, 0, 18, 5, 118, 0, 7, 48, 0, 7, 1, 0, 2, 0, 0, 224};
  for (int n = 0; n < 16; ++n) {
    spec.sections[n].size = sizes[n];
    spec.sections[n].count = counts[n];
    spec.sections[n].data.assign(sizes[n], static_cast<uint8_t>(n));
  }
  spec.sections[7].parameters = {1, 24, 0, 0};
  for (int n : {9, 11, 12}) spec.sections[n].parameters = {1, 0, 0, 0};
  return spec;
}

TEST(Container, ExampleSectionsStartWhereTheSizesPutThem) {
  const Bytes bytes = BuildContainer(ExampleSpec());
  ASSERT_EQ(bytes.size(), 24616u);
  ContainerView view;
  ASSERT_EQ(CheckContainer(bytes.data(), bytes.size(), &view), ContainerStatus::kValid);
  EXPECT_EQ(view.base, bytes.data());
  EXPECT_EQ(view.end, bytes.data() + bytes.size());
  EXPECT_FALSE(view.text_scrambled);
  EXPECT_EQ(HeaderOffset(view), 528u);

  struct Case {
    int n;
    uint64_t offset;
  };
  // Zero-size sections (CLASS, STRUC, BOOL, ...) start where the next one does.
  const Case cases[] = {{0, 528},   {1, 872},   {2, 872},    {3, 1448},   {4, 1608},
                        {5, 5384},  {6, 5384},  {7, 5440},   {8, 11723},  {9, 11723},
                        {10, 13396}, {11, 15804}, {12, 15804}, {13, 23720}, {14, 23720},
                        {15, 23720}};
  for (const Case& c : cases) {
    SCOPED_TRACE("section " + std::to_string(c.n));
    EXPECT_EQ(SectionOffset(view, c.n), c.offset);
    EXPECT_EQ(SectionStart(view, c.n), bytes.data() + c.offset);
    // Each section's bytes were filled with its number: the start is really its data.
    if (SectionSize(view, c.n) != 0) {
      EXPECT_EQ(*SectionStart(view, c.n), c.n);
    }
  }
  EXPECT_EQ(SectionEnd(view, 15), view.end);
  EXPECT_EQ(SectionRecordCount(view, kSectionProgram), 118u);
  EXPECT_EQ(SectionRecordCount(view, kSectionText), 48u);
  EXPECT_EQ(TextLanguageBlockCount(view), 24u);
  EXPECT_EQ(SectionParameter(view, kSectionText, 0), 1);
  // Out-of-range section numbers read nothing.
  EXPECT_EQ(SectionSize(view, 16), 0u);
  EXPECT_EQ(SectionStart(view, -1), nullptr);
  EXPECT_EQ(SectionParameter(view, 7, 4), 0);
}

TEST(Container, MagicSetsTheScramblingFlag) {
  ContainerSpec spec = MinimalProgramSpec();
  spec.magic = {'R', 'E', 'L', 0x01};
  const Bytes scrambled = BuildContainer(spec);
  ContainerView view;
  ASSERT_EQ(CheckContainer(scrambled.data(), scrambled.size(), &view), ContainerStatus::kValid);
  EXPECT_TRUE(view.text_scrambled);

  const Bytes plain = BuildContainer(MinimalProgramSpec());
  ASSERT_EQ(CheckContainer(plain.data(), plain.size(), &view), ContainerStatus::kValid);
  EXPECT_FALSE(view.text_scrambled);
  EXPECT_EQ(SectionStart(view, kSectionLocal), plain.data() + 528);
  EXPECT_EQ(SectionStart(view, kSectionProgram), plain.data() + 560);
}

TEST(Container, RefusesDamagedHeadersAndSizes) {
  struct Case {
    const char* name;
    ContainerSpec spec;
    int64_t size_change;  // bytes cut off (negative) or added at the end
    ContainerStatus status;
  };
  auto with = [](auto change) {
    ContainerSpec spec = MinimalProgramSpec();
    change(spec);
    return spec;
  };
  const Case cases[] = {
      {"well formed", MinimalProgramSpec(), 0, ContainerStatus::kValid},
      {"trailing bytes", MinimalProgramSpec(), 100, ContainerStatus::kValid},
      {"KLV 2", with([](ContainerSpec& s) { s.magic = {'K', 'L', 'V', 0x02}; }), 0,
       ContainerStatus::kBadMagic},
      {"REL 2", with([](ContainerSpec& s) { s.magic = {'R', 'E', 'L', 0x02}; }), 0,
       ContainerStatus::kBadMagic},
      {"lower case", with([](ContainerSpec& s) { s.magic = {'k', 'l', 'v', 0x01}; }), 0,
       ContainerStatus::kBadMagic},
      {"zero magic", with([](ContainerSpec& s) { s.magic = {0, 0, 0, 0}; }), 0,
       ContainerStatus::kBadMagic},
      // Directory count and editor value are never read.
      {"other counts", with([](ContainerSpec& s) { s.directory_count = 3; s.editor_value = 0; }), 0,
       ContainerStatus::kValid},
      {"499 bytes", MinimalProgramSpec(), 499 - 592, ContainerStatus::kTooSmall},
      {"500 bytes, directory cut", MinimalProgramSpec(), 500 - 592, ContainerStatus::kOutOfBounds},
      {"527 bytes", MinimalProgramSpec(), 527 - 592, ContainerStatus::kOutOfBounds},
      {"last section one short", MinimalProgramSpec(), -1, ContainerStatus::kOutOfBounds},
      {"header offset past end", with([](ContainerSpec& s) { s.header_offset = 593; }), 0,
       ContainerStatus::kOutOfBounds},
      {"header offset at end, sections empty",
       with([](ContainerSpec& s) {
         s.header_offset = 592;
         s.sections[3].size = s.sections[4].size = 0;
       }),
       0, ContainerStatus::kValid},
      {"header offset 0xFFFFFFFF", with([](ContainerSpec& s) { s.header_offset = 0xFFFFFFFF; }), 0,
       ContainerStatus::kOutOfBounds},
      {"one size past end", with([](ContainerSpec& s) { s.sections[15].size = 1; }), 0,
       ContainerStatus::kOutOfBounds},
      // In 32 bits these sums wrap back to a small offset.
      {"sizes wrapping 32 bits",
       with([](ContainerSpec& s) {
         s.sections[0].size = 0x80000000u;
         s.sections[1].size = 0x80000000u;
       }),
       0, ContainerStatus::kOutOfBounds},
      {"all sizes maximal",
       with([](ContainerSpec& s) {
         for (auto& section : s.sections) section.size = 0xFFFFFFFFu;
       }),
       0, ContainerStatus::kOutOfBounds},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = BuildContainer(c.spec);
    bytes.resize(static_cast<size_t>(static_cast<int64_t>(bytes.size()) + c.size_change), 0);
    ContainerView view;
    EXPECT_EQ(CheckContainer(bytes.data(), bytes.size(), &view), c.status);
    if (c.status != ContainerStatus::kValid) {
      EXPECT_EQ(view.base, nullptr);
    }
  }
}

TEST(Container, NoBytesIsMissing) {
  ContainerView view;
  EXPECT_EQ(CheckContainer(nullptr, 0, &view), ContainerStatus::kMissing);
  EXPECT_EQ(CheckContainer(nullptr, 10000, &view), ContainerStatus::kMissing);
  const uint8_t tiny[3] = {'K', 'L', 'V'};
  EXPECT_EQ(CheckContainer(tiny, sizeof(tiny), &view), ContainerStatus::kTooSmall);
}

}  // namespace
}  // namespace kolvo
