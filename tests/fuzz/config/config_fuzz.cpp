// The configuration readers over untrusted bytes: the first byte picks the layout version, the rest
// is the record. A reader never reads past the end, and a record it accepts is written as the current
// layout and reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/config/configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 20)) return 0;
  const RecordVersion* versions = configVersions();
  const RecordVersion* pick = &versions[data[0] % (kConfigVersion + 1)];
  std::vector<uint8_t> copy(data + 1, data + size);  // exact size: a read past the end is caught
  RecordIn in(copy.data(), copy.data() + copy.size());
  Object* record = pick->reader(in);
  if (in.offset() > static_cast<int64_t>(copy.size())) __builtin_trap();
  if (!record) return 0;
  RecordOut out;
  if (!configWrite(out, record)) __builtin_trap();
  RecordIn again(out.data().data(), out.data().data() + out.size());
  Object* back = versions[0].reader(again);
  RecordOut twice;
  if (!back || !again.atEnd() || !configWrite(twice, back) || twice.data() != out.data()) __builtin_trap();
  object_delete(back);
  object_delete(record);
  return 0;
}
