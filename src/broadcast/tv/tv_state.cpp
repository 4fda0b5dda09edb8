// The instance and its persistent part (the "Tunning" record), the lists and positions, volume, mute
// and the favourite filter.
#include <algorithm>
#include <atomic>
#include <cstdio>

#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/tv/tv_internal.h"
#include "runtime/process.h"
#include "runtime/time/clock.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"

namespace {

void connectHooks(bool on);

// Written by tvSave as the last word of the "Tunning" header; the read table accepts both version
// 1 and version 0 records.
constexpr uint32_t kTuningVersion = 1;
// A receiver without a stored tuning state starts halfway up the volume scale (five of the ten key
// steps), so the first picture is heard; a stored volume, silence included, stays as stored.
constexpr uint16_t kFreshVolume = 30;

// Reads the fields in the order tuningWrite writes them, then normalises them: the volume goes
// through tvVolumeFromFile, any mode other than 1 becomes 0, and any non-zero mute becomes 1.
Object* tuningRead(RecordIn& in) {
  auto* tv = recordNew<TvControl>(0);
  if (!tv) return nullptr;
  uint16_t volume = 0, zero = 0;
  in.u16(volume);
  // Read and discarded; tuningWrite always writes 0 in this slot.
  in.u16(zero);
  in.u32(tv->mute);
  in.u32(tv->mode);
  in.u32(tv->favouriteFilter);
  in.u16(tv->storedNumber[0]);
  in.u16(tv->storedNumber[1]);
  tv->volume = tvVolumeFromFile(volume);
  tv->mode = tv->mode == 1 ? 1 : 0;
  tv->mute = tv->mute ? 1 : 0;
  // Mirrors the values just read into saved, so a write that runs before the next tvSave snapshot
  // writes the file's own values back.
  tv->saved = {tv->volume, tv->mute, tv->mode, tv->favouriteFilter, {tv->storedNumber[0], tv->storedNumber[1]}};
  return recordFinish(in, tv);
}

int tuningWrite(RecordOut& out, const Object* record) {
  // The snapshot the last save took (records read from the file hold their values there too).
  const TvSaved& v = static_cast<const TvControl*>(record)->saved;
  out.u16(v.volume);
  out.u16(0);
  out.u32(v.mute);
  out.u32(v.mode);
  out.u32(v.favouriteFilter);
  out.u16(v.number[0]);
  out.u16(v.number[1]);
  return 1;
}

// Both record versions use the same reader; the entry without a reader closes the table.
const RecordVersion kTuningVersions[] = {{1, tuningRead}, {0, tuningRead}, {0, nullptr}};
const RecordKind kTuningKind{"Tunning", TvControl::kClassId, kTuningVersions, nullptr, tuningWrite, nullptr, nullptr};

// Serialises building the instance in tvControl against tearing it down in tvShutdown.
std::recursive_mutex g_instanceLock;
// Saves one at a time; taken without the instance's lock held.
std::mutex g_saveLock;
// Holds the record for as long as TV control is open; g_current is set from it only once setup is
// complete.
RecordRef<TvControl> g_tv;
// The instance once it is made; read without a lock by every task.
std::atomic<TvControl*> g_current{nullptr};

// The first channel of the list an input can receive; -1 when none.
int firstReceivable(TvControl& tv, int mode) {
  const TvChannelList& list = tv.lists[mode];
  for (size_t i = 0; i < list.size(); ++i)
    if (tvChannelAvailable(tv, *list[i].get())) return static_cast<int>(i);
  return -1;
}

// The first index with the number, so a duplicate number resolves to its earliest entry; -1 when
// absent.
int positionOfNumber(const TvChannelList& list, uint16_t number) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->number == number) return static_cast<int>(i);
  return -1;
}

// Lists from the database; positions on the given numbers, else the first receivable channel.
void rebuild(TvControl& tv, const uint16_t numbers[2]) {
  // Mode 0 builds the TV list and mode 1 the radio list. A stored number of 0 means none. previous
  // and lastActed are reset to the new position, so neither can keep an index into the old list.
  for (int mode = 0; mode < 2; ++mode) {
    tv.lists[mode].clear();
    tvBuildList(mode == 1, tv.lists[mode]);
    int p = numbers[mode] ? positionOfNumber(tv.lists[mode], numbers[mode]) : -1;
    tv.position[mode] = p >= 0 ? p : firstReceivable(tv, mode);
    tv.previous[mode] = tv.lastActed[mode] = tv.position[mode];
  }
}

