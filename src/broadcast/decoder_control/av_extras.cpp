// The device-backed decoder control: teletext and subtitles, playing a recording from the DVR, and the
// radio background still.
#include <cstring>

#include "broadcast/decoder_control/av_internal.h"
#include "broadcast/subtitles/sub_service.h"
#include "broadcast/teletext/ttx_service.h"
#include "devices/decoder/av_control.h"
#include "devices/decoder/video_still.h"
#include "devices/dvr/dvr_playback.h"
#include "graphics/draw/gc.h"
#include "graphics/files/zip.h"
#include "store/channels/records.h"

namespace {

// The radio background is the receiver's own still from the logo archive.
constexpr const char* kBackgroundArchive = "data/logo.zip";
constexpr const char* kBackgroundStill = "data/logo/bootlogo.m2v";

int showStillFromArchive() {
  int32_t size = 0;
  uint8_t* still = zip_findMember(kBackgroundArchive, kBackgroundStill, &size);
  if (!still) return -1;
  int shown = video_showStill(still, size);
  zip_freeData(still, size);
  if (GraphicsContext* gc = gc_newScreen()) {
    gc_flush(gc, 0, 0, gc->clipWidth, gc->clipHeight);
    gc_free(gc);
  }
  return shown;
}

AvAudioCoding playbackCoding(const AvPlayback& r) {
  const char* path = r.mediaPath ? r.mediaPath : "";
  if (std::strstr(path, ".MP3") || std::strstr(path, ".mp3")) return {8, 32000};
  if (r.audioKind == 0) return {0, 48000};
  if (r.audioKind == 11) return {11, 48000};
  return {2, 44100};
}

}  // namespace

void DeviceDecoderControl::stopTeletextLocked() {
  if (r_.teletextRunning || r_.teletextSubtitlesRunning) teletextStop();
  r_.teletextRunning = r_.teletextSubtitlesRunning = false;
}

int DeviceDecoderControl::shownSourceLocked() const { return r_.audioSource >= 0 ? r_.audioSource : 0; }

// Teletext pages and teletext subtitles (the subtitle page) run in the teletext service on the tuner
// that output 0 shows, or on the recording being played, on the teletext PID it was recorded with.
bool DeviceDecoderControl::startPagesLocked(int pid, int page, bool subtitles) {
  const int source = shownSourceLocked();
  if (DvrPlaybackInfo played; source == kAvSourceDvr && dvr_playbackCurrent(&played) && played.teletextPid > 0)
    pid = played.teletextPid;
  if (!teletextStart(source, pid, page)) return false;
  r_.teletextRunning = !subtitles;
  r_.teletextSubtitlesRunning = subtitles;
  return true;
}

int DeviceDecoderControl::avTeletextStart(const Channel& c, int page) {
  std::lock_guard guard(lock_);
  if (r_.teletext == kAvNoHandle || c.teletextPid == 0) return 0;
  bool subtitlePage = page > 0 && page == c.teletextSubtitlePage;
  if (r_.teletextRunning || r_.teletextSubtitlesRunning) {
    if (r_.teletextRunning && !subtitlePage && (page > 0 || (page >= -4 && page <= -1)))
      return teletextRequest(page) != 0 ? 1 : 0;  // a page, a colour link or a relative request
    const bool known = page > 0 || (page >= -4 && page <= -1);
    if (!known || !startPagesLocked(c.teletextPid, page, subtitlePage)) {
      stopTeletextLocked();
      return 0;
    }
    return 1;
  }
  if (subtitlePage) return startPagesLocked(c.teletextPid, page, true) ? 1 : 0;
  if (!startPagesLocked(c.teletextPid, page == 0 ? 100 : page, false)) return 0;
  r_.nonVideo[0] = true;
  r_.teletextPid = c.teletextPid;
  return 1;
}

int DeviceDecoderControl::avTeletextStop() {
  std::lock_guard guard(lock_);
  stopTeletextLocked();
  return 0;
}

int DeviceDecoderControl::avTeletextSubtitles(const Channel& c) {
  std::lock_guard guard(lock_);
  if (r_.teletextSubtitlesRunning) {
    stopTeletextLocked();
    return 0;
  }
  if (r_.teletext == kAvNoHandle || c.teletextPid == 0 || c.teletextSubtitlePage == 0) return 0;
  stopTeletextLocked();
  return startPagesLocked(c.teletextPid, c.teletextSubtitlePage, true) ? 1 : 0;
}

void DeviceDecoderControl::stopSubtitlesLocked() {
  if (r_.dvbSubtitlesRunning || r_.subtitleStarted) subtitleStop();
  r_.dvbSubtitlesRunning = r_.subtitleStarted = false;
}

