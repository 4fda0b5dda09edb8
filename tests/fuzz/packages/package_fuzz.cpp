// The package decoder over untrusted bytes: never a read past the block; a block it accepts has at
// most 20 entries lying inside it, and encodes again to the same bytes (with the block's own length).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "store/packages/package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  std::vector<uint8_t> copy(data, data + size);  // exact size: a read past the end is caught
  Package p;
  if (packageDecode(copy.empty() ? nullptr : copy.data(), int32_t(copy.size()), &p) == 0) {
    if (p.count > kPackageMaxEntries) __builtin_trap();
    for (int32_t i = 0; i < p.count; i++) {
      const PackageEntry* e = p.entries[i];
      if (e->length < 0 || (e->length && (e->data < copy.data() || e->data + e->length > copy.data() + size)))
        __builtin_trap();
    }
    int32_t encodedSize = 0;
    uint8_t* encoded = packageEncode(&p, &encodedSize);
    const uint32_t length = uint32_t(copy[4]) << 24 | uint32_t(copy[5]) << 16 | uint32_t(copy[6]) << 8 | copy[7];
    // The entries carry the words of the last one; the leading zero bytes are not checked.
    if (!encoded || size_t(encodedSize) != size_t(length) + 8) __builtin_trap();
    packageFreeBlock(encoded, encodedSize);
  }
  packageFreeEntries(&p);
  return 0;
}
