#pragma once
// The check for a software update announced in the broadcast: the update transport of the
// configuration (or, when it does not exist, the first transport of the product's delivery system,
// which becomes the update transport when it carries the service) is tuned, and the PMT of each
// program of its PAT is read for an elementary stream of stream type 0x0B that carries a
// data_broadcast_id_descriptor for the system software update service (data_broadcast_id 0x000A).
// Program 0 names the network PID, not a PMT, and is skipped.
//
// The check runs on the caller's task through the scanner's tuning and wait steps; scanStop (from any
// task) cancels it at the next step.
#include <cstdint>

class DVBScanner;

// The running software's version codes (build constants).
constexpr uint32_t kSoftwareMainVersion = 1, kSoftwareSecondVersion = 0;
constexpr int kUpdateWaitSteps = 15;  // PAT and PMT time-out (2 s) / 200 ms + 5

enum UpdateCheck : int32_t {
  kUpdateFound = 0,
  kUpdateNone = 1,         // the transport carries no update service
  kUpdateTuneFailed = 2,   // the update transport did not lock (twice)
  kUpdateNoTransport = 3,  // neither the configured nor a default transport carries the service
  kUpdateCancelled = 4,
};

struct UpdateOffer {
  uint32_t transportId = 0;
  uint16_t program = 0;
  uint16_t pid = 0;
  uint32_t version = 0;  // the running software's second version code + 1
};

UpdateCheck updateCheckRun(DVBScanner* scanner, UpdateOffer* offer);
// The PID of the first stream of a PMT section that announces the update service, or -1.
int updateStreamOf(const uint8_t* pmtSection);
