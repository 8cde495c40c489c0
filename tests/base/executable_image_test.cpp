#include "base/executable_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "tests/launcher/fixture_bytes.h"

namespace kolvo {
namespace {

using fixtures::Bytes;

Bytes DescriptorBytes(uint64_t offset, uint64_t size) {
  const EmbeddedDescriptor own = OwnDescriptor();
  Bytes b(own.marker, own.marker + kDescriptorMarkerSize);
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(offset >> (8 * i)));
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(size >> (8 * i)));
  return b;
}

// A stand-in for the runtime's file: ELF magic, noise, the descriptor, noise.
Bytes FakeRuntime(size_t before, size_t after, uint32_t seed = 7) {
  std::mt19937 random(seed);
  Bytes b = {0x7F, 'E', 'L', 'F'};
  for (size_t i = 0; i < before; ++i) b.push_back(static_cast<uint8_t>(random()));
  const Bytes descriptor = DescriptorBytes(0, 0);
  b.insert(b.end(), descriptor.begin(), descriptor.end());
  for (size_t i = 0; i < after; ++i) b.push_back(static_cast<uint8_t>(random()));
  return b;
}

TEST(ExecutableImage, OwnDescriptorIsFreshInAnUnpatchedBinary) {
  const EmbeddedDescriptor own = OwnDescriptor();
  EXPECT_EQ(own.container_offset, 0u);
  EXPECT_EQ(own.container_size, 0u);
  int nonzero = 0;
  for (uint8_t byte : own.marker) nonzero += byte != 0;
  EXPECT_GE(nonzero, 12);
}

TEST(ExecutableImage, FindsTheFirstDescriptorWithRoomForItsFields) {
  const Bytes runtime = FakeRuntime(1000, 500);
  EXPECT_EQ(FindDescriptor(runtime.data(), runtime.size()), 1004);

  Bytes twice = runtime;
  const Bytes second = DescriptorBytes(1, 2);
  twice.insert(twice.end(), second.begin(), second.end());
  EXPECT_EQ(FindDescriptor(twice.data(), twice.size()), 1004);

  // The marker alone at the very end, without its two fields, does not count.
  Bytes cut = {0x7F, 'E', 'L', 'F', 1, 2, 3};
  const EmbeddedDescriptor own = OwnDescriptor();
  cut.insert(cut.end(), own.marker, own.marker + kDescriptorMarkerSize);
  cut.resize(cut.size() + 15, 0);
  EXPECT_EQ(FindDescriptor(cut.data(), cut.size()), -1);
  cut.push_back(0);
  EXPECT_EQ(FindDescriptor(cut.data(), cut.size()), 7);

  EXPECT_EQ(FindDescriptor(nullptr, 100), -1);
  Bytes none(5000, 0x4B);
  EXPECT_EQ(FindDescriptor(none.data(), none.size()), -1);
}

TEST(ExecutableImage, MadeExecutableCarriesTheContainerAtAnAlignedOffset) {
  const Bytes runtime = FakeRuntime(5000, 3000);
  const Bytes container = fixtures::MinimalContainer();
  Bytes executable;
  ASSERT_TRUE(MakeExecutable(runtime.data(), runtime.size(), container.data(), container.size(),
                             &executable));
  const int64_t position = FindDescriptor(executable.data(), executable.size());
  ASSERT_EQ(position, 5004);
  const EmbeddedDescriptor patched = ReadDescriptor(executable.data(), position);
  EXPECT_EQ(patched.container_offset, 8192u);
  EXPECT_EQ(patched.container_size, container.size());
  ASSERT_EQ(executable.size(), 8192u + container.size());
  // Everything but the descriptor's fields is the runtime, then zero padding.
  for (size_t i = 0; i < runtime.size(); ++i) {
    if (i >= 5020 && i < 5036) continue;
    ASSERT_EQ(executable[i], runtime[i]) << i;
  }
  for (size_t i = runtime.size(); i < 8192; ++i) ASSERT_EQ(executable[i], 0) << i;
  EXPECT_EQ(0, std::memcmp(executable.data() + 8192, container.data(), container.size()));

  const ContainerLocation found = LocateContainerInFile(executable.data(), executable.size());
  EXPECT_EQ(found.source, ContainerSource::kEmbedded);
  EXPECT_EQ(found.offset, 8192u);
  EXPECT_EQ(found.size, container.size());

  // Embedding again into the made executable replaces the old container.
  const Bytes other(777, 0x5A);
  Bytes again;
  ASSERT_TRUE(MakeExecutable(executable.data(), executable.size(), other.data(), other.size(),
                             &again));
  ASSERT_EQ(again.size(), 8192u + other.size());
  EXPECT_EQ(ReadDescriptor(again.data(), position).container_size, other.size());
  EXPECT_EQ(again[8192], 0x5A);

  // A runtime that ends exactly on the boundary needs no padding.
  const Bytes aligned = FakeRuntime(4096 - 4 - 32, 0);
  ASSERT_EQ(aligned.size(), 4096u);
  Bytes exact;
  ASSERT_TRUE(MakeExecutable(aligned.data(), aligned.size(), container.data(), container.size(),
                             &exact));
  EXPECT_EQ(ReadDescriptor(exact.data(), 4064).container_offset, 4096u);

  const Bytes no_descriptor(9000, 1);
  EXPECT_FALSE(MakeExecutable(no_descriptor.data(), no_descriptor.size(), container.data(),
                              container.size(), &exact));
}

