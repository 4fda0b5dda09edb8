#pragma once
// The programme events of a service around the broadcast time.
#include <cstdint>
#include <vector>

#include "fixture.h"

namespace streamgen {

struct Event {
  unsigned id = 0;
  int64_t start = 0;
  unsigned duration = 0;
  size_t programme = 0;  // index into Fixture::programmes
  bool pinned = false;   // placed at a fixed local time (event_at=)
};

// The events of a service, back to back: the present one around `base` (its start and end differ
// per service, from 5..44 minutes before `base` to 90..149 minutes after it), the service's
// programme list cycling before and after it from the event running at 00:00 UTC of the base day
// (which therefore starts the day before) for `days` days, at least until a day after `base`; then
// the service's pinned events (local time of the base day, or of the next day when the present event
// runs then), cut out of the chain. Event ids count from 1 in time order.
// `serviceIndex` (the service's place in its transport) chooses where in the list the service starts.
std::vector<Event> makeEvents(const Fixture& f, const Transport& t, size_t serviceIndex, int64_t base, unsigned days);

// 00:00 UTC of the day of `t`.
inline int64_t dayStart(int64_t t) { return t - ((t % 86400) + 86400) % 86400; }

// The index of the event running at `base` (events.size() when none).
size_t presentIndex(const std::vector<Event>& events, int64_t base);

}  // namespace streamgen
