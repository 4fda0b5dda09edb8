#pragma once
// Renumbering in the channel manager. Every step changes working numbers only (the channels' first
// numbers, column 10 of the channel provider) through private copies of the provider, so nothing
// reaches the store until the manager saves. Runs on the event task under the toolkit lock.
#include <cstdint>
#include <unordered_map>
#include <vector>

class ChManTableProvider;

struct NumberedChannel {
  uint32_t id;
  int32_t number;
};
// id -> new working number, for the channels whose number changes.
using Renumbering = std::unordered_map<uint32_t, int32_t>;

// Moving channel `id` of the list to `target`: going up, the run without a gap above its old number
// up to the target moves down by one (when the target is held, or `closeGaps` says so); then the
// channels from the target upwards each move up by one until a gap.
Renumbering moveNumbers(const std::vector<NumberedChannel>& list, uint32_t id, int32_t target, bool closeGaps);

// The move on the provider's list of its kind, the satellite filter lifted for it and set again.
void chmanMove(ChManTableProvider* p, uint32_t id, int32_t target, bool closeGaps);

enum class SwapResult { done, refused };
// The swap: with a channel of the shown list on `target` the two exchange numbers. Otherwise, when a
// channel of the database (either list) holds the number, the edited one takes it alongside only
// while the list is unfiltered or both lie on the same satellite; else the swap is refused.
SwapResult chmanSwap(ChManTableProvider* p, uint32_t id, int32_t target);

// Numbers 1, 2, 3 ... in the order of the sort code (name, free-to-air first, or channel number for
// the by-number entry) over the whole list of the kind shown, then the other kind likewise; the
// filter is set again and the provider left in `viewCode` order.
void chmanRenumberBy(ChManTableProvider* p, int32_t code, int32_t viewCode);

// A channel's working number in the provider (its copy's when edited); 0 when not listed.
int32_t chmanWorkingNumber(ChManTableProvider* p, uint32_t id);
// The rows of the provider, in order, with their working numbers.
std::vector<NumberedChannel> chmanRows(ChManTableProvider* p);
// The provider's private copy of channel `id` for writing (made on first use); null when not listed.
class Channel;
Channel* chmanWritable(ChManTableProvider* p, uint32_t id);
