#pragma once
// What the scanner's files share: wait steps, the hand-out of results, and the candidates of a scan.
#include <vector>

#include "broadcast/scan/scanner.h"
#include "broadcast/si/si_store.h"
#include "runtime/pool_allocator.h"
#include "store/channels/records.h"

constexpr int kScanStepMs = 200;
constexpr int kPatTries = 10, kPmtTries = 10, kSdtTries = 15, kNitTries = 50;
constexpr int kLcnWaitSteps = 50;  // a transponder scan waits for the NIT until 10 s after it began

using Candidates = std::vector<Channel*, PoolAllocator<Channel*, POOL_FTA_APPLICATION_ARRAY>>;

// One scan in progress.
struct ScanRun {
  DVBScanner* scanner;
  ScanResult result;
  void* user;
  int steps = 0;         // wait steps taken
  bool refused = false;  // the result callback asked to stop
  bool useLcn = false;   // the configuration's LCN option
  Candidates collected;

  ScanRun(DVBScanner* s, ScanResult r, void* u);
  ~ScanRun();  // destroys what was never handed out
  bool stopped() const;
  // Waits up to `tries` steps for get(input) to give a table; null when it does not come or the
  // scan is stopped.
  SiTable* await(int tries, SiTable* (*get)(int input, int key), int key = 0);
  // Keeps a candidate; out of memory drops it.
  void collect(Channel* channel);
  // Hands a channel to the result callback (or destroys it after a refusal).
  void handOut(Channel* channel);
  void finish();  // the last call, without channel
};

void scan_pause(DVBScanner* scanner);
// Polls get(input, key) up to `tries` steps; null when nothing comes, or, with honourStop, when the
// scanner is stopped. Counts the steps taken into *steps when given.
SiTable* scan_await(DVBScanner* scanner, int tries, SiTable* (*get)(int input, int key), int key, bool honourStop,
                    int* steps = nullptr);
bool scan_tune(DVBScanner* scanner, const Transport* transport);
// Clears the stop flag for a new scan.
void scan_begin(DVBScanner* scanner);
// The name of a channel that the broadcast leaves unnamed.
RecordText scan_defaultName();
// The transport takes the ids its tables announce; the transports are saved when that changes it.
void scan_learnIds(Transport* transport, uint16_t networkId, uint16_t transportStreamId);
// Drops the candidate at `index`, keeping the order of the rest.
void scan_forget(Candidates& collected, size_t index);
// The table getters in the shape scan_await takes.
SiTable* scan_pat(int input, int);
SiTable* scan_pmt(int input, int program);
SiTable* scan_sdt(int input, int);
SiTable* scan_nit(int input, int);
// The sum of the CRC_32 of the table's sections.
uint32_t scan_crcSum(const SiTable* table);
