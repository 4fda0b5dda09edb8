// The headless display's pump without a time limit, woken from other threads.
#include "display_wake.h"

namespace {

// The message loop sleeps in pump() without a time limit: only a wake() ends that.
TEST(HeadlessDisplayWake, AnEndlessPumpEndsOnWake) {
  Display* display = display_open(DisplayKind::Headless, 16, 8);
  ASSERT_NE(display, nullptr);
  expectWakesEndThePump(display);
  display_close();
}

}  // namespace