// The mode is masked to 0 or 1. A position outside the list, including the -1 left by an empty
// list, gives an empty reference; otherwise a new reference is taken, which the caller can keep
// after the lock is released.
RecordRef<Channel> at(TvControl& tv, int mode, int position) {
  const TvChannelList& list = tv.lists[mode & 1];
  if (position < 0 || position >= static_cast<int>(list.size())) return {};
  return RecordRef<Channel>(reference_new(list[position].reference()));
}

// Picture-in-picture ended or was taken over by the main picture: no path serves it any more.
void secondaryEnded() {
  TvControl* tv = tvInstance();
  if (!tv) return;
  std::lock_guard guard(tv->lock);
  for (TvPath& path : tv->paths) path.secondary = false;
}

// The hooks TV control owns below it: the decoder control's video watch and end of
// picture-in-picture, and the channel database's removal of a transport from the live lists.
void connectHooks(bool on) {
  // Read-modify-write of each hook table: only the fields TV control owns are set or cleared, and
  // every other hook is kept.
  AvHooks av = avHooks();
  av.watch = on ? tvWatchOutput : nullptr;
  av.secondaryEnded = on ? secondaryEnded : nullptr;
  avSetHooks(av);
  ChannelDbHooks db = channelDbHooks();
  db.removeTransportFromLiveLists = on ? tvRemoveTransport : nullptr;
  channelDbSetHooks(db);
}

}  // namespace

template <>
const RecordKind& kindOf<TvControl>() {
  return kTuningKind;
}

// A value that is not a multiple of 6 moves to the top of its band of six, then the result is
// clamped to the decoder range. For example, 32 becomes 32 − 2 + 5 = 35, while 30 stays 30.
uint16_t tvVolumeFromFile(uint16_t stored) {
  int v = stored;
  if (v % 6 != 0) v = v - v % 6 + 5;
  return static_cast<uint16_t>(std::clamp(v, 0, kAvVolumeMax));
}

// Takes its own reference to each entry and then destroys the database's list. Entries whose radio
// flag differs from the one requested are skipped. The stable sort keeps database order among
// channels that share a number.
void tvBuildList(bool radio, TvChannelList& out) {
  List* all = channelsOfKind(radio, 0);
  for (ListPos p = firstPos(all); p; p = nextPos(all, p)) {
    ListValue v = nullptr;
    valueAt(all, p, &v);
    RecordRef<Channel> ref(reference_new(static_cast<Object*>(v)));
    if (ref && ref->radio == radio) out.push_back(std::move(ref));
  }
  if (all) {
    clearAndDestroy(all);
    object_delete(all);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const RecordRef<Channel>& a, const RecordRef<Channel>& b) { return a->number < b->number; });
}

TvControl* tvInstance() { return g_current.load(); }

// Once published, the instance is returned without a lock. Otherwise, under the instance lock,
// record 0 is loaded, or a fresh one is created with kFreshVolume and added. The tasks are then
// opened, the lists and paths set up, the decoders opened and the volume applied; after that the
// state is saved, the instance published and the hooks connected.
TvControl* tvControl() {
  if (TvControl* tv = g_current.load()) return tv;
  std::lock_guard guard(g_instanceLock);
  if (g_tv) return g_tv.get();
  g_tv = Records<TvControl>::get(0);
  if (!g_tv) {
    auto* tv = recordNew<TvControl>(0);
    // g_tv stays empty here, so a later call tries again.
    if (!tv) return nullptr;
    tv->volume = kFreshVolume;
    RecordRef<TvControl> held(reference_new(tv));
    if (!held) {
      object_delete(tv);
      return nullptr;
    }
    Records<TvControl>::add(held);
    g_tv = std::move(held);
  }
  TvControl& tv = *g_tv.get();
  // Reopens the tasks that a previous tvShutdown closed, before anything below can post to them.
  tvOpenTasks();
  {
    std::lock_guard tvGuard(tv.lock);
    rebuild(tv, tv.storedNumber);
    for (int i = 0; i < kTvInputs; ++i) tv.paths[i].input = i;
    avControl()->avOpenDecoders();
    avControl()->avSetVolume(tv.volume, tv.mute != 0, true);
  }
  // Writes the file at once, with the normalised values and the positions just chosen.
  tvSave(tv);
  tvRegisterScanTuning(true);
  // Published only now: until this point tvInstance returns null, and every accessor does nothing.
  g_current = &tv;
  connectHooks(true);
  return &tv;
}

