// A receiver killed while it saves its timers never loses them: after each kill the timer file loads
// whole, as the old or the new version.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "timers_fixture.h"

namespace {

constexpr int kTimers = 3000;
constexpr int64_t kBase = 1'800'000'000;

// The child: loads the timers, says so, then moves them all on and saves until it is killed.
[[noreturn]] void writer(int ready) {
  repositoryCloseAll();
  timerOpen();
  char byte = 1;
  if (::write(ready, &byte, 1) != 1) _exit(2);
  for (int64_t generation = 1;; ++generation) {
    List* all = timerList(nullptr);
    for (ListPos p = firstPos(all); p; p = nextPos(all, p)) {
      ListValue v = nullptr;
      valueAt(all, p, &v);
      static_cast<Timer*>(recordOf(v))->start = kBase + generation;
    }
    clearAndDestroy(all);
    object_delete(all);
    if (!timerSave()) _exit(3);
  }
}

using TimerKill = TimersTest;

TEST_F(TimerKill, AKillDuringASaveLeavesTheOldOrTheNewFile) {
  for (uint32_t id = 1; id <= kTimers; ++id) {
    Timer* t = makeTimer(id, kBase, 3600, kRepeatDaily);
    t->name = u"A programme with a name of some length";
    ASSERT_EQ(timerAdd(t), 1);
  }
  auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(timerSave(), 1);
  auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
  repositoryCloseAll();
  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> delay(0, static_cast<int>(3 * saveTime.count()) + 1000);
  for (int round = 0; round < 40; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      writer(pipeFds[1]);
    }
    close(pipeFds[1]);
    char byte = 0;
    ASSERT_EQ(::read(pipeFds[0], &byte, 1), 1);
    close(pipeFds[0]);
    usleep(static_cast<useconds_t>(delay(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    ASSERT_EQ(timerOpen(), 1);
    ASSERT_EQ(timerCount(), kTimers) << "round " << round;
    EXPECT_EQ(startOf(1), startOf(kTimers)) << "one generation throughout";
    EXPECT_FALSE(exists("data/Timer.dat.bad"));
    repositoryCloseAll();
  }
}

}  // namespace
