// The manager's hooks reach other layers (the disk hook reads the configuration under the store lock),
// so they are asked without the manager's lock: a task that holds the store lock and waits for the
// manager (a recording stop re-monitoring its service) would otherwise deadlock with a tuning that
// asks the hook inside the manager.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "broadcast/si/si_internal.h"
#include "broadcast/si/si_manager.h"
#include "devices/demux/demux.h"
#include "runtime/time/clock.h"
#include "support/built_root.h"
#include "support/tasks.h"

namespace {

std::atomic<int> g_asked{0}, g_askedLocked{0};

// Whether another task can take the manager's lock while the hook runs (a try from this task would be
// undefined). The demultiplexer's task holds it for a moment now and then: only a lock that stays
// held (by the caller waiting for the hook) counts.
void noteLock() {
  bool free = false;
  std::thread([&free] {
    for (int i = 0; i < 1000 && !free; ++i) {
      if (si_state().lock.try_lock()) {
        free = true;
        si_state().lock.unlock();
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  }).join();
  ++g_asked;
  if (!free) ++g_askedLocked;
}

bool diskHook() {
  noteLock();
  return false;
}

int acceptHook(const uint8_t*, int) {
  noteLock();
  return 0;
}

void quietClock(int) {}

TEST(SiHooks, AreAskedWithoutTheManagersLock) {
  const std::string path = builtRoot() + "/streams/test/dyn_versions.ts";
  if (access(path.c_str(), R_OK) != 0) GTEST_SKIP() << "no stream set built at " << path;
  clock_setListener(quietClock);
  siSetDiskPresentHook(diskHook);
  siStartInput(0, true);
  siSetScheduleWanted(true, 0, false);
  siFreeTable(siNextScheduleBatch(0));
  EXPECT_GE(g_asked.load(), 3);
  // A time section of the stream goes to the accept hook.
  const int before = g_asked.load();
  siSetAcceptHook(acceptHook);
  ASSERT_GE(demux_setStreamOf(0, path.c_str()), 0);
  siStartInput(0, true);
  EXPECT_TRUE(eventually([before] { return g_asked.load() > before + 1; })) << "no time section reached the hook";
  demux_setStreamOf(0, nullptr);
  siStartInput(0, false);
  siSetAcceptHook(nullptr);
  siSetDiskPresentHook(nullptr);
  EXPECT_EQ(g_askedLocked.load(), 0) << "of " << g_asked.load() << " questions to the hooks";
}

}  // namespace
