/*
 * Builds the JSON objects of scan results by plain string concatenation: field formats one numeric
 * member, tracks formats a channel's audio or subtitle track list, and json_string quotes and
 * escapes text. json_channel first converts the channel's wide name to UTF-8 and frees that copy
 * once the object is built; json_transport prints the tuned flag its caller supplies.
 */
#include "scan_json.h"

#include <cstdio>

#include "runtime/text/utf8.h"
#include "store/channels/records.h"

namespace {

// Every value is widened to long, so a bool member prints as 0 or 1: field("radio", true) gives
// "\"radio\": 1".
std::string field(const char* name, long value) { return std::string("\"") + name + "\": " + std::to_string(value); }

std::string tracks(const TrackList& list) {
  std::string out = "[";
  for (size_t i = 0; i < list.size(); ++i) {
    const Track& t = list[i];
    out += (i ? ", {" : "{") + field("pid", t.pid) + ", " + field("kind", t.kind) +
           ", \"language\": " + json_string(std::string(t.language, 3)) + "}";
  }
  return out + "]";
}

}  // namespace

std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\', out += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string json_channel(const Channel* c) {
  char* name = wstr_toUtf8(c->name.c_str());
  std::string doc = "{" + field("service_id", c->serviceId) + ", \"name\": " + json_string(name ? name : "") + ", " +
                    field("number", c->number) + ", " + field("transport_id", c->transportId) + ", " +
                    field("radio", c->radio) + ", " + field("scrambled", c->scrambled) + ", " +
                    field("flags", c->serviceFlags) + ", " + field("pcr_pid", c->pcrPid) + ", " +
                    field("video_pid", c->videoPid) + ", " + field("teletext_pid", c->teletextPid) + ", " +
                    field("teletext_page", c->teletextSubtitlePage) + ", " + field("subtitle_pid", c->subtitlePid) +
                    ", " + field("original_network_id", c->originalNetworkId) + ", " +
                    field("transport_stream_id", c->originalTransportStreamId) + ", \"audio\": " + tracks(c->audio) +
                    ", \"subtitles\": " + tracks(c->subtitles) + "}";
  wstr_freeUtf8(name);
  return doc;
}

std::string json_transport(const Transport* t, bool tuned) {
  return "{" + field("id", t->serial) + ", " + field("satellite", t->satelliteId) + ", " +
         field("frequency", t->frequency) + ", " + field("symbol_rate", t->symbolRate) + ", " + field("fec", t->fec) +
         ", " + field("hierarchy", t->polarisation) + ", " + field("network_id", t->networkId) + ", " +
         field("transport_stream_id", t->transportStreamId) + ", " + field("tuned", tuned) + "}";
}
