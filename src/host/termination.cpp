/*
 * Blocks SIGINT and SIGTERM in the caller and receives them with sigwait on one watcher thread,
 * which passes each one to the callback. Stopping sets g_stopping and sends SIGTERM to the watcher
 * itself, so that its sigwait returns and the thread exits.
 */
#include "host/termination.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

namespace {

std::thread g_watcher;
std::atomic<bool> g_stopping{false};

sigset_t terminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void host_watchTermination(void (*onSignal)(int signal)) {
  // A watcher already running makes a second call do nothing.
  if (g_watcher.joinable()) return;
  const sigset_t set = terminationSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  g_stopping = false;
  g_watcher = std::thread([set, onSignal] {
    for (;;) {
      int signal = 0;
      // A failed wait is simply retried.
      if (sigwait(&set, &signal) != 0) continue;
      if (g_stopping.load()) return;
      if (onSignal) onSignal(signal);
    }
  });
}

void host_stopWatchingTermination() {
  if (!g_watcher.joinable()) return;
  g_stopping = true;
  // This SIGTERM only wakes the watcher, which sees g_stopping set and returns without calling
  // onSignal.
  pthread_kill(g_watcher.native_handle(), SIGTERM);
  g_watcher.join();
  const sigset_t set = terminationSignals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}
