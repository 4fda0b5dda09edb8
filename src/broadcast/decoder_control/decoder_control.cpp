// The device-backed decoder control: opening, stopping and starting the decoders for live viewing,
// volume, freeze, picture-in-picture and the video window.
#include "broadcast/decoder_control/decoder_control.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "broadcast/decoder_control/av_internal.h"
#include "devices/decoder/av_control.h"
#include "store/channels/records.h"

namespace {

// Set by avSetControl. It is atomic, so avControl reads it without taking g_hooksLock.
std::atomic<DecoderControl*> g_control{nullptr};
// Guards only g_hooks. Callers get a copy and call the hook after the lock is released, so a hook
// may itself call avHooks or avSetHooks.
std::mutex g_hooksLock;
AvHooks g_hooks;

// The teletext and subtitle decoders are platform devices this receiver does not have: their handles
// are fixed and their calls accept everything.
constexpr uint32_t kTeletextHandle = 0x54540000u, kSubtitleHandle = 0x53550000u;

// Passes one picture's streams in VideoStreams order, with a zero in the third place, for which
// AvStreams has no field.
VideoStreams videoStreams(const AvStreams& s) {
  return {s.audioPid, s.audioKind, 0, s.videoPid, s.pcrPid, s.input, s.standard};
}

}  // namespace

AvHooks avHooks() {
  std::lock_guard guard(g_hooksLock);
  return g_hooks;
}

void avSetHooks(const AvHooks& hooks) {
  std::lock_guard guard(g_hooksLock);
  g_hooks = hooks;
}

// Changes only the powerOn member and leaves the other hooks as avSetHooks last set them.
void DeviceDecoderControl::setPowerQuery(bool (*powerOn)()) {
  std::lock_guard guard(g_hooksLock);
  g_hooks.powerOn = powerOn;
}

void avWatch(int output, bool on) {
  if (auto watch = avHooks().watch) watch(output, on);
}

// The volume is clamped to 0..64 and divided by six to pick one of eleven bands. Volume 40 picks
// index 6, and 64 picks index 10; volumes 0 to 11 fall into the first two bands, both of which
// give 0.
int avVolumeLevel(int volume, bool mute) {
  static constexpr int kBands[] = {0, 0x20, 0x28, 0x30, 0x34, 0x36, 0x38, 0x3A, 0x3C, 0x3E, 0x40};
  if (mute) return 0;
  return kBands[std::clamp(volume, 0, kAvVolumeMax) / 6];
}

// Bit 0 decides first. Only when it is clear do the low five bits matter: 0x22 gives kind 11, and
// 0x03 gives kind 0.
AvAudioCoding avAudioCoding(uint8_t trackKind) {
  if (trackKind & 1) return {0, 48000};
  if ((trackKind & 0x1F) == 2) return {11, 48000};  // the chosen and mode bits aside
  return {2, 44100};
}

DeviceDecoderControl& avDeviceControl() {
  static DeviceDecoderControl device;
  return device;
}

// Falls back to the device control when none is set, so avSetControl(nullptr) restores it.
DecoderControl* avControl() {
  DecoderControl* control = g_control.load();
  return control ? control : &avDeviceControl();
}

void avSetControl(DecoderControl* control) { g_control = control; }

AvRecord DeviceDecoderControl::record() {
  std::lock_guard guard(lock_);
  return r_;
}

// No device handle is closed. The record just forgets the handles, so the next openLocked opens
// new ones.
void DeviceDecoderControl::reset() {
  std::lock_guard guard(lock_);
  r_ = AvRecord{};
}

