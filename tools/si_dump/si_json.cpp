/*
 * Serialises raw MPEG/DVB section bytes into JSON. Each json_* function reads the header fields
 * from the first section of its table and walks the entry loops of every section, with each
 * section's end taken as its length minus the 4-byte CRC. Entry loops hand their descriptor loops
 * to descriptors, which prints each descriptor as hex and lets fields add decoded values for the
 * tags it knows. Out gathers the text through printf-style pieces.
 */
#include "si_json.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace {

struct Out {
  std::string s;
  // Each piece is cut at 511 characters, so long values such as hex strings are written one byte
  // per call.
  void put(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char line[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    s += line;
  }
  void hex(const uint8_t* p, int n) {
    s += '"';
    for (int i = 0; i < n; ++i) put("%02x", p[i]);
    s += '"';
  }
  void text(const uint8_t* p, int n) {
    s += '"';
    for (int i = 0; i < n; ++i) {
      uint8_t c = p[i];
      if (c == '"' || c == '\\')
        put("\\%c", c);
      else if (c >= 0x20 && c < 0x7F)
        s += static_cast<char>(c);
      else
        put("\\u%04x", c);
    }
    s += '"';
  }
};

// The 12-bit length field is the low nibble of one byte and the whole next byte. Bytes 0xB0 0x0D
// give 13, so total() of such a section is 3 header bytes plus 13, that is 16.
int section12(const uint8_t* p) { return ((p[0] & 0x0F) << 8) | p[1]; }
int total(const uint8_t* s) { return 3 + section12(s + 1); }
int u16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

// Reads each nibble as a decimal digit: 0x1234 gives 1234 and 0x59 gives 59.
unsigned bcd(uint32_t v) {
  unsigned out = 0, scale = 1;
  for (; v; v >>= 4, scale *= 10) out += (v & 15) * scale;
  return out;
}

void utc(Out& o, const uint8_t* p) {
  long long mjd = u16(p);
  // 40587 is the Modified Julian Date of 1970-01-01, so MJD 40588 with BCD bytes 12 30 00 gives
  // 86400 + 45000 seconds, printed as "1970-01-02T12:30:00Z".
  long long secs = (mjd - 40587) * 86400 + bcd(p[2]) * 3600 + bcd(p[3]) * 60 + bcd(p[4]);
  time_t t = static_cast<time_t>(secs);
  struct tm tm;
  gmtime_r(&t, &tm);
  o.put("\"%04d-%02d-%02dT%02d:%02d:%02dZ\"", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
        tm.tm_sec);
}

uint32_t be(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// The decoded fields of the descriptors the reference decodes too.
void fields(Out& o, int tag, const uint8_t* d, int n) {
  // Each case reads bytes only once the descriptor length n covers them; a shorter descriptor
  // keeps just its tag and hex.
  switch (tag) {
    case 0x09:
      if (n >= 4) o.put(", \"ca_system\": %d, \"ca_pid\": %d", u16(d), ((d[2] & 0x1F) << 8) | d[3]);
      break;
    case 0x0A:
      if (n >= 4) {
        o.put(", \"language\": ");
        o.text(d, 3);
        o.put(", \"audio_type\": %d", d[3]);
      }
      break;
    case 0x40:
      o.put(", \"name_hex\": ");
      o.hex(d, n);
      break;
    case 0x41:
      o.put(", \"services\": [");
      for (int i = 0; i + 3 <= n; i += 3) o.put("%s[%d, %d]", i ? ", " : "", u16(d + i), d[i + 2]);
      o.put("]");
      break;
    case 0x43:
      if (n >= 11)
        o.put(
            ", \"frequency_khz\": %u, \"orbital_position\": %u, \"east\": %s, \"polarization_code\": %d, "
            "\"symbol_rate\": %u, \"fec_code\": %d",
            bcd(be(d, 4)) * 10, bcd(be(d + 4, 2)), (d[6] & 0x80) ? "true" : "false", (d[6] >> 5) & 3,
            bcd(be(d + 7, 4) >> 4) / 10, d[10] & 15);
      break;
    case 0x44:
      if (n >= 11)
        o.put(", \"frequency_khz\": %u, \"modulation_code\": %d, \"symbol_rate\": %u, \"fec_code\": %d",
              bcd(be(d, 4)) / 10, d[6], bcd(be(d + 7, 4) >> 4) / 10, d[10] & 15);
      break;
    case 0x5A:
      if (n >= 11)
        o.put(", \"frequency_khz\": %u, \"bandwidth_code\": %d, \"constellation_code\": %d, \"hierarchy\": %d",
              be(d, 4) / 100, d[4] >> 5, d[5] >> 6, (d[5] >> 3) & 7);
      break;
    case 0x48: {
      if (n < 2) break;
      int provider = d[1];
      // Each inner length byte is checked before it is read and again before the bytes it counts,
      // so a length that runs past n prints nothing.
      if (2 + provider + 1 > n) break;
      int name = d[2 + provider];
      if (3 + provider + name > n) break;
      o.put(", \"service_type\": %d, \"provider_hex\": ", d[0]);
      o.hex(d + 2, provider);
      o.put(", \"name_hex\": ");
      o.hex(d + 3 + provider, name);
      break;
    }
    case 0x4D: {
      if (n < 4) break;
      int name = d[3];
      if (4 + name + 1 > n) break;
      int text = d[4 + name];
      if (5 + name + text > n) break;
      o.put(", \"language\": ");
      o.text(d, 3);
      o.put(", \"name_hex\": ");
      o.hex(d + 4, name);
      o.put(", \"text_hex\": ");
      o.hex(d + 5 + name, text);
      break;
    }
    case 0x58:
      if (n >= 13) {
        // Local time offset: the BCD hour and minute bytes 01 30 give 90 minutes, and a set
        // polarity bit makes it -90.
        unsigned minutes = bcd(d[4]) * 60 + bcd(d[5]);
        o.put(", \"country\": ");
        o.text(d, 3);
        o.put(", \"region\": %d, \"offset_minutes\": %d", d[3] >> 2,
              (d[3] & 1) ? -static_cast<int>(minutes) : static_cast<int>(minutes));
      }
      break;
    case 0x83:
      o.put(", \"lcn\": [");
      // Each 4-byte entry is a service id and a 10-bit channel number taken from the low two bits
      // of byte 2 and byte 3.
      for (int i = 0; i + 4 <= n; i += 4)
        o.put("%s[%d, %d]", i ? ", " : "", u16(d + i), ((d[i + 2] & 3) << 8) | d[i + 3]);
      o.put("]");
      break;
    default:
      break;
  }
}

// A descriptor loop of `length` bytes at p, cut at `end`.
void descriptors(Out& o, const uint8_t* p, int length, const uint8_t* end) {
  // The loop is clamped to the section end. A descriptor whose header or body would run past stop
  // ends the loop, so a truncated last descriptor is not printed.
  const uint8_t* stop = p + length < end ? p + length : end;
  o.put("[");
  for (bool first = true; p + 2 <= stop && p + 2 + p[1] <= stop; p += 2 + p[1], first = false) {
    o.put("%s{\"tag\": %d, \"hex\": ", first ? "" : ", ", p[0]);
    o.hex(p + 2, p[1]);
    fields(o, p[0], p + 2, p[1]);
    o.put("}");
  }
  o.put("]");
}

const uint8_t* endOf(const uint8_t* s) { return s + total(s) - 4; }

}  // namespace

std::string json_pat(const SectionList& sections) {
  Out o;
  // transport_stream_id and version come from the first section, and the programs of all sections
  // are printed in section order as one list.
  o.put("{\"transport_stream_id\": %d, \"version\": %d, \"programs\": [", u16(sections[0] + 3),
        (sections[0][5] >> 1) & 31);
  bool first = true;
  for (const uint8_t* s : sections)
    for (const uint8_t* p = s + 8; p + 4 <= endOf(s); p += 4, first = false)
      o.put("%s{\"number\": %d, \"pid\": %d}", first ? "" : ", ", u16(p), ((p[2] & 0x1F) << 8) | p[3]);
  o.put("]}");
  return o.s;
}

std::string json_pmt(const SectionList& sections, int pid) {
  const uint8_t* s = sections[0];
  const uint8_t* end = endOf(s);
  Out o;
  // The program descriptors follow program_info_length at bytes 10-11. The elementary streams of
  // each section start after them, each with a 5-byte header and its own descriptor length.
  int info = section12(s + 10);
  o.put("{\"program\": %d, \"pid\": %d, \"version\": %d, \"pcr_pid\": %d, \"descriptors\": ", u16(s + 3), pid,
        (s[5] >> 1) & 31, ((s[8] & 0x1F) << 8) | s[9]);
  descriptors(o, s + 12, info, end);
  o.put(", \"streams\": [");
  bool first = true;
  for (const uint8_t* section : sections) {
    const uint8_t* e = endOf(section);
    for (const uint8_t* es = section + 12 + section12(section + 10); es + 5 <= e; first = false) {
      int length = section12(es + 3);
      o.put("%s{\"type\": %d, \"pid\": %d, \"descriptors\": ", first ? "" : ", ", es[0], ((es[1] & 0x1F) << 8) | es[2]);
      descriptors(o, es + 5, length, e);
      o.put("}");
      es += 5 + length;
    }
  }
  o.put("]}");
  return o.s;
}

std::string json_cat(const SectionList& sections) {
  Out o;
  o.put("{\"version\": %d, \"descriptors\": ", (sections[0][5] >> 1) & 31);
  descriptors(o, sections[0] + 8, total(sections[0]) - 12, endOf(sections[0]));
  o.put("}");
  return o.s;
}

std::string json_nit(const SectionList& sections) {
  const uint8_t* s = sections[0];
  Out o;
  o.put("{\"table_id\": %d, \"network_id\": %d, \"version\": %d, \"descriptors\": ", s[0], u16(s + 3),
        (s[5] >> 1) & 31);
  // The network descriptors of every section form one loop.
  std::string network = "[";
  for (const uint8_t* section : sections) {
    Out part;
    descriptors(part, section + 10, section12(section + 8), endOf(section));
    // Drops the brackets of each section's descriptor list, so the descriptors of all sections
    // merge into one array.
    std::string inner = part.s.substr(1, part.s.size() - 2);
    if (!inner.empty()) network += (network.size() > 1 ? ", " : "") + inner;
  }
  o.s += network + "]";
  o.put(", \"transports\": [");
  bool first = true;
  for (const uint8_t* section : sections) {
    const uint8_t* e = endOf(section);
    const uint8_t* ts = section + 10 + section12(section + 8);
    // A section too short to hold the transport loop length is skipped, and the loop is also
    // clamped to the section end.
    if (ts + 2 > e) continue;
    const uint8_t* stop = ts + 2 + section12(ts) < e ? ts + 2 + section12(ts) : e;
    for (ts += 2; ts + 6 <= stop; first = false) {
      int length = section12(ts + 4);
      o.put("%s{\"transport_stream_id\": %d, \"original_network_id\": %d, \"descriptors\": ", first ? "" : ", ",
            u16(ts), u16(ts + 2));
      descriptors(o, ts + 6, length, stop);
      o.put("}");
      ts += 6 + length;
    }
  }
  o.put("]}");
  return o.s;
}

std::string json_sdt(const SectionList& sections) {
  const uint8_t* s = sections[0];
  Out o;
  o.put("{\"table_id\": %d, \"transport_stream_id\": %d, \"original_network_id\": %d, \"version\": %d, \"services\": [",
        s[0], u16(s + 3), u16(s + 8), (s[5] >> 1) & 31);
  bool first = true;
  for (const uint8_t* section : sections) {
    const uint8_t* e = endOf(section);
    // Services start at byte 11, after the reserved byte that follows original_network_id. Each
    // service has a 5-byte header and a descriptor loop.
    for (const uint8_t* p = section + 11; p + 5 <= e; first = false) {
      int length = section12(p + 3);
      o.put(
          "%s{\"service_id\": %d, \"eit_schedule\": %s, \"eit_pf\": %s, \"running\": %d, \"free_ca_mode\": %s, "
          "\"descriptors\": ",
          first ? "" : ", ", u16(p), (p[2] & 2) ? "true" : "false", (p[2] & 1) ? "true" : "false", p[3] >> 5,
          (p[3] & 0x10) ? "true" : "false");
      descriptors(o, p + 5, length, e);
      o.put("}");
      p += 5 + length;
    }
  }
  o.put("]}");
  return o.s;
}

std::string json_eit(const SectionList& sections) {
  const uint8_t* s = sections[0];
  Out o;
  o.put(
      "{\"table_id\": %d, \"service_id\": %d, \"transport_stream_id\": %d, \"original_network_id\": %d, "
      "\"version\": %d, \"last_table_id\": %d, \"events\": [",
      s[0], u16(s + 3), u16(s + 8), u16(s + 10), (s[5] >> 1) & 31, s[13]);
  bool first = true;
  for (const uint8_t* section : sections) {
    const uint8_t* e = endOf(section);
    for (const uint8_t* p = section + 14; p + 12 <= e; first = false) {
      int length = section12(p + 10);
      o.put("%s{\"event_id\": %d, \"start\": ", first ? "" : ", ", u16(p));
      utc(o, p + 2);
      o.put(", \"duration\": %u, \"running\": %d, \"free_ca_mode\": %s, \"descriptors\": ",
            bcd(p[7]) * 3600 + bcd(p[8]) * 60 + bcd(p[9]), p[10] >> 5, (p[10] & 0x10) ? "true" : "false");
      descriptors(o, p + 12, length, e);
      o.put("}");
      p += 12 + length;
    }
  }
  o.put("]}");
  return o.s;
}

std::string json_time(const uint8_t* s, int length) {
  Out o;
  o.put("{\"utc\": ");
  utc(o, s + 3);
  // Only a TOT of at least 14 bytes has a descriptor loop to print; a TDT carries just the UTC
  // time.
  if (s[0] == 0x73 && length >= 14) {
    o.put(", \"descriptors\": ");
    descriptors(o, s + 10, section12(s + 8), s + length - 4);
  }
  o.put("}");
  return o.s;
}
