/*
 * Reports the live video outputs, the video format and the live audio to the remote, and checks
 * playback progress in conditions. The section reads video_liveStats for each of the kLiveOutputs
 * outputs, the format from the decoder control record and audio_liveStats. It writes the
 * audio-video offset as null when audio_liveOffsetMs gives none. The video condition looks at
 * output 0 only, and the others at the audio's blocks played and the offset within a limit in
 * milliseconds. All three share one report: the section prefixed by "video: ".
 */
#include "video_probe.h"

#include <string>

#include "broadcast/decoder_control/decoder_control.h"
#include "conditions.h"
#include "devices/decoder/audio_live.h"
#include "devices/decoder/video_live.h"
#include "dump.h"

namespace {

std::string num(long long v) { return std::to_string(v); }

void section(std::string* out) {
  *out += "{\"outputs\": [";
  for (int i = 0; i < kLiveOutputs; ++i) {
    // Each output's stats are read once and used for every field of its entry.
    VideoLiveStats s = video_liveStats(i);
    *out += std::string(i ? ", " : "") + "{\"output\": " + num(i) + ", \"started\": " + num(s.started) +
            ", \"paused\": " + num(s.paused) + ", \"pid\": " + num(s.pid) + ", \"source\": " + num(s.source) +
            ", \"codec\": " + jsonString(s.codec) + ", \"width\": " + num(s.width) + ", \"height\": " + num(s.height) +
            ", \"picture\": {\"x\": " + num(s.pictureX) + ", \"y\": " + num(s.pictureY) +
            ", \"width\": " + num(s.pictureWidth) + ", \"height\": " + num(s.pictureHeight) + "}" +
            ", \"source\": {\"x\": " + num(s.sourceX) + ", \"y\": " + num(s.sourceY) +
            ", \"width\": " + num(s.sourceWidth) + ", \"height\": " + num(s.sourceHeight) + "}" +
            ", \"decoded\": " + num(s.decoded) + ", \"shown\": " + num(s.shown) + ", \"dropped\": " + num(s.dropped) +
            ", \"damaged\": " + num(s.damaged) + ", \"lastPts\": " + num(s.lastPts) + "}";
  }
  // A copy of the format, taken once from the control record.
  const AvVideoFormat f = avDeviceControl().record().format;
  *out += "], \"format\": {\"standard\": " + num(f.standard) + ", \"aspect\": " + num(f.aspect) +
          ", \"display43\": " + num(f.display43) + ", \"screenFormat\": " + num(f.screenFormat) + "}";
  AudioLiveStats a = audio_liveStats();
  int64_t offset = 0;
  // offset stays 0 when the call returns false, and only hasOffset decides between the number and
  // null.
  bool hasOffset = audio_liveOffsetMs(&offset);
  *out += ", \"audio\": {\"started\": " + num(a.started) + ", \"paused\": " + num(a.paused) +
          ", \"sink\": " + jsonString(a.card ? "card" : "null") + ", \"pid\": " + num(a.pid) +
          ", \"codec\": " + jsonString(a.codec) + ", \"level\": " + num(a.level) + ", \"muted\": " + num(a.muted) +
          ", \"decoded\": " + num(a.decoded) + ", \"played\": " + num(a.played) + ", \"dropped\": " + num(a.dropped) +
          ", \"damaged\": " + num(a.damaged) + ", \"lastPts\": " + num(a.lastPts) +
          ", \"onMainClock\": " + num(a.onMainClock) + "}, \"audioFrames\": " + num(a.decoded) +
          ", \"avOffsetMs\": " + (hasOffset ? num(offset) : std::string("null")) + "}";
}

bool framesShown(const Args& args, std::string* error) {
  long long n = 0;
  // Negative counts are refused as usage errors, as in the other two conditions.
  if (args.size() != 1 || !parseInt(args[0], &n) || n < 0) return *error = "usage: video-frames N", false;
  // Only output 0, the main picture, is checked, and more shown pictures than N still hold.
  return video_liveStats(0).shown >= n;
}

bool audioFramesPlayed(const Args& args, std::string* error) {
  long long n = 0;
  if (args.size() != 1 || !parseInt(args[0], &n) || n < 0) return *error = "usage: audio-frames N", false;
  return audio_liveStats().played >= n;
}

bool avOffsetWithin(const Args& args, std::string* error) {
  long long limit = 0;
  if (args.size() != 1 || !parseInt(args[0], &limit) || limit < 0) return *error = "usage: av-offset-within MS", false;
  int64_t offset = 0;
  // Fails when there is no offset at all. Otherwise the offset must lie within the limit either
  // way: a limit of 40 accepts -40 to 40.
  return audio_liveOffsetMs(&offset) && offset <= limit && offset >= -limit;
}

std::string report() {
  std::string out = "video: ";
  section(&out);
  return out;
}

}  // namespace

void videoProbe_register() {
  remote_addDumpSection("video", section);
  remote_addCondition("video-frames",
                      "video-frames N: the main picture showed at least N pictures since its last start", 1,
                      framesShown, report);
  remote_addCondition("av-offset-within",
                      "av-offset-within MS: sound and main picture on one clock, at most MS milliseconds apart", 1,
                      avOffsetWithin, report);
  remote_addCondition("audio-frames", "audio-frames N: the sound played at least N blocks since its last start", 1,
                      audioFramesPlayed, report);
}
