#include "video_probe.h"

#include <string>

#include "broadcast/decoder_control/decoder_control.h"
#include "conditions.h"
#include "devices/decoder/video_live.h"
#include "dump.h"

namespace {

std::string num(long long v) { return std::to_string(v); }

void section(std::string* out) {
  *out += "{\"outputs\": [";
  for (int i = 0; i < kLiveOutputs; ++i) {
    VideoLiveStats s = video_liveStats(i);
    *out += std::string(i ? ", " : "") + "{\"output\": " + num(i) + ", \"started\": " + num(s.started) +
            ", \"paused\": " + num(s.paused) + ", \"pid\": " + num(s.pid) + ", \"source\": " + num(s.source) +
            ", \"codec\": " + jsonString(s.codec) + ", \"width\": " + num(s.width) + ", \"height\": " + num(s.height) +
            ", \"decoded\": " + num(s.decoded) + ", \"shown\": " + num(s.shown) + ", \"dropped\": " + num(s.dropped) +
            ", \"damaged\": " + num(s.damaged) + ", \"lastPts\": " + num(s.lastPts) + "}";
  }
  // Sound is not decoded yet: no audio frames and no offset between sound and picture to report.
  const AvVideoFormat f = avDeviceControl().record().format;
  *out += "], \"format\": {\"standard\": " + num(f.standard) + ", \"aspect\": " + num(f.aspect) +
          ", \"display43\": " + num(f.display43) + ", \"screenFormat\": " + num(f.screenFormat) + "}";
  *out += ", \"audioFrames\": 0, \"avOffsetMs\": null}";
}

bool framesShown(const Args& args, std::string* error) {
  long long n = 0;
  if (args.size() != 1 || !parseInt(args[0], &n) || n < 0) return *error = "usage: video-frames N", false;
  return video_liveStats(0).shown >= n;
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
}