TEST(ExecutableImage, LocatesContainersInFilesOfEachKind) {
  const Bytes container = fixtures::MinimalContainer();
  Bytes with_descriptor = FakeRuntime(100, 100);

  struct Case {
    const char* name;
    Bytes file;
    ContainerSource source;
    uint64_t offset;
    uint64_t size;
  };
  auto elf_pointing = [&](uint64_t offset, uint64_t size) {
    Bytes b = FakeRuntime(100, 2000);
    const Bytes d = DescriptorBytes(offset, size);
    std::copy(d.begin(), d.end(), b.begin() + 104);
    return b;
  };
  const Case cases[] = {
      {"bare container", container, ContainerSource::kBare, 0, container.size()},
      {"bare noise", Bytes(10, 3), ContainerSource::kBare, 0, 10},
      {"fresh runtime", with_descriptor, ContainerSource::kNone, 0, 0},
      {"ELF without descriptor", Bytes{0x7F, 'E', 'L', 'F', 0, 0, 0, 0}, ContainerSource::kNone, 0, 0},
      {"descriptor inside file", elf_pointing(200, 1000), ContainerSource::kEmbedded, 200, 1000},
      // The fake runtime is 2136 bytes long.
      {"descriptor up to the end", elf_pointing(2100, 36), ContainerSource::kEmbedded, 2100, 36},
      {"descriptor one past end", elf_pointing(2100, 37), ContainerSource::kNone, 0, 0},
      {"descriptor offset past end", elf_pointing(5000, 1), ContainerSource::kNone, 0, 0},
      {"descriptor wrapping 64 bits", elf_pointing(~0ull, 2), ContainerSource::kNone, 0, 0},
      {"descriptor size wrapping", elf_pointing(16, ~0ull - 8), ContainerSource::kNone, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ContainerLocation found = LocateContainerInFile(c.file.data(), c.file.size());
    EXPECT_EQ(found.source, c.source);
    EXPECT_EQ(found.offset, c.offset);
    EXPECT_EQ(found.size, c.size);
  }
  EXPECT_EQ(LocateContainerInFile(nullptr, 0).source, ContainerSource::kNone);
}

TEST(ExecutableImage, ReadsTheWindowsSectionWithEveryOffsetChecked) {
  const Bytes container = fixtures::MinimalContainer();  // 592 bytes, padded to 1024
  using fixtures::WindowsSpec;
  struct Case {
    const char* name;
    WindowsSpec spec;
    int64_t cut;  // bytes removed from the end of the file
    bool found;
    uint64_t size;
  };
  auto spec = [](auto change) {
    WindowsSpec s;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"well formed", WindowsSpec{}, 0, true, 592},
      {"virtual size 0 takes the raw size", spec([](WindowsSpec& s) { s.virtual_size = 0; }), 0,
       true, 1024},
      {"virtual size above raw takes the raw size",
       spec([](WindowsSpec& s) { s.virtual_size = 5000; }), 0, true, 1024},
      {"raw size 0", spec([](WindowsSpec& s) { s.virtual_size = 0; s.raw_size = 0; }), 0, true, 0},
      {"raw data cut short", WindowsSpec{}, 433, false, 0},
      {"raw data cut to the virtual size", WindowsSpec{}, 432, true, 592},
      {"raw pointer past end", spec([](WindowsSpec& s) { s.raw_pointer = 0x7FFFFFF0; }), 0, false, 0},
      {"raw pointer plus size wraps 32 bits",
       spec([](WindowsSpec& s) { s.raw_pointer = 0xFFFFFF00; s.virtual_size = 0x200; s.raw_size = 0x200; }),
       0, false, 0},
      {"other section name", spec([](WindowsSpec& s) { s.section_name = ".klvprX"; }), 0, false, 0},
      {"longer section name", spec([](WindowsSpec& s) { s.section_name = ".klvprgs"; }), 0, false, 0},
      {"header pointer past end", spec([](WindowsSpec& s) { s.pe_offset = 0x7FFFFFFF; }), 0, false, 0},
      {"section table past end", spec([](WindowsSpec& s) { s.optional_size = 0xFFFF; }), 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file;
    if (c.spec.pe_offset == 0x7FFFFFFF) {
      WindowsSpec at_80 = c.spec;
      at_80.pe_offset = 0x80;
      file = fixtures::BuildWindowsExecutable(container, at_80);
      fixtures::PutU32(file, 0x3C, c.spec.pe_offset);
    } else if (c.spec.optional_size == 0xFFFF) {
      file = fixtures::BuildWindowsExecutable(container, WindowsSpec{});
      fixtures::PutU16(file, 0x80 + 20, 0xFFFF);
    } else {
      file = fixtures::BuildWindowsExecutable(container, c.spec);
    }
    file.resize(file.size() - static_cast<size_t>(c.cut));
    const ContainerLocation found = LocateContainerInFile(file.data(), file.size());
    EXPECT_EQ(found.source, c.found ? ContainerSource::kWindowsSection : ContainerSource::kNone);
    EXPECT_EQ(found.size, c.size);
    if (c.found && c.size >= container.size()) {
      EXPECT_EQ(0, std::memcmp(file.data() + found.offset, container.data(), container.size()));
    }
  }
  // Headers broken before the section table.
  Bytes file = fixtures::BuildWindowsExecutable(container, WindowsSpec{});
  Bytes no_signature = file;
  no_signature[0x80] = 'N';
  EXPECT_EQ(LocateWindowsSection(no_signature.data(), no_signature.size()).source,
            ContainerSource::kNone);
  for (size_t size : {0, 2, 0x3F, 0x40, 0x80, 0x80 + 23, 0x80 + 24 + 0xE0 + 79}) {
    EXPECT_EQ(LocateWindowsSection(file.data(), size).source, ContainerSource::kNone) << size;
  }
  EXPECT_EQ(LocateWindowsSection(file.data(), 0x80 + 24 + 0xE0 + 80).source, ContainerSource::kNone);
}

class MappedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = ::testing::TempDir() + "mapped_file_test_" + std::to_string(getpid());
    std::ofstream out(path_, std::ios::binary);
    for (int i = 0; i < 10000; ++i) out.put(static_cast<char>(i * 7));
  }
  void TearDown() override { std::remove(path_.c_str()); }
  std::string path_;
};

