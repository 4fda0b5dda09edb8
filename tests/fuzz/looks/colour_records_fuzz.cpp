// Skin colour records over any bytes: each record read is whole and of the colour class, the reader
// never reads past the table, and destroying the records returns every block.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gui/theme/theme_colour.h"
#include "runtime/pool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  // An exact-size copy, so that a read past the table is caught.
  std::vector<uint8_t> table(data, data + size);
  const int64_t before = pool_totals().bytesInUse;
  RecordIn in(table.data(), table.data() + table.size());
  while (!in.atEnd()) {
    const int64_t start = in.offset();
    Object* record = themeColorRead(in);
    if (!record) break;
    if (!object_isA(record, ThemeColor::kClassId) || in.offset() - start != kThemeColorRecordBytes) __builtin_trap();
    object_delete(record);
  }
  if (pool_totals().bytesInUse != before) __builtin_trap();
  return 0;
}
