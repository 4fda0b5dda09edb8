// One record reader over untrusted bytes: records are read until the reader refuses or the bytes
// end, never past the end; each record read is written again and must read back to the same bytes.
// Built once per reader (ORB_RECORD_READER names it, ORB_RECORD_WRITER its writer, and
// ORB_RECORD_CURRENT the reader of the layout the writer produces).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/channels/codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  std::vector<uint8_t> copy(data, data + size);  // exact size: a read past the end is caught
  RecordIn in(copy.data(), copy.data() + copy.size());
  while (!in.atEnd()) {
    int64_t before = in.offset();
    Object* record = ORB_RECORD_READER(in);
    if (in.offset() < before || in.offset() > static_cast<int64_t>(size)) __builtin_trap();
    if (!record) break;
    RecordOut out;
    if (ORB_RECORD_WRITER(out, record)) {
      RecordIn again(out.data().data(), out.data().data() + out.size());
      Object* back = ORB_RECORD_CURRENT(again);
      RecordOut twice;
      if (!back || !again.atEnd() || !ORB_RECORD_WRITER(twice, back) || twice.data() != out.data()) __builtin_trap();
      object_delete(back);
    }
    object_delete(record);
  }
  return 0;
}
