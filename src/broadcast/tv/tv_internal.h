#pragma once
// Shared between TV control's files: the instance without creating it, the lock, waits, and the
// pieces the tuner task runs.
#include <memory>

#include "broadcast/si/si_store.h"
#include "broadcast/tv/tv_control.h"

class Transport;

TvControl* tvInstance();  // null before tvControl

// Runs fn under the instance's lock: path fields change on the tuner task while other tasks read them.
template <class F>
void tvLocked(TvControl& tv, F fn) {
  std::lock_guard guard(tv.lock);
  fn();
}
void tvSleep(int ms);
int64_t tvNow();

// Appends new counted handles on the channels of one kind (radio flag), in number order.
void tvBuildList(bool radio, TvChannelList& out);
// Whether some input can receive the channel now (mask, tuner configuration, own use, PIP).
bool tvChannelAvailable(TvControl& tv, const Channel& channel);
// The inputs whose LNB (or type) can receive the transport: bit i for input i; 0 none.
uint32_t tvInputMask(const Transport& transport);
// The path for the channel (picture-in-picture: never the main picture's); -1 when no input can take
// it now.
int tvChoosePath(TvControl& tv, const Channel& channel, bool pip = false);
// Tunes the path's input to the transport (retried once for satellite); 0 done.
int tvTunePath(TvControl& tv, int input, uint32_t transportId, bool wait);
// The channel change on the tuner task (kind kTvMain or kTvPip, a path or -1).
void tvChangeChannel(TvControl& tv, int kind, int input);
// Queues a change for the tuner task; with wait, returns once it is done.
void tvQueueChange(int kind, int input, bool wait);
void tvStopTasks();
// Lets the tasks take requests again after tvStopTasks (a new instance).
void tvOpenTasks();
// Arms the present/following refresh with the instance's pending delay (none when it is 0); when it
// fires the parental check runs again and re-arms it. tvStopRefresh ends it (tvStopTasks does).
void tvArmRefresh(TvControl& tv);
void tvStopRefresh();
// Whether the channel lock holds the channel back before its programme is known: the change then
// starts no decoders and marks the picture held (the parental check that follows tells the hook).
bool tvParentalHoldAtStart(TvControl& tv, const Channel& channel);
// Channel changes carried out since the start (benchmarks and tests wait on it).
int tvChangeCount();
// The watchdog watches the main output's video for the channel (on) or stops watching (off). The
// decoder control's watch hook.
void tvWatchVideo(uint32_t channelId);
void tvWatchOutput(int output, bool on);
// Waits until no channel change is in progress (the toolkit lock let go meanwhile); returns at once on
// the tuner task.
void tvWaitChangeEnd();
// Monitors the service's PMT through the devices; the service and input monitored are remembered.
int tvMonitor(int serviceId, int input);
// Whether the service is the one monitored on the input.
bool tvMonitoring(int serviceId, int input);
// A copy of the channel's fields taken under the instance's lock (null when out of memory).
struct ChannelDelete {
  void operator()(Channel* c) const;
};
using ChannelCopy = std::unique_ptr<Channel, ChannelDelete>;
ChannelCopy tvChannelSnapshot(TvControl& tv, const Channel& channel);
// Front panel: the channel on air.
void tvPanelRefresh(const Channel* channel);
bool tvInDeepStandby();
void tvEndDeepStandby();
// Rebuilds both lists, keeping each current position on the same channel number.
void tvRebuildKeepingPositions(TvControl& tv);
// The monitored service's table changed (the SI manager's monitor callback): a new PMT version of
// the channel on air refreshes its PIDs and tracks, and the decoders restart on them.
void tvMonitoredTableChanged(int type, const SiTable* table);
// The channel's subtitle tracks and teletext subtitle page are not kept in the channel file: they are
// read again from the service's PMT on the input, when the SI manager holds it, each time the channel
// is put on air.
void tvRefillFromPmt(TvControl& tv, uint32_t channelId, int serviceId, int input);
// Makes scanners created without their own tuning tune through TV control (off: their stream-file
// tuning again).
void tvRegisterScanTuning(bool on);
// Writes the tuning state (temporary file and rename). Never called with the instance's lock held:
// the file write must not hold up the tuner task.
int tvSave(TvControl& tv);
