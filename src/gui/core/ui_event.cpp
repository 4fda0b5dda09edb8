/*
 * Builds event records stamped with a monotonic millisecond clock; the five payload words are
 * copied only when a payload is given, so a null payload leaves them zero.
 */
#include "gui/core/ui_event.h"

#include <chrono>

int64_t uiEventNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

UiEvent uiEventMake(int32_t kind, const EventPayload* payload, uint32_t source, uint32_t target) {
  UiEvent event;
  event.kind = kind;
  if (payload)
    for (int i = 0; i < 5; ++i) event.p[i] = payload->word[i];
  event.time = uiEventNow();
  event.source = source;
  event.target = target;
  return event;
}
