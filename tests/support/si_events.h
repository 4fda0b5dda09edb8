#pragma once
// What si_dump decodes from a stream file, read back for the journeys that compare the receiver's
// screens with it: the present/following event ids of a service and the titles of events, and the
// string values of the remote's JSON dumps. The test target defines ORB_SI_DUMP.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace si_events {

inline void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18), out += char(0x80 | (c >> 12 & 0x3F)), out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The text of the first "key": "value" after `from`, its escapes decoded; empty when missing.
inline std::string valueAfter(const std::string& json, size_t from, const std::string& key) {
  const std::string marker = "\"" + key + "\": \"";
  const size_t at = json.find(marker, from);
  if (at == std::string::npos) return {};
  std::string out;
  for (size_t i = at + marker.size(); i < json.size() && json[i] != '"'; ++i) {
    if (json[i] != '\\' || i + 1 >= json.size()) {
      out += json[i];
      continue;
    }
    const char e = json[++i];
    if (e != 'u' || i + 4 >= json.size()) {
      out += e == 'n' ? '\n' : e;
      continue;
    }
    uint32_t c = uint32_t(std::stoul(json.substr(i + 1, 4), nullptr, 16));
    i += 4;
    if (c >= 0xD800 && c < 0xDC00 && json.compare(i + 1, 2, "\\u") == 0) {
      c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(std::stoul(json.substr(i + 3, 4), nullptr, 16)) - 0xDC00);
      i += 6;
    }
    appendUtf8(out, c);
  }
  return out;
}

// The event ids of the service's present/following table (0x4E), in order.
inline std::vector<std::string> presentFollowingIds(const std::string& dump, int service) {
  std::vector<std::string> ids;
  size_t at = dump.find("{\"table_id\": 78, \"service_id\": " + std::to_string(service) + ",");
  for (int i = 0; at != std::string::npos && i < 2; ++i) {
    at = dump.find("\"event_id\": ", at);
    if (at == std::string::npos) break;
    at += 12;
    ids.push_back(dump.substr(at, dump.find_first_of(",}", at) - at));
  }
  return ids;
}

inline std::string titleOf(const std::string& dump, int service, const std::string& eventId) {
  const size_t events = dump.find("\n  \"events\": [");
  const size_t at = dump.find("\"service_id\": " + std::to_string(service) + ", ", events);
  const size_t event = dump.find("\"event_id\": " + eventId + ", ", at);
  return event == std::string::npos ? std::string() : valueAfter(dump, event, "title");
}

inline std::string siDump(const std::filesystem::path& stream) {
  const std::string command = "'" ORB_SI_DUMP "' --events --seconds 10 --file '" + stream.string() + "' 2>/dev/null";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

}  // namespace si_events
