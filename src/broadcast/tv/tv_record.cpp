// Starting a recording: choosing and tuning a path, the signal and capacity checks, opening the DVR
// session on a free slot and starting the capture.
#include <cstring>

#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/tv/tv_slots_internal.h"
#include "devices/storage/storage.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"

namespace {

constexpr int kModeMain = 0, kModePath = 2;  // the main picture follows / the path alone is tuned

bool onAir(const Channel& c) {
  RecordRef<Channel> current = tvCurrentChannel();
  return current && current->serial == c.serial;
}

bool powerOn() {
  auto on = tvHooks().powerOn;
  return !on || on();
}

int32_t openFile(const std::string& path, int mode) {
  if (path.empty()) return -1;
  auto open = tvRecorder().openFile;
  return open ? open(path.c_str(), mode) : storage_open(path.c_str(), mode);
}

void closeFile(int32_t handle) {
  if (handle < 0) return;
  if (auto close = tvRecorder().closeFile)
    close(handle);
  else
    storage_close(handle);
}

// The path for the recording among the candidate inputs. A path that records serves only on the
// channel's own multiplex, so a running capture is never retuned under its feet; among free paths one
// already on the multiplex comes first, then the paths the viewer is not watching on.
int choosePath(TvControl& tv, const Channel& c, uint32_t candidates) {
  auto candidate = [&](const TvPath& p) { return (candidates & (1u << p.input)) != 0; };
  for (const TvPath& p : tv.paths)
    if (candidate(p) && p.transportId == c.transportId && p.transportId != 0) return p.input;
  for (const TvPath& p : tv.paths)
    if (candidate(p) && !p.busy() && p.input != tv.mainInput) return p.input;
  for (const TvPath& p : tv.paths)
    if (candidate(p) && !p.busy()) return p.input;
  return -1;
}

// Makes the channel the current one of its list and has the tuner task change to it on the input.
int tuneMain(TvControl& tv, const Channel& c, int input) {
  {
    std::lock_guard guard(tv.lock);
    int mode = c.radio ? 1 : 0;
    for (size_t i = 0; i < tv.lists[mode].size(); ++i)
      if (tv.lists[mode][i]->serial == c.serial) tv.position[mode] = static_cast<int>(i);
    tv.mode = static_cast<uint32_t>(mode);
  }
  tvQueueChange(kTvMain, input, true);
  return tv.paths[input].transportId == c.transportId ? 0 : -1;
}

// A recording on the USB store must fit: too little room refuses (notice 20), fewer free seconds than
// the recording lasts shorten it (notice 18). False when refused.
bool capacityAllows(TvRecording& r) {
  if (r.mediaPath.compare(0, std::strlen(kTvUsbRoot), kTvUsbRoot) != 0) return true;
  auto capacity = tvRecorder().capacity;
  if (!capacity) capacity = dvr_recordingCapacity;
  int32_t size = 0, rate = 0, free = 0;
  capacity("usb", &size, &rate, &free);
  if (size < 2 * rate) capacity("usb", &size, &rate, &free);  // asked once more: the store may have settled
  if (size < 2 * rate) {
    tvNotice(kTvNoticeNoCapacity, 0);
    return false;
  }
  if (free != 0 && free < r.duration) {
    r.duration = r.plannedDuration = free;
    tvWriteMetadata(r);
    tvNotice(kTvNoticeShortened, free);
  }
  return true;
}

int captureArgument(int kind) {
  if (kind == kRecTimeshift2 || kind == kRecUser) return DVR_TIMESHIFT_RECORDING;
  if (kind == kRecTimer) return DVR_TIMER_RECORDING;
  return DVR_IMPULSE_RECORDING;
}

// Opens the session on the first free slot of the path and starts the capture; false when refused.
bool slotStart(TvControl& tv, TvPath& path, const Channel& c, int mode, TvRecording& r, int track, bool audioOnly,
               int kind, DvrEndCallback callback) {
  std::lock_guard guard(tvSlotLock());
  TvSlot* slot = path.slots[0].kind == kRecFree   ? &path.slots[0]
                 : path.slots[1].kind == kRecFree ? &path.slots[1]
                                                  : nullptr;
  if (!slot) return false;
  int32_t media = openFile(r.mediaPath, 16);
  if (media < 0) return false;
  int32_t index = openFile(r.indexPath, 8);

  const Track* audio = track >= 0 && track < static_cast<int>(c.audio.size()) ? &c.audio[track] : nullptr;
  r.audioKind = audio ? avAudioCoding(audio->kind).kind : 2;
  AvRecord decoders = avDeviceControl().record();
  DvrSlot params;
  params.mediaHandle = media;
  params.indexHandle = index;
  params.decoder = static_cast<int32_t>(decoders.video[0]);
  params.otherDecoder = static_cast<int32_t>(decoders.audio);
  params.tunerBit = path.input & 1;
  params.endCallback = callback;
  uint32_t videoPid = audioOnly || c.videoPid == 0 ? kDvrNoPid : c.videoPid;
  params.pids = videoPid | (static_cast<uint32_t>(audio ? audio->pid : 0) << 16);
  params.carried7 = c.pcrPid;
  params.serviceId = c.serviceId;
  params.audioStreamType = r.audioKind;
  params.carried9 = r.mediaPath.find("hdd") != std::string::npos ? 1 : 2;
  int32_t handle = -1;
  if (dvr_open(&params, &handle) != DVR_OK) {
    closeFile(media);
    closeFile(index);
    return false;
  }

  path.recordingChannelId = c.serial;
  if (tvIsTimeshiftKind(kind))
    tvAfterUnlock([copy = r] {
      if (auto tell = tvRecorder().playerTell) tell(copy);
    });
  if (kind == kRecTimer && mode != kModePath && onAir(c)) {
    kind = r.kind = kRecInstant;
    tvWriteMetadata(r);
  }
  *slot = TvSlot{kind, handle, r.id, c.serial, r.mediaPath, media, index};
  if (!path.held) tvUpdateRecordingFlag(tv, path, nullptr);  // the other paths of its group become held

  if (kind == kRecTimeshift || kind == kRecInstant) {
    if (path.recordingChannelId != 0) {
      path.recordingChannelId = 0;
      avControl()->avStop(0, false, true);
    }
  }
  if (dvr_command(handle, DVR_CMD_RECORD, captureArgument(kind)) == DVR_OK) {
    tvMonitor(kind == kRecTimer ? c.serviceId : 0, path.input);
    return true;
  }
  dvr_close(handle);
  closeFile(media);
  closeFile(index);
  tvFreeSlot(*slot);
  tvUpdateRecordingFlag(tv, path, nullptr);
  return false;
}

}  // namespace

