/*
 * Gives remote scripts conditions that tune a list channel, start and stop a single timer
 * recording, inspect the video plane and check the main decoders, plus a "slots" JSON dump
 * section. Registration installs a watch hook that counts start and stop calls on decoder output 0
 * in g_decoderCalls. av-mark copies that count into g_mark, and av-untouched compares the two, so
 * av-mark has to run first. The recording built by record-start lives in g_recording, and
 * record-stop acts on it.
 */
#include "slots_probe.h"

#include <atomic>
#include <string>

#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/tv/tv_control.h"
#include "broadcast/tv/tv_slots.h"
#include "conditions.h"
#include "devices/decoder/av_control.h"
#include "dump.h"
#include "graphics/screen/fb.h"

namespace {

constexpr uint32_t kVideoFill = 0x00406080;

// The one recording the script can start: a timer recording into the internal disk's PVR folder.
TvRecordingRef g_recording;
// g_mark starts at -1, which the call count, starting at 0 and only incremented, never equals. So
// av-untouched cannot hold before av-mark.
std::atomic<int> g_decoderCalls{0}, g_mark{-1};

std::string num(long long v) { return std::to_string(v); }

// Requires exactly n integers: it fails on a missing or unparsable argument, and also on extra
// ones. For example, n=1 with args {"5","6"} parses 5 and then fails the final size check.
bool intArgs(const Args& args, long long* out, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (i >= args.size() || !parseInt(args[i], &out[i])) return false;
  return args.size() == n;
}

// Linear scan of list mode (0 TV, 1 radio per the tv-tune help) for the first entry whose number
// matches. Returns an empty reference when none does.
RecordRef<Channel> channelOf(int mode, long long number) {
  for (int p = 0; p < tvListSize(mode); ++p)
    if (RecordRef<Channel> c = tvListAt(mode, p); c && c->number == number) return c;
  return {};
}

// Pixels of the video plane that differ from the fill colour.
long long stillPixels() {
  uint32_t* plane = fb_videoPlane();
  if (!plane) return 0;
  long long n = 0;
  // Only the low 24 bits are compared, so the top byte of each pixel is ignored. The plane is read
  // for the full screen width times height.
  for (int i = 0; i < g_screenWidth * g_screenHeight; ++i) n += (plane[i] & 0xFFFFFF) != kVideoFill;
  return n;
}

bool tune(const Args& args, std::string* error) {
  long long v[2];
  // Comma expression: stores the usage text and yields false in one return.
  if (!intArgs(args, v, 2)) return *error = "usage: tv-tune MODE NUMBER", false;
  RecordRef<Channel> c = channelOf(static_cast<int>(v[0]), v[1]);
  // Holds only if the channel exists and TV control accepts it on the main path.
  return c && tvSelectChannel(c.get(), kTvMain, 0, false);
}

bool radioBackground(const Args&, std::string*) {
  // Needs both the background flag and at least one non-fill pixel. planeEmpty needs the opposite
  // of each, so a state with just one of them satisfies neither condition.
  return avDeviceControl().record().backgroundShown && stillPixels() > 0;
}

bool planeEmpty(const Args&, std::string*) { return !avDeviceControl().record().backgroundShown && stillPixels() == 0; }

bool recordStart(const Args& args, std::string* error) {
  long long number = 0;
  if (!intArgs(args, &number, 1)) return *error = "usage: record-start NUMBER", false;
  RecordRef<Channel> c = channelOf(0, number);
  if (!c) return false;
  // Each call replaces the previous recording object, so record-stop can only reach the newest
  // one.
  g_recording = std::make_shared<TvRecording>();
  g_recording->id = 1;
  g_recording->kind = kRecTimer;
  g_recording->channelId = c->serial;
  g_recording->mediaPath = "/pqn/kelvo/app/KELVO/FLASH/hdd/PVR/00000001.ts";
  g_recording->indexPath = "/pqn/kelvo/app/KELVO/FLASH/hdd/PVR/00000001ind.ind";
  g_recording->duration = g_recording->plannedDuration = 600;
  // Holds only when tvRecordStart returns 1.
  return tvRecordStart(*g_recording, false, kRecTimer, nullptr) == 1;
}

// False if record-start never built a recording.
bool recordStop(const Args&, std::string*) { return g_recording && tvRecordStop(g_recording.get(), true, true) == 1; }

bool recordingOn(const Args& args, std::string* error) {
  long long input = 0;
  if (!intArgs(args, &input, 1)) return *error = "usage: recording-on INPUT", false;
  // The input index goes straight to tvPath; a null path makes the condition false.
  TvPath* path = tvPath(static_cast<int>(input));
  return path && path->recording;
}

bool mark(const Args&, std::string*) {
  g_mark = g_decoderCalls.load();
  return true;
}

// Nothing started or stopped the main decoders since the mark, and they still play the channel on air.
bool untouched(const Args&, std::string*) {
  RecordRef<Channel> c = tvCurrentChannel();
  int videoPid = 0, audioPid = 0;
  // Needs a current channel, no counted start or stop since av-mark, and the video decoder started
  // on that channel's video PID. The audio decoder must be started, but its PID is not compared.
  return c && g_mark == g_decoderCalls && video_status(&videoPid) == kDecoderStarted && videoPid == c->videoPid &&
         audio_status(&audioPid) == kDecoderStarted;
}

void section(std::string* out) {
  *out += "{\"slots\": [";
  // Two slots per TV input, each written as one JSON object.
  for (int n = 0; n < kTvInputs * 2; ++n) {
    TvSlotView v;
    tvSlotView(n, &v);
    *out += std::string(n ? ", " : "") + "{\"kind\": " + num(v.kind) + ", \"device\": " + num(v.device) +
            ", \"recording\": " + num(v.recordingId) + ", \"channel\": " + num(v.channelId) + "}";
  }
  AvRecord r = avDeviceControl().record();
  int videoPid = 0, audioPid = 0;
  int video = video_status(&videoPid), audio = audio_status(&audioPid);
  *out += "], \"decoders\": {\"video\": " + num(video) + ", \"videoPid\": " + num(videoPid) +
          ", \"audio\": " + num(audio) + ", \"audioPid\": " + num(audioPid) +
          ", \"videoSource\": " + num(r.videoSource[0]) + ", \"audioSource\": " + num(r.audioSource) +
          ", \"nonVideo\": " + num(r.nonVideo[0]) + ", \"background\": " + num(r.backgroundShown) +
          ", \"stillPixels\": " + num(stillPixels()) + ", \"calls\": " + num(g_decoderCalls) + "}}";
}

std::string report() {
  // The failure report carries the same JSON as the dump section, behind a "slots: " prefix.
  std::string out = "slots: ";
  section(&out);
  return out;
}

}  // namespace

