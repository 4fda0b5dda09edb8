/*
 * Keeps one switch timer copy under a file-local mutex. tvHoldTimer stores it, and
 * tvStartHeldTimer tunes its channel and marks it held. tvHeldTimer then reports it only within
 * the margin around its span and while its channel is on air; otherwise it clears both flags.
 * tvStartHeldTimer lets go of the lock while tuning and then rechecks the timer id, so a timer
 * stored in the meantime is not marked held. Remaining and expire both go through tvHeldTimer.
 */
#include "broadcast/tv/tv_held_timer.h"

#include <mutex>

#include "broadcast/tv/tv_control.h"
#include "gui/core/event_manager.h"
#include "gui/core/ui_event.h"
#include "runtime/input/input.h"
#include "store/channels/channel_db.h"

namespace {

constexpr int64_t kHeldMargin = 300;

std::mutex g_lock;
TvHeldTimer g_timer;
bool g_stored = false, g_held = false;

// The held copy when it counts at `now` (the caller holds g_lock and knows the channel on air).
bool currentLocked(int64_t now, uint32_t onAir) {
  if (!g_held) return false;
  // With start 1000 and duration 600 the window is 700 to 1900 inclusive.
  bool inTime = now >= g_timer.start - kHeldMargin && now <= g_timer.start + g_timer.duration + kHeldMargin;
  if (inTime && onAir == g_timer.channelId) return true;
  // Clearing g_stored as well means tvStartHeldTimer cannot start the dropped timer again.
  g_held = g_stored = false;
  return false;
}

bool heldNow() {
  std::lock_guard guard(g_lock);
  return g_held;
}

uint32_t channelOnAir() {
  RecordRef<Channel> c = tvCurrentChannel();
  return c ? c->serial : 0;
}

}  // namespace

void tvHoldTimer(const TvHeldTimer& timer) {
  std::lock_guard guard(g_lock);
  g_timer = timer;
  g_stored = true;
  g_held = false;
}

int tvStartHeldTimer() {
  TvHeldTimer timer;
  {
    std::lock_guard guard(g_lock);
    if (!g_stored) return -1;
    timer = g_timer;
  }
  RecordRef<Channel> channel = channelById(timer.channelId);
  if (!channel || tvBusy()) return -1;
  RecordRef<Channel> on = tvSelectChannel(channel.get(), kTvMain, channel->radio ? 1 : 0, false);
  if (!on || on->serial != timer.channelId) return -1;
  std::lock_guard guard(g_lock);
  // The lock was released for tuning; a different timer stored meanwhile, or a drop, leaves the
  // flag unset.
  if (!g_stored || g_timer.id != timer.id) return -1;
  g_held = true;
  return 0;
}

bool tvHeldTimer(int64_t now, TvHeldTimer* out) {
  // Only ask TV control for the channel on air when a timer is held: asking builds the instance.
  if (!heldNow()) return false;
  uint32_t onAir = channelOnAir();
  std::lock_guard guard(g_lock);
  if (!currentLocked(now, onAir)) return false;
  if (out) *out = g_timer;
  return true;
}

int64_t tvHeldTimerRemaining(int64_t now) {
  TvHeldTimer t;
  return tvHeldTimer(now, &t) ? t.start + t.duration - now : 0;
}

int tvHeldTimerExpire(int64_t now) {
  TvHeldTimer t;
  // Inside the trailing margin tvHeldTimer still succeeds, so the end is tested here separately.
  if (!tvHeldTimer(now, &t) || now < t.start + t.duration) return 0;
  {
    std::lock_guard guard(g_lock);
    g_held = g_stored = false;
  }
  // The standby event is posted only after the lock is released.
  if (!power_isOn()) {
    EventPayload none;
    eventPost(nullptr, kEventStandbyEntered, &none);
  }
  return 1;
}