// DVB subtitles run in the subtitle service on the source output 0 shows, with the composition and
// ancillary pages of the chosen track; a played recording's on the subtitle PID it was recorded with.
int DeviceDecoderControl::avSubtitlesToggle(const Channel& c) {
  std::lock_guard guard(lock_);
  if (r_.subtitle == kAvNoHandle || c.subtitlePid == 0) return 0;
  if (r_.dvbSubtitlesRunning) {
    stopSubtitlesLocked();
    return 0;
  }
  const int source = shownSourceLocked();
  int pid = c.subtitlePid;
  if (DvrPlaybackInfo played; source == kAvSourceDvr && dvr_playbackCurrent(&played) && played.subtitlePid > 0)
    pid = played.subtitlePid;
  if (!subtitleStart(source, pid, c.subtitleComposition, c.subtitleAncillary)) return 0;
  r_.dvbSubtitlesRunning = r_.subtitleStarted = true;
  return 1;
}

int DeviceDecoderControl::avSubtitlesStop() {
  std::lock_guard guard(lock_);
  stopSubtitlesLocked();
  return 0;
}

// Playing from the DVR: what runs is stopped first, so the decoders never take a PID or a source
// while started; the live sources are remembered once, so a second playback does not overwrite them.
int DeviceDecoderControl::avPlayRecording(const AvPlayback& recording) {
  std::lock_guard guard(lock_);
  openLocked();
  if (recording.mediaKind != 1) {
    if (r_.videoStarted[0]) video_stop(r_.video[0]);
    if (r_.videoSource[0] != kAvSourceDvr) r_.savedVideoSource[0] = r_.videoSource[0];
    r_.videoSource[0] = kAvSourceDvr;
    video_setSource(r_.video[0], kAvSourceDvr);
    video_setPid(r_.video[0], kAvDvrVideoPid);
    video_start(r_.video[0]);
    r_.videoStarted[0] = true;
    r_.nonVideo[0] = false;
  }
  if (r_.audioStarted) audio_stop(r_.audio);
  r_.audioStarted = false;
  if (r_.audioSource != kAvSourceDvr) r_.savedAudioSource = r_.audioSource;
  r_.audioSource = kAvSourceDvr;
  audio_setSource(r_.audio, kAvSourceDvr);
  startAudioLocked(kAvDvrAudioPid, playbackCoding(recording));
  return 0;
}

int DeviceDecoderControl::avResumePlayback(const AvPlayback& recording) {
  std::lock_guard guard(lock_);
  openLocked();
  if (r_.videoStarted[0]) video_stop(r_.video[0]);
  video_setPid(r_.video[0], kAvDvrVideoPid);
  video_start(r_.video[0]);
  r_.videoStarted[0] = true;
  if (r_.audioStarted) audio_stop(r_.audio);
  AvPlayback kind = recording;
  kind.mediaPath = "";  // the recording's audio kind, whatever its file is called
  startAudioLocked(kAvDvrAudioPid, playbackCoding(kind));
  return 0;
}

int DeviceDecoderControl::avRestoreSources() {
  std::lock_guard guard(lock_);
  if (r_.savedAudioSource >= 0) {
    r_.audioSource = r_.savedAudioSource;
    if (!r_.audioStarted) audio_setSource(r_.audio, r_.audioSource);
  }
  if (r_.savedVideoSource[0] >= 0) {
    r_.videoSource[0] = r_.savedVideoSource[0];
    if (!r_.videoStarted[0]) video_setSource(r_.video[0], r_.videoSource[0]);
  }
  return 0;
}

void DeviceDecoderControl::showBackgroundLocked(bool radio) {
  AvHooks hooks = avHooks();
  if (radio) {
    if (r_.backgroundShown) return;
    int shown = hooks.showBackground ? hooks.showBackground() : showStillFromArchive();
    r_.backgroundShown = shown == 0;
    return;
  }
  if (!r_.backgroundShown || r_.pipState != 0 || r_.backgroundKept) return;
  if (hooks.clearBackground)
    hooks.clearBackground();
  else
    video_clearStill();
  r_.backgroundShown = false;
}

void DeviceDecoderControl::avSetBackgroundKept(bool kept) {
  std::lock_guard guard(lock_);
  r_.backgroundKept = kept;
}

void DeviceDecoderControl::avClearBackground() {
  std::lock_guard guard(lock_);
  bool kept = r_.backgroundKept;
  r_.backgroundKept = false;
  int pip = r_.pipState;
  r_.pipState = 0;
  showBackgroundLocked(false);
  r_.backgroundKept = kept;
  r_.pipState = pip;
}