void slotsProbe_register() {
  // Every start and stop of a decoder output tells the watchdog hook: count those of the main output.
  AvHooks hooks = avHooks();
  // The bool argument is ignored; starts and stops of other outputs are not counted.
  hooks.watch = [](int output, bool) {
    if (output == 0) ++g_decoderCalls;
  };
  // Starts from the current hooks, so only the watch entry is replaced.
  avSetHooks(hooks);
  remote_addDumpSection("slots", section);
  remote_addCondition("tv-tune",
                      "tv-tune MODE NUMBER: asks TV control for channel NUMBER of the TV (0) or radio (1) list", 2,
                      tune, report);
  remote_addCondition("radio-background", "radio-background: the radio still is in the video plane", 0, radioBackground,
                      report);
  remote_addCondition("video-plane-empty", "video-plane-empty: no still in the video plane (the fill colour only)", 0,
                      planeEmpty, report);
  remote_addCondition("record-start",
                      "record-start NUMBER: starts a timer recording of TV channel NUMBER; holds when it started", 1,
                      recordStart, report);
  remote_addCondition("record-stop", "record-stop: stops that recording; holds when it stopped", 0, recordStop, report);
  remote_addCondition("recording-on", "recording-on INPUT: the tuner path of INPUT records", 1, recordingOn, report);
  remote_addCondition("av-mark", "av-mark: remembers how often the main decoders were started or stopped", 0, mark,
                      report);
  remote_addCondition(
      "av-untouched",
      "av-untouched: the main decoders were not started or stopped since av-mark and play the channel on air", 0,
      untouched, report);
}
