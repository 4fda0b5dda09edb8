/*
 * Turns the text description of test streams into a Fixture: parseFixture joins
 * backslash-continued lines, tokenize splits each line into words and key=value tokens, and Parser
 * dispatches on the first word to build satellites, networks, transports, services, elementary
 * streams and programmes. Service and es lines attach to the most recently declared transport and
 * service, so the order of lines is the nesting. Parser checks each value as it is read, and
 * validate then runs the checks that need the whole fixture: unique files, PID use per transport,
 * referenced transports and networks, and programme lists. Text values are encoded to broadcast
 * bytes by encodeText, with iconv doing the character conversion.
 */
#include "fixture.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace streamgen {

// Linear search by network id; the parser relies on a null result to detect undeclared or repeated
// ids.
const Network* Fixture::network(unsigned id) const {
  for (const Network& n : networks)
    if (n.id == id) return &n;
  return nullptr;
}

// A transport is identified by the pair (network, tsid), so the same tsid may appear in different
// networks.
const Transport* Fixture::transport(unsigned networkId, unsigned tsid) const {
  for (const Transport& t : transports)
    if (t.network == networkId && t.tsid == tsid) return &t;
  return nullptr;
}

// Linear search by the id string the satellite line declared.
const Satellite* Fixture::satellite(const std::string& id) const {
  for (const Satellite& s : satellites)
    if (s.id == id) return &s;
  return nullptr;
}

// Maps each stream kind to the PMT stream_type of ISO/IEC 13818-1; kinds that travel as PES
// private data (AC-3, E-AC-3, teletext, subtitles, ECM-only) share 0x06 and are told apart by
// their descriptors.
unsigned streamTypeOf(EsKind kind) {
  switch (kind) {
    case EsKind::mpeg1video:
      return 0x01;
    case EsKind::mpeg2video:
      return 0x02;
    case EsKind::h264:
      return 0x1B;
    case EsKind::mpeg1audio:
      return 0x03;
    case EsKind::mpeg2audio:
      return 0x04;
    case EsKind::aac:
      return 0x0F;
    case EsKind::latm:
      return 0x11;
    case EsKind::data:
      return 0x05;
    case EsKind::ssu:
      return 0x0B;
    case EsKind::ac3:
    case EsKind::eac3:
    case EsKind::teletext:
    case EsKind::subtitle:
    case EsKind::ecm_only:
      return 0x06;
  }
  // Reached only for a value outside the enumerators, which is then treated like private data.
  return 0x06;
}

// Data, update and ECM-only kinds have no codec name and get the empty string.
const char* codecNameOf(EsKind kind) {
  switch (kind) {
    case EsKind::mpeg1video:
      return "mpeg1video";
    case EsKind::mpeg2video:
      return "mpeg2video";
    case EsKind::h264:
      return "h264";
    case EsKind::mpeg1audio:
    case EsKind::mpeg2audio:
      return "mp2";
    case EsKind::ac3:
      return "ac3";
    case EsKind::eac3:
      return "eac3";
    case EsKind::aac:
      return "aac";
    case EsKind::latm:
      return "aac_latm";
    case EsKind::teletext:
      return "dvb_teletext";
    case EsKind::subtitle:
      return "dvb_subtitle";
    default:
      return "";
  }
}

namespace {

// Converts UTF-8 to the iconv charset `to` and appends the result to `out`; `out` is left
// untouched on failure and `error` gets the reason.
bool iconvEncode(const char* to, const std::string& utf8, Bytes& out, std::string& error) {
  iconv_t cd = iconv_open(to, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    error = std::string("no converter to ") + to;
    return false;
  }
  // The input is copied because iconv advances a non-const char pointer through it.
  std::string in = utf8;
  char* inp = in.data();
  size_t inLeft = in.size();
  // Four output bytes per input byte plus slack is taken as room enough for a single iconv call.
  std::string buf(in.size() * 4 + 16, '\0');
  char* outp = buf.data();
  size_t outLeft = buf.size();
  size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  // A positive count means iconv substituted characters it could not map exactly; that is rejected
  // too, so the text is never silently changed.
  if (r == static_cast<size_t>(-1) || r != 0) {  // r > 0: irreversible (approximated) characters
    error = "\"" + utf8 + "\" cannot be written in " + to;
    return false;
  }
  // Only the bytes iconv actually wrote, up to the advanced output pointer, are kept.
  out.insert(out.end(), buf.data(), outp);
  return true;
}

}  // namespace

