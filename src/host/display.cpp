/*
 * Holds the screen bitmap behind lock_. Every write and present merges its rectangle, clipped to
 * the bitmap, into one pending bounding box. Each subclass takes that box in pump: the window
 * copies it to the screen, and HeadlessDisplay drops it and just waits for wake() or a time-out.
 * display_open chooses the kind and keeps the single open display in g_display.
 */
#include "host/display.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>

#include "host/display_window.h"
#include "host/png_writer.h"

Display::Display(int32_t width, int32_t height, bool isWindow)
    : pixels_(size_t(width) * size_t(height), 0), width_(width), height_(height), isWindow_(isWindow) {}

// Returns with lock_ held; each call must be matched by endWrite, or the bitmap stays locked.
uint32_t* Display::beginWrite() {
  lock_.lock();
  return pixels_.data();
}

void Display::endWrite(int32_t x, int32_t y, int32_t width, int32_t height) {
  // requestPresent runs only after unlocking, so waking the window never happens with lock_ held.
  queue(x, y, width, height);
  lock_.unlock();
  requestPresent();
}

void Display::present(int32_t x, int32_t y, int32_t width, int32_t height) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    queue(x, y, width, height);
  }
  requestPresent();
}

// Called with lock_ held: adds the clipped rectangle to the pending union.
void Display::queue(int32_t x, int32_t y, int32_t width, int32_t height) {
  // 64-bit bounds keep x + width from overflowing. Example: x = -10 and width = 50 on a 640-wide
  // bitmap give x0 = 0 and x1 = 40.
  int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  int64_t x1 = std::min<int64_t>(int64_t(x) + width, width_), y1 = std::min<int64_t>(int64_t(y) + height, height_);
  if (x1 <= x0 || y1 <= y0) return;
  // With nothing pending, the rectangle replaces the zeroed box. A union would otherwise stretch
  // it to the origin.
  if (pendingX1_ <= pendingX0_ || pendingY1_ <= pendingY0_) {
    pendingX0_ = int32_t(x0), pendingY0_ = int32_t(y0), pendingX1_ = int32_t(x1), pendingY1_ = int32_t(y1);
    return;
  }
  pendingX0_ = std::min(pendingX0_, int32_t(x0));
  pendingY0_ = std::min(pendingY0_, int32_t(y0));
  pendingX1_ = std::max(pendingX1_, int32_t(x1));
  pendingY1_ = std::max(pendingY1_, int32_t(y1));
}

bool Display::takePending(int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
  // All-zero fields mean empty, which is also the state set below after each take.
  if (pendingX1_ <= pendingX0_ || pendingY1_ <= pendingY0_) return false;
  x = pendingX0_, y = pendingY0_, width = pendingX1_ - pendingX0_, height = pendingY1_ - pendingY0_;
  pendingX0_ = pendingY0_ = pendingX1_ = pendingY1_ = 0;
  return true;
}

std::vector<uint32_t> Display::copy() {
  std::lock_guard<std::mutex> guard(lock_);
  return pixels_;
}

bool Display::savePng(const std::string& path) {
  // The snapshot is taken under the lock, so the PNG is written without holding it.
  std::vector<uint32_t> snapshot = copy();
  return png_writeRgb(path, snapshot.data(), width_, height_);
}

namespace {

// The bitmap alone: shows nothing, so pending rectangles are simply dropped and a flush need not wake
// the main thread; only wake() and the time-out end its wait.
class HeadlessDisplay final : public Display {
 public:
  HeadlessDisplay(int32_t width, int32_t height) : Display(width, height, false) {}
  // Pending rectangles are taken and dropped under lock_, so a headless display never accumulates
  // them.
  void pump(DisplayEvents*, int32_t timeoutMs) override {
    {
      std::lock_guard<std::mutex> guard(lock_);
      int32_t x, y, w, h;
      takePending(x, y, w, h);
    }
    std::unique_lock<std::mutex> guard(wakeLock_);
    // The predicate ignores spurious wake-ups and catches a wake() that came before the wait
    // began.
    auto woken = [this] { return woken_; };
    if (timeoutMs < 0)
      wakeup_.wait(guard, woken);
    else if (timeoutMs > 0)
      wakeup_.wait_for(guard, std::chrono::milliseconds(timeoutMs), woken);
    // A timeout of 0 does not wait, but still consumes any wake() already recorded.
    woken_ = false;
  }
  void wake() override {
    std::lock_guard<std::mutex> guard(wakeLock_);
    woken_ = true;
    wakeup_.notify_one();
  }

 private:
  std::mutex wakeLock_;
  std::condition_variable wakeup_;
  bool woken_ = false;  // a wake() not yet consumed by pump()
};

Display* g_display = nullptr;

bool headlessForced() {
  const char* choice = std::getenv("ORB_DISPLAY");
  return choice && std::strcmp(choice, "headless") == 0;
}

}  // namespace

Display* display_open(DisplayKind kind, int32_t width, int32_t height) {
  display_close();
  // Sizes outside 1 to 4096 on either side fail before anything is opened.
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return nullptr;
  // A Headless kind skips the window entirely.
  bool wantWindow = kind == DisplayKind::Window || (kind == DisplayKind::Auto && !headlessForced());
  if (wantWindow) {
    // A failed window with kind Window returns null; with Auto, it falls through to headless.
    g_display = display_openWindow(width, height);
    // Auto falls back to headless when no window can be opened.
    if (g_display || kind == DisplayKind::Window) return g_display;
  }
  g_display = new HeadlessDisplay(width, height);
  return g_display;
}

Display* display_current() { return g_display; }

void display_close() {
  // Deleting null is harmless, so closing with nothing open is fine.
  delete g_display;
  g_display = nullptr;
}
