// Selecting and stepping channels, and the channel change the tuner task carries out.
#include <cstring>

#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/tv/tv_internal.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"

namespace {

constexpr int kLanguageTries = 10;

bool passesStep(TvControl& tv, const Channel& c, bool favouritesOnly) {
  if (c.skip || (c.serviceFlags & kServiceNotOffered)) return false;
  if (favouritesOnly && tv.favouriteFilter != 0 && (c.favourites & tv.favouriteFilter) == 0) return false;
  return tvChannelAvailable(tv, c);
}

const char* configuredAudioLanguage() {
  RecordRef<Configuration> c = configGet();
  return c ? audioLanguageCode(c.get()) : "";
}

// No channel: acquisition stops, the picture goes and the path is released.
void changeToNothing(TvControl& tv) {
  TvDevices* dev = tvDevices();
  tvMonitor(0, tv.mainInput);
  if (auto save = tvHooks().epgCacheSave) save(tv.mainInput);
  if (auto none = tvHooks().noChannel) none();
  avControl()->avStop(0, true, true);
  dev->release(tv.mainInput);
  {
    std::lock_guard guard(tv.lock);
    TvPath& path = tv.paths[tv.mainInput];
    path.channelId = path.transportId = 0;
  }
  tvPanelRefresh(nullptr);
}

bool blankLanguage(const Channel& c) { return !c.audio.empty() && std::memcmp(c.audio[0].language, "   ", 3) == 0; }

}  // namespace

void ChannelDelete::operator()(Channel* c) const { object_delete(c); }

ChannelCopy tvChannelSnapshot(TvControl& tv, const Channel& c) {
  ChannelCopy copy(object_create<Channel>());
  if (!copy) return copy;
  Channel& d = *copy;
  std::lock_guard guard(tv.lock);
  d.serial = c.serial;
  d.name = c.name;
  d.transportId = c.transportId;
  d.number = c.number;
  d.firstNumber = c.firstNumber;
  d.pcrPid = c.pcrPid, d.videoPid = c.videoPid, d.teletextPid = c.teletextPid, d.subtitlePid = c.subtitlePid;
  d.subtitleComposition = c.subtitleComposition, d.subtitleAncillary = c.subtitleAncillary;
  d.serviceId = c.serviceId;
  d.favourites = c.favourites;
  d.teletextSubtitlePage = c.teletextSubtitlePage;
  d.audio = c.audio;
  d.subtitles = c.subtitles;
  d.flag0 = c.flag0, d.scrambled = c.scrambled, d.skip = c.skip, d.radio = c.radio;
  d.serviceFlags = c.serviceFlags;
  d.originalNetworkId = c.originalNetworkId, d.originalTransportStreamId = c.originalTransportStreamId;
  d.originalServiceId = c.originalServiceId;
  return copy;
}

int tvChooseAudioTrack(const Channel& channel, const char* language, int tries, int input) {
  for (size_t i = 0; i < channel.audio.size(); ++i)
    if (channel.audio[i].kind & kTrackChosen) return static_cast<int>(i);
  // The PMT may not have told the languages yet; once it has, a blank language is what it says.
  for (int i = 0; i < tries && blankLanguage(channel); ++i) {
    if (input >= 0 && tvDevices()->pmtSeen(channel.serviceId, input)) break;
    tvSleep(100);
  }
  if (language && std::strlen(language) >= 3)
    for (size_t i = 0; i < channel.audio.size(); ++i)
      if (std::strncmp(channel.audio[i].language, language, 3) == 0) return static_cast<int>(i);
  return 0;
}

