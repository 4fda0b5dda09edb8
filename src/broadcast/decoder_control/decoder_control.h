#pragma once
// The decoder control: the one owner of the audio and video decoders that live viewing, playback and
// picture-in-picture switch. TV control drives the decoders only through this interface, so the
// device-backed control below can be replaced (a test double) without TV control noticing.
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

// What the decoders need of a recording to play it from the DVR.
struct AvPlayback {
  int mediaKind = 0;  // 1: audio only
  int audioKind = 0;  // 0 AC-3, 11 AAC, else MPEG audio
  const char* mediaPath = "";
};

// The picture format of the TV settings: the output standard, the screen's aspect, how a 4:3 screen
// shows wide pictures and the screen format (the configuration's values, passed on unchanged).
struct AvVideoFormat {
  int standard = 0;      // 2: 480-line output, other 576 lines
  int aspect = 2;        // 0 4:3, 1 16:9, 2 automatic
  int display43 = 0;     // 0 letterbox, 1 pan and scan
  int screenFormat = 2;  // 0 zoom, 1 wide, 2 normal, 3 fit
  bool operator==(const AvVideoFormat&) const = default;
};

// The DVR's fixed PIDs for a played recording, and the DVR as a decoder source.
constexpr int kAvDvrVideoPid = 13, kAvDvrAudioPid = 15, kAvSourceDvr = 2;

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
  // Stops audio (output 0) and starts it again on the channel's track; the picture keeps running.
  virtual int avRestartAudio(const Channel& channel, int track) = 0;
  // Stores volume and mute and sets the output level; unless quiet, the level goes to the device.
  virtual int avSetVolume(int volume, bool mute, bool quiet) = 0;
  virtual int avReapplyVolume() = 0;
  virtual int avFreeze(bool on, int track) = 0;
  virtual int avPipActivate(const AvStreams& main, const AvStreams& secondary) = 0;
  virtual int avPipDeactivate(int mode) = 0;
  virtual int avVideoWindow(int scale, int x, int y) = 0;
  // Whether the output's video decoder runs (the video watchdog asks).
  virtual bool avVideoStarted(int output) = 0;

  // Teletext, subtitles and playback; a control without them (a test double) accepts and does nothing.
  virtual int avTeletextStart(const Channel&, int /*page*/) { return 0; }
  virtual int avTeletextStop() { return 0; }
  virtual int avTeletextSubtitles(const Channel&) { return 0; }
  virtual int avSubtitlesToggle(const Channel&) { return 0; }
  // Stops DVB subtitles when they run (the subtitle screen, once the subtitle state is left).
  virtual int avSubtitlesStop() { return 0; }
  virtual int avPlayRecording(const AvPlayback&) { return 0; }
  virtual int avResumePlayback(const AvPlayback&) { return 0; }
  virtual int avRestoreSources() { return 0; }
  // Only the freeze flag: the player pauses the decoders itself while a timeshift runs.
  virtual void avSetFreezeFlag(bool) {}
  // The on-screen manager keeps its own picture in the video plane while this is set.
  virtual void avSetBackgroundKept(bool) {}
  // Takes the radio background away (standby).
  virtual void avClearBackground() {}
  // Puts a picture format into effect (the full-screen window follows the output standard).
  virtual void avSetVideoFormat(const AvVideoFormat&) {}
};

// The control in use; the device-backed one unless another was set (null puts it back).
DecoderControl* avControl();
void avSetControl(DecoderControl* control);

// What the decoder control tells the layers above; unset hooks do nothing.
struct AvHooks {
  // The video watchdog starts (on) or stops watching an output.
  void (*watch)(int output, bool on) = nullptr;
  // Teletext or subtitles were stopped under the on-screen manager's feet.
  void (*teletextStopped)() = nullptr;
  // Picture-in-picture ended: the tuner path that served it is no longer in secondary use.
  void (*secondaryEnded)() = nullptr;
  // Whether the receiver is on (the level is told to the device only then); null: on.
  bool (*powerOn)() = nullptr;
  // The TV standard of the configuration (2: 480 lines).
  int (*tvStandard)() = nullptr;
  // The radio background: shows the still in the video plane (0 shown) and clears it again.
  int (*showBackground)() = nullptr;
  void (*clearBackground)() = nullptr;
};
void avSetHooks(const AvHooks& hooks);
AvHooks avHooks();

