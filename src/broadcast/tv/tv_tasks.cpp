// The tasks of TV control: "appTVControlTuner" (channel changes; a burst keeps only its last
// request), "appDisplayDeviceSetFrontPanel" (front-panel texts) and "appDisplayDeviceWD" (restarts the
// channel when video has not started 3 s after a change).
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/tv/tv_internal.h"
#include "gui/core/gui_lock.h"
#include "runtime/text/utf8.h"
#include "store/channels/channel_db.h"

namespace {

struct Waiter {
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
};

struct Request {
  int kind = kTvMain;
  int input = -1;
  std::shared_ptr<Waiter> waiter;
  uint32_t channelId = 0;  // watchdog: the channel whose video is watched
  uint32_t watch = 0;      // watchdog: the watch this request is (a newer one or a stop ends it)
  std::string text;        // front panel: a status text, or the channel's name with its number
  int number = -1;         // front panel: the channel number, -1 for a text
};

// A task with a queue of copied requests; the handler sees the queue so it can coalesce.
class Task {
 public:
  using Handler = std::function<void(Task&, Request&)>;
  explicit Task(Handler handler) : handler_(std::move(handler)) {}
  ~Task() { stop(); }

  void post(Request r) {
    std::unique_lock guard(lock_);
    if (closed_) {
      guard.unlock();
      release(r);
      return;
    }
    if (!thread_.joinable()) {
      running_ = true;
      thread_ = std::thread([this, generation = ++generation_] { loop(generation); });
    }
    queue_.push_back(std::move(r));
    wake_.notify_one();
  }
  bool hasQueued() {
    std::lock_guard guard(lock_);
    return !queue_.empty();
  }
  // A request is queued or in the handler's hands.
  bool busy() {
    std::lock_guard guard(lock_);
    return handling_ || !queue_.empty();
  }
  // Drops every queued request; a waiter among them is released.
  void dropQueued() {
    std::deque<Request> dropped;
    {
      std::lock_guard guard(lock_);
      dropped.swap(queue_);
    }
    for (Request& r : dropped) release(r);
  }
  // The next queued request, when there is one.
  bool takeQueued(Request* out) {
    std::lock_guard guard(lock_);
    if (queue_.empty()) return false;
    *out = std::move(queue_.front());
    queue_.pop_front();
    return true;
  }
  // Ends the task's thread. A request posted meanwhile starts a fresh thread (a new generation) that
  // the ending one never competes with; the ending thread is joined, or let go when it stops itself.
  // `close` also refuses every later request until `open` (the state the handlers use is going away).
  void stop(bool close = false) {
    std::thread ending;
    {
      std::lock_guard guard(lock_);
      closed_ = closed_ || close;
      running_ = false;
      ++generation_;
      ending = std::move(thread_);
      wake_.notify_all();
    }
    if (ending.joinable()) {
      if (ending.get_id() == std::this_thread::get_id())
        ending.detach();
      else
        ending.join();
    }
    std::lock_guard guard(lock_);
    if (thread_.joinable()) return;  // posted to again while stopping: those requests stay queued
    for (Request& r : queue_) release(r);
    queue_.clear();
  }
  bool running() {
    std::lock_guard guard(lock_);
    return running_;
  }
  void open() {
    std::lock_guard guard(lock_);
    closed_ = false;
  }
  bool onTask() {
    std::lock_guard guard(lock_);
    return std::this_thread::get_id() == thread_.get_id();
  }

  static void release(Request& r) {
    if (!r.waiter) return;
    std::lock_guard guard(r.waiter->lock);
    r.waiter->finished = true;
    r.waiter->done.notify_all();
  }

 private:
  void loop(uint64_t generation) {
    for (;;) {
      Request r;
      {
        std::unique_lock guard(lock_);
        wake_.wait(guard, [&] { return !running_ || generation != generation_ || !queue_.empty(); });
        if (!running_ || generation != generation_) return;
        r = std::move(queue_.front());
        queue_.pop_front();
        handling_ = true;
      }
      handler_(*this, r);
      {
        // Done before the waiter hears of it: a waiter that asks right after sees no change.
        std::lock_guard guard(lock_);
        handling_ = false;
      }
      release(r);
    }
  }