// Opens what is not open yet. Only the outputs opened now start as stopped: an output that already
// runs keeps its started flag, so the next stop still reaches the decoder.
void DeviceDecoderControl::openLocked() {
  for (int i = 0; i < 2; ++i) {
    if (r_.video[i] != kAvNoHandle) continue;
    r_.video[i] = video_open(i);
    r_.videoSource[i] = i;
    r_.videoStarted[i] = false;
  }
  if (r_.audio == kAvNoHandle) {
    r_.audio = audio_open(0);
    r_.audioSource = 0;
  }
  // The fixed handles only mark teletext and subtitles as open; no device call is made for them.
  if (r_.teletext == kAvNoHandle) r_.teletext = kTeletextHandle;
  if (r_.subtitle == kAvNoHandle) r_.subtitle = kSubtitleHandle;
}

int DeviceDecoderControl::avOpenDecoders() {
  std::lock_guard guard(lock_);
  openLocked();
  return 0;
}

int DeviceDecoderControl::avStop(int output, bool blank, bool stopVideo) {
  if (output < 0 || output > 1) return -1;
  // The watchdog is told before the lock is taken and before anything stops.
  avWatch(output, false);
  bool teletextStopped = false;
  {
    std::lock_guard guard(lock_);
    teletextStopped = stopLocked(output, blank, stopVideo);
  }
  // The on-screen manager hears of it once the decoders' lock is let go.
  if (teletextStopped)
    if (auto told = avHooks().teletextStopped) told();
  return 0;
}

bool DeviceDecoderControl::stopLocked(int output, bool blank, bool stopVideo) {
  bool teletextStopped = false;
  // Teletext, subtitles and audio belong to output 0 only; stopping output 1 leaves them running.
  if (output == 0) {
    if (r_.dvbSubtitlesRunning || r_.teletextRunning || r_.teletextSubtitlesRunning) {
      stopSubtitlesLocked();
      stopTeletextLocked();
      teletextStopped = true;
    }
    if (r_.audioStarted) {
      audio_stop(r_.audio);
      r_.audioStarted = false;
    }
  }
  // Output 1 has no device decoder here, so for it only the flag changes. A video stop on either
  // output clears freeze.
  if (stopVideo && r_.videoStarted[output]) {
    if (output == 0) video_stop(r_.video[0]);
    r_.videoStarted[output] = false;
    r_.freeze = false;
  }
  // This runs even when stopVideo is false, so every stop of output 0 forgets the teletext PID.
  if (output == 0) {
    r_.teletextPid = 0;
    stopSubtitlesLocked();
  }
  // nonVideo is only set here, never cleared; avStartChannel then overwrites it with the channel's
  // radio flag.
  if (stopVideo && blank && !r_.nonVideo[output]) r_.nonVideo[output] = true;
  return teletextStopped;
}

void DeviceDecoderControl::startAudioLocked(int pid, AvAudioCoding coding) {
  audio_setPid(r_.audio, pid);
  audio_start(r_.audio, coding.kind, coding.sampleRate);
  r_.audioStarted = true;
  // The stored volume and mute are reapplied after every start.
  setVolumeLocked(r_.volume, r_.mute, false);
}

bool DeviceDecoderControl::startTrackLocked(int input, const Channel& c, int track) {
  // A channel without audio tracks counts as success and leaves audio stopped. An out-of-range
  // track falls back to the first, so track 5 of a two-track channel plays track 0.
  if (c.audio.empty()) return true;
  const Track& t = c.audio[track >= 0 && track < static_cast<int>(c.audio.size()) ? track : 0];
  AvAudioCoding coding = avAudioCoding(t.kind);
  startAudioLocked(t.pid, coding);
  // While picture-in-picture is on, the video layer also hears of the new primary streams. The
  // input is passed as given, not reduced to its low bit.
  if (r_.pipState == 0) return true;
  return primary_channel_change({t.pid, coding.kind, coding.sampleRate, c.videoPid, c.pcrPid, input, 0}) == 0;
}

