#pragma once
// A fixture that loads a test container as start-up does, in English. The
// stacks are emptied first: the bodies of a previous load point into the bytes
// that this one replaces. The bytes sit in a block of exactly their size, so a
// read past the last section is a read past the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/container.h"
#include "base/language.h"
#include "base/memory_manager.h"
#include "program/compiler.h"
#include "program/loader.h"
#include "tests/program/test_container_writer.h"
#include "values/empty_values.h"
#include "values/image_codec.h"
#include "values/program_stacks.h"

namespace kolvo::test {

// The stored form of an image: its compressed stream, without the byte count.
inline std::vector<uint8_t> Compressed(const std::vector<uint8_t>& pixels, int64_t width) {
  std::vector<uint8_t> stream(static_cast<size_t>(CompressBound(int64_t(pixels.size()))));
  stream.resize(static_cast<size_t>(
      Compress(stream.data(), pixels.data(), int64_t(pixels.size()), width)));
  return stream;
}

class LoadedContainerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(memory::Initialise());
    CreateSharedEmptyValues();
  }
  void SetUp() override { SelectLanguage(kEnglishIndex); }
  void TearDown() override {
    ClearProgramStacks();
    ResetCompiler();
  }
  void Load(const TestContainer& container) {
    ClearProgramStacks();
    ResetCompiler();
    const std::vector<uint8_t> built = container.Build();
    bytes_ = std::make_unique<uint8_t[]>(built.size());
    std::copy(built.begin(), built.end(), bytes_.get());
    ASSERT_EQ(CheckContainer(bytes_.get(), built.size(), &view_), ContainerStatus::kValid);
    LoadProgram(view_);
  }

  std::unique_ptr<uint8_t[]> bytes_;
  ContainerView view_;
};

}  // namespace kolvo::test
