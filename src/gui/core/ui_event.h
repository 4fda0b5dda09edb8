#pragma once
// The event record of the toolkit and its kinds. Payload words are pointer-wide: some kinds carry a
// pointer (help description, window).
#include <cstdint>

#include "gui/core/keys.h"

constexpr uint32_t kNoSerial = 0xFFFFFFFF;  // "-1": no sender, or every receiver

enum UiEventKind : int32_t {
  kEventKey = 1,
  kEventFocus = 2,
  kEventTick = 3,
  kEventShown = 4,
  kEventHidden = 5,
  kEventHelp = 6,
  kEventChanged = 9,
  kEventClosePopUps = 10,
  kEventStandbyEntered = 11,
  kEventStandbyLeft = 12,
  kEventOpenCiPage = 27,
  kEventDestroyWindow = 52,
};

constexpr intptr_t kFocusGained = 101;  // 'e'
constexpr intptr_t kFocusLost = 102;    // 'f'

struct EventPayload {
  intptr_t word[5] = {};
};

struct UiEvent {
  int32_t kind = 0;
  intptr_t p[5] = {};  // p1..p5
  int64_t time = 0;    // milliseconds of a monotonic clock
  uint32_t source = kNoSerial;
  uint32_t target = kNoSerial;
};

int64_t uiEventNow();
// An event stamped now, payload copied when given.
UiEvent uiEventMake(int32_t kind, const EventPayload* payload, uint32_t source, uint32_t target);
