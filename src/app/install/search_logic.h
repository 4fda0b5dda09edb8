#pragma once
// What a channel search decides and stores, apart from its windows: whether the options allow a
// start, which transports a search mode scans, which stored channels a replacing search puts in
// question, and the saving of the channels found. Runs on the task that saves (the result window's
// event task or the search task), taking the store lock only inside the store's own operations.
#include <cstdint>
#include <vector>

class Channel;

// Search modes (the values of the first option row).
enum SearchMode : int32_t {
  kModeLnb = 0,           // the transports of the satellites the chosen LNB serves
  kModeSatellites = 1,    // the transports of the selected satellites
  kModeTransponders = 2,  // the selected transponders of the selected satellites
  kModeRefused = 3,       // never starts
  kModeNetwork = 4,       // the selected satellites' transports, network information followed
  kModeMultiplex = 5,     // the selected transports (cable, terrestrial)
  kModeRescan = 6,        // the chosen satellite's transports deleted first, then as 1
  kModeStream = 7,        // the selected streams (IP)
  kModeNetworkBuilt = 8,  // the list the scanner builds from the network information
  kModeMultiplex9 = 9,    // the selected transports
  kModeFull = 10,         // every stored transport of the delivery system
  kModeFull11 = 11,
};

// The channel-type row: which channels a search keeps.
enum SearchChannelType : int32_t { kTypeAll = 0, kTypeFreeToAir = 1, kTypeScrambled = 2 };

struct SearchOptions {
  int32_t kind = 1;  // delivery kind: 1 satellite, 2 cable, 4 terrestrial, 8 IP
  int32_t mode = kModeSatellites;
  int32_t lnbId = -1;  // the LNB of mode 0 (-1 none)
  std::vector<uint32_t> satellites;
  std::vector<uint32_t> transponders;
  int32_t channelType = kTypeAll;
};

// Whether a search with these options may start. Modes that work on "the selected" or "the chosen"
// satellite (1, 4, 6, 8) need one; mode 6 deletes that satellite's transports first, so without one
// it must never start.
bool searchOptionsValid(const SearchOptions& options);
// Whether the search replaces without asking: modes 10 and 11, or an empty channel list.
bool searchReplacesAtOnce(int32_t mode, bool channelsExist);
// The stored transports the mode scans, in scan order (modes 0, 1, 4, 6: satellite by satellite, each
// satellite's in frequency order; 2, 5, 7, 9: the selection; 10, 11: the delivery system's). Mode 8
// has none: the scanner builds its list.
std::vector<uint32_t> searchTransports(const SearchOptions& options);
// The delivery-system satellite of a kind (3600, 3700, 3800), 0 for satellite.
uint32_t searchDeliverySatellite(int32_t kind);
// The ids of the stored channels on those transports.
std::vector<uint32_t> searchChannelsOf(const std::vector<uint32_t>& transports);
// Whether the search keeps a found channel by the channel-type row.
bool searchKeeps(int32_t channelType, const Channel& channel);

// The programme association table of the transport on air: its transport id (0 none) and the service
// ids it lists. Returns false when no table came.
using SearchPatOnAir = bool (*)(uint32_t* transportId, std::vector<uint16_t>* services, void* user);

struct SearchSave {
  std::vector<Channel*> tv, radio;   // the channels found, in table order (not taken over)
  std::vector<uint32_t> remembered;  // replace mode: the stored channels of the scanned transports
  bool replace = false;
  SearchPatOnAir patOnAir = nullptr;
  void* patUser = nullptr;
};

// Stores the channels found: the remembered channels (replace mode) are flagged as not offered
// (kServiceNotOffered); each
// found channel updates the stored channel of the same transport and service (keeping its number,
// favourites, skip and lock, the flag cleared) or is added as a new channel with the next number of
// its list; a flagged channel stays (flagged) only when the table on air lists its transport and
// service, else it is removed. Then the channels are saved. With nothing found nothing is touched
// and the result is 0. 1 when saved.
int searchSaveChannels(const SearchSave& save);
