// The scanner object, the steps every scan shares, the transponder scan and the refresh of a channel
// that plays.
#include "broadcast/scan/scanner.h"

#include <atomic>
#include <cstring>
#include <new>

#include "broadcast/scan/nit_reader.h"
#include "broadcast/scan/pmt_channel.h"
#include "broadcast/scan/scan_internal.h"
#include "broadcast/scan/sdt_step.h"
#include "broadcast/si/si_manager.h"
#include "broadcast/si/si_section.h"
#include "gui/theme/resources.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"

// ------------------------------------------------------------------------------------ shared steps

SiTable* scan_pat(int input, int) { return siGetPat(input); }
// The four getters share the signature scan_await calls. Only scan_pmt uses the key, passing it to
// siGetPmt as the program number ahead of the input.
SiTable* scan_pmt(int input, int program) { return siGetPmt(program, input); }
SiTable* scan_sdt(int input, int) { return siGetSdt(input); }
SiTable* scan_nit(int input, int) { return siGetNit(input); }

static bool isStopped(DVBScanner* scanner) {
  std::lock_guard guard(scanner->lock);
  return scanner->stop;
}

// Polls get once per step until it returns a table. With tries N it asks N + 1 times and pauses N
// times; for tries 2 that is get, pause, get, pause, get, then null. When honourStop is set, the
// stop flag is read before each try. steps counts the pauses taken, which lets
// TransponderScan::number spend only what is left of its NIT budget.
SiTable* scan_await(DVBScanner* scanner, int tries, SiTable* (*get)(int, int), int key, bool honourStop, int* steps) {
  for (int step = 0;; ++step) {
    if (honourStop && isStopped(scanner)) return nullptr;
    if (SiTable* table = get(scanner->tuning.input, key)) return table;
    if (step == tries) return nullptr;
    scan_pause(scanner);
    if (steps) ++*steps;
  }
}

// Clearing stop under the lock means a stop left over from an earlier run cannot end a new run at
// its first step.
void scan_begin(DVBScanner* scanner) {
  std::lock_guard guard(scanner->lock);
  scanner->stop = false;
}

// Falls back to an empty text when the resource string is missing, so the text is never built from
// null.
RecordText scan_defaultName() {
  const char16_t* text = resString(STR_UNNAMED_CHANNEL);
  return RecordText(text ? text : u"");
}

// Saves the transport records only when either id differs, so calling again with ids already
// learnt writes nothing.
void scan_learnIds(Transport* transport, uint16_t networkId, uint16_t transportStreamId) {
  if (transport->networkId == networkId && transport->transportStreamId == transportStreamId) return;
  transport->networkId = networkId;
  transport->transportStreamId = transportStreamId;
  Records<Transport>::save();
}

// Only removes the pointer; the channel is not deleted, and the caller takes it over.
void scan_forget(Candidates& collected, size_t index) {
  collected.erase(collected.begin() + static_cast<std::ptrdiff_t>(index));
}

// The sum wraps modulo 2^32 and does not depend on the order of the sections.
uint32_t scan_crcSum(const SiTable* table) {
  uint32_t sum = 0;
  for (int i = 0; i < siTable_count(table); ++i) sum += si_sectionCrc(siTable_section(table, i));
  return sum;
}

// Clears the stop flag first. useLcn is on only when a configuration exists and its LCN option is
// exactly 1.
ScanRun::ScanRun(DVBScanner* s, ScanResult r, void* u) : scanner(s), result(r), user(u) {
  scan_begin(s);
  RecordRef<Configuration> config = configGet();
  useLcn = config && config->useLcn == 1;
}

// Deletes the channels still held when finish never ran. finish empties the list, so no channel is
// deleted twice.
ScanRun::~ScanRun() {
  for (Channel* c : collected) object_delete(c);
}

bool ScanRun::stopped() const { return isStopped(scanner); }

// Honours the stop flag and adds every pause to steps, the wait count shared by all waits of the
// run.
SiTable* ScanRun::await(int tries, SiTable* (*get)(int, int), int key) {
  return scan_await(scanner, tries, get, key, true, &steps);
}

// If the list cannot grow, the channel is deleted rather than leaked, and the run yields one
// channel fewer.
void ScanRun::collect(Channel* channel) {
  try {
    collected.push_back(channel);
  } catch (const std::bad_alloc&) {
    object_delete(channel);
  }
}

// Once the callback has refused, or when there is no callback, channels are deleted here instead.
// A non-zero return marks the run refused and sets the stop flag, so every later wait ends at its
// next step.
void ScanRun::handOut(Channel* channel) {
  if (refused || !result) {
    object_delete(channel);
    return;
  }
  if (result(channel, user) != 0) {
    refused = true;
    scanStop(scanner);
  }
}

