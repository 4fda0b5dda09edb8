#include "devices/decoder/av_clock.h"

void AvClock::follow(PresentationClock* shared, int64_t key, bool owner) {
  shared_ = shared;
  key_ = key;
  owner_ = owner;
  onShared_ = false;
  cursor_ = ClockCursor{};
  own_.restart(key);
  if (shared && owner) shared->restart(key);
}

PresentationClock& AvClock::clock() {
  bool use = shared_ && shared_->key() == key_;
  if (use != onShared_) {
    // Joining the shared clock, or falling back to the own one afresh.
    onShared_ = use;
    cursor_ = ClockCursor{};
    if (!use) own_.restart(key_);
  }
  return use ? *shared_ : own_;
}
