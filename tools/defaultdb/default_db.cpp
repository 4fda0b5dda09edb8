/*
 * Turns a stream fixture into the receiver's default databases. Satellites go in first, each with
 * an LNB pair for inputs 0 and 1, because transports find their satellite through the map of
 * fixture ids built there. Each transport that has a file then becomes a Transport record, and its
 * services become Channel records. A satellite frequency used by several files is moved to a
 * tone-off copy of its satellite. Eight favourite groups and the factory configuration follow, and
 * each repository is serialized by name into the output.
 */
#include "default_db.h"

#include <map>
#include <set>

#include "runtime/text/utf8.h"
#include "store/channels/channel_db.h"
#include "store/channels/database.h"
#include "store/config/config.h"

namespace defaultdb {

namespace {

using streamgen::DeliveryKind;
using streamgen::EsKind;

// Transport ids count up from here in fixture order, but only for transports that have a file.
constexpr uint32_t kFirstTransportId = 1001;
constexpr uint32_t kFirstChannelId = 1;
// A second entry of a satellite, for transports that the tuner reaches only with the 22 kHz tone off.
constexpr uint32_t kToneOffOffset = 1;

// Maps a code rate to its single bit, so "3/4" gives 4; any rate not in the table gives
// kFecAutomatic.
uint16_t fecBit(const std::string& fec) {
  static const std::map<std::string, uint16_t> bits = {{"1/2", 1},  {"2/3", 2},  {"3/4", 4},  {"5/6", 8},
                                                       {"7/8", 16}, {"8/9", 32}, {"3/5", 64}, {"4/5", 128}};
  auto it = bits.find(fec);
  return it == bits.end() ? kFecAutomatic : it->second;
}

// Gives the QAM order for "16QAM" to "128QAM", so "64QAM" gives 64; anything else, including
// "256QAM", gives kFecAutomatic.
uint16_t qamOrder(const std::string& modulation) {
  for (uint16_t order : {16, 32, 64, 128})
    if (modulation == std::to_string(order) + "QAM") return order;
  return kFecAutomatic;
}

// Only QPSK, 16QAM and 64QAM get a constellation code; any other modulation gives kFecAutomatic.
uint16_t constellation(const std::string& modulation) {
  if (modulation == "QPSK") return 1;
  if (modulation == "16QAM") return 16;
  if (modulation == "64QAM") return 64;
  return kFecAutomatic;
}

// Any character other than 'V', 'H' or 'L' gives 3.
uint8_t polarisationCode(char p) {
  switch (p) {
    case 'V':
      return 0;
    case 'H':
      return 1;
    case 'L':
      return 2;
    default:
      return 3;
  }
}

// UTF-8 never needs more UTF-16 units than it has bytes, so utf8.size() units plus one leave room
// for the text and its terminator.
RecordText wide(const std::string& utf8) {
  std::u16string units(utf8.size() + 1, u'\0');
  wstr_fromUtf8(utf8.c_str(), units.data());
  return RecordText(units.c_str());
}

// Gives an empty string when the repository cannot be serialized.
std::string bytesOf(const char* repository) {
  RecordOut out;
  if (!repositorySerialize(repository, out)) return {};
  return std::string(out.data().begin(), out.data().end());
}

// Files of the fixture that share a frequency: the tuner tells them apart by the selector, which
// they reach only with the tone off.
std::set<uint32_t> sharedFrequencies(const streamgen::Fixture& f) {
  // Only transports that have a file are counted. For example, two files at 11778000 kHz make that
  // frequency shared.
  std::map<uint32_t, int> uses;
  for (const auto& t : f.transports)
    if (!t.file.empty()) ++uses[t.delivery.frequencyKhz];
  std::set<uint32_t> shared;
  for (auto& [khz, n] : uses)
    if (n > 1) shared.insert(khz);
  return shared;
}

// Adds two LNB records with ids input << 16 | low, so input 0 gets `low` and input 1 gets 0x10000
// | low. These are the two ids a satellite's lnbId pair names.
void addLnbs(uint32_t low, bool toneOff, uint32_t lowOscillator) {
  for (uint16_t input : {0, 1}) {
    auto* l = recordNew<LNB>(uint32_t{input} << 16 | low);
    l->creation = input;
    if (toneOff) {
      // A fixed oscillator without band switching: the tone stays off.
      l->bandSwitch = 0;
      l->tone = 0;
      l->lowOscillator = lowOscillator;
    }
    Records<LNB>::add(l);
  }
}

struct SatelliteEntry {
  uint32_t id;
  uint32_t lnb;
};

uint8_t trackKind(EsKind k) {
  if (k == EsKind::ac3 || k == EsKind::eac3) return 1;
  if (k == EsKind::aac || k == EsKind::latm) return 2;
  return 0;
}

// Takes only the first video, teletext and subtitle stream of each kind, and audio streams until
// kMaxTracks is reached. The channel counts as CA if the service or any listed stream is. A
// language code keeps at most its first three characters.
Channel* channelOf(const streamgen::Transport& t, const streamgen::Service& s, uint32_t id, uint32_t transportId) {
  auto* c = recordNew<Channel>(id);
  c->name = wide(s.name.utf8);
  c->transportId = transportId;
  c->serviceId = c->originalServiceId = static_cast<uint16_t>(s.sid);
  c->originalNetworkId = static_cast<uint16_t>(t.network);
  c->originalTransportStreamId = static_cast<uint16_t>(t.tsid);
  c->pcrPid = static_cast<uint16_t>(s.pcrPid);
  c->radio = s.type == 0x02;
  bool ca = s.caSystem != 0;
  // Without a PMT the broadcast names no streams, and neither does the channel.
  for (const auto& es : s.pmtMissing ? std::vector<streamgen::ElementaryStream>{} : s.streams) {
    ca = ca || es.ca;
    if (streamgen::isVideo(es.kind) && !c->videoPid) {
      c->videoPid = static_cast<uint16_t>(es.pid);
      if (es.kind == EsKind::h264) c->serviceFlags |= kServiceH264;
    } else if (es.kind == EsKind::teletext && !c->teletextPid) {
      c->teletextPid = static_cast<uint16_t>(es.pid);
      if (es.vbi) c->serviceFlags |= kServiceVps;
    } else if (es.kind == EsKind::subtitle && !c->subtitlePid && !es.subtitles.empty()) {
      c->subtitlePid = static_cast<uint16_t>(es.pid);
      c->subtitleComposition = static_cast<uint16_t>(es.subtitles[0].composition);
      c->subtitleAncillary = static_cast<uint16_t>(es.subtitles[0].ancillary);
    } else if (streamgen::isAudio(es.kind) && c->audio.size() < kMaxTracks) {
      Track track;
      track.pid = static_cast<uint16_t>(es.pid);
      track.kind = trackKind(es.kind);
      for (size_t i = 0; i < 3 && i < es.lang.size(); ++i) track.language[i] = es.lang[i];
      c->audio.push_back(track);
    }
  }
  if (s.eitPf) c->serviceFlags |= kServiceEitPf;
  if (ca) c->serviceFlags |= kServiceCa;
  if (s.pmtMissing) c->serviceFlags |= kServiceNoPmt | kServiceNotOffered;
  if (s.type == 0x11) c->serviceFlags |= kServiceHd;
  if (s.type == 0x06) c->serviceFlags |= kServiceMosaic;
  c->scrambled = s.scramble || ca;
  return c;
}

}  // namespace

// Uses the absolute position, so positions 192 and -192 both give 192. The second satellite with
// that id then fails the check in build.
uint32_t satelliteId(const streamgen::Satellite& s) {
  return static_cast<uint32_t>(s.position < 0 ? -s.position : s.position);
}

bool build(const streamgen::Fixture& f, Databases& out, std::string& error) {
  std::set<uint32_t> shared = sharedFrequencies(f);
  std::map<std::string, SatelliteEntry> entries, toneOffEntries;
  uint32_t lnb = 1;
  for (const auto& s : f.satellites) {
    // An id is refused if a satellite already holds it, if deliveryOf does not class it as
    // satellite, if it is either headend id, or if it is 0.
    uint32_t id = satelliteId(s);
    if (Records<Satellite>::get(id) || deliveryOf(id) != DeliverySystem::satellite || id == kSatelliteHeadend ||
        id == kSatelliteHeadend2 || id == 0) {
      error = "satellite " + s.id + ": id " + std::to_string(id) + " is taken";
      return false;
    }
    auto* sat = recordNew<Satellite>(id);
    sat->name = wide(s.name);
    // Stored in tenths, so position 192 becomes 1920.
    sat->position = s.position * 10;
    sat->lnbId[0] = static_cast<int32_t>(lnb);
    sat->lnbId[1] = static_cast<int32_t>(0x10000 | lnb);
    Records<Satellite>::add(sat);
    addLnbs(lnb, false, 0);
    entries[s.id] = {id, lnb++};
  }
  uint32_t transportId = kFirstTransportId;
  uint32_t channelId = kFirstChannelId;
  // Radio and TV channels are numbered separately from 1: index 1 counts radio and index 0 counts
  // the rest.
  uint16_t numbers[2] = {0, 0};
  for (const auto& t : f.transports) {
    if (t.file.empty()) continue;  // only transports the tuner has a file for
    const auto& d = t.delivery;
    auto* tr = recordNew<Transport>(transportId);
    tr->networkId = static_cast<uint16_t>(t.network);
    tr->transportStreamId = static_cast<uint16_t>(t.tsid);
    tr->symbolRate = static_cast<uint16_t>(d.symbolRate);
    if (d.kind == DeliveryKind::satellite) {
      auto it = entries.find(d.satellite);
      if (it == entries.end()) {
        object_delete(tr);
        error = "transport " + t.file + ": unknown satellite " + d.satellite;
        return false;
      }
      // Stored in MHz, so 11778000 kHz becomes 11778.
      tr->frequency = d.frequencyKhz / 1000;
      tr->polarisation = polarisationCode(d.polarisation);
      tr->fec = fecBit(d.fec);
      SatelliteEntry entry = it->second;
      // Every transport at a shared frequency on this satellite goes to one tone-off entry. That
      // entry is made the first time it is needed, with id entry.id + 1 and the next free LNB
      // pair.
      if (shared.count(d.frequencyKhz)) {
        auto off = toneOffEntries.find(d.satellite);
        if (off == toneOffEntries.end()) {
          RecordRef<Satellite> base = satelliteById(entry.id);
          auto* sat = recordNew<Satellite>(entry.id + kToneOffOffset);
          sat->name = base->name + u" (22 kHz off)";
          sat->position = base->position;
          sat->lnbId[0] = static_cast<int32_t>(lnb);
          sat->lnbId[1] = static_cast<int32_t>(0x10000 | lnb);
          if (!Records<Satellite>::add(sat)) {
            object_delete(sat);
            object_delete(tr);
            error = "satellite " + d.satellite + ": no free id for its tone-off entry";
            return false;
          }
          // The fixed oscillator is set from the first transport that creates the entry: 11778 MHz
          // gives 10600, while 11000 MHz gives 9750.
          addLnbs(lnb, true, tr->frequency >= 11700 ? 10600 : 9750);
          off = toneOffEntries.emplace(d.satellite, SatelliteEntry{entry.id + kToneOffOffset, lnb++}).first;
        }
        entry = off->second;
      }
      tr->satelliteId = entry.id;
    } else if (d.kind == DeliveryKind::cable) {
      tr->satelliteId = kSatelliteCable;
      tr->frequency = d.frequencyKhz;
      // For cable, the fec field holds the QAM order.
      tr->fec = qamOrder(d.modulation);
    } else {
      tr->satelliteId = kSatelliteTerrestrial;
      tr->frequency = d.frequencyKhz;
      // Terrestrial transports reuse symbolRate for the bandwidth code and polarisation for the
      // low two bits of the hierarchy.
      tr->symbolRate = static_cast<uint16_t>(d.bandwidthCode);
      tr->fec = constellation(d.modulation);
      tr->polarisation = static_cast<uint8_t>(d.hierarchy & 3);
    }
    Records<Transport>::add(tr);
    for (const auto& s : t.services) {
      Channel* c = channelOf(t, s, channelId++, transportId);
      // The counter is pre-incremented, so the first radio channel and the first TV channel both
      // get number 1.
      c->number = c->firstNumber = ++numbers[c->radio ? 1 : 0];
      Records<Channel>::add(c);
    }
    ++transportId;
  }
  // Makes groups 1 to 8, named "Favourites 1" to "Favourites 8".
  for (uint32_t n = 1; n <= 8; ++n) {
    auto* group = recordNew<Favourite>(n);
    group->name = u"Favourites " + RecordText(1, static_cast<char16_t>(u'0' + n));
    Records<Favourite>::add(group);
  }
  // The factory settings, with the software-update location found among these satellites.
  Configuration* config = configDefaults();
  if (!config || !Records<Configuration>::add(config)) {
    object_delete(config);
    error = "the factory configuration cannot be made";
    return false;
  }
  // Each file is named after its repository with ".dat" appended. Channels go to the preload list
  // instead of the defaults.
  for (const char* name : {"Satellite", "Transport", "LNB", "Favourites", "Configuration"})
    out.defaults.push_back({std::string(name) + ".dat", bytesOf(name)});
  out.preload.push_back({"Channel.dat", bytesOf("Channel")});
  // A default file of 16 bytes or fewer is taken to hold no records. The preloaded channel file is
  // not checked.
  for (const auto& m : out.defaults)
    if (m.bytes.size() <= 16) {
      error = m.name + " has no records";
      return false;
    }
  return true;
}

}  // namespace defaultdb