// The order matters: scan tuning is unregistered, the tasks are stopped and closed, and the hooks
// are cleared. Only then is the instance unpublished, its lists released under its lock, and the
// record store closed.
void tvShutdown() {
  tvRegisterScanTuning(false);
  tvStopTasks();
  // Once the tasks have stopped, nothing reads the hooks any more.
  connectHooks(false);
  std::lock_guard guard(g_instanceLock);
  g_current = nullptr;
  if (g_tv) {
    std::lock_guard tvGuard(g_tv->lock);
    for (auto& list : g_tv->lists) list.clear();
  }
  g_tv.reset();
  Records<TvControl>::close();
}

// A sleep supplied through tvHooks replaces the process sleep; tvNow picks its clock in the same
// way.
void tvSleep(int ms) {
  if (auto sleep = tvHooks().sleepMs)
    sleep(ms);
  else
    process_sleep(ms);
}

int64_t tvNow() {
  if (auto now = tvHooks().now) return now();
  return clock_now();
}

// g_saveLock lets only one save run at a time. tv.lock is held just while the stored numbers and
// the snapshot are taken, so the repository write runs without it. A position outside its list
// stores 0, which rebuild later reads as no stored channel.
int tvSave(TvControl& tv) {
  std::lock_guard saving(g_saveLock);
  {
    std::lock_guard guard(tv.lock);
    for (int mode = 0; mode < 2; ++mode) {
      const TvChannelList& list = tv.lists[mode];
      int p = tv.position[mode];
      tv.storedNumber[mode] = p >= 0 && p < static_cast<int>(list.size()) ? list[p]->number : 0;
    }
    tv.saved = {tv.volume, tv.mute, tv.mode, tv.favouriteFilter, {tv.storedNumber[0], tv.storedNumber[1]}};
  }
  // Only the last header word carries a value, the record version.
  uint32_t header[4] = {0, 0, 0, kTuningVersion};
  repositorySetHeader("Tunning", header);
  return Records<TvControl>::save();
}

int tvSaveState() {
  TvControl* tv = tvInstance();
  return tv ? tvSave(*tv) : 0;
}

RecordRef<Channel> tvCurrentChannel() {
  TvControl* tv = tvInstance();
  if (!tv) return {};
  std::lock_guard guard(tv->lock);
  // The mode is always 0 or 1 (normalised on read, flipped by tvModeToggle), so it indexes
  // position directly.
  return at(*tv, static_cast<int>(tv->mode), tv->position[tv->mode]);
}

RecordRef<Channel> tvChannelOfMode(int mode) {
  TvControl* tv = tvInstance();
  if (!tv) return {};
  std::lock_guard guard(tv->lock);
  return at(*tv, mode, tv->position[mode & 1]);
}

int tvListSize(int mode) {
  TvControl* tv = tvInstance();
  if (!tv) return 0;
  std::lock_guard guard(tv->lock);
  return static_cast<int>(tv->lists[mode & 1].size());
}

RecordRef<Channel> tvListAt(int mode, int position) {
  TvControl* tv = tvInstance();
  if (!tv) return {};
  std::lock_guard guard(tv->lock);
  return at(*tv, mode, position);
}

int tvPosition(int mode) {
  TvControl* tv = tvInstance();
  return tv ? tv->position[mode & 1] : -1;
}

// Returns 1 only when the position actually changes. Any value is stored as given; at() yields no
// channel for a position outside the list.
int tvSetPosition(int position, int mode) {
  TvControl* tv = tvInstance();
  if (!tv) return 0;
  std::lock_guard guard(tv->lock);
  if (tv->position[mode & 1] == position) return 0;
  tv->position[mode & 1] = position;
  return 1;
}

int tvPreviousPosition(int mode) {
  TvControl* tv = tvInstance();
  return tv ? tv->previous[mode & 1] : -1;
}

int tvSetPreviousPosition(int position, int mode) {
  TvControl* tv = tvInstance();
  if (!tv) return 0;
  std::lock_guard guard(tv->lock);
  if (tv->previous[mode & 1] == position) return 0;
  tv->previous[mode & 1] = position;
  return 1;
}

int tvMode() {
  TvControl* tv = tvInstance();
  if (!tv) return 0;
  std::lock_guard guard(tv->lock);  // a channel change on the tuner task may be switching it
  return static_cast<int>(tv->mode);
}

int tvModeToggle() {
  TvControl* tv = tvInstance();
  if (!tv) return 0;
  std::lock_guard guard(tv->lock);
  // 1 − mode swaps 0 and 1.
  tv->mode = 1 - tv->mode;
  return static_cast<int>(tv->mode);
}