// Fills `out` with the table name, the UTF-8 text and the encoded bytes, prefixed by the table
// selector the other branches write; returns false with `error` set for an unknown table or
// unencodable text.
bool encodeText(const std::string& table, const std::string& utf8, Text& out, std::string& error) {
  out = Text{};
  out.table = table;
  out.utf8 = utf8;
  // For "raw", utf8 is cleared so no UTF-8 reading of the bytes is kept alongside them.
  if (table == "raw") {  // bytes exactly as written; no standard reading is claimed
    out.bytes.assign(utf8.begin(), utf8.end());
    out.utf8.clear();
    return true;
  }
  // Empty text gets no selector byte at all, whatever the table.
  if (utf8.empty()) return true;
  if (table == "6937") {
    if (!iconvEncode("ISO_6937", utf8, out.bytes, error)) return false;
    // Selector prefixes such as 0x01..0x0B, 0x10 and 0x15 all lie below 0x20, so a leading byte
    // there would be read as a table switch rather than as text.
    if (!out.bytes.empty() && out.bytes[0] < 0x20) {
      error = "text starts with a control byte";
      return false;
    }
    return true;
  }
  // UTF-8 needs no conversion: the 0x15 selector followed by the text as given.
  if (table == "utf8") {
    out.bytes.push_back(0x15);
    out.bytes.insert(out.bytes.end(), utf8.begin(), utf8.end());
    return true;
  }
  // Accepts "8859-N" and "8859-N/3". atoi stops at the slash, so "8859-9/3" gives part 9. Part 12
  // does not exist, and parts 1..4 have no one-byte selector, so they are only allowed in the
  // three-byte form.
  if (table.rfind("8859-", 0) == 0) {
    bool threeByte = table.size() > 2 && table.compare(table.size() - 2, 2, "/3") == 0;
    int part = std::atoi(table.c_str() + 5);
    if (part < 1 || part > 15 || part == 12 || (!threeByte && part < 5)) {
      error = "unknown character table " + table;
      return false;
    }
    if (threeByte) {
      // Three-byte form: 0x10 0x00 N, for example 8859-2/3 gives 10 00 02.
      out.bytes = {0x10, 0x00, static_cast<uint8_t>(part)};
    } else {
      // One-byte form: N-4, so 8859-5 gives 0x01 and 8859-15 gives 0x0B.
      out.bytes = {static_cast<uint8_t>(part - 4)};
    }
    // The converted text is appended after the selector bytes already in out.bytes.
    return iconvEncode(("ISO-8859-" + std::to_string(part)).c_str(), utf8, out.bytes, error);
  }
  error = "unknown character table " + table;
  return false;
}

namespace {

// key is empty for a bare word; table is the part before a colon preceding a quoted value.
struct Token {
  std::string key, value, table;
};

// Splits a line into tokens: words, key=value, key="quoted", key=table:"quoted". Quoted values know
// \" \\ and \xNN.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& error) {
  // Each pass of the outer loop reads one token up to unquoted whitespace; a '#' at the start of a
  // token ends the line, so a '#' inside a token or quotes is kept.
  size_t i = 0, n = line.size();
  while (true) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n || line[i] == '#') return true;
    Token tok;
    std::string word;
    bool sawEq = false;
    // Quoted text may sit anywhere in the token and whitespace inside quotes does not end it;
    // characters after the closing quote keep extending the same token.
    while (i < n && line[i] != ' ' && line[i] != '\t') {
      char c = line[i];
      if (c == '"') {
        ++i;
        std::string q;
        bool closed = false;
        while (i < n) {
          char d = line[i++];
          if (d == '"') {
            closed = true;
            break;
          }
          if (d == '\\' && i < n) {
            char e = line[i++];
            // \xNN yields one byte, so non-UTF-8 bytes can be written into raw text, e.g. "\x1F"
            // gives byte 0x1F.
            if (e == 'x') {
              if (i + 2 > n || !std::isxdigit(static_cast<unsigned char>(line[i])) ||
                  !std::isxdigit(static_cast<unsigned char>(line[i + 1]))) {
                error = "\\x needs two hex digits";
                return false;
              }
              q += static_cast<char>(std::strtol(line.substr(i, 2).c_str(), nullptr, 16));
              i += 2;
            } else {
              // Any other escaped character stands for itself, which covers \" and \\.
              q += e;
            }
          } else {
            q += d;
          }
        }
        if (!closed) {
          error = "unterminated quoted text";
          return false;
        }
        // For name=8859-9:"Text" the value collected so far is "8859-9:", which ends in a colon,
        // so the table becomes "8859-9" and the quoted text replaces the value.
        if (sawEq) {
          size_t colon = tok.value.empty() ? std::string::npos : tok.value.size() - 1;
          if (colon != std::string::npos && tok.value[colon] == ':') tok.table = tok.value.substr(0, colon);
          tok.value = q;
        } else {
          word += q;
        }
        continue;
      }
      // Only the first '=' splits key from value; later ones are part of the value.
      if (c == '=' && !sawEq) {
        sawEq = true;
        tok.key = word;
        ++i;
        continue;
      }
      (sawEq ? tok.value : word) += c;
      ++i;
    }
    // A token without '=' keeps an empty key and carries its text as the value.
    if (!sawEq) tok.value = word;
    out.push_back(tok);
  }
}

