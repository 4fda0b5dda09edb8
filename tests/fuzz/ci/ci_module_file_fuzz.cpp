// The scripted module's menu-tree file over any text, then a few answers: a tree it accepts must
// answer every object with objects that fit the link, and nothing it refuses may insert a module.
#include <cstddef>
#include <cstdint>
#include <string>

#include "devices/ci/ci_module.h"
#include "devices/ci/mmi_apdu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  ciModuleRemove();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const bool inserted = ciModuleInsertText(text, &error);
  if (inserted != ciModulePresent() || (!inserted && error.empty())) __builtin_trap();
  if (!inserted) return 0;
  uint8_t buffer[kMmiObjectMax];
  const MmiBuffer answers[] = {mmiEnterMenuObject(),     mmiMenuAnswerObject(1), mmiMenuAnswerObject(2),
                               mmiAnswerObject("12", 2), mmiMenuAnswerObject(0), mmiAnswerObject(nullptr, 0)};
  for (const MmiBuffer& a : answers) {
    if (ciModuleSend(a.data(), int32_t(a.size())) != 0) __builtin_trap();
    for (int32_t n; (n = ciModulePoll(buffer, kMmiObjectMax)) > 0;) {
      ApduView v;
      if (!apduRead(buffer, n, &v) || v.size != n) __builtin_trap();
    }
  }
  return 0;
}
