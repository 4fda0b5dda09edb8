#pragma once
// The record kinds of the channel database: satellites, transports, LNBs, channels, favourite groups,
// the box's IP settings and calendar notes. Records refer to each other by id: a channel names its
// transport, a transport its satellite, a satellite one LNB per tuner input.
#include <cstdint>
#include <vector>

#include "runtime/object.h"
#include "store/records/record_bytes.h"

// Satellite ids of the delivery systems that are not satellites; these records live in the program.
constexpr uint32_t kSatelliteTerrestrial = 3600;
constexpr uint32_t kSatelliteCable = 3700;
constexpr uint32_t kSatelliteIp = 3800;
constexpr uint32_t kSatelliteHeadend = 3900;
constexpr uint32_t kSatelliteHeadend2 = 3950;

class Satellite : public Object {
 public:
  ORB_CLASS(Satellite, 12, Object)
  RecordText name;
  int32_t position = 0;       // hundredths of a degree, east positive
  int32_t motorAngle = 1000;  // 1000 = none
  int32_t setting20 = 0;
  int32_t setting24 = 0;
  int32_t lnbId[2] = {-1, -1};  // per satellite input; -1 = none
  uint16_t setting36 = 3;
  int32_t inUse = 0;  // -1 = not offered for use
};

// Transport FEC / constellation: 0x3FFF is automatic (stored as 0xFF).
constexpr uint16_t kFecAutomatic = 0x3FFF;

class Transport : public Object {
 public:
  ORB_CLASS(Transport, 14, Object)
  uint16_t networkId = 0;
  uint16_t transportStreamId = 0;
  uint32_t satelliteId = 0;
  uint32_t frequency = 0;    // MHz satellite, kHz terrestrial and cable, IPv4 (network order) for IP
  uint16_t symbolRate = 0;   // ksym/s; terrestrial: bandwidth code; IP: port
  uint16_t fec = 0;          // FEC bit value, QAM order or constellation; kFecAutomatic
  uint8_t polarisation = 0;  // 0 V, 1 H, 2 and 3 circular; terrestrial: hierarchy
  bool flagA = false;
  bool flagB = false;
  uint8_t code = 0;  // 3 bits
  bool rediscovered = false;
  bool ipFoundAgain = false;  // in memory only
  bool flagC = false;         // in memory only
};

class LNB : public Object {
 public:
  ORB_CLASS(LNB, 20, Object)
  uint32_t creation = 0;  // the tuner input it was made for
  uint32_t type = 1;      // 0 single oscillator (C band at 5750), 1 universal/Ku
  uint32_t lowOscillator = 9750;
  uint32_t highOscillator = 10600;
  uint32_t voltage1 = 180;  // tenths of a volt for polarisation 1
  uint32_t voltage0 = 130;  // for polarisation 0; both 0 = LNB power off
  int32_t tone = -1;        // -1 automatic, 0 off, 22 on
  uint32_t bandSwitch = 1;
  uint32_t positioner = 0;      // 2 DiSEqC 1.2, 3 USALS
  uint32_t positions[64] = {};  // satellite id at motor position i + 1
  int16_t positionerSetting = 200;
  int16_t usalsOffset = 0;
  int16_t positionerSetting304 = 0;
  int16_t positionerSetting306 = 0;
  int16_t limitEast = 30000;
  int16_t limitWest = 30000;
  uint32_t switchParameter[3] = {};
  uint32_t setting324 = 1;
  uint32_t setting328 = 1;
  uint32_t singleCable = 0;
  int32_t singleCable336 = -1;
  int32_t singleCable340 = -1;
  uint32_t userBandCount = 0;
  int32_t userBands[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  uint8_t inputUserBand[3] = {0xFF, 0xFF, 0xFF};  // byte 382 also switches C-band polarisation
  uint8_t inputSingleCableMode[3] = {0xFF, 0xFF, 0xFF};
  uint8_t reserved[2] = {0xFF, 0xFF};
  uint32_t settings388[3] = {};

  uint16_t input() const { return static_cast<uint16_t>(serial >> 16); }
};

struct Track {
  uint16_t pid = 0;
  uint8_t kind = 0;  // 0 MPEG, 2 AAC, bit 0 AC-3, bit 7 chosen by the user
  char language[4] = {};
  uint16_t composition = 0, ancillary = 0;  // a subtitle track's pages
};
using TrackList = std::vector<Track, PoolAllocator<Track, POOL_FTA_APPLICATION_ARRAY>>;
constexpr int kMaxTracks = 32;

// Service flags of a channel.
constexpr uint16_t kServiceEitPf = 0x001;
constexpr uint16_t kServiceNoPmt = 0x002;
constexpr uint16_t kServiceCa = 0x004;
constexpr uint16_t kServiceNotOffered = 0x008;
constexpr uint16_t kServiceVps = 0x010;
constexpr uint16_t kServiceDualAudio = 0x020;
constexpr uint16_t kServiceWide = 0x040;
constexpr uint16_t kServiceData = 0x080;
constexpr uint16_t kServiceHd = 0x100;
constexpr uint16_t kServiceH264 = 0x200;
constexpr uint16_t kServiceMosaic = 0x400;

class Channel : public Object {
 public:
  ORB_CLASS(Channel, 10, Object)
  RecordText name;
  uint32_t transportId = 0;
  uint16_t number = 0;
  uint16_t firstNumber = 0;
  uint16_t pcrPid = 0, videoPid = 0, teletextPid = 0, subtitlePid = 0;
  uint16_t subtitleComposition = 0, subtitleAncillary = 0;
  uint16_t serviceId = 0;
  uint8_t favourites = 0;  // bit n - 1 = group n
  uint16_t teletextSubtitlePage = 0;
  TrackList audio;      // at most kMaxTracks
  TrackList subtitles;  // at most kMaxTracks; not stored
  bool flag0 = false;
  bool scrambled = false;
  bool skip = false;  // passed over by channel up/down
  bool radio = false;
  uint16_t serviceFlags = 0;  // 12 bits
  uint16_t originalNetworkId = 0, originalTransportStreamId = 0, originalServiceId = 0;
};

class Favourite : public Object {
 public:
  ORB_CLASS(Favourite, 15, Object)
  RecordText name;
};

class Network : public Object {
 public:
  ORB_CLASS(Network, 233, Object)
  uint32_t address = 0, netmask = 0, gateway = 0, dns1 = 0, dns2 = 0;
  uint32_t value28 = 20000, value32 = 20000, value36 = 5;
  uint8_t hardwareAddress[8] = {};
  uint32_t mode = 1;
  uint32_t words[4] = {};
};

class CalendarEntry : public Object {
 public:
  ORB_CLASS(CalendarEntry, 28, Object)
  RecordText text;
  uint32_t value = 0;
  uint32_t dayKey = 0;
  uint32_t value2 = 0;
};
