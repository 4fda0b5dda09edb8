#pragma once
// The channel scanner: turns what a tuned multiplex announces into Channel records. The transponder
// scan reads one multiplex (PAT, PMTs, SDT, LCNs from the NIT when the LCN option is on); the network
// scan reads the NIT of a cable or terrestrial network, files the transports it announces, tunes each
// and scans it. Both hand every finished channel to a result callback.
//
// Result contract: each finished channel goes to the callback, which owns it from then on; a
// non-zero return stops the scan. After the last channel the callback is called once with no channel
// (also when nothing was found); a callback that stopped the scan is not called again. Channels carry number 0xFFFF
// (unassigned), or, when the configuration's LCN option is 1, the logical channel number their network gives them.
//
// Waits run in steps of 200 ms. Each step reads the stop flag under the scanner's lock; scanStop (from
// any task) ends the scan at the next step. Channels collected before a stop are still handed out.
#include <cstdint>
#include <mutex>

#include "runtime/object.h"

class Channel;
class List;
class Satellite;
class Transport;

using ScanResult = int (*)(Channel* channel, void* user);
// Network-scan progress: step of total (transports + 1); returning 0 stops the scan.
using ScanProgress = int (*)(void* user, int step, int total);
// Told of a channel that updateChannelFromTables changed, with the table kind.
using ScanUpdated = void (*)(Channel* channel, int kind);

// What the scanner needs from the tuning layer. TV control registers its own; unset, the scanner
// tunes the stream-file tuner numbered `input` itself and restarts SI acquisition there.
struct ScanTuning {
  // Tunes the main path to the transport and restarts SI acquisition on its input; true when locked.
  bool (*tune)(const Transport* transport, void* user) = nullptr;
  // One wait step of `ms` milliseconds (always 200); unset: sleeps.
  void (*pause)(int ms, void* user) = nullptr;
  void* user = nullptr;
  int input = 0;  // the SI input of the main path
};

// The scanner's own tuning: the stream-file tuner numbered `input` takes the transport (satellite
// requests carry the voltage/tone code of the input's LNB), then SI acquisition restarts there.
bool scanTuneStreamFile(const Transport* transport, int input);

class DVBScanner : public Object {
 public:
  ORB_CLASS(DVBScanner, 16, Object)
  std::mutex lock;  // guards `stop`
  bool stop = false;
  ScanTuning tuning;
};

// The tuning a scanner made without a tune operation of its own takes instead: TV control registers
// its own while it exists (null: the stream-file tuning above).
using ScanTuningSource = ScanTuning (*)();
void scanSetDefaultTuning(ScanTuningSource source);

// A new scanner (object_delete when done); null when memory runs out.
DVBScanner* scannerCreate(const ScanTuning& tuning = {});

// Transponder scan of the multiplex the main path is on, which is `transport`. The number of channels
// collected (0 when no PAT came).
int scanTransport(DVBScanner* scanner, Transport* transport, ScanResult result, void* user);
// Network scan from the NIT of the multiplex the main path is on. With a satellite, only transports of
// that delivery system (3700 cable, 3600 terrestrial) are taken. With transportsOut, a new Reference
// to each transport met is appended to it. The number of channels collected (0 when no NIT came).
int scanNetwork(DVBScanner* scanner, const Satellite* satellite, ScanResult result, void* user, ScanProgress progress,
                List* transportsOut);
void scanStop(DVBScanner* scanner);

// Tunes the software-update transport of the configuration (else the default update location) and
// compares its NIT (version of the first section, sum of the sections' CRC_32) with the values the
// configuration holds; true when they differ or none are stored. False when nothing can be tuned or
// no NIT comes.
bool nitChanged(DVBScanner* scanner);
// Sums the CRC_32 of the PAT of the multiplex on the scanner's input and compares it with the sum the
// configuration holds for the transport; true when it differs or is new. With store, a changed sum is
// saved. False when no PAT comes.
bool patChanged(DVBScanner* scanner, const Transport* transport, bool store);

constexpr int kUpdateFromPmt = 2, kUpdateFromSdt = 0x42;
// Re-reads the PMT (kind 2: PIDs and tracks) or the SDT (kind 0x42: the name) of a channel that plays
// from the tables already collected on the scanner's input. 1 and `updated` told when something
// changed, else 0.
int updateChannelFromTables(DVBScanner* scanner, int kind, ScanUpdated updated, Channel* channel);