// Builds entries into the referenced Fixture one tokenized line at a time; `error` keeps the first
// failure message.
class Parser {
 public:
  explicit Parser(Fixture& f) : f_(f) {}
  bool line(const std::vector<Token>& toks);
  std::string error;

 private:
  // Base 0 accepts decimal, 0x-prefixed hex and 0-prefixed octal ("0x100" and "256" both give 256,
  // "010" gives 8); the whole string must be consumed and fit in 32 bits.
  bool number(const std::string& s, unsigned& out) {
    if (s.empty()) return fail("missing number");
    char* end = nullptr;
    unsigned long v = std::strtoul(s.c_str(), &end, 0);
    if (*end != '\0' || v > 0xFFFFFFFFul) return fail("bad number \"" + s + "\"");
    out = static_cast<unsigned>(v);
    return true;
  }
  bool boolean(const std::string& s, bool& out) {
    if (s == "yes" || s == "1") return out = true, true;
    if (s == "no" || s == "0") return out = false, true;
    return fail("expected yes or no, got \"" + s + "\"");
  }
  // Text values without a table: prefix are encoded as ISO 6937.
  bool text(const Token& t, Text& out) {
    std::string e;
    if (!encodeText(t.table.empty() ? "6937" : t.table, t.value, out, e)) return fail(e);
    return true;
  }
  // Keeps only the first message, so a later generic failure does not hide the specific one; it
  // always returns false so callers can `return fail(...)`.
  bool fail(const std::string& what) {
    if (error.empty()) error = what;
    return false;
  }
  // Runs the handler for each token from `from` on, in line order; bare words have an empty key,
  // which no handler table contains, so they are rejected here. A handler returning false without
  // calling fail leaves error empty, and parseFixture then reports "bad value".
  bool options(const std::vector<Token>& toks, size_t from,
               const std::map<std::string, std::function<bool(const Token&)>>& handlers) {
    for (size_t i = from; i < toks.size(); ++i) {
      auto it = handlers.find(toks[i].key);
      if (it == handlers.end())
        return fail(toks[i].key.empty() ? "unexpected word \"" + toks[i].value + "\"" : "unknown key " + toks[i].key);
      if (!it->second(toks[i])) return false;
    }
    return true;
  }
  bool satellite(const std::vector<Token>& t);
  bool network(const std::vector<Token>& t);
  bool transport(const std::vector<Token>& t);
  bool service(const std::vector<Token>& t);
  bool es(const std::vector<Token>& t);
  bool programme(const std::vector<Token>& t);

  Fixture& f_;
};

bool Parser::line(const std::vector<Token>& toks) {
  // The keyword is taken before the key check only so that `kw` can be bound; a first token with a
  // key fails right away.
  const std::string& kw = toks[0].key.empty() ? toks[0].value : toks[0].key;
  if (!toks[0].key.empty()) return fail("a line starts with a keyword");
  if (kw == "satellite") return satellite(toks);
  if (kw == "network") return network(toks);
  if (kw == "transport") return transport(toks);
  if (kw == "service") return service(toks);
  if (kw == "es") return es(toks);
  if (kw == "programme") return programme(toks);
  return fail("unknown keyword " + kw);
}

// satellite ID position=... [name=...]; ids are unique and position is required.
bool Parser::satellite(const std::vector<Token>& t) {
  if (t.size() < 2 || !t[1].key.empty()) return fail("satellite needs an id");
  Satellite s;
  s.id = t[1].value;
  if (f_.satellite(s.id)) return fail("satellite " + s.id + " declared twice");
  bool havePos = false;
  if (!options(t, 2,
               {{"position",
                 [&](const Token& k) {
                   char* end = nullptr;
                   double deg = std::strtod(k.value.c_str(), &end);
                   if (end == k.value.c_str() || (*end != 'E' && *end != 'W') || end[1] != '\0' || deg < 0 || deg > 180)
                     return fail("position is like 19.2E or 30.0W");
                   // Stored in tenths of a degree, west negative: 19.2E gives 192 and 30.0W gives
                   // -300; the 0.5 rounds the product before truncation.
                   s.position = static_cast<int>(deg * 10 + 0.5) * (*end == 'W' ? -1 : 1);
                   return havePos = true;
                 }},
                {"name", [&](const Token& k) { return s.name = k.value, true; }}}))
    return false;
  if (!havePos) return fail("satellite needs a position");
  f_.satellites.push_back(s);
  return true;
}

