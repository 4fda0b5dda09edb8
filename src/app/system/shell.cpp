/*
 * Runs the program's main thread. shell_run opens the display, makes pump the system wait, runs
 * start-up, the registered root builder and the started hook, then stays in runLoop until a close
 * is requested. Other threads reach the loop only through the atomic flags and the injected-event
 * queue, and each request wakes g_loopDisplay so that the loop's untimed display pump returns.
 * Injected events and display events both go to the single WindowProc, on the thread that runs the
 * loop or a pump. After the loop every flag is cleared, so a later shell_run starts fresh.
 */
#include "app/system/shell.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "app/system/system_init.h"
#include "app/system/window_proc.h"
#include "graphics/screen/fb.h"
#include "host/message_box.h"
#include "runtime/input/remote_keys.h"

namespace {

// Atomic so that the setters may be called from any thread while shell_run reads them.
std::atomic<RootBuilder> g_rootBuilder{nullptr};
std::atomic<StartedHook> g_startedHook{nullptr};
std::atomic<bool> g_closeRequested{false};
std::atomic<bool> g_quitRequested{false};
// Consumed by runLoop's exchange, so several requests made before the loop sees them run the
// builder once.
std::atomic<bool> g_buildRequested{false};
std::atomic<bool> g_running{false};
std::mutex g_injectedLock;  // guards g_injected and g_loopDisplay
std::deque<HostEvent> g_injected;
Display* g_loopDisplay = nullptr;  // the display whose pump the loop sleeps in, woken by injections
// One instance for the whole program, so its held-key state carries over from pump calls during
// start-up into the loop.
WindowProc g_windowProc;

void deliver(const HostEvent& event) {
  switch (event.type) {
    case HostEvent::KeyDown:
      g_windowProc.onKeyDown(event.keycode, event.scancode, event.modifiers, event.repeat);
      break;
    case HostEvent::KeyUp:
      g_windowProc.onKeyUp(event.keycode, event.scancode, event.modifiers);
      break;
    case HostEvent::Text:
      g_windowProc.onText(event.text.c_str());
      break;
    case HostEvent::Close:
      g_windowProc.onClose();
      break;
    case HostEvent::RemoteKey:
      g_windowProc.onRemoteKey(event.kind, event.code);
      break;
  }
}

// The lock is released before each delivery because a handler such as onClose calls wakeLoop,
// which takes the same mutex. Events injected while one is being delivered are still delivered in
// this drain.
void deliverInjected() {
  for (;;) {
    HostEvent event;
    {
      std::lock_guard<std::mutex> guard(g_injectedLock);
      if (g_injected.empty()) return;
      event = std::move(g_injected.front());
      g_injected.pop_front();
    }
    deliver(event);
  }
}

// Ends the loop's current or next wait.
void wakeLoop() {
  std::lock_guard<std::mutex> guard(g_injectedLock);
  if (g_loopDisplay) g_loopDisplay->wake();
}

void setLoopDisplay(Display* display) {
  std::lock_guard<std::mutex> guard(g_injectedLock);
  g_loopDisplay = display;
}

// Delivers injected events and window events for `ms` milliseconds, asleep in between.
void pump(int32_t ms) {
  Display* display = display_current();
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    deliverInjected();
    // Rounding up keeps a fraction of a millisecond from ending the wait early. For example, 3.2
    // ms left gives 4, and 0.4 ms gives 1 rather than 0.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) return;
    // The display pump takes an int32_t timeout, so a longer remaining wait is clamped to
    // INT32_MAX.
    if (display)
      display->pump(&g_windowProc, int32_t(std::min<int64_t>(left, INT32_MAX)));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(left));
  }
}

// The message loop: sleeps in the display until a window event, a flush or an injection arrives.
void runLoop(Display* display) {
  // Injections are drained before the close check, so events injected ahead of a close are still
  // delivered. After the builder runs, the loop goes back to the drain rather than straight to
  // sleep.
  for (;;) {
    deliverInjected();
    if (g_closeRequested.load()) return;
    if (g_buildRequested.exchange(false)) {
      window_buildResourceImage();
      continue;
    }
    // A timeout of -1 waits until a window event or a wake() from another thread.
    display->pump(&g_windowProc, -1);
  }
}

}  // namespace

void shell_setRootBuilder(RootBuilder builder) { g_rootBuilder = builder; }
void shell_setStartedHook(StartedHook hook) { g_startedHook = hook; }

// The event is queued and the loop woken under one lock, so setLoopDisplay(nullptr) cannot clear
// the pointer between the check and the wake.
void shell_inject(const HostEvent& event) {
  std::lock_guard<std::mutex> guard(g_injectedLock);
  g_injected.push_back(event);
  if (g_loopDisplay) g_loopDisplay->wake();
}

void shell_requestClose() {
  g_closeRequested = true;
  wakeLoop();
}
void shell_requestQuit() {
  // The quit flag is set before the close flag, so once the loop ends on the close, shell_run
  // already sees the quit and skips the question.
  g_quitRequested = true;
  shell_requestClose();
}
void shell_requestResourceImage() {
  g_buildRequested = true;
  wakeLoop();
}
bool shell_isRunning() { return g_running.load(); }

int shell_run(DisplayKind kind) {
  Display* display = display_open(kind, 720, 576);
  if (!display) {
    host_messageBox(nullptr, "Error creating application window", BoxButtons::Ok, BoxIcon::Warning);
    // If no window can be created, a warning is shown and the program exits with code 0.
    return 0;
  }
  std::printf("%s", remote_keyMapText().c_str());
  std::fflush(stdout);
  setLoopDisplay(display);
  // From here on, every system_wait during start-up runs pump, so window events and injections
  // keep being delivered while start-up waits.
  system_setWait(pump);
  system_init();
  if (RootBuilder builder = g_rootBuilder.load()) builder();
  // Set only after the builder returns, so shell_isRunning is true only once the root has been
  // built.
  g_running = true;
  if (StartedHook hook = g_startedHook.load()) hook();
  runLoop(display);
  // The window goes whatever the answer; a builder that could not start gives the exit code.
  int exitCode = g_quitRequested.load() ? 0 : window_askResourceImage();
  // The flags are cleared so that a later shell_run is not closed or rebuilt at once by stale
  // requests.
  g_closeRequested = false;
  g_quitRequested = false;
  g_buildRequested = false;
  g_running = false;
  system_shutdown();
  // The wait hook and the loop display are removed before the framebuffer closes, so nothing pumps
  // or wakes a closed display.
  system_setWait(nullptr);
  setLoopDisplay(nullptr);
  fb_close();
  return exitCode;
}