  Handler handler_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Request> queue_;
  uint64_t generation_ = 0;
  std::thread thread_;
  bool running_ = false;
  bool handling_ = false;
  bool closed_ = false;
};

std::atomic<uint32_t> g_changing{0};
std::atomic<uint32_t> g_changeCount{0};
// Waiters for the end of a change in progress.
std::mutex g_changeLock;
std::condition_variable g_changeEnded;
// The current watch of the main output's video; a stop or a newer watch moves it on.
std::atomic<uint32_t> g_watch{0};
// The service monitored through TV control, and on which input (-1 none).
std::mutex g_monitorLock;
int g_monitoredService = 0, g_monitoredInput = -1;

void tune(Task& task, Request& r) {
  // Only the last of a burst: a request without a waiter gives way to a newer one.
  Request next;
  while (!r.waiter && task.takeQueued(&next)) r = std::move(next);
  TvControl* tv = tvInstance();
  if (!tv) return;
  {
    // The handle goes before the change does, so that none is left when a waiter sees its end.
    RecordRef<Channel> current = tvCurrentChannel();
    std::lock_guard guard(g_changeLock);
    g_changing = current ? current->serial : 0xFFFFFFFFu;
  }
  if (auto close = tvHooks().closeChannelPopup) close();
  tvChangeChannel(*tv, r.kind, r.input);
  ++g_changeCount;
  std::lock_guard guard(g_changeLock);
  g_changing = 0;
  g_changeEnded.notify_all();
}

void showPanel(Task&, Request& r) {
  if (r.number >= 0)
    tvDevices()->frontPanelChannel(r.number, r.text.c_str());
  else
    tvDevices()->frontPanelText(r.text.c_str());
}

Task& tunerTask() {
  static Task task(tune);
  return task;
}
Task& panelTask() {
  static Task task(showPanel);
  return task;
}

// Polls 30 times 100 ms; gives up when video starts, the output is stopped or watched anew.
void watch(Task& task, Request& r) {
  for (int i = 0; i < 30; ++i) {
    tvSleep(100);
    if (task.hasQueued() || !task.running() || g_watch != r.watch) return;
    if (avControl()->avVideoStarted(0)) return;
  }
  RecordRef<Channel> current = tvCurrentChannel();
  TvControl* tv = tvInstance();
  if (tv && current && current->serial == r.channelId) tvQueueChange(kTvMain, tv->mainInput, false);
}

Task& watchdogTask() {
  static Task task(watch);
  return task;
}

}  // namespace

void tvQueueChange(int kind, int input, bool wait) {
  Task& task = tunerTask();
  Request r;
  r.kind = kind;
  r.input = input;
  RecordRef<Channel> current = tvCurrentChannel();
  bool changingOnAir = current && g_changing == current->serial;
  if (!wait || task.onTask() || changingOnAir) {
    task.post(std::move(r));
    return;
  }
  auto waiter = std::make_shared<Waiter>();
  r.waiter = waiter;
  task.post(std::move(r));
  // The change may post to the toolkit: a caller that holds its lock lets go while it waits.
  guiLockSuspend();
  {
    std::unique_lock guard(waiter->lock);
    waiter->done.wait(guard, [&] { return waiter->finished; });
  }
  guiLockResume();
}

// A change asked for but not yet begun counts: whoever waits for the end of changes waits for it too.
bool tvChanging() { return g_changing != 0 || tunerTask().busy(); }

void tvDropQueuedChanges() {
  ++g_watch;  // a watch under way asks for no restart either
  tunerTask().dropQueued();
}

void tvWaitChangeEnd() {
  if (tunerTask().onTask()) return;
  guiLockSuspend();
  {
    std::unique_lock guard(g_changeLock);
    g_changeEnded.wait(guard, [] { return g_changing == 0; });
  }
  guiLockResume();
}

void tvWatchVideo(uint32_t channelId) {
  Request r;
  r.channelId = channelId;
  r.watch = ++g_watch;
  watchdogTask().post(std::move(r));
}

void tvWatchOutput(int output, bool on) {
  if (output != 0) return;
  if (!on) {
    ++g_watch;
    return;
  }
  RecordRef<Channel> current = tvCurrentChannel();
  if (current) tvWatchVideo(current->serial);
}

int tvMonitor(int serviceId, int input) {
  {
    std::lock_guard guard(g_monitorLock);
    g_monitoredService = serviceId;
    g_monitoredInput = serviceId ? input : -1;
  }
  return tvDevices()->siMonitor(serviceId, input);
}

bool tvMonitoring(int serviceId, int input) {
  std::lock_guard guard(g_monitorLock);
  return serviceId != 0 && g_monitoredService == serviceId && g_monitoredInput == input;
}

void tvPanelRefresh(const Channel* channel) {
  Request r;
  if (channel) {
    r.number = channel->number;
    r.text = wstr_toUtf8String(channel->name.c_str());
  } else {
    r.text = " ";  // no channel: the panel is cleared
  }
  panelTask().post(std::move(r));
}

void tvFrontPanelShow(const Channel* channel) { tvPanelRefresh(channel); }

void tvFrontPanelText(const char* text) {
  Request r;
  r.text = text ? text : "";
  if (r.text.empty()) r.text = " ";
  panelTask().post(std::move(r));
}

void tvStopTasks() {
  tvEndDeepStandby();
  {
    std::lock_guard guard(g_monitorLock);
    g_monitoredService = 0, g_monitoredInput = -1;
  }
  // The tuner task posts to the others (watchdog, panel) and arms the refresh: it stops first. Each is
  // closed, so a late request (a refresh, a guide's tuning) cannot start it again on a state that
  // shutdown drops next.
  tunerTask().stop(true);
  tvStopRefresh();
  watchdogTask().stop(true);
  panelTask().stop(true);
}

void tvOpenTasks() {
  tunerTask().open();
  watchdogTask().open();
  panelTask().open();
}

int tvChangeCount() { return static_cast<int>(g_changeCount); }
