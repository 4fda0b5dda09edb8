// Fuzz target: an EPG cache file image -> the cache reader -> every sound entry's events into an
// event table, with lookups over what was taken.
#include <cstddef>
#include <cstdint>

#include "broadcast/epg/epg_cache.h"
#include "broadcast/epg/epg_table.h"
#include "broadcast/si/si_section.h"
#include "fuzz_tables.h"

namespace {

void take(const uint8_t* section, int length, void* user) {
  // The reader hands on whole sections only: their header length and CRC agree with the bytes.
  if (!si_sectionValid(section, length)) __builtin_trap();
  epgTable_addSection(static_cast<EpgTable*>(user), section, length);
}

void look(EpgService service, void* user) {
  auto* table = static_cast<EpgTable*>(user);
  epgTable_between(table, service, 0, 0xFFFFFFFFu, nullptr, nullptr);
  epgTable_eventAt(table, service, 1700000000u);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  useFuzzCharsetTables();
  if (size > (1u << 22)) return 0;
  EpgTable* table = epgTable_new();
  EpgCacheScan scan = epgCacheScan(data, static_cast<int32_t>(size), take, table);
  if (scan.sound && !scan.banner) __builtin_trap();
  epgTable_forEachService(table, look, table);
  epgTable_delete(table);
  return 0;
}