// Hands out the channels the SDT step did not take (services the SDT did not list, or all of them
// when no SDT came or the scan stopped). Then it makes the closing null call, unless the callback
// refused.
void ScanRun::finish() {
  for (Channel* c : collected) handOut(c);
  collected.clear();
  if (result && !refused) result(nullptr, user);
}

// --------------------------------------------------------------------------------------- scanner

namespace {
// Atomic, so a registration from one task and scannerCreate in another do not race on the pointer.
std::atomic<ScanTuningSource> g_defaultTuning{nullptr};
}  // namespace

void scanSetDefaultTuning(ScanTuningSource source) { g_defaultTuning = source; }

DVBScanner* scannerCreate(const ScanTuning& tuning) {
  auto* scanner = object_create<DVBScanner>();
  if (!scanner) return nullptr;
  ScanTuningSource source = g_defaultTuning.load();
  // The registered source replaces the given tuning only when the caller gave no tune operation
  // and a source is set; a caller's own tune always wins.
  scanner->tuning = !tuning.tune && source ? source() : tuning;
  return scanner;
}

void scanStop(DVBScanner* scanner) {
  if (!scanner) return;
  std::lock_guard guard(scanner->lock);
  scanner->stop = true;
}

// ------------------------------------------------------------------------------ transponder scan

namespace {

// Linear search by service id. index, when asked for, receives the position scan_forget needs.
Channel* findService(Candidates& collected, uint16_t serviceId, size_t* index) {
  for (size_t i = 0; i < collected.size(); ++i)
    if (collected[i]->serviceId == serviceId) {
      if (index) *index = i;
      return collected[i];
    }
  return nullptr;
}

struct TransponderScan : ScanRun {
  using ScanRun::ScanRun;
  Transport* transport = nullptr;
  uint16_t patTsid = 0;     // the PAT's transport stream id
  LcnTable* lcn = nullptr;  // read once, at the first channel, when the LCN option is on
  bool lcnRead = false;

  ~TransponderScan() { delete lcn; }

  void number(Channel* c) {
    if (!useLcn) return;
    if (!lcnRead) {
      lcnRead = true;
      // The NIT wait uses only what is left of a kLcnWaitSteps budget shared with the PAT and PMT
      // waits. With a budget of 10 and 4 steps spent, await gets 6 tries; once the budget is
      // spent, only a NIT already collected is taken. lcnRead is set first, so a NIT that never
      // came is not waited for again for later channels.
      SiTable* nit = steps < kLcnWaitSteps ? await(kLcnWaitSteps - steps, scan_nit) : siGetNit(scanner->tuning.input);
      if (nit) {
        lcn = new LcnTable;
        lcnTableBuild(*lcn, nit);
      }
      siFreeTable(nit);
    }
    // The lookup uses the PAT's id, not the transport record's. A channel that is not listed keeps
    // the number it was built with.
    int n = lcn ? lcnLookup(*lcn, patTsid, c->serviceId) : -1;
    if (n >= 0) c->number = c->firstNumber = static_cast<uint16_t>(n);
  }

  void program(uint16_t serviceId) {
    if (findService(collected, serviceId, nullptr)) return;  // announced twice: the first stays
    SiTable* pmt = await(kPmtTries, scan_pmt, serviceId);
    // Checked after the wait, so a stop during it discards even a PMT that did arrive.
    if (stopped()) {
      siFreeTable(pmt);
      return;
    }
    Channel* c = channelFromPmt(transport->serial, serviceId, pmt);
    siFreeTable(pmt);
    if (!c) return;
    // A service with neither audio nor a video PID is dropped, unless it carries kServiceNoPmt.
    if (c->audio.empty() && !c->videoPid && !(c->serviceFlags & kServiceNoPmt)) {
      object_delete(c);
      return;
    }
    number(c);
    if (c->name.empty()) c->name = scan_defaultName();
    collect(c);
  }

  // Each SDT entry is matched to a collected channel and handed out at once. It is taken out of
  // collected first, so finish cannot hand it out again and a rejected one is deleted only once.
  // Entries without a collected channel are skipped, and the walk ends once the callback refuses.
  void services(const SiTable* sdt) {
    for (int i = 0; i < siTable_count(sdt) && !refused; ++i) {
      SdtWalk walk(siTable_section(sdt, i));
      for (SdtService s; walk.next(s) && !refused;) {
        size_t index;
        Channel* c = findService(collected, s.serviceId, &index);
        if (!c) continue;
        scan_forget(collected, index);
        if (!sdtApply(c, s, walk.originalNetworkId(), walk.transportStreamId())) {
          object_delete(c);
          continue;
        }
        scan_learnIds(transport, walk.originalNetworkId(), walk.transportStreamId());
        handOut(c);
      }
    }
  }
};

}  // namespace

