#pragma once
// Starts the receiver's process layer once before any test of the program runs; a test program
// whose code needs process_init() includes this header in one of its files or in several.
#include <gtest/gtest.h>

#include "runtime/process.h"

namespace orb_test_support {

class ProcessEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_EQ(process_init(), 0); }
};

inline testing::Environment* const kProcessEnvironment = testing::AddGlobalTestEnvironment(new ProcessEnvironment);

}  // namespace orb_test_support
