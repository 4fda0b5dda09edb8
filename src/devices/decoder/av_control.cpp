/*
 * Simulates the audio and video decoder control calls. Two Decoder records keep each decoder's
 * state, last PID and open count, and the free functions forward to them while also driving the
 * live decoding paths. Setting a source or a PID only records it: live decoding begins at start,
 * through startLive and startSound, which read the recorded source, the PIDs and the main
 * picture's PCR PID. The picture-in-picture calls record that PCR PID, so they take effect on the
 * sound only if they come before audio_start. Pause, resume and stop act on the live path first,
 * then update the recorded state.
 */
#include "devices/decoder/av_control.h"

#include <atomic>
#include <cstdio>

#include "devices/decoder/audio_live.h"
#include "devices/decoder/video_live.h"
#include "devices/decoder/video_still.h"

namespace {

// Control record of one decoder: the three strings are the diagnostics printed for calls in the
// wrong state, and handleBase is the high part of every handle that open returns. The fields are
// atomic, so any task can read or change them without a lock.
struct Decoder {
  const char* startedMustStop;
  const char* alreadyStarted;
  const char* alreadyStopped;
  uint32_t handleBase;
  std::atomic<int> state{kDecoderStopped};
  std::atomic<int> pid{0};
  std::atomic<uint32_t> opens{0};

  // fetch_add returns the count before this open, so the first video_open(0) gives 0x12340000 +
  // 256 * 1 + 0 = 0x12340100, and the second gives 0x12340200.
  uint32_t open(int index) { return handleBase + 256 * (opens.fetch_add(1) + 1) + static_cast<uint32_t>(index); }
  int status(int* out) {
    if (out) *out = pid.load();
    return state.load();
  }
  int setPid(int value) {
    // Only a diagnostic: the PID is stored even while started, and a running live path is not
    // restarted with it.
    if (state.load() == kDecoderStarted) std::printf("%s", startedMustStop);
    pid.store(value);
    return 0;
  }
  int setSource() {
    if (state.load() == kDecoderStarted) std::printf("%s", startedMustStop);
    return 0;
  }
  int start() {
    // exchange both sets started and tells whether it already was: a second start prints the
    // diagnostic but still returns 0, and a paused decoder becomes started without a message.
    if (state.exchange(kDecoderStarted) == kDecoderStarted) std::printf("%s", alreadyStarted);
    return 0;
  }
  int pause() {
    // Sets paused whatever the state was, stopped included.
    state.store(kDecoderPaused);
    return 0;
  }
  int resume() {
    int paused = kDecoderPaused;
    // compare_exchange changes only a paused decoder: a stopped or started one is left as it is.
    state.compare_exchange_strong(paused, kDecoderStarted);
    return 0;
  }
  int stop() {
    // As with start, a second stop prints the diagnostic and still returns 0.
    if (state.exchange(kDecoderStopped) == kDecoderStopped) std::printf("%s", alreadyStopped);
    return 0;
  }
  void reset() {
    state.store(kDecoderStopped);
    pid.store(0);
    opens.store(0);
  }
};

Decoder g_audio{"\n\n\t[AUDIO API ERROR] AUDIO IS STARTED, MUST STOP FIRST !!!\n\n",
                "\n\n\t[AUDIO API ERROR] AUDIO IS STARTED !!!\n\n", "\n\n\t[AUDIO API ERROR] AUDIO IS STOPPED !!!\n\n",
                0x43210000u};
Decoder g_video{"\n\n\t[VIDEO API ERROR] VIDEO IS STARTED, MUST STOP FIRST !!!\n\n",
                "\n\n\t[VIDEO API ERROR] VIDEO IS STARTED !!!\n\n", "\n\n\t[VIDEO API ERROR] VIDEO IS STOPPED !!!\n\n",
                0x12340000u};

// Live decoding of the main picture: its tuner or the DVR source (the source), and the PCR PID of a
// tuner's stream.
std::atomic<int> g_videoSource{0};
std::atomic<int> g_audioSource{0};
std::atomic<int> g_mainPcrPid{0};

// The low byte of a handle is the index given to open: index 1 selects output 1, the one the
// picture-in-picture calls use, and any other index selects output 0.
int outputOf(uint32_t handle) { return (handle & 0xFF) == 1 ? 1 : 0; }

// Sources 0 and 1 and the DVR source are the only ones the live paths decode; with any other
// source, start changes the state but decodes nothing.
bool decodable(int source) { return source == 0 || source == 1 || source == kDvrSource; }

// The clock reference of the main picture's stream: a recording's comes on its own pipe.
int mainPcrPid(int source) { return source == kDvrSource ? kDvrPcrPipe : g_mainPcrPid.load(); }

void startLive() {
  int source = g_videoSource.load();
  // Nothing starts unless the decoder task runs, the source is decodable and a positive PID was
  // set; a later video_start tries again.
  if (video_decoderRunning() && decodable(source) && g_video.pid.load() > 0)
    video_liveStart(0, source, g_video.pid.load(), mainPcrPid(source));
}

// The sound takes its clock from the main picture's PCR: the PCR PID when known, else the video PID
// (where the PCR usually travels), else its own PID (a radio service).
void startSound() {
  int source = g_audioSource.load();
  if (!video_decoderRunning() || !decodable(source) || g_audio.pid.load() <= 0) return;
  // For the DVR source this is always kDvrPcrPipe, so the fallback below never applies to a
  // recording.
  int pcrPid = mainPcrPid(source);
  // The video PID is used only when the video decoder is not stopped and reads the same source;
  // otherwise pcrPid can stay 0 and goes to audio_liveStart as it is.
  if (pcrPid <= 0 && g_video.state.load() != kDecoderStopped && g_videoSource.load() == source)
    pcrPid = g_video.pid.load();
  audio_liveStart(source, g_audio.pid.load(), pcrPid);
}

}  // namespace