TEST_F(MappedFileTest, MapsWholeFilesAndRanges) {
  MappedFile whole;
  ASSERT_TRUE(whole.Open(path_));
  ASSERT_EQ(whole.size(), 10000u);
  EXPECT_EQ(whole.data()[9999], static_cast<uint8_t>(9999 * 7));

  struct Case {
    uint64_t offset;
    uint64_t size;
    bool ok;
  };
  const Case cases[] = {{0, 10000, true},  {4096, 100, true}, {4097, 5000, true},
                        {9999, 1, true},   {10000, 0, true},  {9999, 2, false},
                        {10001, 0, false}, {~0ull, 2, false}, {1, ~0ull, false}};
  for (const Case& c : cases) {
    MappedFile range;
    EXPECT_EQ(range.OpenRange(path_, c.offset, c.size), c.ok) << c.offset << " " << c.size;
    if (!c.ok) continue;
    ASSERT_EQ(range.size(), c.size);
    for (uint64_t i = 0; i < c.size; i += 997) {
      ASSERT_EQ(range.data()[i], static_cast<uint8_t>((c.offset + i) * 7));
    }
  }
  MappedFile moved = std::move(whole);
  EXPECT_EQ(moved.size(), 10000u);
  EXPECT_EQ(whole.data(), nullptr);
}

TEST_F(MappedFileTest, RefusesWhatIsNotAReadableFile) {
  MappedFile file;
  EXPECT_FALSE(file.Open(path_ + ".missing"));
  EXPECT_FALSE(file.Open(::testing::TempDir()));
  EXPECT_FALSE(file.Open("/dev/null"));
  const std::string empty = path_ + ".empty";
  { std::ofstream out(empty); }
  EXPECT_TRUE(file.Open(empty));
  EXPECT_EQ(file.size(), 0u);
  EXPECT_EQ(file.data(), nullptr);
  std::remove(empty.c_str());
}

}  // namespace
}  // namespace kolvo