// network ID with optional name, lcn flag and update settings; ids are 1..0xFFFF and unique.
bool Parser::network(const std::vector<Token>& t) {
  Network n;
  if (t.size() < 2 || !t[1].key.empty() || !number(t[1].value, n.id)) return fail("network needs an id");
  if (n.id == 0 || n.id > 0xFFFF || f_.network(n.id)) return fail("bad or repeated network id");
  if (!options(t, 2,
               {{"name", [&](const Token& k) { return text(k, n.name); }},
                {"lcn", [&](const Token& k) { return boolean(k.value, n.lcn); }},
                {"update_oui", [&](const Token& k) { return number(k.value, n.updateOui); }},
                {"update_transport", [&](const Token& k) { return number(k.value, n.updateTransport); }}}))
    return false;
  f_.networks.push_back(n);
  return true;
}

// transport TSID with delivery and table options; a delivery kind, a declared network, a frequency
// and the range checks below are all required.
bool Parser::transport(const std::vector<Token>& t) {
  Transport tr;
  if (t.size() < 2 || !t[1].key.empty() || !number(t[1].value, tr.tsid) || tr.tsid > 0xFFFF)
    return fail("transport needs an id");
  Delivery& d = tr.delivery;
  bool haveKind = false;
  auto frequency = [&](const Token& k) {
    char* end = nullptr;
    double mhz = std::strtod(k.value.c_str(), &end);
    // The unit must follow the number with no space; 10744MHz gives 10744000 kHz and 474.5MHz
    // gives 474500 kHz.
    if (end == k.value.c_str() || std::string(end) != "MHz" || mhz <= 0) return fail("frequency is like 10744MHz");
    d.frequencyKhz = static_cast<uint32_t>(mhz * 1000 + 0.5);
    return true;
  };
  if (!options(
          t, 2,
          {{"network", [&](const Token& k) { return number(k.value, tr.network); }},
           {"satellite",
            [&](const Token& k) {
              // Naming a satellite makes the delivery satellite; the satellite must already have
              // been declared on an earlier line.
              d.kind = DeliveryKind::satellite, d.satellite = k.value;
              if (!f_.satellite(k.value)) return fail("unknown satellite " + k.value);
              return haveKind = true;
            }},
           {"delivery",
            [&](const Token& k) {
              if (k.value == "cable")
                d.kind = DeliveryKind::cable;
              else if (k.value == "terrestrial")
                d.kind = DeliveryKind::terrestrial;
              else
                return fail("delivery is cable or terrestrial (satellites name their satellite)");
              return haveKind = true;
            }},
           {"frequency", frequency},
           {"polarisation",
            [&](const Token& k) {
              if (k.value.size() != 1 || std::string("HVLR").find(k.value[0]) == std::string::npos)
                return fail("polarisation is H, V, L or R");
              d.polarisation = k.value[0];
              return true;
            }},
           {"symbolrate", [&](const Token& k) { return number(k.value, d.symbolRate); }},
           {"fec", [&](const Token& k) { return d.fec = k.value, true; }},
           {"modulation", [&](const Token& k) { return d.modulation = k.value, true; }},
           {"bandwidth",
            [&](const Token& k) {
              // Named bandwidths map to codes 0..3; a plain number 0..7 is taken as the code
              // itself.
              static const std::map<std::string, unsigned> codes = {{"8MHz", 0}, {"7MHz", 1}, {"6MHz", 2}, {"5MHz", 3}};
              auto it = codes.find(k.value);
              if (it != codes.end()) return d.bandwidthCode = it->second, true;
              if (!number(k.value, d.bandwidthCode) || d.bandwidthCode > 7) return fail("bandwidth is 5..8MHz or 0..7");
              return true;
            }},
           {"hierarchy", [&](const Token& k) { return number(k.value, d.hierarchy) && d.hierarchy <= 7; }},
           {"guard", [&](const Token& k) { return d.guard = k.value, true; }},
           {"mode", [&](const Token& k) { return d.mode = k.value, true; }},
           {"file", [&](const Token& k) { return tr.file = k.value, true; }},
           {"pat_sections", [&](const Token& k) { return number(k.value, tr.patSections); }},
           {"sdt_sections", [&](const Token& k) { return number(k.value, tr.sdtSections); }},
           {"nit_sections", [&](const Token& k) { return number(k.value, tr.nitSections); }},
           {"tdt", [&](const Token& k) { return boolean(k.value, tr.tdt); }},
           {"tot",
            [&](const Token& k) {
              // Either "no", or a country code with optional region and a signed offset.
              if (k.value == "no") return tr.tot = false, true;
              // COUNTRY[/region]:+HH:MM
              unsigned region = 0;
              char country[4] = {}, sign = 0;
              int hh = 0, mm = 0;
              // The region form is tried first; if it does not match, region is reset before the
              // plain form, since the failed scan may have stored into it.
              if (std::sscanf(k.value.c_str(), "%3[A-Z]/%u:%c%d:%d", country, &region, &sign, &hh, &mm) != 5 &&
                  (region = 0, std::sscanf(k.value.c_str(), "%3[A-Z]:%c%d:%d", country, &sign, &hh, &mm) != 4))
                return fail("tot is no or like ESP:+01:00 or ESP/1:+01:00");
              if ((sign != '+' && sign != '-') || hh > 12 || mm > 59 || region > 63) return fail("bad tot offset");
              tr.totCountry = country, tr.totRegion = region;
              // ESP/1:+01:00 gives country ESP, region 1 and offset 60; ESP:-01:30 gives offset
              // -90 minutes.
              tr.totOffsetMinutes = (sign == '-' ? -1 : 1) * (hh * 60 + mm);
              return true;
            }},
           {"other", [&](const Token& k) { return number(k.value, tr.otherTransport); }},
           {"other_schedule", [&](const Token& k) { return boolean(k.value, tr.otherSchedule); }},
           {"nit_other", [&](const Token& k) { return number(k.value, tr.nitOther); }},
           {"bat", [&](const Token& k) { return boolean(k.value, tr.bat); }},
           {"sdt", [&](const Token& k) { return boolean(k.value, tr.sdt); }},
           {"nit", [&](const Token& k) { return boolean(k.value, tr.nit); }},
           {"eit", [&](const Token& k) { return boolean(k.value, tr.eit); }},
           {"packed", [&](const Token& k) { return boolean(k.value, tr.packed); }},
           {"changes", [&](const Token& k) { return boolean(k.value, tr.changes); }},
           {"emm", [&](const Token& k) { return number(k.value, tr.emmPid); }},
           {"ca_system", [&](const Token& k) { return number(k.value, tr.caSystem); }},
           {"duration_ms", [&](const Token& k) { return number(k.value, tr.durationMs); }},
           {"bitrate", [&](const Token& k) { return number(k.value, tr.bitrateKbps); }},
           {"defects", [&](const Token& k) { return boolean(k.value, tr.defects); }}}))
    return false;
  // These checks run after all options, so their order on the line does not matter.
  if (!haveKind) return fail("transport needs satellite= or delivery=");
  if (!f_.network(tr.network)) return fail("transport names an undeclared network");
  if (f_.transport(tr.network, tr.tsid)) return fail("transport declared twice");
  if (d.frequencyKhz == 0) return fail("transport needs a frequency");
  if (tr.patSections < 1 || tr.sdtSections < 1 || tr.nitSections < 1 || tr.patSections > 8 || tr.sdtSections > 8 ||
      tr.nitSections > 8)
    return fail("sections counts are 1..8");
  if (tr.durationMs < 200 || tr.durationMs > 60000) return fail("duration_ms is 200..60000");
  if (tr.bitrateKbps < 500 || tr.bitrateKbps > 80000) return fail("bitrate is 500..80000 (kbit/s)");
  f_.transports.push_back(tr);
  return true;
}

