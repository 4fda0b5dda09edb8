#include "app/osd/osd_jobs.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "app/osd/osd_manager.h"
#include "gui/core/gui_lock.h"

namespace {

struct Jobs {
  std::mutex lock;  // guards everything below
  std::condition_variable changed;
  std::deque<std::function<void()>> queue;
  bool running = false;  // the task runs a job now
  bool stopping = false;
  std::thread task;
  std::thread::id taskId;  // the task's, once it runs

  ~Jobs() { stop(); }

  void loop() {
    std::unique_lock guard(lock);
    for (;;) {
      changed.wait(guard, [this] { return stopping || !queue.empty(); });
      if (queue.empty()) return;  // stopping, every job done
      std::function<void()> work = std::move(queue.front());
      queue.pop_front();
      running = true;
      guard.unlock();
      work();
      work = nullptr;  // what it holds goes before the job counts as done
      guard.lock();
      running = false;
      changed.notify_all();
    }
  }

  // False when the work must run on the caller's thread.
  bool give(std::function<void()>& work) {
    std::lock_guard guard(lock);
    if (stopping) return false;
    if (!task.joinable()) {
      task = std::thread([this] { loop(); });
      taskId = task.get_id();
    }
    queue.push_back(std::move(work));
    changed.notify_all();
    return true;
  }

  void drain() {
    std::unique_lock guard(lock);
    changed.wait(guard, [this] { return queue.empty() && !running; });
  }

  bool onTask() {
    std::lock_guard guard(lock);
    return taskId == std::this_thread::get_id();
  }

  void start() {
    std::lock_guard guard(lock);
    stopping = false;
  }

  void stop() {
    std::thread ending;
    {
      std::lock_guard guard(lock);
      stopping = true;
      changed.notify_all();
      ending = std::move(task);
    }
    if (ending.joinable()) ending.join();
    std::lock_guard guard(lock);
    taskId = {};
  }
};

Jobs g_jobs;

}  // namespace

void osdJobRun(std::function<void()> work) {
  if (!g_jobs.give(work)) work();
}

bool osdJobPending() {
  std::lock_guard guard(g_jobs.lock);
  return g_jobs.running || !g_jobs.queue.empty();
}

bool osdJobKey(const UiEvent* event) {
  // A key handed on by a job is handled there and then.
  if (!event || g_jobs.onTask() || !osdJobPending()) return false;
  const UiEvent key = *event;
  osdJobRun([key] {
    GuiLockGuard lock;
    if (OSDManager* m = osdManagerPeek()) listenerHandle(m, &key);
  });
  return true;
}

void osdJobsDrain() { g_jobs.drain(); }

void osdJobsStart() { g_jobs.start(); }

void osdJobsStop() { g_jobs.stop(); }