int DeviceDecoderControl::avStartChannel(int output, int input, const Channel& c, int track) {
  if (output < 0 || output > 1) return 0;
  // Stopping first, with blank and stopVideo, leaves the output stopped if any start call below
  // fails.
  avStop(output, true, true);
  bool ok = true, watch = false;
  {
    std::lock_guard guard(lock_);
    openLocked();
    // While picture-in-picture is on, the sources stay as avPipActivate swapped them. Otherwise
    // only the input's low bit picks the source, so input 3 selects source 1, and audio follows
    // output 0's video source.
    if (r_.pipState == 0) {
      r_.videoSource[output] = input & 1;
      if (output == 0) ok &= video_setSource(r_.video[0], r_.videoSource[0]) == 0;
      if (output == 0) {
        r_.audioSource = r_.videoSource[0];
        ok &= audio_setSource(r_.audio, r_.audioSource) == 0;
      }
    }
    if (output == 0) showBackgroundLocked(c.radio);
    // For output 1 only the started flag is set, and the watchdog is still told. A radio channel,
    // or one without a video PID, leaves video stopped and unwatched.
    if (!c.radio && c.videoPid != 0) {
      if (output == 0) ok &= video_setPid(r_.video[0], c.videoPid) == 0 && video_start(r_.video[0]) == 0;
      r_.videoStarted[output] = true;
      watch = true;
    }
    r_.nonVideo[output] = c.radio;
    if (output == 0) {
      // ok gathers every device result with &=, so one failed call makes the start return 0 while
      // the later calls still run.
      ok &= startTrackLocked(input, c, track);
      r_.teletextPid = c.teletextPid;
    }
  }
  // The watchdog is told once the decoders' lock is let go.
  if (watch) avWatch(output, true);
  return ok ? 1 : 0;
}

int DeviceDecoderControl::avRestartAudio(const Channel& c, int track) {
  std::lock_guard guard(lock_);
  openLocked();
  if (r_.audioStarted) {
    audio_stop(r_.audio);
    r_.audioStarted = false;
  }
  // A source of -1 is treated as input 0.
  int input = r_.audioSource >= 0 ? r_.audioSource : 0;
  return startTrackLocked(input, c, track) ? 1 : 0;
}

int DeviceDecoderControl::avRestartVideo(const Channel& c) {
  {
    std::lock_guard guard(lock_);
    openLocked();
    if (r_.videoStarted[0]) video_stop(r_.video[0]);
    r_.videoStarted[0] = false;
    // A radio channel, or one without a video PID, returns with video stopped and the watchdog not
    // told; the result is 0 in every case.
    if (c.radio || c.videoPid == 0) return 0;
    video_setPid(r_.video[0], c.videoPid);
    video_start(r_.video[0]);
    r_.videoStarted[0] = true;
  }
  avWatch(0, true);
  return 0;
}

// The volume is clamped and stored even before audio is opened, so a later start applies it. quiet
// only suppresses the printed line: once audio is open, the device level is always set. A null
// powerOn hook counts as on.
int DeviceDecoderControl::setVolumeLocked(int volume, bool mute, bool quiet) {
  r_.volume = std::clamp(volume, 0, kAvVolumeMax);
  r_.mute = mute;
  if (r_.audio == kAvNoHandle) return r_.volume;
  int level = avVolumeLevel(r_.volume, r_.mute);
  audio_setVolume(r_.audio, level);
  auto powerOn = avHooks().powerOn;
  if (!quiet && (!powerOn || powerOn())) std::printf("Volume: %04d\n", level);
  return r_.volume;
}

int DeviceDecoderControl::avSetVolume(int volume, bool mute, bool quiet) {
  std::lock_guard guard(lock_);
  return setVolumeLocked(volume, mute, quiet);
}

int DeviceDecoderControl::avReapplyVolume() {
  std::lock_guard guard(lock_);
  return setVolumeLocked(r_.volume, r_.mute, false);
}

// The second argument is unused. Asking for the state already held makes no device call.
int DeviceDecoderControl::avFreeze(bool on, int) {
  std::lock_guard guard(lock_);
  if (r_.freeze == on) return 0;
  if (on) {
    video_pause();
    audio_pause();
  } else {
    video_resume();
    audio_resume();
    // Resuming reapplies the stored volume and mute to the audio decoder.
    setVolumeLocked(r_.volume, r_.mute, false);
  }
  r_.freeze = on;
  return 0;
}