// Passes no numbers, so both positions move to the first receivable channel of the new lists.
void tvRefreshLists() {
  TvControl* tv = tvInstance();
  if (!tv) return;
  std::lock_guard guard(tv->lock);
  uint16_t none[2] = {};
  rebuild(*tv, none);
}

// Keeps the current positions on the same numbers while the lists are rebuilt.
void tvRebuildKeepingPositions(TvControl& tv) {
  // A position outside its list leaves 0, which rebuild reads as none, so that mode falls back to
  // the first receivable channel.
  uint16_t numbers[2] = {};
  for (int mode = 0; mode < 2; ++mode) {
    int p = tv.position[mode];
    if (p >= 0 && p < static_cast<int>(tv.lists[mode].size())) numbers[mode] = tv.lists[mode][p]->number;
  }
  rebuild(tv, numbers);
}

// Transport 0 is ignored. Each path tuned to the transport releases its input and forgets its
// transport and channel. Each list then drops the transport's channels, and the position follows
// its channel number into the shorter list. For example, number 12 at position 5 with two earlier
// entries removed lands on 3; if the channel itself was removed, the position falls back to the
// first receivable one.
void tvRemoveTransport(uint32_t transportId) {
  TvControl* tv = tvInstance();
  if (!tv || transportId == 0) return;
  std::lock_guard guard(tv->lock);
  for (TvPath& path : tv->paths)
    if (path.transportId == transportId) {
      tvDevices()->release(path.input);
      path.transportId = path.channelId = 0;
    }
  for (int mode = 0; mode < 2; ++mode) {
    TvChannelList& list = tv->lists[mode];
    int p = tv->position[mode];
    uint16_t number = p >= 0 && p < static_cast<int>(list.size()) ? list[p]->number : 0;
    std::erase_if(list, [&](const RecordRef<Channel>& c) { return c->transportId == transportId; });
    p = number ? positionOfNumber(list, number) : -1;
    tv->position[mode] = p >= 0 ? p : firstReceivable(*tv, mode);
  }
}

// The volume is clamped first; an unchanged volume returns without touching the decoder or the
// file. tvSave takes tv.lock itself, so it runs after the locked block.
int tvSetVolume(int volume) {
  TvControl* tv = tvInstance();
  if (!tv) return 0;
  volume = std::clamp(volume, 0, kAvVolumeMax);
  {
    std::lock_guard guard(tv->lock);
    if (volume == tv->volume) return volume;
    tv->volume = static_cast<uint16_t>(volume);
    avControl()->avSetVolume(tv->volume, tv->mute != 0, false);
  }
  tvSave(*tv);
  return volume;
}

int tvMuteToggle() {
  TvControl* tv = tvInstance();
  // With no instance, reports 1 (muted), matching tvMuted.
  if (!tv) return 1;
  int mute;
  {
    std::lock_guard guard(tv->lock);
    tv->mute = tv->mute ? 0 : 1;
    mute = static_cast<int>(tv->mute);
    avControl()->avSetVolume(tv->volume, tv->mute != 0, false);
  }
  tvSave(*tv);
  return mute;
}

int tvVolume() {
  TvControl* tv = tvInstance();
  // Reports 0 while muted, yet the stored volume is kept for the unmute.
  return tv && !tv->mute ? tv->volume : 0;
}

int tvMuted() {
  TvControl* tv = tvInstance();
  return tv ? static_cast<int>(tv->mute) : 1;
}

int tvVolumeStep() { return kTvVolumeStep; }

uint32_t tvFavouriteFilter() {
  TvControl* tv = tvInstance();
  return tv ? tv->favouriteFilter : 0;
}

void tvSetFavouriteFilter(uint32_t mask) {
  TvControl* tv = tvInstance();
  if (!tv) return;
  {
    std::lock_guard guard(tv->lock);
    tv->favouriteFilter = mask;
  }
  tvSave(*tv);
}

int tvMainInput() {
  TvControl* tv = tvInstance();
  return tv ? tv->mainInput.load() : 0;
}

// Null with no instance or for an input outside 0 to kTvInputs − 1.
TvPath* tvPath(int input) {
  TvControl* tv = tvInstance();
  return tv && input >= 0 && input < kTvInputs ? &tv->paths[input] : nullptr;
}

TvPath* tvMainPath() { return tvPath(tvMainInput()); }

int tvInputOfPath(const TvPath* path) { return path ? path->input : -1; }
