#pragma once
// The decoder control: the one owner of the audio and video decoders that live viewing, playback and
// picture-in-picture switch. TV control drives the decoders only through this interface, so the
// device-backed control below can be replaced (a fuller control with recording playback, or a test
// double) without TV control noticing.
#include <cstdint>
#include <mutex>

class Channel;

constexpr int kAvVolumeMax = 64;

// The output level for a volume 0..64 in bands of six steps; mute gives 0.
int avVolumeLevel(int volume, bool mute);

// Audio decoding of a track: AC-3 kind 0 at 48 kHz, AAC kind 11 at 48 kHz, others kind 2 at 44.1 kHz.
struct AvAudioCoding {
  int kind;
  int sampleRate;
};
AvAudioCoding avAudioCoding(uint8_t trackKind);

// One picture's streams as picture-in-picture passes them to the video layer.
struct AvStreams {
  int audioPid = 0, audioKind = 2, videoPid = 0, pcrPid = 0, input = 0, standard = 0;
};

class DecoderControl {
 public:
  virtual ~DecoderControl() = default;
  virtual int avOpenDecoders() = 0;
  // Stops audio (output 0) and, with stopVideo, the output's video; blank clears the picture.
  virtual int avStop(int output, bool blank, bool stopVideo) = 0;
  // Live start of a channel on an output from a tuner input, audio on track `track` (output 0).
  // 1 when every device call succeeded.
  virtual int avStartChannel(int output, int input, const Channel& channel, int track) = 0;
  virtual int avRestartVideo(const Channel& channel) = 0;
  // Stores volume and mute and sets the output level; unless quiet, the level goes to the device.
  virtual int avSetVolume(int volume, bool mute, bool quiet) = 0;
  virtual int avReapplyVolume() = 0;
  virtual int avFreeze(bool on, int track) = 0;
  virtual int avPipActivate(const AvStreams& main, const AvStreams& secondary) = 0;
  virtual int avPipDeactivate(int mode) = 0;
  virtual int avVideoWindow(int scale, int x, int y) = 0;
  // Whether the output's video decoder runs (the video watchdog asks).
  virtual bool avVideoStarted(int output) = 0;
};

// The control in use; the device-backed one unless another was set (null puts it back).
DecoderControl* avControl();
void avSetControl(DecoderControl* control);

// Over the simulated decoders of the device layer: one audio decoder, the video decoder of output 0,
// picture-in-picture through the video layer's own calls.
class DeviceDecoderControl : public DecoderControl {
 public:
  int avOpenDecoders() override;
  int avStop(int output, bool blank, bool stopVideo) override;
  int avStartChannel(int output, int input, const Channel& channel, int track) override;
  int avRestartVideo(const Channel& channel) override;
  int avSetVolume(int volume, bool mute, bool quiet) override;
  int avReapplyVolume() override;
  int avFreeze(bool on, int track) override;
  int avPipActivate(const AvStreams& main, const AvStreams& secondary) override;
  int avPipDeactivate(int mode) override;
  int avVideoWindow(int scale, int x, int y) override;
  bool avVideoStarted(int output) override;

  // Whether the receiver is on (the level is told to the device only then); null: on.
  static void setPowerQuery(bool (*powerOn)());

 private:
  std::recursive_mutex lock_;
  uint32_t audio_ = 0, video_[2] = {};
  bool opened_ = false, audioStarted_ = false, videoStarted_[2] = {}, nonVideo_[2] = {};
  int volume_ = 0;
  bool mute_ = false, freeze_ = false;
  int pipState_ = 0, scale_ = 0;
};
