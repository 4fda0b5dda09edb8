#include "broadcast/decoder_control/decoder_control.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "devices/decoder/av_control.h"
#include "store/channels/records.h"

namespace {

std::atomic<DecoderControl*> g_control{nullptr};
std::atomic<bool (*)()> g_powerOn{nullptr};

bool powerOn() {
  auto query = g_powerOn.load();
  return !query || query();
}

}  // namespace

int avVolumeLevel(int volume, bool mute) {
  static constexpr int kBands[] = {0, 0x20, 0x28, 0x30, 0x34, 0x36, 0x38, 0x3A, 0x3C, 0x3E, 0x40};
  if (mute) return 0;
  return kBands[std::clamp(volume, 0, kAvVolumeMax) / 6];
}

AvAudioCoding avAudioCoding(uint8_t trackKind) {
  if (trackKind & 1) return {0, 48000};
  if ((trackKind & 0x1F) == 2) return {11, 48000};  // the chosen and mode bits aside
  return {2, 44100};
}

DecoderControl* avControl() {
  static DeviceDecoderControl device;
  DecoderControl* control = g_control.load();
  return control ? control : &device;
}

void avSetControl(DecoderControl* control) { g_control = control; }

void DeviceDecoderControl::setPowerQuery(bool (*query)()) { g_powerOn = query; }

int DeviceDecoderControl::avOpenDecoders() {
  std::lock_guard guard(lock_);
  if (opened_) return 0;
  video_[0] = video_open(0);
  video_[1] = video_open(1);
  audio_ = audio_open(0);
  videoStarted_[0] = videoStarted_[1] = false;
  opened_ = true;
  return 0;
}

int DeviceDecoderControl::avStop(int output, bool blank, bool stopVideo) {
  std::lock_guard guard(lock_);
  if (output < 0 || output > 1) return -1;
  if (output == 0 && audioStarted_) {
    audio_stop(audio_);
    audioStarted_ = false;
  }
  if (stopVideo && videoStarted_[output]) {
    video_stop(video_[output]);
    videoStarted_[output] = false;
    freeze_ = false;
  }
  if (stopVideo && blank && !nonVideo_[output]) nonVideo_[output] = true;
  return 0;
}

int DeviceDecoderControl::avStartChannel(int output, int input, const Channel& channel, int track) {
  std::lock_guard guard(lock_);
  if (output < 0 || output > 1) return 0;
  avOpenDecoders();
  avStop(output, true, true);
  bool ok = true;
  if (pipState_ == 0) ok &= video_setSource(video_[output], input & 1) == 0;
  if (!channel.radio && channel.videoPid != 0) {
    ok &= video_setPid(video_[output], channel.videoPid) == 0;
    ok &= video_start(video_[output]) == 0;
    videoStarted_[output] = ok;
  }
  nonVideo_[output] = channel.radio;
  if (output == 0) {
    if (pipState_ == 0) ok &= audio_setSource(audio_, input & 1) == 0;
    if (!channel.audio.empty()) {
      const Track& t = channel.audio[track >= 0 && track < static_cast<int>(channel.audio.size()) ? track : 0];
      AvAudioCoding coding = avAudioCoding(t.kind);
      ok &= audio_setPid(audio_, t.pid) == 0;
      ok &= audio_start(audio_, coding.kind, coding.sampleRate) == 0;
      audioStarted_ = ok;
      avReapplyVolume();
    }
  }
  return ok ? 1 : 0;
}

int DeviceDecoderControl::avRestartVideo(const Channel& channel) {
  std::lock_guard guard(lock_);
  avOpenDecoders();
  if (videoStarted_[0]) video_stop(video_[0]);
  videoStarted_[0] = false;
  if (channel.radio || channel.videoPid == 0) return 0;
  if (video_setPid(video_[0], channel.videoPid) != 0 || video_start(video_[0]) != 0) return -1;
  videoStarted_[0] = true;
  return 0;
}

int DeviceDecoderControl::avSetVolume(int volume, bool mute, bool quiet) {
  std::lock_guard guard(lock_);
  volume_ = std::clamp(volume, 0, kAvVolumeMax);
  mute_ = mute;
  if (!opened_) return volume_;
  int level = avVolumeLevel(volume_, mute_);
  audio_setVolume(audio_, level);
  if (!quiet && powerOn()) std::printf("Volume: %04d\n", level);
  return volume_;
}

int DeviceDecoderControl::avReapplyVolume() {
  std::lock_guard guard(lock_);
  return avSetVolume(volume_, mute_, false);
}

int DeviceDecoderControl::avFreeze(bool on, int) {
  std::lock_guard guard(lock_);
  if (freeze_ == on) return 0;
  if (on) {
    video_pause();
    audio_pause();
  } else {
    video_resume();
    audio_resume();
    avReapplyVolume();
  }
  freeze_ = on;
  return 0;
}

int DeviceDecoderControl::avPipActivate(const AvStreams&, const AvStreams& secondary) {
  std::lock_guard guard(lock_);
  avOpenDecoders();
  if (video_activatePIP(video_[1], 0, 0, 180, 144) != 0) return -1;
  (void)secondary;
  pipState_ = 1;
  return 0;
}

int DeviceDecoderControl::avPipDeactivate(int mode) {
  std::lock_guard guard(lock_);
  if (pipState_ == mode) return 0;
  if (mode == 0 || mode == 2) {
    video_deactivatePIP(video_[1]);
    pipState_ = 0;
  } else {
    pipState_ = mode;
  }
  return 0;
}

int DeviceDecoderControl::avVideoWindow(int scale, int x, int y) {
  std::lock_guard guard(lock_);
  if (scale < 0) return scale_;
  int width = scale == 0 ? 720 : 720 / (2 * scale), height = scale == 0 ? 576 : 576 / (2 * scale);
  if (video_setWindow(video_[0], scale == 0 ? 0 : x, scale == 0 ? 0 : y, width, height) != 0) return scale_;
  return scale_ = scale;
}

bool DeviceDecoderControl::avVideoStarted(int output) {
  std::lock_guard guard(lock_);
  if (output < 0 || output > 1) return false;
  if (output == 0) {
    int pid = 0;
    return videoStarted_[0] && video_status(&pid) == kDecoderStarted;
  }
  return videoStarted_[1];
}