// service SID belongs to the most recently declared transport; pmt= is required, and ECM and
// change-related options are checked against each other.
bool Parser::service(const std::vector<Token>& t) {
  if (f_.transports.empty()) return fail("service before any transport");
  Service s;
  if (t.size() < 2 || !t[1].key.empty() || !number(t[1].value, s.sid) || s.sid == 0 || s.sid > 0xFFFF)
    return fail("service needs an id");
  // Left unset unless given, so the default below can depend on other options.
  std::optional<bool> scramble;
  if (!options(t, 2,
               {{"type", [&](const Token& k) { return number(k.value, s.type); }},
                {"name", [&](const Token& k) { return text(k, s.name); }},
                {"provider", [&](const Token& k) { return text(k, s.provider); }},
                {"pmt", [&](const Token& k) { return number(k.value, s.pmtPid); }},
                {"pmt_sent",
                 [&](const Token& k) {
                   bool sent;
                   if (!boolean(k.value, sent)) return false;
                   // The fixture says whether the PMT is sent; the service stores the opposite.
                   return s.pmtMissing = !sent, true;
                 }},
                {"pcr", [&](const Token& k) { return number(k.value, s.pcrPid); }},
                {"pf", [&](const Token& k) { return boolean(k.value, s.eitPf); }},
                {"schedule", [&](const Token& k) { return number(k.value, s.scheduleDays) && s.scheduleDays <= 8; }},
                {"ca", [&](const Token& k) { return number(k.value, s.caSystem); }},
                {"ecm", [&](const Token& k) { return number(k.value, s.ecmPid); }},
                {"ca_in",
                 [&](const Token& k) {
                   if (k.value != "program" && k.value != "streams") return fail("ca_in is program or streams");
                   return s.caInStreams = k.value == "streams", true;
                 }},
                {"free_ca", [&](const Token& k) { return boolean(k.value, s.freeCa); }},
                {"scramble",
                 [&](const Token& k) {
                   bool b;
                   if (!boolean(k.value, b)) return false;
                   return scramble = b, true;
                 }},
                {"running", [&](const Token& k) { return number(k.value, s.running) && s.running <= 7; }},
                {"lcn",
                 [&](const Token& k) {
                   unsigned v;
                   if (!number(k.value, v) || v > 1023) return fail("lcn is 0..1023");
                   return s.lcn = static_cast<int>(v), true;
                 }},
                {"vbi_sdt", [&](const Token& k) { return boolean(k.value, s.vbiInSdt); }},
                {"half", [&](const Token& k) { return number(k.value, s.half) && s.half <= 2; }},
                {"second_name", [&](const Token& k) { return text(k, s.secondName); }},
                {"pf_linkage",
                 [&](const Token& k) {
                   Linkage l;
                   if (std::sscanf(k.value.c_str(), "%x/%x/%x", &l.onid, &l.tsid, &l.sid) != 3)
                     return fail("pf_linkage is ONID/TSID/SID in hex");
                   return s.pfLinkage = l, true;
                 }},
                {"mosaic_cell",
                 [&](const Token& k) {
                   Linkage l;
                   if (std::sscanf(k.value.c_str(), "%x/%x/%x", &l.onid, &l.tsid, &l.sid) != 3)
                     return fail("mosaic_cell is ONID/TSID/SID in hex");
                   if (s.mosaicCells.size() >= 16) return fail("up to 16 mosaic cells");
                   return s.mosaicCells.push_back(l), true;
                 }},
                {"event_at",
                 [&](const Token& k) {
                   unsigned h1, m1, h2, m2;
                   char end;
                   if (std::sscanf(k.value.c_str(), "%u:%u-%u:%u%c", &h1, &m1, &h2, &m2, &end) != 4 || h1 > 23 ||
                       m1 > 59 || h2 > 24 || m2 > 59 || h2 * 60 + m2 <= h1 * 60 + m1 || h2 * 60 + m2 > 1440)
                     return fail("event_at is HH:MM-HH:MM (local time, ending after it starts)");
                   // 18:00-19:30 is stored as (1080, 1170) minutes of the local day; an end of
                   // 24:00 is allowed, and a trailing character after the times makes the scan
                   // count 5 and is rejected.
                   return s.pinnedEvents.emplace_back(h1 * 60 + m1, h2 * 60 + m2), true;
                 }},
                {"programmes", [&](const Token& k) { return s.programmeList = k.value, true; }},
                {"empty_pf", [&](const Token& k) { return boolean(k.value, s.emptyPf); }},
                {"broken_names", [&](const Token& k) { return boolean(k.value, s.brokenNames); }}}))
    return false;
  // The range check also catches a missing pmt=.
  if (s.pmtPid < 0x20 || s.pmtPid > 0x1FFE) return fail("service needs pmt=PID (0x20..0x1FFE)");
  if (s.caSystem && !s.ecmPid) return fail("a CA service needs ecm=PID");
  if ((s.half || !s.secondName.empty()) && !f_.transports.back().changes)
    return fail("half= and second_name= need changes=yes on the transport");
  // Without scramble=, only a service with a CA system and free_ca set is scrambled.
  s.scramble = scramble.value_or(s.caSystem != 0 && s.freeCa);
  // SIDs need only be unique within their transport.
  for (const Service& o : f_.transports.back().services)
    if (o.sid == s.sid) return fail("service declared twice in a transport");
  f_.transports.back().services.push_back(s);
  return true;
}

