#include "host/process_end.h"

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define ORB_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORB_LEAK_CHECK 1
#endif
#endif
#ifdef ORB_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

void host_endProcess(int code) {
  std::fflush(nullptr);
#ifdef ORB_LEAK_CHECK
  __lsan_do_leak_check();  // ends the process with the sanitizer's exit code when it finds a leak
#endif
  std::_Exit(code);
}
