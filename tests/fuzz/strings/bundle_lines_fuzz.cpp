// String bundle members: the 16-byte header and the line reader over any bytes. Every string read
// must be a line that fits, and destroying the bundle returns every block.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gui/theme/resource_bundle.h"
#include "runtime/pool.h"
#include "runtime/text/wstr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  // An exact-size copy, so that a read past the member is caught.
  std::vector<uint8_t> member(data, data + size);
  int64_t before = pool_stats(POOL_FTA_APPLICATION_RESOURCES).bytesInUse;
  ResourceBundle* bundle = bundleFromEntry("xx", member.data(), static_cast<int32_t>(size));
  if (size < 16 && !member.empty() && bundle) __builtin_trap();
  if (bundle) {
    for (const auto& [id, string] : bundle->strings) {
      if (string->serial != id || id > INT32_MAX) __builtin_trap();
      // A string without text looks up as the empty text.
      const char16_t* text = resStringText(string);
      if (wstr_length(text) > kStringLineMax) __builtin_trap();
      const char16_t* found = bundleLookup(bundle, static_cast<int32_t>(id));
      if (text ? found != text : (!found || found[0] != 0)) __builtin_trap();
    }
    bundleDelete(bundle);
  }
  if (pool_stats(POOL_FTA_APPLICATION_RESOURCES).bytesInUse != before) __builtin_trap();
  return 0;
}