// es PID KIND belongs to the last service of the last transport; the kind is the second bare word.
bool Parser::es(const std::vector<Token>& t) {
  if (f_.transports.empty() || f_.transports.back().services.empty()) return fail("es before any service");
  Service& s = f_.transports.back().services.back();
  ElementaryStream e;
  if (t.size() < 3 || !t[1].key.empty() || !t[2].key.empty() || !number(t[1].value, e.pid) || e.pid < 0x20 ||
      e.pid > 0x1FFE)
    return fail("es needs a PID (0x20..0x1FFE) and a kind");
  // ecm_only has no name here, so it cannot be declared on an es line.
  static const std::map<std::string, EsKind> kinds = {{"mpeg1video", EsKind::mpeg1video},
                                                      {"mpeg2video", EsKind::mpeg2video},
                                                      {"h264", EsKind::h264},
                                                      {"mpeg1audio", EsKind::mpeg1audio},
                                                      {"mpeg2audio", EsKind::mpeg2audio},
                                                      {"ac3", EsKind::ac3},
                                                      {"eac3", EsKind::eac3},
                                                      {"aac", EsKind::aac},
                                                      {"latm", EsKind::latm},
                                                      {"teletext", EsKind::teletext},
                                                      {"subtitle", EsKind::subtitle},
                                                      {"data", EsKind::data},
                                                      {"ssu", EsKind::ssu}};
  auto kind = kinds.find(t[2].value);
  if (kind == kinds.end()) return fail("unknown stream kind " + t[2].value);
  e.kind = kind->second;
  // Read before the options so the half= check below can use the transport's changes flag.
  const bool changes = f_.transports.back().changes;
  if (!options(t, 3,
               {{"lang",
                 [&](const Token& k) {
                   if (k.value.size() != 3) return fail("lang is three letters");
                   return e.lang = k.value, true;
                 }},
                {"audio_type", [&](const Token& k) { return number(k.value, e.audioType); }},
                {"tag",
                 [&](const Token& k) {
                   unsigned v;
                   if (!number(k.value, v) || v > 255) return fail("tag is 0..255");
                   return e.componentTag = static_cast<int>(v), true;
                 }},
                {"ca", [&](const Token& k) { return boolean(k.value, e.ca); }},
                {"vbi", [&](const Token& k) { return boolean(k.value, e.vbi); }},
                {"half", [&](const Token& k) { return number(k.value, e.half) && e.half <= 2; }},
                {"page",
                 [&](const Token& k) {
                   TeletextPage p;
                   char lang[4] = {};
                   // deu/2/888 gives language deu, teletext type 2 and page 888; pages are
                   // 100..899 and types 0..31.
                   if (std::sscanf(k.value.c_str(), "%3[a-z]/%u/%u", lang, &p.type, &p.page) != 3 || p.page < 100 ||
                       p.page > 899 || p.type > 31)
                     return fail("page is lang/type/page, like deu/2/888");
                   p.lang = lang;
                   e.pages.push_back(p);
                   return true;
                 }},
                {"sub", [&](const Token& k) {
                   SubtitleEntry u;
                   char lang[4] = {};
                   // The subtitling type is hex and the page ids decimal, so deu/10/1/1 gives type
                   // 0x10 with composition page 1 and ancillary page 1.
                   if (std::sscanf(k.value.c_str(), "%3[a-z]/%x/%u/%u", lang, &u.type, &u.composition, &u.ancillary) !=
                       4)
                     return fail("sub is lang/type(hex)/composition/ancillary, like deu/10/1/1");
                   u.lang = lang;
                   e.subtitles.push_back(u);
                   return true;
                 }}}))
    return false;
  if (e.half && !changes) return fail("half= needs changes=yes on the transport");
  // One PID may be listed by several services of the transport only when it carries the same kind
  // of stream in each.
  for (const Service& o : f_.transports.back().services)
    for (const ElementaryStream& x : o.streams)
      if (x.pid == e.pid && x.kind != e.kind) return fail("PID used by two kinds of stream");
  s.streams.push_back(e);
  return true;
}