int tvRecordStart(TvRecording& r, bool audioOnly, int kind, DvrEndCallback callback) {
  TvControl* tv = tvInstance();
  RecordRef<Channel> channel = channelById(r.channelId);
  if (!tv || !channel) return 0;
  const Channel& c = *channel.get();
  RecordRef<Transport> transport = transportById(c.transportId);
  uint32_t mask = transport ? tvInputMask(*transport.get()) : 0;

  std::unique_lock guard(tvSlotLock());
  bool mainOnly = kind == kRecTimeshift || kind == kRecTimeshift2 || kind == kRecInstant || kind == kRecUser;
  uint32_t candidates = mainOnly ? (1u << tv->mainInput) & mask : mask;
  if (candidates == 0) return 0;
  int input = -1;
  if (mask == kTvAnyInput) {
    input = onAir(c) ? tv->mainInput.load() : tvChoosePath(*tv, c);
  } else if (tvChannelAvailable(*tv, c)) {
    input = choosePath(*tv, c, candidates);
  }
  if (input < 0) return 0;
  TvPath& path = tv->paths[input];

  bool on = powerOn(), cOnAir = onAir(c);
  RecordRef<Channel> current = tvCurrentChannel();
  bool airOnTransport = current && current->transportId == c.transportId;
  int mode = !tvIsTimeshiftKind(kind) && (input != tv->mainInput || (on && airOnTransport)) ? kModePath : kModeMain;
  bool onChannel = path.transportId == c.transportId && path.channelId == c.serial;
  if (!onChannel || (!on && cOnAir)) {
    if (onChannel) {  // in standby the service on air is released and tuned again
      tvDevices()->release(input);
      path.channelId = path.transportId = 0;
    }
    if (mode == kModePath) {
      if (tvTunePath(*tv, input, c.transportId, true) != 0) return 0;
    } else {
      guard.unlock();  // the tuner task carries out the change; the slots stay free for others meanwhile
      int tuned = tuneMain(*tv, c, input);
      guard.lock();
      if (tuned != 0) return 0;
    }
  }

  if (tunerInputType(input) != 8) {
    if (kind != kRecTimer) {
      TvSignal s = tvSignal(input);
      if (s.level == 0 && s.quality == 0 && s.errors == 0) return 0;
    }
    if (!capacityAllows(r)) return 0;
  }

  RecordRef<Configuration> config = configGet();
  int track = tvChooseAudioTrack(c, config ? audioLanguageCode(config.get()) : "", 0);
  TvRecorder recorder = tvRecorder();
  if (!slotStart(*tv, path, c, mode, r, track, audioOnly, kind, callback)) {
    guard.unlock();
    if (tvIsTimeshiftKind(kind) && recorder.playerStop) recorder.playerStop();
    if (mode == kModePath)
      tvPanelRefresh(tvCurrentChannel().get());
    else
      tuneMain(*tv, c, input);
    return 0;
  }
  guard.unlock();
  if (tvIsTimeshiftKind(kind)) {
    if (recorder.playerTimeshift) recorder.playerTimeshift(r);
  } else if (mode == kModeMain && onAir(c)) {
    avControl()->avPlayRecording({r.mediaKind, r.audioKind, r.mediaPath.c_str()});
    if (!recorder.playerPlay || recorder.playerPlay(r) != 0) tvPanelRefresh(tvCurrentChannel().get());
    r.lastPlayback = static_cast<uint32_t>(tvNow());
    if (recorder.writeMetadata) recorder.writeMetadata(r);
    if (recorder.playerTell) recorder.playerTell(r);
  } else {
    tvPanelRefresh(tvCurrentChannel().get());
  }
  return 1;
}