// Order of the steps: the PAT, one PMT per program, the SDT, then finish. A null scanner or
// transport returns 0 without calling the callback. found counts the channels built from PMTs
// before the SDT step, including ones the SDT later rejects.
int scanTransport(DVBScanner* scanner, Transport* transport, ScanResult result, void* user) {
  if (!scanner || !transport) return 0;
  TransponderScan scan(scanner, result, user);
  scan.transport = transport;
  SiTable* pat = scan.await(kPatTries, scan_pat);
  int found = 0;
  if (pat) {
    // The PAT tells the multiplex's own id before the transport record has learnt it: the LCNs of the
    // programs are looked up with it.
    auto tsid = static_cast<uint16_t>(si_extension(siTable_section(pat, 0)));
    scan.patTsid = tsid;
    for (int i = 0; i < siTable_count(pat) && !scan.stopped(); ++i) {
      const uint8_t* s = siTable_section(pat, i);
      SiBytes programs = si_payload(s);
      // A PAT entry is 4 bytes, program number then PID, and a trailing fragment shorter than that
      // is ignored. Program 0 names the network PID, not a service, and is skipped.
      for (const uint8_t* p = programs.at; programs.end - p >= 4 && !scan.stopped(); p += 4)
        if (int program = si_u16(p)) scan.program(static_cast<uint16_t>(program));
    }
    // Keeps the known network id; the SDT step may later overwrite both ids.
    if (tsid != transport->transportStreamId) scan_learnIds(transport, transport->networkId, tsid);
    siFreeTable(pat);
    found = static_cast<int>(scan.collected.size());
    // After a stop the SDT is not awaited, and finish hands out the collected channels without the
    // SDT's names, types or ids.
    if (!scan.stopped()) {
      SiTable* sdt = scan.await(kSdtTries, scan_sdt);
      scan.services(sdt);
      siFreeTable(sdt);
    }
  }
  scan.finish();
  return found;
}

// ------------------------------------------------------------------------------ refresh on air

namespace {

// Compares track by track in order, so a reordering counts as a change. Only the low 7 bits of
// kind and the three language bytes are compared.
bool sameTracks(const TrackList& a, const TrackList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].pid != b[i].pid || (a[i].kind & 0x7F) != (b[i].kind & 0x7F) ||
        std::memcmp(a[i].language, b[i].language, 3) != 0)
      return false;
  return true;
}

// Takes the PIDs and tracks of a new PMT into the channel; true when they differ from its own.
bool refreshFromPmt(Channel* channel, const SiTable* pmt) {
  // A throwaway channel built from the PMT is compared first, so the playing channel is rewritten
  // only when a field differs.
  Channel* fresh = channelFromPmt(channel->transportId, channel->serviceId, pmt);
  if (!fresh) return false;
  bool changed = fresh->pcrPid != channel->pcrPid || fresh->videoPid != channel->videoPid ||
                 fresh->teletextPid != channel->teletextPid || fresh->subtitlePid != channel->subtitlePid ||
                 fresh->scrambled != channel->scrambled || !sameTracks(fresh->audio, channel->audio) ||
                 !sameTracks(fresh->subtitles, channel->subtitles);
  object_delete(fresh);
  if (!changed) return false;
  try {
    channelReadPmt(channel, pmt);
  } catch (const std::bad_alloc&) {  // the tracks that fitted stay
  }
  return true;
}

// Takes the service name of the SDT; true when it is another.
bool refreshFromSdt(Channel* channel, const SiTable* sdt) {
  SdtService service;
  RecordText name;
  // No change when the SDT does not list the service, the service has no name, or the name is
  // unchanged.
  if (!sdtFind(sdt, channel->serviceId, service, nullptr, nullptr) || !sdtServiceName(service, name) ||
      name == channel->name)
    return false;
  channel->name = name;
  return true;
}

}  // namespace

// Reads each table once, with none of scan_await's waits, so a missing table returns 0 at once.
// Any kind other than the two constants also returns 0.
int updateChannelFromTables(DVBScanner* scanner, int kind, ScanUpdated updated, Channel* channel) {
  if (!scanner || !channel) return 0;
  int input = scanner->tuning.input;
  bool changed = false;
  if (kind == kUpdateFromPmt) {
    SiTable* pmt = siGetPmt(channel->serviceId, input);
    changed = pmt && refreshFromPmt(channel, pmt);
    siFreeTable(pmt);
  } else if (kind == kUpdateFromSdt) {
    SiTable* sdt = siGetSdt(input);
    changed = sdt && refreshFromSdt(channel, sdt);
    siFreeTable(sdt);
  }
  if (changed && updated) updated(channel, kind);
  return changed ? 1 : 0;
}