void tvChangeChannel(TvControl& tv, int kind, int input) {
  if (tv.busy) return;
  bool main = kind != kTvPip;
  RecordRef<Channel> channel;
  {
    std::lock_guard guard(tv.lock);
    channel = main ? tvCurrentChannel() : channelById(tv.pipChannel);
  }
  if (!channel) {
    if (main) changeToNothing(tv);
    return;
  }
  // The tuner task works on a copy: the PMT monitor may rewrite the channel's tracks meanwhile.
  ChannelCopy copy = tvChannelSnapshot(tv, *channel.get());
  if (!copy) return;
  const Channel& c = *copy;
  TvDevices* dev = tvDevices();
  if (input < 0) input = tvChoosePath(tv, c, !main);
  if (input < 0) {
    tvNotice(kTvNoticeCannotReceive, c.number);
    return;
  }
  if (main && input != tv.mainInput)
    if (auto save = tvHooks().epgCacheSave) save(tv.mainInput);
  TvPath& path = tv.paths[input];
  RecordRef<Transport> transport = transportById(c.transportId);
  bool ip = transport && deliveryOf(transport->satelliteId) == DeliverySystem::ip;
  bool retune = false, multiplexChanges = false;
  tvLocked(tv, [&] {
    retune = path.channelId != c.serial || (main && input != tv.mainInput) || ip;
    multiplexChanges = path.transportId != c.transportId;
  });
  if (multiplexChanges && main)
    if (auto save = tvHooks().epgCacheSave) save(input);
  if (auto starting = tvHooks().changeStarting) starting(multiplexChanges);
  if (retune) {
    tvLocked(tv, [&] { path.channelId = 0; });
    if (tvTunePath(tv, input, c.transportId, true) != 0) {
      if (main) avControl()->avStop(0, true, true);
      tvWatchVideo(c.serial);
      return;
    }
  }
  // A stop that came while the tuner worked takes over: nothing more is started.
  if (tv.busy) return;
  tvLocked(tv, [&] {
    if (main)
      tv.mainInput = input;
    else
      tv.pipInput = input, path.secondary = true;
  });
  // The new multiplex's tables and the service's PMT are asked for before the audio track is chosen:
  // the wait for the track languages ends as soon as the PMT is in.
  if (multiplexChanges) dev->siStart(input);
  // The service already monitored on the input (the channel on air selected again) stays monitored.
  bool monitoredBefore = tvMonitoring(c.serviceId, input);
  int monitored = monitoredBefore ? 0 : tvMonitor(c.serviceId, input);
  if (main && monitored != 2) tvRefillFromPmt(tv, c.serial, c.serviceId, input);
  int track = tvChooseAudioTrack(c, configuredAudioLanguage(), kLanguageTries, input);
  if (main && tvParentalHoldAtStart(tv, c))
    avControl()->avStop(0, true, true);
  else
    avControl()->avStartChannel(main ? 0 : 1, input, c, track);
  tvLocked(tv, [&] { path.channelId = c.serial; });
  if (main) {
    tvPanelRefresh(&c);
    // Written after the decoders start, so the file write never delays a picture.
    tvSave(tv);
  }
  if (main && monitored == 1) tvNotice(kTvNoticeScrambled, c.serviceId);
  if (main && monitored == 2) tvNotice(kTvNoticeNotRunning, c.serviceId);
  if (c.serviceFlags & kServiceHd) tvNotice(kTvNoticeHd, c.serviceId);
  if (multiplexChanges || !tv.epgStarted) {
    RecordRef<Satellite> sat = transport ? satelliteById(transport->satelliteId) : RecordRef<Satellite>();
    if (auto load = tvHooks().epgCacheLoad)
      load(input, sat ? sat->position : 0, transport ? transport->networkId : 0,
           transport ? transport->transportStreamId : 0);
    tv.epgStarted = true;
  }
  if (!main) return;
  {
    std::lock_guard guard(tv.lock);
    int mode = static_cast<int>(tv.mode);
    if (tv.lastActed[mode] != tv.position[mode]) tv.previous[mode] = tv.lastActed[mode];
    tv.lastActed[mode] = tv.position[mode];
  }
  if (auto done = tvHooks().changeDone) done();
  tvCheckParental();
  tvArmRefresh(tv);
}

RecordRef<Channel> tvSelectChannel(const Channel* channel, int kind, int, bool wait) {
  TvControl* tv = tvInstance();
  if (!tv || !channel) return {};
  {
    std::lock_guard guard(tv->lock);
    int mode = channel->radio ? 1 : 0;
    TvChannelList& list = tv->lists[mode];
    int p = -1;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->number == channel->number) p = static_cast<int>(i);
    if (p < 0 || (list[p]->serviceFlags & kServiceNotOffered) || !tvChannelAvailable(*tv, *list[p].get())) return {};
    if (kind == kTvPip) {
      tv->pipChannel = list[p]->serial;
    } else {
      tv->position[mode] = p;
      tv->mode = static_cast<uint32_t>(mode);
    }
  }
  // The tuner task saves the state once the change is under way.
  tvQueueChange(kind == kTvPip ? kTvPip : kTvMain, -1, wait);
  return tvCurrentChannel();
}