void DeviceDecoderControl::avSetFreezeFlag(bool on) {
  std::lock_guard guard(lock_);
  r_.freeze = on;
}

int DeviceDecoderControl::avPipActivate(const AvStreams& main, const AvStreams& secondary) {
  {
    std::lock_guard guard(lock_);
    openLocked();
    // On failure nothing in the record changes and -1 is returned. On success the outputs trade
    // sources, and audio follows the picture now on output 0.
    if (video_activatePIP(videoStreams(main), videoStreams(secondary)) != 0) return -1;
    std::swap(r_.videoSource[0], r_.videoSource[1]);
    r_.audioSource = r_.videoSource[0];
    r_.pipState = 1;
  }
  // secondaryEnded fires on activation too, after the lock is released.
  if (auto ended = avHooks().secondaryEnded) ended();
  return 0;
}

int DeviceDecoderControl::avPipDeactivate(int mode) {
  {
    std::lock_guard guard(lock_);
    // Asking for the current state does nothing. Modes other than 0 and 2 are only recorded, with
    // no device call and no hook.
    if (r_.pipState == mode) return 0;
    if (mode != 0 && mode != 2) {
      r_.pipState = mode;
      return 0;
    }
  }
  // The hook runs between the two locked parts, with no lock held. Mode 0 deactivates with 0; mode
  // 2 deactivates with 1 and swaps the sources back, undoing the swap made by avPipActivate.
  if (auto ended = avHooks().secondaryEnded) ended();
  std::lock_guard guard(lock_);
  video_deactivatePIP(mode == 0 ? 0 : 1);
  if (mode == 2) {
    std::swap(r_.videoSource[0], r_.videoSource[1]);
    r_.audioSource = r_.videoSource[0];
  }
  r_.pipState = 0;
  return 0;
}

int DeviceDecoderControl::avVideoWindow(int scale, int x, int y) {
  // The standard is read before the lock is taken. Scale 0 is full screen; scale n is 720/(2n) by
  // height/(2n) at x,y, so on 576 lines scale 1 gives 360x288 and scale 2 gives 180x144. A
  // negative scale only returns the current one, and a failed device call keeps the old scale.
  auto standard = avHooks().tvStandard;
  int height = standard && standard() == 2 ? 480 : 576;
  std::lock_guard guard(lock_);
  if (scale < 0) return r_.scale;
  int result = scale == 0 ? video_setWindow(r_.video[0], 0, 0, 720, height)
                          : video_setWindow(r_.video[0], x, y, 720 / (2 * scale), height / (2 * scale));
  if (result != 0) return r_.scale;
  return r_.scale = scale;
}

void DeviceDecoderControl::avSetVideoFormat(const AvVideoFormat& format) {
  std::lock_guard guard(lock_);
  // Only a change into or out of standard 2 counts; going from 0 to 1 keeps the window as it is.
  const bool standardChanged = (format.standard == 2) != (r_.format.standard == 2);
  r_.format = format;
  video_setFormat(r_.video[0], format.aspect, format.display43, format.screenFormat);
  // A full-screen picture takes the new number of lines at once.
  if (standardChanged && r_.scale == 0) video_setWindow(r_.video[0], 0, 0, 720, format.standard == 2 ? 480 : 576);
}

bool DeviceDecoderControl::avVideoStarted(int output) {
  std::lock_guard guard(lock_);
  if (output < 0 || output > 1) return false;
  // Output 1 is answered from the record. Output 0 also needs the device to report that it has
  // started; the PID the status call fills in is unused.
  if (output == 1) return r_.videoStarted[1];
  int pid = 0;
  return r_.videoStarted[0] && video_status(&pid) == kDecoderStarted;
}
