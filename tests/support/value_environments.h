#pragma once
// Global test environments of the value tests; a test file registers the one
// it needs with ::testing::AddGlobalTestEnvironment.
#include <gtest/gtest.h>

#include "base/memory_manager.h"
#include "tests/support/palette_setup.h"
#include "values/empty_values.h"

namespace kolvo::test {

// The memory manager and the shared empty values.
class EmptyValuesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(memory::Initialise());
    CreateSharedEmptyValues();
  }
};

// Those and the palette tables.
class PaletteEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(SetUpPaletteAndValues()); }
};

}  // namespace kolvo::test
