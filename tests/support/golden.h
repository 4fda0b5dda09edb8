#pragma once
// Comparing a rendered picture with its reviewed copy: pixels compare exactly on their red, green and
// blue (the PNG files keep no alpha), and a difference is reported with the place of the first one.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

inline testing::AssertionResult samePicture(const uint32_t* expected, const uint32_t* actual, int32_t width,
                                            int32_t height) {
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < size_t(width) * size_t(height); i++)
    if ((expected[i] ^ actual[i]) & 0xFFFFFF) first = differing++ ? first : i;
  if (differing == 0) return testing::AssertionSuccess();
  char colours[40];
  std::snprintf(colours, sizeof colours, "%06X expected, %06X drawn", unsigned(expected[first] & 0xFFFFFF),
                unsigned(actual[first] & 0xFFFFFF));
  return testing::AssertionFailure() << differing << " pixels differ, the first at (" << first % width << ", "
                                     << first / width << "): " << colours;
}
