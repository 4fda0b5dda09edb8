// Objects from a module: the object reader and the menu and enquiry bodies over any bytes. Every
// view stays inside the object, texts inside their body, and every block is returned.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/ci/mmi_apdu.h"
#include "runtime/pool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  // An exact-size copy, so that a read past the object is caught.
  std::vector<uint8_t> bytes(data, data + size);
  const int64_t before = pool_stats(POOL_FTA_APPLICATION_MMI).bytesInUse;
  {
    ApduView v;
    if (apduRead(bytes.data(), int32_t(size), &v)) {
      if (v.size > int32_t(size) || v.length < 0 || v.body + v.length != bytes.data() + v.size) __builtin_trap();
      MmiMenuParts menu;
      if (mmiParseMenu(v.body, v.length, &menu)) {
        size_t total = 0;
        for (const MmiText* t : {&menu.title, &menu.subtitle, &menu.bottom}) total += t->bytes.size();
        for (const MmiBuffer& c : menu.choices) total += c.size();
        if (total > size_t(v.length)) __builtin_trap();
      }
      MmiEnquiryParts enquiry;
      if (mmiParseEnquiry(v.body, v.length, &enquiry) && int32_t(enquiry.text.size()) != v.length - 2) __builtin_trap();
      MmiBuffer reply = mmiDisplayReply(v.body, v.length);
      if (reply.size() < 5) __builtin_trap();
    }
  }
  if (pool_stats(POOL_FTA_APPLICATION_MMI).bytesInUse != before) __builtin_trap();
  return 0;
}