RecordRef<Channel> tvStepChannel(int direction, bool favouritesOnly, bool select) {
  TvControl* tv = tvInstance();
  if (!tv) return {};
  bool changed = false;
  {
    std::lock_guard guard(tv->lock);
    int mode = static_cast<int>(tv->mode);
    TvChannelList& list = tv->lists[mode];
    int n = static_cast<int>(list.size());
    if (n == 0) return {};
    int from = tv->position[mode] < 0 ? (direction >= 0 ? -1 : n) : tv->position[mode];
    int step = direction >= 0 ? 1 : -1;
    for (int k = 1; k <= n; ++k) {
      int p = ((from + step * k) % n + n) % n;
      if (!passesStep(*tv, *list[p].get(), favouritesOnly)) continue;
      changed = p != tv->position[mode];
      tv->position[mode] = p;
      break;
    }
  }
  if (select)
    tvQueueChange(kTvMain, -1, false);  // saved by the change
  else if (changed)
    tvSave(*tv);
  return tvCurrentChannel();
}

void tvStop() {
  TvControl* tv = tvInstance();
  if (!tv || tv->busy.exchange(true)) return;
  // A change already under way stops short (it tests the busy flag) and is undone below: nothing
  // brings its channel back once the stop has returned.
  tvWaitChangeEnd();
  TvDevices* dev = tvDevices();
  tvMonitor(0, tv->mainInput);
  if (auto save = tvHooks().epgCacheSave) save(tv->mainInput);
  for (TvPath& path : tv->paths) {
    bool busy = false;
    tvLocked(*tv, [&] { busy = path.busy(); });
    if (busy) continue;
    dev->release(path.input);
    tvLocked(*tv, [&] { path.channelId = path.transportId = 0; });
  }
  avControl()->avStop(0, true, true);
  if (tvListSize(0) + tvListSize(1) == 0) tvPanelRefresh(nullptr);
}

void tvResume(bool select) {
  TvControl* tv = tvInstance();
  if (!tv) return;
  tv->busy = false;
  RecordRef<Channel> current = tvCurrentChannel();
  if (!current || (current->serviceFlags & kServiceNotOffered)) {
    std::lock_guard guard(tv->lock);
    tv->position[tv->mode] = tv->lists[tv->mode].empty() ? -1 : 0;
    current = tvCurrentChannel();
  }
  if (!current) {
    tvPanelRefresh(nullptr);
    return;
  }
  // On the tuner task: the callers are the toolkit's (a key must not wait for a tuning).
  if (select) tvQueueChange(kTvMain, -1, false);
}

bool tvBusy() {
  TvControl* tv = tvInstance();
  return tv && tv->busy;
}

bool tvCurrentIsMosaic() {
  RecordRef<Channel> c = tvCurrentChannel();
  return c && (c->serviceFlags & kServiceMosaic);
}

int tvSetAudioMode(int track, int mode) {
  TvControl* tv = tvInstance();
  RecordRef<Channel> c = tvCurrentChannel();
  if (!tv || !c) return 0;
  std::lock_guard guard(tv->lock);
  if (track < 0 || track >= static_cast<int>(c->audio.size())) return 0;
  uint8_t& kind = c->audio[track].kind;
  kind &= static_cast<uint8_t>(~0x60);
  if (mode == 3) kind |= 0x20;
  if (mode == 4) kind |= 0x40;
  return 1;
}

int tvSelectAudioTrack(int track, int mode) {
  TvControl* tv = tvInstance();
  RecordRef<Channel> c = tvCurrentChannel();
  if (!tv || !c) return 0;
  {
    std::lock_guard guard(tv->lock);
    if (track < 0 || track >= static_cast<int>(c->audio.size())) return 0;
    for (auto& t : c->audio) t.kind &= static_cast<uint8_t>(~kTrackChosen);
    c->audio[track].kind |= kTrackChosen;
    tvSetAudioMode(track, mode);
  }
  // Only the sound changes: the picture keeps running.
  ChannelCopy copy = tvChannelSnapshot(*tv, *c.get());
  if (copy) avControl()->avRestartAudio(*copy, track);
  return 1;
}

int tvSelectSubtitleTrack(int track) {
  TvControl* tv = tvInstance();
  RecordRef<Channel> c = tvCurrentChannel();
  if (!tv || !c) return 0;
  std::lock_guard guard(tv->lock);
  if (track < 0 || track >= static_cast<int>(c->subtitles.size())) return 0;
  for (auto& t : c->subtitles) t.kind &= static_cast<uint8_t>(~kTrackChosen);
  c->subtitles[track].kind |= kTrackChosen;
  // Tracks often share a PID and differ by their pages.
  c->subtitlePid = c->subtitles[track].pid;
  c->subtitleComposition = c->subtitles[track].composition;
  c->subtitleAncillary = c->subtitles[track].ancillary;
  return 1;
}
