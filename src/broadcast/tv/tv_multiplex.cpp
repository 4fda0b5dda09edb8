// Refreshing the channels of the multiplex on air from its PAT: services that left it are marked as
// not offered, services that came back are offered again.
#include <set>

#include "broadcast/si/si_manager.h"
#include "broadcast/tv/tv_internal.h"
#include "store/channels/channel_db.h"

namespace {

constexpr int kPatSteps = 10;  // of 200 ms

// The program numbers (not 0) of every section of the table.
std::set<uint16_t> programsOf(const SiTable* pat) {
  std::set<uint16_t> out;
  for (int i = 0; i < siTable_count(pat); ++i) {
    const uint8_t* s = siTable_section(pat, i);
    if (!s) continue;
    int length = ((s[1] & 0x0F) << 8 | s[2]) + 3;
    for (int at = 8; at + 4 <= length - 4; at += 4) {
      uint16_t program = static_cast<uint16_t>(s[at] << 8 | s[at + 1]);
      if (program) out.insert(program);
    }
  }
  return out;
}

}  // namespace

int tvRefreshMultiplex(uint32_t transportId) {
  TvControl* tv = tvInstance();
  if (!tv || tvChanging()) return 0;
  int input = tv->mainInput;
  SiTable* pat = nullptr;
  for (int step = 0; step < kPatSteps && !(pat = siGetPat(input)); ++step) tvSleep(200);
  if (!pat) return 0;
  std::set<uint16_t> programs = programsOf(pat);
  siFreeTable(pat);

  bool changed = false, reselect = false;
  RecordRef<Channel> onAir = tvCurrentChannel();
  {
    std::lock_guard guard(tv->lock);
    for (ChannelList& list : tv->lists)
      for (RecordRef<Channel>& c : list) {
        if (c->transportId != transportId) continue;
        uint16_t before = c->serviceFlags;
        if (programs.count(c->serviceId)) {
          c->serviceFlags &= static_cast<uint16_t>(~(kServiceNoPmt | kServiceNotOffered));
        } else {
          c->serviceFlags |= kServiceNotOffered;
          if (onAir && onAir->serial == c->serial) reselect = true;
        }
        changed |= before != c->serviceFlags;
      }
  }
  if (!changed) return 0;
  while (tvChanging()) tvSleep(100);
  channelSave(0);
  {
    std::lock_guard guard(tv->lock);
    tvRebuildKeepingPositions(*tv);
  }
  if (tvPosition(tvMode()) < 0) tvStepChannel(1, false, false);
  if (reselect) tvQueueChange(kTvMain, -1, false);
  if (auto flush = tvHooks().flush) flush();
  return 1;
}
