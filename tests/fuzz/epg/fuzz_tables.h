#pragma once
// Character tables of the right shape without the resource archive (Latin-1 code pages), so the
// targets decode texts as the receiver does.
#include <cstdint>
#include <cstring>

#include "runtime/text/charset_tables.h"

inline int32_t fuzzCharsetTables(const char* member, void* dst, int32_t capacity) {
  auto* out = static_cast<uint8_t*>(dst);
  for (int32_t i = 0; i < capacity / 2; ++i) {
    int u = std::strcmp(member, kCharsetIsoMember) == 0 ? 0xA0 + i % kCharsetIsoBlock : i;
    out[2 * i] = static_cast<uint8_t>(u);
    out[2 * i + 1] = static_cast<uint8_t>(u >> 8);
  }
  return capacity;
}

inline void useFuzzCharsetTables() {
  static const bool registered = (charset_setTableLoader(fuzzCharsetTables), true);
  (void)registered;
}