uint32_t audio_open(int index) { return g_audio.open(index); }
int audio_status(int* pid) { return g_audio.status(pid); }
int audio_setPid(uint32_t, int pid) { return g_audio.setPid(pid); }
int audio_setSource(uint32_t, int source) {
  g_audioSource.store(source);
  return g_audio.setSource();
}
int audio_start(uint32_t, int, int) {
  // The state changes even when startSound decides not to start the live sound.
  g_audio.start();
  startSound();
  return 0;
}
int audio_pause() {
  audio_livePause(true);
  return g_audio.pause();
}
int audio_resume() {
  audio_livePause(false);
  return g_audio.resume();
}
int audio_stop(uint32_t) {
  audio_liveStop();
  // Clears the live pause after stopping, so a pause does not outlast the stop.
  audio_livePause(false);
  return g_audio.stop();
}
int audio_mode(uint32_t, int mode) { return mode == 0 || mode == 1 ? 0 : -1; }
int audio_setVolume(uint32_t, int level) {
  audio_liveSetLevel(level);
  return 0;
}
int audio_setMute(uint32_t, int on) {
  audio_liveSetMute(on != 0);
  return 0;
}
int audio_setOutput(uint32_t, int) { return 0; }

uint32_t video_open(int index) { return g_video.open(index); }
int video_status(int* pid) { return g_video.status(pid); }
int video_setPid(uint32_t, int pid) { return g_video.setPid(pid); }
int video_setSource(uint32_t handle, int source) {
  // Only the handle of output 0 changes the source that startLive decodes; a handle of output 1
  // only passes through the state check.
  if (outputOf(handle) == 0) g_videoSource.store(source);
  return g_video.setSource();
}
int video_start(uint32_t) {
  g_video.start();
  startLive();
  return 0;
}
int video_pause() {
  video_livePause(0, true);
  return g_video.pause();
}
int video_resume() {
  video_livePause(0, false);
  return g_video.resume();
}
int video_stop(uint32_t) {
  video_liveStop(0);
  video_livePause(0, false);
  return g_video.stop();
}
int video_setWindow(uint32_t handle, int x, int y, int width, int height) {
  video_liveSetWindow(outputOf(handle), x, y, width, height);
  return 0;
}
int video_setFormat(uint32_t, int tvAspect, int wideOn43, int screenFormat) {
  video_liveSetFormat({tvAspect, wideOn43, screenFormat});
  return 0;
}
int video_activatePIP(uint32_t, int x, int y, int width, int height) {
  video_liveSetWindow(1, x, y, width, height);
  return 0;
}
int video_deactivatePIP(uint32_t) {
  video_liveStop(1);
  return 0;
}
int video_activatePIP(const VideoStreams& main, const VideoStreams& secondary) {
  // Records the main picture's PCR PID for a later startSound. The secondary picture starts at
  // once on output 1, from source 0 or 1 as the low bit of its input says, when the decoder runs
  // and its PID is positive.
  g_mainPcrPid.store(main.pcrPid);
  if (video_decoderRunning() && secondary.videoPid > 0)
    video_liveStart(1, secondary.input & 1, secondary.videoPid, secondary.pcrPid);
  return 0;
}
int primary_channel_change(const VideoStreams& main) {
  g_mainPcrPid.store(main.pcrPid);
  return 0;
}

void av_reset() {
  video_liveReset();
  audio_liveReset();
  g_videoSource.store(0);
  g_audioSource.store(0);
  g_mainPcrPid.store(0);
  g_audio.reset();
  g_video.reset();
}