// programme lines form the pool that services cycle through by list name; minutes must be at least
// 1.
bool Parser::programme(const std::vector<Token>& t) {
  Programme p;
  // item_name applies to each later item_text on the line until the next item_name, so token order
  // pairs them.
  Text pendingItemName;
  if (!options(t, 1,
               {{"minutes", [&](const Token& k) { return number(k.value, p.minutes) && p.minutes >= 1; }},
                {"title", [&](const Token& k) { return text(k, p.title); }},
                {"short", [&](const Token& k) { return text(k, p.shortText); }},
                {"extended", [&](const Token& k) { return text(k, p.extendedText); }},
                {"item_name", [&](const Token& k) { return text(k, pendingItemName); }},
                {"item_text",
                 [&](const Token& k) {
                   Text v;
                   if (!text(k, v)) return false;
                   p.items.emplace_back(pendingItemName, v);
                   return true;
                 }},
                {"genre", [&](const Token& k) { return number(k.value, p.genre) && p.genre <= 0xFF; }},
                {"rating",
                 [&](const Token& k) {
                   unsigned v;
                   if (!number(k.value, v) || v > 0xFF) return fail("rating is 0..255");
                   return p.rating = static_cast<int>(v), true;
                 }},
                {"rating_country", [&](const Token& k) { return p.ratingCountry = k.value, k.value.size() == 3; }},
                {"list", [&](const Token& k) { return p.list = k.value, true; }}}))
    return false;
  // Sizes are of the encoded bytes including any selector prefix, not of the UTF-8 text.
  if (p.title.bytes.size() > 200 || p.shortText.bytes.size() > 200) return fail("title and short text up to 200 bytes");
  size_t itemBytes = 0;
  // Each item costs its two length bytes plus both texts: a 10-byte name and 20-byte text count
  // 32.
  for (const auto& [name, value] : p.items) itemBytes += 2 + name.bytes.size() + value.bytes.size();
  if (itemBytes > 200) return fail("items up to 200 bytes together");
  f_.programmes.push_back(p);
  return true;
}