// The state record of the device-backed control, in the order the receiver keeps it.
constexpr uint32_t kAvNoHandle = 0xFFFFFFFFu;
struct AvRecord {
  uint32_t audio = kAvNoHandle, video[2] = {kAvNoHandle, kAvNoHandle}, teletext = kAvNoHandle, subtitle = kAvNoHandle;
  bool audioStarted = false, videoStarted[2] = {};
  int teletextPid = 0;
  bool subtitleStarted = false;  // the subtitle decoder
  bool nonVideo[2] = {};         // the output shows a radio channel or teletext
  int audioSource = -1, videoSource[2] = {-1, -1};
  int savedAudioSource = -1, savedVideoSource[2] = {-1, -1};
  int reserved = 0;
  bool mute = false;
  int volume = 0;
  bool freeze = false;
  bool teletextRunning = false, teletextSubtitlesRunning = false, dvbSubtitlesRunning = false;
  int pipState = 0;
  int scale = 0;
  bool backgroundKept = false;
  bool backgroundShown = false;  // the radio background is in the video plane
  AvVideoFormat format;
};

// Over the simulated decoders of the device layer. The device has one video decoder state: output 0
// drives it, output 1 (picture-in-picture) runs behind the video layer's own calls and is kept in the
// record only.
class DeviceDecoderControl : public DecoderControl {
 public:
  int avOpenDecoders() override;
  int avStop(int output, bool blank, bool stopVideo) override;
  int avStartChannel(int output, int input, const Channel& channel, int track) override;
  int avRestartVideo(const Channel& channel) override;
  int avRestartAudio(const Channel& channel, int track) override;
  int avSetVolume(int volume, bool mute, bool quiet) override;
  int avReapplyVolume() override;
  int avFreeze(bool on, int track) override;
  int avPipActivate(const AvStreams& main, const AvStreams& secondary) override;
  int avPipDeactivate(int mode) override;
  int avVideoWindow(int scale, int x, int y) override;
  bool avVideoStarted(int output) override;
  int avTeletextStart(const Channel& channel, int page) override;
  int avTeletextStop() override;
  int avTeletextSubtitles(const Channel& channel) override;
  int avSubtitlesToggle(const Channel& channel) override;
  int avSubtitlesStop() override;
  int avPlayRecording(const AvPlayback& recording) override;
  int avResumePlayback(const AvPlayback& recording) override;
  int avRestoreSources() override;
  void avSetFreezeFlag(bool on) override;
  void avSetBackgroundKept(bool kept) override;
  void avClearBackground() override;
  void avSetVideoFormat(const AvVideoFormat& format) override;

  // Whether the receiver is on (the level is told to the device only then); null: on. Same as the
  // powerOn hook.
  static void setPowerQuery(bool (*powerOn)());

  AvRecord record();
  // Back to the record of a fresh start (tests; the decoders of the device layer are reset apart).
  void reset();

 private:
  void openLocked();
  // avStop's work; true when teletext or subtitles were stopped.
  bool stopLocked(int output, bool blank, bool stopVideo);
  void stopTeletextLocked();
  void stopSubtitlesLocked();
  // The source output 0 shows: a tuner, or the DVR while a recording plays.
  int shownSourceLocked() const;
  // Starts the teletext service on the PID at `page` for pages or subtitles; false when it cannot.
  bool startPagesLocked(int pid, int page, bool subtitles);
  void startAudioLocked(int pid, AvAudioCoding coding);
  // Starts the channel's track on output 0 (the primary change follows while picture-in-picture is
  // on); false when a device call failed.
  bool startTrackLocked(int input, const Channel& channel, int track);
  int setVolumeLocked(int volume, bool mute, bool quiet);
  void showBackgroundLocked(bool radio);

  std::recursive_mutex lock_;
  AvRecord r_;
};

// The device-backed control itself (whatever avControl currently hands out).
DeviceDecoderControl& avDeviceControl();
