#pragma once
// Shared set-up of the EPG tests: the fixture character tables, and a check that every event table,
// event and text went back to its pool.
#include <gtest/gtest.h>

#include <string>

#include "charset_fixture.h"
#include "runtime/pool.h"
#include "runtime/text/dvbtext.h"
#include "runtime/text/utf8.h"
#include "runtime/text/wstr.h"
#include "support/eit_build.h"

class EpgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useFixtureTables();
    epgBytes_ = pool_stats(POOL_SIMAN_EPG).bytesInUse;
    textBytes_ = pool_stats(POOL_FTA_APPLICATION_ARRAY).bytesInUse;
  }
  void TearDown() override {
    EXPECT_EQ(pool_stats(POOL_SIMAN_EPG).bytesInUse, epgBytes_);
    EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_ARRAY).bytesInUse, textBytes_);
  }

 private:
  int64_t epgBytes_ = 0, textBytes_ = 0;
};

// UTF-8 of a wide string ("" for null).
inline std::string utf8(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) {
    char16_t u = *s;
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

inline std::string utf8(const std::u16string_view s) { return utf8(std::u16string(s).c_str()); }