// Cross-checks that need the whole fixture.
bool validate(const Fixture& f, std::string& error) {
  // Counts uses of each output file name across all transports; the post-increment is nonzero from
  // the second use on.
  std::map<std::string, int> files;
  for (const Transport& t : f.transports) {
    if (!t.file.empty() && files[t.file]++) return error = "file " + t.file + " made twice", false;
    if (t.otherTransport && !f.transport(t.network, t.otherTransport))
      return error = "transport " + std::to_string(t.tsid) + ": other= names an unknown transport", false;
    if (t.nitOther && !f.network(t.nitOther)) return error = "nit_other names an unknown network", false;
    // PIDs are checked per transport, starting from the fixed table PIDs; a later claim of the
    // same PID for the same purpose passes, so services may share a PMT PID or an ES PID, while a
    // PID taken by a table cannot be reused.
    std::map<unsigned, std::string> pids = {{0, "PAT"},    {1, "CAT"},    {0x10, "NIT"},
                                            {0x11, "SDT"}, {0x12, "EIT"}, {0x14, "TDT"}};
    auto claim = [&](unsigned pid, const std::string& what) {
      auto it = pids.find(pid);
      if (it != pids.end() && it->second != what) {
        error = "PID " + std::to_string(pid) + " used for " + it->second + " and " + what;
        return false;
      }
      pids[pid] = what;
      return true;
    };
    for (const Service& s : t.services) {
      if (!claim(s.pmtPid, "PMT")) return false;
      // The ECM label carries the SID, so two services naming the same ECM PID conflict, while one
      // service's repeated claim does not.
      if (s.ecmPid && !claim(s.ecmPid, "ECM " + std::to_string(s.sid))) return false;
      for (const ElementaryStream& e : s.streams)
        if (!claim(e.pid, "ES")) return false;
      // A PCR PID is required only when the PMT is actually sent.
      if (!s.pmtMissing && s.pcrPid == 0) return error = "service " + std::to_string(s.sid) + " needs pcr=", false;
    }
    if (t.emmPid && !claim(t.emmPid, "EMM")) return false;
  }
  for (const Network& n : f.networks)
    if (n.updateOui && !f.transport(n.id, n.updateTransport))
      return error = "update_transport names an unknown transport", false;
  if (f.programmes.empty()) return error = "no programme lines", false;
  for (const Transport& t : f.transports)
    for (const Service& s : t.services) {
      if (!std::any_of(f.programmes.begin(), f.programmes.end(),
                       [&](const Programme& p) { return p.list == s.programmeList; }))
        return error = "service " + std::to_string(s.sid) + ": no programme in list " + s.programmeList, false;
      // The dereference relies on transport() having rejected transports whose network is
      // undeclared.
      if (s.lcn >= 0 && !f.network(t.network)->lcn)
        return error = "service " + std::to_string(s.sid) + ": lcn= needs lcn=yes on its network", false;
    }
  return true;
}

}  // namespace

// Reads the whole file unchanged (binary mode); false only when it cannot be opened.
bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// Resets `out`, parses every line and then cross-checks; on failure `error` holds the message,
// prefixed with the line number for parse errors.
bool parseFixture(const std::string& text, Fixture& out, std::string& error) {
  out = Fixture{};
  Parser p(out);
  std::istringstream in(text);
  std::string line, joined;
  int lineNo = 0, startLine = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // A continued line is reported under the number of its first physical line.
    if (joined.empty()) startLine = lineNo;
    // CR is stripped before looking for the backslash, so CRLF files can continue lines too.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.back() == '\\') {
      line.pop_back();
      // The backslash is dropped and a space put in its place, so the pieces do not run together.
      joined += line + " ";
      continue;
    }
    joined += line;
    std::vector<Token> toks;
    std::string e;
    if (!tokenize(joined, toks, e)) {
      error = "line " + std::to_string(startLine) + ": " + e;
      return false;
    }
    // Cleared only after tokenizing succeeds, so the next line starts a new logical line.
    joined.clear();
    if (toks.empty()) continue;
    if (!p.line(toks)) {
      error = "line " + std::to_string(startLine) + ": " + (p.error.empty() ? "bad value" : p.error);
      return false;
    }
  }
  // A final line ending in a backslash leaves text in `joined`, which is an error.
  if (!joined.empty()) return error = "line " + std::to_string(startLine) + ": continued past the end", false;
  return validate(out, error);
}

}  // namespace streamgen
